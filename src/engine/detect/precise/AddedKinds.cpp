#include "engine/detect/precise/AddedKinds.h"

#include "engine/detect/precise/Checksums.h"
#include "engine/regex/LiteralScanner.h"

#include <algorithm>
#include <array>
#include <string>

namespace corvane::detect::precise {

namespace {

using records::Category;
using records::Severity;

struct KindRow
{
    Category category;
    std::u16string_view name;
    std::u16string_view description;
    std::u16string_view source; // empty: `find`
    Severity severity;
    std::u16string_view redactionPrefix;
    bool (*accepts)(const MatchView&);
    std::vector<regex::Span> (*find)(std::u16string_view);
    std::array<std::u16string_view, 3> needles; // the empty ones unused
};

// What each kind finds and why its evidence is clear:
// - card numbers in groups: how people write them; Luhn keeps only real numbers;
// - AWS key IDs of temporary (ASIA) and other (ABIA, ACCA) credentials: the published prefixes
//   beside row 3's long-term AKIA;
// - GitHub user-to-server (ghu_), server-to-server (ghs_) and refresh (ghr_) tokens, 36 letters and
//   digits like rows 5 and 6; fine-grained personal access tokens (github_pat_, 22 + 59 units);
// - GitLab personal access tokens (glpat-), Slack app-level tokens (xapp-) and incoming-webhook
//   addresses, Stripe restricted keys (rk_live_, rk_test_), npm tokens (npm_), PyPI upload tokens
//   (pypi- and the base64 of their fixed "pypi.org" header): fixed vendor prefixes, matched
//   case-sensitively as words of their own;
// - settings named for a secret with a word after it (SECRET_KEY=..., DB_PASSWORD_FILE: ...),
//   which rows 17 and 18 miss because the keyword does not end the name; upper-case names only,
//   as environment files and configuration write them, and not a reference or a placeholder;
// - international numbers written in groups ("+44 20 7946 0958"), of which row 22 reads only the
//   country code: E.164's eight to fifteen digits;
// - IBANs: country, length and a mod-97 checksum, which one random digit string in 97 passes.
// clang-format off
const std::array<KindRow, 13> KINDS { {
    { Category::ID_NUMBER, u"Grouped Credit Card Number", u"Credit card number detected",
      uR"re(\b(?:(?:4[0-9]{3}|5[1-5][0-9]{2}|6011|65[0-9]{2})(?: [0-9]{4} [0-9]{4} [0-9]{4}|-[0-9]{4}-[0-9]{4}-[0-9]{4})|3[47][0-9]{2}(?: [0-9]{6} [0-9]{5}|-[0-9]{6}-[0-9]{5}))\b)re",
      Severity::CRITICAL, u"CREDIT_CARD", isGroupedCardNumber, nullptr, {} },
    { Category::SECRET_TOKEN, u"AWS Temporary Access Key", u"AWS access key ID detected",
      uR"re(\b(?:ASIA|ABIA|ACCA)[0-9A-Z]{16}\b)re", Severity::CRITICAL, u"AWS_KEY", nullptr, nullptr,
      { u"ASIA", u"ABIA", u"ACCA" } },
    { Category::SECRET_TOKEN, u"GitHub App Token", u"GitHub token detected",
      uR"re(\bgh[usr]_[a-zA-Z0-9]{36}\b)re", Severity::CRITICAL, u"GITHUB_TOKEN", nullptr, nullptr,
      { u"ghu_", u"ghs_", u"ghr_" } },
    { Category::SECRET_TOKEN, u"GitHub Fine-Grained Token", u"GitHub fine-grained personal access token detected",
      uR"re(\bgithub_pat_[a-zA-Z0-9]{22}_[a-zA-Z0-9]{59}\b)re", Severity::CRITICAL, u"GITHUB_TOKEN", nullptr, nullptr,
      { u"github_pat_" } },
    { Category::SECRET_TOKEN, u"GitLab Token", u"GitLab personal access token detected",
      uR"re(\bglpat-[a-zA-Z0-9_-]{20,}(?![a-zA-Z0-9_-]))re", Severity::CRITICAL, u"GITLAB_TOKEN", nullptr, nullptr,
      { u"glpat-" } },
    { Category::SECRET_TOKEN, u"Slack App Token", u"Slack app token detected",
      uR"re(\bxapp-[0-9]-[A-Z0-9]{9,}-[0-9]{10,}-[a-z0-9]{32,}\b)re", Severity::CRITICAL, u"SLACK_TOKEN", nullptr, nullptr,
      { u"xapp-" } },
    { Category::SECRET_TOKEN, u"Slack Webhook", u"Slack webhook address detected",
      uR"re(https://hooks\.slack\.com/services/T[A-Z0-9]{8,}/B[A-Z0-9]{8,}/[a-zA-Z0-9]{24}\b)re",
      Severity::CRITICAL, u"SLACK_WEBHOOK", nullptr, nullptr, { u"hooks.slack.com/services/" } },
    { Category::SECRET_TOKEN, u"Stripe Restricted Key", u"Stripe restricted API key detected",
      uR"re(\brk_(?:live|test)_[a-zA-Z0-9]{24,}\b)re", Severity::CRITICAL, u"STRIPE_KEY", nullptr, nullptr,
      { u"rk_live_", u"rk_test_" } },
    { Category::SECRET_TOKEN, u"npm Token", u"npm access token detected",
      uR"re(\bnpm_[a-zA-Z0-9]{36}\b)re", Severity::CRITICAL, u"NPM_TOKEN", nullptr, nullptr, { u"npm_" } },
    { Category::SECRET_TOKEN, u"PyPI Token", u"PyPI upload token detected",
      uR"re(\bpypi-AgEIcHlwaS5vcmc[a-zA-Z0-9_-]{50,}(?![a-zA-Z0-9_-]))re", Severity::CRITICAL, u"PYPI_TOKEN", nullptr, nullptr,
      { u"pypi-AgEIcHlwaS5vcmc" } },
    { Category::PASSWORD_MARKER, u"Secret-Named Setting", u"Secret value detected",
      uR"re(\b(?:[A-Z][A-Z0-9]*_)*(?:SECRET|PASSWORD|PASSWD)_[A-Z0-9_]+['"]?[ \t]*[=:][ \t]*['"]?[^\s'"]{8,}['"]?)re",
      Severity::HIGH, u"SECRET", isSecretSettingWithValue, nullptr, { u"SECRET_", u"PASSWORD_", u"PASSWD_" } },
    { Category::PHONE, u"International Phone in Groups", u"International phone number detected",
      uR"re((?<![A-Za-z0-9_+])\+[1-9][0-9]{0,2}(?:[ -][0-9]{1,8}){1,5}(?![0-9]))re", Severity::MEDIUM, u"PHONE",
      isInternationalNumberInGroups, nullptr, { u"+" } },
    { Category::FINANCIAL, u"IBAN", u"International bank account number (IBAN) detected",
      u"", Severity::HIGH, u"IBAN", nullptr, findIbans, {} },
} };

