// The detector's known edge cases, one named test each.

#include "engine/detect/DetectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

using records::Action;
using records::AllowlistEntry;
using records::Category;
using records::Detection;
using records::DetectionMatch;
using records::MatchType;
using records::Rule;
using records::ScanResult;
using records::Severity;
using testing::rule;
using testing::scanDefault;
using testing::scanWith;

TEST(DetectorEdgeCases, EmptyTextYieldsNothing)
{
    const ScanResult result = scanDefault(u"");
    EXPECT_FALSE(result.hasDetections);
    EXPECT_EQ(result.overallAction, Action::ALLOW);
    EXPECT_TRUE(result.detections.empty());
    EXPECT_FALSE(result.sanitizedText.has_value());
}

TEST(DetectorEdgeCases, LoneEmailUnderDefaultsIsLowAllowWithASanitizedCopy)
{
    const ScanResult result = scanDefault(u"jane.doe@example.com");
    EXPECT_TRUE(result.hasDetections);
    EXPECT_EQ(result.overallAction, Action::ALLOW);
    ASSERT_EQ(result.detections.size(), 1u);
    const Detection& detection = result.detections[0];
    EXPECT_EQ(detection.category, Category::EMAIL);
    EXPECT_EQ(detection.severity, Severity::LOW);
    EXPECT_EQ(detection.action, Action::ALLOW);
    EXPECT_EQ(detection.description, u"Email address detected");
    EXPECT_EQ(detection.matches,
              (std::vector<DetectionMatch> { { u"jane.doe@example.com", 0, 20, u"[REDACTED_EMAIL]" } }));
    EXPECT_EQ(result.sanitizedText, u"[REDACTED_EMAIL]");
}

TEST(DetectorEdgeCases, SsnAndBankAccountYieldWarnAndAnySecretTokenMakesItBlock)
{
    const std::u16string text = u"ssn 123-45-6789, account 12345678";
    const ScanResult result = scanDefault(text);
    ASSERT_EQ(result.detections.size(), 2u);
    EXPECT_EQ(result.detections[0].category, Category::ID_NUMBER);
    EXPECT_EQ(result.detections[0].action, Action::WARN);
    EXPECT_EQ(result.detections[1].category, Category::FINANCIAL);
    EXPECT_EQ(result.detections[1].action, Action::BLOCK);
    EXPECT_EQ(result.overallAction, Action::WARN);

    EXPECT_EQ(scanDefault(text + u" ghp_" + std::u16string(36, u'x')).overallAction, Action::BLOCK);
}

TEST(DetectorEdgeCases, AccountWithNineDigitsIsAlsoAnSsnAndWarnsWhileTenDigitsBlock)
{
    const ScanResult nine = scanDefault(u"account 123456789");
    ASSERT_EQ(nine.detections.size(), 2u);
    EXPECT_EQ(nine.detections[0].description, u"SSN detected");
    EXPECT_EQ(nine.detections[1].description, u"Bank account number pattern detected");
    EXPECT_EQ(nine.overallAction, Action::WARN);

    const ScanResult ten = scanDefault(u"account 1234567890");
    ASSERT_EQ(ten.detections.size(), 1u);
    EXPECT_EQ(ten.detections[0].category, Category::FINANCIAL);
    EXPECT_EQ(ten.overallAction, Action::BLOCK);
}

TEST(DetectorEdgeCases, FirstEmailRuleDisabledLetsTheSecondGovern)
{
    const std::vector<Rule> rules {
        rule(Category::EMAIL, Severity::CRITICAL, Action::BLOCK, {}, false),
        rule(Category::EMAIL, Severity::MEDIUM, Action::WARN),
    };
    const ScanResult result = scanWith(rules, u"a@b.io");
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].severity, Severity::MEDIUM);
    EXPECT_EQ(result.detections[0].action, Action::WARN);
    EXPECT_EQ(result.overallAction, Action::WARN);
}

TEST(DetectorEdgeCases, GoverningRuleWithoutSeverityLetsTheRowUseItsOwn)
{
    const ScanResult result = scanWith({ rule(Category::ID_NUMBER, std::nullopt, Action::WARN) }, u"123-45-6789");
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].severity, Severity::CRITICAL);
    EXPECT_EQ(result.overallAction, Action::WARN);
}

TEST(DetectorEdgeCases, EmailRuleWithCustomPatternFirstAlsoGovernsTheBuiltInRow)
{
    const std::vector<Rule> rules {
        rule(Category::EMAIL, Severity::HIGH, Action::SANITIZE, u"internal-\\d+"),
        rule(Category::EMAIL, Severity::LOW, Action::ALLOW),
    };
    const ScanResult result = scanWith(rules, u"a@b.io");
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].description, u"Email address detected");
    EXPECT_EQ(result.detections[0].severity, Severity::HIGH);
    EXPECT_EQ(result.detections[0].action, Action::SANITIZE);
    EXPECT_EQ(result.overallAction, Action::SANITIZE);
}

TEST(DetectorEdgeCases, EmptyRuleListFindsNothing)
{
    const ScanResult result = scanWith({}, u"sk-ant-" + std::u16string(50, u'a') + u" a@b.io 123-45-6789");
    EXPECT_FALSE(result.hasDetections);
    EXPECT_EQ(result.overallAction, Action::ALLOW);
}

TEST(DetectorEdgeCases, TwoRowsOfOneCategoryGiveTwoDetections)
{
    const ScanResult result = scanDefault(u"US (555) 123-4567, UK +442071838750");
    ASSERT_EQ(result.detections.size(), 2u);
    EXPECT_EQ(result.detections[0].category, Category::PHONE);
    EXPECT_EQ(result.detections[0].description, u"US phone number detected");
    EXPECT_EQ(result.detections[1].category, Category::PHONE);
    EXPECT_EQ(result.detections[1].description, u"International phone number detected");
}

