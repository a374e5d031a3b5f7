// Rules, allowlist, severities and the overall action of Detector::scan, and its other operations.

#include "engine/detect/DetectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using records::Action;
using records::ActionValue;
using records::AllowlistEntry;
using records::Category;
using records::CategoryValue;
using records::DetectionMatch;
using records::MatchType;
using records::MatchTypeValue;
using records::Rule;
using records::ScanResult;
using records::Severity;
using records::SeverityValue;
using testing::rule;
using testing::scanWith;

// ---- isAllowlisted -------------------------------------------------------------------------------

struct AllowlistCase
{
    const char* name;
    std::vector<AllowlistEntry> allowlist;
    std::u16string_view matchedText;
    bool accepted;
};

class IsAllowlistedTest : public ::testing::TestWithParam<AllowlistCase>
{
};

TEST_P(IsAllowlistedTest, Accepts)
{
    const AllowlistCase& c = GetParam();
    detect::Detector detector({}, c.allowlist);
    EXPECT_EQ(detector.isAllowlisted(c.matchedText), c.accepted);
}

const AllowlistCase ALLOWLIST_CASES[] = {
    { "empty_allowlist", {}, u"a@b.io", false },
    { "exact_equal", { { u"a@b.io", MatchType::EXACT } }, u"a@b.io", true },
    { "exact_other_case", { { u"A@B.IO", MatchType::EXACT } }, u"a@b.io", false },
    { "exact_substring", { { u"b.io", MatchType::EXACT } }, u"a@b.io", false },
    { "contains_substring", { { u"@b.", MatchType::CONTAINS } }, u"a@b.io", true },
    { "contains_other_case", { { u"@B.", MatchType::CONTAINS } }, u"a@b.io", false },
    { "contains_empty_pattern", { { u"", MatchType::CONTAINS } }, u"anything", true },
    { "exact_empty_pattern_on_text", { { u"", MatchType::EXACT } }, u"x", false },
    { "regex_is_a_search", { { u"b\\.i", MatchType::REGEX } }, u"a@b.io", true },
    { "regex_ignores_case", { { u"^A@B\\.IO$", MatchType::REGEX } }, u"a@b.io", true },
    { "regex_not_found", { { u"^b", MatchType::REGEX } }, u"a@b.io", false },
    { "regex_fails_to_compile", { { u"[", MatchType::REGEX } }, u"[", false },
    { "regex_empty_pattern_matches", { { u"", MatchType::REGEX } }, u"a@b.io", true },
    { "unknown_match_type", { { u"a@b.io", MatchTypeValue::fromText(u"PREFIX") } }, u"a@b.io", false },
    { "match_type_in_lower_case", { { u"a@b.io", MatchTypeValue::fromText(u"exact") } }, u"a@b.io", false },
    { "missing_match_type", { { u"a@b.io", MatchTypeValue {} } }, u"a@b.io", false },
    { "later_entry_accepts",
      { { u"[", MatchType::REGEX }, { u"zzz", MatchType::EXACT }, { u"b.io", MatchType::CONTAINS } },
      u"a@b.io",
      true },
};

INSTANTIATE_TEST_SUITE_P(Detector, IsAllowlistedTest, ::testing::ValuesIn(ALLOWLIST_CASES),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DetectorTest, AllowlistComparesTheMatchNotTheWholeText)
{
    const ScanResult result = scanWith(records::DEFAULT_RULES, u"mail x a@b.io", { { u"^mail", MatchType::REGEX } });
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].matches.size(), 1u);
}

TEST(DetectorTest, AllowlistAppliesToCustomMatchesToo)
{
    const std::vector<Rule> rules { rule(Category::CUSTOM, Severity::LOW, Action::WARN, u"ticket-\\d+") };
    const ScanResult result = scanWith(rules, u"ticket-1 ticket-22", { { u"ticket-1", MatchType::EXACT } });
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].matches,
              (std::vector<DetectionMatch> { { u"ticket-22", 9, 18, u"[REDACTED_CUSTOM]" } }));
}

