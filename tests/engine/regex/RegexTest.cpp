#include "engine/regex/Regex.h"
#include "engine/regex/TextIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvane::regex;

namespace {

// Test strings are ASCII with %uXXXX standing for any code unit, lone surrogates included.
std::u16string units(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == 'u') {
            out.push_back(static_cast<char16_t>(std::stoul(std::string(p + 2, 4), nullptr, 16)));
            p += 5;
        } else {
            out.push_back(static_cast<char16_t>(*p));
        }
    }
    return out;
}

struct SpanCase
{
    const char* pattern;
    bool ignoreCase;
    const char* text;
    std::vector<Span> spans;
};

void PrintTo(const SpanCase& c, std::ostream* os)
{
    *os << "/" << c.pattern << "/" << (c.ignoreCase ? "i" : "") << " on \"" << c.text << "\"";
}

class RegexSpans : public testing::TestWithParam<SpanCase>
{
};

TEST_P(RegexSpans, FindsWhatJavaScriptFinds)
{
    const SpanCase& c = GetParam();
    for (bool bounded : { false, true }) {
        Regex re = Regex::compile(units(c.pattern), { .ignoreCase = c.ignoreCase, .bounded = bounded });
        ASSERT_TRUE(re.ok()) << describe(re.error().code);
        MatchList found = re.findAll(units(c.text));
        EXPECT_FALSE(found.failed);
        EXPECT_EQ(found.spans, c.spans) << (bounded ? "bounded" : "unbounded");
    }
}

