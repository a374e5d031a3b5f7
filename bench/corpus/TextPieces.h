#pragma once

// What the corpus's generators share: the random numbers, the builder that cuts a text to its
// length, the alphabets and word lists, the pieces that more than one kind of text is made of, and
// the table of each kind (RealisticTexts.cpp, AdversarialTexts.cpp, HostileTexts.cpp). Only the
// corpus includes it; bench/TextCorpus.h is the corpus's interface.

#include "bench/TextCorpus.h"

#include "engine/unicode/Utf.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::bench::corpus {

inline constexpr size_t FULL = TextCorpus::FULL_TEXT_UNITS;

// SplitMix64: tiny, fast and fully specified, so the corpus does not depend on the standard
// library's distributions (which differ between implementations).
class Random
{
public:
    explicit Random(uint64_t seed)
        : m_state(seed)
    {
    }

    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform enough for a corpus: the modulo bias is below 2^-40 for the small ranges used here.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    uint32_t between(uint32_t lo, uint32_t hi) { return lo + below(hi - lo + 1); }
    bool percent(uint32_t p) { return below(100) < p; }

    template <typename T, size_t N> const T& pick(const std::array<T, N>& items) { return items[below(N)]; }

    char16_t pickUnit(std::string_view alphabet)
    {
        return static_cast<char16_t>(alphabet[below(static_cast<uint32_t>(alphabet.size()))]);
    }

private:
    uint64_t m_state;
};

// Appends pieces until the text reaches its length, then cuts it to exactly that length.
class TextBuilder
{
public:
    explicit TextBuilder(size_t length)
        : m_length(length)
    {
        m_text.reserve(length + 4096);
    }

    bool full() const { return m_text.size() >= m_length; }
    size_t size() const { return m_text.size(); }

    TextBuilder& add(std::string_view ascii)
    {
        for (char c : ascii)
            m_text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        return *this;
    }
    TextBuilder& add(std::u16string_view units)
    {
        m_text.append(units);
        return *this;
    }
    TextBuilder& add(char16_t unit)
    {
        m_text.push_back(unit);
        return *this;
    }
    TextBuilder& addCodePoint(char32_t cp)
    {
        unicode::appendUtf16(m_text, cp);
        return *this;
    }
    TextBuilder& addNumber(uint64_t value) { return add(std::to_string(value)); }
    TextBuilder& addRun(std::string_view alphabet, size_t count, Random& random)
    {
        for (size_t i = 0; i < count; ++i)
            m_text.push_back(random.pickUnit(alphabet));
        return *this;
    }

    // Exactly `length` units; a surrogate pair split by the cut loses its high half to a space, so a
    // well-formed text stays well-formed.
    std::u16string finish()
    {
        m_text.resize(m_length, u' ');
        if (!m_text.empty() && unicode::isHighSurrogate(m_text.back()))
            m_text.back() = u' ';
        return std::move(m_text);
    }

    // Exactly `length` units ending with `tail`: the body is cut to make room for it.
    std::u16string finishWithTail(std::string_view tail)
    {
        m_text.resize(m_length - tail.size(), u' ');
        if (!m_text.empty() && unicode::isHighSurrogate(m_text.back()))
            m_text.back() = u' ';
        add(tail);
        return std::move(m_text);
    }

private:
    size_t m_length;
    std::u16string m_text;
};

inline constexpr std::string_view ALNUM = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr std::string_view UPPER_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr std::string_view DIGITS = "0123456789";
inline constexpr std::string_view HEX = "0123456789abcdef";
inline constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::string_view TOKEN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

// clang-format off
inline constexpr auto WORDS = std::to_array<std::string_view>({
    "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with", "be", "by", "on", "not",
    "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an", "had", "they", "you", "were",
    "their", "one", "all", "we", "can", "her", "has", "there", "been", "if", "more", "when", "will", "would",
    "who", "so", "no", "she", "other", "its", "may", "these", "what", "them", "than", "some", "him", "time",
    "into", "only", "do", "could", "new", "about", "two", "first", "then", "now", "over", "such", "our",
    "people", "years", "very", "after", "most", "also", "made", "many", "before", "must", "through", "back",
    "where", "much", "your", "way", "well", "down", "should", "because", "each", "just", "those", "how",
    "too", "little", "state", "good", "world", "very", "still", "own", "see", "men", "work", "long", "here",
    "between", "both", "life", "being", "under", "never", "same", "another", "know", "while", "last",
    "might", "great", "old", "year", "off", "come", "since", "against", "go", "came", "right", "used",
    "take", "three", "himself", "few", "house", "use", "during", "without", "again", "place", "around",
    "however", "home", "small", "found", "thought", "went", "say", "part", "once", "general", "high",
    "upon", "school", "every", "don't", "does", "got", "united", "left", "number", "course", "war",
    "until", "always", "away", "something", "fact", "though",
});
// clang-format on

// clang-format off
inline constexpr auto NAMES = std::to_array<std::string_view>({
    "Alice", "Bob", "Carol", "David", "Erin", "Frank", "Grace", "Heidi", "Ivan", "Judy", "Mallory", "Niaj",
    "Olivia", "Peggy", "Rupert", "Sybil", "Trent", "Victor", "Walter", "Yvonne", "Zoe", "Martin", "Laura",
    "Samuel",
});
// clang-format on

// clang-format off
inline constexpr auto SURNAMES = std::to_array<std::string_view>({
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez", "Martinez",
    "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas",
});
// clang-format on

// clang-format off
inline constexpr auto STREETS = std::to_array<std::string_view>({
    "Main", "Oak", "Pine", "Maple", "Cedar", "Elm", "Washington", "Lake", "Hill", "Park", "Sunset", "Evergreen",
});
// clang-format on
// clang-format off
inline constexpr auto SUFFIXES = std::to_array<std::string_view>({
    "Street", "St", "Avenue", "Ave", "Road", "Rd", "Boulevard", "Blvd", "Lane", "Drive", "Court", "Way",
});
// clang-format on
// clang-format off
inline constexpr auto CITIES = std::to_array<std::string_view>({
    "Springfield", "Riverside", "Franklin", "Greenville", "Bristol", "Clinton", "Fairview", "Salem", "Madison",
    "Georgetown",
});
// clang-format on
inline constexpr auto STATES
    = std::to_array<std::string_view>({ "IL", "CA", "NY", "TX", "WA", "OR", "MA", "FL", "OH", "GA" });

// English prose: three to eight sentences, then a blank line.
void addParagraph(TextBuilder& text, Random& random);
// A spreadsheet of integers, tab-separated, under a header row, with a total column, to the full
// length.
void addTsvRows(TextBuilder& text, Random& random);

// The texts of each kind, in the corpus's order.
std::vector<CorpusText> realisticTexts();
std::vector<CorpusText> adversarialTexts();
std::vector<CorpusText> hostileTexts();

} // namespace corvane::bench::corpus
