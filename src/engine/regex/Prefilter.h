#pragma once

// Required literals of a pattern, computed from its syntax tree: sets of strings such that every
// match contains at least one string of each set. They let a search skip a pattern whose
// literals do not occur in the text at all, and stop once the position has passed the last
// occurrence of a required literal (a match starting later could not contain it).
//
// Invariants:
// - the analysis is conservative: a set is only reported when every possible match of the
//   pattern contains one of its strings (look-arounds and back-references contribute nothing);
// - under the case-insensitive flag the strings hold lower-case ASCII and are searched ignoring
//   ASCII case; units with case partners outside ASCII become alternatives of their own.

#include "engine/regex/Ast.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::regex {

class TextIndex;

class Prefilter
{
public:
    static Prefilter analyze(const Ast& ast, bool ignoreCase);

    // The greatest position at which a match can start in the indexed text, or -1 when no match
    // is possible. Without required literals: the text's length.
    int64_t lastPossibleStart(TextIndex& index) const;

    const std::vector<std::vector<std::u16string>>& requiredSets() const { return m_required; }
    bool ignoresAsciiCase() const { return m_ignoreAsciiCase; }

private:
    std::vector<std::vector<std::u16string>> m_required;
    bool m_ignoreAsciiCase = false;
};

} // namespace corvane::regex
