// The catalogue's known edge cases, one named test each, run through a full detector scan.

#include "engine/detect/DetectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

using records::Action;
using records::Category;
using records::Detection;
using records::ScanResult;
using records::Severity;
using testing::scanDefault;

using Spans = std::vector<std::pair<uint32_t, uint32_t>>;

// The spans reported for the catalogue row with `description`; empty when it gave no detection.
Spans spansOf(const ScanResult& result, std::u16string_view description)
{
    Spans spans;
    for (const Detection& detection : result.detections) {
        if (detection.description == description) {
            for (const auto& match : detection.matches)
                spans.emplace_back(match.start, match.end);
        }
    }
    return spans;
}

const Detection* detectionOf(const ScanResult& result, std::u16string_view description)
{
    for (const Detection& detection : result.detections) {
        if (detection.description == description)
            return &detection;
    }
    return nullptr;
}

constexpr std::u16string_view AWS_SECRET = u"AWS secret access key detected";
constexpr std::u16string_view OPENAI = u"OpenAI API key detected";
constexpr std::u16string_view ANTHROPIC = u"Anthropic API key detected";
constexpr std::u16string_view US_PHONE = u"US phone number detected";
constexpr std::u16string_view INTERNATIONAL_PHONE = u"International phone number detected";
constexpr std::u16string_view CREDIT_CARD = u"Credit card number detected";
constexpr std::u16string_view PASSWORD = u"Password value detected";
constexpr std::u16string_view SECRET = u"Secret value detected";
constexpr std::u16string_view CONNECTION_STRING = u"Database connection string with credentials detected";
constexpr std::u16string_view BEARER = u"Bearer token detected";
constexpr std::u16string_view JWT = u"JSON Web Token detected";
constexpr std::u16string_view ROUTING = u"Bank routing number detected";
constexpr std::u16string_view RSA_KEY = u"RSA private key detected";
constexpr std::u16string_view ZIP = u"ZIP code detected";
constexpr std::u16string_view SSN = u"SSN detected";

TEST(CatalogueEdgeCases, FortyDigitHexHashIsReportedAsAwsSecretKey)
{
    const ScanResult result = scanDefault(u"fixed in e83c5163316f89bfbde7d9ab23ca2e25604af290");
    const Detection* detection = detectionOf(result, AWS_SECRET);
    ASSERT_NE(detection, nullptr);
    EXPECT_EQ(detection->category, Category::SECRET_TOKEN);
    EXPECT_EQ(detection->severity, Severity::CRITICAL);
    EXPECT_EQ(spansOf(result, AWS_SECRET), (Spans { { 9, 49 } }));
}

TEST(CatalogueEdgeCases, FortyClassCharactersAfterEqualsButNotAfterSlashOrPlusNorFortyOne)
{
    const std::u16string run = u"wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
    ASSERT_EQ(run.size(), 40u);
    EXPECT_EQ(spansOf(scanDefault(u"key=" + run), AWS_SECRET), (Spans { { 4, 44 } }));
    EXPECT_EQ(spansOf(scanDefault(u"key/" + run), AWS_SECRET), Spans {});
    EXPECT_EQ(spansOf(scanDefault(u"key+" + run), AWS_SECRET), Spans {});
    EXPECT_EQ(spansOf(scanDefault(u"key " + run + u"Q"), AWS_SECRET), Spans {});
}

TEST(CatalogueEdgeCases, AnthropicKeyGivesTwoSecretTokenDetectionsAtTheSameStart)
{
    std::u16string key = u"sk-ant-api03-";
    for (int i = 0; i < 9; ++i)
        key += u"Xy12-"; // hyphens keep the run short of the forty that row 4 would take
    key += u"AB";
    const ScanResult result = scanDefault(u"ANTHROPIC_API_KEY " + key);
    ASSERT_EQ(result.detections.size(), 2u);
    EXPECT_EQ(result.detections[0].description, OPENAI);
    EXPECT_EQ(result.detections[1].description, ANTHROPIC);
    for (const Detection& detection : result.detections) {
        EXPECT_EQ(detection.category, Category::SECRET_TOKEN);
        ASSERT_EQ(detection.matches.size(), 1u);
        EXPECT_EQ(detection.matches[0].start, 18u);
    }
}

