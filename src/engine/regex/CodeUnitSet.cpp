/*
 * Set algebra over UTF-16 code units, held as a sorted list of closed ranges that neither overlap
 * nor touch. The two-bound add is where ranges are merged, and the factories and unions go through
 * it to keep that form. The queries depend on it: since upper bounds rise along with lower bounds,
 * they can binary-search on a range's end, and equal sets have equal lists.
 */
#include "engine/regex/CodeUnitSet.h"

#include <algorithm>

namespace corvane::regex {

bool CodeUnitSet::includes(const CodeUnitSet& other) const
{
    // The union grows exactly when other has a member missing here, so an unchanged size means
    // inclusion; an empty other is included in any set.
    CodeUnitSet both = *this;
    both.add(other);
    return both.size() == size();
}

bool CodeUnitSet::intersects(const CodeUnitSet& other) const
{
    for (const CodeUnitRange& range : m_ranges) {
        // The first range of `other` that does not end before this one begins.
        const auto it = std::lower_bound(other.m_ranges.begin(), other.m_ranges.end(), range.lo,
                                         [](const CodeUnitRange& r, char16_t lo) { return r.hi < lo; });
        if (it != other.m_ranges.end() && it->lo <= range.hi)
            return true;
    }
    return false;
}

CodeUnitSet CodeUnitSet::of(char16_t unit)
{
    return range(unit, unit);
}

CodeUnitSet CodeUnitSet::range(char16_t lo, char16_t hi)
{
    CodeUnitSet set;
    set.add(lo, hi);
    return set;
}

CodeUnitSet CodeUnitSet::all()
{
    return range(0, 0xFFFF);
}

CodeUnitSet CodeUnitSet::digits()
{
    return range(u'0', u'9');
}

CodeUnitSet CodeUnitSet::wordUnits()
{
    CodeUnitSet set = digits();
    set.add(u'A', u'Z');
    set.add(u'a', u'z');
    set.add(u'_');
    return set;
}

CodeUnitSet CodeUnitSet::whiteSpace()
{
    CodeUnitSet set;
    set.add(u'\t', u'\r'); // tab, line feed, vertical tab, form feed, carriage return
    set.add(u' ');
    set.add(0x00A0);
    set.add(0x1680);
    set.add(0x2000, 0x200A);
    set.add(0x2028, 0x2029);
    set.add(0x202F);
    set.add(0x205F);
    set.add(0x3000);
    set.add(0xFEFF);
    return set;
}

CodeUnitSet CodeUnitSet::lineTerminators()
{
    CodeUnitSet set;
    set.add(u'\n');
    set.add(u'\r');
    set.add(0x2028, 0x2029);
    return set;
}

void CodeUnitSet::add(char16_t lo, char16_t hi)
{
    // Reversed bounds add nothing, so range(u'z', u'a') is the empty set.
    if (lo > hi)
        return;
    // Find the first range that ends at or after lo - 1 (adjacent ranges merge).
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), lo,
                               [](const CodeUnitRange& r, char16_t value) { return r.hi + 1 < value; });
    auto last = it;
    char16_t newLo = lo;
    char16_t newHi = hi;
    // Adding d to {a-c, e-g} starts at a-c, since c + 1 is d, and also takes in e-g, leaving a-g.
    // The sums are computed as int, so hi = 0xFFFF does not wrap.
    while (last != m_ranges.end() && last->lo <= hi + 1) {
        newLo = std::min(newLo, last->lo);
        newHi = std::max(newHi, last->hi);
        ++last;
    }
    it = m_ranges.erase(it, last);
    m_ranges.insert(it, CodeUnitRange { newLo, newHi });
}

void CodeUnitSet::add(const CodeUnitSet& other)
{
    if (m_ranges.empty()) {
        m_ranges = other.m_ranges;
        return;
    }
    for (const auto& r : other.m_ranges)
        add(r.lo, r.hi);
}

CodeUnitSet CodeUnitSet::complement() const
{
    CodeUnitSet result;
    // Wider than a code unit, so that next can reach 0x10000 after a range ending at 0xFFFF and
    // suppress the tail. Digits give 0-0x2F and 0x3A-0xFFFF; an empty set gives the full range.
    uint32_t next = 0;
    for (const auto& r : m_ranges) {
        if (r.lo > next)
            result.m_ranges.push_back({ static_cast<char16_t>(next), static_cast<char16_t>(r.lo - 1) });
        next = uint32_t(r.hi) + 1;
    }
    if (next <= 0xFFFF)
        result.m_ranges.push_back({ static_cast<char16_t>(next), 0xFFFF });
    return result;
}

bool CodeUnitSet::contains(char16_t unit) const
{
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), unit,
                               [](const CodeUnitRange& r, char16_t value) { return r.hi < value; });
    return it != m_ranges.end() && it->lo <= unit;
}

uint32_t CodeUnitSet::size() const
{
    uint32_t n = 0;
    for (const auto& r : m_ranges)
        n += uint32_t(r.hi) - r.lo + 1;
    return n;
}

} // namespace corvane::regex
