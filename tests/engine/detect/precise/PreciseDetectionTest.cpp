// A Detector with Precise Detection on and off: the same texts give the two results, the added
// kinds report like rows (category, rule, allowlist, order, sanitized copy), and phones inside
// reported card numbers go.

#include "engine/detect/DetectTestSupport.h"
#include "engine/detect/precise/PreciseDetection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using records::Action;
using records::AllowlistEntry;
using records::Category;
using records::MatchType;
using records::Rule;
using records::ScanResult;
using records::Severity;
using testing::rule;

ScanResult scan(std::u16string_view text, bool precise, const std::vector<Rule>& rules = records::DEFAULT_RULES,
                const std::vector<AllowlistEntry>& allowlist = {})
{
    const detect::Detector detector(rules, allowlist, {}, { .precise = precise });
    return detector.scan(text);
}

std::vector<std::u16string> descriptions(const ScanResult& result)
{
    std::vector<std::u16string> out;
    for (const auto& detection : result.detections)
        out.push_back(detection.description);
    return out;
}

TEST(PreciseDetection, OffIsTheDefaultAndOnlyOnChangesResults)
{
    // clang-format off
    const struct { const char* name; std::u16string text; Action off; Action on; } cases[] = {
        { "git commit id",           u"commit 496be457b6a2bc5b01ec13644b9c9783976159b2", Action::BLOCK, Action::ALLOW },
        { "C++ private section",     u"class A {\nprivate:\n  std::vector<int> m;\n};",  Action::BLOCK, Action::ALLOW },
        { "make working directory",  u"PWD:=$(strip $(CURDIR))",                         Action::BLOCK, Action::ALLOW },
        { "task- word",              u"task-abcdefghijklmnopqrstuvwx",                   Action::BLOCK, Action::ALLOW },
        { "licence ZIP+4",           u"Boston, MA 02110-1301, USA",                      Action::WARN,  Action::ALLOW },
        { "grouped card",            u"4111 1111 1111 1111",                             Action::ALLOW, Action::WARN },
        { "temporary AWS key",       u"ASIAY34FZKBOKMUTVV7A",                            Action::ALLOW, Action::BLOCK },
        { "IBAN",                    u"GB82 WEST 1234 5698 7654 32",                     Action::ALLOW, Action::BLOCK },
        { "real AWS secret",         u"secret_key MJrQ5tJ3uvZpq2SCogy3wwkoLaOZ6gvp6QbjnlQG", Action::BLOCK, Action::BLOCK },
    };
    // clang-format on
    for (const auto& c : cases) {
        const detect::Detector plain(records::DEFAULT_RULES, {});
        EXPECT_FALSE(plain.options().precise);
        EXPECT_EQ(plain.scan(c.text), scan(c.text, false)) << c.name;
        EXPECT_EQ(scan(c.text, false).overallAction, c.off) << c.name;
        EXPECT_EQ(scan(c.text, true).overallAction, c.on) << c.name;
    }
}

TEST(PreciseDetection, GroupedCardIsReportedAndRedactedLikeRow26)
{
    const std::u16string text = u"card: 4111 1111 1111 1111, exp 12/29";
    const ScanResult result = scan(text, true);
    ASSERT_EQ(result.detections.size(), 1u) << ::testing::PrintToString(result);
    const auto& detection = result.detections[0];
    EXPECT_EQ(detection.category, Category::ID_NUMBER);
    EXPECT_EQ(detection.severity, Severity::HIGH);
    EXPECT_EQ(detection.action, Action::WARN);
    EXPECT_EQ(detection.description, u"Credit card number detected");
    ASSERT_EQ(detection.matches.size(), 1u);
    EXPECT_EQ(detection.matches[0].text, u"4111 1111 1111 1111");
    EXPECT_EQ(detection.matches[0].start, 6u);
    EXPECT_EQ(result.sanitizedText, u"card: [REDACTED_CREDIT_CARD], exp 12/29");
}

TEST(PreciseDetection, PhoneInsideACardGoesAndTheOverallActionFollows)
{
    const std::u16string text = u"4111111111111111";
    EXPECT_EQ(descriptions(scan(text, false)),
              (std::vector<std::u16string> { u"US phone number detected", u"Credit card number detected" }));
    EXPECT_EQ(descriptions(scan(text, true)), (std::vector<std::u16string> { u"Credit card number detected" }));

    // Phones BLOCK, cards ALLOW: the phone inside the card decided the action; precise, it is gone.
    const std::vector<Rule> rules { rule(Category::PHONE, Severity::HIGH, Action::BLOCK),
                                    rule(Category::ID_NUMBER, Severity::LOW, Action::ALLOW) };
    EXPECT_EQ(scan(text, false, rules).overallAction, Action::BLOCK);
    const ScanResult precise = scan(text, true, rules);
    EXPECT_EQ(precise.overallAction, Action::ALLOW);
    EXPECT_EQ(precise.sanitizedText, u"[REDACTED_CREDIT_CARD]");

    // Without a card rule, or for a run that fails Luhn, the ten digits are still part of a longer run.
    const std::vector<Rule> phonesOnly { rule(Category::PHONE, Severity::HIGH, Action::BLOCK) };
    EXPECT_EQ(descriptions(scan(text, false, phonesOnly)),
              (std::vector<std::u16string> { u"US phone number detected" }));
    EXPECT_FALSE(scan(text, true, phonesOnly).hasDetections);
    EXPECT_FALSE(scan(u"4111111111111112", true).hasDetections);
}