// The IBAN registry's countries and the length of their IBANs.
struct IbanCountry
{
    char16_t first;
    char16_t second;
    uint8_t length;
};
constexpr std::array<IbanCountry, 78> IBAN_COUNTRIES { {
    {'A','D',24}, {'A','E',23}, {'A','L',28}, {'A','T',20}, {'A','Z',28}, {'B','A',20}, {'B','E',16},
    {'B','G',22}, {'B','H',22}, {'B','R',29}, {'B','Y',28}, {'C','H',21}, {'C','R',22}, {'C','Y',28},
    {'C','Z',24}, {'D','E',22}, {'D','K',18}, {'D','O',28}, {'E','E',20}, {'E','G',29}, {'E','S',24},
    {'F','I',18}, {'F','O',18}, {'F','R',27}, {'G','B',22}, {'G','E',22}, {'G','I',23}, {'G','L',18},
    {'G','R',27}, {'G','T',28}, {'H','R',21}, {'H','U',28}, {'I','E',22}, {'I','L',23}, {'I','Q',23},
    {'I','S',26}, {'I','T',27}, {'J','O',30}, {'K','W',30}, {'K','Z',20}, {'L','B',28}, {'L','C',32},
    {'L','I',21}, {'L','T',20}, {'L','U',20}, {'L','V',21}, {'L','Y',25}, {'M','C',27}, {'M','D',24},
    {'M','E',22}, {'M','K',19}, {'M','R',27}, {'M','T',31}, {'M','U',30}, {'N','L',18}, {'N','O',15},
    {'P','K',24}, {'P','L',28}, {'P','S',29}, {'P','T',25}, {'Q','A',29}, {'R','O',24}, {'R','S',22},
    {'S','A',24}, {'S','C',31}, {'S','E',24}, {'S','I',19}, {'S','K',24}, {'S','M',27}, {'S','T',25},
    {'S','V',28}, {'T','L',23}, {'T','N',24}, {'T','R',26}, {'U','A',29}, {'V','A',22}, {'V','G',24},
    {'X','K',20},
} };
// clang-format on

size_t ibanLength(char16_t first, char16_t second)
{
    for (const IbanCountry& country : IBAN_COUNTRIES)
        if (country.first == first && country.second == second)
            return country.length;
    return 0;
}

bool isGroupSeparator(char16_t unit)
{
    return unit == u' ' || unit == u'-';
}

// The IBAN that starts at `start`, or its end as `start` when there is none.
size_t ibanEnd(std::u16string_view text, size_t start)
{
    const size_t length = ibanLength(text[start], text[start + 1]);
    if (length == 0)
        return start;
    std::u16string compact(text.substr(start, 4));
    size_t i = start + 4;
    const bool grouped = i < text.size() && text[i] == u' ';
    while (compact.size() < length && i < text.size()) {
        if (grouped && compact.size() % 4 == 0) {
            if (text[i] != u' ')
                return start;
            ++i;
            if (i == text.size())
                return start;
        }
        const char16_t unit = text[i];
        if (!isAsciiUpper(unit) && !isAsciiDigit(unit))
            return start;
        compact.push_back(unit);
        ++i;
    }
    if (compact.size() < length || (i < text.size() && isAsciiAlnum(text[i])))
        return start;
    return passesIbanChecksum(compact) ? i : start;
}