TEST(DetectorEdgeCases, CustomPatternMatchesRegardlessOfCase)
{
    const ScanResult result
        = scanWith({ rule(Category::CUSTOM, Severity::MEDIUM, Action::WARN, u"PROJECT-ZEUS") }, u"re: project-Zeus");
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].matches,
              (std::vector<DetectionMatch> { { u"project-Zeus", 4, 16, u"[REDACTED_CUSTOM]" } }));
    EXPECT_EQ(result.detections[0].description, u"Custom pattern match for CUSTOM");
}

TEST(DetectorEdgeCases, EmptyMatchingCustomPatternGivesAnEmptyMatchAtEveryPosition)
{
    const ScanResult result = scanWith({ rule(Category::CUSTOM, std::nullopt, Action::WARN, u"z*") }, u"abc");
    ASSERT_EQ(result.detections.size(), 1u);
    const auto& matches = result.detections[0].matches;
    ASSERT_EQ(matches.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(matches[i].start, i);
        EXPECT_EQ(matches[i].end, i);
        EXPECT_EQ(matches[i].text, u"");
    }
    EXPECT_EQ(result.detections[0].severity, Severity::HIGH);
    EXPECT_EQ(result.sanitizedText, u"[REDACTED_CUSTOM]a[REDACTED_CUSTOM]b[REDACTED_CUSTOM]c[REDACTED_CUSTOM]");
}

TEST(DetectorEdgeCases, CustomCriticalSanitizeBesideBuiltInCriticalBlockStaysBlock)
{
    const Rule custom = rule(Category::CUSTOM, Severity::CRITICAL, Action::SANITIZE, u"codename-\\w+");
    const std::u16string text = u"codename-alpha AKIAIOSFODNN7EXAMPLE";
    const ScanResult beside
        = scanWith({ rule(Category::SECRET_TOKEN, Severity::CRITICAL, Action::BLOCK), custom }, text);
    ASSERT_EQ(beside.detections.size(), 2u);
    EXPECT_EQ(beside.overallAction, Action::BLOCK);

    const ScanResult alone = scanWith({ custom }, text);
    ASSERT_EQ(alone.detections.size(), 1u);
    EXPECT_EQ(alone.overallAction, Action::SANITIZE);
}

TEST(DetectorEdgeCases, ContainsEntryWithEmptyPatternAcceptsEveryMatch)
{
    const ScanResult result = scanWith(records::DEFAULT_RULES, u"a@b.io 123-45-6789 AKIAIOSFODNN7EXAMPLE",
                                       { AllowlistEntry { u"", MatchType::CONTAINS } });
    EXPECT_FALSE(result.hasDetections);
    EXPECT_EQ(result.overallAction, Action::ALLOW);
}

TEST(DetectorEdgeCases, RegexEntryThatFailsToCompileIsIgnoredAndAnExactEntryBehindItApplies)
{
    const std::vector<AllowlistEntry> allowlist {
        { u"(unclosed", MatchType::REGEX },
        { u"a@b.io", MatchType::EXACT },
    };
    const ScanResult result = scanWith(records::DEFAULT_RULES, u"a@b.io c@d.io", allowlist);
    ASSERT_EQ(result.detections.size(), 1u);
    EXPECT_EQ(result.detections[0].matches,
              (std::vector<DetectionMatch> { { u"c@d.io", 7, 13, u"[REDACTED_EMAIL]" } }));
}

TEST(DetectorEdgeCases, AllowlistedMatchIsDroppedAndFullyAllowlistedRowGivesNoDetection)
{
    const std::vector<AllowlistEntry> allowlist { { u"@example.com", MatchType::CONTAINS } };
    const ScanResult some = scanWith(records::DEFAULT_RULES, u"x@example.com y@other.org z@example.com", allowlist);
    ASSERT_EQ(some.detections.size(), 1u);
    EXPECT_EQ(some.detections[0].matches,
              (std::vector<DetectionMatch> { { u"y@other.org", 14, 25, u"[REDACTED_EMAIL]" } }));
    EXPECT_EQ(some.sanitizedText, u"x@example.com [REDACTED_EMAIL] z@example.com");

    const ScanResult none = scanWith(records::DEFAULT_RULES, u"x@example.com z@example.com", allowlist);
    EXPECT_FALSE(none.hasDetections);
}

TEST(DetectorEdgeCases, LeadingCharacterOutsideTheBmpShiftsPositionsByTwo)
{
    const ScanResult plain = scanDefault(u"a@b.io 123-45-6789");
    const ScanResult shifted = scanDefault(u"\U0001F510a@b.io 123-45-6789");
    ASSERT_EQ(plain.detections.size(), shifted.detections.size());
    for (size_t d = 0; d < plain.detections.size(); ++d) {
        ASSERT_EQ(plain.detections[d].matches.size(), shifted.detections[d].matches.size());
        for (size_t m = 0; m < plain.detections[d].matches.size(); ++m) {
            EXPECT_EQ(shifted.detections[d].matches[m].start, plain.detections[d].matches[m].start + 2);
            EXPECT_EQ(shifted.detections[d].matches[m].end, plain.detections[d].matches[m].end + 2);
        }
    }
    EXPECT_EQ(shifted.sanitizedText, u"\U0001F510[REDACTED_EMAIL] [REDACTED_SSN]");
}

} // namespace
} // namespace corvane