// Expected spans are those of String.prototype.matchAll in node for the same source and flags
// (plus "g"), covering where the dialect differs from PCRE2's and from Perl's habits.
const SpanCase SPAN_CASES[] = {
    { "[^]", false, "a%u000Ab", { { 0, 1 }, { 1, 2 }, { 2, 3 } } },
    { "[]", false, "ab", {} },
    { "\\u0041", false, "xAy", { { 1, 2 } } },
    { "\\1(a)", false, "aa", { { 0, 1 }, { 1, 2 } } },
    { "(a)\\1", false, "aab", { { 0, 2 } } },
    { ".", false, "a%u000D%u000A%u2028%u2029b", { { 0, 1 }, { 5, 6 } } },
    { "a$", false, "a%u000Aa", { { 2, 3 } } },
    { "a$", false, "a%u000A", {} },
    { "^a", false, "aa", { { 0, 1 } } },
    { "\\e", false, "e\\e", { { 0, 1 }, { 2, 3 } } },
    { "\\s+", false, "a%u000B%uFEFF%u00A0b%u200Bc%u3000", { { 1, 4 }, { 7, 8 } } },
    { "%u00E9", true, "%u00C9", { { 0, 1 } } },
    { "k", true, "K%u212Ak", { { 0, 1 }, { 2, 3 } } },
    { "%u212A", true, "kK%u212A", { { 2, 3 } } },
    { "s", true, "S%u017Fs", { { 0, 1 }, { 2, 3 } } },
    { "%u017F", true, "sS%u017F", { { 2, 3 } } },
    { "[a-z]+", true, "ABC%u017F%u212A", { { 0, 3 } } },
    { "\\w+", true, "ab%u017F", { { 0, 2 } } },
    { "%uD83D", false, "a%uD83D%uDE00b%uD83D", { { 1, 2 }, { 4, 5 } } },
    { "[%uDE00]", false, "%uD83D%uDE00%uDE00", { { 1, 2 }, { 2, 3 } } },
    { ".", false, "%uD83D%uDE00", { { 0, 1 }, { 1, 2 } } },
    { "(?<=ref[:\\s]*)\\d{4}", false, "ref: 1234 ref 5678 x9999", { { 5, 9 }, { 14, 18 } } },
    { "(?<=\\$\\d+\\.)\\d+", false, "cost $10.53 and 7.99", { { 9, 11 } } },
    { "(?<!\\d{2,})x", false, "1x 12x ax", { { 1, 2 }, { 8, 9 } } },
    { "a*", false, "baaac", { { 0, 0 }, { 1, 4 }, { 4, 4 }, { 5, 5 } } },
    { "(?:a|)*?b", false, "aab", { { 0, 3 } } },
    { "(?:|a)*b", false, "aab", { { 0, 3 } } },
    { "(a*)*b", false, "aab", { { 0, 3 } } },
    { "(?=a)*a", false, "aa", { { 0, 1 }, { 1, 2 } } },
    { "\\bfoo\\b", false, "foo_ foo %u00E9 foo", { { 5, 8 }, { 11, 14 } } },
    { "\\Bo", false, "foo o", { { 1, 2 }, { 2, 3 } } },
    { "[\\d-z]", false, "a-z5", { { 1, 2 }, { 2, 3 }, { 3, 4 } } },
    { "\\cJ", false, "a%u000Ab", { { 1, 2 } } },
    { "\\c", false, "\\c", { { 0, 2 } } },
    { "a{,2}", false, "a{,2}", { { 0, 5 } } },
    { "\\0", false, "a%u0000", { { 1, 2 } } },
    { "(?<n>a)\\k<n>", false, "aab", { { 0, 2 } } },
    { "\\k", false, "k", { { 0, 1 } } },
    { "%u03A3%u0391%u03A3", true, "%u03C3%u03B1%u03C2 %u03A3%u0391%u03A3", { { 0, 3 }, { 4, 7 } } },
    { "%u00DF", true, "SS %u00DF %u1E9E", { { 3, 4 } } },
    { "(a)|\\1b", false, "b ab", { { 0, 1 }, { 2, 3 }, { 3, 4 } } },
    { "(?:(a)|b)\\1", false, "aa ba b", { { 0, 2 }, { 3, 4 }, { 6, 7 } } },
    { "(?:(a)|b)+\\1", false, "aba abaa", { { 0, 2 }, { 4, 8 } } },
    { "(?<=(\\d+)(\\d+))$", false, "1053", { { 4, 4 } } },
    { "(?<=\\1(a))b", false, "aab ab", { { 2, 3 } } },
    { "(a)(?!(b))\\2c", false, "ac", { { 0, 2 } } },
    { "x*", false, "", { { 0, 0 } } },
    { "$", false, "", { { 0, 0 } } },
    { "^", false, "ab", { { 0, 0 } } },
    { "\\b", false, "ab cd", { { 0, 0 }, { 2, 2 }, { 3, 3 }, { 5, 5 } } },
    // Branches sharing a first unit are still tried in their order.
    { "st|street", false, "street st", { { 0, 2 }, { 7, 9 } } },
    { "street|st", true, "STREET st", { { 0, 6 }, { 7, 9 } } },
    { "(?:ab|ac|a)c", false, "abc acc ac", { { 0, 3 }, { 4, 7 }, { 8, 10 } } },
    { "x(?:ab?|ac)+y", false, "xaacy xabacy", { { 0, 5 }, { 6, 12 } } },
    { "(?:ab|ab)*c|abd", false, "ababc abd", { { 0, 5 }, { 6, 9 } } },
};

INSTANTIATE_TEST_SUITE_P(Dialect, RegexSpans, testing::ValuesIn(SPAN_CASES));

TEST(Regex, ChoosesTheBackEndThatCanRunThePattern)
{
    struct
    {
        const char16_t* pattern;
        Backend backend;
    } cases[] = {
        { u"sk-[a-zA-Z0-9_-]{20,}", Backend::Pcre2 },
        { u"(?<![A-Za-z0-9/+])[A-Za-z0-9/+=]{40}(?![A-Za-z0-9/+=])", Backend::Pcre2 },
        { u"(?<=ab|c)d", Backend::Pcre2 },                  // branches of different but fixed lengths
        { u"(?<=ref[:\\s]*)\\d{4}", Backend::Backtracker }, // variable-length look-behind
        { u"(a)\\1", Backend::Backtracker },                // back-reference
        { u"(?:|a)*b", Backend::Backtracker },              // optional iterations that can match empty
        { u"a{70000}", Backend::Backtracker },              // beyond PCRE2's repeat limit
    };
    for (const auto& c : cases)
        EXPECT_EQ(Regex::compile(c.pattern).backend(), c.backend);
}

