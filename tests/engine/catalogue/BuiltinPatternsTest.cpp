// Each catalogue row against its own positive and negative samples. Expected spans were checked
// against JavaScript's RegExp running the same source with the row's flags.

#include "engine/detect/DetectTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

using catalogue::builtinPatterns;
using records::Category;
using records::Severity;

struct RowSample
{
    size_t row; // 1-based
    const char* name;
    std::u16string_view text;
    std::vector<std::pair<uint32_t, uint32_t>> spans;
};

void PrintTo(const RowSample& sample, std::ostream* os)
{
    *os << "row " << sample.row << " \"" << testing::printable(sample.text) << "\"";
}

const RowSample ROW_SAMPLES[] = {
    { 1, "prefix and twenty class characters", u"key=sk-aB3dE6gH9jK2mN5pQ8_-", { { 4, 27 } } },
    { 1, "prefix inside a hyphenated identifier", u"my-task-ABCDEFGHIJKLMNOPQRSTU", { { 5, 29 } } },
    { 1, "nineteen characters after the prefix", u"sk-aB3dE6gH9jK2mN5pQ8s tail", {} },
    { 1, "upper-case prefix", u"SK-aB3dE6gH9jK2mN5pQ8sT1vW4", {} },
    { 2, "forty characters with hyphens", u"x sk-ant-api03-aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9jK2m y", { { 2, 55 } } },
    { 2, "underscore cuts the run short", u"sk-ant-aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9jK2_aB3dE6gH9j", {} },
    { 3, "access key id", u"id AKIAIOSFODNN7EXAMPLE.", { { 3, 23 } } },
    { 3, "lower-case body", u"AKIAiosfodnn7example", {} },
    { 3, "fifteen characters", u"AKIAIOSFODNN7EXAMPL", {} },
    { 4, "forty characters standing alone", u"secret wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY end", { { 7, 47 } } },
    { 4, "forty-digit hexadecimal hash", u"commit e83c5163316f89bfbde7d9ab23ca2e25604af290", { { 7, 47 } } },
    { 4, "right after an equals sign", u"AWS_SECRET=aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9jK2m", { { 11, 51 } } },
    { 4, "right after a slash", u"path/aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9jK2m", {} },
    { 4, "right after a plus", u"x+aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9jK2m", {} },
    { 4, "forty-one characters", u"aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9jK2mN", {} },
    { 4, "thirty-nine characters", u" aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9jK2 ", {} },
    { 5, "classic personal access token", u"token: ghp_aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9", { { 7, 47 } } },
    { 5, "thirty-five characters", u"ghp_aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH!", {} },
    { 6, "OAuth access token", u"gho_aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9aB3d", { { 0, 40 } } },
    { 6, "other third letter", u"ghx_aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH9", {} },
    { 7, "live-mode key", u"sk_live_aB3dE6gH9jK2mN5pQ8sT1vW4", { { 0, 32 } } },
    { 7, "test-mode key", u"stripe sk_test_aB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3.", { { 7, 45 } } },
    { 7, "twenty-three characters", u"sk_live_aB3dE6gH9jK2mN5pQ8sT1vW", {} },
    { 8, "bot token", u"xoxb-1234567890-1234567890123-AbCdEf-9", { { 0, 38 } } },
    { 8, "user token with thirteen-digit parts", u"xoxp-1234567890123-1234567890123", { { 0, 32 } } },
    { 8, "unknown type letter", u"xoxq-1234567890-1234567890", {} },
    { 8, "nine-digit first part", u"xoxb-123456789-1234567890", {} },
    { 9, "API key", u"key=AIzaaB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6_-", { { 4, 43 } } },
    { 9, "upper-case prefix", u"AIZAaB3dE6gH9jK2mN5pQ8sT1vW4yZ7aB3dE6gH", {} },
    { 10, "three segments", u"jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.sig_-abc rest", { { 4, 53 } } },
    { 10, "empty third segment", u"eyJabc.eyJdef.", { { 0, 14 } } },
    { 10, "second segment without eyJ", u"eyJabc.xyz.abc", {} },
    { 11, "quoted api_key value", u"api_key = \"abcdefghijklmnopqrstuvwxyz\"; next", { { 0, 38 } } },
    { 11, "upper-case keyword with colon", u"API-KEY: abcdefghijklmnopqrst", { { 0, 29 } } },
    { 11, "JSON access_token member", u"{\"access_token\": \"ABCDEFGHIJKLMNOPQRSTUV\"}", { { 2, 41 } } },
    { 11, "nineteen-character value", u"apikey=abcdefghijklmnopqrs", {} },
    { 11, "keyword without separator", u"auth_token abcdefghijklmnopqrstuvwxyz", {} },
    { 11, "Kelvin sign is no k", u"api\u212aey=abcdefghijklmnopqrstuvwxyz", {} },
    { 12, "authorization header", u"Authorization: Bearer abcdefghijklmnopqrstuvwxyz", { { 15, 48 } } },
    { 12, "lower-case keyword", u"bearer   ABCDEFGHIJKLMNOPQRSTU", { { 0, 30 } } },
    { 12, "short token", u"Bearer abc.def", {} },
    { 12, "no-break space after the keyword", u"Bearer\u00a0abcdefghijklmnopqrstuvwxyz", { { 0, 33 } } },
    { 13,
      "RSA block over lines",
      u"a\n-----BEGIN RSA PRIVATE KEY-----\nMIIEow\nIBAAK\n-----END RSA PRIVATE KEY-----\nb",
      { { 2, 76 } } },
    { 13, "PKCS8 block inline", u"x-----BEGIN PRIVATE KEY-----MIIE-----END PRIVATE KEY-----y", { { 1, 57 } } },
    { 13, "RSA on BEGIN only", u"-----BEGIN RSA PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----", { { 0, 61 } } },
    { 13,
      "encrypted private key",
      u"-----BEGIN ENCRYPTED PRIVATE KEY-----\nabc\n-----END ENCRYPTED PRIVATE KEY-----",
      {} },
    { 13, "DSA private key", u"-----BEGIN DSA PRIVATE KEY-----\nabc\n-----END DSA PRIVATE KEY-----", {} },
    { 13, "BEGIN without END", u"-----BEGIN RSA PRIVATE KEY-----\nabc\n", {} },
    { 13,
      "two blocks end at the first END each",
      u"-----BEGIN PRIVATE KEY-----a-----END PRIVATE KEY-----"
      u" -----BEGIN PRIVATE KEY-----b-----END PRIVATE KEY-----",
      { { 0, 53 }, { 54, 107 } } },
    { 14, "EC block", u"-----BEGIN EC PRIVATE KEY-----\nMHcC\n-----END EC PRIVATE KEY-----", { { 0, 64 } } },
    { 14, "EC BEGIN with plain END", u"-----BEGIN EC PRIVATE KEY-----\nMHcC\n-----END PRIVATE KEY-----", {} },
    { 15,
      "OpenSSH block",
      u"-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n-----END OPENSSH PRIVATE KEY-----\n",
      { { 0, 76 } } },
    { 15, "public key line", u"ssh-ed25519 AAAAC3Nza user@host", {} },
    { 16,
      "PGP private key block",
      u"-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQOYBF\n-----END PGP PRIVATE KEY BLOCK-----",
      { { 0, 81 } } },
    { 16,
      "PGP public key block",
      u"-----BEGIN PGP PUBLIC KEY BLOCK-----\nmQEN\n-----END PGP PUBLIC KEY BLOCK-----",
      {} },
    { 17, "password with equals", u"db password=hunter22 ok", { { 3, 20 } } },
    { 17, "quoted four characters", u"PASSWORD: 'abcd'", { { 0, 16 } } },
    { 17, "colon-equals separator", u"passwd := s3cr3tvalue", { { 0, 21 } } },
    { 17, "three characters", u"pwd=abc", {} },
    { 17, "no separator", u"password hunter22", {} },
    { 17, "ideographic space before the value", u"password:\u3000hunter22", { { 0, 18 } } },
    { 17, "long s never matches s", u"pa\u017f\u017fword=hunter22", {} },
    { 18, "eight characters", u"secret=abcdefgh", { { 0, 15 } } },
    { 18, "client_secret quoted", u"client_secret = 'Zx9!Zx9!Zx9!'", { { 7, 30 } } },
    { 18, "seven characters", u"private: abcdefg", {} },
    { 18, "non-ASCII letters count in the value", u"secret=ab\u212acdefgh", { { 0, 16 } } },
    { 19, "postgres URL", u"url postgres://user:pass@db.example.com:5432/app next", { { 4, 48 } } },
    { 19, "upper-case scheme", u"MYSQL://root:pw@localhost", { { 0, 25 } } },
    { 19, "postgresql scheme", u"postgresql://user:pass@host/db", {} },
    { 19, "no credentials", u"mongodb://localhost/test", {} },
    { 19,
      "colon and at sign lines later",
      u"redis://localhost:6379/0\ncontact admin@example.com today",
      { { 0, 50 } } },
    { 20, "address with plus and subdomain", u"mail john.doe+tag@mail.example.co.uk.", { { 5, 36 } } },
    { 20, "no top-level domain", u"user@localhost", {} },
    { 20, "after an emoji", u"\U0001f600 a@b.io", { { 3, 9 } } },
    { 21, "parenthesised area code", u"call (555) 123-4567 now", { { 5, 19 } } },
    { 21, "country code with dots", u"tel +1 555.123.4567", { { 4, 19 } } },
    { 21, "country code without separator", u"+15551234567", { { 0, 12 } } },
    { 21, "area code starting with 1", u"123-456-7890", {} },
    { 21, "ten digits out of a longer run", u"0009876543210", { { 3, 13 } } },
    { 22, "international number", u"uk +442071838750", { { 3, 16 } } },
    { 22, "country code 1 without separator", u"+15551234567", { { 0, 12 } } },
    { 22, "leading zero", u"+0123456", {} },
    { 22, "at most fifteen digits", u"+1234567890123456", { { 0, 16 } } },
    { 23, "street with city, state and ZIP", u"ship to 123 Main Street, Springfield, IL 62704 today", { { 8, 46 } } },
    { 23, "lower-case state and ZIP+4", u"42 elm st boston ma 02101-1234", { { 0, 30 } } },
    { 23, "no state or ZIP", u"123 Main Street", {} },
    { 24, "five-digit ZIP", u"Beverly Hills 90210", { { 14, 19 } } },
    { 24, "ZIP+4", u"zip 90210-1234.", { { 4, 14 } } },
    { 24, "six digits", u"902101", {} },
    { 24, "after a letter", u"a90210", {} },
    { 24, "after an accented letter", u"\u00e990210", { { 1, 6 } } },
    { 25, "dashed number", u"ssn 123-45-6789.", { { 4, 15 } } },
    { 25, "nine digits", u"123456789", { { 0, 9 } } },
    { 25, "spaced number", u"123 45 6789", { { 0, 11 } } },
    { 25, "ten digits in the last group", u"123-45-67890", {} },
    { 25, "no-break spaces between groups", u"123\u00a045\u00a06789", { { 0, 11 } } },
    { 25, "byte-order mark between groups", u"123\ufeff45\ufeff6789", { { 0, 11 } } },
    { 26, "Visa sixteen digits", u"card 4111111111111111 exp", { { 5, 21 } } },
    { 26, "Visa thirteen digits", u"4222222222222", { { 0, 13 } } },
    { 26, "Mastercard", u"5500000000000004", { { 0, 16 } } },
    { 26, "American Express", u"378282246310005", { { 0, 15 } } },
    { 26, "Discover 6011", u"6011111111111117", { { 0, 16 } } },
    { 26, "Discover 65", u"6500000000000002", { { 0, 16 } } },
    { 26, "seventeen digits", u"41111111111111111", {} },
    { 26, "unlisted prefix 56", u"5600000000000000", {} },
    { 27, "two letters and seven digits", u"passport AB1234567.", { { 9, 18 } } },
    { 27, "one letter and six digits", u"X123456", { { 0, 7 } } },
    { 27, "lower-case letters", u"ab1234567", {} },
    { 27, "three letters", u"ABC123456", {} },
    { 28, "account with number sign", u"Account #: 12345678", { { 0, 19 } } },
    { 28, "acct takes at most seventeen digits", u"acct 12345678901234567890", { { 0, 22 } } },
    { 28, "seven digits", u"account 1234567", {} },
    { 28, "line separator before the number", u"account\u202812345678", { { 0, 16 } } },
    { 29, "routing with colon", u"routing: 021000021", { { 0, 18 } } },
    { 29, "ABA with number sign", u"ABA#021000021", { { 0, 13 } } },
    { 29, "keyword ending a longer word", u"myrouting021000021", { { 2, 18 } } },
    { 29, "eight digits", u"routing 02100002", {} },
};

