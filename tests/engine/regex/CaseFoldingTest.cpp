#include "engine/regex/CaseFolding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace corvane::regex;

namespace {

std::string show(const CodeUnitSet& set)
{
    std::string out;
    char buffer[16];
    for (const auto& r : set.ranges()) {
        std::snprintf(buffer, sizeof buffer, r.lo == r.hi ? "%04X " : "%04X-", unsigned(r.lo));
        out += buffer;
        if (r.lo != r.hi) {
            std::snprintf(buffer, sizeof buffer, "%04X ", unsigned(r.hi));
            out += buffer;
        }
    }
    return out;
}

CodeUnitSet setOf(std::initializer_list<char16_t> units)
{
    CodeUnitSet set;
    for (char16_t u : units)
        set.add(u);
    return set;
}

struct GroupCase
{
    const char* name;
    char16_t unit;
    char16_t canonical;
    std::vector<char16_t> group;
};

class CaseGroup : public testing::TestWithParam<GroupCase>
{
};

TEST_P(CaseGroup, MatchesJavaScript)
{
    const GroupCase& c = GetParam();
    EXPECT_EQ(canonicalize(c.unit), c.canonical);
    CodeUnitSet expected;
    for (char16_t u : c.group)
        expected.add(u);
    EXPECT_EQ(show(caseGroup(c.unit)), show(expected));
    // Every member of a group has that same group.
    for (char16_t u : c.group)
        EXPECT_EQ(show(caseGroup(u)), show(expected)) << "member " << unsigned(u);
}

// Groups are what /x/i matches in node (no u flag).
const GroupCase GROUP_CASES[] = {
    { "ascii_letter", u'a', u'A', { u'A', u'a' } },
    { "ascii_digit", u'7', u'7', { u'7' } },
    { "e_acute", 0x00E9, 0x00C9, { 0x00C9, 0x00E9 } },
    { "k_excludes_kelvin_sign", u'k', u'K', { u'K', u'k' } },
    { "kelvin_sign_alone", 0x212A, 0x212A, { 0x212A } },
    { "s_excludes_long_s", u's', u'S', { u'S', u's' } },
    { "long_s_alone", 0x017F, 0x017F, { 0x017F } },
    { "sharp_s_alone", 0x00DF, 0x00DF, { 0x00DF } },
    { "capital_sharp_s_alone", 0x1E9E, 0x1E9E, { 0x1E9E } },
    { "dotless_i_alone", 0x0131, 0x0131, { 0x0131 } },
    { "dotted_capital_i_alone", 0x0130, 0x0130, { 0x0130 } },
    { "sigma_forms", 0x03C2, 0x03A3, { 0x03A3, 0x03C2, 0x03C3 } },
    { "titlecase_dz", 0x01C5, 0x01C4, { 0x01C4, 0x01C5, 0x01C6 } },
    { "micro_sign_joins_mu", 0x00B5, 0x039C, { 0x00B5, 0x039C, 0x03BC } },
    { "y_diaeresis_maps_outside_latin1", 0x00FF, 0x0178, { 0x00FF, 0x0178 } },
    { "greek_iota_forms", 0x1FBE, 0x0399, { 0x0345, 0x0399, 0x03B9, 0x1FBE } },
    { "cyrillic_te_forms", 0x1C84, 0x0422, { 0x0422, 0x0442, 0x1C84, 0x1C85 } },
    { "cherokee_small_letter", 0xAB70, 0x13A0, { 0x13A0, 0xAB70 } },
    { "fullwidth_letter", 0xFF41, 0xFF21, { 0xFF21, 0xFF41 } },
    { "lone_high_surrogate", 0xD83D, 0xD83D, { 0xD83D } },
    { "lone_low_surrogate", 0xDE00, 0xDE00, { 0xDE00 } },
    { "last_unit", 0xFFFF, 0xFFFF, { 0xFFFF } },
};

INSTANTIATE_TEST_SUITE_P(JavaScript, CaseGroup, testing::ValuesIn(GROUP_CASES),
                         [](const testing::TestParamInfo<GroupCase>& p) { return std::string(p.param.name); });

struct ClosureCase
{
    const char* name;
    CodeUnitSet set;
    CodeUnitSet closure;
};

class CaseClosure : public testing::TestWithParam<ClosureCase>
{
};

TEST_P(CaseClosure, AddsEveryCaseVariant)
{
    const ClosureCase& c = GetParam();
    EXPECT_EQ(show(caseClosure(c.set)), show(c.closure));
}

CodeUnitSet withUnits(CodeUnitSet set, std::initializer_list<char16_t> units)
{
    for (char16_t u : units)
        set.add(u);
    return set;
}

CodeUnitSet asciiLetters()
{
    CodeUnitSet set = CodeUnitSet::range(u'A', u'Z');
    set.add(u'a', u'z');
    return set;
}

const ClosureCase CLOSURE_CASES[] = {
    { "empty", CodeUnitSet(), CodeUnitSet() },
    { "lower_ascii_range", CodeUnitSet::range(u'a', u'z'), asciiLetters() },
    { "word_units_gain_nothing_outside_ascii", CodeUnitSet::wordUnits(), CodeUnitSet::wordUnits() },
    { "kelvin_sign_alone", CodeUnitSet::of(0x212A), CodeUnitSet::of(0x212A) },
    { "sigma", CodeUnitSet::of(0x03C3), setOf({ 0x03A3, 0x03C2, 0x03C3 }) },
    { "upper_and_lower_e_acute", setOf({ 0x00C9, 0x00E9 }), setOf({ 0x00C9, 0x00E9 }) },
    { "digits_and_surrogates_unchanged", withUnits(CodeUnitSet::range(0xD800, 0xDFFF), { u'0', u'9' }),
      withUnits(CodeUnitSet::range(0xD800, 0xDFFF), { u'0', u'9' }) },
    { "all_stays_all", CodeUnitSet::all(), CodeUnitSet::all() },
    { "mu_brings_micro_sign", CodeUnitSet::of(0x03BC), setOf({ 0x00B5, 0x039C, 0x03BC }) },
};

INSTANTIATE_TEST_SUITE_P(JavaScript, CaseClosure, testing::ValuesIn(CLOSURE_CASES),
                         [](const testing::TestParamInfo<ClosureCase>& p) { return std::string(p.param.name); });

TEST(CaseClosure, EqualsTheUnionOfTheMembersGroups)
{
    // Cyrillic, Greek and Latin Extended ranges, where groups of three and four live.
    CodeUnitSet set = CodeUnitSet::range(0x0370, 0x0450);
    set.add(0x1C80, 0x1C88);
    set.add(0x0100, 0x0180);
    CodeUnitSet expected;
    for (const auto& r : set.ranges()) {
        for (uint32_t u = r.lo; u <= r.hi; ++u)
            expected.add(caseGroup(static_cast<char16_t>(u)));
    }
    EXPECT_EQ(show(caseClosure(set)), show(expected));
}

TEST(Canonicalize, IsIdempotent)
{
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        const char16_t c = canonicalize(static_cast<char16_t>(u));
        ASSERT_EQ(canonicalize(c), c) << "U+" << std::hex << u;
        // A non-ASCII unit never folds onto ASCII.
        if (u >= 128) {
            ASSERT_GE(c, 128u) << "U+" << std::hex << u;
        }
    }
}

