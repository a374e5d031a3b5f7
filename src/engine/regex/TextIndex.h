#pragma once

// Facts about one text that every pattern run over it during one scan can share: where literal
// strings last occur. Computed lazily, at most once per literal and text; the literals of each
// LiteralScanner given (the catalogue's, a policy's) are all found in one pass, on the first
// question that the ones run before could not answer.
//
// A TextIndex refers to the text it was made for and must not outlive it. It is not thread-safe;
// one scan owns one index.

#include "engine/regex/CodeUnitSet.h"
#include "engine/regex/LiteralScanner.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::regex {

class TextIndex
{
public:
    explicit TextIndex(std::u16string_view text, const LiteralScanner* scanner = nullptr);

    // One more scanner to run when a question finds no answer yet; it must outlive the index.
    void addScanner(const LiteralScanner* scanner);

    std::u16string_view text() const { return m_text; }

    // Index of the last occurrence of `literal` in the text, or -1 when it does not occur.
    // With `ignoreAsciiCase`, ASCII letters of the literal also match their other case.
    int64_t lastOccurrence(std::u16string_view literal, bool ignoreAsciiCase);

    // The maximal runs of units from `set`, in text order: every run of at least `minLength`
    // units, and possibly shorter ones (a list made for a smaller minimum is shared).
    struct Run
    {
        uint32_t start;
        uint32_t end;
    };
    const std::vector<Run>& runs(const CodeUnitSet& set, uint32_t minLength);

    // The index of the first `unit` in `text` at or after `from`, or text.size().
    static size_t find(std::u16string_view text, char16_t unit, size_t from);

private:
    // Runs the next scanner not run yet; false when all have run.
    bool runNextScanner();

    std::u16string_view m_text;
    std::vector<const LiteralScanner*> m_scanners; // not run yet, in order
    std::unordered_map<std::u16string, int64_t> m_exact;
    std::unordered_map<std::u16string, int64_t> m_caseless;
    struct RunList
    {
        CodeUnitSet set;
        uint32_t minLength;
        std::vector<Run> runs;
    };
    std::vector<RunList> m_runs;
};

} // namespace corvane::regex
