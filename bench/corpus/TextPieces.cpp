#include "bench/corpus/TextPieces.h"

namespace corvane::bench::corpus {

namespace {

void addSentence(TextBuilder& text, Random& random)
{
    const uint32_t words = random.between(6, 22);
    for (uint32_t i = 0; i < words; ++i) {
        if (i > 0)
            text.add(" ");
        std::string word(random.percent(4) ? random.pick(NAMES) : random.pick(WORDS));
        if (i == 0 && word[0] >= 'a' && word[0] <= 'z')
            word[0] = static_cast<char>(word[0] - 32);
        if (random.percent(3)) {
            // Numbers turn up in prose: years, counts, percentages.
            text.addNumber(random.percent(50) ? random.between(1900, 2030) : random.between(1, 500));
            text.add(" ");
        }
        text.add(word);
        if (i + 1 < words && random.percent(8))
            text.add(",");
    }
    text.add(random.percent(90) ? "." : (random.percent(50) ? "?" : "!"));
}

} // namespace

void addParagraph(TextBuilder& text, Random& random)
{
    const uint32_t sentences = random.between(3, 8);
    for (uint32_t i = 0; i < sentences && !text.full(); ++i) {
        if (i > 0)
            text.add(" ");
        addSentence(text, random);
    }
    text.add("\n\n");
}

void addTsvRows(TextBuilder& text, Random& random)
{
    text.add("Row\tJan\tFeb\tMar\tApr\tMay\tJun\tJul\tAug\tSep\tOct\tNov\tDec\tTotal\n");
    for (uint32_t row = 1; !text.full(); ++row) {
        text.addNumber(row);
        uint64_t total = 0;
        for (int month = 0; month < 12; ++month) {
            const uint32_t digits = random.between(1, 6);
            uint32_t value = random.between(1, 9);
            for (uint32_t d = 1; d < digits; ++d)
                value = value * 10 + random.below(10);
            total += value;
            text.add("\t").addNumber(value);
        }
        text.add("\t").addNumber(total).add("\n");
    }
}

} // namespace corvane::bench::corpus
