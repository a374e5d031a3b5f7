#include "engine/regex/LiteralScanner.h"
#include "engine/regex/TextIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace corvane::regex;

namespace {

// The reference: every literal looked for on its own, from the end.
int64_t naiveLast(const LiteralKey& literal, std::u16string_view text)
{
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    if (literal.text.size() > text.size())
        return -1;
    for (size_t at = text.size() - literal.text.size() + 1; at-- > 0;) {
        size_t k = 0;
        while (
            k < literal.text.size()
            && (text[at + k] == literal.text[k] || (literal.ignoreAsciiCase && lower(text[at + k]) == literal.text[k])))
            ++k;
        if (k == literal.text.size())
            return static_cast<int64_t>(at);
    }
    return -1;
}

struct Case
{
    const char* name;
    std::vector<LiteralKey> literals;
    std::u16string text;
    std::vector<int64_t> expected;
};

class LiteralScannerTable : public testing::TestWithParam<Case>
{
};

TEST_P(LiteralScannerTable, FindsTheLastOccurrenceOfEach)
{
    const Case& c = GetParam();
    const LiteralScanner scanner(c.literals);
    EXPECT_EQ(scanner.lastOccurrences(c.text), c.expected);
}

const Case CASES[] = {
    { "empty_text", { { u"st", true }, { u"-", false } }, u"", { -1, -1 } },
    { "at_both_ends", { { u"ab", false }, { u"x", false } }, u"abxab", { 3, 2 } },
    { "single_unit_at_the_very_end", { { u"=", false } }, u"a=b=", { 3 } },
    { "overlapping_literals_sharing_a_key",
      { { u"sk-", false }, { u"sk-ant-", false }, { u"sk", false } },
      u"sk-ant-1 sk-2",
      { 9, 0, 9 } },
    { "exact_and_caseless_under_one_key", { { u"AKIA", false }, { u"akia", true } }, u"AKIA akia aKiA x", { 0, 10 } },
    { "caseless_matches_any_case", { { u"bearer", true } }, u"BEARER Bearer bearer", { 14 } },
    { "exact_rejects_other_case", { { u"AIza", false } }, u"aiza AIZA", { -1 } },
    { "units_outside_ascii_share_a_fold",
      { { u"\u00e9t\u00e9", false }, { u"\u4e00", false } },
      u"\u00e8t\u00e9 \u00e9t\u00e9 \u4e01\u4e00\u4e02",
      { 4, 9 } },
    { "a_literal_longer_than_the_text", { { u"password", true } }, u"pass", { -1 } },
    { "empty_literal_occurs_at_the_end", { { u"", false }, { u"a", false } }, u"abc", { 3, 0 } },
    { "found_literal_does_not_hide_its_keymate",
      { { u"st", true }, { u"street", true } },
      u"Street st x st",
      { 12, 0 } },
};

INSTANTIATE_TEST_SUITE_P(Cases, LiteralScannerTable, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Random literal sets over a small alphabet (so literals share keys, overlap and repeat) against the
// reference, on random texts.
TEST(LiteralScanner, AgreesWithTheReferenceOnRandomTexts)
{
    const std::u16string alphabet = u"aAbB-_.\u00e9\u4e00";
    std::mt19937 random(7);
    auto pick = [&](size_t length) {
        std::u16string out;
        for (size_t i = 0; i < length; ++i)
            out.push_back(alphabet[random() % alphabet.size()]);
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<LiteralKey> literals;
        const size_t count = 1 + random() % 12;
        for (size_t i = 0; i < count; ++i) {
            LiteralKey key { pick(1 + random() % 4), random() % 2 == 0 };
            if (key.ignoreAsciiCase)
                for (char16_t& c : key.text)
                    c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
            literals.push_back(key);
        }
        const std::u16string text = pick(random() % 200);
        const LiteralScanner scanner(literals);
        const std::vector<int64_t> found = scanner.lastOccurrences(text);
        for (size_t i = 0; i < literals.size(); ++i)
            ASSERT_EQ(found[i], naiveLast(literals[i], text)) << "round " << round << ", literal " << i;
    }
}

} // namespace

// A text index answers from every scanner it was given (the catalogue's and a policy's), and
// searches a literal that none of them holds on its own.
TEST(LiteralScanner, TextIndexAnswersFromEachOfItsScanners)
{
    const LiteralScanner catalogue({ { u"akia", true }, { u"-----BEGIN", false } });
    const LiteralScanner policy({ { u"ghp_", false }, { u"xoxb", true } });
    const std::u16string text = u"AKIA ghp_ XOXB akia -----BEGIN ghp_ end";
    TextIndex index(text, &catalogue);
    index.addScanner(&policy);
    index.addScanner(nullptr);
    EXPECT_EQ(index.lastOccurrence(u"ghp_", false), 31);
    EXPECT_EQ(index.lastOccurrence(u"AKIA", true), 15);
    EXPECT_EQ(index.lastOccurrence(u"xoxb", true), 10);
    EXPECT_EQ(index.lastOccurrence(u"xoxb", false), -1);
    EXPECT_EQ(index.lastOccurrence(u"-----BEGIN", false), 20);
    EXPECT_EQ(index.lastOccurrence(u"end", false), 36);
    EXPECT_EQ(index.lastOccurrence(u"absent", true), -1);
}