TEST(DetectorTest, RegexEntryThatRunsOutOfItsLimitsDoesNotAcceptAndLaterEntriesStillApply)
{
    // Forty x's not followed by the y that comes later give (x+x+)+y far more ways to fail than an
    // evaluation may try.
    const std::u16string hostile = u"(x+x+)+y";
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"a" + std::u16string(40, u'x') + u"@mail.yz b@c.io ";
    const ScanResult result
        = scanWith(records::DEFAULT_RULES, text, { { hostile, MatchType::REGEX }, { u"b@c.io", MatchType::EXACT } });
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].matches.size(), 20u);
    for (const DetectionMatch& match : result.detections[0].matches)
        EXPECT_EQ(match.text.size(), 49u);

    detect::Detector detector({}, { { hostile, MatchType::REGEX } });
    EXPECT_FALSE(detector.isAllowlisted(u"a" + std::u16string(40, u'x') + u"@mail.yz"));
    EXPECT_TRUE(detector.isAllowlisted(u"xxxy"));
}

TEST(DetectorTest, RegexEntryGivesRepeatedMatchesTheSameAnswer)
{
    // Short matches, repeated and interleaved: the entry is asked once per distinct text.
    std::u16string text;
    std::vector<std::u16string> expected;
    for (int i = 0; i < 200; ++i) {
        const std::string digits = std::to_string(54000 + i);
        const std::u16string zip(digits.begin(), digits.end());
        text += u"12345 90210 " + zip + u" 90210 ";
        expected.insert(expected.end(), { u"12345", zip });
    }
    const ScanResult result = scanWith(records::DEFAULT_RULES, text, { { u"^9", MatchType::REGEX } });
    ASSERT_EQ(result.detections.size(), 1u);
    std::vector<std::u16string> reported;
    for (const DetectionMatch& match : result.detections[0].matches)
        reported.push_back(match.text);
    EXPECT_EQ(reported, expected);
}

// ---- severities and the overall action -----------------------------------------------------------

struct OverallCase
{
    const char* name;
    std::vector<Rule> rules;
    std::u16string_view text;
    ActionValue overall;
    std::vector<SeverityValue> severities; // of the detections, in order
};

class OverallActionTest : public ::testing::TestWithParam<OverallCase>
{
};

TEST_P(OverallActionTest, Decides)
{
    const OverallCase& c = GetParam();
    const ScanResult result = scanWith(c.rules, c.text);
    std::vector<SeverityValue> severities;
    for (const auto& detection : result.detections)
        severities.push_back(detection.severity);
    EXPECT_EQ(severities, c.severities);
    EXPECT_EQ(result.overallAction, c.overall);
    EXPECT_EQ(result.hasDetections, !c.severities.empty());
}

const auto URGENT = SeverityValue::fromText(u"URGENT");
const auto QUARANTINE = ActionValue::fromText(u"QUARANTINE");

