#include "engine/detect/precise/MatchChecks.h"

#include "engine/detect/precise/Checksums.h"

#include <array>
#include <cmath>
#include <string>

namespace corvane::detect::precise {

namespace {

// The dialect's \s.
bool isSpace(char16_t unit)
{
    switch (unit) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return unit >= 0x2000 && unit <= 0x200A;
    }
}

char16_t lower(char16_t unit)
{
    return isAsciiUpper(unit) ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// The parts of a keyword assignment (rows 17 and 18, and a secret-named setting): `keyword` its
// leading letters, digits and underscores, `separator`
// the quotes, colons, white space and equals sign after it with at most one quote after those
// (what the row's pattern puts between keyword and value), `value` the rest without the optional
// closing quote.
struct Assignment
{
    std::u16string_view keyword;
    std::u16string_view separator;
    std::u16string_view value;
};

bool isQuote(char16_t unit)
{
    return unit == u'\'' || unit == u'"';
}

Assignment assignmentOf(std::u16string_view matched)
{
    size_t keywordEnd = 0;
    while (keywordEnd < matched.size() && (isAsciiAlnum(matched[keywordEnd]) || matched[keywordEnd] == u'_'))
        ++keywordEnd;
    size_t i = keywordEnd;
    while (i < matched.size() && (isQuote(matched[i]) || matched[i] == u':' || isSpace(matched[i])))
        ++i;
    if (i < matched.size() && matched[i] == u'=') {
        ++i;
        while (i < matched.size() && isSpace(matched[i]))
            ++i;
        if (i < matched.size() && isQuote(matched[i]))
            ++i;
    }
    size_t end = matched.size();
    if (end > i && isQuote(matched[end - 1]))
        --end;
    return { matched.substr(0, keywordEnd), matched.substr(keywordEnd, i - keywordEnd), matched.substr(i, end - i) };
}

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool isVowel(char16_t unit)
{
    switch (lower(unit)) {
    case u'a':
    case u'e':
    case u'i':
    case u'o':
    case u'u':
    case u'y':
        return true;
    default:
        return false;
    }
}

// A word piece that reads as part of a word: three or more letters with a vowel and never four
// consonants in a row ("Extended", "jpeg"; not "Kq7", "xWzr").
bool isPronounceable(std::u16string_view piece)
{
    if (piece.size() < 3)
        return false;
    bool vowel = false;
    int consonants = 0;
    for (const char16_t unit : piece) {
        if (!isAsciiLetter(unit))
            return false;
        if (isVowel(unit)) {
            vowel = true;
            consonants = 0;
        } else if (++consonants >= 4) {
            return false;
        }
    }
    return vowel;
}

// Calls `visit` with each piece of `text` in order: a capital with the lower-case letters after it,
// a run of lower-case letters, a run of capitals (without the one that begins a capitalised word
// after it), a run of digits, or any other single unit. "TJLoader2x" gives TJ, Loader, 2, x.
template <typename Visit> void forEachPiece(std::u16string_view text, Visit visit)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i + 1;
        const char16_t unit = text[i];
        if (isAsciiDigit(unit)) {
            while (j < text.size() && isAsciiDigit(text[j]))
                ++j;
        } else if (isAsciiLower(unit) || (isAsciiUpper(unit) && j < text.size() && isAsciiLower(text[j]))) {
            while (j < text.size() && isAsciiLower(text[j]))
                ++j;
        } else if (isAsciiUpper(unit)) {
            while (j < text.size() && isAsciiUpper(text[j]))
                ++j;
            if (j < text.size() && isAsciiLower(text[j]) && j - i > 1)
                --j;
        }
        visit(text.substr(i, j - i));
        i = j;
    }
}

double entropyBitsPerUnit(std::u16string_view text)
{
    std::array<int, 128> counts {};
    for (const char16_t unit : text)
        ++counts[unit & 0x7F];
    double bits = 0;
    for (const int count : counts) {
        if (count == 0)
            continue;
        const double p = static_cast<double>(count) / static_cast<double>(text.size());
        bits -= p * std::log2(p);
    }
    return bits;
}