std::vector<std::u16string_view> needlesOf(const KindRow& row)
{
    std::vector<std::u16string_view> needles;
    for (const std::u16string_view needle : row.needles)
        if (!needle.empty())
            needles.push_back(needle);
    return needles;
}

std::vector<AddedKind> buildKinds()
{
    std::vector<AddedKind> kinds;
    kinds.reserve(KINDS.size());
    for (const KindRow& row : KINDS) {
        kinds.push_back(AddedKind {
            .definition = records::PatternDefinition {
                .category = row.category,
                .name = row.name,
                .description = row.description,
                .source = row.source,
                .ignoreCase = false,
                .pattern = row.source.empty() ? regex::Regex()
                                              : regex::Regex::compile(row.source, { .ignoreCase = false, .bounded = false }),
                .severity = row.severity,
                .redactionPrefix = row.redactionPrefix,
                .marker = records::redactionMarker(row.redactionPrefix),
            },
            .accepts = row.accepts,
            .find = row.find,
            .needles = needlesOf(row),
        });
    }
    return kinds;
}

} // namespace

const std::vector<AddedKind>& addedKinds()
{
    static const std::vector<AddedKind> kinds = buildKinds();
    return kinds;
}

std::vector<records::DetectionMatch> findAddedMatches(std::u16string_view text, const AddedKind& kind,
                                                      regex::TextIndex* index)
{
    const std::vector<regex::Span> spans
        = kind.find ? kind.find(text) : kind.definition.pattern.findAll(text, index).spans;
    const records::SharedText marker = records::SharedText::borrowed(kind.definition.marker);
    std::vector<records::DetectionMatch> matches;
    for (const regex::Span& span : spans) {
        if (kind.accepts && !kind.accepts(MatchView { text, span.start, span.end }))
            continue;
        matches.push_back(
            { std::u16string(text.substr(span.start, span.end - span.start)), span.start, span.end, marker });
    }
    return matches;
}

// One scanner for the needles of every kind, in kind order.
const regex::LiteralScanner& needleScanner()
{
    static const regex::LiteralScanner scanner = [] {
        std::vector<regex::LiteralKey> keys;
        for (const AddedKind& kind : addedKinds())
            for (const std::u16string_view needle : kind.needles)
                keys.push_back({ std::u16string(needle), false });
        return regex::LiteralScanner(std::move(keys));
    }();
    return scanner;
}

AddedKindSearch::AddedKindSearch(std::u16string_view text, regex::TextIndex* index)
    : m_text(text)
    , m_index(index)
{
}

std::vector<records::DetectionMatch> AddedKindSearch::find(const AddedKind& kind)
{
    if (!kind.needles.empty()) {
        if (m_lastNeedles.empty())
            m_lastNeedles = needleScanner().lastOccurrences(m_text);
        size_t first = 0;
        for (const AddedKind& other : addedKinds()) {
            if (&other == &kind)
                break;
            first += other.needles.size();
        }
        const auto begin = m_lastNeedles.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = begin + static_cast<std::ptrdiff_t>(kind.needles.size());
        if (std::all_of(begin, end, [](int64_t last) { return last < 0; }))
            return {};
    }
    return findAddedMatches(m_text, kind, m_index);
}

bool isGroupedCardNumber(const MatchView& match)
{
    const std::u16string_view text = match.text;
    // "1234 4111 1111 1111 1111": a group before or after makes it part of a longer number.
    if (match.start >= 2 && isGroupSeparator(text[match.start - 1]) && isAsciiDigit(text[match.start - 2]))
        return false;
    if (match.end + 1 < text.size() && isGroupSeparator(text[match.end]) && isAsciiDigit(text[match.end + 1]))
        return false;
    return passesLuhn(match.matched());
}

bool isSecretSettingWithValue(const MatchView& match)
{
    return !isReference(match) && !isPlaceholder(match);
}

bool isInternationalNumberInGroups(const MatchView& match)
{
    size_t digits = 0;
    for (const char16_t unit : match.matched())
        digits += isAsciiDigit(unit);
    return digits >= 8 && digits <= 15;
}

std::vector<regex::Span> findIbans(std::u16string_view text)
{
    std::vector<regex::Span> spans;
    size_t i = 0;
    while (i + 4 < text.size()) {
        // The check digits first: digits are the rarest of the units tested in most texts, so the
        // first test mostly fails, and predictably.
        if (isAsciiDigit(text[i + 2]) && isAsciiDigit(text[i + 3]) && isAsciiUpper(text[i]) && isAsciiUpper(text[i + 1])
            && (i == 0 || !isAsciiAlnum(text[i - 1]))) {
            const size_t end = ibanEnd(text, i);
            if (end > i) {
                spans.push_back({ static_cast<uint32_t>(i), static_cast<uint32_t>(end) });
                i = end;
                continue;
            }
        }
        ++i;
    }
    return spans;
}

} // namespace corvane::detect::precise
