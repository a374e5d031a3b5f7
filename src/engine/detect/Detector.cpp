#include "engine/detect/Detector.h"

#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/detect/Sanitizer.h"
#include "engine/regex/TextIndex.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace corvane::detect {

using policy::Action;
using policy::ActionValue;
using policy::AllowlistEntry;
using policy::Category;
using policy::Detection;
using policy::DetectionMatch;
using policy::MatchType;
using policy::PatternDefinition;
using policy::Rule;
using policy::ScanResult;
using policy::Severity;
using policy::SeverityValue;

namespace {

constexpr std::u16string_view CUSTOM_DESCRIPTION_PREFIX = u"Custom pattern match for ";

// An empty severity text counts as absent, like a missing or null one.
std::optional<SeverityValue> ruleSeverity(const Rule& rule)
{
    if (rule.severity && !rule.severity->text().empty())
        return rule.severity;
    return std::nullopt;
}

// The first enabled rule of each known category, or null.
using GoverningRules = std::array<const Rule*, policy::CATEGORY_NAMES.size()>;

GoverningRules governingRules(const std::vector<Rule>& rules)
{
    GoverningRules governing {};
    for (const Rule& rule : rules) {
        const auto category = rule.category.known();
        if (!rule.enabled || !category)
            continue;
        const Rule*& slot = governing[static_cast<size_t>(*category)];
        if (!slot)
            slot = &rule;
    }
    return governing;
}

// The running rank and action of a scan: a detection takes over only with a strictly higher rank.
class OverallAction
{
public:
    void consider(const SeverityValue& severity, const ActionValue& action)
    {
        const auto rank = policy::severityRank(severity);
        if (rank && *rank > m_rank) {
            m_rank = *rank;
            m_action = action;
        }
    }
    const ActionValue& action() const { return m_action; }

private:
    int m_rank = 0;
    ActionValue m_action = Action::ALLOW;
};

std::u16string_view slice(std::u16string_view text, const regex::Span& span)
{
    return text.substr(span.start, span.end - span.start);
}

} // namespace

Detector::Detector(std::vector<Rule> rules, std::vector<AllowlistEntry> allowlist)
    : m_rules(std::move(rules))
    , m_allowlist(std::move(allowlist))
    , m_patterns(&catalogue::builtinPatterns())
{
}

ScanResult Detector::scan(std::u16string_view text)
{
    regex::TextIndex index(text, &catalogue::builtinLiteralScanner());
    std::vector<bool> exhausted(m_allowlist.size(), false);
    std::vector<Detection> detections;
    OverallAction overall;

    const GoverningRules governing = governingRules(m_rules);
    for (const PatternDefinition& row : *m_patterns) {
        const Rule* rule = governing[static_cast<size_t>(row.category)];
        if (!rule)
            continue;
        std::vector<DetectionMatch> matches = findMatches(text, row, &index);
        std::erase_if(matches, [&](const DetectionMatch& match) { return isAllowlisted(match.text, exhausted); });
        if (matches.empty())
            continue;
        SeverityValue severity = ruleSeverity(*rule).value_or(row.severity);
        overall.consider(severity, rule->action);
        detections.push_back(Detection { .category = row.category,
                                         .severity = std::move(severity),
                                         .action = rule->action,
                                         .matches = std::move(matches),
                                         .description = std::u16string(row.description) });
    }

    for (const Rule& rule : m_rules) {
        if (!rule.enabled || rule.pattern.empty())
            continue;
        const regex::Regex& pattern = compiledUserPattern(rule.pattern);
        if (!pattern.ok())
            continue;
        const regex::MatchList found = pattern.findAll(text, &index);
        if (found.failed)
            continue;
        const std::u16string marker = policy::redactionMarker(rule.category.text());
        std::vector<DetectionMatch> matches;
        for (const regex::Span& span : found.spans) {
            const std::u16string_view matched = slice(text, span);
            if (!isAllowlisted(matched, exhausted))
                matches.push_back({ std::u16string(matched), span.start, span.end, marker });
        }
        if (matches.empty())
            continue;
        SeverityValue severity = ruleSeverity(rule).value_or(Severity::HIGH);
        overall.consider(severity, rule.action);
        std::u16string description(CUSTOM_DESCRIPTION_PREFIX);
        description.append(rule.category.text());
        detections.push_back(Detection { .category = rule.category,
                                         .severity = std::move(severity),
                                         .action = rule.action,
                                         .matches = std::move(matches),
                                         .description = std::move(description) });
    }

    ScanResult result;
    result.hasDetections = !detections.empty();
    if (result.hasDetections) {
        result.overallAction = overall.action();
        result.sanitizedText = detect::sanitize(text, detections);
    }
    result.detections = std::move(detections);
    return result;
}

std::vector<DetectionMatch> Detector::findMatches(std::u16string_view text, const PatternDefinition& row) const
{
    regex::TextIndex index(text);
    return findMatches(text, row, &index);
}

std::vector<DetectionMatch> Detector::findMatches(std::u16string_view text, const PatternDefinition& row,
                                                  regex::TextIndex* index) const
{
    const regex::MatchList found = row.pattern.findAll(text, index);
    const std::u16string marker = policy::redactionMarker(row.redactionPrefix);
    std::vector<DetectionMatch> matches;
    matches.reserve(found.spans.size());
    for (const regex::Span& span : found.spans)
        matches.push_back({ std::u16string(slice(text, span)), span.start, span.end, marker });
    return matches;
}

bool Detector::isAllowlisted(std::u16string_view matchedText)
{
    std::vector<bool> exhausted(m_allowlist.size(), false);
    return isAllowlisted(matchedText, exhausted);
}

bool Detector::isAllowlisted(std::u16string_view matchedText, std::vector<bool>& exhausted)
{
    for (size_t i = 0; i < m_allowlist.size(); ++i) {
        if (exhausted[i])
            continue;
        bool failed = false;
        const bool accepted = accepts(m_allowlist[i], matchedText, failed);
        exhausted[i] = failed;
        if (accepted)
            return true;
    }
    return false;
}

bool Detector::accepts(const AllowlistEntry& entry, std::u16string_view matchedText, bool& exhausted)
{
    const auto matchType = entry.matchType.known();
    if (!matchType)
        return false;
    switch (*matchType) {
    case MatchType::EXACT:
        return matchedText == entry.pattern;
    case MatchType::CONTAINS:
        return matchedText.find(entry.pattern) != std::u16string_view::npos;
    case MatchType::REGEX: {
        const regex::Regex& pattern = compiledUserPattern(entry.pattern);
        if (!pattern.ok())
            return false;
        const regex::Regex::SearchResult found = pattern.search(matchedText);
        exhausted = found.failed;
        return found.found && !found.failed;
    }
    }
    return false;
}

std::u16string Detector::sanitize(std::u16string_view text, const std::vector<Detection>& detections) const
{
    return detect::sanitize(text, detections);
}

void Detector::updateRules(std::vector<Rule> rules)
{
    m_rules = std::move(rules);
    m_userPatterns.clear();
}

void Detector::updateAllowlist(std::vector<AllowlistEntry> allowlist)
{
    m_allowlist = std::move(allowlist);
    m_userPatterns.clear();
}

const regex::Regex& Detector::compiledUserPattern(const std::u16string& source)
{
    auto found = m_userPatterns.find(source);
    if (found == m_userPatterns.end()) {
        regex::Regex compiled = regex::Regex::compile(source, { .ignoreCase = true, .bounded = true });
        found = m_userPatterns.emplace(source, std::move(compiled)).first;
    }
    return found->second;
}

} // namespace corvane::detect