// Every code unit's group against what node's RegExp matches case-insensitively. Node is a test
// dependency (scripts/setup); a machine without it skips this check.
TEST(CaseGroup, EveryUnitMatchesNode)
{
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "case-groups.js").string();
    FILE* pipe = popen(("node '" + script + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    if (status != 0 && output.empty())
        GTEST_SKIP() << "node is not available";
    ASSERT_EQ(status, 0);

    // Units node lists have the group it lists; every other unit is alone.
    std::vector<std::string> expected(0x10000);
    std::istringstream lines(output);
    std::string line;
    size_t listed = 0;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        const unsigned long unit = std::stoul(line.substr(0, colon), nullptr, 16);
        ASSERT_LT(unit, 0x10000u);
        CodeUnitSet group;
        std::istringstream members(line.substr(colon + 1));
        std::string member;
        while (members >> member)
            group.add(static_cast<char16_t>(std::stoul(member, nullptr, 16)));
        expected[unit] = show(group);
        ++listed;
    }
    EXPECT_GT(listed, 2000u);
    size_t mismatches = 0;
    for (uint32_t u = 0; u <= 0xFFFF && mismatches < 20; ++u) {
        const char16_t unit = static_cast<char16_t>(u);
        const std::string want = expected[u].empty() ? show(CodeUnitSet::of(unit)) : expected[u];
        const std::string got = show(caseGroup(unit));
        if (got != want) {
            ++mismatches;
            ADD_FAILURE() << "U+" << std::hex << u << ": caseGroup " << got << ", node " << want
                          << " (regenerate with scripts/gen-case-folding.js?)";
        }
    }
}

} // namespace