const OverallCase OVERALL_CASES[] = {
    { "strictly_higher_rank_takes_over",
      { rule(Category::EMAIL, Severity::HIGH, Action::WARN),
        rule(Category::ID_NUMBER, Severity::CRITICAL, Action::BLOCK) },
      u"a@b.io 123-45-6789",
      Action::BLOCK,
      { Severity::HIGH, Severity::CRITICAL } },
    { "equal_rank_keeps_the_earlier_detection",
      { rule(Category::EMAIL, Severity::HIGH, Action::WARN), rule(Category::ID_NUMBER, Severity::HIGH, Action::BLOCK) },
      u"a@b.io 123-45-6789",
      Action::WARN,
      { Severity::HIGH, Severity::HIGH } },
    { "lower_rank_later_changes_nothing",
      { rule(Category::EMAIL, Severity::MEDIUM, Action::WARN),
        rule(Category::ID_NUMBER, Severity::LOW, Action::SANITIZE) },
      u"123-45-6789 a@b.io",
      Action::WARN,
      { Severity::MEDIUM, Severity::LOW } },
    { "severity_outside_the_vocabulary_is_carried_and_has_no_rank",
      { rule(Category::EMAIL, URGENT, Action::BLOCK) },
      u"a@b.io",
      Action::ALLOW,
      { URGENT } },
    { "severity_in_lower_case_has_no_rank",
      { rule(Category::EMAIL, SeverityValue::fromText(u"critical"), Action::BLOCK) },
      u"a@b.io",
      Action::ALLOW,
      { SeverityValue::fromText(u"critical") } },
    { "empty_severity_counts_as_absent",
      { rule(Category::ID_NUMBER, SeverityValue::fromText(u""), Action::BLOCK) },
      u"123-45-6789",
      Action::BLOCK,
      { Severity::CRITICAL } },
    { "action_outside_the_vocabulary_is_carried",
      { rule(Category::EMAIL, Severity::LOW, QUARANTINE) },
      u"a@b.io",
      QUARANTINE,
      { Severity::LOW } },
    { "custom_pattern_without_severity_is_high_and_outranks_medium",
      { rule(Category::EMAIL, Severity::MEDIUM, Action::WARN),
        rule(Category::CUSTOM, std::nullopt, Action::SANITIZE, u"secret-\\d") },
      u"a@b.io secret-1",
      Action::SANITIZE,
      { Severity::MEDIUM, Severity::HIGH } },
    { "custom_pattern_ties_with_an_earlier_built_in",
      { rule(Category::EMAIL, Severity::HIGH, Action::WARN),
        rule(Category::CUSTOM, std::nullopt, Action::SANITIZE, u"secret-\\d") },
      u"a@b.io secret-1",
      Action::WARN,
      { Severity::HIGH, Severity::HIGH } },
    { "disabled_rules_take_no_part",
      { rule(Category::EMAIL, Severity::CRITICAL, Action::BLOCK, u"a", false) },
      u"a@b.io",
      Action::ALLOW,
      {} },
    { "category_in_lower_case_governs_no_row",
      { rule(CategoryValue::fromText(u"email"), Severity::CRITICAL, Action::BLOCK) },
      u"a@b.io",
      Action::ALLOW,
      {} },
};

INSTANTIATE_TEST_SUITE_P(Detector, OverallActionTest, ::testing::ValuesIn(OVERALL_CASES),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- custom patterns -----------------------------------------------------------------------------

TEST(DetectorTest, DetectionsComeInCatalogueOrderThenRuleOrder)
{
    const std::vector<Rule> rules {
        rule(Category::CUSTOM, Severity::LOW, Action::WARN, u"beta"),
        rule(Category::ID_NUMBER, Severity::HIGH, Action::WARN),
        rule(Category::SOURCE_CODE, Severity::LOW, Action::WARN, u"alpha"),
        rule(Category::EMAIL, Severity::LOW, Action::ALLOW),
    };
    const ScanResult result = scanWith(rules, u"alpha beta a@b.io 123-45-6789");
    ASSERT_EQ(result.detections.size(), 4u);
    EXPECT_EQ(result.detections[0].category, Category::EMAIL);
    EXPECT_EQ(result.detections[1].category, Category::ID_NUMBER);
    EXPECT_EQ(result.detections[2].description, u"Custom pattern match for CUSTOM");
    EXPECT_EQ(result.detections[3].description, u"Custom pattern match for SOURCE_CODE");
    EXPECT_EQ(result.detections[3].matches,
              (std::vector<DetectionMatch> { { u"alpha", 0, 5, u"[REDACTED_SOURCE_CODE]" } }));
}

TEST(DetectorTest, CustomPatternThatFailsToCompileContributesNothing)
{
    const std::vector<Rule> rules {
        rule(Category::CUSTOM, Severity::CRITICAL, Action::BLOCK, u"a{2,1}"),
        rule(Category::CUSTOM, Severity::CRITICAL, Action::BLOCK, u"(?<name"),
        rule(Category::EMAIL, Severity::LOW, Action::ALLOW, u"b\\.io"),
    };
    const ScanResult result = scanWith(rules, u"aaa a@b.io");
    ASSERT_EQ(result.detections.size(), 2u);
    EXPECT_EQ(result.detections[0].description, u"Email address detected");
    EXPECT_EQ(result.detections[1].description, u"Custom pattern match for EMAIL");
    EXPECT_EQ(result.overallAction, Action::ALLOW);
}

TEST(DetectorTest, HostileCustomPatternNeverBreaksTheScan)
{
    // The literals the patterns need do occur, after the run, so only the evaluation limits stop them.
    const std::u16string text = std::u16string(20000, u'x') + u" a@b.io yz";
    const std::vector<Rule> rules {
        rule(Category::CUSTOM, Severity::CRITICAL, Action::BLOCK, u"(x+x+)+y"),
        rule(Category::CUSTOM, Severity::CRITICAL, Action::BLOCK, u"(.*x){12}z"),
        rule(Category::EMAIL, Severity::LOW, Action::ALLOW),
    };
    const ScanResult result = scanWith(rules, text);
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].category, Category::EMAIL);
    EXPECT_EQ(result.overallAction, Action::ALLOW);
}

