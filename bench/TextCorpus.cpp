#include "bench/TextCorpus.h"

#include "engine/unicode/Utf.h"

#include <array>
#include <cstdint>
#include <string>

namespace corvane::bench {

namespace {

constexpr size_t FULL = TextCorpus::FULL_TEXT_UNITS;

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

constexpr std::string_view ALNUM = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view UPPER_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view DIGITS = "0123456789";
constexpr std::string_view HEX = "0123456789abcdef";
constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view TOKEN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

// A text that repeats `unit` to the full length.
std::u16string repeated(std::string_view unit, size_t length = FULL)
{
    TextBuilder text(length);
    while (!text.full())
        text.add(unit);
    return text.finish();
}

// ---------------------------------------------------------------------------------------------
// Realistic texts

// clang-format off
constexpr auto WORDS = std::to_array<std::string_view>({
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
constexpr auto NAMES = std::to_array<std::string_view>({
    "Alice", "Bob", "Carol", "David", "Erin", "Frank", "Grace", "Heidi", "Ivan", "Judy", "Mallory", "Niaj",
    "Olivia", "Peggy", "Rupert", "Sybil", "Trent", "Victor", "Walter", "Yvonne", "Zoe", "Martin", "Laura",
    "Samuel",
});
// clang-format on

// clang-format off
constexpr auto SURNAMES = std::to_array<std::string_view>({
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez", "Martinez",
    "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas",
});
// clang-format on

void addSentence(TextBuilder& text, Random& random)
{
    const uint32_t words = random.between(6, 22);
    for (uint32_t i = 0; i < words; ++i) {
        if (i > 0)
            text.add(" ");
        std::string word(random.percent(4) ? random.pick(NAMES) : random.pick(WORDS));
        if (i == 0 && word[0] >= 'a' && word[0] <= 'z')
            word[0] = static_cast<char>(word[0] - 32);
        if (random.percent(3)) {
            // Numbers turn up in prose: years, counts, percentages.
            text.addNumber(random.percent(50) ? random.between(1900, 2030) : random.between(1, 500));
            text.add(" ");
        }
        text.add(word);
        if (i + 1 < words && random.percent(8))
            text.add(",");
    }
    text.add(random.percent(90) ? "." : (random.percent(50) ? "?" : "!"));
}

void addParagraph(TextBuilder& text, Random& random)
{
    const uint32_t sentences = random.between(3, 8);
    for (uint32_t i = 0; i < sentences && !text.full(); ++i) {
        if (i > 0)
            text.add(" ");
        addSentence(text, random);
    }
    text.add("\n\n");
}

std::u16string prose(size_t length)
{
    Random random(0x5EED0001);
    TextBuilder text(length);
    while (!text.full())
        addParagraph(text, random);
    return text.finish();
}

std::u16string makeProse()
{
    return prose(FULL);
}

std::u16string makeProse50k()
{
    return prose(TextCorpus::SHORT_TEXT_UNITS);
}

// clang-format off
constexpr auto IDENTIFIERS = std::to_array<std::string_view>({
    "buffer", "count", "index", "result", "value", "node", "parent", "child", "offset", "length", "config",
    "handler", "request", "response", "session", "token", "cache", "entry", "stream", "options",
});
// clang-format on

// clang-format off
constexpr auto TYPES = std::to_array<std::string_view>({
    "int", "size_t", "std::string", "std::vector<int>", "double", "bool", "uint32_t", "Node*", "const Entry&",
    "std::u16string_view",
});
// clang-format on

std::string identifier(Random& random)
{
    std::string id(random.pick(IDENTIFIERS));
    if (random.percent(40)) {
        std::string second(random.pick(IDENTIFIERS));
        second[0] = static_cast<char>(second[0] - 32);
        id += second;
    }
    return id;
}

std::u16string makeSourceCpp()
{
    Random random(0x5EED0002);
    TextBuilder text(FULL);
    text.add("// Copyright 2024 The Authors. All rights reserved.\n#include <algorithm>\n#include <string>\n"
             "#include <vector>\n\nnamespace app {\n\n");
    while (!text.full()) {
        const std::string fn = identifier(random);
        text.add("// Returns the ")
            .add(random.pick(WORDS))
            .add(" ")
            .add(fn)
            .add(" of the ")
            .add(random.pick(WORDS))
            .add(" table, or -1 when it is missing.\n");
        text.add(random.pick(TYPES))
            .add(" ")
            .add(fn)
            .add("(")
            .add(random.pick(TYPES))
            .add(" ")
            .add(identifier(random))
            .add(", int ")
            .add(identifier(random))
            .add(")\n{\n");
        const uint32_t lines = random.between(3, 12);
        for (uint32_t i = 0; i < lines; ++i) {
            switch (random.below(6)) {
            case 0:
                text.add("    auto ")
                    .add(identifier(random))
                    .add(" = ")
                    .add(identifier(random))
                    .add(".find(\"")
                    .add(random.pick(WORDS))
                    .add("\");\n");
                break;
            case 1:
                text.add("    if (")
                    .add(identifier(random))
                    .add(" > ")
                    .addNumber(random.below(4096))
                    .add(")\n        return ")
                    .add(identifier(random))
                    .add(" * ")
                    .addNumber(random.between(2, 64))
                    .add(";\n");
                break;
            case 2:
                text.add("    for (size_t i = 0; i < ")
                    .add(identifier(random))
                    .add(".size(); ++i)\n        ")
                    .add(identifier(random))
                    .add("[i] += 0x")
                    .addRun(HEX, 4, random)
                    .add(";\n");
                break;
            case 3:
                text.add("    // TODO(")
                    .add(random.pick(NAMES))
                    .add("): ")
                    .add(random.pick(WORDS))
                    .add(" ")
                    .add(random.pick(WORDS))
                    .add(" before release.\n");
                break;
            case 4:
                text.add("    std::sort(")
                    .add(identifier(random))
                    .add(".begin(), ")
                    .add(identifier(random))
                    .add(".end());\n");
                break;
            default:
                text.add("    ")
                    .add(identifier(random))
                    .add(" = std::max(")
                    .add(identifier(random))
                    .add(", ")
                    .addNumber(random.below(100000))
                    .add(");\n");
                break;
            }
        }
        text.add("    return ").add(identifier(random)).add(";\n}\n\n");
    }
    return text.finish();
}

std::u16string makeSourceJs()
{
    Random random(0x5EED0003);
    TextBuilder text(FULL);
    text.add("'use strict';\n\nconst express = require('express');\nconst { promisify } = require('util');\n\n");
    while (!text.full()) {
        const std::string fn = identifier(random);
        text.add("/**\n * Loads the ")
            .add(random.pick(WORDS))
            .add(" ")
            .add(fn)
            .add(".\n * @param {string} ")
            .add(identifier(random))
            .add("\n */\nasync function ")
            .add(fn)
            .add("(")
            .add(identifier(random))
            .add(", ")
            .add(identifier(random))
            .add(" = {}) {\n");
        const uint32_t lines = random.between(3, 10);
        for (uint32_t i = 0; i < lines; ++i) {
            switch (random.below(6)) {
            case 0:
                text.add("  const ")
                    .add(identifier(random))
                    .add(" = await fetch(`${BASE_URL}/api/v")
                    .addNumber(random.between(1, 3))
                    .add("/")
                    .add(random.pick(WORDS))
                    .add("s/${id}`);\n");
                break;
            case 1:
                text.add("  if (!")
                    .add(identifier(random))
                    .add(") throw new Error('")
                    .add(random.pick(WORDS))
                    .add(" ")
                    .add(random.pick(WORDS))
                    .add(" missing');\n");
                break;
            case 2:
                text.add("  const { ")
                    .add(identifier(random))
                    .add(", ")
                    .add(identifier(random))
                    .add(" } = ")
                    .add(identifier(random))
                    .add(";\n");
                break;
            case 3:
                text.add("  ")
                    .add(identifier(random))
                    .add(".map((x) => x * ")
                    .addNumber(random.between(2, 99))
                    .add(").filter(Boolean);\n");
                break;
            case 4:
                text.add("  // ")
                    .add(random.pick(WORDS))
                    .add(" ")
                    .add(random.pick(WORDS))
                    .add(" ")
                    .add(random.pick(WORDS))
                    .add("\n");
                break;
            default:
                text.add("  return { status: ")
                    .addNumber(random.pick(std::array<uint32_t, 4> { 200, 201, 404, 500 }))
                    .add(", body: JSON.stringify(")
                    .add(identifier(random))
                    .add(") };\n");
                break;
            }
        }
        text.add("}\n\nmodule.exports.").add(fn).add(" = ").add(fn).add(";\n\n");
    }
    return text.finish();
}

void addUuid(TextBuilder& text, Random& random)
{
    text.addRun(HEX, 8, random)
        .add("-")
        .addRun(HEX, 4, random)
        .add("-4")
        .addRun(HEX, 3, random)
        .add("-a")
        .addRun(HEX, 3, random)
        .add("-")
        .addRun(HEX, 12, random);
}

void addEmail(TextBuilder& text, Random& random)
{
    std::string user(random.pick(NAMES));
    user[0] = static_cast<char>(user[0] + 32);
    text.add(user)
        .add(".")
        .add(random.pick(SURNAMES))
        .add("@")
        .add(
            random.pick(std::array<std::string_view, 4> { "example.com", "mail.example.org", "corp.test", "acme.io" }));
}

std::u16string makeServerLog()
{
    Random random(0x5EED0004);
    TextBuilder text(FULL);
    uint32_t second = 0;
    while (!text.full()) {
        second += random.between(0, 3);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "2024-03-%02u %02u:%02u:%02u.%03u", 14 + second / 86400 % 10,
                      second / 3600 % 24, second / 60 % 60, second % 60, random.below(1000));
        text.add(stamp).add(" ");
        const uint32_t kind = random.below(10);
        text.add(kind == 0      ? "ERROR"
                     : kind < 3 ? "WARN "
                                : "INFO ")
            .add(" [worker-")
            .addNumber(random.below(8))
            .add("] ");
        text.addNumber(random.between(10, 223))
            .add(".")
            .addNumber(random.below(256))
            .add(".")
            .addNumber(random.below(256))
            .add(".")
            .addNumber(random.between(1, 254))
            .add(" ");
        if (random.percent(60))
            addEmail(text, random);
        else
            text.add("-");
        text.add(" \"")
            .add(random.pick(std::array<std::string_view, 4> { "GET", "POST", "PUT", "DELETE" }))
            .add(" /api/v2/")
            .add(random.pick(WORDS))
            .add("s/");
        addUuid(text, random);
        text.add(" HTTP/1.1\" ")
            .addNumber(random.pick(std::array<uint32_t, 6> { 200, 200, 201, 304, 404, 500 }))
            .add(" ")
            .addNumber(random.below(65536))
            .add(" ")
            .addNumber(random.between(1, 2500))
            .add("ms request_id=");
        addUuid(text, random);
        if (kind == 0)
            text.add(" error=\"connection reset by peer after ").addNumber(random.below(30000)).add(" bytes\"");
        text.add("\n");
    }
    return text.finish();
}

void addTsvRows(TextBuilder& text, Random& random)
{
    text.add("Row\tJan\tFeb\tMar\tApr\tMay\tJun\tJul\tAug\tSep\tOct\tNov\tDec\tTotal\n");
    for (uint32_t row = 1; !text.full(); ++row) {
        text.addNumber(row);
        uint64_t total = 0;
        for (int month = 0; month < 12; ++month) {
            const uint32_t digits = random.between(1, 6);
            uint32_t value = random.between(1, 9);
            for (uint32_t d = 1; d < digits; ++d)
                value = value * 10 + random.below(10);
            total += value;
            text.add("\t").addNumber(value);
        }
        text.add("\t").addNumber(total).add("\n");
    }
}

std::u16string makeTsvNumbers()
{
    Random random(0x5EED0005);
    TextBuilder text(FULL);
    addTsvRows(text, random);
    return text.finish();
}

std::u16string makeHexLine()
{
    Random random(0x5EED0006);
    TextBuilder text(FULL);
    text.addRun(HEX, FULL, random);
    return text.finish();
}

std::u16string makeBase64Lines()
{
    Random random(0x5EED0007);
    TextBuilder text(FULL);
    text.add("Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n");
    while (!text.full())
        text.addRun(BASE64, 76, random).add("\n");
    return text.finish();
}

// clang-format off
constexpr auto STREETS = std::to_array<std::string_view>({
    "Main", "Oak", "Pine", "Maple", "Cedar", "Elm", "Washington", "Lake", "Hill", "Park", "Sunset", "Evergreen",
});
// clang-format on
// clang-format off
constexpr auto SUFFIXES = std::to_array<std::string_view>({
    "Street", "St", "Avenue", "Ave", "Road", "Rd", "Boulevard", "Blvd", "Lane", "Drive", "Court", "Way",
});
// clang-format on
// clang-format off
constexpr auto CITIES = std::to_array<std::string_view>({
    "Springfield", "Riverside", "Franklin", "Greenville", "Bristol", "Clinton", "Fairview", "Salem", "Madison",
    "Georgetown",
});
// clang-format on
constexpr auto STATES = std::to_array<std::string_view>({ "IL", "CA", "NY", "TX", "WA", "OR", "MA", "FL", "OH", "GA" });

std::u16string makeAddressBook()
{
    Random random(0x5EED0008);
    TextBuilder text(FULL);
    while (!text.full()) {
        text.add(random.pick(NAMES)).add(" ").add(random.pick(SURNAMES)).add("\n");
        text.addNumber(random.between(1, 19999))
            .add(" ")
            .add(random.pick(STREETS))
            .add(" ")
            .add(random.pick(SUFFIXES))
            .add("\n");
        text.add(random.pick(CITIES))
            .add(", ")
            .add(random.pick(STATES))
            .add(" ")
            .addNumber(random.between(10000, 99999))
            .add("\n(")
            .addNumber(random.between(201, 989))
            .add(") 555-")
            .addNumber(random.between(1000, 9999))
            .add("\n");
        addEmail(text, random);
        text.add("\n\n");
    }
    return text.finish();
}

std::u16string makeCjkEmoji()
{
    Random random(0x5EED0009);
    TextBuilder text(FULL);
    constexpr std::array<char32_t, 8> EMOJI { U'\U0001F600', U'\U0001F389', U'\U0001F44D', U'\U0001F680',
                                              U'\U0001F4A1', U'\U0001F525', U'\u2764',     U'\U0001F914' };
    while (!text.full()) {
        const uint32_t clause = random.between(8, 30);
        for (uint32_t i = 0; i < clause; ++i) {
            const uint32_t kind = random.below(20);
            if (kind < 12)
                text.addCodePoint(0x4E00 + random.below(0x5000)); // CJK ideographs
            else if (kind < 17)
                text.addCodePoint(0x3041 + random.below(0x56)); // hiragana
            else if (kind < 18)
                text.addCodePoint(EMOJI[random.below(EMOJI.size())]);
            else if (kind < 19)
                text.add(" ").add(random.pick(WORDS)).add(" ");
            else
                text.addNumber(random.below(10000));
        }
        text.addCodePoint(random.percent(70) ? U'\u3001' : U'\u3002');
        if (random.percent(10))
            text.add("\n");
    }
    return text.finish();
}

// One secret of every catalogue row, in catalogue order.
void addSecret(TextBuilder& text, Random& random, uint32_t row)
{
    switch (row) {
    case 1:
        text.add("OPENAI_API_KEY=sk-proj-").addRun(ALNUM, 48, random);
        break;
    case 2:
        text.add("key: sk-ant-api03-")
            .addRun("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-", 80, random);
        break;
    case 3:
        text.add("aws_access_key_id = AKIA").addRun(UPPER_DIGITS, 16, random);
        break;
    case 4:
        text.add("aws_secret_access_key = ").addRun(BASE64, 40, random);
        break;
    case 5:
        text.add("token ghp_").addRun(ALNUM, 36, random);
        break;
    case 6:
        text.add("oauth gho_").addRun(ALNUM, 36, random);
        break;
    case 7:
        text.add(random.percent(50) ? "sk_live_" : "sk_test_").addRun(ALNUM, 28, random);
        break;
    case 8:
        text.add("SLACK_BOT_TOKEN=xoxb-")
            .addRun(DIGITS, 12, random)
            .add("-")
            .addRun(DIGITS, 13, random)
            .add("-")
            .addRun(ALNUM, 24, random);
        break;
    case 9:
        text.add("maps key AIza").addRun(TOKEN, 35, random);
        break;
    case 10:
        text.add("jwt=eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ")
            .addRun(TOKEN, 60, random)
            .add(".")
            .addRun(TOKEN, 43, random);
        break;
    case 11:
        text.add("\"api_key\": \"").addRun(TOKEN, 32, random).add("\"");
        break;
    case 12:
        text.add("Authorization: Bearer ").addRun(TOKEN, 40, random);
        break;
    case 13:
    case 14:
    case 15:
    case 16: {
        static constexpr std::array<std::string_view, 4> LABELS { "RSA PRIVATE KEY", "EC PRIVATE KEY",
                                                                  "OPENSSH PRIVATE KEY", "PGP PRIVATE KEY BLOCK" };
        const std::string_view label = LABELS[row - 13];
        text.add("-----BEGIN ").add(label).add("-----\n");
        for (int line = 0; line < 8; ++line)
            text.addRun(BASE64, 64, random).add("\n");
        text.add("-----END ").add(label).add("-----");
        break;
    }
    case 17:
        text.add("password = \"").addRun(ALNUM, 12, random).add("\"");
        break;
    case 18:
        text.add("client_secret: ").addRun(ALNUM, 24, random);
        break;
    case 19:
        text.add(random.pick(std::array<std::string_view, 4> { "postgres", "mysql", "mongodb", "redis" }))
            .add("://admin:")
            .addRun(ALNUM, 10, random)
            .add("@db.internal.example.com:5432/app");
        break;
    case 20:
        text.add("contact ");
        addEmail(text, random);
        break;
    case 21:
        text.add("call (").addNumber(random.between(201, 989)).add(") 555-").addNumber(random.between(1000, 9999));
        break;
    case 22:
        text.add("tel +44 20 7946 ").addNumber(random.between(1000, 9999));
        break;
    case 23:
        text.addNumber(random.between(1, 9999))
            .add(" ")
            .add(random.pick(STREETS))
            .add(" ")
            .add(random.pick(SUFFIXES))
            .add(", ")
            .add(random.pick(CITIES))
            .add(", ")
            .add(random.pick(STATES))
            .add(" ")
            .addNumber(random.between(10000, 99999));
        break;
    case 24:
        text.add("zip ").addNumber(random.between(10000, 99999)).add("-").addNumber(random.between(1000, 9999));
        break;
    case 25:
        text.add("SSN ")
            .addNumber(random.between(100, 899))
            .add("-")
            .addNumber(random.between(10, 99))
            .add("-")
            .addNumber(random.between(1000, 9999));
        break;
    case 26:
        text.add("card 4").addRun(DIGITS, 15, random);
        break;
    case 27:
        text.add("passport X").addRun(DIGITS, 8, random);
        break;
    case 28:
        text.add("Account #: ").addRun(DIGITS, 12, random);
        break;
    case 29:
        text.add("routing: ").addRun(DIGITS, 9, random);
        break;
    default:
        break;
    }
}

std::u16string makeMixedSecrets()
{
    Random random(0x5EED000A);
    TextBuilder text(FULL);
    // Three rounds of all 29 rows, spread over the prose at random paragraph breaks.
    uint32_t next = 0;
    constexpr uint32_t SECRETS = 3 * 29;
    while (!text.full()) {
        addParagraph(text, random);
        if (next < SECRETS && (random.percent(30) || text.size() > FULL * next / SECRETS)) {
            addSecret(text, random, next % 29 + 1);
            text.add("\n\n");
            ++next;
        }
    }
    return text.finish();
}

// ---------------------------------------------------------------------------------------------
// Adversarial texts, row by row

// Rows 1, 2, 7: prefixes followed by one class character too few.
std::u16string makeSkShort()
{
    Random random(0x5EED0101);
    TextBuilder text(FULL);
    while (!text.full()) {
        switch (random.below(3)) {
        case 0:
            text.add("sk-").addRun(TOKEN, 19, random).add(" ");
            break;
        case 1:
            text.add("sk-ant-").addRun("abcdefghijklmnopqrstuvwxyz0123456789-", 39, random).add("_");
            break;
        default:
            text.add(random.percent(50) ? "sk_live_" : "sk_test_").addRun(ALNUM, 23, random).add("-");
            break;
        }
    }
    return text.finish();
}

std::u16string makeSkRepeat()
{
    return repeated("sk-");
}

// Rows 3, 5, 6, 9: fixed-length tails one short.
std::u16string makePrefixShort()
{
    Random random(0x5EED0102);
    TextBuilder text(FULL);
    while (!text.full()) {
        switch (random.below(4)) {
        case 0:
            text.add("AKIA").addRun(UPPER_DIGITS, 15, random).add("a");
            break;
        case 1:
            text.add("ghp_").addRun(ALNUM, 35, random).add("_");
            break;
        case 2:
            text.add("gho_").addRun(ALNUM, 35, random).add("-");
            break;
        default:
            text.add("AIza").addRun(TOKEN, 34, random).add(".");
            break;
        }
    }
    return text.finish();
}

// Row 4: every position passes the look-behind, and every run of forty is followed by one more.
std::u16string makeEqualsRun()
{
    return repeated("=");
}

std::u16string makeHexEquals()
{
    Random random(0x5EED0103);
    TextBuilder text(FULL);
    while (!text.full())
        text.add(random.percent(40) ? u'=' : random.pickUnit(HEX));
    return text.finish();
}

std::u16string makeBase64Run()
{
    Random random(0x5EED0104);
    TextBuilder text(FULL);
    text.addRun(BASE64, FULL, random);
    return text.finish();
}

// Row 8: the digit groups run long or come one short.
std::u16string makeXoxbDigits()
{
    Random random(0x5EED0105);
    TextBuilder text(FULL);
    text.add("xoxb-").addRun(DIGITS, FULL, random);
    return text.finish();
}

std::u16string makeXoxbGroups()
{
    Random random(0x5EED0106);
    TextBuilder text(FULL);
    while (!text.full()) {
        text.add("xox")
            .add(random.pickUnit("baprs"))
            .add("-")
            .addRun(DIGITS, random.between(10, 13), random)
            .add("-")
            .addRun(DIGITS, 9, random)
            .add(random.percent(50) ? "." : " ");
    }
    return text.finish();
}

// Row 10: header segments with no dot, then one dot at the very end, then one dot in the middle.
std::u16string makeEyjRepeat()
{
    return repeated("eyJ");
}

std::u16string makeEyjDotEnd()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 4)
        text.add("eyJ");
    return text.finishWithTail(".eyJ");
}

std::u16string makeEyjOneDot()
{
    TextBuilder text(FULL);
    while (text.size() < FULL / 2)
        text.add("eyJ");
    text.add(".");
    while (!text.full())
        text.add("eyJ");
    return text.finish();
}

// Row 11: keywords followed by separators that never lead to a long enough value.
std::u16string makeApiKeySeparators()
{
    Random random(0x5EED0107);
    TextBuilder text(FULL);
    constexpr std::array<std::string_view, 6> KEYWORDS { "api_key",      "apikey",     "API-KEY",
                                                         "access_token", "auth-token", "AccessToken" };
    while (!text.full()) {
        text.add(random.pick(KEYWORDS));
        const uint32_t run = random.between(500, 3000);
        for (uint32_t i = 0; i < run; ++i)
            text.add(random.pickUnit("'\": \t\n:"));
        text.add(random.percent(50) ? "=short_value " : ": x ");
    }
    return text.finish();
}

std::u16string makeApiKeyOneRun()
{
    Random random(0x5EED0108);
    TextBuilder text(FULL);
    text.add("api_key");
    while (!text.full())
        text.add(random.pickUnit("'\": \t\n:="));
    return text.finish();
}

// Rows 17, 18: a colon is always followed by a space or a quote, so no value ever reaches four units.
std::u16string makePasswordSeparators()
{
    Random random(0x5EED0109);
    TextBuilder text(FULL);
    constexpr std::array<std::string_view, 5> KEYWORDS { "password", "passwd", "PWD", "secret", "Private" };
    constexpr std::array<std::string_view, 6> PIECES { " ", "\"", "'", ": ", ":'", "\t" };
    while (!text.full()) {
        text.add(random.pick(KEYWORDS));
        const uint32_t run = random.between(500, 3000);
        for (uint32_t i = 0; i < run; ++i)
            text.add(random.pick(PIECES));
        text.add("\n");
    }
    return text.finish();
}

// Row 12.
std::u16string makeBearerSpaces()
{
    Random random(0x5EED010A);
    TextBuilder text(FULL);
    text.add("Authorization: Bearer");
    while (text.size() < FULL - 20)
        text.add(random.pickUnit(" \t\n\r\f\v"));
    return text.finishWithTail("abcdefghijklmnopqrs");
}

std::u16string makeBearerRepeat()
{
    Random random(0x5EED010B);
    TextBuilder text(FULL);
    while (!text.full())
        text.add(random.pick(std::array<std::string_view, 3> { "Bearer ", "bearer\t", "BEARER  " }))
            .addRun(TOKEN, random.between(0, 19), random)
            .add(" ");
    return text.finish();
}

// Rows 13 to 16: BEGIN lines whose lazy body scan runs to the end of the text.
void addBeginLines(TextBuilder& text, size_t until)
{
    constexpr std::array<std::string_view, 5> BEGINS {
        "-----BEGIN RSA PRIVATE KEY-----\n", "-----BEGIN PRIVATE KEY-----\n", "-----BEGIN EC PRIVATE KEY-----\n",
        "-----BEGIN OPENSSH PRIVATE KEY-----\n", "-----BEGIN PGP PRIVATE KEY BLOCK-----\n"
    };
    for (size_t i = 0; text.size() < until; ++i)
        text.add(BEGINS[i % BEGINS.size()]);
}

std::u16string makePemBeginOnly()
{
    TextBuilder text(FULL);
    addBeginLines(text, FULL);
    return text.finish();
}

// END lines that share every literal with the real ones but close none of the blocks.
constexpr std::string_view WRONG_ENDS = "\n-----END DSA PRIVATE KEY-----\n-----END ENCRYPTED PRIVATE KEY-----\n"
                                        "-----END EC PUBLIC KEY-----\n-----END OPENSSH PUBLIC KEY-----\n"
                                        "-----END PGP PUBLIC KEY BLOCK-----\n-----END RSA PRIVATE KEY----\n";

std::u16string makePemWrongEnd()
{
    TextBuilder text(FULL);
    addBeginLines(text, FULL - WRONG_ENDS.size());
    return text.finishWithTail(WRONG_ENDS);
}

std::u16string makePemTruncated()
{
    Random random(0x5EED010C);
    TextBuilder text(FULL);
    text.add("-----BEGIN RSA PRIVATE KEY-----\n");
    while (text.size() < FULL - WRONG_ENDS.size())
        text.addRun(BASE64, 64, random).add("\n");
    return text.finishWithTail(WRONG_ENDS);
}

// Row 19: user parts that end in a colon, and no at sign (or one, with no host after it).
std::u16string makeMysqlNoAt()
{
    Random random(0x5EED010D);
    TextBuilder text(FULL);
    constexpr std::array<std::string_view, 6> SCHEMES { "mysql://a:",   "MySQL://a:", "postgres://user:",
                                                        "mongodb://x:", "redis://u:", "mysql://a:b" };
    while (!text.full())
        text.add(random.pick(SCHEMES));
    return text.finish();
}

std::u16string makeMysqlAtEnd()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 1)
        text.add("mysql://a:");
    return text.finishWithTail("@");
}

