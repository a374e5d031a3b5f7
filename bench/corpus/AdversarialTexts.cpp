// Adversarial texts, row by row: each aims at one catalogue row or a family of rows.

#include "bench/corpus/TextPieces.h"

namespace corvane::bench::corpus {

namespace {

// A text that repeats `unit` to the full length.
std::u16string repeated(std::string_view unit, size_t length = FULL)
{
    TextBuilder text(length);
    while (!text.full())
        text.add(unit);
    return text.finish();
}

// Rows 1, 2, 7: prefixes followed by one class character too few.
std::u16string makeSkShort()
{
    Random random(0x5EED0101);
    TextBuilder text(FULL);
    while (!text.full()) {
        switch (random.below(3)) {
        case 0:
            text.add("sk-").addRun(TOKEN, 19, random).add(" ");
            break;
        case 1:
            text.add("sk-ant-").addRun("abcdefghijklmnopqrstuvwxyz0123456789-", 39, random).add("_");
            break;
        default:
            text.add(random.percent(50) ? "sk_live_" : "sk_test_").addRun(ALNUM, 23, random).add("-");
            break;
        }
    }
    return text.finish();
}

std::u16string makeSkRepeat()
{
    return repeated("sk-");
}

// Rows 3, 5, 6, 9: fixed-length tails one short.
std::u16string makePrefixShort()
{
    Random random(0x5EED0102);
    TextBuilder text(FULL);
    while (!text.full()) {
        switch (random.below(4)) {
        case 0:
            text.add("AKIA").addRun(UPPER_DIGITS, 15, random).add("a");
            break;
        case 1:
            text.add("ghp_").addRun(ALNUM, 35, random).add("_");
            break;
        case 2:
            text.add("gho_").addRun(ALNUM, 35, random).add("-");
            break;
        default:
            text.add("AIza").addRun(TOKEN, 34, random).add(".");
            break;
        }
    }
    return text.finish();
}

// Row 4: every position passes the look-behind, and every run of forty is followed by one more.
std::u16string makeEqualsRun()
{
    return repeated("=");
}

std::u16string makeHexEquals()
{
    Random random(0x5EED0103);
    TextBuilder text(FULL);
    while (!text.full())
        text.add(random.percent(40) ? u'=' : random.pickUnit(HEX));
    return text.finish();
}

std::u16string makeBase64Run()
{
    Random random(0x5EED0104);
    TextBuilder text(FULL);
    text.addRun(BASE64, FULL, random);
    return text.finish();
}

// Row 8: the digit groups run long or come one short.
std::u16string makeXoxbDigits()
{
    Random random(0x5EED0105);
    TextBuilder text(FULL);
    text.add("xoxb-").addRun(DIGITS, FULL, random);
    return text.finish();
}

std::u16string makeXoxbGroups()
{
    Random random(0x5EED0106);
    TextBuilder text(FULL);
    while (!text.full()) {
        text.add("xox")
            .add(random.pickUnit("baprs"))
            .add("-")
            .addRun(DIGITS, random.between(10, 13), random)
            .add("-")
            .addRun(DIGITS, 9, random)
            .add(random.percent(50) ? "." : " ");
    }
    return text.finish();
}

// Row 10: header segments with no dot, then one dot at the very end, then one dot in the middle.
std::u16string makeEyjRepeat()
{
    return repeated("eyJ");
}

std::u16string makeEyjDotEnd()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 4)
        text.add("eyJ");
    return text.finishWithTail(".eyJ");
}

std::u16string makeEyjOneDot()
{
    TextBuilder text(FULL);
    while (text.size() < FULL / 2)
        text.add("eyJ");
    text.add(".");
    while (!text.full())
        text.add("eyJ");
    return text.finish();
}

// Row 11: keywords followed by separators that never lead to a long enough value.
std::u16string makeApiKeySeparators()
{
    Random random(0x5EED0107);
    TextBuilder text(FULL);
    constexpr std::array<std::string_view, 6> KEYWORDS { "api_key",      "apikey",     "API-KEY",
                                                         "access_token", "auth-token", "AccessToken" };
    while (!text.full()) {
        text.add(random.pick(KEYWORDS));
        const uint32_t run = random.between(500, 3000);
        for (uint32_t i = 0; i < run; ++i)
            text.add(random.pickUnit("'\": \t\n:"));
        text.add(random.percent(50) ? "=short_value " : ": x ");
    }
    return text.finish();
}

