// Precise Detection's added kinds: per kind, the true items it finds and the look-alikes it leaves.

#include "engine/detect/DetectTestSupport.h"
#include "engine/detect/precise/AddedKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane {
namespace {

using detect::precise::AddedKind;
using detect::precise::addedKinds;

const AddedKind& kind(std::u16string_view name)
{
    const auto& kinds = addedKinds();
    const auto found
        = std::find_if(kinds.begin(), kinds.end(), [&](const AddedKind& k) { return k.definition.name == name; });
    EXPECT_NE(found, kinds.end());
    return *found;
}

struct KindCase
{
    const char* name;
    std::u16string_view kind;
    std::u16string text;
    std::vector<std::u16string> found;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreciseAddedKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(PreciseAddedKinds, FindTrueItemsOnly)
{
    const KindCase& c = GetParam();
    const AddedKind& k = kind(c.kind);
    std::vector<std::u16string> found;
    for (const records::DetectionMatch& match : detect::precise::findAddedMatches(c.text, k)) {
        EXPECT_EQ(c.text.substr(match.start, match.end - match.start), match.text);
        EXPECT_EQ(match.redactedText.view(), k.definition.marker);
        found.push_back(match.text);
    }
    EXPECT_EQ(found, c.found) << testing::printable(c.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, PreciseAddedKinds, ::testing::Values(
    KindCase { "card in groups of four with spaces", u"Grouped Credit Card Number", u"pay 4111 1111 1111 1111 now", { u"4111 1111 1111 1111" } },
    KindCase { "card in groups with dashes", u"Grouped Credit Card Number", u"5555-5555-5555-4444", { u"5555-5555-5555-4444" } },
    KindCase { "Amex grouped 4-6-5 (15 digits)", u"Grouped Credit Card Number", u"3782 822463 10005", { u"3782 822463 10005" } },
    KindCase { "grouped card failing Luhn", u"Grouped Credit Card Number", u"4111 1111 1111 1112", {} },
    KindCase { "grouped with mixed separators", u"Grouped Credit Card Number", u"4111 1111-1111 1111", {} },
    KindCase { "five groups: part of a longer number", u"Grouped Credit Card Number", u"4111 1111 1111 1111 1234", {} },
    KindCase { "a group before", u"Grouped Credit Card Number", u"1234 4111 1111 1111 1111", {} },
    KindCase { "unbroken card is row 26's", u"Grouped Credit Card Number", u"4111111111111111", {} },
    KindCase { "a prefix outside the card shapes", u"Grouped Credit Card Number", u"1111 1111 1111 1117", {} },

    KindCase { "AWS temporary key ID", u"AWS Temporary Access Key", u"ASIAY34FZKBOKMUTVV7A", { u"ASIAY34FZKBOKMUTVV7A" } },
    KindCase { "AWS ABIA and ACCA", u"AWS Temporary Access Key", u"ABIAY34FZKBOKMUTVV7A,ACCAY34FZKBOKMUTVV7A", { u"ABIAY34FZKBOKMUTVV7A", u"ACCAY34FZKBOKMUTVV7A" } },
    KindCase { "AWS prefix after a letter", u"AWS Temporary Access Key", u"XASIAY34FZKBOKMUTVV7A", {} },
    KindCase { "AWS key ID too long", u"AWS Temporary Access Key", u"ASIAY34FZKBOKMUTVV7AB", {} },
    KindCase { "AWS long-term prefix is row 3's", u"AWS Temporary Access Key", u"AKIAY34FZKBOKMUTVV7A", {} },

    KindCase { "GitHub server-to-server token", u"GitHub App Token", u"ghs_16C7e42F292c6912E7710c838347Ae178B4a", { u"ghs_16C7e42F292c6912E7710c838347Ae178B4a" } },
    KindCase { "GitHub user and refresh tokens", u"GitHub App Token", u"ghu_16C7e42F292c6912E7710c838347Ae178B4a ghr_16C7e42F292c6912E7710c838347Ae178B4a", { u"ghu_16C7e42F292c6912E7710c838347Ae178B4a", u"ghr_16C7e42F292c6912E7710c838347Ae178B4a" } },
    KindCase { "GitHub prefix after a letter", u"GitHub App Token", u"xghs_16C7e42F292c6912E7710c838347Ae178B4a", {} },
    KindCase { "GitHub token one short", u"GitHub App Token", u"ghs_16C7e42F292c6912E7710c838347Ae178B4", {} },
    KindCase { "GitHub fine-grained token", u"GitHub Fine-Grained Token", u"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",
               { u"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" } },
    KindCase { "GitHub fine-grained prefix alone", u"GitHub Fine-Grained Token", u"see github_pat_ in the docs", {} },

    KindCase { "GitLab personal token", u"GitLab Token", u"token: glpat-xR9bT2kLmQ4vW7nZ8pYc", { u"glpat-xR9bT2kLmQ4vW7nZ8pYc" } },
    KindCase { "GitLab prefix with a short value", u"GitLab Token", u"glpat-xxxx", {} },
    KindCase { "GitLab prefix after a letter", u"GitLab Token", u"aglpat-xR9bT2kLmQ4vW7nZ8pYc", {} },

    KindCase { "Slack app token", u"Slack App Token", u"xapp-1-A0123456789-1234567890123-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
               { u"xapp-1-A0123456789-1234567890123-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef" } },
    KindCase { "Slack app prefix alone", u"Slack App Token", u"xapp-1-ABC", {} },
    KindCase { "Slack webhook", u"Slack Webhook", u"url=https://hooks.slack.com/services/T01ABCDEF23/B01ABCDEF45/abcdefghijklmnopqrstuvwx",
               { u"https://hooks.slack.com/services/T01ABCDEF23/B01ABCDEF45/abcdefghijklmnopqrstuvwx" } },

    KindCase { "Stripe restricted live key", u"Stripe Restricted Key", u"rk_live_51H8abcdefghijklmnopqrstuv", { u"rk_live_51H8abcdefghijklmnopqrstuv" } },
    KindCase { "Stripe restricted test key", u"Stripe Restricted Key", u"rk_test_51H8abcdefghijklmnopqrstuv", { u"rk_test_51H8abcdefghijklmnopqrstuv" } },
    KindCase { "Stripe restricted prefix after a letter", u"Stripe Restricted Key", u"work_live_51H8abcdefghijklmnopqrstuv", {} },

    KindCase { "npm token", u"npm Token", u"//registry.npmjs.org/:_authToken=npm_a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8", { u"npm_a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8" } },
    KindCase { "npm prefix in a word", u"npm Token", u"run_npm_a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8", {} },
    KindCase { "PyPI token", u"PyPI Token", u"password = pypi-AgEIcHlwaS5vcmcCJGI4YmNhMDA5LTg0ZDAtNGQ0Mi1iMjZmLWZiODEwZjEwYmE3NQ",
               { u"pypi-AgEIcHlwaS5vcmcCJGI4YmNhMDA5LTg0ZDAtNGQ0Mi1iMjZmLWZiODEwZjEwYmE3NQ" } },

    KindCase { "secret key setting", u"Secret-Named Setting", u"SECRET_KEY=TATbI#$cA92HOl~p&[\n", { u"SECRET_KEY=TATbI#$cA92HOl~p&[" } },
    KindCase { "quoted secret access key", u"Secret-Named Setting", u"AWS_SECRET_ACCESS_KEY: \"Zq8vL2mW9xK4pT\"", { u"AWS_SECRET_ACCESS_KEY: \"Zq8vL2mW9xK4pT\"" } },
    KindCase { "password file setting", u"Secret-Named Setting", u"DB_PASSWORD_FILE=/run/secrets/db", { u"DB_PASSWORD_FILE=/run/secrets/db" } },
    KindCase { "secret setting from a variable", u"Secret-Named Setting", u"SECRET_KEY=${DJANGO_SECRET}", {} },
    KindCase { "secret setting placeholder", u"Secret-Named Setting", u"SECRET_KEY=<your-secret-key>", {} },
    KindCase { "secret setting too short", u"Secret-Named Setting", u"SECRET_LEN=16", {} },
    KindCase { "lower-case name", u"Secret-Named Setting", u"secret_key=abcdefgh12", {} },
    KindCase { "international number in groups", u"International Phone in Groups", u"call +44 20 7946 0958 today", { u"+44 20 7946 0958" } },
    KindCase { "international number with dashes", u"International Phone in Groups", u"+49-30-1234567", { u"+49-30-1234567" } },
    KindCase { "too few digits", u"International Phone in Groups", u"+1 2 3", {} },
    KindCase { "too many digits", u"International Phone in Groups", u"+44 2079 4609 5812 3456", {} },
    KindCase { "plus after a letter", u"International Phone in Groups", u"C+44 20 7946 0958", {} },
    KindCase { "IBAN compact", u"IBAN", u"IBAN: GB82WEST12345698765432.", { u"GB82WEST12345698765432" } },
    KindCase { "IBAN in groups", u"IBAN", u"DE89 3704 0044 0532 0130 00 (Berlin)", { u"DE89 3704 0044 0532 0130 00" } },
    KindCase { "IBAN of 15 (Norway)", u"IBAN", u"NO93 8601 1117 947", { u"NO93 8601 1117 947" } },
    KindCase { "IBAN with a wrong check digit", u"IBAN", u"GB82WEST12345698765431", {} },
    KindCase { "IBAN one unit short", u"IBAN", u"GB82WEST1234569876543", {} },
    KindCase { "IBAN running on", u"IBAN", u"GB82WEST123456987654321", {} },
    KindCase { "IBAN after a letter", u"IBAN", u"XGB82WEST12345698765432", {} },
    KindCase { "IBAN of an unknown country", u"IBAN", u"ZZ82WEST12345698765432", {} },
    KindCase { "IBAN groups broken unevenly", u"IBAN", u"DE89 37040 044 0532 0130 00", {} }
));
// clang-format on

TEST(PreciseAddedKinds, EveryKindHasItsMarkerCategoryAndDescription)
{
    for (const AddedKind& k : addedKinds()) {
        EXPECT_EQ(k.definition.marker, records::redactionMarker(k.definition.redactionPrefix));
        EXPECT_FALSE(k.definition.description.empty());
        EXPECT_TRUE(k.find || k.definition.pattern.ok()) << testing::printable(k.definition.name);
        const auto category = k.definition.category;
        EXPECT_TRUE(category == records::Category::SECRET_TOKEN || category == records::Category::ID_NUMBER
                    || category == records::Category::FINANCIAL || category == records::Category::PHONE
                    || category == records::Category::PASSWORD_MARKER);
    }
}

} // namespace
} // namespace corvane
