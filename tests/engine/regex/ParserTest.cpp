#include "engine/regex/Parser.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvane::regex;

namespace {

struct TreeCase
{
    const char16_t* pattern;
    const char* tree;
};

class ParserTree : public testing::TestWithParam<TreeCase>
{
};

TEST_P(ParserTree, ParsesTo)
{
    const auto& c = GetParam();
    ParseResult result = parse(c.pattern);
    ASSERT_TRUE(result.ok()) << describe(result.error.code) << " at " << result.error.offset;
    EXPECT_EQ(dump(*result.ast.root), c.tree);
}

// What the tree says is what JavaScript's RegExp (without the u flag) means by the source.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Dialect, ParserTree,
    testing::Values(
        TreeCase { u"abc", "cat(lit(a) lit(b) lit(c))" },
        TreeCase { u"", "empty" },
        TreeCase { u"a|", "alt(lit(a) empty)" },
        TreeCase { u"a*?b+c?", "cat(rep{0,inf,lazy}(lit(a)) rep{1,inf,greedy}(lit(b)) rep{0,1,greedy}(lit(c)))" },
        TreeCase { u"a{2}b{2,}c{2,5}?", "cat(rep{2,2,greedy}(lit(a)) rep{2,inf,greedy}(lit(b)) rep{2,5,lazy}(lit(c)))" },
        // A brace that cannot start a quantifier is a literal, as are ] and }.
        TreeCase { u"a{1", "cat(lit(a) lit({) lit(1))" },
        TreeCase { u"a{,5}", "cat(lit(a) lit({) lit(,) lit(5) lit(}))" },
        TreeCase { u"]}", "cat(lit(\\u005D) lit(}))" },
        // `.` excludes the four line terminators; [^] takes everything, [] nothing.
        TreeCase { u".", "nclass[\\u000A\\u000D\\u2028-\\u2029]" },
        TreeCase { u"[^]", "nclass[]" },
        TreeCase { u"[]", "class[]" },
        TreeCase { u"\\s", "class[\\u0009-\\u000D\\u0020\\u00A0\\u1680\\u2000-\\u200A\\u2028-\\u2029\\u202F\\u205F\\u3000\\uFEFF]" },
        TreeCase { u"\\d\\w", "cat(class[0-9] class[0-9A-Z_a-z])" },
        TreeCase { u"[\\d-z]", "class[\\u002D0-9z]" },
        TreeCase { u"[a-c-e]", "class[\\u002Da-ce]" },
        TreeCase { u"[\\b\\B]", "class[\\u0008B]" },
        // Escapes.
        TreeCase { u"\\u0041\\x41\\u{2}", "cat(lit(A) lit(A) rep{2,2,greedy}(lit(u)))" },
        TreeCase { u"\\x4\\u12", "cat(lit(x) lit(4) lit(u) lit(1) lit(2))" },
        TreeCase { u"\\e\\p\\-\\/", "cat(lit(e) lit(p) lit(\\u002D) lit(/))" },
        TreeCase { u"\\cJ\\c1", "cat(lit(\\u000A) lit(\\u005C) lit(c) lit(1))" },
        TreeCase { u"[\\c1\\c_]", "class[\\u0011\\u001F]" },
        TreeCase { u"[\\c]", "class[\\u005Cc]" },
        TreeCase { u"\\0\\08\\012\\377\\400", "cat(lit(\\u0000) lit(\\u0000) lit(8) lit(\\u000A) lit(\\u00FF) lit(\\u0020) lit(0))" },
        // A decimal escape is a back-reference only when there are that many groups.
        TreeCase { u"\\1(a)", "cat(backref1 cap1(lit(a)))" },
        TreeCase { u"(a)\\2\\8", "cat(cap1(lit(a)) lit(\\u0002) lit(8))" },
        TreeCase { u"(a)\\18", "cat(cap1(lit(a)) lit(\\u0001) lit(8))" },
        TreeCase { u"[\\1]", "class[\\u0001]" },
        // \k names a group only in a pattern that has named groups.
        TreeCase { u"\\k", "lit(k)" },
        TreeCase { u"\\k<a>(?<a>x)", "cat(backref1 cap1(lit(x)))" },
        TreeCase { u"(?<a\\u0062>x)\\k<ab>", "cat(cap1(lit(x)) backref1)" },
        TreeCase { u"(?<\\u{61}>x)\\k<a>", "cat(cap1(lit(x)) backref1)" },
        TreeCase { u"(?<\\ud835\\udc9c>x)\\k<\U0001D49C>", "cat(cap1(lit(x)) backref1)" },
        // Groups and assertions.
        TreeCase { u"(?:a)(b)", "cat(group(lit(a)) cap1(lit(b)))" },
        TreeCase { u"^a$\\b\\B", "cat(bol lit(a) eol wordb nwordb)" },
        TreeCase { u"(?<=a)(?<!b)(?=c)(?!d)",
            "cat(lookbehind(lit(a)) nlookbehind(lit(b)) lookahead(lit(c)) nlookahead(lit(d)))" },
        // A quantified lookahead is tested once, or not at all when it may repeat zero times.
        TreeCase { u"(?=a)*b", "cat(empty lit(b))" },
        TreeCase { u"(?=a){2}b", "cat(lookahead(lit(a)) lit(b))" },
        // Lone surrogates are ordinary code units.
        TreeCase { u"\xD800[\xDC00]", "cat(lit(\\uD800) class[\\uDC00])" }));
