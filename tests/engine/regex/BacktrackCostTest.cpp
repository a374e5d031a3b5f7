// Which patterns run without a step count (Linear) and which keep it (Explosive). A pattern wrongly
// called Linear could hold a scan for as long as its search runs, so every shape of the hostile
// lists must stay Explosive; the ordinary shapes of secret scanners' rules must be Linear, or they
// pay for callouts and share the small budget of the hostile ones.

#include "engine/regex/BacktrackCost.h"
#include "engine/regex/Parser.h"
#include "engine/regex/Regex.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvane::regex;

namespace {

struct CostCase
{
    const char16_t* pattern;
    BacktrackCost cost;
};

void PrintTo(const CostCase& c, std::ostream* os)
{
    *os << "/";
    for (const char16_t* p = c.pattern; *p; ++p)
        *os << static_cast<char>(*p < 128 ? *p : '?');
    *os << "/";
}

class BacktrackCostTable : public testing::TestWithParam<CostCase>
{
};

TEST_P(BacktrackCostTable, ClassifiesThePattern)
{
    const CostCase& c = GetParam();
    const ParseResult parsed = parse(c.pattern);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(backtrackCost(parsed.ast, true), c.cost);
    // A bounded Regex runs without callouts exactly when it is Linear and on PCRE2.
    const Regex regex = Regex::compile(c.pattern, { .ignoreCase = true, .bounded = true });
    ASSERT_TRUE(regex.ok());
    EXPECT_EQ(regex.linear(), c.cost == BacktrackCost::Linear && regex.backend() == Backend::Pcre2);
}

constexpr auto L = BacktrackCost::Linear;
constexpr auto E = BacktrackCost::Explosive;

// clang-format off
INSTANTIATE_TEST_SUITE_P(HostileShapes, BacktrackCostTable, testing::Values(
    CostCase { u"(a+)+$", E },               // a repeat of a repeat
    CostCase { u"(a|a)*b", E },              // branches that begin alike, repeated
    CostCase { u"(a|aa)+c", E },             // branches of two widths, repeated
    CostCase { u"(x+x+)+y", E },
    CostCase { u"(?:a*)*b", E },
    CostCase { u"([a-z]*)*[0-9]", E },
    CostCase { u"(.*a){12}", E },            // the delimiter is one of the body's own units
    CostCase { u"^(\\w+\\s?)*$", E },        // the body ends in an optional unit
    CostCase { u"(?=(a+))a*b\\1", E },       // a back-reference
    CostCase { u"(\\d+)*x", E },
    CostCase { u"(ab|a)*?c", E },
    CostCase { u"\\d+\\d+\\d+x", E },        // adjacent unbounded repeats of one set
    CostCase { u"(.*,){11}P", E },
    CostCase { u"\\w+a\\w+$", E },           // a unit both repeats take does not separate them
    CostCase { u".*=.*;", E },
    CostCase { u"\\d{0,100}\\d+x", E },      // an unbounded repeat beside 101 choices
    CostCase { u"[a-z]{0,100}[a-z0-9]{0,100}!", E }, // 101 * 101 choices
    CostCase { u"(?:a|b|ab)+c", E },
    CostCase { u"\\d+\\d+$", E },           // the end assertion can fail after the second repeat
    CostCase { u"\\d{0,10000}\\d{0,10000}x", E }, // two long bounded repeats are two unbounded ones
    CostCase { u"(?:[\\s|']|[\\s|\"])*=", E } // alternatives that begin alike, unbounded
));

INSTANTIATE_TEST_SUITE_P(ScannerShapes, BacktrackCostTable, testing::Values(
    CostCase { u"AKIA[0-9A-Z]{16}", L },
    CostCase { u"\\b(?:xoxp|xoxa|xoxb)-[0-9a-z-]{10,48}\\b", L },
    CostCase { u"(?:api|secret|token)[_-]?key\\s*[:=]\\s*['\"]?([a-z0-9_\\-]{20,64})['\"]?", L },
    CostCase { u"(?=[^\\n]*[a-z])(?=[^\\n]*\\d{4})\\b[a-z0-9]{10}\\b", L }, // look-aheads are atomic
    CostCase { u"[a-z0-9._%+-]+@[a-z0-9.-]+\\.[a-z]{2,}", L },             // the dot ends the domain's last part
    CostCase { u"(?:[a-z0-9-]+\\.)+[a-z]{2,}", L },                        // a delimited body
    CostCase { u"(?:\\d{1,3}\\.){3}\\d{1,3}", L },
    CostCase { u"(?:[a-f0-9]{4}-){3}[a-f0-9]{4}", L },                     // a fixed, unambiguous body
    CostCase { u"(?:ab|cd)+", L },
    CostCase { u"https?://[^\\s:@/]+:[^\\s:@/]+@[^\\s/]+", L },
    CostCase { u"(?<![a-z0-9])sk_live_[0-9a-z]{24}", L },
    CostCase { u"[0-9a-z\\-_\\t .]{0,20}(?:[\\s|']|[\\s|\"]){0,3}(?:=|>|:{1,3}=|:)(?:'|\"|\\s|=){0,5}([0-9a-z\\-_.=]{10,150})", L },
    CostCase { u"\\b\\d{3}-\\d{2}-\\d{4}\\b", L },
    CostCase { u"-----BEGIN [A-Z ]*PRIVATE KEY-----", L },
    CostCase { u"q*", L },
    CostCase { u"[\\s\\S]", L },
    CostCase { u"a.*b", L },                 // one unbounded repeat: a start reads the rest once
    CostCase { u"(?:a|b)*c", L },            // branches that begin apart
    CostCase { u"\\d+\\d+", L },              // nothing after the second repeat can fail
    CostCase { u"[a-z]{1,10000}x", L },      // a long bounded repeat alone is one unbounded one
    CostCase { u"(?:[\\s|']|[\\s|\"]){0,3}=", L }, // alternatives that begin alike, eight ways in all
    // Words of many lengths before a space: at one position only the two words beginning with 'h'
    // can both match.
    CostCase { u"(?:mot de passe|\u043f\u0430\u0440\u043e\u043b\u044c|wachtwoord|has\u0142o|salasana|heslo|parola|senha|adgangskode)\\s*[:=]\\s*\\S{6,64}", L }
));
// clang-format on

// A variable look-behind runs on the backtracker, which keeps its own step count.
TEST(BacktrackCost, PatternsOnTheBacktrackerAreNeverLinear)
{
    const Regex regex = Regex::compile(u"(?<=ref[:\\s]*)\\d{4}", { .ignoreCase = true, .bounded = true });
    ASSERT_TRUE(regex.ok());
    EXPECT_EQ(regex.backend(), Backend::Backtracker);
    EXPECT_FALSE(regex.linear());
}

// The built-in rows are unbounded: they never need the distinction.
TEST(BacktrackCost, UnboundedPatternsAreNotMarkedLinear)
{
    EXPECT_FALSE(Regex::compile(u"AKIA[0-9A-Z]{16}", {}).linear());
}

} // namespace