std::u16string makeApiKeyOneRun()
{
    Random random(0x5EED0108);
    TextBuilder text(FULL);
    text.add("api_key");
    while (!text.full())
        text.add(random.pickUnit("'\": \t\n:="));
    return text.finish();
}

// Rows 17, 18: a colon is always followed by a space or a quote, so no value ever reaches four units.
std::u16string makePasswordSeparators()
{
    Random random(0x5EED0109);
    TextBuilder text(FULL);
    constexpr std::array<std::string_view, 5> KEYWORDS { "password", "passwd", "PWD", "secret", "Private" };
    constexpr std::array<std::string_view, 6> PIECES { " ", "\"", "'", ": ", ":'", "\t" };
    while (!text.full()) {
        text.add(random.pick(KEYWORDS));
        const uint32_t run = random.between(500, 3000);
        for (uint32_t i = 0; i < run; ++i)
            text.add(random.pick(PIECES));
        text.add("\n");
    }
    return text.finish();
}

// Row 12.
std::u16string makeBearerSpaces()
{
    Random random(0x5EED010A);
    TextBuilder text(FULL);
    text.add("Authorization: Bearer");
    while (text.size() < FULL - 20)
        text.add(random.pickUnit(" \t\n\r\f\v"));
    return text.finishWithTail("abcdefghijklmnopqrs");
}

std::u16string makeBearerRepeat()
{
    Random random(0x5EED010B);
    TextBuilder text(FULL);
    while (!text.full())
        text.add(random.pick(std::array<std::string_view, 3> { "Bearer ", "bearer\t", "BEARER  " }))
            .addRun(TOKEN, random.between(0, 19), random)
            .add(" ");
    return text.finish();
}

// Rows 13 to 16: BEGIN lines whose lazy body scan runs to the end of the text.
void addBeginLines(TextBuilder& text, size_t until)
{
    constexpr std::array<std::string_view, 5> BEGINS {
        "-----BEGIN RSA PRIVATE KEY-----\n", "-----BEGIN PRIVATE KEY-----\n", "-----BEGIN EC PRIVATE KEY-----\n",
        "-----BEGIN OPENSSH PRIVATE KEY-----\n", "-----BEGIN PGP PRIVATE KEY BLOCK-----\n"
    };
    for (size_t i = 0; text.size() < until; ++i)
        text.add(BEGINS[i % BEGINS.size()]);
}

std::u16string makePemBeginOnly()
{
    TextBuilder text(FULL);
    addBeginLines(text, FULL);
    return text.finish();
}

// END lines that share every literal with the real ones but close none of the blocks.
constexpr std::string_view WRONG_ENDS = "\n-----END DSA PRIVATE KEY-----\n-----END ENCRYPTED PRIVATE KEY-----\n"
                                        "-----END EC PUBLIC KEY-----\n-----END OPENSSH PUBLIC KEY-----\n"
                                        "-----END PGP PUBLIC KEY BLOCK-----\n-----END RSA PRIVATE KEY----\n";

std::u16string makePemWrongEnd()
{
    TextBuilder text(FULL);
    addBeginLines(text, FULL - WRONG_ENDS.size());
    return text.finishWithTail(WRONG_ENDS);
}

std::u16string makePemTruncated()
{
    Random random(0x5EED010C);
    TextBuilder text(FULL);
    text.add("-----BEGIN RSA PRIVATE KEY-----\n");
    while (text.size() < FULL - WRONG_ENDS.size())
        text.addRun(BASE64, 64, random).add("\n");
    return text.finishWithTail(WRONG_ENDS);
}

// Row 19: user parts that end in a colon, and no at sign (or one, with no host after it).
std::u16string makeMysqlNoAt()
{
    Random random(0x5EED010D);
    TextBuilder text(FULL);
    constexpr std::array<std::string_view, 6> SCHEMES { "mysql://a:",   "MySQL://a:", "postgres://user:",
                                                        "mongodb://x:", "redis://u:", "mysql://a:b" };
    while (!text.full())
        text.add(random.pick(SCHEMES));
    return text.finish();
}

std::u16string makeMysqlAtEnd()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 1)
        text.add("mysql://a:");
    return text.finishWithTail("@");
}

// Row 20: a local-part run that never meets an at sign, then one at the very end.
std::u16string makeEmailNoAt()
{
    Random random(0x5EED010E);
    TextBuilder text(FULL);
    text.addRun(ALNUM, FULL, random);
    return text.finish();
}

