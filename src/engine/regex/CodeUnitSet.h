#pragma once

// A set of UTF-16 code units, kept as sorted, disjoint and non-adjacent closed ranges.
//
// Code units are the alphabet of the whole engine: a surrogate is a member like any other, so a set
// can hold a lone surrogate, and a character outside the Basic Multilingual Plane is two members.

#include <cstdint>
#include <vector>

namespace corvane::regex {

struct CodeUnitRange
{
    char16_t lo;
    char16_t hi;
    friend bool operator==(const CodeUnitRange&, const CodeUnitRange&) = default;
};

class CodeUnitSet
{
public:
    CodeUnitSet() = default;

    static CodeUnitSet of(char16_t unit);
    static CodeUnitSet range(char16_t lo, char16_t hi);
    static CodeUnitSet all();
    static CodeUnitSet digits();          // 0-9
    static CodeUnitSet wordUnits();       // A-Z a-z 0-9 _
    static CodeUnitSet whiteSpace();      // the dialect's \s
    static CodeUnitSet lineTerminators(); // LF CR U+2028 U+2029: what '.' does not match

    void add(char16_t lo, char16_t hi);
    void add(char16_t unit) { add(unit, unit); }
    void add(const CodeUnitSet& other);
    CodeUnitSet complement() const;

    bool contains(char16_t unit) const;
    // Whether every member of `other` is a member of this set.
    bool includes(const CodeUnitSet& other) const;
    // Whether the two sets share a member.
    bool intersects(const CodeUnitSet& other) const;
    bool empty() const { return m_ranges.empty(); }
    bool isAll() const { return m_ranges.size() == 1 && m_ranges[0].lo == 0 && m_ranges[0].hi == 0xFFFF; }
    // Number of members (up to 65536).
    uint32_t size() const;
    const std::vector<CodeUnitRange>& ranges() const { return m_ranges; }

    friend bool operator==(const CodeUnitSet&, const CodeUnitSet&) = default;

private:
    std::vector<CodeUnitRange> m_ranges;
};

} // namespace corvane::regex
