/*
 * Runs the backtracking matcher directly, without the facade, and compares the spans it finds with
 * fixed answers. Patterns go through the parser and the backtracking compiler, then through single
 * searches or a global iteration that mimics JavaScript's matchAll. The tables cover matching
 * rules, long hostile texts under a step budget, the range of allowed starts and the size limit on
 * expanded repetitions. A scratch belongs to the program it was made for and may be carried from
 * search to search, so several tests check that what it holds never changes an answer.
 */
#include "engine/regex/Backtracker.h"

#include "engine/regex/Parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace corvane::regex;

namespace {

// Parses and compiles in one go and returns null when either step fails, so callers assert on the
// result before they dereference it. A pattern that does not parse also fails the test here,
// whereas a compile error is only handed back, because the size tests expect some.
std::shared_ptr<const BacktrackProgram> compileSource(std::u16string_view source, bool ignoreCase,
                                                      ParseError* error = nullptr)
{
    ParseResult parsed = parse(source);
    EXPECT_TRUE(parsed.ok()) << describe(parsed.error.code) << " at " << parsed.error.offset;
    // The expectation above records the failure but lets the function go on, and the asserting
    // form cannot be used in a function that returns a value, so the early return is needed to
    // keep a broken tree from the compiler.
    if (!parsed.ok())
        return nullptr;
    // Takes the error when the caller did not ask for it; such a caller sees the failure only as a
    // null program.
    ParseError ignored;
    return compileBacktracker(parsed.ast, ignoreCase, error ? error : &ignored);
}

// What a global iteration produced. When the budget runs out, the spans found before that point
// are kept, so an empty list means "no match" only while `exhausted` is false.
struct Iteration
{
    std::vector<Span> spans;
    bool exhausted = false;
};

// The global iteration: search from 0, continue at the end of each match (one further after an
// empty one) until past the end of the text. `freshScratch` gives every search its own scratch
// instead of carrying one through the iteration.
Iteration iterate(const BacktrackProgram& program, std::u16string_view text, Budget budget = {},
                  bool freshScratch = false)
{
    Iteration result;
    // The scratch is sized for this program and reused by the searches below unless fresh ones are
    // asked for.
    auto scratch = makeScratch(program);
    const auto length = static_cast<uint32_t>(text.size());
    // The end of the text is itself a valid start, hence `<=`: `a*` over `aa` matches [0,2) and
    // then the empty [2,2). That empty match moves `from` to 3, past the length of 2, and the loop
    // ends. With `<` the second match would be lost.
    for (uint32_t from = 0; from <= length;) {
        if (freshScratch)
            scratch = makeScratch(program);
        Span match;
        // The search draws its steps from `budget` and leaves the rest in it, so one budget covers
        // the whole iteration and not each search separately. The caller's own budget is
        // untouched, since this function works on a copy.
        const SearchOutcome outcome = searchBacktracking(program, text, from, length, match, budget, *scratch);
        if (outcome == SearchOutcome::BudgetExhausted) {
            result.exhausted = true;
            break;
        }
        if (outcome == SearchOutcome::NotFound)
            break;
        result.spans.push_back(match);
        // An empty match has to move on by one unit, or the same match would be found forever.
        // After a non-empty match the next search starts right at its end, so neighbouring matches
        // are both found: `a+?` over `aaa` gives [0,1), [1,2) and [2,3).
        from = match.end == match.start ? match.end + 1 : match.end;
    }
    return result;
}

// Turns the spans into text, so that a failed comparison prints both lists in readable form. The
// spans { 0, 3 } and { 4, 6 } become `[0,3)[4,6)`, and an empty list becomes `none` instead of a
// blank.
std::string show(const std::vector<Span>& spans)
{
    std::string out;
    for (const Span& s : spans) {
        out += '[';
        out += std::to_string(s.start);
        out += ',';
        out += std::to_string(s.end);
        out += ')';
    }
    return out.empty() ? "none" : out;
}

// One row of the iteration table. The pattern and the text are views of string literals, which
// live as long as the program; a view of a temporary string would dangle by the time the test
// runs.
struct IterationCase
{
    const char* name;
    std::u16string_view pattern;
    bool ignoreCase;
    std::u16string_view text;
    // Expected matches in the order they are found, as half-open ranges of UTF-16 units; empty
    // when the pattern must not match at all.
    std::vector<Span> spans;
};

// Builds the test name from the row's description. GoogleTest accepts only letters, digits and
// underscores there and wants the names in a suite to be unique, so two descriptions that differ
// only in spaces or punctuation would collide.
std::string caseName(const testing::TestParamInfo<IterationCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class BacktrackerIteration : public testing::TestWithParam<IterationCase>
{
};

// Each row is iterated twice, with a carried scratch and with fresh ones, and both runs must give
// the listed spans. For `a|ab` over `abab` the first alternative succeeds at 0, giving [0,1);
// nothing starts at 1, and 2 gives [2,3). The longer `ab` is never reported, because the order of
// the alternatives decides and not the length.
TEST_P(BacktrackerIteration, FindsWhatJavaScriptFinds)
{
    const IterationCase& c = GetParam();
    auto program = compileSource(c.pattern, c.ignoreCase);
    // Stops here on a null program, which the next lines would dereference.
    ASSERT_TRUE(program);
    EXPECT_EQ(show(iterate(*program, c.text).spans), show(c.spans));
    // Whatever the scratch carries from one search to the next must not change the answer.
    EXPECT_EQ(show(iterate(*program, c.text, {}, true).spans), show(c.spans));
}

// What `[...text.matchAll(new RegExp(pattern, "g" + flags))]` gives in node.
// clang-format off
const IterationCase ITERATION_CASES[] = {
    { "alternation takes the first alternative that succeeds", u"a|ab", false, u"abab", { { 0, 1 }, { 2, 3 } } },
    { "alternation order reversed", u"ab|a", false, u"abaa", { { 0, 2 }, { 2, 3 }, { 3, 4 } } },
    { "leftmost start wins over a longer later match", u"b+|a", false, u"xabbb", { { 1, 2 }, { 2, 5 } } },
    { "alternation inside a group backtracks into later alternatives",
        u"(?:a|ab)c", false, u"abc ac", { { 0, 3 }, { 4, 6 } } },
    { "empty alternative", u"a|", false, u"ba", { { 0, 0 }, { 1, 2 }, { 2, 2 } } },
    { "greedy star", u"a*", false, u"baaab", { { 0, 0 }, { 1, 4 }, { 4, 4 }, { 5, 5 } } },
    { "lazy star matches empty", u"a*?", false, u"aa", { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
    { "lazy plus takes one", u"a+?", false, u"aaa", { { 0, 1 }, { 1, 2 }, { 2, 3 } } },
    { "lazy plus extends to let the rest match", u"a+?b", false, u"aaab", { { 0, 4 } } },
    { "greedy gives back for the rest", u".*b", false, u"abab c", { { 0, 4 } } },
    { "lazy dot stops at the first end", u"<.*?>", false, u"<a><bb>", { { 0, 3 }, { 3, 7 } } },
    { "greedy optional", u"ab?", false, u"abab a", { { 0, 2 }, { 2, 4 }, { 5, 6 } } },
    { "lazy optional", u"ab?\?", false, u"ab", { { 0, 1 } } },
    { "lazy optional extends for the rest", u"ab?\?c", false, u"abc ac", { { 0, 3 }, { 4, 6 } } },
    { "exact count", u"a{3}", false, u"aaaaaaa", { { 0, 3 }, { 3, 6 } } },
    { "bounded count greedy", u"a{2,3}", false, u"aaaaaaa", { { 0, 3 }, { 3, 6 } } },
    { "bounded count lazy", u"a{2,3}?", false, u"aaaaaaa", { { 0, 2 }, { 2, 4 }, { 4, 6 } } },
    { "at least count", u"a{2,}", false, u"a aa aaaaa", { { 2, 4 }, { 5, 10 } } },
    { "count of zero matches empty", u"a{0}", false, u"aa", { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
    { "count of a group", u"(?:ab){2}", false, u"abababab", { { 0, 4 }, { 4, 8 } } },
    { "count of an alternation", u"(?:a|bc){3}", false, u"abcabcaa", { { 0, 4 }, { 4, 8 } } },
    { "digits", u"\\d{4}", false, u"12345 678 9012", { { 0, 4 }, { 10, 14 } } },
    { "bounded count of a class backtracks", u"[a-c]{1,3}c", false, u"abcc", { { 0, 4 } } },
    { "empty first alternative in a star", u"(?:|a)*", false, u"aaa", { { 0, 3 }, { 3, 3 } } },
    { "empty second alternative in a star", u"(?:a|)*", false, u"aaab", { { 0, 3 }, { 3, 3 }, { 4, 4 } } },
    { "star of a star", u"(?:a*)*", false, u"aab", { { 0, 2 }, { 2, 2 }, { 3, 3 } } },
    { "star of a star then b", u"(?:a*)*b", false, u"aab b", { { 0, 3 }, { 4, 5 } } },
    { "plus of an optional", u"(?:a?)+", false, u"aab", { { 0, 2 }, { 2, 2 }, { 3, 3 } } },
    { "lazy star of an optional", u"(?:a?)*?b", false, u"aab", { { 0, 3 } } },
    { "counted repetition of an optional", u"(?:a?){3}", false, u"ab", { { 0, 1 }, { 1, 1 }, { 2, 2 } } },
    { "counted with optional iterations of something empty", u"(?:a?\?){2,4}b", false, u"aab", { { 0, 3 } } },
    { "empty body under star", u"(?:)*", false, u"ab", { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
    { "nested empty alternatives", u"(?:(?:|b)|a)*c", false, u"abac", { { 0, 4 } } },
    { "empty iteration with a capture", u"(a|)*b", false, u"aab", { { 0, 3 } } },
    { "empty iteration is refused only beyond the minimum",
        u"(?:a|){2}b", false, u"b ab aab", { { 0, 1 }, { 2, 4 }, { 5, 8 } } },
    { "back-reference", u"(a+)b\\1", false, u"aabaa aba abaa", { { 0, 5 }, { 6, 9 }, { 10, 13 } } },
    { "back-reference to a group that did not participate",
        u"(a)?b\\1", false, u"b ab aba", { { 0, 1 }, { 3, 4 }, { 5, 8 } } },
    { "forward reference matches empty", u"\\1(a)", false, u"aa", { { 0, 1 }, { 1, 2 } } },
    { "back-reference inside its own group matches empty", u"(a\\1)+", false, u"aaa", { { 0, 3 } } },
    { "captures reset at each iteration", u"(?:(a)|b\\1)+", false, u"abab", { { 0, 4 } } },
    { "captures reset at each iteration, end anchored", u"^(?:(a)|b)*\\1$", false, u"aba", {} },
    { "captures reset: group defined in an earlier iteration", u"(?:(a)|(b)\\1)+", false, u"aba", { { 0, 3 } } },
    { "last iteration capture is kept", u"(?:(a)|(b))+\\1\\2", false, u"abab abba", { { 5, 8 } } },
    { "back-reference under lazy quantifier", u"(a+?)\\1", false, u"aaaa", { { 0, 2 }, { 2, 4 } } },
    { "back-reference to the longest run", u"(\\w)\\1+", false, u"aabbbc dd", { { 0, 2 }, { 2, 5 }, { 7, 9 } } },
    { "two-digit back-reference", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", false, u"abcdefghijj", { { 0, 11 } } },
    { "named back-reference", u"(?<q>['\"]).*?\\k<q>", false, u"say \"hi\" and 'yo'", { { 4, 8 }, { 13, 17 } } },
    { "back-reference case-insensitive", u"(a)\\1", true, u"aA Aa ab", { { 0, 2 }, { 3, 5 } } },
    { "back-reference case-insensitive non-ASCII",
        u"(\x00E9)\\1", true, u"\x00E9\x00C9 \x00C9\x00E9", { { 0, 2 }, { 3, 5 } } },
    { "back-reference case-insensitive long s never matches s",
        u"(\x017F)\\1", true, u"\x017Fs \x017FS \x017F\x017F", { { 6, 8 } } },
    { "back-reference case-insensitive Kelvin never matches k", u"(k)\\1", true, u"k\x212A kK", { { 3, 5 } } },
    { "back-reference case-sensitive", u"(a)\\1", false, u"aA aa", { { 3, 5 } } },
    { "back-reference repeated", u"(ab)\\1*", false, u"ababab", { { 0, 6 } } },
    { "line start is position 0 only", u"^a", false, u"aa\na", { { 0, 1 } } },
    { "line end is the text end only", u"a$", false, u"a\na", { { 2, 3 } } },
    { "both anchors", u"^$", false, u"", { { 0, 0 } } },
    { "anchored empty pattern on text", u"^", false, u"abc", { { 0, 0 } } },
    { "end anchor alone", u"$", false, u"abc", { { 3, 3 } } },
    { "anchor inside alternation", u"^a|b", false, u"abab", { { 0, 1 }, { 1, 2 }, { 3, 4 } } },
    { "anchor after optional", u"x?^a", false, u"ab", { { 0, 1 } } },
    { "anchor in the middle never matches later", u"a^b", false, u"ab", {} },
    { "word boundary", u"\\bfoo\\b", false, u"foo foobar foo_ _foo foo", { { 0, 3 }, { 21, 24 } } },
    { "non-word boundary", u"\\Boo\\B", false, u"foo boot oo", { { 5, 7 } } },
    { "word boundary is ASCII only", u"\\b\\w+\\b", false, u"caf\x00E9 na\x00EFve", { { 0, 3 }, { 5, 7 }, { 8, 10 } } },
    { "word boundary at both ends", u"\\b", false, u"ab cd", { { 0, 0 }, { 2, 2 }, { 3, 3 }, { 5, 5 } } },
    { "non-word boundary empty matches", u"\\B", false, u"ab  c", { { 1, 1 }, { 3, 3 } } },
    { "word boundary on empty text", u"\\b", false, u"", {} },
    { "non-word boundary on empty text", u"\\B", false, u"", { { 0, 0 } } },
    { "positive look-ahead", u"a(?=b)", false, u"ab ac ab", { { 0, 1 }, { 6, 7 } } },
    { "negative look-ahead", u"a(?!b)", false, u"ab ac a", { { 3, 4 }, { 6, 7 } } },
    { "look-ahead is atomic", u"(?=(a+))a*b\\1", false, u"baaabac", { { 3, 6 } } },
    { "look-ahead is atomic: no backtracking into it", u"(?=(a+?))(\\1)+b", false, u"aaab", { { 0, 4 } } },
    { "negative look-ahead resets its captures", u"(.*?)a(?!(a+)b\\2c)\\2(.*)", false, u"baaabaac", { { 0, 8 } } },
    { "negative look-ahead captures are undefined afterwards",
        u"(?!(a)b)\\1c", false, u"ac c", { { 1, 2 }, { 3, 4 } } },
    { "look-ahead at the end", u"a(?=$)", false, u"aa", { { 1, 2 } } },
    { "nested look-aheads", u"a(?=b(?!c))", false, u"abc abd ab", { { 4, 5 }, { 8, 9 } } },
    { "quantified look-ahead", u"(?=a){2}a", false, u"aa", { { 0, 1 }, { 1, 2 } } },
    { "look-ahead inside a loop", u"(?:(?=\\w)\\w)+", false, u"ab c", { { 0, 2 }, { 3, 4 } } },
    { "look-ahead with alternation", u"(?=ab|a)a", false, u"ab a", { { 0, 1 }, { 3, 4 } } },
    { "empty look-ahead", u"(?=)", false, u"ab", { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
    { "negative empty look-ahead never matches", u"(?!)", false, u"ab", {} },
    { "password-style look-aheads", u"^(?=.*\\d)(?=.*[a-z]).{6,}$", false, u"abc123", { { 0, 6 } } },
    { "positive look-behind", u"(?<=\\$)\\d+", false, u"$10 20 $30", { { 1, 3 }, { 8, 10 } } },
    { "negative look-behind", u"(?<!\\$)\\b\\d+", false, u"$10 20 $30 40", { { 4, 6 }, { 11, 13 } } },
    { "variable-length look-behind",
        u"(?<=ref[:\\s]*)\\d{4}", false, u"ref: 1234, ref 5678, 9999, ref:::  4321, ref12345",
        { { 5, 9 }, { 15, 19 }, { 35, 39 }, { 44, 48 } } },
    { "look-behind is greedy right to left",
        u"(?<=(\\d+)(\\d+))x\\1", false, u"1053x1 1053x105", { { 4, 6 }, { 11, 13 } } },
    { "look-behind with a back-reference evaluated right to left", u"(?<=\\1(a))b", false, u"aab ab b", { { 2, 3 } } },
    { "look-behind: back-reference before its group is empty",
        u"(?<=(.)\\1)x", false, u"abx aax", { { 2, 3 }, { 6, 7 } } },
    { "look-behind: back-reference after its group", u"(?<=\\1(.))x", false, u"abx aax", { { 6, 7 } } },
    { "look-behind captures seen afterwards", u"(?<=(a))b\\1", false, u"aba abb", { { 1, 3 } } },
    { "look-behind lazy right to left", u"(?<=(\\d+?))x\\1", false, u"123x3 123x1", { { 3, 5 } } },
    { "look-behind at the start", u"(?<=^)a", false, u"aa", { { 0, 1 } } },
    { "look-behind with alternation", u"(?<=ab|b)c", false, u"abc bc ac", { { 2, 3 }, { 5, 6 } } },
    { "look-behind with counted repetition", u"(?<=a{2})b", false, u"ab aab aaab", { { 5, 6 }, { 10, 11 } } },
    { "look-behind containing a look-ahead", u"(?<=a(?=b))b", false, u"ab ac", { { 1, 2 } } },
    { "look-ahead containing a look-behind", u"a(?=b(?<=ab))", false, u"ab cb", { { 0, 1 } } },
    { "negative look-behind resets captures", u"(?<!(a))b\\1", false, u"ab cb", { { 4, 5 } } },
    { "look-behind sees the text before the previous match",
        u"(?<=a)a", false, u"aaaa", { { 1, 2 }, { 2, 3 }, { 3, 4 } } },
    { "look-behind of word boundary", u"(?<=\\b)a", false, u"a ba a", { { 0, 1 }, { 5, 6 } } },
    { "empty iteration rule inside a look-behind", u"(?<=(?:a|)*)b", false, u"aab", { { 2, 3 } } },
    { "look-behind with a star", u"(?<=a*)b", false, u"b aab", { { 0, 1 }, { 4, 5 } } },
    { "look-behind case-insensitive", u"(?<=AB)c", true, u"abc aBC", { { 2, 3 }, { 6, 7 } } },
    { "look-behind back-reference case-insensitive", u"(?<=\\1(a))b", true, u"Aab aAb", { { 2, 3 }, { 6, 7 } } },
    { "case-insensitive literal", u"abc", true, u"ABC aBc abd", { { 0, 3 }, { 4, 7 } } },
    { "case-insensitive class range", u"[a-z]+", true, u"Hello World", { { 0, 5 }, { 6, 11 } } },
    { "case-insensitive upper range takes lower case", u"[A-Z]+", true, u"hello", { { 0, 5 } } },
    { "case-insensitive negated class", u"[^a-z]", true, u"aA1\x212A\x017F", { { 2, 3 }, { 3, 4 }, { 4, 5 } } },
    { "Kelvin sign matches only itself", u"\x212A", true, u"kK\x212A", { { 2, 3 } } },
    { "k does not match the Kelvin sign", u"k", true, u"kK\x212A", { { 0, 1 }, { 1, 2 } } },
    { "long s matches only itself", u"\x017F", true, u"sS\x017F", { { 2, 3 } } },
    { "s does not match the long s", u"s", true, u"sS\x017F", { { 0, 1 }, { 1, 2 } } },
    { "sharp s is alone", u"\x00DF", true, u"\x00DF SS ss \x1E9E", { { 0, 1 } } },
    { "capital sharp s is alone", u"\x1E9E", true, u"\x00DF \x1E9E", { { 2, 3 } } },
    { "sigma forms", u"\x03C3", true, u"\x03A3\x03C3\x03C2", { { 0, 1 }, { 1, 2 }, { 2, 3 } } },
    { "final sigma", u"\x03C2", true, u"\x03A3\x03C3\x03C2", { { 0, 1 }, { 1, 2 }, { 2, 3 } } },
    { "titlecase dz", u"\x01C5", true, u"\x01C4\x01C5\x01C6 Dz", { { 0, 1 }, { 1, 2 }, { 2, 3 } } },
    { "e acute", u"\x00E9", true, u"\x00C9\x00E9" u"e", { { 0, 1 }, { 1, 2 } } },
    { "dotless i does not match I", u"\x0131", true, u"iI\x0131\x0130", { { 2, 3 } } },
    { "i does not match dotted capital I", u"i", true, u"iI\x0131\x0130", { { 0, 1 }, { 1, 2 } } },
    { "micro sign matches mu", u"\x00B5", true, u"\x00B5\x03BC\x039C", { { 0, 1 }, { 1, 2 }, { 2, 3 } } },
    { "case-insensitive word class excludes Kelvin and long s",
        u"\\w+", true, u"ab\x212A\x017F" u"c", { { 0, 2 }, { 4, 5 } } },
    { "case-insensitive class with Kelvin", u"[\x212A]", true, u"kK\x212A", { { 2, 3 } } },
    { "case-insensitive class with sigma", u"[\x03C3]+", true, u"\x03A3\x03C3\x03C2", { { 0, 3 } } },
    { "case-insensitive negated class with sigma", u"[^\x03C3]", true, u"\x03A3\x03C3\x03C2x", { { 3, 4 } } },
    { "case-insensitive dot", u".", true, u"a\n\x2028" u"b", { { 0, 1 }, { 3, 4 } } },
    { "case-insensitive digit class", u"\\d", true, u"1a", { { 0, 1 } } },
    { "case-insensitive non-ASCII range",
        u"[\x0430-\x044F]+", true, u"\x041F\x0440\x0438\x0432\x0435\x0442", { { 0, 6 } } },
    { "case-insensitive Cherokee", u"\x13A0", true, u"\x13A0\xAB70", { { 0, 1 }, { 1, 2 } } },
    { "case-insensitive Greek theta forms",
        u"\x03B8", true, u"\x0398\x03B8\x03D1\x03F4", { { 0, 1 }, { 1, 2 }, { 2, 3 } } },
    { "lone high surrogate", u"\xD83D", false, u"\xD83D\xDE00 x", { { 0, 1 } } },
    { "dot takes each surrogate", u".", false, u"\xD83D\xDE00", { { 0, 1 }, { 1, 2 } } },
    { "surrogate pair literal", u"\xD83D\xDE00", false, u"a\xD83D\xDE00", { { 1, 3 } } },
    { "class of surrogates", u"[\xD800-\xDFFF]+", false, u"a\xD83D\xDE00" u"b\xDC00", { { 1, 3 }, { 4, 5 } } },
    { "dot does not match line terminators",
        u".+", false, u"ab\ncd\re\x2028" u"f\x2029g", { { 0, 2 }, { 3, 5 }, { 6, 7 }, { 8, 9 }, { 10, 11 } } },
    { "any unit class", u"[^]+", false, u"a\nb", { { 0, 3 } } },
    { "white space class", u"\\s+", false, u"a \t\x00A0\xFEFF" u"b\x3000" u"c", { { 1, 5 }, { 6, 7 } } },
    { "non-white space", u"\\S+", false, u"a b\x2028" u"c", { { 0, 1 }, { 2, 3 }, { 4, 5 } } },
    { "empty class never matches", u"[]", false, u"ab", {} },
    { "negated empty class matches anything", u"[^]", false, u"a\n", { { 0, 1 }, { 1, 2 } } },
    { "empty matches between units", u"", false, u"abc", { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
    { "empty matches on empty text", u"", false, u"", { { 0, 0 } } },
    { "optional matches interleaved", u"a?", false, u"baab", { { 0, 0 }, { 1, 2 }, { 2, 3 }, { 3, 3 }, { 4, 4 } } },
    { "empty match at the end after a match", u"a*", false, u"aa", { { 0, 2 }, { 2, 2 } } },
    { "lazy look-ahead empty matches", u"(?=a)", false, u"aab", { { 0, 0 }, { 1, 1 } } },
    { "empty match right after a match", u"a|", false, u"aba", { { 0, 1 }, { 1, 1 }, { 2, 3 }, { 3, 3 } } },
    { "optional iterations refuse empty even without a loop back",
        u"(?:|a){0,2}", false, u"aa", { { 0, 2 }, { 2, 2 } } },
    { "empty iteration rule with back-references", u"(?:|a)*()\\1", false, u"aab", { { 0, 2 }, { 2, 2 }, { 3, 3 } } },
    { "empty iteration rule with back-references, lazy", u"(|a)+?\\1b", false, u"aab b", { { 0, 3 }, { 4, 5 } } },
    { "empty iteration of a back-reference", u"(a?)(?:\\1)*b", false, u"aab b", { { 0, 3 }, { 4, 5 } } },
    { "negative look-ahead drops the branches left in its body", u"x(?!a|ab)", false, u"xab x xa", { { 4, 5 } } },
    { "positive look-ahead drops the branches left in its body", u"(?=a|ab)b", false, u"ab", {} },
    { "positive look-behind drops the branches left in its body", u"(?<=a|ba)c", false, u"bac", { { 2, 3 } } },
    { "positive look-ahead with captures drops its branches", u"(?=(a|ab))\\1c", false, u"abc ac", { { 4, 6 } } },
    { "e-mail",
        u"\\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}\\b", false, u"mail a.b@ex.com, x@y.z or c@d.org",
        { { 5, 15 }, { 26, 33 } } },
    { "card number", u"\\b(?:\\d[ -]*?){13,16}\\b", false, u"card 4111 1111 1111 1111 ok 1234", { { 5, 24 } } },
    { "key block",
        u"-----BEGIN [A-Z ]+-----[\\s\\S]*?-----END [A-Z ]+-----", false,
        u"x -----BEGIN RSA KEY-----\nabc\n-----END RSA KEY----- y",
        { { 2, 51 } } },
    { "phone with negative look-arounds",
        u"(?<!\\d)\\(?\\d{3}\\)?[-. ]?\\d{3}[-. ]?\\d{4}(?!\\d)", false,
        u"call (555) 123-4567 or 5551234567 not 123456789012",
        { { 5, 19 }, { 23, 33 } } },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(JavaScript, BacktrackerIteration, testing::ValuesIn(ITERATION_CASES), caseName);

// Hostile patterns over texts of 200 000 units. Those without back-references are memoised, so the
// whole iteration stays within a budget linear in the text (these take 5 to 45 steps per unit);
// answers were checked in node on shorter texts of the same shape.
struct HostileCase
{
    const char* name;
    std::u16string_view pattern;
    // Owned, unlike the pattern, because the long texts are built at run time and have to live as
    // long as the parameter.
    std::u16string text;
    std::vector<Span> spans;
};

// Joins `times` copies of `piece`; zero copies give an empty text. The result has piece.size() *
// times units, so callers divide the wanted length by the length of the piece.
std::u16string repeat(std::u16string_view piece, size_t times)
{
    std::u16string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Divisible by 2 and by 5, so the repeated two-unit and five-unit pieces below fill exactly this
// many units.
constexpr size_t HOSTILE_LENGTH = 200000;
// Steps allowed per unit of text. The costliest pattern takes about 45, which leaves nearly three
// times that as headroom, while a search quadratic in the text would need far more.
constexpr uint64_t STEPS_PER_UNIT = 128;

// Most rows hold a long run that almost matches and then lacks what the pattern needs at its end,
// which invites a retry of each way to split the run. Two rows do match. In `twelve_greedy_runs`
// the last `a` of the repeated `ab` is at 199998, so the match ends at 199999, one short of the
// text. In `variable_look_behind` the three units of `ref` and 200000 of filler put the four
// digits at 200003 to 200007.
std::vector<HostileCase> hostileCases()
{
    return {
        { "nested_plus_then_end", u"(a+)+$", std::u16string(HOSTILE_LENGTH, u'a') + u"b", {} },
        { "overlapping_plus_pairs", u"(x+x+)+y", std::u16string(HOSTILE_LENGTH, u'x'), {} },
        { "twelve_greedy_runs", u"(.*a){12}", repeat(u"ab", HOSTILE_LENGTH / 2), { { 0, HOSTILE_LENGTH - 1 } } },
        { "alternation_of_overlapping_runs", u"(a|aa)+$", std::u16string(HOSTILE_LENGTH, u'a') + u"b", {} },
        { "star_of_star", u"(?:a*)*b", std::u16string(HOSTILE_LENGTH, u'a'), {} },
        { "look_ahead_to_the_end", u"a(?=.*x)", std::u16string(HOSTILE_LENGTH, u'a'), {} },
        { "look_behind_to_the_start", u"(?<=x.*)a", std::u16string(HOSTILE_LENGTH, u'a'), {} },
        { "variable_look_behind",
          u"(?<=ref[:\\s]*)\\d{4}",
          u"ref" + repeat(u": ", HOSTILE_LENGTH / 2) + u"1234",
          { { HOSTILE_LENGTH + 3, HOSTILE_LENGTH + 7 } } },
        { "words_then_end", u"\\b(?:\\w+\\s?)+$", repeat(u"word ", HOSTILE_LENGTH / 5) + u"!", {} },
        { "lazy_star_without_its_end", u"(?:a|b)*?c", repeat(u"ab", HOSTILE_LENGTH / 2), {} },
    };
}

class BacktrackerHostile : public testing::TestWithParam<HostileCase>
{
};

// The budget grows with the text, so passing means that the work is linear across the whole
// iteration, failed starts included.
TEST_P(BacktrackerHostile, FinishesWithinLinearSteps)
{
    const HostileCase& c = GetParam();
    auto program = compileSource(c.pattern, false);
    ASSERT_TRUE(program);
    // The extra unit stands for the start at the very end of the text. A text of 200001 units gets
    // 128 * 200002 = 25600256 steps.
    const Iteration result = iterate(*program, c.text, Budget { STEPS_PER_UNIT * (c.text.size() + 1) });
    // Checked apart from the spans, because a search that gave up early would also return an empty
    // list, which is the right answer for most of these rows.
    EXPECT_FALSE(result.exhausted);
    EXPECT_EQ(show(result.spans), show(c.spans));
}

// The counterpart of the test above: 1000 steps are far fewer than the 200000 or more units of
// text, so the iteration has to report that it gave up instead of passing off a partial result as
// complete.
TEST_P(BacktrackerHostile, RunsOutOfASmallBudget)
{
    auto program = compileSource(GetParam().pattern, false);
    ASSERT_TRUE(program);
    EXPECT_TRUE(iterate(*program, GetParam().text, Budget { 1000 }).exhausted);
}

// The names are used as they stand, so they have to consist of letters, digits and underscores and
// differ from one another.
INSTANTIATE_TEST_SUITE_P(Patterns, BacktrackerHostile, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.name); });

// A run of n units can be cut into non-empty groups in 2^(n-1) ways. For the 40 units here that is
// 2^39 for the full run alone, and since the text has no `c`, each attempt fails. The second text
// has 8 units and only 128 such cuts, so it finishes without a budget.
TEST(Backtracker, BudgetStopsAnExponentialSearchWithBackReferences)
{
    // Back-references turn memoisation off; only the budget bounds this one.
    auto program = compileSource(u"(a+)+\\1c", false);
    ASSERT_TRUE(program);
    const Iteration result = iterate(*program, std::u16string(40, u'a'), Budget { 1000000 });
    EXPECT_TRUE(result.exhausted);
    // Short enough to finish: no match, as in node.
    EXPECT_EQ(show(iterate(*program, u"aaaaaaaa").spans), "none");
}

// A budget of zero means no steps at all, whereas a default one means no limit. The same scratch
// serves the three searches, so one that stopped halfway must not spoil the next.
TEST(Backtracker, BudgetCountsSteps)
{
    auto program = compileSource(u"b", false);
    ASSERT_TRUE(program);
    auto scratch = makeScratch(*program);
    Span match;
    Budget empty { 0 };
    EXPECT_EQ(searchBacktracking(*program, u"ab", 0, 2, match, empty, *scratch), SearchOutcome::BudgetExhausted);
    Budget some { 100 };
    EXPECT_EQ(searchBacktracking(*program, u"ab", 0, 2, match, some, *scratch), SearchOutcome::Found);
    // The steps spent are subtracted from the caller's budget, which is how a series of searches
    // can share one.
    EXPECT_LT(some.steps, 100u);
    Budget unlimited;
    EXPECT_EQ(searchBacktracking(*program, u"ab", 0, 2, match, unlimited, *scratch), SearchOutcome::Found);
    // Searching leaves an unlimited budget unlimited; it is not counted down to some finite rest.
    EXPECT_TRUE(unlimited.unlimited());
}

// One search: the leftmost match starting in [from, maxStart].
struct SearchCase
{
    const char* name;
    std::u16string_view pattern;
    std::u16string_view text;
    uint32_t from;
    // Last position where a match may start, itself included. It limits the start only: the match
    // may run past it.
    uint32_t maxStart;
    bool found;
    // Compared only when `found` is true, so the rows without a match leave it empty.
    Span match;
};

class BacktrackerSearch : public testing::TestWithParam<SearchCase>
{
};

// Makes a single search per row with a new scratch and no step limit, so that only the range of
// starts decides the outcome.
TEST_P(BacktrackerSearch, FindsTheLeftmostMatchInRange)
{
    const SearchCase& c = GetParam();
    auto program = compileSource(c.pattern, false);
    ASSERT_TRUE(program);
    auto scratch = makeScratch(*program);
    Span match;
    Budget budget;
    const SearchOutcome outcome = searchBacktracking(*program, c.text, c.from, c.maxStart, match, budget, *scratch);
    // Ends the test on a wrong outcome, so the span below is compared only after a search that
    // really found one.
    ASSERT_EQ(outcome, c.found ? SearchOutcome::Found : SearchOutcome::NotFound);
    if (c.found) {
        EXPECT_EQ(match, c.match);
    }
}

// In `aabbb` the first `b` is at 2: a last start of 1 finds nothing, while 2 finds [2,5). A last
// start beyond the text is cut to its length, but a first start beyond it finds nothing, even for
// `a*`, which could match empty. Moving `from` does not cut off the text before it: look-behinds
// and word boundaries still see the unit at 0, and `^` still holds only there.
const SearchCase SEARCH_CASES[] = {
    { "start_before_max_start", u"b+", u"aabbb", 0, 1, false, {} },
    { "match_may_end_past_max_start", u"b+", u"aabbb", 0, 2, true, { 2, 5 } },
    { "max_start_is_clamped", u"b+", u"aabbb", 3, UINT32_MAX, true, { 3, 5 } },
    { "from_past_the_end", u"a*", u"aa", 3, 3, false, {} },
    { "empty_match_at_the_end", u"a*", u"aa", 2, 2, true, { 2, 2 } },
    { "look_behind_sees_before_from", u"(?<=a)b", u"ab", 1, 2, true, { 1, 2 } },
    { "word_boundary_sees_before_from", u"\\bb", u"ab", 1, 2, false, {} },
    { "line_start_only_at_zero", u"^a", u"aa", 1, 2, false, {} },
    { "skipping_to_a_start_unit_respects_max_start", u"c", u"aaac", 0, 2, false, {} },
    { "class_start_units", u"[xy]z", u"aaxyz", 0, 5, true, { 3, 5 } },
    { "case_group_start_units", u"(?:b|B)c", u"aBc", 0, 3, true, { 1, 3 } },
};

INSTANTIATE_TEST_SUITE_P(Range, BacktrackerSearch, testing::ValuesIn(SEARCH_CASES),
                         [](const testing::TestParamInfo<SearchCase>& p) { return std::string(p.param.name); });

// Both texts have two units, so the length alone does not tell them apart.
TEST(Backtracker, ScratchServesAnotherTextAfterwards)
{
    // The first text leaves failed states behind; they must not carry over to a different text.
    auto program = compileSource(u"a(?=b)", false);
    ASSERT_TRUE(program);
    auto scratch = makeScratch(*program);
    Span match;
    Budget budget;
    const std::u16string first = u"aa";
    const std::u16string second = u"ab";
    // The `a` at 0 matches, then the look-ahead fails at 1, where `b` is wanted and `a` stands. In
    // the second text the same state at 1 succeeds, so remembering it as failed would hide the
    // match [0,1).
    EXPECT_EQ(searchBacktracking(*program, first, 0, 2, match, budget, *scratch), SearchOutcome::NotFound);
    EXPECT_EQ(searchBacktracking(*program, second, 0, 2, match, budget, *scratch), SearchOutcome::Found);
    EXPECT_EQ(match, (Span { 0, 1 }));
}

// Global iteration only moves forward, so going back with a used scratch needs a test of its own.
TEST(Backtracker, ScratchServesAnEarlierStartAfterwards)
{
    auto program = compileSource(u"a(?=b)|c", false);
    ASSERT_TRUE(program);
    auto scratch = makeScratch(*program);
    Span match;
    Budget budget;
    const std::u16string text = u"abcab";
    // Starting at 2 finds the `c` at once, giving [2,3). The next search starts before that point
    // and must find the `a` at 0, which is followed by `b`, as if the scratch were new.
    EXPECT_EQ(searchBacktracking(*program, text, 2, 5, match, budget, *scratch), SearchOutcome::Found);
    EXPECT_EQ(match, (Span { 2, 3 }));
    EXPECT_EQ(searchBacktracking(*program, text, 0, 5, match, budget, *scratch), SearchOutcome::Found);
    EXPECT_EQ(match, (Span { 0, 1 }));
}

TEST(Backtracker, LargeProgramOverLongTextRunsWithoutVisitedSets)
{
    // Visited sets for this program over this text would pass their memory cap; the search runs
    // without them and still answers.
    auto program = compileSource(u"[ab]{0,30000}c", false);
    ASSERT_TRUE(program);
    // Each `c` is a match by itself with zero repetitions, which gives 10000 spans of one unit.
    // The closing `ab` adds none, because no `c` follows it. With up to 30000 repetitions and
    // 10002 units, there are about 300 million pairs of repetition and position.
    const std::u16string text = std::u16string(10000, u'c') + u"ab";
    const Iteration result = iterate(*program, text);
    // Asserted and not just expected, because back() on an empty list is undefined.
    ASSERT_EQ(result.spans.size(), 10000u);
    EXPECT_EQ(result.spans.back(), (Span { 9999, 10000 }));
}

struct SizeCase
{
    const char* name;
    std::u16string_view pattern;
    // True when the pattern compiles, false when it must be turned down as too large.
    bool fits;
};

class BacktrackerSize : public testing::TestWithParam<SizeCase>
{
};

// The limit applies when the program is compiled, not when the pattern is parsed: a parse error
// would already fail the test inside the helper. A rejected pattern gives a null program together
// with PatternTooLarge, and an accepted one leaves the error at None.
TEST_P(BacktrackerSize, ExpandedRepetitionIsLimited)
{
    const SizeCase& c = GetParam();
    ParseError error;
    auto program = compileSource(c.pattern, false, &error);
    EXPECT_EQ(program != nullptr, c.fits);
    EXPECT_EQ(error.code, c.fits ? ParseErrorCode::None : ParseErrorCode::PatternTooLarge);
    // Holds for accepted patterns too, so an empty pattern cannot be added to the table: no offset
    // is below a size of 0.
    EXPECT_LT(error.offset, c.pattern.size());
}

// Counts multiply when nested and add up in sequence: 1000 times 1000 makes a million copies, and
// two runs of 100000 make 200000, both too many, while a single run of 150000 fits. An open upper
// bound is not expanded, so `{2,}` stays small. Repeating nothing costs nothing, although the
// three nested counts multiply to 10^15; a check on the counts alone would wrongly refuse that
// pattern.
const SizeCase SIZE_CASES[] = {
    { "large_count", u"a{150000}", true },
    { "count_of_a_count", u"(?:a{1000}){1000}", false },
    { "two_large_counts", u"a{100000}b{100000}", false },
    { "large_bounded_range", u"a{0,250000}", false },
    { "large_count_in_a_look_behind", u"(?<=a{250000})b", false },
    { "unbounded_count_is_small", u"(?:a{2,}){2,}", true },
    { "counts_of_nothing_are_nothing", u"(?:(?:(?:){100000}){100000}){100000}", true },
};

INSTANTIATE_TEST_SUITE_P(Limits, BacktrackerSize, testing::ValuesIn(SIZE_CASES),
                         [](const testing::TestParamInfo<SizeCase>& p) { return std::string(p.param.name); });

} // namespace