std::u16string makeEmailAtEnd()
{
    Random random(0x5EED010F);
    TextBuilder text(FULL);
    text.addRun(ALNUM, FULL, random);
    return text.finishWithTail("@");
}

std::u16string makeEmailLocalDotsAtEnd()
{
    Random random(0x5EED0110);
    TextBuilder text(FULL);
    text.addRun("abc._%+-019", FULL, random);
    return text.finishWithTail("@x");
}

// The domain run holds dots everywhere but never a two-letter ending.
std::u16string makeEmailDomainDots()
{
    TextBuilder text(FULL);
    while (text.size() < FULL / 2)
        text.add("a");
    text.add("@");
    while (!text.full())
        text.add("a.1");
    return text.finish();
}

// Rows 21, 22.
std::u16string makePlusOneDigits()
{
    Random random(0x5EED0111);
    TextBuilder text(FULL);
    text.add("+1");
    text.addRun(DIGITS, FULL, random);
    return text.finish();
}

std::u16string makePhoneSeparators()
{
    Random random(0x5EED0112);
    TextBuilder text(FULL);
    while (!text.full()) {
        text.add(random.percent(50) ? "+1" : "+")
            .add(random.pickUnit("-. ("))
            .addRun(DIGITS, random.between(1, 3), random)
            .add(random.pickUnit(")-. "))
            .addRun(DIGITS, random.between(1, 3), random)
            .add(random.pickUnit("-. "))
            .addRun(DIGITS, 3, random);
    }
    return text.finish();
}

// Row 23: a digit, white space, then a run of the class that spans the whole text; a street
// keyword at the very end keeps every start position alive.
std::u16string makeAddressDigitSpace()
{
    TextBuilder text(FULL);
    for (uint32_t i = 0; text.size() < FULL - 3; ++i)
        text.addNumber(i % 10).add(" ");
    return text.finishWithTail(" st");
}

std::u16string makeAddress12345()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 3)
        text.add("12345 ");
    return text.finishWithTail(" st");
}

std::u16string makeAddressSpaceRun()
{
    Random random(0x5EED0113);
    TextBuilder text(FULL);
    text.add("1");
    while (text.size() < FULL - 3)
        text.add(random.pickUnit(" \t\n,"));
    return text.finishWithTail(" st");
}

// One start whose white-space run both \s+ and the class after it can take: every split of the run
// between the two re-reads the rest of it.
std::u16string makeAddressSpaceOnly()
{
    TextBuilder text(FULL);
    text.add("1");
    while (text.size() < FULL - 3)
        text.add(u' ');
    return text.finishWithTail(" st");
}

std::u16string makeAddressIdeographicSpace()
{
    TextBuilder text(FULL);
    text.add("1");
    while (text.size() < FULL - 3)
        text.add(u'\u3000');
    return text.finishWithTail(" st");
}

// Words and numbers without punctuation (a list pasted from a table), street keywords inside.
std::u16string makeAddressWords()
{
    Random random(0x5EED0114);
    TextBuilder text(FULL);
    while (!text.full()) {
        if (random.percent(30))
            text.addNumber(random.between(1, 99999)).add(" ");
        text.add(random.percent(10) ? random.pick(SUFFIXES) : random.pick(WORDS)).add(random.percent(90) ? " " : "\n");
    }
    return text.finish();
}

std::u16string makeTsvFooter()
{
    Random random(0x5EED0005);
    TextBuilder text(FULL);
    addTsvRows(text, random);
    return text.finishWithTail("\nLast row is the grand total\n");
}

// Rows 24 to 27.
std::u16string makeDigitRun()
{
    Random random(0x5EED0115);
    TextBuilder text(FULL);
    text.addRun(DIGITS, FULL, random);
    return text.finish();
}

std::u16string makeDigitGroups()
{
    Random random(0x5EED0116);
    TextBuilder text(FULL);
    while (!text.full()) {
        text.addRun(DIGITS, 3, random)
            .add(random.pickUnit("-. "))
            .addRun(DIGITS, 2, random)
            .add(random.pickUnit("-. "))
            .addRun(DIGITS, random.between(3, 5), random)
            .add(random.pickUnit("-. _"));
    }
    return text.finish();
}

std::u16string makePassportRun()
{
    Random random(0x5EED0117);
    TextBuilder text(FULL);
    text.addRun(UPPER_DIGITS, FULL, random);
    return text.finish();
}