// The length of the identifier (letters, digits, underscores, not starting with a digit) that
// begins `text`.
size_t identifierLength(std::u16string_view text)
{
    if (text.empty() || isAsciiDigit(text[0]))
        return 0;
    size_t end = 0;
    while (end < text.size() && (isAsciiAlnum(text[end]) || text[end] == u'_'))
        ++end;
    return end;
}

// A whole variable name in one letter case (`DB_PASS`, `password`), as shells and make write them.
bool isVariableName(std::u16string_view text)
{
    if (text.empty() || identifierLength(text) != text.size())
        return false;
    bool upper = false;
    bool lowerCase = false;
    for (const char16_t unit : text) {
        upper = upper || isAsciiUpper(unit);
        lowerCase = lowerCase || isAsciiLower(unit);
    }
    return !(upper && lowerCase);
}

bool isPlaceholderWord(std::u16string_view value)
{
    static constexpr std::array<std::u16string_view, 30> WORDS {
        u"password",     u"passwd",       u"pwd",        u"pass",       u"passphrase",  u"secret",
        u"secretkey",    u"yourpassword", u"yoursecret", u"mypassword", u"newpassword", u"oldpassword",
        u"userpassword", u"changeme",     u"changeit",   u"example",    u"placeholder", u"redacted",
        u"hidden",       u"none",         u"null",       u"nil",        u"undefined",   u"empty",
        u"string",       u"required",     u"optional",   u"value",      u"true",        u"false",
    };
    std::u16string folded;
    for (const char16_t unit : value) {
        if (unit == u'_' || unit == u'-' || unit == u'.')
            continue;
        folded.push_back(lower(unit));
    }
    for (const std::u16string_view word : WORDS)
        if (folded == word)
            return true;
    return false;
}

// A man page's metavariable for the field: capitals and underscores that name it (PASSWORD,
// KEYSTORE_PASS, SECRET_FILE).
bool isMetavariable(std::u16string_view value)
{
    for (const char16_t unit : value)
        if (!isAsciiUpper(unit) && unit != u'_' && unit != u'-')
            return false;
    for (const std::u16string_view word : { u"PASS", u"PWD", u"SECRET", u"KEY" })
        if (value.find(word) != std::u16string_view::npos)
            return true;
    return false;
}

} // namespace

bool failsLuhn(const MatchView& match)
{
    return !passesLuhn(match.matched());
}

bool isUnissuedSsn(const MatchView& match)
{
    std::u16string digits;
    for (const char16_t unit : match.matched())
        if (isAsciiDigit(unit))
            digits.push_back(unit);
    if (digits.size() != 9)
        return false;
    const std::u16string_view area = std::u16string_view(digits).substr(0, 3);
    return area == u"000" || area == u"666" || digits[0] == u'9' || digits.compare(3, 2, u"00") == 0
        || digits.compare(5, 4, u"0000") == 0;
}

bool isNotSsnShaped(const MatchView& match)
{
    // Where the separators stand: after how many digits each comes.
    const std::u16string_view matched = match.matched();
    std::u16string separators;
    std::u16string positions;
    int digits = 0;
    for (const char16_t unit : matched) {
        if (isAsciiDigit(unit)) {
            ++digits;
        } else {
            separators.push_back(unit);
            positions.push_back(static_cast<char16_t>(u'0' + digits));
        }
    }
    if (separators.empty())
        return false;
    return !(positions == u"35" && separators[0] == separators[1]);
}

bool isHexDigest(const MatchView& match)
{
    bool lowerCase = true;
    bool upperCase = true;
    for (const char16_t unit : match.matched()) {
        const bool digit = isAsciiDigit(unit);
        lowerCase = lowerCase && (digit || (unit >= u'a' && unit <= u'f'));
        upperCase = upperCase && (digit || (unit >= u'A' && unit <= u'F'));
    }
    return lowerCase || upperCase;
}

bool isRunOfOneUnit(const MatchView& match)
{
    const std::u16string_view matched = match.matched();
    return !matched.empty() && matched.find_first_not_of(matched[0]) == std::u16string_view::npos;
}