TEST(CatalogueEdgeCases, SixteenDigitsBeginningWithFourAreACardAndAPhoneNumber)
{
    // The check digit is not tested: 4111111111111112 fails the Luhn check and still matches.
    for (const std::u16string_view number : { u"4111111111111111", u"4111111111111112" }) {
        const ScanResult result = scanDefault(number);
        EXPECT_EQ(spansOf(result, CREDIT_CARD), (Spans { { 0, 16 } }));
        EXPECT_EQ(spansOf(result, US_PHONE), (Spans { { 0, 10 } }));
        ASSERT_NE(detectionOf(result, CREDIT_CARD), nullptr);
        EXPECT_EQ(detectionOf(result, CREDIT_CARD)->category, Category::ID_NUMBER);
        EXPECT_EQ(detectionOf(result, US_PHONE)->category, Category::PHONE);
    }
}

TEST(CatalogueEdgeCases, SeventeenDigitsBeginningWithFourAreNoCardButStillAPhoneNumber)
{
    const ScanResult result = scanDefault(u"41111111111111111");
    EXPECT_EQ(spansOf(result, CREDIT_CARD), Spans {});
    EXPECT_EQ(spansOf(result, US_PHONE), (Spans { { 0, 10 } }));
}

TEST(CatalogueEdgeCases, CountryCodeOneWithoutSeparatorMatchesBothPhoneRowsOverTheSameSpan)
{
    const ScanResult result = scanDefault(u"call +15551234567");
    EXPECT_EQ(spansOf(result, US_PHONE), (Spans { { 5, 17 } }));
    EXPECT_EQ(spansOf(result, INTERNATIONAL_PHONE), (Spans { { 5, 17 } }));
}

TEST(CatalogueEdgeCases, PasswordNeedsFourCharactersAndSecretEight)
{
    EXPECT_EQ(spansOf(scanDefault(u"password=abc"), PASSWORD), Spans {});
    EXPECT_EQ(spansOf(scanDefault(u"password=abcd"), PASSWORD), (Spans { { 0, 13 } }));
    EXPECT_EQ(spansOf(scanDefault(u"secret=abcdefg"), SECRET), Spans {});
    EXPECT_EQ(spansOf(scanDefault(u"secret=abcdefgh"), SECRET), (Spans { { 0, 15 } }));
    EXPECT_EQ(spansOf(scanDefault(u"private=abcdefg"), SECRET), Spans {});
    EXPECT_EQ(spansOf(scanDefault(u"private=abcdefgh"), SECRET), (Spans { { 0, 16 } }));
}

TEST(CatalogueEdgeCases, DatabaseUrlWithoutCredentialsNeedsAColonAndALaterAtSign)
{
    // The match runs from the scheme to the first white space after the at sign, lines later.
    const std::u16string_view later = u"db mongodb://localhost/app\nport: 27017\nowner bob@example.com now";
    EXPECT_EQ(spansOf(scanDefault(later), CONNECTION_STRING), (Spans { { 3, 60 } }));
    EXPECT_EQ(spansOf(scanDefault(u"db mongodb://localhost/app and nothing else"), CONNECTION_STRING), Spans {});
    EXPECT_EQ(spansOf(scanDefault(u"db mongodb://localhost:27017/app"), CONNECTION_STRING), Spans {});
    EXPECT_EQ(spansOf(scanDefault(u"db mongodb://localhost/app owner bob@example.com"), CONNECTION_STRING), Spans {});
    EXPECT_EQ(spansOf(scanDefault(u"postgresql://user:secretpw@db.internal/app"), CONNECTION_STRING), Spans {});
}

TEST(CatalogueEdgeCases, BearerWithJwtStopsAtTheFirstDotWhileTheJwtRowTakesTheWholeToken)
{
    const std::u16string_view text
        = u"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N";
    const ScanResult result = scanDefault(text);
    EXPECT_EQ(spansOf(result, BEARER), (Spans { { 15, 42 } }));
    EXPECT_EQ(spansOf(result, JWT), (Spans { { 22, 93 } }));
}

