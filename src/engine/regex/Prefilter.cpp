#include "engine/regex/Prefilter.h"

#include "engine/regex/CaseFolding.h"
#include "engine/regex/TextIndex.h"

#include <algorithm>
#include <optional>

namespace corvane::regex {

namespace {

constexpr size_t MAX_STRINGS = 64;
constexpr size_t MAX_LENGTH = 64;
constexpr size_t MAX_CLASS_ALTERNATIVES = 4;
constexpr size_t MAX_REQUIRED_SETS = 4;

// Patterns whose matches are at most this long search only near the runs they require (a longer
// reach would merge the windows into most of the text).
constexpr uint32_t MAX_WINDOWED_MATCH_LENGTH = 4096;

// Lengths of matches saturate here.
constexpr uint64_t UNBOUNDED = UINT32_MAX;

using StringSet = std::vector<std::u16string>;

struct Info
{
    std::optional<StringSet> exact; // the node matches exactly one of these strings
    std::vector<StringSet> required;
};

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Assertions and look-arounds: they match no text of their own.
bool isZeroWidth(const Node& node)
{
    switch (node.kind) {
    case NodeKind::Empty:
    case NodeKind::LineStart:
    case NodeKind::LineEnd:
    case NodeKind::WordBoundary:
    case NodeKind::NotWordBoundary:
    case NodeKind::LookAround:
        return true;
    default:
        return false;
    }
}

// The length of the set's shortest string: how selective the set is.
size_t shortest(const StringSet& set)
{
    size_t n = SIZE_MAX;
    for (const auto& s : set)
        n = std::min(n, s.size());
    return n;
}

bool hasEmpty(const StringSet& set)
{
    return std::any_of(set.begin(), set.end(), [](const std::u16string& s) { return s.empty(); });
}

void normalize(StringSet& set)
{
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

std::optional<StringSet> cross(const StringSet& left, const StringSet& right)
{
    if (left.size() * right.size() > MAX_STRINGS)
        return std::nullopt;
    StringSet out;
    for (const auto& a : left)
        for (const auto& b : right) {
            if (a.size() + b.size() > MAX_LENGTH)
                return std::nullopt;
            out.push_back(a + b);
        }
    normalize(out);
    return out;
}

class Analyzer
{
public:
    explicit Analyzer(bool ignoreCase)
        : m_ignoreCase(ignoreCase)
    {
    }

    Info analyze(const Node& node)
    {
        if (isZeroWidth(node))
            return { StringSet { u"" }, {} };
        switch (node.kind) {
        case NodeKind::Literal:
            return { unitAlternatives(CodeUnitSet::of(node.unit)), {} };
        case NodeKind::Class:
            if (node.negated)
                return {};
            return { unitAlternatives(node.set), {} };
        case NodeKind::Group:
            return analyze(node.child());
        case NodeKind::Concat:
            return concat(node);
        case NodeKind::Alternate:
            return alternate(node);
        case NodeKind::Repeat:
            return repeat(node);
        default:
            return {}; // a back-reference matches text the tree does not know
        }
    }

private:
    std::optional<StringSet> unitAlternatives(const CodeUnitSet& set) const
    {
        const CodeUnitSet members = m_ignoreCase ? caseClosure(set) : set;
        if (members.size() > 2 * MAX_CLASS_ALTERNATIVES)
            return std::nullopt;
        StringSet out;
        for (const auto& r : members.ranges())
            for (uint32_t u = r.lo; u <= r.hi; ++u)
                out.push_back(
                    std::u16string(1, m_ignoreCase ? asciiLower(static_cast<char16_t>(u)) : static_cast<char16_t>(u)));
        normalize(out);
        if (out.size() > MAX_CLASS_ALTERNATIVES)
            return std::nullopt;
        return out;
    }

    static void flush(Info& info, const StringSet& run)
    {
        if (!hasEmpty(run))
            info.required.push_back(run);
    }

    Info concat(const Node& node)
    {
        Info info;
        StringSet run { u"" };
        bool allExact = true;
        for (const auto& child : node.children) {
            Info part = analyze(*child);
            for (auto& set : part.required)
                info.required.push_back(std::move(set));
            if (part.exact) {
                if (auto joined = cross(run, *part.exact)) {
                    run = std::move(*joined);
                } else {
                    flush(info, run);
                    run = std::move(*part.exact);
                    allExact = false;
                }
            } else {
                flush(info, run);
                run = { u"" };
                allExact = false;
            }
        }
        if (allExact)
            info.exact = std::move(run);
        else
            flush(info, run);
        return info;
    }

    Info alternate(const Node& node)
    {
        std::vector<Info> parts;
        bool allExact = true;
        for (const auto& child : node.children) {
            parts.push_back(analyze(*child));
            allExact = allExact && parts.back().exact.has_value();
        }
        if (allExact) {
            StringSet all;
            for (auto& part : parts)
                all.insert(all.end(), part.exact->begin(), part.exact->end());
            normalize(all);
            if (all.size() <= MAX_STRINGS)
                return { std::move(all), {} };
        }
        // Otherwise every alternative must contribute one set; their union is required.
        StringSet all;
        for (auto& part : parts) {
            const StringSet* best = bestOf(part);
            if (!best)
                return {};
            all.insert(all.end(), best->begin(), best->end());
        }
        normalize(all);
        if (all.size() > MAX_STRINGS)
            return {};
        return { std::nullopt, { std::move(all) } };
    }

    Info repeat(const Node& node)
    {
        Info child = analyze(node.child());
        Info info;
        if (node.min == 0) {
            if (node.max == 1 && child.exact) {
                StringSet optional = *child.exact;
                optional.push_back(u"");
                normalize(optional);
                info.exact = std::move(optional);
            }
            return info;
        }
        info.required = std::move(child.required);
        if (child.exact) {
            if (node.min == node.max) {
                StringSet power { u"" };
                bool fits = true;
                for (uint32_t i = 0; i < node.min && fits; ++i) {
                    auto next = cross(power, *child.exact);
                    fits = next.has_value();
                    if (!fits || *next == power)
                        break; // too many strings, or an empty body ("(){36666666}"): no further change
                    power = std::move(*next);
                }
                if (fits) {
                    info.exact = std::move(power);
                    return info;
                }
            }
            flush(info, *child.exact);
        }
        return info;
    }

    // The most selective set the node guarantees: the one whose shortest string is longest.
    static const StringSet* bestOf(const Info& info)
    {
        const StringSet* best = nullptr;
        if (info.exact && !hasEmpty(*info.exact))
            best = &*info.exact;
        for (const auto& set : info.required)
            if (!best || shortest(set) > shortest(*best))
                best = &set;
        return best;
    }

    bool m_ignoreCase;
};

// Runs: the longest stretch of consecutive units from one set that every match contains.
class RunAnalyzer
{
public:
    explicit RunAnalyzer(bool ignoreCase)
        : m_ignoreCase(ignoreCase)
    {
    }

    RequiredRun best(const Node& node)
    {
        switch (node.kind) {
        case NodeKind::Literal:
        case NodeKind::Class:
            return { unitsMatchedBy(node, m_ignoreCase), 1 };
        case NodeKind::Group:
            return best(node.child());
        case NodeKind::Repeat:
            if (node.min == 0)
                return {};
            if (isUnitItem(node.child()))
                return { unitsMatchedBy(node.child(), m_ignoreCase), node.min };
            return best(node.child());
        case NodeKind::Concat:
            return concat(node);
        case NodeKind::Alternate: {
            // Every branch must require a run of the same set; the shortest of them holds.
            RequiredRun common;
            for (const auto& child : node.children) {
                RequiredRun run = best(*child);
                if (run.length == 0 || (common.length && !(run.set == common.set)))
                    return {};
                common = common.length ? RequiredRun { common.set, std::min(common.length, run.length) } : run;
            }
            return common;
        }
        default:
            return {};
        }
    }

private:
    // Consecutive unit items extend one run while each item's set lies within the run's set
    // (or contains it, which widens the run); assertions in between do not break it.
    RequiredRun concat(const Node& node)
    {
        RequiredRun bestRun;
        RequiredRun current;
        auto keep = [&](const RequiredRun& run) {
            if (run.length > bestRun.length)
                bestRun = run;
        };
        for (const auto& child : node.children) {
            if (isZeroWidth(*child))
                continue;
            const bool unitRepeat = child->kind == NodeKind::Repeat && isUnitItem(child->child());
            if (!isUnitItem(*child) && !unitRepeat) {
                keep(best(*child));
                current = {};
                continue;
            }
            const CodeUnitSet set = unitsMatchedBy(unitRepeat ? child->child() : *child, m_ignoreCase);
            const uint32_t count = unitRepeat ? child->min : 1;
            if (current.length && current.set.includes(set)) {
                current.length += count;
            } else if (current.length && set.includes(current.set)) {
                current = { set, current.length + count };
            } else {
                current = { set, count };
            }
            if (count == 0 && !(current.length))
                current = {};
            keep(current);
        }
        return bestRun;
    }

    bool m_ignoreCase;
};

// The shortest match the node can make.
uint64_t minLength(const Node& node)
{
    switch (node.kind) {
    case NodeKind::Literal:
    case NodeKind::Class:
        return 1;
    case NodeKind::Group:
        return minLength(node.child());
    case NodeKind::Concat: {
        uint64_t total = 0;
        for (const auto& child : node.children)
            total = std::min(UNBOUNDED, total + minLength(*child));
        return total;
    }
    case NodeKind::Alternate: {
        uint64_t shortest = UNBOUNDED;
        for (const auto& child : node.children)
            shortest = std::min(shortest, minLength(*child));
        return shortest;
    }
    case NodeKind::Repeat:
        return std::min(UNBOUNDED, minLength(node.child()) * node.min);
    default:
        return 0; // assertions, look-arounds and back-references (which may match empty)
    }
}

// Where the required run sits in every match (see runPlace).
enum class RunPlace : uint8_t { Anywhere, Leading, Trailing, EndOfRun };

// The units that every match of `items` (in order, or from the last when `fromEnd`) begins with
// and that all lie in `set`: the minimums of the leading unit items whose units all do.
uint64_t unitsOfSetAtEdge(const std::vector<const Node*>& items, const CodeUnitSet& set, bool ignoreCase, bool fromEnd)
{
    uint64_t units = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        const Node& item = *items[fromEnd ? items.size() - 1 - k : k];
        const bool repeat = item.kind == NodeKind::Repeat && isUnitItem(item.child());
        if (!repeat && !isUnitItem(item))
            break;
        if (!set.includes(unitsMatchedBy(repeat ? item.child() : item, ignoreCase)))
            break;
        units += repeat ? item.min : 1;
    }
    return units;
}

// Where the required run sits in every match. With the run's set S and length L:
// - Leading: the first L units of a match are in S;
// - Trailing: the last L units are;
// - EndOfRun: a match is L units of S followed by no unit of S, as in "(?<!X)[S]{40}(?![S])".
RunPlace runPlace(const Node& root, const RequiredRun& run, bool ignoreCase)
{
    std::vector<const Node*> items; // what the match consumes, in order
    if (root.kind == NodeKind::Concat) {
        for (const auto& child : root.children)
            if (!isZeroWidth(*child))
                items.push_back(child.get());
    } else if (!isZeroWidth(root)) {
        items.push_back(&root);
    }
    const uint64_t leading = unitsOfSetAtEdge(items, run.set, ignoreCase, false);
    const bool allOfFixedLength = std::all_of(items.begin(), items.end(), [](const Node* item) {
        return isUnitItem(*item) || (item->kind == NodeKind::Repeat && item->min == item->max);
    });
    if (root.kind == NodeKind::Concat && allOfFixedLength && leading == run.length && minLength(root) == run.length) {
        // Every unit of the match is in the set (the leading units are the whole match).
        const Node& last = *root.children.back();
        if (last.kind == NodeKind::LookAround && last.negative && !last.behind && isUnitItem(last.child())
            && unitsMatchedBy(last.child(), ignoreCase).includes(run.set))
            return RunPlace::EndOfRun;
    }
    if (leading >= run.length)
        return RunPlace::Leading;
    if (unitsOfSetAtEdge(items, run.set, ignoreCase, true) >= run.length)
        return RunPlace::Trailing;
    return RunPlace::Anywhere;
}

// A pattern beginning with X{min,max} and then one unit outside X (look-arounds and assertions
// around them only narrow the matches further).
std::optional<Prefilter::RunBeforeUnit> leadingRunBeforeUnit(const Node& root, bool ignoreCase)
{
    if (root.kind != NodeKind::Concat)
        return std::nullopt;
    std::vector<const Node*> items;
    for (const auto& child : root.children)
        if (!isZeroWidth(*child))
            items.push_back(child.get());
    if (items.size() < 2)
        return std::nullopt;
    const Node& repeat = *items[0];
    const Node& next = *items[1];
    if (repeat.kind != NodeKind::Repeat || repeat.min == 0 || !isUnitItem(repeat.child()) || !isUnitItem(next))
        return std::nullopt;
    const CodeUnitSet set = unitsMatchedBy(repeat.child(), ignoreCase);
    const CodeUnitSet unit = unitsMatchedBy(next, ignoreCase);
    if (unit.size() != 1 || set.contains(unit.ranges().front().lo))
        return std::nullopt;
    Prefilter::RunBeforeUnit lead { set, {}, repeat.min, repeat.max, unit.ranges().front().lo };
    for (char16_t c = 0; c < 128; ++c)
        lead.asciiMembers[c] = set.contains(c);
    return lead;
}

// Every unit the node can match (none for assertions and look-arounds), or nothing for a
// back-reference, which can match anything.
std::optional<CodeUnitSet> unitsOfSubtree(const Node& node, bool ignoreCase)
{
    switch (node.kind) {
    case NodeKind::Literal:
    case NodeKind::Class:
        return unitsMatchedBy(node, ignoreCase);
    case NodeKind::Group:
    case NodeKind::Repeat:
        return unitsOfSubtree(node.child(), ignoreCase);
    case NodeKind::Concat:
    case NodeKind::Alternate: {
        CodeUnitSet units;
        for (const auto& child : node.children) {
            auto childUnits = unitsOfSubtree(*child, ignoreCase);
            if (!childUnits)
                return std::nullopt;
            units.add(*childUnits);
        }
        return units;
    }
    case NodeKind::BackReference:
        return std::nullopt;
    default:
        return CodeUnitSet {};
    }
}

// The first repeat of one set the pattern requires at its top level (at least MIN_USEFUL_RUN
// units), with every unit a match can hold up to it.
std::optional<Prefilter::RunInSpan> requiredRunInSpan(const Node& root, bool ignoreCase)
{
    if (root.kind != NodeKind::Concat)
        return std::nullopt;
    CodeUnitSet span;
    for (const auto& child : root.children) {
        auto units = unitsOfSubtree(*child, ignoreCase);
        if (!units)
            return std::nullopt;
        span.add(*units);
        if (child->kind == NodeKind::Repeat && isUnitItem(child->child()) && child->min >= MIN_USEFUL_RUN) {
            Prefilter::RunInSpan found { unitsMatchedBy(child->child(), ignoreCase), child->min, span, {} };
            for (char16_t c = 0; c < 128; ++c)
                found.asciiInSpan[c] = span.contains(c);
            return found;
        }
    }
    return std::nullopt;
}

// The longest match the node can make, saturating at UNBOUNDED.
uint64_t maxLength(const Node& node)
{
    switch (node.kind) {
    case NodeKind::Literal:
    case NodeKind::Class:
        return 1;
    case NodeKind::Group:
        return maxLength(node.child());
    case NodeKind::Concat: {
        uint64_t total = 0;
        for (const auto& child : node.children)
            total = std::min(UNBOUNDED, total + maxLength(*child));
        return total;
    }
    case NodeKind::Alternate: {
        uint64_t longest = 0;
        for (const auto& child : node.children)
            longest = std::max(longest, maxLength(*child));
        return longest;
    }
    case NodeKind::Repeat:
        if (node.max == REPEAT_INFINITE)
            return maxLength(node.child()) == 0 ? 0 : UNBOUNDED;
        return std::min(UNBOUNDED, maxLength(node.child()) * node.max);
    case NodeKind::BackReference:
        return UNBOUNDED;
    default:
        return 0; // assertions and look-arounds consume nothing
    }
}

} // namespace

Prefilter Prefilter::analyze(const Ast& ast, bool ignoreCase)
{
    Prefilter filter;
    filter.m_ignoreAsciiCase = ignoreCase;
    Info info = Analyzer(ignoreCase).analyze(*ast.root);
    if (info.exact && !hasEmpty(*info.exact))
        info.required.push_back(std::move(*info.exact));
    for (auto& set : info.required)
        normalize(set);
    std::sort(info.required.begin(), info.required.end());
    info.required.erase(std::unique(info.required.begin(), info.required.end()), info.required.end());
    // A set is redundant when every string of another set contains one of its strings.
    auto implies = [](const StringSet& a, const StringSet& b) {
        return std::all_of(a.begin(), a.end(), [&](const std::u16string& s) {
            return std::any_of(b.begin(), b.end(), [&](const std::u16string& t) { return s.find(t) != s.npos; });
        });
    };
    for (size_t i = 0; i < info.required.size();) {
        bool redundant = false;
        for (size_t j = 0; j < info.required.size() && !redundant; ++j)
            redundant = j != i && implies(info.required[j], info.required[i]);
        if (redundant)
            info.required.erase(info.required.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    std::stable_sort(info.required.begin(), info.required.end(),
                     [](const StringSet& a, const StringSet& b) { return shortest(a) > shortest(b); });
    if (info.required.size() > MAX_REQUIRED_SETS)
        info.required.resize(MAX_REQUIRED_SETS);
    filter.m_required = std::move(info.required);

    // Short runs are found everywhere; they are not worth a pass over the text.
    // A pattern with a selective literal is found quickly by it; the runs serve the others. A set
    // with several alternatives as short as two units ("st", "rd"...) occurs in nearly every text
    // that has letters: it rules a pattern out, but does not find it.
    const bool selectiveLiteral
        = std::any_of(filter.m_required.begin(), filter.m_required.end(),
                      [](const StringSet& set) { return set.size() == 1 || shortest(set) > 2; });
    RequiredRun run = RunAnalyzer(ignoreCase).best(*ast.root);
    if (!selectiveLiteral && run.length >= MIN_USEFUL_RUN && !run.set.isAll())
        filter.m_run = std::move(run);
    filter.m_maxLength = static_cast<uint32_t>(maxLength(*ast.root));
    filter.m_minLength = static_cast<uint32_t>(minLength(*ast.root));
    if (filter.m_run.length) {
        // The window of starts near a run [start, end) of the set, for a run of `length` units:
        const int64_t length = filter.m_run.length;
        const int64_t longest = filter.m_maxLength;
        const int64_t shortest = filter.m_minLength;
        const RunPlace place = runPlace(*ast.root, filter.m_run, ignoreCase);
        switch (place) {
        case RunPlace::Leading: // the match begins within the run's first end - length units
            filter.m_window = { false, 0, length };
            break;
        case RunPlace::Trailing: // the match ends in [start + length, end]
            filter.m_window = { false, length - longest, shortest };
            break;
        case RunPlace::EndOfRun: // the match ends at the run's end
            filter.m_window = { true, -longest, shortest };
            break;
        case RunPlace::Anywhere: // the match holds `length` units of the run somewhere
            filter.m_window = { false, -(longest - 1), length };
            break;
        }
        filter.m_searchesNearRuns = place == RunPlace::Leading || filter.m_maxLength <= MAX_WINDOWED_MATCH_LENGTH;
    }
    filter.m_runBeforeUnit = leadingRunBeforeUnit(*ast.root, ignoreCase);
    // Runs serve this pattern, but its length is not bounded: the stretch of its units around a
    // run bounds where a match can begin instead.
    if (filter.m_run.length && !filter.m_searchesNearRuns)
        filter.m_runInSpan = requiredRunInSpan(*ast.root, ignoreCase);
    return filter;
}

std::optional<Prefilter::StartWindow> Prefilter::startsBefore(std::u16string_view text, uint32_t unitAt) const
{
    const RunBeforeUnit& lead = *m_runBeforeUnit;
    // The run of the set that ends at the unit, looked at no further back than the repeat reaches.
    const uint32_t reach = lead.max == REPEAT_INFINITE ? unitAt : std::min(unitAt, lead.max);
    auto inSet = [&](char16_t unit) { return unit < 128 ? lead.asciiMembers.test(unit) : lead.set.contains(unit); };
    uint32_t first = unitAt;
    while (unitAt - first < reach && inSet(text[first - 1]))
        --first;
    if (unitAt - first < lead.min)
        return std::nullopt;
    return StartWindow { first, unitAt - lead.min };
}

std::optional<Prefilter::StartWindow> Prefilter::startsInSpan(std::u16string_view text, uint32_t runStart,
                                                              uint32_t runEnd, KnownSpan& known) const
{
    const RunInSpan& lead = *m_runInSpan;
    if (runEnd - runStart < lead.length)
        return std::nullopt;
    auto inSpan = [&](char16_t unit) { return unit < 128 ? lead.asciiInSpan.test(unit) : lead.span.contains(unit); };
    uint32_t first = runStart;
    while (first > known.to && inSpan(text[first - 1]))
        --first;
    if (first == known.to && known.from < known.to)
        first = known.from; // the stretch goes on through the one known already
    known = { first, runEnd };
    return StartWindow { first, runEnd - lead.length };
}

int64_t Prefilter::lastPossibleStart(TextIndex& index) const
{
    int64_t limit = static_cast<int64_t>(index.text().size());
    for (const auto& set : m_required) {
        int64_t last = -1;
        for (const auto& literal : set)
            last = std::max(last, index.lastOccurrence(literal, m_ignoreAsciiCase));
        limit = std::min(limit, last);
        if (limit < 0)
            return -1;
    }
    // The runs are looked for only once the literals allow a match.
    if (m_run.length) {
        const auto& runs = index.runs(m_run.set, m_run.length);
        auto last = std::find_if(runs.rbegin(), runs.rend(),
                                 [&](const TextIndex::Run& r) { return r.end - r.start >= m_run.length; });
        if (last == runs.rend())
            return -1;
        limit = std::min<int64_t>(limit, last->end - m_run.length);
    }
    return limit;
}

} // namespace corvane::regex