TEST(Regex, ReportsParseErrorsWithTheirOffset)
{
    Regex re = Regex::compile(u"ab(?P<n>c)");
    EXPECT_FALSE(re.ok());
    EXPECT_EQ(re.error().code, ParseErrorCode::InvalidGroup);
    EXPECT_EQ(re.error().offset, 2u);
    EXPECT_TRUE(re.findAll(u"abc").spans.empty());
}

// Hostile patterns over the largest clipboard text: a bounded evaluation either finds what
// JavaScript finds or gives up with `failed`; it never hangs.
TEST(Regex, BoundedEvaluationOfHostilePatternsEnds)
{
    const std::u16string as(204800, u'a');
    const std::u16string asThenB = as + u"b";
    // Many long runs, each checked for a hostile rest before its starts are searched.
    std::u16string longRuns;
    for (int i = 0; i < 100; ++i)
        longRuns += u"x" + std::u16string(1100, u'a') + u"!";
    struct
    {
        const char16_t* pattern;
        const std::u16string* text;
    } cases[] = {
        { u"(a+)+$", &asThenB }, { u"(x+x+)+y", &as },         { u"(.*a){12}", &asThenB },         { u"(a|aa)+c", &as },
        { u"(a*)*b", &as },      { u"(?<=(a+)+)c", &asThenB }, { u"x[a-z ]+(?:a+)+$", &longRuns },
    };
    for (const auto& c : cases) {
        Regex re = Regex::compile(c.pattern, { .ignoreCase = true, .bounded = true });
        ASSERT_TRUE(re.ok());
        MatchList found = re.findAll(*c.text);
        if (found.failed)
            continue;
        for (const Span& span : found.spans) {
            EXPECT_LE(span.end, c.text->size());
        }
    }
}