// Row 20: a local-part run that never meets an at sign, then one at the very end.
std::u16string makeEmailNoAt()
{
    Random random(0x5EED010E);
    TextBuilder text(FULL);
    text.addRun(ALNUM, FULL, random);
    return text.finish();
}

std::u16string makeEmailAtEnd()
{
    Random random(0x5EED010F);
    TextBuilder text(FULL);
    text.addRun(ALNUM, FULL, random);
    return text.finishWithTail("@");
}

std::u16string makeEmailLocalDotsAtEnd()
{
    Random random(0x5EED0110);
    TextBuilder text(FULL);
    text.addRun("abc._%+-019", FULL, random);
    return text.finishWithTail("@x");
}

// The domain run holds dots everywhere but never a two-letter ending.
std::u16string makeEmailDomainDots()
{
    TextBuilder text(FULL);
    while (text.size() < FULL / 2)
        text.add("a");
    text.add("@");
    while (!text.full())
        text.add("a.1");
    return text.finish();
}

// Rows 21, 22.
std::u16string makePlusOneDigits()
{
    Random random(0x5EED0111);
    TextBuilder text(FULL);
    text.add("+1");
    text.addRun(DIGITS, FULL, random);
    return text.finish();
}

std::u16string makePhoneSeparators()
{
    Random random(0x5EED0112);
    TextBuilder text(FULL);
    while (!text.full()) {
        text.add(random.percent(50) ? "+1" : "+")
            .add(random.pickUnit("-. ("))
            .addRun(DIGITS, random.between(1, 3), random)
            .add(random.pickUnit(")-. "))
            .addRun(DIGITS, random.between(1, 3), random)
            .add(random.pickUnit("-. "))
            .addRun(DIGITS, 3, random);
    }
    return text.finish();
}

