// Each search strategy with a table of patterns and texts whose expected spans come from node's
// matchAll (flags "g", plus "i" where marked): a strategy searches fewer starts than the whole text,
// so a window one unit too narrow would lose a match here. The texts put runs at the text's ends,
// runs one unit short, adjacent matches, and matches whose window overlaps the next one's. Each
// case runs unbounded (a built-in row) and bounded (a custom pattern), and must have chosen its
// strategy, so that the table tests the strategy it names.

#include "engine/regex/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvane::regex;

namespace {

struct StrategyCase
{
    SearchStrategy strategy;
    const char16_t* pattern;
    bool ignoreCase;
    const char16_t* text;
    std::vector<Span> spans;
};

void PrintTo(const StrategyCase& c, std::ostream* os)
{
    *os << name(c.strategy) << " /";
    for (const char16_t* p = c.pattern; *p; ++p)
        *os << static_cast<char>(*p < 128 ? *p : '?');
    *os << "/" << (c.ignoreCase ? "i" : "");
}

class SearchStrategyTable : public testing::TestWithParam<StrategyCase>
{
};

TEST_P(SearchStrategyTable, FindsWhatJavaScriptFinds)
{
    const StrategyCase& c = GetParam();
    for (const bool bounded : { false, true }) {
        const Regex regex = Regex::compile(c.pattern, { .ignoreCase = c.ignoreCase, .bounded = bounded });
        ASSERT_TRUE(regex.ok());
        EXPECT_EQ(name(regex.strategy()), name(c.strategy));
        const MatchList found = regex.findAll(c.text);
        EXPECT_FALSE(found.failed);
        EXPECT_EQ(found.spans, c.spans) << (bounded ? "bounded" : "unbounded");
    }
}

// clang-format off
const StrategyCase STRATEGY_CASES[] = {
    StrategyCase { SearchStrategy::NearRequiredRun, u"(?<![A-Za-z0-9/+])[A-Za-z0-9/+=]{40}(?![A-Za-z0-9/+=])", false,
                   u"Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/ b3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/ xAb3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/= Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/Ab3/",
                   { { 0, 40 }, { 124, 164 } } },
    StrategyCase { SearchStrategy::NearRequiredRun, u"\\b[a-f0-9]{32}\\b", true,
                   u"0123456789abcdef0123456789abcdef 123456789abcdef0123456789abcdef 0123456789abcdef0123456789abcdefa 0123456789ABCDEF0123456789ABCDEF-0123456789abcdef0123456789abcdef",
                   { { 0, 32 }, { 99, 131 }, { 132, 164 } } },
    StrategyCase { SearchStrategy::NearRequiredRun, u"[a-z]{2}\\d{6}", true,
                   u"ab123456 a1234567 XY999999x ab12345 zz1234567",
                   { { 0, 8 }, { 18, 26 }, { 36, 44 } } },
    StrategyCase { SearchStrategy::NearRequiredRun, u"(?=[^\\n]*[a-z])(?=[^\\n]*\\d{4})\\b[a-z0-9]{10}\\b", true,
                   u"abc1234567 ABCDEFGHIJ 1234\nzz12345678 aaaaaaaaaa",
                   { { 0, 10 }, { 11, 21 }, { 27, 37 } } },
    StrategyCase { SearchStrategy::NearRequiredRun, u"\\b\\d{9}\\b", false,
                   u"123456789 12345678 1234567890 a123456789 987654321",
                   { { 0, 9 }, { 41, 50 } } },
    StrategyCase { SearchStrategy::SpanAroundRun, u"[a-z ]+\\d{4}", true,
                   u"order 1234 and the 99 or 12345 x1234 ends 2024",
                   { { 0, 10 }, { 21, 29 }, { 30, 36 }, { 36, 46 } } },
    StrategyCase { SearchStrategy::SpanAroundRun, u"\\d{1,5}\\s+[\\w\\s,]+(?:street|st|avenue)\\.?\\s+\\d{5}", true,
                   u"12 Main Street 12345 and 7 Oak Ave, 99999 then 123 Elm st. 54321 4 x st 1234",
                   { { 0, 64 } } },
    StrategyCase { SearchStrategy::SpanAroundRun, u"[a-z]+\\s\\d{3,}", true,
                   u"Port\t8080 id 12 abc\n123456 x 99 end 777",
                   { { 0, 9 }, { 16, 26 }, { 32, 39 } } },
    StrategyCase { SearchStrategy::RunBeforeUnit, u"\\d{3}-\\d{2}-\\d{4}", false,
                   u"123-45-6789 1234-56-7890 12-34-5678 000-00-00000-00-0000",
                   { { 0, 11 }, { 13, 24 }, { 36, 47 } } },
    StrategyCase { SearchStrategy::RunBeforeUnit, u"\\w+:\\d{3,}", false,
                   u"port:8080 id:12 a_b:123456 :999 x:1 y:777",
                   { { 0, 9 }, { 16, 26 }, { 36, 41 } } },
    StrategyCase { SearchStrategy::RunBeforeUnit, u"[a-z0-9._%+-]+@[a-z0-9.-]+\\.[a-z]{2,}", true,
                   u"mail a.b@c.io, x@y, first.last+tag@sub.example.COM @z.io q@.io",
                   { { 5, 13 }, { 20, 50 } } },
    StrategyCase { SearchStrategy::RunBeforeUnit, u"\\w+=\\d+", false,
                   u"a=1 bb=22 =3 c_d=x e=44f",
                   { { 0, 3 }, { 4, 9 }, { 19, 23 } } },
    StrategyCase { SearchStrategy::RunBeforeUnit, u"[a-z]{2,8}:\\/\\/\\S+", true,
                   u"see https://x.io/a ftp://h s://y abcdefghi://z HTTP://Q",
                   { { 4, 18 }, { 19, 26 }, { 34, 46 }, { 47, 55 } } },
    StrategyCase { SearchStrategy::RunBeforeUnit, u"[0-9a-f]{8}-[0-9a-f]{4}", true,
                   u"deadbeef-cafe 0123456-abcd 01234567-abc 89ABCDEF-0123x 0000000000-1111",
                   { { 0, 13 }, { 40, 53 }, { 57, 70 } } },
    StrategyCase { SearchStrategy::RunBeforeUnit, u"[a-z]+ \\d{3}", false,
                   u"x 12 abc 123 de 4567 f 89 ghi 000",
                   { { 5, 12 }, { 13, 19 }, { 26, 33 } } },
    StrategyCase { SearchStrategy::RunBeforeUnit, u"[a-z]{2,4}-\\d+", true,
                   u"ab-1 abcde-22 x-3 ABCD-4444 q-",
                   { { 0, 4 }, { 6, 13 }, { 18, 27 } } },
    StrategyCase { SearchStrategy::WholeText, u"x\\d{5}y", false,
                   u"x12345y x1234y x123456y xx12345yy x12345y",
                   { { 0, 7 }, { 25, 32 }, { 34, 41 } } },
    StrategyCase { SearchStrategy::WholeText, u"(?:ghp|gho)_[a-z0-9]{36}", true,
                   u"ghp_a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1 gho_b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2c GHP_Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9Z9",
                   { { 0, 40 }, { 81, 121 } } },
    StrategyCase { SearchStrategy::WholeText, u"foo|bar", true,
                   u"foo Bar baz FOObar",
                   { { 0, 3 }, { 4, 7 }, { 12, 15 }, { 15, 18 } } },
    StrategyCase { SearchStrategy::WholeText, u"a.*b", false,
                   u"aab\nab xa b",
                   { { 0, 3 }, { 4, 11 } } },
    StrategyCase { SearchStrategy::WholeText, u"q*", false,
                   u"aqqb",
                   { { 0, 0 }, { 1, 3 }, { 3, 3 }, { 4, 4 } } },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Strategies, SearchStrategyTable, testing::ValuesIn(STRATEGY_CASES));

} // namespace
