#include "engine/regex/BacktrackCost.h"

#include "engine/Limits.h"
#include "engine/regex/CaseFolding.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace corvane::regex {

namespace {

constexpr uint64_t UNBOUNDED = UINT64_MAX;

uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    return a > UNBOUNDED - b ? UNBOUNDED : a + b;
}

uint64_t saturatingMultiply(uint64_t a, uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return a > UNBOUNDED / b ? UNBOUNDED : a * b;
}

struct Summary
{
    uint64_t minWidth = 0;
    uint64_t maxWidth = 0; // UNBOUNDED when unbounded
    CodeUnitSet units;     // every unit a match can take
    CodeUnitSet first;     // the units a non-empty match can begin with
    // Set when every match ends just after one of these units, which no other part of it can take
    // (a delimited repeat): whatever follows begins at one of them only.
    CodeUnitSet endsAfter;
    bool unambiguous = true; // any text is matched in at most one way
    uint64_t ways = 1;       // at most this many ways for one text, lengths aside (alternatives)
    bool explosive = false;

    bool variable() const { return minWidth != maxWidth; }
};

class Analyzer
{
public:
    explicit Analyzer(bool ignoreCase)
        : m_ignoreCase(ignoreCase)
    {
    }

    // `atEnd`: nothing follows the node, so the last repeat of a sequence there stops at its first
    // success and multiplies no choice before it ("...[a-z0-9=]{10,150}" at a pattern's end).
    Summary analyze(const Node& node, bool atEnd = false)
    {
        switch (node.kind) {
        case NodeKind::Literal:
        case NodeKind::Class: {
            Summary unit;
            unit.minWidth = unit.maxWidth = 1;
            unit.units = unit.first = unitsMatchedBy(node, m_ignoreCase);
            return unit;
        }
        case NodeKind::Group:
            return analyze(node.child(), atEnd);
        case NodeKind::Concat:
            return concat(node, atEnd);
        case NodeKind::Alternate:
            return alternate(node);
        case NodeKind::Repeat:
            return repeat(node);
        case NodeKind::LookAround: {
            // Atomic: whatever it costs, it costs once per position, and consumes nothing.
            Summary around;
            around.explosive = analyze(node.child()).explosive;
            return around;
        }
        case NodeKind::BackReference: {
            Summary reference;
            reference.maxWidth = UNBOUNDED;
            reference.units = reference.first = CodeUnitSet::all();
            reference.unambiguous = false;
            reference.explosive = true;
            return reference;
        }
        default:
            return {}; // the empty string and the assertions
        }
    }

private:
    // A repeat still free to end at more than one place, as far as the sequence has been read.
    struct OpenRepeat
    {
        CodeUnitSet units;
        CodeUnitSet separators; // units of the fixed items read since, which it could also take
        unsigned unbounded = 0; // unbounded repeats in its chain of interacting ones
        uint64_t choices = 1;   // the product of the bounded ones' choices
    };

    Summary concat(const Node& node, bool atEnd)
    {
        Summary total;
        bool leading = true; // no item that must take a unit has been read yet
        std::vector<OpenRepeat> open;
        for (size_t i = 0; i < node.children.size(); ++i) {
            const bool last = atEnd && i + 1 == node.children.size();
            const Summary item = analyze(*node.children[i], last);
            total.explosive = total.explosive || item.explosive;
            total.unambiguous = total.unambiguous && item.unambiguous;
            total.ways = saturatingMultiply(total.ways, item.ways);
            total.minWidth = saturatingAdd(total.minWidth, item.minWidth);
            total.maxWidth = saturatingAdd(total.maxWidth, item.maxWidth);
            total.units.add(item.units);
            if (leading)
                total.first.add(item.first);
            leading = leading && item.minWidth == 0;
            if (item.maxWidth == 0)
                continue; // an assertion or a look-around: it takes no unit

            OpenRepeat chain;
            if (item.variable()) {
                // (A bounded repeat of more choices than the bound counts as unbounded.)
                const uint64_t range = item.maxWidth == UNBOUNDED ? UNBOUNDED : item.maxWidth - item.minWidth + 1;
                const bool unbounded = range > BOUNDED_CHOICES;
                chain = { item.units, item.endsAfter, unbounded ? 1u : 0u,
                          unbounded ? item.ways : saturatingMultiply(range, item.ways) };
                const unsigned own = chain.unbounded;
                const uint64_t ownChoices = chain.choices;
                for (const OpenRepeat& before : open) {
                    if (!before.units.intersects(item.units))
                        continue;
                    // A fixed item between them that this one cannot take still ends it before.
                    if (!before.separators.empty() && !before.separators.intersects(item.units))
                        continue;
                    chain.unbounded = std::max(chain.unbounded, before.unbounded + own);
                    chain.choices = std::max(chain.choices, saturatingMultiply(before.choices, ownChoices));
                }
                if (!last
                    && (chain.unbounded >= 2 || chain.choices > BOUNDED_CHOICES
                        || (chain.unbounded == 1 && chain.choices > UNBOUNDED_PARTNER_CHOICES)))
                    total.explosive = true;
                total.unambiguous = false;
            }
            // An item that must begin with a unit a repeat cannot take ends that repeat there.
            if (item.minWidth > 0) {
                std::erase_if(open, [&](const OpenRepeat& before) { return !before.units.intersects(item.first); });
                if (!item.variable())
                    for (OpenRepeat& before : open)
                        before.separators.add(item.units);
            }
            if (item.variable())
                open.push_back(std::move(chain));
        }
        if (total.ways > BOUNDED_CHOICES)
            total.explosive = true;
        return total;
    }