// Row 23: a digit, white space, then a run of the class that spans the whole text; a street
// keyword at the very end keeps every start position alive.
std::u16string makeAddressDigitSpace()
{
    TextBuilder text(FULL);
    for (uint32_t i = 0; text.size() < FULL - 3; ++i)
        text.addNumber(i % 10).add(" ");
    return text.finishWithTail(" st");
}

std::u16string makeAddress12345()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 3)
        text.add("12345 ");
    return text.finishWithTail(" st");
}

std::u16string makeAddressSpaceRun()
{
    Random random(0x5EED0113);
    TextBuilder text(FULL);
    text.add("1");
    while (text.size() < FULL - 3)
        text.add(random.pickUnit(" \t\n,"));
    return text.finishWithTail(" st");
}

// One start whose white-space run both \s+ and the class after it can take: every split of the run
// between the two re-reads the rest of it.
std::u16string makeAddressSpaceOnly()
{
    TextBuilder text(FULL);
    text.add("1");
    while (text.size() < FULL - 3)
        text.add(u' ');
    return text.finishWithTail(" st");
}

std::u16string makeAddressIdeographicSpace()
{
    TextBuilder text(FULL);
    text.add("1");
    while (text.size() < FULL - 3)
        text.add(u'\u3000');
    return text.finishWithTail(" st");
}