// The literal prefilter must never change a result: a required literal that occurs only before
// the search position, or only inside a look-behind, still lets the right matches through.
TEST(Regex, RequiredLiteralsNeverHideAMatch)
{
    struct
    {
        const char16_t* pattern;
        bool ignoreCase;
        const char16_t* text;
        std::vector<Span> spans;
    } cases[] = {
        { u"ab(?:cd|ef)", false, u"xxabef abcd", { { 2, 6 }, { 7, 11 } } },
        { u"(?<=key=)\\w+", false, u"key=abc", { { 4, 7 } } },
        { u"password", true, u"PASSWORD pAsSwOrD", { { 0, 8 }, { 9, 17 } } },
        { u"(?:RSA )?KEY", false, u"KEY RSA KEY", { { 0, 3 }, { 4, 11 } } },
        { u"\u00e9t\u00e9", true, u"\u00c9T\u00c9", { { 0, 3 } } },
        { u"x|y", false, u"", {} },
        // Patterns without literals but with a run of digits search only near such runs.
        { u"x\\d{5}y", false, u"ab x12345y x1234y x123456y 12345x12345y", { { 3, 10 }, { 32, 39 } } },
        { u"(?<=ab)\\d{3,4}", false, u"ab123 ab12345 a123 ab12", { { 2, 5 }, { 8, 12 } } },
        { u"[a-z]\\d{4}|\\d{4}[a-z]", false, u"q1234 1234w 123r", { { 0, 5 }, { 6, 11 } } },
        // A run at the start of every match: only starts inside a run are searched, whatever the
        // match's length.
        { u"\\d{5}[a-z]+", false, u"123456abc 12345x 1234y 99999", { { 1, 9 }, { 10, 16 } } },
        // A run at the end of every match: only starts that reach a run's end are searched.
        { u"[a-z]{1,3}-?\\d{4}", false, u"ab-1234 x12345 abcd-123 q9876", { { 0, 7 }, { 8, 13 }, { 24, 29 } } },
        { u"x\\d{4}", false, u"x123456 x123 yx1234", { { 0, 5 }, { 14, 19 } } },
        { u"\\b[A-Z]{1,2}\\d{6,9}\\b",
          false,
          u"AB1234567 A123456 ABC1234567 Z12345678901 Q123456",
          { { 0, 9 }, { 10, 17 }, { 42, 49 } } },
        // Unbounded, with every unit up to a required run in one set: only the stretches of that
        // set around such runs are searched.
        { u"\\d{1,3}\\s+[a-z0-9\\s,]+(?:st|rd)\\s+\\d{4}", false, u"12 main st 1234", { { 0, 15 } } },
        { u"\\d{1,3}\\s+[a-z0-9\\s,]+(?:st|rd)\\s+\\d{4}", false, u"x.12 main st 1234", { { 2, 17 } } },
        { u"\\d{1,3}\\s+[a-z0-9\\s,]+(?:st|rd)\\s+\\d{4}", false, u"12 main. st 1234", {} },
        { u"\\d{1,3}\\s+[a-z0-9\\s,]+(?:st|rd)\\s+\\d{4}", false, u"1 a st 1234 b rd 5678", { { 0, 21 } } },
        { u"\\d{1,3}\\s+[a-z0-9\\s,]+(?:st|rd)\\s+\\d{4}", false, u"99 1234 x rd 4321", { { 0, 17 } } },
        { u"\\d{1,3}\\s+[a-z0-9\\s,]+(?:st|rd)\\s+\\d{4}", false, u"5 ab 1234 ab 1234 ab 1234 st 9999", { { 0, 33 } } },
        { u"\\d{1,3}\\s+[a-z0-9\\s,]+(?:st|rd)\\s+\\d{4}", false, u"7 a.b st 12345 st 1234", {} },
        // The match begins in the last digits of one run and needs the next run.
        { u"\\d{1,3}\\s+[a-z0-9\\s,]+(?:st|rd)\\s+\\d{4}", false, u"ab1234 x st 5678", { { 3, 16 } } },
        // A repeat followed by a unit outside it: only the runs that end at that unit are searched,
        // the last one included.
        { u"[a-z.]+@[a-z]+\\.[a-z]{2,}", false, u"x a.b@c.de f@g.hi", { { 2, 10 }, { 11, 17 } } },
        { u"[a-z]{1,3}@x", false, u"abcd@x ab@x @x", { { 1, 6 }, { 7, 11 } } },
        { u"(?<![a-z])[a-z]+:\\d", false, u"ab:1 abc:x a:2:3", { { 0, 4 }, { 11, 14 } } },
        { u"[a-z@]+@", false, u"ab@@c@", { { 0, 6 } } },
        // A match that must end where its run ends is searched once per run, at its last units.
        { u"(?<![a-z])[a-z=]{4}(?![a-z=])", false, u"abcd abcde =abcd ab=cd= abc", { { 0, 4 }, { 12, 16 } } },
        { u"(?<![a-z])[a-z=]{4}(?![a-z=])", false, u"xy==abcd", { { 4, 8 } } },
        { u"[A-Z]{2}\\d{2}(?![\\w])", true, u"ab12 xab12 ab123 AB12", { { 0, 4 }, { 6, 10 }, { 17, 21 } } },
        // Not end-anchored: the look-ahead leaves a run unit possible after the match.
        { u"[a-z]{4}(?![a-y])", false, u"abcdz abcdef", { { 0, 4 }, { 8, 12 } } },
        // A{m,}B+ with A within B is emitted as A{m}B+; the matches stay the same.
        { u"a+[ab]+c", false, u"aaabac aac ac", { { 0, 6 }, { 7, 10 } } },
        { u"\\d{2,}\\w+!", false, u"1234! 12! 123!", { { 0, 5 }, { 10, 14 } } },
        { u"\\s+[\\s\\w]+x", true, u"1  a b x  X", { { 1, 11 } } },
        { u"a+A+", true, u"aAaA a", { { 0, 4 } } },
        // PCRE2's JIT misses these; the emitter keeps them on the interpreter.
        { u"(?:ab|)x*[^]", false, u"ab", { { 0, 1 }, { 1, 2 } } },
        { u"(?:ab|\\b)x*.", false, u"ab", { { 0, 1 } } },
        { u"(?:ab|c|)[xy]*?.", false, u"ab", { { 0, 1 }, { 1, 2 } } },
    };
    for (const auto& c : cases) {
        Regex re = Regex::compile(c.pattern, { .ignoreCase = c.ignoreCase });
        EXPECT_EQ(re.findAll(c.text).spans, c.spans) << "case " << (&c - cases);
    }
}

} // namespace

