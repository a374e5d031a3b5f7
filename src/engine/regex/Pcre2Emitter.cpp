#include "engine/regex/Pcre2Emitter.h"

#include "engine/regex/CaseFolding.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace corvane::regex {

namespace {

// The largest count that PCRE2 takes in a `{n,m}` quantifier.
constexpr uint32_t PCRE2_MAX_REPEAT = 65535;

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Errs towards true: callers rely on false as the promise that at least one unit is consumed,
// while true can be merely cautious, as it is for a back-reference.
bool canMatchEmpty(const Node& node)
{
    switch (node.kind) {
    case NodeKind::Literal:
    case NodeKind::Class:
        return false;
    case NodeKind::Concat:
        for (const auto& child : node.children)
            if (!canMatchEmpty(*child))
                return false;
        return true;
    case NodeKind::Alternate:
        for (const auto& child : node.children)
            if (canMatchEmpty(*child))
                return true;
        return false;
    case NodeKind::Group:
        return canMatchEmpty(node.child());
    case NodeKind::Repeat:
        return node.min == 0 || canMatchEmpty(node.child());
    default:
        return true; // assertions, look-arounds, back-references, empty
    }
}

// The fixed length of what the node matches, or nullopt when it varies.
std::optional<uint64_t> fixedLength(const Node& node)
{
    switch (node.kind) {
    case NodeKind::Literal:
    case NodeKind::Class:
        return 1;
    case NodeKind::Concat: {
        uint64_t total = 0;
        for (const auto& child : node.children) {
            auto length = fixedLength(*child);
            if (!length)
                return std::nullopt;
            total += *length;
        }
        return total;
    }
    case NodeKind::Alternate: {
        // Empty until the first branch sets it, after which the others have to agree: `ab|cd`
        // gives 2, `a|bc` gives nullopt.
        std::optional<uint64_t> common;
        for (const auto& child : node.children) {
            auto length = fixedLength(*child);
            if (!length || (common && *common != *length))
                return std::nullopt;
            common = length;
        }
        return common;
    }
    case NodeKind::Group:
        return fixedLength(node.child());
    case NodeKind::Repeat: {
        // Fixed only when both the count and the child are: `(?:ab){3}` gives 2 * 3 = 6, `a{1,2}`
        // gives nullopt.
        if (node.min != node.max)
            return std::nullopt;
        auto length = fixedLength(node.child());
        if (!length)
            return std::nullopt;
        return *length * node.min;
    }
    case NodeKind::BackReference:
        return std::nullopt;
    default:
        return 0; // assertions and look-arounds
    }
}

// PCRE2 accepts a look-behind whose top-level branches each have a fixed length, branches inside
// them of equal length, and no more than 65535 units.
bool lookBehindExpressible(const Node& body)
{
    auto branchOk = [](const Node& branch) {
        auto length = fixedLength(branch);
        return length && *length <= PCRE2_MAX_REPEAT;
    };
    // Top-level branches may differ from each other: `a|bc` passes with lengths 1 and 2, while
    // `x(?:a|bc)` fails because its inner alternation has no single length.
    if (body.kind == NodeKind::Alternate) {
        for (const auto& branch : body.children)
            if (!branchOk(*branch))
                return false;
        return true;
    }
    return branchOk(body);
}

class Emitter
{
public:
    explicit Emitter(bool ignoreCase)
        : m_ignoreCase(ignoreCase)
    {
    }