bool isPathOfNames(const MatchView& match)
{
    const std::u16string_view matched = match.matched();
    size_t slashes = 0;
    for (const char16_t unit : matched) {
        if (unit == u'+' || unit == u'=')
            return false;
        slashes += unit == u'/';
    }
    if (slashes < 2)
        return false;
    size_t segmentStart = 0;
    while (segmentStart <= matched.size()) {
        size_t segmentEnd = matched.find(u'/', segmentStart);
        if (segmentEnd == std::u16string_view::npos)
            segmentEnd = matched.size();
        const std::u16string_view segment = matched.substr(segmentStart, segmentEnd - segmentStart);
        bool lowerAndDigits = true;
        for (const char16_t unit : segment)
            lowerAndDigits = lowerAndDigits && (isAsciiLower(unit) || isAsciiDigit(unit));
        bool words = true;
        forEachPiece(segment, [&](std::u16string_view piece) {
            words = words && (isAsciiDigit(piece[0]) || isPronounceable(piece));
        });
        if (!lowerAndDigits && !words)
            return false;
        segmentStart = segmentEnd + 1;
    }
    return true;
}

bool looksLikeOrdinaryText(const MatchView& match)
{
    const std::u16string_view matched = match.matched();
    bool hasLower = false;
    bool hasUpper = false;
    for (const char16_t unit : matched) {
        hasLower = hasLower || isAsciiLower(unit);
        hasUpper = hasUpper || isAsciiUpper(unit);
    }
    if (!hasLower || !hasUpper)
        return true;
    if (entropyBitsPerUnit(matched) < 3.5)
        return true;
    // Identifiers and words carry few digits; a random key has six on average, three or fewer
    // with a chance of one in eight.
    size_t digits = 0;
    size_t inWords = 0;
    forEachPiece(matched, [&](std::u16string_view piece) {
        if (isAsciiDigit(piece[0]))
            digits += piece.size();
        else if (isPronounceable(piece))
            inWords += piece.size();
    });
    return digits <= 3 && inWords * 5 >= matched.size() * 4;
}

bool prefixInsideWord(const MatchView& match)
{
    return match.start > 0 && isAsciiAlnum(match.text[match.start - 1]);
}

bool runsOnPastKey(const MatchView& match)
{
    return match.end < match.text.size() && isAsciiAlnum(match.text[match.end]);
}

bool isAccessSectionOrScope(const MatchView& match)
{
    const Assignment assignment = assignmentOf(match.matched());
    if (assignment.separator.starts_with(u"::"))
        return true;
    // `private:` or `private :`, then the line ends.
    const size_t colon = assignment.separator.find_first_not_of(u" \t");
    return assignment.keyword == u"private" && colon != std::u16string_view::npos && assignment.separator[colon] == u':'
        && assignment.separator.find_first_of(u"\r\n", colon) != std::u16string_view::npos;
}

bool isReference(const MatchView& match)
{
    const std::u16string_view value = assignmentOf(match.matched()).value;
    if (value.size() < 2)
        return false;
    // Random passwords are full of these units, so each form is held to the shape code gives it: a
    // whole variable name of one letter case, one field letter and no more, a call of a lower-case
    // name that closes its parenthesis.
    const char16_t first = value[0];
    const std::u16string_view rest = value.substr(1);
    if (first == u'$')
        return rest.starts_with(u'(') || rest.starts_with(u'{') || isVariableName(rest);
    if (first == u'%')
        return rest.starts_with(u'(') || (isAsciiLetter(rest[0]) && (rest.size() == 1 || !isAsciiAlnum(rest[1])));
    if (first == u'@')
        return value.size() > 2 && value.back() == u'@' && isVariableName(value.substr(1, value.size() - 2));
    if (value.starts_with(u"{{"))
        return true;
    if (first == u'(') {
        // A cast or a parenthesised constant: `(NSString*)password`, `(SSL_ERROR_BASE`.
        const size_t nameEnd = identifierLength(rest);
        if (nameEnd == 0)
            return false;
        return nameEnd == rest.size() ? isVariableName(rest) : rest[nameEnd] == u')' || rest[nameEnd] == u'*';
    }
    // A call: a lower-case name, its opening parenthesis and a closing one at the end
    // (`gnome_keyring_memory_strdup(value);`).
    const size_t nameEnd = identifierLength(value);
    if (nameEnd < 3 || nameEnd == value.size() || value[nameEnd] != u'(')
        return false;
    for (size_t i = 0; i < nameEnd; ++i)
        if (isAsciiUpper(value[i]))
            return false;
    std::u16string_view tail = value;
    while (!tail.empty() && (tail.back() == u';' || tail.back() == u','))
        tail.remove_suffix(1);
    return !tail.empty() && (tail.back() == u')' || tail.back() == u'(');
}