// Words and numbers without punctuation (a list pasted from a table), street keywords inside.
std::u16string makeAddressWords()
{
    Random random(0x5EED0114);
    TextBuilder text(FULL);
    while (!text.full()) {
        if (random.percent(30))
            text.addNumber(random.between(1, 99999)).add(" ");
        text.add(random.percent(10) ? random.pick(SUFFIXES) : random.pick(WORDS)).add(random.percent(90) ? " " : "\n");
    }
    return text.finish();
}

std::u16string makeTsvFooter()
{
    Random random(0x5EED0005);
    TextBuilder text(FULL);
    addTsvRows(text, random);
    return text.finishWithTail("\nLast row is the grand total\n");
}

// Rows 24 to 27.
std::u16string makeDigitRun()
{
    Random random(0x5EED0115);
    TextBuilder text(FULL);
    text.addRun(DIGITS, FULL, random);
    return text.finish();
}

std::u16string makeDigitGroups()
{
    Random random(0x5EED0116);
    TextBuilder text(FULL);
    while (!text.full()) {
        text.addRun(DIGITS, 3, random)
            .add(random.pickUnit("-. "))
            .addRun(DIGITS, 2, random)
            .add(random.pickUnit("-. "))
            .addRun(DIGITS, random.between(3, 5), random)
            .add(random.pickUnit("-. _"));
    }
    return text.finish();
}

