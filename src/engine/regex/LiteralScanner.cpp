#include "engine/regex/LiteralScanner.h"

#include <algorithm>
#include <array>
#include <optional>

namespace corvane::regex {

namespace {

constexpr uint32_t FOLD_BITS = 7;
constexpr uint32_t KEY_COUNT = 1u << (2 * FOLD_BITS);
constexpr char16_t OUTSIDE_ASCII = 127; // the fold of every unit outside ASCII (and of DEL)

constexpr char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Indexed by a unit clamped to OUTSIDE_ASCII: the scan loop's whole folding is one load.
constexpr std::array<uint8_t, 128> FOLDS = [] {
    std::array<uint8_t, 128> folds {};
    for (char16_t c = 0; c < 128; ++c)
        folds[c] = static_cast<uint8_t>(asciiLower(c));
    return folds;
}();

uint32_t foldOf(char16_t unit)
{
    return FOLDS[std::min<char16_t>(unit, OUTSIDE_ASCII)];
}

bool occursAt(const LiteralKey& literal, std::u16string_view text, size_t at)
{
    if (text.size() - at < literal.text.size())
        return false;
    for (size_t k = 0; k < literal.text.size(); ++k) {
        const char16_t unit = text[at + k];
        if (unit != literal.text[k] && !(literal.ignoreAsciiCase && asciiLower(unit) == literal.text[k]))
            return false;
    }
    return true;
}

} // namespace

LiteralScanner::LiteralScanner(std::vector<LiteralKey> literals)
    : m_literals(std::move(literals))
    , m_bucketOfKey(KEY_COUNT, NO_BUCKET)
    , m_buckets(1)    // NO_BUCKET: no literal,
    , m_thirdUnits(1) // so no third unit lets a position through
{
    auto file = [&](uint32_t key, uint32_t id, std::optional<uint32_t> third) {
        uint16_t& bucket = m_bucketOfKey[key];
        if (bucket == NO_BUCKET) {
            bucket = static_cast<uint16_t>(m_buckets.size());
            m_buckets.emplace_back();
            m_thirdUnits.emplace_back();
        }
        m_buckets[bucket].push_back(id);
        ThirdUnits& thirds = m_thirdUnits[bucket];
        if (third)
            thirds[*third / 64] |= uint64_t { 1 } << (*third % 64);
        else
            thirds = { ~uint64_t { 0 }, ~uint64_t { 0 } }; // a literal of one or two units: any third unit
    };
    for (uint32_t id = 0; id < m_literals.size(); ++id) {
        const std::u16string& text = m_literals[id].text;
        if (text.empty())
            continue;
        const uint32_t first = foldOf(text[0]) << FOLD_BITS;
        if (text.size() == 1) {
            for (uint32_t second = 0; second < (1u << FOLD_BITS); ++second)
                file(first | second, id, std::nullopt);
        } else {
            const auto third = text.size() > 2 ? std::optional(foldOf(text[2])) : std::nullopt;
            file(first | foldOf(text[1]), id, third);
        }
    }
}

std::vector<int64_t> LiteralScanner::lastOccurrences(std::u16string_view text) const
{
    std::vector<int64_t> last(m_literals.size(), -1);
    size_t missing = 0;
    for (size_t id = 0; id < m_literals.size(); ++id) {
        if (m_literals[id].text.empty())
            last[id] = static_cast<int64_t>(text.size());
        else
            ++missing;
    }
    if (missing == 0)
        return last;
    // Per bucket, the third units that may still lead to a literal not found yet; emptied once
    // all of the bucket's literals are found.
    std::vector<ThirdUnits> live = m_thirdUnits;
    const char16_t* const begin = text.data();
    const uint16_t* const bucketOfKey = m_bucketOfKey.data();
    // The folds of the two units after the position (0 past the end of the text).
    uint32_t next = 0;
    uint32_t afterNext = 0;
    for (const char16_t* unit = begin + text.size(); unit != begin;) {
        const uint32_t fold = foldOf(*--unit);
        const uint16_t bucket = bucketOfKey[fold << FOLD_BITS | next];
        const uint32_t third = afterNext;
        afterNext = next;
        next = fold;
        if (!(live[bucket][third / 64] >> (third % 64) & 1))
            continue;
        const auto i = static_cast<size_t>(unit - begin);
        bool anyLeft = false;
        for (const uint32_t id : m_buckets[bucket]) {
            if (last[id] >= 0)
                continue;
            if (occursAt(m_literals[id], text, i)) {
                last[id] = static_cast<int64_t>(i);
                if (--missing == 0)
                    return last;
            } else {
                anyLeft = true;
            }
        }
        if (!anyLeft)
            live[bucket] = {};
    }
    return last;
}

} // namespace corvane::regex