class RowSampleTest : public ::testing::TestWithParam<RowSample>
{
};

TEST_P(RowSampleTest, ReportsExactlyTheExpectedSpans)
{
    const RowSample& sample = GetParam();
    const records::PatternDefinition& definition = testing::row(sample.row);
    const detect::Detector detector({}, {});
    const std::vector<records::DetectionMatch> matches = detector.findMatches(sample.text, definition);

    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const records::DetectionMatch& match : matches) {
        spans.emplace_back(match.start, match.end);
        EXPECT_EQ(match.text, sample.text.substr(match.start, match.end - match.start));
        EXPECT_EQ(match.redactedText, records::redactionMarker(definition.redactionPrefix));
    }
    EXPECT_EQ(spans, sample.spans);
}

std::string sampleName(const ::testing::TestParamInfo<RowSample>& info)
{
    std::string name = "row" + std::to_string(info.param.row) + "_";
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RowSampleTest, ::testing::ValuesIn(ROW_SAMPLES), sampleName);

TEST(BuiltinPatternsTest, EveryRowHasPositiveAndNegativeSamples)
{
    for (size_t number = 1; number <= catalogue::BUILTIN_PATTERN_COUNT; ++number) {
        bool positive = false;
        bool negative = false;
        for (const RowSample& sample : ROW_SAMPLES) {
            if (sample.row == number)
                (sample.spans.empty() ? negative : positive) = true;
        }
        EXPECT_TRUE(positive && negative) << "row " << number;
    }
}

