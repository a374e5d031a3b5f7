#include "engine/catalogue/BuiltinPatterns.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace corvane::catalogue {

namespace {

using records::Category;
using records::Severity;

struct Row
{
    Category category;
    std::u16string_view name;
    std::u16string_view description;
    std::u16string_view source;
    bool ignoreCase;
    Severity severity;
    std::u16string_view redactionPrefix;
};

constexpr bool CASE_SENSITIVE = false;
constexpr bool CASE_INSENSITIVE = true;

// The vendor prefixes are literal and case-sensitive; only rows 24 to 27 carry word boundaries.
// clang-format off
constexpr std::array<Row, BUILTIN_PATTERN_COUNT> ROWS { {
    { Category::SECRET_TOKEN, u"OpenAI API Key", u"OpenAI API key detected",
      uR"re(sk-[a-zA-Z0-9_-]{20,})re", CASE_SENSITIVE, Severity::CRITICAL, u"OPENAI_KEY" },
    { Category::SECRET_TOKEN, u"Anthropic API Key", u"Anthropic API key detected",
      uR"re(sk-ant-[a-zA-Z0-9-]{40,})re", CASE_SENSITIVE, Severity::CRITICAL, u"ANTHROPIC_KEY" },
    { Category::SECRET_TOKEN, u"AWS Access Key", u"AWS access key ID detected",
      uR"re(AKIA[0-9A-Z]{16})re", CASE_SENSITIVE, Severity::CRITICAL, u"AWS_KEY" },
    { Category::SECRET_TOKEN, u"AWS Secret Key", u"AWS secret access key detected",
      uR"re((?<![A-Za-z0-9/+])[A-Za-z0-9/+=]{40}(?![A-Za-z0-9/+=]))re", CASE_SENSITIVE, Severity::CRITICAL,
      u"AWS_SECRET" },
    { Category::SECRET_TOKEN, u"GitHub Token", u"GitHub personal access token detected",
      uR"re(ghp_[a-zA-Z0-9]{36})re", CASE_SENSITIVE, Severity::CRITICAL, u"GITHUB_TOKEN" },
    { Category::SECRET_TOKEN, u"GitHub OAuth Token", u"GitHub OAuth access token detected",
      uR"re(gho_[a-zA-Z0-9]{36})re", CASE_SENSITIVE, Severity::CRITICAL, u"GITHUB_OAUTH" },
    { Category::SECRET_TOKEN, u"Stripe API Key", u"Stripe API key detected",
      uR"re((?:sk_live_|sk_test_)[a-zA-Z0-9]{24,})re", CASE_SENSITIVE, Severity::CRITICAL, u"STRIPE_KEY" },
    { Category::SECRET_TOKEN, u"Slack Token", u"Slack API token detected",
      uR"re(xox[baprs]-[0-9]{10,13}-[0-9]{10,13}[a-zA-Z0-9-]*)re", CASE_SENSITIVE, Severity::CRITICAL,
      u"SLACK_TOKEN" },
    { Category::SECRET_TOKEN, u"Google API Key", u"Google API key detected",
      uR"re(AIza[0-9A-Za-z_-]{35})re", CASE_SENSITIVE, Severity::HIGH, u"GOOGLE_API_KEY" },
    { Category::SECRET_TOKEN, u"JWT Token", u"JSON Web Token detected",
      uR"re(eyJ[a-zA-Z0-9_-]*\.eyJ[a-zA-Z0-9_-]*\.[a-zA-Z0-9_-]*)re", CASE_SENSITIVE, Severity::HIGH,
      u"JWT_TOKEN" },
    { Category::SECRET_TOKEN, u"Generic API Key", u"Potential API key detected",
      uR"re((?:api[_-]?key|apikey|access[_-]?token|auth[_-]?token)['":\s]*[=:]\s*['"]?([a-zA-Z0-9_-]{20,})['"]?)re",
      CASE_INSENSITIVE, Severity::HIGH, u"API_KEY" },
    { Category::SECRET_TOKEN, u"Bearer Token", u"Bearer token detected",
      uR"re(Bearer\s+[a-zA-Z0-9_-]{20,})re", CASE_INSENSITIVE, Severity::HIGH, u"BEARER_TOKEN" },

    { Category::PRIVATE_KEY, u"RSA Private Key", u"RSA private key detected",
      uR"re(-----BEGIN (?:RSA )?PRIVATE KEY-----[\s\S]*?-----END (?:RSA )?PRIVATE KEY-----)re", CASE_SENSITIVE,
      Severity::CRITICAL, u"RSA_PRIVATE_KEY" },
    { Category::PRIVATE_KEY, u"EC Private Key", u"EC private key detected",
      uR"re(-----BEGIN EC PRIVATE KEY-----[\s\S]*?-----END EC PRIVATE KEY-----)re", CASE_SENSITIVE,
      Severity::CRITICAL, u"EC_PRIVATE_KEY" },
    { Category::PRIVATE_KEY, u"OpenSSH Private Key", u"OpenSSH private key detected",
      uR"re(-----BEGIN OPENSSH PRIVATE KEY-----[\s\S]*?-----END OPENSSH PRIVATE KEY-----)re", CASE_SENSITIVE,
      Severity::CRITICAL, u"SSH_PRIVATE_KEY" },
    { Category::PRIVATE_KEY, u"PGP Private Key", u"PGP private key block detected",
      uR"re(-----BEGIN PGP PRIVATE KEY BLOCK-----[\s\S]*?-----END PGP PRIVATE KEY BLOCK-----)re", CASE_SENSITIVE,
      Severity::CRITICAL, u"PGP_PRIVATE_KEY" },

    { Category::PASSWORD_MARKER, u"Password Assignment", u"Password value detected",
      uR"re((?:password|passwd|pwd)['":\s]*[=:]\s*['"]?([^\s'"]{4,})['"]?)re", CASE_INSENSITIVE, Severity::HIGH,
      u"PASSWORD" },
    { Category::PASSWORD_MARKER, u"Secret Assignment", u"Secret value detected",
      uR"re((?:secret|private)['":\s]*[=:]\s*['"]?([^\s'"]{8,})['"]?)re", CASE_INSENSITIVE, Severity::HIGH,
      u"SECRET" },
    { Category::PASSWORD_MARKER, u"Connection String", u"Database connection string with credentials detected",
      uR"re((?:postgres|mysql|mongodb|redis):\/\/[^:]+:[^@]+@[^\s]+)re", CASE_INSENSITIVE, Severity::CRITICAL,
      u"CONNECTION_STRING" },

    { Category::EMAIL, u"Email Address", u"Email address detected",
      uR"re([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,})re", CASE_SENSITIVE, Severity::MEDIUM, u"EMAIL" },

    { Category::PHONE, u"US Phone Number", u"US phone number detected",
      uR"re((?:\+1[-.\s]?)?\(?[2-9]\d{2}\)?[-.\s]?\d{3}[-.\s]?\d{4})re", CASE_SENSITIVE, Severity::MEDIUM, u"PHONE" },
    { Category::PHONE, u"International Phone", u"International phone number detected",
      uR"re(\+[1-9]\d{1,14})re", CASE_SENSITIVE, Severity::MEDIUM, u"PHONE" },

    { Category::ADDRESS, u"US Street Address", u"Street address detected",
      uR"re(\d{1,5}\s+[a-zA-Z0-9\s,]+)re"
      uR"re((?:street|st|avenue|ave|road|rd|boulevard|blvd|lane|ln|drive|dr|court|ct|way|place|pl))re"
      uR"re([\s,]+[a-zA-Z]+[\s,]+[A-Z]{2}\s+\d{5}(?:-\d{4})?)re",
      CASE_INSENSITIVE, Severity::MEDIUM, u"ADDRESS" },
    { Category::ADDRESS, u"US ZIP Code", u"ZIP code detected",
      uR"re(\b\d{5}(?:-\d{4})?\b)re", CASE_SENSITIVE, Severity::LOW, u"ZIPCODE" },

    { Category::ID_NUMBER, u"Social Security Number", u"SSN detected",
      uR"re(\b\d{3}[-.\s]?\d{2}[-.\s]?\d{4}\b)re", CASE_SENSITIVE, Severity::CRITICAL, u"SSN" },
    { Category::ID_NUMBER, u"Credit Card Number", u"Credit card number detected",
      uR"re(\b(?:4[0-9]{12}(?:[0-9]{3})?|5[1-5][0-9]{14}|3[47][0-9]{13}|6(?:011|5[0-9]{2})[0-9]{12})\b)re",
      CASE_SENSITIVE, Severity::CRITICAL, u"CREDIT_CARD" },
    { Category::ID_NUMBER, u"Passport Number", u"Passport number pattern detected",
      uR"re(\b[A-Z]{1,2}[0-9]{6,9}\b)re", CASE_SENSITIVE, Severity::HIGH, u"PASSPORT" },

    { Category::FINANCIAL, u"Bank Account Number", u"Bank account number pattern detected",
      uR"re((?:account|acct)[#:\s]*\d{8,17})re", CASE_INSENSITIVE, Severity::HIGH, u"BANK_ACCOUNT" },
    { Category::FINANCIAL, u"Routing Number", u"Bank routing number detected",
      uR"re((?:routing|aba)[#:\s]*\d{9})re", CASE_INSENSITIVE, Severity::HIGH, u"ROUTING_NUMBER" },
} };
// clang-format on