    Summary alternate(const Node& node)
    {
        Summary total;
        total.minWidth = node.children.empty() ? 0 : UNBOUNDED;
        std::vector<Summary> branches;
        for (const auto& child : node.children) {
            Summary branch = analyze(*child);
            total.explosive = total.explosive || branch.explosive;
            // Branches that can begin alike (or match empty) leave the choice open.
            total.unambiguous = total.unambiguous && branch.unambiguous && branch.minWidth > 0
                && !total.first.intersects(branch.first);
            total.minWidth = std::min(total.minWidth, branch.minWidth);
            total.maxWidth = std::max(total.maxWidth, branch.maxWidth);
            total.units.add(branch.units);
            total.first.add(branch.first);
            branches.push_back(std::move(branch));
        }
        // At one position only the branches that can begin with its unit (or match empty) can
        // match: the ways are those of the largest such group ("hasło|heslo|salasana" has two).
        total.ways = 1;
        for (const Summary& branch : branches) {
            uint64_t ways = 0;
            for (const Summary& other : branches)
                if (other.minWidth == 0 || branch.minWidth == 0 || branch.first.intersects(other.first))
                    ways = saturatingAdd(ways, other.ways);
            total.ways = std::max(total.ways, ways);
        }
        return total;
    }

    Summary repeat(const Node& node)
    {
        const Summary body = analyze(node.child());
        Summary total;
        total.explosive = body.explosive;
        total.minWidth = saturatingMultiply(body.minWidth, node.min);
        total.maxWidth = node.max == REPEAT_INFINITE ? (body.maxWidth == 0 ? 0 : UNBOUNDED)
                                                     : saturatingMultiply(body.maxWidth, node.max);
        total.units = body.units;
        total.first = body.first;
        total.unambiguous = body.unambiguous && node.min == node.max;
        total.ways = body.ways == 1 ? 1 : node.max == REPEAT_INFINITE ? UNBOUNDED : power(body.ways, node.max);
        if (node.max > 1 && body.maxWidth > 0 && !isUnitItem(node.child())) {
            // A delimited body ends each iteration at one place, an unambiguous body of one width
            // matches in one way; a counted body multiplies its choices of width and alternative,
            // within bounds ("(?:[ -]?\d{4}){3}" has eight ways).
            const uint64_t bodyChoices = saturatingMultiply(body.maxWidth - body.minWidth + 1, body.ways);
            const uint64_t counted = node.max == REPEAT_INFINITE ? UNBOUNDED : power(bodyChoices, node.max);
            if (const auto delimiter = delimiterOf(node.child())) {
                total.endsAfter = *delimiter;
            } else if (!body.variable() && body.ways == 1) {
                // one way per iteration, however many
            } else if (counted <= BOUNDED_CHOICES) {
                total.ways = counted;
            } else {
                total.explosive = true;
            }
        }
        return total;
    }

    static uint64_t power(uint64_t base, uint32_t exponent)
    {
        uint64_t result = 1;
        for (uint32_t i = 0; i < exponent && result <= BOUNDED_CHOICES; ++i)
            result = saturatingMultiply(result, base);
        return result;
    }

    // A body whose every iteration ends at the first unit of its last item, which no other item of
    // it can take, as "[a-z0-9-]+\." or "(?:25[0-5]|1?\d?\d)\.": the iterations split a text in
    // one way only (and each is searched as the body's own analysis allows).
    std::optional<CodeUnitSet> delimiterOf(const Node& body)
    {
        const Node* node = &body;
        while (node->kind == NodeKind::Group)
            node = &node->child();
        if (node->kind != NodeKind::Concat)
            return std::nullopt;
        std::vector<const Node*> items;
        for (const auto& child : node->children)
            if (child->kind != NodeKind::LookAround && child->kind != NodeKind::WordBoundary
                && child->kind != NodeKind::NotWordBoundary && child->kind != NodeKind::Empty)
                items.push_back(child.get());
        if (items.size() < 2 || !isUnitItem(*items.back()))
            return std::nullopt;
        const CodeUnitSet delimiter = unitsMatchedBy(*items.back(), m_ignoreCase);
        for (size_t i = 0; i + 1 < items.size(); ++i)
            if (analyze(*items[i]).units.intersects(delimiter))
                return std::nullopt;
        return delimiter;
    }

    bool m_ignoreCase;
};

} // namespace

BacktrackCost backtrackCost(const Ast& ast, bool ignoreCase)
{
    if (ast.hasBackReferences || !ast.root)
        return BacktrackCost::Explosive;
    return Analyzer(ignoreCase).analyze(*ast.root, true).explosive ? BacktrackCost::Explosive : BacktrackCost::Linear;
}

} // namespace corvane::regex
