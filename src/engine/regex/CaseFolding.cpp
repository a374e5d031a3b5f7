#include "engine/regex/CaseFolding.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace corvane::regex {

namespace {

struct FoldPair
{
    char16_t unit;
    char16_t canonical;
};

// FOLD_BY_UNIT and FOLD_BY_CANONICAL: the ~1200 units that do not map to themselves. The generator
// checks that every canonical form maps to itself, which caseGroup relies on.
#include "engine/regex/CaseFoldingData.inc"

// The units that map onto `canonical`, not counting `canonical` itself.
const FoldPair* foldedOntoBegin(char16_t canonical)
{
    return std::lower_bound(std::begin(FOLD_BY_CANONICAL), std::end(FOLD_BY_CANONICAL), canonical,
                            [](const FoldPair& p, char16_t value) { return p.canonical < value; });
}

void addGroupOfCanonical(CodeUnitSet& set, char16_t canonical)
{
    set.add(canonical);
    for (const FoldPair* p = foldedOntoBegin(canonical); p != std::end(FOLD_BY_CANONICAL) && p->canonical == canonical;
         ++p)
        set.add(p->unit);
}

} // namespace

char16_t canonicalize(char16_t unit)
{
    if (unit < 128)
        return unit >= u'a' && unit <= u'z' ? char16_t(unit - (u'a' - u'A')) : unit;
    auto it = std::lower_bound(std::begin(FOLD_BY_UNIT), std::end(FOLD_BY_UNIT), unit,
                               [](const FoldPair& p, char16_t value) { return p.unit < value; });
    return it != std::end(FOLD_BY_UNIT) && it->unit == unit ? it->canonical : unit;
}

CodeUnitSet caseGroup(char16_t unit)
{
    CodeUnitSet group;
    addGroupOfCanonical(group, canonicalize(unit));
    return group;
}

CodeUnitSet caseClosure(const CodeUnitSet& set)
{
    // A unit outside both tables is alone in its group, so only the table entries can add members:
    // a member that folds brings its canonical form's group, a member that is a canonical form
    // brings the units folded onto it. The additions are gathered first so that a large set is
    // not reshaped once per unit.
    std::vector<char16_t> extra;
    auto addGroup = [&extra](char16_t canonical) {
        extra.push_back(canonical);
        for (const FoldPair* p = foldedOntoBegin(canonical);
             p != std::end(FOLD_BY_CANONICAL) && p->canonical == canonical; ++p)
            extra.push_back(p->unit);
    };
    // Each range of the set looks up only the table entries inside it (a class is a few ranges,
    // the tables hold about 1200 entries each).
    for (const CodeUnitRange& range : set.ranges()) {
        auto p = std::lower_bound(std::begin(FOLD_BY_UNIT), std::end(FOLD_BY_UNIT), range.lo,
                                  [](const FoldPair& pair, char16_t value) { return pair.unit < value; });
        for (; p != std::end(FOLD_BY_UNIT) && p->unit <= range.hi; ++p)
            addGroup(p->canonical);
        for (p = foldedOntoBegin(range.lo); p != std::end(FOLD_BY_CANONICAL) && p->canonical <= range.hi; ++p)
            extra.push_back(p->unit);
    }
    std::sort(extra.begin(), extra.end());
    CodeUnitSet closure = set;
    for (size_t i = 0; i < extra.size();) {
        size_t j = i;
        while (j + 1 < extra.size() && extra[j + 1] <= extra[j] + 1)
            ++j;
        closure.add(extra[i], extra[j]);
        i = j + 1;
    }
    return closure;
}

CodeUnitSet unitsMatchedBy(const Node& node, bool ignoreCase)
{
    if (node.kind == NodeKind::Literal)
        return ignoreCase ? caseGroup(node.unit) : CodeUnitSet::of(node.unit);
    const CodeUnitSet set = ignoreCase ? caseClosure(node.set) : node.set;
    return node.negated ? set.complement() : set;
}

} // namespace corvane::regex