std::u16string makePassportRun()
{
    Random random(0x5EED0117);
    TextBuilder text(FULL);
    text.addRun(UPPER_DIGITS, FULL, random);
    return text.finish();
}

std::u16string makePassportWords()
{
    Random random(0x5EED0118);
    TextBuilder text(FULL);
    while (!text.full())
        text.addRun("ABCDEFGHIJKLMNOPQRSTUVWXYZ", random.between(1, 3), random)
            .addRun(DIGITS, random.between(5, 10), random)
            .add(random.percent(50) ? "_" : " ");
    return text.finish();
}

// Rows 28, 29: keywords followed by long separator runs and digit groups one short.
std::u16string makeAccountRuns()
{
    Random random(0x5EED0119);
    TextBuilder text(FULL);
    constexpr std::array<std::string_view, 6> KEYWORDS { "account", "ACCT", "Account", "routing", "ABA", "acct" };
    while (!text.full()) {
        text.add(random.pick(KEYWORDS));
        const uint32_t run = random.between(100, 2000);
        for (uint32_t i = 0; i < run; ++i)
            text.add(random.pickUnit("# :\t\n"));
        text.addRun(DIGITS, 7, random).add("x");
    }
    return text.finish();
}

std::u16string makeAccountOneRun()
{
    Random random(0x5EED011A);
    TextBuilder text(FULL);
    text.add("account");
    while (text.size() < FULL - 8)
        text.add(random.pickUnit("# :\t\n"));
    return text.finishWithTail("1234567x");
}