// "A X+ B" over runs of X longer than a thousand units: runs where B matches nowhere it could are
// skipped, and the others give the matches JavaScript gives.
TEST(Regex, LongRunsWithoutTheirRestAreSkippedAndTheOthersStillMatch)
{
    auto repeated = [](std::u16string_view piece, size_t times) {
        std::u16string out;
        for (size_t i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const std::u16string ab600 = repeated(u"ab ", 600);
    const struct
    {
        std::u16string text;
        std::vector<Span> spans; // node's
    } cases[] = {
        { u"1 " + ab600 + u"st 123", { { 0, 1808 } } },
        { u"1 " + ab600 + u"st x", {} },
        { u"1 " + ab600 + u"st 12.9  st 456", { { 1808, 1817 } } },
        { u"x 1 " + repeated(u"ab ", 400) + u"rd 777 " + repeated(u"cd ", 400) + u"2 ef st 888", { { 2, 2422 } } },
        { repeated(u"ab ", 500) + u"7 x st 100 " + repeated(u"ab ", 500) + u"!", { { 1500, 1510 } } },
    };
    for (bool bounded : { false, true }) {
        const Regex re = Regex::compile(u"\\d{1,3}\\s+[a-z0-9\\s]+(?:st|rd)\\s\\d{3}", { .bounded = bounded });
        for (const auto& c : cases) {
            const MatchList found = re.findAll(c.text);
            EXPECT_FALSE(found.failed);
            EXPECT_EQ(found.spans, c.spans) << "case " << (&c - cases) << (bounded ? ", bounded" : "");
        }
    }
}

TEST(RegexJitTest, TheJitCompilerWorksHere)
{
    EXPECT_TRUE(corvane::regex::Regex::jitAvailable());
}

TEST(TextIndexTest, FindsEachOccurrenceOfAUnitInTurn)
{
    // Occurrences on both sides of the eight-unit blocks, at the very end, and in a short tail.
    std::u16string text(37, u'a');
    const std::vector<size_t> at { 0, 7, 8, 15, 23, 36 };
    for (const size_t i : at)
        text[i] = u'@';
    text[20] = static_cast<char16_t>(u'@' + 0x100); // the same low byte is no occurrence
    std::vector<size_t> found;
    for (size_t i = corvane::regex::TextIndex::find(text, u'@', 0); i < text.size();
         i = corvane::regex::TextIndex::find(text, u'@', i + 1))
        found.push_back(i);
    EXPECT_EQ(found, at);
    EXPECT_EQ(corvane::regex::TextIndex::find(text, u'#', 0), text.size());
    EXPECT_EQ(corvane::regex::TextIndex::find(text, u'@', text.size()), text.size());
    EXPECT_EQ(corvane::regex::TextIndex::find(u"", u'@', 0), 0u);
}