bool isSudoersTag(const MatchView& match)
{
    return match.start >= 2 && match.text.substr(match.start - 2, 2) == u"NO"
        && equalsIgnoringAsciiCase(assignmentOf(match.matched()).keyword, u"passwd");
}

bool isPlaceholder(const MatchView& match)
{
    std::u16string_view value = assignmentOf(match.matched()).value;
    while (!value.empty() && (value.back() == u';' || value.back() == u','))
        value.remove_suffix(1);
    if (value.empty())
        return false;
    const std::u16string_view opening = u"<[{";
    const std::u16string_view closing = u">]}";
    const size_t bracket = opening.find(value.front());
    if (bracket != std::u16string_view::npos && value.back() == closing[bracket])
        return true;
    if (value.find_first_not_of(value[0]) == std::u16string_view::npos)
        return true;
    return isPlaceholderWord(value) || isMetavariable(value);
}

bool isWorkingDirectory(const MatchView& match)
{
    const Assignment assignment = assignmentOf(match.matched());
    return equalsIgnoringAsciiCase(assignment.keyword, u"pwd") && !assignment.value.empty()
        && (assignment.value[0] == u'/' || assignment.value[0] == u'~');
}

bool phoneInsideLongerRun(const MatchView& match)
{
    const std::u16string_view text = match.text;
    if (match.end < text.size() && isAsciiAlnum(text[match.end]))
        return true;
    if (match.start == 0)
        return false;
    const char16_t before = text[match.start - 1];
    if (isAsciiLetter(before))
        return true;
    if (!isAsciiDigit(before))
        return false;
    return before != u'1' || (match.start >= 2 && isAsciiAlnum(text[match.start - 2]));
}

bool isNotInternationalNumber(const MatchView& match)
{
    if (match.end - match.start < 8) // the plus sign and seven digits
        return true;
    if (match.start == 0)
        return false;
    const char16_t before = match.text[match.start - 1];
    return isAsciiAlnum(before) || before == u'+';
}

std::span<const Check> checksForRow(size_t rowNumber)
{
    static constexpr std::array<Check, 1> PREFIX { prefixInsideWord };
    static constexpr std::array<Check, 2> FIXED_LENGTH_PREFIX { prefixInsideWord, runsOnPastKey };
    static constexpr std::array<Check, 4> FORTY_UNIT_SECRET { isHexDigest, isRunOfOneUnit, isPathOfNames,
                                                              looksLikeOrdinaryText };
    static constexpr std::array<Check, 4> PASSWORD { isReference, isPlaceholder, isWorkingDirectory, isSudoersTag };
    static constexpr std::array<Check, 3> SECRET { isAccessSectionOrScope, isReference, isPlaceholder };
    static constexpr std::array<Check, 2> SSN { isUnissuedSsn, isNotSsnShaped };
    static constexpr std::array<Check, 1> CARD { failsLuhn };
    static constexpr std::array<Check, 1> US_PHONE { phoneInsideLongerRun };
    static constexpr std::array<Check, 1> INTERNATIONAL_PHONE { isNotInternationalNumber };
    switch (rowNumber) {
    case 1: // OpenAI
    case 2: // Anthropic
    case 7: // Stripe
    case 8: // Slack
        return PREFIX;
    case 3: // AWS access key ID
    case 5: // GitHub classic token
    case 6: // GitHub OAuth token
    case 9: // Google API key
        return FIXED_LENGTH_PREFIX;
    case 4:
        return FORTY_UNIT_SECRET;
    case 17:
        return PASSWORD;
    case 18:
        return SECRET;
    case 21:
        return US_PHONE;
    case 22:
        return INTERNATIONAL_PHONE;
    case 25:
        return SSN;
    case 26:
        return CARD;
    default:
        return {};
    }
}

} // namespace corvane::detect::precise