// The most matches a row can report: a three-unit international number, over and over.
std::u16string makeManyMatches()
{
    return repeated("+12");
}

// Every row: white space of every kind \s takes, including those outside ASCII.
std::u16string makeWhitespace()
{
    Random random(0x5EED011B);
    TextBuilder text(FULL);
    constexpr std::u16string_view SPACES
        = u" \t\n\v\f\r\u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF";
    while (!text.full())
        text.add(SPACES[random.below(SPACES.size())]);
    return text.finish();
}

std::u16string makeEmojiRun()
{
    Random random(0x5EED011C);
    TextBuilder text(FULL);
    while (!text.full())
        text.addCodePoint(0x1F300 + random.below(0x300));
    return text.finish();
}

// Lone surrogates of both halves, reversed pairs, and ASCII that several rows start on.
std::u16string makeLoneSurrogates()
{
    Random random(0x5EED011D);
    TextBuilder text(FULL);
    while (!text.full()) {
        switch (random.below(6)) {
        case 0:
            text.add(static_cast<char16_t>(0xD800 + random.below(0x400)));
            break;
        case 1:
            text.add(static_cast<char16_t>(0xDC00 + random.below(0x400)));
            break;
        case 2:
            text.add(static_cast<char16_t>(0xDC00 + random.below(0x400)))
                .add(static_cast<char16_t>(0xD800 + random.below(0x400)));
            break;
        case 3:
            text.addRun(DIGITS, random.between(1, 6), random).add(" ");
            break;
        default:
            text.addRun(ALNUM, random.between(1, 8), random);
            break;
        }
    }
    return text.finish();
}