std::vector<records::PatternDefinition> compileRows()
{
    std::vector<records::PatternDefinition> rows;
    rows.reserve(ROWS.size());
    for (const Row& row : ROWS) {
        rows.push_back(records::PatternDefinition {
            .category = row.category,
            .name = row.name,
            .description = row.description,
            .source = row.source,
            .ignoreCase = row.ignoreCase,
            .pattern = regex::Regex::compile(row.source, { .ignoreCase = row.ignoreCase, .bounded = false }),
            .severity = row.severity,
            .redactionPrefix = row.redactionPrefix,
            .marker = records::redactionMarker(row.redactionPrefix),
        });
    }
    return rows;
}

} // namespace

const std::vector<records::PatternDefinition>& builtinPatterns()
{
    // Function-local static: compiled once, on first use, thread-safe by the language's rules.
    static const std::vector<records::PatternDefinition> rows = compileRows();
    return rows;
}

const regex::LiteralScanner& builtinLiteralScanner()
{
    static const regex::LiteralScanner scanner = [] {
        std::vector<regex::LiteralKey> keys;
        for (const auto& row : builtinPatterns())
            for (auto& key : row.pattern.requiredLiterals())
                if (std::find(keys.begin(), keys.end(), key) == keys.end())
                    keys.push_back(std::move(key));
        return regex::LiteralScanner(std::move(keys));
    }();
    return scanner;
}

} // namespace corvane::catalogue
