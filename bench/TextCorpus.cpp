#include "bench/TextCorpus.h"

#include "bench/corpus/TextPieces.h"

#include <algorithm>
#include <iterator>

namespace corvane::bench {

const std::vector<CorpusText>& TextCorpus::texts()
{
    static const std::vector<CorpusText> corpus = [] {
        std::vector<CorpusText> all = corpus::realisticTexts();
        std::ranges::move(corpus::adversarialTexts(), std::back_inserter(all));
        std::ranges::move(corpus::hostileTexts(), std::back_inserter(all));
        return all;
    }();
    return corpus;
}

const CorpusText* TextCorpus::find(std::string_view name)
{
    for (const CorpusText& text : texts()) {
        if (text.name == name)
            return &text;
    }
    return nullptr;
}

std::string_view TextCorpus::kindName(TextKind kind)
{
    switch (kind) {
    case TextKind::Realistic:
        return "realistic";
    case TextKind::Adversarial:
        return "adversarial";
    case TextKind::Hostile:
        return "hostile";
    }
    return "?";
}

} // namespace corvane::bench