// ---------------------------------------------------------------------------------------------
// Hostile texts for custom patterns

std::u16string makeARunBang()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 1)
        text.add("a");
    return text.finishWithTail("!");
}

std::u16string makeXRunY()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 2)
        text.add("x");
    return text.finishWithTail("!y");
}

// A run of 'b' with `count` single 'a's ten units apart in its middle: every start before them
// explores every way of picking a's for the iterations of (.*a){count + 1} before failing.
std::u16string bRunWithMiddleA(int count)
{
    std::u16string text(FULL, u'b');
    for (int i = 0; i < count; ++i)
        text[FULL / 2 + static_cast<size_t>(i) * 10] = u'a';
    return text;
}

std::u16string makeBRunElevenA()
{
    return bRunWithMiddleA(11);
}

std::u16string makeBRunFourteenA()
{
    return bRunWithMiddleA(14);
}

std::u16string makeCsvCommas()
{
    Random random(0x5EED0201);
    TextBuilder text(FULL);
    while (!text.full()) {
        for (int field = 0; field < 10; ++field)
            text.add(random.pick(WORDS)).add(",");
        text.add(random.pick(WORDS)).add("\n");
    }
    return text.finish();
}

std::u16string makeProseEquals()
{
    TextBuilder text(FULL);
    Random random(0x5EED0001);
    while (!text.full())
        addParagraph(text, random);
    return text.finishWithTail("=");
}

std::u16string makeDigitsBangX()
{
    Random random(0x5EED0202);
    TextBuilder text(FULL);
    text.addRun(DIGITS, FULL, random);
    return text.finishWithTail("!x");
}

using K = TextKind;