TEST(DetectorTest, CustomRuleOfAnUnknownCategoryNamesItInMarkerAndDescription)
{
    const ScanResult result
        = scanWith({ rule(CategoryValue::fromText(u"PROJECT"), std::nullopt, Action::WARN, u"zeus") }, u"Zeus!");
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].category, CategoryValue::fromText(u"PROJECT"));
    EXPECT_EQ(result.detections[0].description, u"Custom pattern match for PROJECT");
    EXPECT_EQ(result.sanitizedText, u"[REDACTED_PROJECT]!");
}

// ---- other operations ----------------------------------------------------------------------------

TEST(DetectorTest, FindMatchesReturnsEveryMatchWithTheRowMarkerAndIgnoresTheAllowlist)
{
    const detect::Detector detector(records::DEFAULT_RULES, { { u"", MatchType::CONTAINS } });
    const auto matches = detector.findMatches(u"x@y.io and p@q.org", testing::row(20));
    EXPECT_EQ(matches,
              (std::vector<DetectionMatch> {
                  { u"x@y.io", 0, 6, u"[REDACTED_EMAIL]" },
                  { u"p@q.org", 11, 18, u"[REDACTED_EMAIL]" },
              }));
}

TEST(DetectorTest, UpdatesReplaceTheListsForLaterScans)
{
    detect::Detector detector({}, {});
    EXPECT_FALSE(detector.scan(u"a@b.io").hasDetections);

    detector.updateRules(records::DEFAULT_RULES);
    EXPECT_TRUE(detector.scan(u"a@b.io").hasDetections);

    detector.updateAllowlist({ { u"a@b.io", MatchType::EXACT } });
    EXPECT_FALSE(detector.scan(u"a@b.io").hasDetections);

    detector.updateRules({ rule(Category::CUSTOM, Severity::LOW, Action::WARN, u"b\\.") });
    detector.updateAllowlist({});
    const ScanResult result = detector.scan(u"a@b.io");
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].category, Category::CUSTOM);
    EXPECT_EQ(detector.rules().size(), 1u);
    EXPECT_TRUE(detector.allowlist().empty());
}

TEST(DetectorTest, ScansAreRepeatableAndIndependent)
{
    detect::Detector detector(records::DEFAULT_RULES, { { u"^x", MatchType::REGEX } });
    const std::u16string first = u"x@b.io y@b.io 123-45-6789 AKIAIOSFODNN7EXAMPLE";
    const ScanResult once = detector.scan(first);
    detector.scan(u"something else entirely: +442071838750");
    EXPECT_EQ(detector.scan(first), once);
    EXPECT_EQ(detect::Detector(records::DEFAULT_RULES, { { u"^x", MatchType::REGEX } }).scan(first), once);
}

TEST(DetectorTest, SanitizeOperationMatchesTheScanResult)
{
    detect::Detector detector(records::DEFAULT_RULES, {});
    const std::u16string text = u"mail a@b.io, card 5500000000000004";
    const ScanResult result = detector.scan(text);
    ASSERT_TRUE(result.sanitizedText.has_value());
    EXPECT_EQ(detector.sanitize(text, result.detections), *result.sanitizedText);
}

} // namespace
} // namespace corvane
