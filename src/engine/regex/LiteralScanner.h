#pragma once

// Finds the last occurrence of many literal strings in one pass over a text (an Aho-Corasick
// automaton over ASCII-lowered code units; single units in a backward pass that stops once
// each has been seen). The catalogue builds one scanner for the required
// literals of all its rows, so a scan pays one pass for all of them instead of one per literal.
//
// Invariants:
// - a scanner is immutable after construction and may be shared between threads;
// - literals searched ignoring ASCII case match any case; the others are verified exactly at
//   each hit, so both kinds share one automaton.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::regex {

struct LiteralKey
{
    std::u16string text; // ASCII already lower-cased when ignoreAsciiCase
    bool ignoreAsciiCase = false;
    friend bool operator==(const LiteralKey&, const LiteralKey&) = default;
};

class LiteralScanner
{
public:
    explicit LiteralScanner(std::vector<LiteralKey> literals);

    const std::vector<LiteralKey>& literals() const { return m_literals; }

    // For each literal, in the order of literals(), the index of its last occurrence or -1.
    std::vector<int64_t> lastOccurrences(std::u16string_view text) const;

private:
    uint32_t symbolOf(char16_t unit) const;
    void findSingles(std::u16string_view text, std::vector<int64_t>& last) const;
    void findMultis(std::u16string_view text, std::vector<int64_t>& last) const;

    std::vector<LiteralKey> m_literals;
    std::vector<uint32_t> m_singles;           // literals of one unit
    std::vector<uint32_t> m_multis;            // longer literals, found by the automaton
    std::vector<uint8_t> m_asciiSymbol;        // 128 entries; 0 = not in any literal
    std::vector<char16_t> m_highUnits;         // sorted units >= 128 used by the literals
    uint32_t m_symbolCount = 1;
    size_t m_longest = 1;                      // length of the longest literal in the automaton
    std::vector<uint32_t> m_next;              // state * m_symbolCount + symbol -> state << 1 | ends a literal
    std::vector<uint32_t> m_outputBegin;       // per state, range into m_outputs
    std::vector<uint32_t> m_outputs;           // literal indices ending in that state
};

} // namespace corvane::regex