struct CaseSample
{
    std::u16string_view text;
    std::u16string_view description;
    bool detected;
};

TEST(CatalogueEdgeCases, KeywordsMatchInAnyCaseButPassportLettersOnlyInUpperCase)
{
    const CaseSample samples[] = {
        { u"ApI_kEy=abcdefghijklmnopqrstuvwxyz", u"Potential API key detected", true },
        { u"BEARER abcdefghijklmnopqrstuvwxyz", BEARER, true },
        { u"PassWord=hunter22", PASSWORD, true },
        { u"SECRET=abcdefghij", SECRET, true },
        { u"Redis://user:pw@cache.local", CONNECTION_STRING, true },
        { u"12 Oak STREET Dover DE 19901", u"Street address detected", true },
        { u"ACCOUNT 12345678", u"Bank account number pattern detected", true },
        { u"Routing 021000021", ROUTING, true },
        { u"AB1234567", u"Passport number pattern detected", true },
        { u"ab1234567", u"Passport number pattern detected", false },
        { u"Ab1234567", u"Passport number pattern detected", false },
    };
    for (const CaseSample& sample : samples) {
        SCOPED_TRACE(testing::printable(sample.text));
        EXPECT_EQ(detectionOf(scanDefault(sample.text), sample.description) != nullptr, sample.detected);
    }
}

TEST(CatalogueEdgeCases, RoutingKeywordEndingALongerWordMatches)
{
    EXPECT_EQ(spansOf(scanDefault(u"myrouting021000021"), ROUTING), (Spans { { 2, 18 } }));
    EXPECT_EQ(spansOf(scanDefault(u"bankrouting## :\t021000021"), ROUTING), (Spans { { 4, 25 } }));
    EXPECT_EQ(spansOf(scanDefault(u"Kaba 021000021"), ROUTING), (Spans { { 1, 14 } }));
}

TEST(CatalogueEdgeCases, OtherPrivateKeyLabelsAreNotMatchedButRsaBeginWithPlainEndIs)
{
    for (const std::u16string_view label : { u"ENCRYPTED PRIVATE KEY", u"DSA PRIVATE KEY" }) {
        const std::u16string block
            = u"-----BEGIN " + std::u16string(label) + u"-----\nMIIB\n-----END " + std::u16string(label) + u"-----";
        const ScanResult result = scanDefault(block);
        for (const Detection& detection : result.detections)
            EXPECT_NE(detection.category, Category::PRIVATE_KEY) << testing::printable(label);
    }
    const ScanResult mixed = scanDefault(u"-----BEGIN RSA PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----");
    EXPECT_EQ(spansOf(mixed, RSA_KEY), (Spans { { 0, 62 } }));
}

TEST(CatalogueEdgeCases, RuleSeverityReplacesTheRowsAndARuleWithoutOneLetsTheRowsApply)
{
    const std::u16string_view text = u"zip 90210, ssn 123-45-6789";
    const ScanResult underDefaults = scanDefault(text);
    EXPECT_EQ(detectionOf(underDefaults, ZIP)->severity, Severity::LOW);
    EXPECT_EQ(detectionOf(underDefaults, SSN)->severity, Severity::HIGH);

    const std::vector<records::Rule> withoutSeverity {
        testing::rule(Category::ADDRESS, std::nullopt, Action::WARN),
        testing::rule(Category::ID_NUMBER, std::nullopt, Action::WARN),
    };
    const ScanResult result = testing::scanWith(withoutSeverity, text);
    ASSERT_NE(detectionOf(result, ZIP), nullptr);
    ASSERT_NE(detectionOf(result, SSN), nullptr);
    EXPECT_EQ(detectionOf(result, ZIP)->severity, Severity::LOW);
    EXPECT_EQ(detectionOf(result, SSN)->severity, Severity::CRITICAL);
}

} // namespace
} // namespace corvane