    bool emit(const Node& node)
    {
        switch (node.kind) {
        case NodeKind::Empty:
            return true;
        case NodeKind::Literal:
            emitLiteral(node.unit);
            return true;
        case NodeKind::Class:
            emitClass(node.set, node.negated);
            return true;
        case NodeKind::Concat:
            return emitSequence(itemsOf(node));
        case NodeKind::Alternate: {
            std::vector<Sequence> branches;
            for (const auto& child : node.children) {
                // Judged on the whole branches, before any first unit is split off;
                // sharesFirstUnit sees to it that the split adds no empty branch.
                if (canMatchEmpty(*child))
                    m_jitSafe = false;
                branches.push_back(itemsOf(*child));
            }
            return emitAlternatives(branches);
        }
        case NodeKind::Group:
            // Parentheses are kept so that a `|` inside stays local to the group, but they no
            // longer capture.
            m_out += u"(?:";
            if (!emit(node.child()))
                return false;
            m_out += u")";
            return true;
        case NodeKind::Repeat:
            return emitRepeat(node);
        case NodeKind::LineStart:
            m_out += u"^";
            return true;
        case NodeKind::LineEnd:
            // By default `$` in PCRE2 also matches before a final newline; `\z` matches at the
            // very end alone, as `$` does in JavaScript without the `m` flag.
            m_out += u"\\z";
            return true;
        case NodeKind::WordBoundary:
            m_out += u"\\b";
            return true;
        case NodeKind::NotWordBoundary:
            m_out += u"\\B";
            return true;
        case NodeKind::BackReference:
            return false;
        case NodeKind::LookAround:
            if (node.behind && !lookBehindExpressible(node.child()))
                return false;
            m_out += node.behind ? (node.negative ? u"(?<!" : u"(?<=") : (node.negative ? u"(?!" : u"(?=");
            if (!emit(node.child()))
                return false;
            m_out += u")";
            return true;
        }
        return false;
    }

    std::u16string take() { return std::move(m_out); }
    bool jitSafe() const { return m_jitSafe; }

private:
    using Sequence = std::vector<const Node*>; // what a branch concatenates

    static Sequence itemsOf(const Node& node)
    {
        Sequence items;
        if (node.kind == NodeKind::Concat) {
            for (const auto& child : node.children)
                items.push_back(child.get());
        } else if (node.kind != NodeKind::Empty) {
            items.push_back(&node);
        }
        // Assertions at one position all hold or not whatever their order (look-arounds are atomic
        // and no group captures here), so within a run of them the cheap ones go first: a "\b"
        // before two look-aheads that read to the end of the line spares them every position
        // inside a word.
        auto isAssertion = [](const Node* n) {
            return n->kind == NodeKind::WordBoundary || n->kind == NodeKind::NotWordBoundary
                || n->kind == NodeKind::LineStart || n->kind == NodeKind::LineEnd;
        };
        auto isZeroWidth = [&](const Node* n) { return isAssertion(n) || n->kind == NodeKind::LookAround; };
        for (auto run = items.begin(); run != items.end();) {
            auto end = std::find_if_not(run, items.end(), isZeroWidth);
            std::stable_partition(run, end, isAssertion);
            run = end == items.end() ? end : end + 1;
        }
        return items;
    }

    bool emitSequence(const Sequence& items)
    {
        for (size_t i = 0; i < items.size(); ++i) {
            const Node& item = *items[i];
            // Only the minimum count of this loop is written. The next item still gets its own
            // turn, where it is written in full or absorbed by the one after it.
            if (i + 1 < items.size() && absorbedBy(item, *items[i + 1])) {
                emitRepeatCount(item, item.min);
                continue;
            }
            // Without parentheses the `|` would split the whole sequence instead of this item.
            if (item.kind == NodeKind::Alternate) {
                m_out += u"(?:";
                if (!emit(item))
                    return false;
                m_out += u")";
            } else if (!emit(item)) {
                return false;
            }
        }
        return true;
    }

    // Whether a branch can take part in sharing its first unit: it begins with a literal unit and
    // what follows cannot match the empty string, so the shared alternation gains no empty branch.
    static bool sharesFirstUnit(const Sequence& branch)
    {
        // A lone `a` leaves nothing once its unit is split off, and `ab?` leaves something that
        // can be empty, so neither is shared.
        if (branch.size() < 2 || branch[0]->kind != NodeKind::Literal)
            return false;
        return std::any_of(branch.begin() + 1, branch.end(), [](const Node* item) { return !canMatchEmpty(*item); });
    }