std::u16string makePassportWords()
{
    Random random(0x5EED0118);
    TextBuilder text(FULL);
    while (!text.full())
        text.addRun("ABCDEFGHIJKLMNOPQRSTUVWXYZ", random.between(1, 3), random)
            .addRun(DIGITS, random.between(5, 10), random)
            .add(random.percent(50) ? "_" : " ");
    return text.finish();
}

// Rows 28, 29: keywords followed by long separator runs and digit groups one short.
std::u16string makeAccountRuns()
{
    Random random(0x5EED0119);
    TextBuilder text(FULL);
    constexpr std::array<std::string_view, 6> KEYWORDS { "account", "ACCT", "Account", "routing", "ABA", "acct" };
    while (!text.full()) {
        text.add(random.pick(KEYWORDS));
        const uint32_t run = random.between(100, 2000);
        for (uint32_t i = 0; i < run; ++i)
            text.add(random.pickUnit("# :\t\n"));
        text.addRun(DIGITS, 7, random).add("x");
    }
    return text.finish();
}

std::u16string makeAccountOneRun()
{
    Random random(0x5EED011A);
    TextBuilder text(FULL);
    text.add("account");
    while (text.size() < FULL - 8)
        text.add(random.pickUnit("# :\t\n"));
    return text.finishWithTail("1234567x");
}

// The most matches a row can report: a three-unit international number, over and over.
std::u16string makeManyMatches()
{
    return repeated("+12");
}

// Every row: white space of every kind \s takes, including those outside ASCII.
std::u16string makeWhitespace()
{
    Random random(0x5EED011B);
    TextBuilder text(FULL);
    constexpr std::u16string_view SPACES
        = u" \t\n\v\f\r\u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF";
    while (!text.full())
        text.add(SPACES[random.below(SPACES.size())]);
    return text.finish();
}

std::u16string makeEmojiRun()
{
    Random random(0x5EED011C);
    TextBuilder text(FULL);
    while (!text.full())
        text.addCodePoint(0x1F300 + random.below(0x300));
    return text.finish();
}

// Lone surrogates of both halves, reversed pairs, and ASCII that several rows start on.
std::u16string makeLoneSurrogates()
{
    Random random(0x5EED011D);
    TextBuilder text(FULL);
    while (!text.full()) {
        switch (random.below(6)) {
        case 0:
            text.add(static_cast<char16_t>(0xD800 + random.below(0x400)));
            break;
        case 1:
            text.add(static_cast<char16_t>(0xDC00 + random.below(0x400)));
            break;
        case 2:
            text.add(static_cast<char16_t>(0xDC00 + random.below(0x400)))
                .add(static_cast<char16_t>(0xD800 + random.below(0x400)));
            break;
        case 3:
            text.addRun(DIGITS, random.between(1, 6), random).add(" ");
            break;
        default:
            text.addRun(ALNUM, random.between(1, 8), random);
            break;
        }
    }
    return text.finish();
}

using K = TextKind;

} // namespace

