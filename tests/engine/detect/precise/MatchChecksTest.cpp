// Precise Detection's checks, each over its row's real pattern: a table of true items (kept) and
// look-alikes (dropped) per check, with the boundaries they turn on.

#include "engine/detect/DetectTestSupport.h"
#include "engine/detect/precise/Checksums.h"
#include "engine/detect/precise/MatchChecks.h"
#include "engine/detect/precise/PreciseDetection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using detect::precise::dropLookAlikes;

struct CheckCase
{
    const char* name;
    size_t row;
    std::u16string text;
    std::vector<std::u16string> kept; // the row's matches left after the checks, in order
    size_t matchedBefore;             // how many the row matched: the look-alike does match it
};

// The row's matches of `text` after the row's checks, as texts.
std::vector<std::u16string> keptMatches(size_t rowNumber, std::u16string_view text, size_t* matchedBefore)
{
    const detect::Detector detector({}, {});
    std::vector<records::DetectionMatch> matches = detector.findMatches(text, testing::row(rowNumber));
    *matchedBefore = matches.size();
    dropLookAlikes(text, rowNumber, matches);
    std::vector<std::u16string> kept;
    for (const auto& match : matches)
        kept.push_back(match.text);
    return kept;
}

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreciseChecks : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(PreciseChecks, KeepTrueItemsAndDropLookAlikes)
{
    const CheckCase& c = GetParam();
    size_t matchedBefore = 0;
    EXPECT_EQ(keptMatches(c.row, c.text, &matchedBefore), c.kept) << testing::printable(c.text);
    EXPECT_EQ(matchedBefore, c.matchedBefore) << testing::printable(c.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, PreciseChecks, ::testing::Values(
    // failsLuhn (row 26): 16 and 15 digits, a valid and an invalid check digit.
    CheckCase { "card 16 digits Luhn valid", 26, u"card 4111111111111111 ok", { u"4111111111111111" }, 1 },
    CheckCase { "card 16 digits Luhn invalid", 26, u"id 4111111111111112 ok", {}, 1 },
    CheckCase { "card 15 digits (Amex) valid", 26, u"378282246310005", { u"378282246310005" }, 1 },
    CheckCase { "card 15 digits (Amex) invalid", 26, u"378282246310006", {}, 1 },
    CheckCase { "card 13 digits valid", 26, u"4222222222222", { u"4222222222222" }, 1 },
    CheckCase { "Mastercard valid and a neighbour invalid", 26, u"5555555555554444 5555555555554445",
                { u"5555555555554444" }, 2 },

    // isUnissuedSsn and isNotSsnShaped (row 25).
    CheckCase { "SSN 3-2-4 issued", 25, u"ssn 123-45-6789", { u"123-45-6789" }, 1 },
    CheckCase { "SSN unbroken issued", 25, u"123456789", { u"123456789" }, 1 },
    CheckCase { "SSN with spaces", 25, u"123 45 6789", { u"123 45 6789" }, 1 },
    CheckCase { "SSN area 000", 25, u"000-12-3456", {}, 1 },
    CheckCase { "SSN area 666", 25, u"666-12-3456", {}, 1 },
    CheckCase { "SSN area 9xx", 25, u"912-34-5678", {}, 1 },
    CheckCase { "SSN group 00", 25, u"123-00-4567", {}, 1 },
    CheckCase { "SSN serial 0000", 25, u"123-45-0000", {}, 1 },
    CheckCase { "ZIP+4 of a licence's address", 25, u"Boston, MA 02110-1301 USA", {}, 1 },
    CheckCase { "three and six", 25, u"123-456789", {}, 1 },
    CheckCase { "two different separators", 25, u"123-45.6789", {}, 1 },

    // isHexDigest, isRunOfOneUnit, isPathOfNames, looksLikeOrdinaryText (row 4).
    CheckCase { "the documentation's example key", 4, u"aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
                { u"wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY" }, 1 },
    CheckCase { "secret key with plus and slash", 4, u"key = v11K9B8xEabV2isDDf304eQ+oVctlpc6uRZ/txe8;", { u"v11K9B8xEabV2isDDf304eQ+oVctlpc6uRZ/txe8" }, 1 },
    CheckCase { "secret key after an equals sign", 4, u"k=MJrQ5tJ3uvZpq2SCogy3wwkoLaOZ6gvp6QbjnlQG",
                { u"MJrQ5tJ3uvZpq2SCogy3wwkoLaOZ6gvp6QbjnlQG" }, 1 },
    CheckCase { "git commit id lower case", 4, u"commit 496be457b6a2bc5b01ec13644b9c9783976159b2", {}, 1 },
    CheckCase { "SHA-1 upper case", 4, u"fpr: 108F52B48DB57BB0CC439B2997B01419BD92F80A", {}, 1 },
    CheckCase { "hex of mixed case is kept", 4, u"108f52b48db57bb0cc439b2997b01419bd92F80A",
                { u"108f52b48db57bb0cc439b2997b01419bd92F80A" }, 1 },
    CheckCase { "ruler of equals signs", 4, u"\n========================================\n", {}, 1 },
    CheckCase { "lower-case path", 4, u"see com/nodejs/node/edit/main/doc/api/timers.md", {}, 1 },
    CheckCase { "path with a capitalised name", 4, u"src/3rdparty/masm/wtf/DynamicAnnotations.h", {}, 1 },
    CheckCase { "camel-case identifier", 4, u"changeExtendedVectorElementTypeToInteger();", {}, 1 },
    CheckCase { "all-capitals identifier", 4, u"PFNEGLSTREAMCONSUMERRELEASEATTRIBKHRPROC ", {}, 1 },
    CheckCase { "counting digits", 4, u"1234567890123456789012345678901234567890", {}, 1 },
    CheckCase { "repeating pair (low entropy)", 4, u"aBaBaBaBaBaBaBaBaBaBaBaBaBaBaBaBaBaBaB12", {}, 1 },

    // prefixInsideWord (rows 1-3, 5-9) and runsOnPastKey (rows 3, 5, 6, 9): after a space, after a letter.
    CheckCase { "OpenAI key after a space", 1, u"key sk-abcdefghijklmnopqrstuvwx", { u"sk-abcdefghijklmnopqrstuvwx" }, 1 },
    CheckCase { "OpenAI prefix after a letter", 1, u"task-abcdefghijklmnopqrstuvwx", {}, 1 },
    CheckCase { "OpenAI prefix at the start", 1, u"sk-abcdefghijklmnopqrstuvwx", { u"sk-abcdefghijklmnopqrstuvwx" }, 1 },
    CheckCase { "OpenAI prefix after a digit", 1, u"disk2sk-abcdefghijklmnopqrstuvwx", {}, 1 },
    CheckCase { "OpenAI key after an equals sign", 1, u"OPENAI_API_KEY=sk-proj-abcdefghijklmnopqrst",
                { u"sk-proj-abcdefghijklmnopqrst" }, 1 },
    CheckCase { "AWS key ID after a space", 3, u"id AKIAIOSFODNN7EXAMPLE", { u"AKIAIOSFODNN7EXAMPLE" }, 1 },
    CheckCase { "AWS key ID after a letter", 3, u"XAKIAIOSFODNN7EXAMPLE", {}, 1 },
    CheckCase { "AWS key ID running on", 3, u"AKIAIOSFODNN7EXAMPLE2", {}, 1 },
    CheckCase { "GitHub token after a quote", 5, u"\"ghp_abcdefghijklmnopqrstuvwxyz0123456789\"",
                { u"ghp_abcdefghijklmnopqrstuvwxyz0123456789" }, 1 },
    CheckCase { "GitHub token running on", 5, u"ghp_abcdefghijklmnopqrstuvwxyz0123456789x", {}, 1 },
    CheckCase { "Stripe key after a letter", 7, u"disk_live_abcdefghijklmnopqrstuvwx", {}, 1 },
    CheckCase { "Slack token after a space", 8, u"t xoxb-1234567890-1234567890-abc", { u"xoxb-1234567890-1234567890-abc" }, 1 },
    CheckCase { "Google key running on", 9, u"AIzaSyA1234567890abcdefghijklmnopqrstuvZ", {}, 1 },

    // isReference, isPlaceholder, isWorkingDirectory, isSudoersTag (row 17).
    CheckCase { "password literal", 17, u"password=hunter22", { u"password=hunter22" }, 1 },
    CheckCase { "password quoted", 17, u"DB_PASSWORD: \"s3cr3t!x\"", { u"PASSWORD: \"s3cr3t!x\"" }, 1 },
    CheckCase { "make variable reference", 17, u"PWD:=$(strip $(CURDIR))", {}, 1 },
    CheckCase { "shell command substitution", 17, u"passwd=$(getent passwd)", {}, 1 },
    CheckCase { "shell variable", 17, u"password=${DB_PASS}", {}, 1 },
    CheckCase { "bare shell variable", 17, u"password=$DB_PASS", {}, 1 },
    CheckCase { "autoconf substitution", 17, u"password=@DB_PASSWORD@", {}, 1 },
    CheckCase { "random password starting with a dollar", 17, u"password=$kP9vQ2xLm", { u"password=$kP9vQ2xLm" }, 1 },
    CheckCase { "random password starting with a percent", 17, u"password=%hT4&x", { u"password=%hT4&x" }, 1 },
    CheckCase { "random password with a parenthesis", 17, u"password=Kx7(pQ2!z", { u"password=Kx7(pQ2!z" }, 1 },
    CheckCase { "random password opening a parenthesis", 17, u"password=(aZ9kLq", { u"password=(aZ9kLq" }, 1 },
    CheckCase { "cast in code", 17, u"password: (NSString*)password", {}, 1 },
    CheckCase { "printf field", 17, u"Password=%a&quot;", {}, 1 },
    CheckCase { "call in code", 17, u"password = gnome_keyring_memory_strdup(value);", {}, 1 },
    CheckCase { "placeholder in angle brackets", 17, u"Password=<keystore-password>", {}, 1 },
    CheckCase { "placeholder of stars", 17, u"password: ********", {}, 1 },
    CheckCase { "placeholder word", 17, u"password = secret", {}, 1 },
    CheckCase { "man page metavariable", 17, u"--password=PASSWORD", {}, 1 },
    CheckCase { "working directory", 17, u"PWD: '/Users/maciej'", {}, 1 },
    CheckCase { "old working directory", 17, u"OLDPWD=/home/user", {}, 1 },
    CheckCase { "sudoers tag", 17, u"%wheel ALL=(ALL) NOPASSWD: /bin/systemctl", {}, 1 },
    CheckCase { "pwd with a non-path value", 17, u"pwd=Tr0ub4dor", { u"pwd=Tr0ub4dor" }, 1 },

    // phoneInsideLongerRun (row 21), isNotInternationalNumber (row 22).
    CheckCase { "US phone alone", 21, u"call (212) 555-1234 now", { u"(212) 555-1234" }, 1 },
    CheckCase { "US phone after country code 1", 21, u"12125551234", { u"2125551234" }, 1 },
    CheckCase { "US phone digits inside a hex digest", 21, u"44b9c9783976159b2", {}, 1 },
    CheckCase { "US phone digits running on", 21, u"id 21255512345", {}, 1 },
    CheckCase { "US phone after two digits", 21, u"412125551234", {}, 1 },
    CheckCase { "international number", 22, u"tel +442071838750", { u"+442071838750" }, 1 },
    CheckCase { "international of seven digits", 22, u"+6834002", { u"+6834002" }, 1 },
    CheckCase { "C++14", 22, u"-std=c++14", {}, 1 },
    CheckCase { "a sign before a count", 22, u"x +12 y +123456", {}, 2 },
    CheckCase { "plus after a letter", 22, u"a+12345678", {}, 1 },

    // isAccessSectionOrScope, isReference, isPlaceholder (row 18).
    CheckCase { "secret literal", 18, u"client_secret: 'a8f5f167f44f4964e6c998dee827110c'",
                { u"secret: 'a8f5f167f44f4964e6c998dee827110c'" }, 1 },
    CheckCase { "C++ access section", 18, u"class A {\nprivate:\n    std::vector<int> m_items;\n};", {}, 1 },
    CheckCase { "C++ access section with a space", 18, u"private :\n    StringSearch();", {}, 1 },
    CheckCase { "qualified name", 18, u"return QtPrivate::FunctionPointer<Func>::ArgumentCount;", {}, 1 },
    CheckCase { "private key on the same line", 18, u"private: Zq8vL2mW9xK4", { u"private: Zq8vL2mW9xK4" }, 1 },
    CheckCase { "secret from the environment", 18, u"SECRET=${APP_SECRET_VALUE}", {}, 1 },
    CheckCase { "secret placeholder", 18, u"secret=<your-secret-here>", {}, 1 },
    CheckCase { "enum expression", 18, u"SSL_ERROR_SECRET = (SSL_ERROR_BASE + 1)", {}, 1 }
));
// clang-format on

TEST(PreciseChecksums, LuhnAndIbanTable)
{
    // clang-format off
    const struct { std::u16string_view text; bool luhn; } luhn[] = {
        { u"4111111111111111", true }, { u"4111 1111 1111 1111", true }, { u"4111111111111112", false },
        { u"378282246310005", true }, { u"0", false }, { u"", false }, { u"18", true }, { u"81", false },
    };
    const struct { std::u16string_view iban; bool valid; } ibans[] = {
        { u"GB82WEST12345698765432", true }, { u"GB82WEST12345698765431", false },
        { u"DE89370400440532013000", true }, { u"NO9386011117947", true }, { u"DE8937040044053201300", false },
        { u"gb82WEST12345698765432", false }, { u"GB8", false },
    };
    // clang-format on
    for (const auto& c : luhn)
        EXPECT_EQ(detect::precise::passesLuhn(c.text), c.luhn) << testing::printable(c.text);
    for (const auto& c : ibans)
        EXPECT_EQ(detect::precise::passesIbanChecksum(c.iban), c.valid) << testing::printable(c.iban);
}

TEST(PreciseChecks, RowsWithoutChecksKeepEverything)
{
    for (const size_t row : { 10u, 11u, 12u, 13u, 19u, 20u, 23u, 24u, 27u, 28u, 29u })
        EXPECT_TRUE(detect::precise::checksForRow(row).empty()) << row;
}

} // namespace
} // namespace corvane