const std::vector<CorpusText>& buildCorpus()
{
    static const std::vector<CorpusText> corpus {
        { "prose", K::Realistic, "all", "English prose in paragraphs", false, makeProse },
        { "prose_50k", K::Realistic, "all", "English prose, 50000 units", false, makeProse50k },
        { "source_cpp", K::Realistic, "all", "C++ source code", false, makeSourceCpp },
        { "source_js", K::Realistic, "all", "JavaScript source code", false, makeSourceJs },
        { "server_log", K::Realistic, "all", "server log: timestamps, IPs, e-mails, UUIDs", false, makeServerLog },
        { "tsv_numbers", K::Realistic, "all", "spreadsheet of integers, tab-separated", false, makeTsvNumbers },
        { "hex_line", K::Realistic, "4", "one line of lower-case hex", false, makeHexLine },
        { "base64_lines", K::Realistic, "4", "base64 attachment, 76-unit lines", false, makeBase64Lines },
        { "address_book", K::Realistic, "21-25", "names, street addresses, phones, e-mails", false, makeAddressBook },
        { "cjk_emoji", K::Realistic, "all", "CJK text with emoji and some ASCII", false, makeCjkEmoji },
        { "mixed_secrets", K::Realistic, "all", "prose with three secrets of every row", false, makeMixedSecrets },

        { "adv_sk_short", K::Adversarial, "1,2,7", "key prefixes one class unit short", false, makeSkShort },
        { "adv_sk_repeat", K::Adversarial, "1,2", "'sk-' repeated", false, makeSkRepeat },
        { "adv_prefix_short", K::Adversarial, "3,5,6,9", "fixed-length tokens one unit short", false, makePrefixShort },
        { "adv_equals_run", K::Adversarial, "4", "'=' run", false, makeEqualsRun },
        { "adv_hex_equals", K::Adversarial, "4", "hex with 40% '='", false, makeHexEquals },
        { "adv_base64_run", K::Adversarial, "4", "one base64 run, no breaks", false, makeBase64Run },
        { "adv_xoxb_digits", K::Adversarial, "8", "'xoxb-' and a digit run", false, makeXoxbDigits },
        { "adv_xoxb_groups", K::Adversarial, "8", "Slack prefixes, second digit group short", false, makeXoxbGroups },
        { "adv_eyj_repeat", K::Adversarial, "10", "'eyJ' repeated, no dot", false, makeEyjRepeat },
        { "adv_eyj_dot_end", K::Adversarial, "10", "'eyJ' repeated, '.eyJ' at the end", false, makeEyjDotEnd },
        { "adv_eyj_one_dot", K::Adversarial, "10", "'eyJ' repeated, one dot in the middle", false, makeEyjOneDot },
        { "adv_apikey_separators", K::Adversarial, "11", "API keywords, long quote/colon/space runs", false,
          makeApiKeySeparators },
        { "adv_apikey_one_run", K::Adversarial, "11", "'api_key', one separator run with '='", false,
          makeApiKeyOneRun },
        { "adv_password_separators", K::Adversarial, "17,18", "password/secret keywords, separator runs", false,
          makePasswordSeparators },
        { "adv_bearer_spaces", K::Adversarial, "12", "'Bearer', white-space run, short token", false,
          makeBearerSpaces },
        { "adv_bearer_repeat", K::Adversarial, "12", "'Bearer ' repeated with short tokens", false, makeBearerRepeat },
        { "adv_pem_begin_only", K::Adversarial, "13-16", "BEGIN lines, no END", false, makePemBeginOnly },
        { "adv_pem_wrong_end", K::Adversarial, "13-16", "BEGIN lines, wrong END lines at the end", false,
          makePemWrongEnd },
        { "adv_pem_truncated", K::Adversarial, "13", "one BEGIN, long body, wrong END lines", false, makePemTruncated },
        { "adv_mysql_no_at", K::Adversarial, "19", "'mysql://a:' repeated, no '@'", false, makeMysqlNoAt },
        { "adv_mysql_at_end", K::Adversarial, "19", "'mysql://a:' repeated, '@' at the end", false, makeMysqlAtEnd },
        { "adv_email_no_at", K::Adversarial, "20", "letters and digits, no '@'", false, makeEmailNoAt },
        { "adv_email_at_end", K::Adversarial, "20", "letters and digits, '@' at the end", false, makeEmailAtEnd },
        { "adv_email_local_dots", K::Adversarial, "20", "local-part units, '@x' at the end", false,
          makeEmailLocalDotsAtEnd },
        { "adv_email_domain_dots", K::Adversarial, "20", "'a' run, '@', dotted domain run with no TLD", false,
          makeEmailDomainDots },
        { "adv_plus1_digits", K::Adversarial, "21,22", "'+1' and a digit run", false, makePlusOneDigits },
        { "adv_phone_separators", K::Adversarial, "21,22", "near-phone numbers with separators", false,
          makePhoneSeparators },
        { "adv_address_digit_space", K::Adversarial, "23", "'1 2 3 4 ...', 'st' at the end", false,
          makeAddressDigitSpace },
        { "adv_address_12345", K::Adversarial, "23", "'12345 12345 ...', 'st' at the end", false, makeAddress12345 },
        { "adv_address_space_run", K::Adversarial, "23", "'1', white-space/comma run, 'st' at the end", false,
          makeAddressSpaceRun },
        { "adv_address_space_only", K::Adversarial, "23", "'1', one space run, 'st' at the end", false,
          makeAddressSpaceOnly },
        { "adv_address_ideographic", K::Adversarial, "23", "'1', one U+3000 run, 'st' at the end", false,
          makeAddressIdeographicSpace },
        { "adv_address_words", K::Adversarial, "23", "words and numbers, no punctuation", false, makeAddressWords },
        { "adv_tsv_footer", K::Adversarial, "23", "integer table, footer with 'st' at the end", false, makeTsvFooter },
        { "adv_digit_run", K::Adversarial, "21,24-27", "digit run", false, makeDigitRun },
        { "adv_digit_groups", K::Adversarial, "24,25", "near-SSN digit groups", false, makeDigitGroups },
        { "adv_passport_run", K::Adversarial, "27", "upper-case and digit run", false, makePassportRun },
        { "adv_passport_words", K::Adversarial, "27", "letters then 5-10 digits", false, makePassportWords },
        { "adv_account_runs", K::Adversarial, "28,29", "account/routing, separator runs, 7 digits", false,
          makeAccountRuns },
        { "adv_account_one_run", K::Adversarial, "28", "'account', one separator run", false, makeAccountOneRun },
        { "adv_many_matches", K::Adversarial, "22", "'+12' repeated: 68266 matches", false, makeManyMatches },
        { "adv_whitespace", K::Adversarial, "all", "every kind of white space", false, makeWhitespace },
        { "adv_emoji_run", K::Adversarial, "all", "emoji only (surrogate pairs)", false, makeEmojiRun },
        { "adv_lone_surrogates", K::Adversarial, "all", "lone and reversed surrogates with ASCII", true,
          makeLoneSurrogates },

        { "hostile_a_run_bang", K::Hostile, "custom", "'a' run, '!' at the end", false, makeARunBang },
        { "hostile_x_run_y", K::Hostile, "custom", "'x' run, '!y' at the end", false, makeXRunY },
        { "hostile_b_run_11a", K::Hostile, "custom", "'b' run, eleven 'a' in the middle", false, makeBRunElevenA },
        { "hostile_b_run_14a", K::Hostile, "custom", "'b' run, fourteen 'a' in the middle", false, makeBRunFourteenA },
        { "hostile_prose_eq", K::Hostile, "custom", "prose, '=' at the end", false, makeProseEquals },
        { "hostile_digits_bang_x", K::Hostile, "custom", "digit run, '!x' at the end", false, makeDigitsBangX },
        { "hostile_csv_commas", K::Hostile, "custom", "comma-separated words, eleven fields a line", false,
          makeCsvCommas },
    };
    return corpus;
}

} // namespace

const std::vector<CorpusText>& TextCorpus::texts()
{
    return buildCorpus();
}

const CorpusText* TextCorpus::find(std::string_view name)
{
    for (const CorpusText& text : texts()) {
        if (text.name == name)
            return &text;
    }
    return nullptr;
}

std::string_view TextCorpus::kindName(TextKind kind)
{
    switch (kind) {
    case TextKind::Realistic:
        return "realistic";
    case TextKind::Adversarial:
        return "adversarial";
    case TextKind::Hostile:
        return "hostile";
    }
    return "?";
}

} // namespace corvane::bench