std::vector<CorpusText> adversarialTexts()
{
    return {
        { "adv_sk_short", K::Adversarial, "1,2,7", "key prefixes one class unit short", false, makeSkShort },
        { "adv_sk_repeat", K::Adversarial, "1,2", "'sk-' repeated", false, makeSkRepeat },
        { "adv_prefix_short", K::Adversarial, "3,5,6,9", "fixed-length tokens one unit short", false, makePrefixShort },
        { "adv_equals_run", K::Adversarial, "4", "'=' run", false, makeEqualsRun },
        { "adv_hex_equals", K::Adversarial, "4", "hex with 40% '='", false, makeHexEquals },
        { "adv_base64_run", K::Adversarial, "4", "one base64 run, no breaks", false, makeBase64Run },
        { "adv_xoxb_digits", K::Adversarial, "8", "'xoxb-' and a digit run", false, makeXoxbDigits },
        { "adv_xoxb_groups", K::Adversarial, "8", "Slack prefixes, second digit group short", false, makeXoxbGroups },
        { "adv_eyj_repeat", K::Adversarial, "10", "'eyJ' repeated, no dot", false, makeEyjRepeat },
        { "adv_eyj_dot_end", K::Adversarial, "10", "'eyJ' repeated, '.eyJ' at the end", false, makeEyjDotEnd },
        { "adv_eyj_one_dot", K::Adversarial, "10", "'eyJ' repeated, one dot in the middle", false, makeEyjOneDot },
        { "adv_apikey_separators", K::Adversarial, "11", "API keywords, long quote/colon/space runs", false,
          makeApiKeySeparators },
        { "adv_apikey_one_run", K::Adversarial, "11", "'api_key', one separator run with '='", false,
          makeApiKeyOneRun },
        { "adv_password_separators", K::Adversarial, "17,18", "password/secret keywords, separator runs", false,
          makePasswordSeparators },
        { "adv_bearer_spaces", K::Adversarial, "12", "'Bearer', white-space run, short token", false,
          makeBearerSpaces },
        { "adv_bearer_repeat", K::Adversarial, "12", "'Bearer ' repeated with short tokens", false, makeBearerRepeat },
        { "adv_pem_begin_only", K::Adversarial, "13-16", "BEGIN lines, no END", false, makePemBeginOnly },
        { "adv_pem_wrong_end", K::Adversarial, "13-16", "BEGIN lines, wrong END lines at the end", false,
          makePemWrongEnd },
        { "adv_pem_truncated", K::Adversarial, "13", "one BEGIN, long body, wrong END lines", false, makePemTruncated },
        { "adv_mysql_no_at", K::Adversarial, "19", "'mysql://a:' repeated, no '@'", false, makeMysqlNoAt },
        { "adv_mysql_at_end", K::Adversarial, "19", "'mysql://a:' repeated, '@' at the end", false, makeMysqlAtEnd },
        { "adv_email_no_at", K::Adversarial, "20", "letters and digits, no '@'", false, makeEmailNoAt },
        { "adv_email_at_end", K::Adversarial, "20", "letters and digits, '@' at the end", false, makeEmailAtEnd },
        { "adv_email_local_dots", K::Adversarial, "20", "local-part units, '@x' at the end", false,
          makeEmailLocalDotsAtEnd },
        { "adv_email_domain_dots", K::Adversarial, "20", "'a' run, '@', dotted domain run with no TLD", false,
          makeEmailDomainDots },
        { "adv_plus1_digits", K::Adversarial, "21,22", "'+1' and a digit run", false, makePlusOneDigits },
        { "adv_phone_separators", K::Adversarial, "21,22", "near-phone numbers with separators", false,
          makePhoneSeparators },
        { "adv_address_digit_space", K::Adversarial, "23", "'1 2 3 4 ...', 'st' at the end", false,
          makeAddressDigitSpace },
        { "adv_address_12345", K::Adversarial, "23", "'12345 12345 ...', 'st' at the end", false, makeAddress12345 },
        { "adv_address_space_run", K::Adversarial, "23", "'1', white-space/comma run, 'st' at the end", false,
          makeAddressSpaceRun },
        { "adv_address_space_only", K::Adversarial, "23", "'1', one space run, 'st' at the end", false,
          makeAddressSpaceOnly },
        { "adv_address_ideographic", K::Adversarial, "23", "'1', one U+3000 run, 'st' at the end", false,
          makeAddressIdeographicSpace },
        { "adv_address_words", K::Adversarial, "23", "words and numbers, no punctuation", false, makeAddressWords },
        { "adv_tsv_footer", K::Adversarial, "23", "integer table, footer with 'st' at the end", false, makeTsvFooter },
        { "adv_digit_run", K::Adversarial, "21,24-27", "digit run", false, makeDigitRun },
        { "adv_digit_groups", K::Adversarial, "24,25", "near-SSN digit groups", false, makeDigitGroups },
        { "adv_passport_run", K::Adversarial, "27", "upper-case and digit run", false, makePassportRun },
        { "adv_passport_words", K::Adversarial, "27", "letters then 5-10 digits", false, makePassportWords },
        { "adv_account_runs", K::Adversarial, "28,29", "account/routing, separator runs, 7 digits", false,
          makeAccountRuns },
        { "adv_account_one_run", K::Adversarial, "28", "'account', one separator run", false, makeAccountOneRun },
        { "adv_many_matches", K::Adversarial, "22", "'+12' repeated: 68266 matches", false, makeManyMatches },
        { "adv_whitespace", K::Adversarial, "all", "every kind of white space", false, makeWhitespace },
        { "adv_emoji_run", K::Adversarial, "all", "emoji only (surrogate pairs)", false, makeEmojiRun },
        { "adv_lone_surrogates", K::Adversarial, "all", "lone and reversed surrogates with ASCII", true,
          makeLoneSurrogates },
    };
}

} // namespace corvane::bench::corpus