// The rows are a fixed contract: the review page shows the descriptions, the markers name the rows,
// and the severities apply whenever a rule has none.
struct RowContract
{
    std::u16string_view name;
    Category category;
    Severity severity;
    std::u16string_view redactionPrefix;
    bool ignoreCase;
    std::u16string_view description;
};

constexpr RowContract CONTRACT[] = {
    { u"OpenAI API Key", Category::SECRET_TOKEN, Severity::CRITICAL, u"OPENAI_KEY", false, u"OpenAI API key detected" },
    { u"Anthropic API Key", Category::SECRET_TOKEN, Severity::CRITICAL, u"ANTHROPIC_KEY", false,
      u"Anthropic API key detected" },
    { u"AWS Access Key", Category::SECRET_TOKEN, Severity::CRITICAL, u"AWS_KEY", false, u"AWS access key ID detected" },
    { u"AWS Secret Key", Category::SECRET_TOKEN, Severity::CRITICAL, u"AWS_SECRET", false,
      u"AWS secret access key detected" },
    { u"GitHub Token", Category::SECRET_TOKEN, Severity::CRITICAL, u"GITHUB_TOKEN", false,
      u"GitHub personal access token detected" },
    { u"GitHub OAuth Token", Category::SECRET_TOKEN, Severity::CRITICAL, u"GITHUB_OAUTH", false,
      u"GitHub OAuth access token detected" },
    { u"Stripe API Key", Category::SECRET_TOKEN, Severity::CRITICAL, u"STRIPE_KEY", false, u"Stripe API key detected" },
    { u"Slack Token", Category::SECRET_TOKEN, Severity::CRITICAL, u"SLACK_TOKEN", false, u"Slack API token detected" },
    { u"Google API Key", Category::SECRET_TOKEN, Severity::HIGH, u"GOOGLE_API_KEY", false, u"Google API key detected" },
    { u"JWT Token", Category::SECRET_TOKEN, Severity::HIGH, u"JWT_TOKEN", false, u"JSON Web Token detected" },
    { u"Generic API Key", Category::SECRET_TOKEN, Severity::HIGH, u"API_KEY", true, u"Potential API key detected" },
    { u"Bearer Token", Category::SECRET_TOKEN, Severity::HIGH, u"BEARER_TOKEN", true, u"Bearer token detected" },
    { u"RSA Private Key", Category::PRIVATE_KEY, Severity::CRITICAL, u"RSA_PRIVATE_KEY", false,
      u"RSA private key detected" },
    { u"EC Private Key", Category::PRIVATE_KEY, Severity::CRITICAL, u"EC_PRIVATE_KEY", false,
      u"EC private key detected" },
    { u"OpenSSH Private Key", Category::PRIVATE_KEY, Severity::CRITICAL, u"SSH_PRIVATE_KEY", false,
      u"OpenSSH private key detected" },
    { u"PGP Private Key", Category::PRIVATE_KEY, Severity::CRITICAL, u"PGP_PRIVATE_KEY", false,
      u"PGP private key block detected" },
    { u"Password Assignment", Category::PASSWORD_MARKER, Severity::HIGH, u"PASSWORD", true,
      u"Password value detected" },
    { u"Secret Assignment", Category::PASSWORD_MARKER, Severity::HIGH, u"SECRET", true, u"Secret value detected" },
    { u"Connection String", Category::PASSWORD_MARKER, Severity::CRITICAL, u"CONNECTION_STRING", true,
      u"Database connection string with credentials detected" },
    { u"Email Address", Category::EMAIL, Severity::MEDIUM, u"EMAIL", false, u"Email address detected" },
    { u"US Phone Number", Category::PHONE, Severity::MEDIUM, u"PHONE", false, u"US phone number detected" },
    { u"International Phone", Category::PHONE, Severity::MEDIUM, u"PHONE", false,
      u"International phone number detected" },
    { u"US Street Address", Category::ADDRESS, Severity::MEDIUM, u"ADDRESS", true, u"Street address detected" },
    { u"US ZIP Code", Category::ADDRESS, Severity::LOW, u"ZIPCODE", false, u"ZIP code detected" },
    { u"Social Security Number", Category::ID_NUMBER, Severity::CRITICAL, u"SSN", false, u"SSN detected" },
    { u"Credit Card Number", Category::ID_NUMBER, Severity::CRITICAL, u"CREDIT_CARD", false,
      u"Credit card number detected" },
    { u"Passport Number", Category::ID_NUMBER, Severity::HIGH, u"PASSPORT", false,
      u"Passport number pattern detected" },
    { u"Bank Account Number", Category::FINANCIAL, Severity::HIGH, u"BANK_ACCOUNT", true,
      u"Bank account number pattern detected" },
    { u"Routing Number", Category::FINANCIAL, Severity::HIGH, u"ROUTING_NUMBER", true,
      u"Bank routing number detected" },
};

