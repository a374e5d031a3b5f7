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
        switch (node.kind) {
        case NodeKind::Empty:
        case NodeKind::LineStart:
        case NodeKind::LineEnd:
        case NodeKind::WordBoundary:
        case NodeKind::NotWordBoundary:
        case NodeKind::LookAround:
            return { StringSet { u"" }, {} };
        case NodeKind::BackReference:
            return {};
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
        }
        return {};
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
                out.push_back(std::u16string(1, m_ignoreCase ? asciiLower(static_cast<char16_t>(u))
                                                             : static_cast<char16_t>(u)));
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
                    if (fits)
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

    static size_t shortest(const StringSet& set)
    {
        size_t n = SIZE_MAX;
        for (const auto& s : set)
            n = std::min(n, s.size());
        return n;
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
    std::stable_sort(info.required.begin(), info.required.end(), [](const StringSet& a, const StringSet& b) {
        auto key = [](const StringSet& set) {
            size_t n = SIZE_MAX;
            for (const auto& s : set)
                n = std::min(n, s.size());
            return n;
        };
        return key(a) > key(b);
    });
    if (info.required.size() > MAX_REQUIRED_SETS)
        info.required.resize(MAX_REQUIRED_SETS);
    filter.m_required = std::move(info.required);
    return filter;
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
    return limit;
}

} // namespace corvane::regex