    // Adjacent branches that begin with the same literal unit are emitted with that unit once:
    // "street|st|avenue|ave" as "s(?:treet|t)|a(?:venue|ve)". The branches are still tried in
    // their order, so the matches are the same; a position where none can begin is ruled out by
    // one comparison per group instead of one per branch.
    bool emitAlternatives(const std::vector<Sequence>& branches)
    {
        for (size_t i = 0; i < branches.size();) {
            // The group covers the branches from `i` up to, but not including, `end`. It takes in
            // direct neighbours only, since joining branches across a different one would change
            // the order in which they are tried.
            size_t end = i + 1;
            if (sharesFirstUnit(branches[i]))
                while (end < branches.size() && sharesFirstUnit(branches[end])
                       && branches[end][0]->unit == branches[i][0]->unit)
                    ++end;
            if (i > 0)
                m_out += u"|";
            if (end - i < 2) {
                if (!emitSequence(branches[i]))
                    return false;
            } else {
                emitLiteral(branches[i][0]->unit);
                std::vector<Sequence> rests;
                for (size_t k = i; k < end; ++k)
                    rests.emplace_back(branches[k].begin() + 1, branches[k].end());
                m_out += u"(?:";
                // The rests are factored in the same way, so `abc|abd` becomes `a(?:b(?:c|d))`.
                // Each level takes one item off its branches, which ends the recursion.
                if (!emitAlternatives(rests))
                    return false;
                m_out += u")";
            }
            i = end;
        }
        return true;
    }

    static bool isGreedyUnboundedUnitRepeat(const Node& node)
    {
        return node.kind == NodeKind::Repeat && node.greedy && node.max == REPEAT_INFINITE && node.min >= 1
            && (node.child().kind == NodeKind::Literal || node.child().kind == NodeKind::Class);
    }

    // A{m,}B+ with every unit of A also in B matches the same strings as A{m}B+, and tries their
    // ends in the same order (longest first), so the whole match is the same. The second form
    // avoids trying every split of a long run between the two loops, which makes a single start
    // cost the square of the run ("1" followed by a long run of spaces for \d\s+[\s\w]+st).
    bool absorbedBy(const Node& node, const Node& next) const
    {
        if (!isGreedyUnboundedUnitRepeat(node) || !isGreedyUnboundedUnitRepeat(next))
            return false;
        const CodeUnitSet a = unitsMatchedBy(node.child(), m_ignoreCase);
        CodeUnitSet b = unitsMatchedBy(next.child(), m_ignoreCase);
        const uint32_t before = b.size();
        b.add(a);
        // Adding `a` leaves the size unchanged exactly when `b` already holds all of it. The limit
        // is tested here because emitRepeatCount bypasses the test in emitRepeat.
        return b.size() == before && node.min <= PCRE2_MAX_REPEAT;
    }

    void emitRepeatCount(const Node& node, uint32_t count)
    {
        // The result can be ignored: absorbedBy admits only a Literal or Class child, and emit
        // returns true for both.
        emit(node.child());
        m_out += u"{";
        appendNumber(count);
        m_out += u"}";
    }

    bool emitRepeat(const Node& node)
    {
        if (node.min > PCRE2_MAX_REPEAT || (node.max != REPEAT_INFINITE && node.max > PCRE2_MAX_REPEAT))
            return false;
        // JavaScript rejects an optional iteration that consumes nothing, while PCRE2 accepts it
        // and leaves the loop, so `(?:a?)*` is refused. A fixed count such as `(?:a?){3}` has no
        // optional iterations and is emitted.
        if (node.max > node.min && canMatchEmpty(node.child()))
            return false;
        const Node& child = node.child();
        // A literal or class comes out as one item that a quantifier can follow directly; after
        // anything longer it would bind to the last item alone.
        const bool single = child.kind == NodeKind::Literal || child.kind == NodeKind::Class;
        if (!single)
            m_out += u"(?:";
        if (!emit(child))
            return false;
        if (!single)
            m_out += u")";
        if (node.min == 0 && node.max == REPEAT_INFINITE) {
            m_out += u"*";
        } else if (node.min == 1 && node.max == REPEAT_INFINITE) {
            m_out += u"+";
        } else if (node.min == 0 && node.max == 1) {
            m_out += u"?";
        } else {
            m_out += u"{";
            appendNumber(node.min);
            // Equal bounds give `{3}`, no upper limit gives `{2,}`, and otherwise both are
            // written, as in `{2,5}`.
            if (node.max != node.min) {
                m_out += u",";
                if (node.max != REPEAT_INFINITE)
                    appendNumber(node.max);
            }
            m_out += u"}";
        }
        if (!node.greedy)
            m_out += u"?";
        return true;
    }