// clang-format on

struct ErrorCase
{
    const char16_t* pattern;
    ParseErrorCode code;
    uint32_t offset;
};

class ParserError : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(ParserError, Rejects)
{
    const auto& c = GetParam();
    ParseResult result = parse(c.pattern);
    EXPECT_EQ(result.error.code, c.code) << describe(result.error.code);
    EXPECT_EQ(result.error.offset, c.offset);
}

// Each of these is a SyntaxError for JavaScript's RegExp.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Dialect, ParserError,
    testing::Values(ErrorCase { u"(?P<n>a)", ParseErrorCode::InvalidGroup, 0 },
        ErrorCase { u"x(?i)", ParseErrorCode::InvalidGroup, 1 },
        ErrorCase { u"(?i:a)", ParseErrorCode::InvalidGroup, 0 },
        ErrorCase { u"a++", ParseErrorCode::NothingToRepeat, 2 },
        ErrorCase { u"a**", ParseErrorCode::NothingToRepeat, 2 },
        ErrorCase { u"a{2}{3}", ParseErrorCode::NothingToRepeat, 4 },
        ErrorCase { u"*a", ParseErrorCode::NothingToRepeat, 0 },
        ErrorCase { u"a|?", ParseErrorCode::NothingToRepeat, 2 },
        ErrorCase { u"{1}", ParseErrorCode::NothingToRepeat, 0 },
        ErrorCase { u"^*", ParseErrorCode::NothingToRepeat, 1 },
        ErrorCase { u"\\b+", ParseErrorCode::NothingToRepeat, 2 },
        ErrorCase { u"(?<=a)*", ParseErrorCode::NothingToRepeat, 6 },
        ErrorCase { u"(?=a)*+", ParseErrorCode::NothingToRepeat, 6 },
        ErrorCase { u"x{2,1}", ParseErrorCode::QuantifierOutOfOrder, 1 },
        ErrorCase { u"[z-a]", ParseErrorCode::RangeOutOfOrder, 1 },
        ErrorCase { u"ab\\", ParseErrorCode::TrailingBackslash, 2 },
        ErrorCase { u"[a\\", ParseErrorCode::TrailingBackslash, 2 },
        ErrorCase { u"(a", ParseErrorCode::UnterminatedGroup, 0 },
        ErrorCase { u"(?:a(?=b)", ParseErrorCode::UnterminatedGroup, 0 },
        ErrorCase { u"a)", ParseErrorCode::UnmatchedParenthesis, 1 },
        ErrorCase { u"[a", ParseErrorCode::UnterminatedClass, 0 },
        ErrorCase { u"(?<1a>x)", ParseErrorCode::InvalidGroupName, 3 },
        ErrorCase { u"(?<\u200Cx>y)", ParseErrorCode::InvalidGroupName, 3 },
        ErrorCase { u"(?<a>x)(?<a>y)", ParseErrorCode::DuplicateGroupName, 7 },
        ErrorCase { u"(?<a>x)\\k<b>", ParseErrorCode::InvalidNamedReference, 7 },
        ErrorCase { u"(?<a>x)\\k", ParseErrorCode::InvalidEscape, 7 }));
// clang-format on

TEST(Parser, CountsCapturesAndBackReferences)
{
    ParseResult result = parse(u"(a)(?:b)(?<n>c)\\k<n>");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.ast.captureCount, 2u);
    EXPECT_TRUE(result.ast.hasBackReferences);
}

TEST(Parser, RefusesNestingBeyondItsLimit)
{
    std::u16string deep(MAX_NESTING + 10, u'(');
    deep += u"a";
    deep += std::u16string(MAX_NESTING + 10, u')');
    EXPECT_EQ(parse(deep).error.code, ParseErrorCode::PatternTooLarge);
}

} // namespace