TEST(BuiltinPatternsTest, RowsKeepTheirContractInOrder)
{
    const auto& rows = builtinPatterns();
    ASSERT_EQ(rows.size(), catalogue::BUILTIN_PATTERN_COUNT);
    ASSERT_EQ(std::size(CONTRACT), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(rows[i].name, CONTRACT[i].name);
        EXPECT_EQ(rows[i].category, CONTRACT[i].category);
        EXPECT_EQ(rows[i].severity, CONTRACT[i].severity);
        EXPECT_EQ(rows[i].redactionPrefix, CONTRACT[i].redactionPrefix);
        EXPECT_EQ(rows[i].ignoreCase, CONTRACT[i].ignoreCase);
        EXPECT_EQ(rows[i].description, CONTRACT[i].description);
    }
}

TEST(BuiltinPatternsTest, EveryRowCompiles)
{
    for (const records::PatternDefinition& definition : builtinPatterns())
        EXPECT_TRUE(definition.pattern.ok()) << testing::printable(definition.source);
}

TEST(BuiltinPatternsTest, GroupsFollowTheCategoryOrder)
{
    const auto& rows = builtinPatterns();
    EXPECT_TRUE(
        std::is_sorted(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.category < b.category; }));
}

TEST(BuiltinPatternsTest, IsBuiltOnceAndShared)
{
    EXPECT_EQ(&builtinPatterns(), &builtinPatterns());
    const detect::Detector first({}, {});
    const detect::Detector second(records::DEFAULT_RULES, {});
    EXPECT_EQ(&first.patterns(), &builtinPatterns());
    EXPECT_EQ(&second.patterns(), &builtinPatterns());
}

} // namespace
} // namespace corvane