    void appendNumber(uint32_t value)
    {
        for (char c : std::to_string(value))
            m_out.push_back(static_cast<char16_t>(c));
    }

    void appendUnit(char16_t unit)
    {
        // Everything except ASCII letters and digits is written as a hexadecimal escape, so a unit
        // cannot act as syntax inside or outside brackets: `-` becomes `\x{2d}`. The longest form,
        // `\x{ffff}`, takes 9 bytes with its terminator.
        if (isAsciiAlnum(unit)) {
            m_out.push_back(unit);
            return;
        }
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\x{%x}", unsigned(unit));
        for (const char* p = buffer; *p; ++p)
            m_out.push_back(static_cast<char16_t>(*p));
    }

    void emitLiteral(char16_t unit)
    {
        if (m_ignoreCase && unit >= 0x80) {
            CodeUnitSet group = caseGroup(unit);
            // A unit with case partners is written as a class of the whole group; one without them
            // is written plainly.
            if (group.size() > 1) {
                emitSetBody(group, false);
                return;
            }
        }
        appendUnit(unit);
    }

    void emitClass(const CodeUnitSet& set, bool negated)
    {
        // ASCII letters fold through PCRE2_CASELESS; the closure adds the partners outside ASCII.
        const CodeUnitSet& members = m_ignoreCase ? (m_folded = caseClosure(set)) : set;
        // Negation applies to the folded set, so a negated class also excludes the case partners
        // of its members.
        emitSetBody(members, negated);
    }

    void emitSetBody(const CodeUnitSet& members, bool negated)
    {
        // PCRE2 would read the `]` of `[]` or `[^]` as a member, so an empty set is spelled
        // through the full range: negated it matches any unit, otherwise none.
        if (members.empty()) {
            m_out += negated ? u"[\\x{0}-\\x{ffff}]" : u"[^\\x{0}-\\x{ffff}]";
            return;
        }
        m_out += negated ? u"[^" : u"[";
        for (const auto& range : members.ranges()) {
            appendUnit(range.lo);
            // A single unit is written once, two neighbours side by side as `ab`, and a longer run
            // with a hyphen as `a-d`.
            if (range.hi != range.lo) {
                if (range.hi != range.lo + 1)
                    m_out += u"-";
                appendUnit(range.hi);
            }
        }
        m_out += u"]";
    }

    bool m_ignoreCase;
    // Starts out true and is cleared for good once an alternation has a branch that can match the
    // empty string.
    bool m_jitSafe = true;
    std::u16string m_out;
    // Keeps the closure alive for emitClass, which holds it by reference; each folded class
    // overwrites it.
    CodeUnitSet m_folded;
};

} // namespace

std::optional<Pcre2Pattern> emitPcre2(const Ast& ast, bool ignoreCase)
{
    // The flag stays set even when the reference itself was dropped together with an optional
    // lookahead, so such a pattern is refused too.
    if (ast.hasBackReferences)
        return std::nullopt;
    Emitter emitter(ignoreCase);
    // The root is dereferenced untested, so the tree has to come from a parse that succeeded.
    if (!emitter.emit(*ast.root))
        return std::nullopt;
    const bool jitSafe = emitter.jitSafe();
    return Pcre2Pattern { emitter.take(), jitSafe };
}

} // namespace corvane::regex