TEST(PreciseDetection, DropPhonesInsideCardsTakesOnlyPhonesWithinACardMatch)
{
    using records::Detection;
    const records::SharedText phone(u"[REDACTED_PHONE]");
    const records::SharedText card(u"[REDACTED_CREDIT_CARD]");
    const records::SharedText email(u"[REDACTED_EMAIL]");
    // clang-format off
    std::vector<Detection> detections {
        { Category::PHONE, Severity::LOW, Action::ALLOW, { { u"p1", 10, 20, phone }, { u"p2", 18, 30, phone }, { u"p3", 40, 50, phone } }, u"phones" },
        { Category::EMAIL, Severity::LOW, Action::ALLOW, { { u"e", 10, 20, email } }, u"emails" },
        { Category::ID_NUMBER, Severity::HIGH, Action::WARN, { { u"c", 5, 25, card } }, u"cards" },
        { Category::PHONE, Severity::LOW, Action::ALLOW, { { u"p4", 5, 25, phone } }, u"more phones" },
    };
    // clang-format on
    detect::precise::dropPhonesInsideCards(detections);
    ASSERT_EQ(detections.size(), 3u); // the second phone detection lay wholly inside the card
    EXPECT_EQ(detections[0].matches.size(), 2u);
    EXPECT_EQ(detections[0].matches[0].text, u"p2"); // overlaps the card's end: stays
    EXPECT_EQ(detections[0].matches[1].text, u"p3");
    EXPECT_EQ(detections[1].description, u"emails"); // not a phone: stays
    EXPECT_EQ(detections[2].description, u"cards");
}

TEST(PreciseDetection, AddedKindsFollowTheRowsAndPrecedeCustomRules)
{
    const std::u16string text = u"x@example.com ghs_16C7e42F292c6912E7710c838347Ae178B4a CUSTOMWORD";
    std::vector<Rule> rules = records::DEFAULT_RULES;
    rules.push_back(rule(Category::CUSTOM, Severity::LOW, Action::WARN, u"customword"));
    const ScanResult result = scan(text, true, rules);
    EXPECT_EQ(descriptions(result),
              (std::vector<std::u16string> { u"Email address detected", u"GitHub token detected",
                                             u"Custom pattern match for CUSTOM" }));
    EXPECT_EQ(result.detections[1].category, Category::SECRET_TOKEN);
    EXPECT_EQ(result.detections[1].severity, Severity::CRITICAL);
    EXPECT_EQ(result.overallAction, Action::BLOCK);
    EXPECT_EQ(result.sanitizedText, u"[REDACTED_EMAIL] [REDACTED_GITHUB_TOKEN] [REDACTED_CUSTOM]");
}

TEST(PreciseDetection, AddedKindsObeyTheirCategoryRuleAndTheAllowlist)
{
    const std::u16string token = u"ghs_16C7e42F292c6912E7710c838347Ae178B4a";
    // No SECRET_TOKEN rule: not searched.
    EXPECT_FALSE(scan(token, true, { rule(Category::EMAIL, Severity::LOW, Action::ALLOW) }).hasDetections);
    // A rule without a severity: the kind's own.
    const ScanResult own = scan(token, true, { rule(Category::SECRET_TOKEN, std::nullopt, Action::SANITIZE) });
    ASSERT_EQ(own.detections.size(), 1u);
    EXPECT_EQ(own.detections[0].severity, Severity::CRITICAL);
    EXPECT_EQ(own.overallAction, Action::SANITIZE);
    // The allowlist accepts it like any match.
    EXPECT_FALSE(scan(token, true, records::DEFAULT_RULES, { { u"ghs_16C7", MatchType::CONTAINS } }).hasDetections);
}

TEST(PreciseDetection, ChecksRunBeforeTheAllowlistAndKeepEveryOtherMatch)
{
    // The commit id goes; the real key beside it stays, exactly where it was.
    const std::u16string text = u"bd6066cb349a9b3a1b0d87b146ddaee06db31d10 MJrQ5tJ3uvZpq2SCogy3wwkoLaOZ6gvp6QbjnlQG";
    const ScanResult result = scan(text, true);
    ASSERT_EQ(result.detections.size(), 1u);
    ASSERT_EQ(result.detections[0].matches.size(), 1u);
    EXPECT_EQ(result.detections[0].matches[0].start, 41u);
    EXPECT_EQ(result.sanitizedText, u"bd6066cb349a9b3a1b0d87b146ddaee06db31d10 [REDACTED_AWS_SECRET]");
}

TEST(PreciseDetection, SanitizedCopyKeepsNoUnitOfAnyReportedMatch)
{
    // Overlapping reports of rows and added kinds: an IBAN whose digits the rows also read.
    const std::u16string text = u"acct DE89370400440532013000 card 5555-5555-5555-4444 key ASIAY34FZKBOKMUTVV7A";
    const ScanResult result = scan(text, true);
    ASSERT_TRUE(result.sanitizedText);
    for (const auto& detection : result.detections)
        for (const auto& match : detection.matches)
            EXPECT_EQ(result.sanitizedText->find(match.text), std::u16string::npos) << testing::printable(match.text);
    EXPECT_EQ(result.sanitizedText->find(u"0532"), std::u16string::npos);
}

} // namespace
} // namespace corvane
