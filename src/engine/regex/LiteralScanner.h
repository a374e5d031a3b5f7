#pragma once

// Finds the last occurrence of many literal strings in one backward pass over a text. The
// catalogue builds one scanner for the required literals of all its rows, so a scan pays one pass
// for all of them instead of one per literal.
//
// How: every position has a key, its unit and the next one folded to seven bits (ASCII lowered,
// every unit outside ASCII one shared value). A literal is filed under the key of its first two
// units (a one-unit literal under every key its unit begins), and the key also keeps which folds
// of the third unit its literals allow. Walking backwards, a position whose key and third unit may
// still lead to a literal not found yet verifies that key's literals there (so a frequent pair of
// letters such as "re" costs a verification only before the rare "d" of "redis"); the first
// verified occurrence of each is its last. A key whose literals have all been found stops costing
// anything, so the frequent literals drop out near the end of the text and the walk over the rest
// reads two table entries per unit; it stops early once every literal has been found.
//
// Invariants:
// - a scanner is immutable after construction and may be shared between threads;
// - literals searched ignoring ASCII case match any case; the others are verified exactly at
//   each candidate, so both kinds share one table.

#include <array>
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

    // For each literal, in the order of literals(), the index of its last occurrence or -1 (an
    // empty literal occurs last at the text's end).
    std::vector<int64_t> lastOccurrences(std::u16string_view text) const;

private:
    // A bit per fold of the unit two after a key's position.
    using ThirdUnits = std::array<uint64_t, 2>;
    static constexpr uint16_t NO_BUCKET = 0;

    std::vector<LiteralKey> m_literals;
    std::vector<uint16_t> m_bucketOfKey;          // per key: its bucket, or NO_BUCKET
    std::vector<std::vector<uint32_t>> m_buckets; // per bucket: the literals filed under its key
    std::vector<ThirdUnits> m_thirdUnits;         // per bucket: the third units its literals begin with
};

} // namespace corvane::regex
