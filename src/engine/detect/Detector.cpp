#include "engine/detect/Detector.h"

#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/detect/Sanitizer.h"
#include "engine/detect/precise/PreciseDetection.h"
#include "engine/regex/TextIndex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <numeric>
#include <optional>
#include <unordered_map>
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

// A custom pattern's matches are turned into detections under its deadline too, looked at this often.
constexpr size_t CLOCK_CHECK_MATCHES = 256;

// Shares of the scan's budget: a custom pattern that gave up in the previous scan counts for less.
constexpr unsigned FULL_WEIGHT = 4;
constexpr unsigned GAVE_UP_WEIGHT = 1;

regex::Regex compileUserPattern(std::u16string_view source)
{
    return regex::Regex::compile(source, { .ignoreCase = true, .bounded = true });
}

} // namespace

struct Detector::CustomPattern
{
    size_t ruleIndex;
    regex::Regex pattern;
};

struct Detector::Compiled
{
    std::once_flag once;
    std::vector<CustomPattern> customs;                  // enabled rules whose pattern compiled, in rule order
    std::unique_ptr<std::atomic<bool>[]> gaveUpLastScan; // per custom pattern
    std::vector<regex::Regex> entryPatterns;             // per allowlist entry; ok() only for a compiled REGEX entry
    size_t regexEntries = 0;                             // allowlist entries with a compiled pattern

    std::mutex reportMutex;
    std::vector<bool> reportedRules;
    std::vector<bool> reportedEntries;
};

// What one scan keeps to itself: its budget, the REGEX entries' allowances and the allowlist's
// answers so far.
class Detector::ScanState
{
public:
    ScanState(const Detector& detector, const Compiled& compiled)
        : m_detector(detector)
        , m_compiled(compiled)
        , m_left(compiled.entryPatterns.size())
        , m_exhausted(compiled.entryPatterns.size(), false)
    {
        const size_t claimants = compiled.customs.size() + compiled.regexEntries;
        if (claimants == 0)
            return; // nothing bounded: the clocks need not be read at all
        m_deadline = regex::Deadline::after(SCAN_BUDGET_CPU, SCAN_BUDGET_WALL);
        if (compiled.regexEntries > 0) {
            const auto allowance = std::chrono::duration_cast<std::chrono::nanoseconds>(SCAN_BUDGET_WALL) / claimants;
            for (size_t i = 0; i < m_left.size(); ++i)
                if (compiled.entryPatterns[i].ok())
                    m_left[i] = allowance;
        }
    }

    // The deadline of the next custom pattern: its `weight` out of the `weightsLeft` of the
    // patterns still to run (it included) of what is left of the scan's budget.
    regex::Deadline nextPatternDeadline(unsigned weight, unsigned weightsLeft) const
    {
        const auto now = regex::WallClock::now();
        const auto available = std::max(m_deadline.wallEnd() - now, regex::WallClock::duration::zero());
        return m_deadline.sooner(now + available * weight / std::max(weightsLeft, 1u));
    }

    // `matchedText` must outlive the scan: the answers are kept by it.
    bool isAllowlisted(std::u16string_view matchedText)
    {
        if (m_compiled.regexEntries == 0)
            return decide(matchedText);
        // Equal texts get equal answers (an entry that gave up stays given up): a text repeated
        // throughout the scanned text costs the REGEX entries once.
        const auto [known, added] = m_answers.try_emplace(matchedText, false);
        if (added)
            known->second = decide(matchedText);
        return known->second;
    }

private:
    bool decide(std::u16string_view matchedText)
    {
        const std::vector<AllowlistEntry>& allowlist = m_detector.m_allowlist;
        for (size_t i = 0; i < allowlist.size(); ++i)
            if (accepts(i, matchedText))
                return true;
        return false;
    }

    bool accepts(size_t i, std::u16string_view matchedText)
    {
        const AllowlistEntry& entry = m_detector.m_allowlist[i];
        const auto matchType = entry.matchType.known();
        if (!matchType)
            return false;
        switch (*matchType) {
        case MatchType::EXACT:
            return matchedText == entry.pattern;
        case MatchType::CONTAINS:
            return matchedText.find(entry.pattern) != std::u16string_view::npos;
        case MatchType::REGEX:
            return acceptsRegex(i, matchedText);
        }
        return false;
    }

    bool acceptsRegex(size_t i, std::u16string_view matchedText)
    {
        const regex::Regex& pattern = m_compiled.entryPatterns[i];
        if (!pattern.ok() || m_exhausted[i])
            return false;
        const auto began = regex::WallClock::now();
        const regex::Deadline deadline = m_deadline.sooner(began + m_left[i]);
        const regex::Regex::SearchResult found = pattern.search(matchedText, &deadline);
        m_left[i] -= regex::WallClock::now() - began;
        if (found.failed || m_left[i] <= regex::WallClock::duration::zero()) {
            m_exhausted[i] = true;
            m_detector.report({ .kind = PatternProblem::Kind::GaveUp,
                                .source = PatternProblem::Source::AllowlistEntry,
                                .index = i,
                                .category = {} });
        }
        return found.found && !found.failed;
    }

    const Detector& m_detector;
    const Compiled& m_compiled;
    regex::Deadline m_deadline;
    std::vector<regex::WallClock::duration> m_left; // per allowlist entry: what its allowance has left
    std::vector<bool> m_exhausted;
    std::unordered_map<std::u16string_view, bool> m_answers;
};

Detector::Detector(std::vector<Rule> rules, std::vector<AllowlistEntry> allowlist, ProblemReporter reporter,
                   DetectorOptions options)
    : m_rules(std::move(rules))
    , m_allowlist(std::move(allowlist))
    , m_patterns(&catalogue::builtinPatterns())
    , m_reporter(std::move(reporter))
    , m_options(options)
    , m_compiled(std::make_shared<Compiled>())
{
}

ScanResult Detector::scan(std::u16string_view text) const
{
    const Compiled& compiled = this->compiled();
    ScanState state(*this, compiled);
    regex::TextIndex index(text, &catalogue::builtinLiteralScanner());
    std::vector<Detection> detections;
    OverallAction overall;

    const GoverningRules governing = governingRules(m_rules);
    auto reportRow = [&](const PatternDefinition& row, const Rule& rule, std::vector<DetectionMatch> matches) {
        // (The allowlist is asked with views into `text`, which outlive the matches moved about here.)
        if (!m_allowlist.empty())
            std::erase_if(matches, [&](const DetectionMatch& match) {
                return state.isAllowlisted(text.substr(match.start, match.end - match.start));
            });
        if (matches.empty())
            return;
        SeverityValue severity = ruleSeverity(rule).value_or(row.severity);
        overall.consider(severity, rule.action);
        detections.push_back(Detection { .category = row.category,
                                         .severity = std::move(severity),
                                         .action = rule.action,
                                         .matches = std::move(matches),
                                         .description = std::u16string(row.description) });
    };
    for (const PatternDefinition& row : *m_patterns) {
        const Rule* rule = governing[static_cast<size_t>(row.category)];
        if (!rule)
            continue;
        // The catalogue's rows, and so their markers, live as long as the program.
        std::vector<DetectionMatch> matches = findMatches(text, row, &index, policy::SharedText::borrowed(row.marker));
        if (m_options.precise)
            precise::dropLookAlikes(text, static_cast<size_t>(&row - m_patterns->data()) + 1, matches);
        reportRow(row, *rule, std::move(matches));
    }
    if (m_options.precise) {
        // Precise Detection's added kinds, then its last check, which can empty a detection, so the
        // overall action is worked out again over what is left.
        precise::AddedKindSearch search(text, &index);
        for (const precise::AddedKind& kind : precise::addedKinds())
            if (const Rule* rule = governing[static_cast<size_t>(kind.definition.category)])
                reportRow(kind.definition, *rule, search.find(kind));
        precise::dropPhonesInsideCards(detections);
        overall = OverallAction();
        for (const Detection& detection : detections)
            overall.consider(detection.severity, detection.action);
    }

    // A pattern that gave up in this detector's previous scan runs after the others, on a smaller
    // share, so the patterns that finish get more room; the detections keep the rule order.
    const size_t customCount = compiled.customs.size();
    std::vector<size_t> order(customCount);
    std::iota(order.begin(), order.end(), size_t { 0 });
    std::stable_partition(order.begin(), order.end(), [&](size_t n) { return !compiled.gaveUpLastScan[n]; });
    auto weightOf = [&](size_t n) { return compiled.gaveUpLastScan[n] ? GAVE_UP_WEIGHT : FULL_WEIGHT; };
    unsigned weightsLeft = 0;
    for (size_t n = 0; n < customCount; ++n)
        weightsLeft += weightOf(n);
    std::vector<std::optional<std::vector<DetectionMatch>>> customMatches(customCount);
    for (const size_t n : order) {
        const unsigned weight = weightOf(n);
        const regex::Deadline deadline
            = state.nextPatternDeadline(weight, weightsLeft).notBeforeCpu(CUSTOM_PATTERN_CPU_FLOOR);
        weightsLeft -= weight;
        customMatches[n] = findCustomMatches(text, compiled.customs[n], &index, deadline, state);
        compiled.gaveUpLastScan[n] = !customMatches[n];
        if (!customMatches[n])
            report({ .kind = PatternProblem::Kind::GaveUp,
                     .source = PatternProblem::Source::Rule,
                     .index = compiled.customs[n].ruleIndex,
                     .category = m_rules[compiled.customs[n].ruleIndex].category });
    }

    for (size_t n = 0; n < customCount; ++n) {
        if (!customMatches[n] || customMatches[n]->empty())
            continue;
        const Rule& rule = m_rules[compiled.customs[n].ruleIndex];
        SeverityValue severity = ruleSeverity(rule).value_or(Severity::HIGH);
        overall.consider(severity, rule.action);
        std::u16string description(CUSTOM_DESCRIPTION_PREFIX);
        description.append(rule.category.text());
        detections.push_back(Detection { .category = rule.category,
                                         .severity = std::move(severity),
                                         .action = rule.action,
                                         .matches = std::move(*customMatches[n]),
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

std::optional<std::vector<DetectionMatch>> Detector::findCustomMatches(std::u16string_view text,
                                                                       const CustomPattern& custom,
                                                                       regex::TextIndex* index,
                                                                       const regex::Deadline& deadline,
                                                                       ScanState& state) const
{
    const regex::MatchList found = custom.pattern.findAll(text, index, &deadline);
    if (found.failed)
        return std::nullopt;
    const policy::SharedText marker(policy::redactionMarker(m_rules[custom.ruleIndex].category.text()));
    std::vector<DetectionMatch> matches;
    for (size_t i = 0; i < found.spans.size(); ++i) {
        if (i % CLOCK_CHECK_MATCHES == CLOCK_CHECK_MATCHES - 1 && deadline.passed())
            return std::nullopt;
        const regex::Span& span = found.spans[i];
        const std::u16string_view matched = slice(text, span);
        if (!state.isAllowlisted(matched))
            matches.push_back({ std::u16string(matched), span.start, span.end, marker });
    }
    return matches;
}

std::vector<DetectionMatch> Detector::findMatches(std::u16string_view text, const PatternDefinition& row) const
{
    regex::TextIndex index(text);
    return findMatches(text, row, &index, policy::SharedText(policy::redactionMarker(row.redactionPrefix)));
}

std::vector<DetectionMatch> Detector::findMatches(std::u16string_view text, const PatternDefinition& row,
                                                  regex::TextIndex* index, const policy::SharedText& marker) const
{
    const regex::MatchList found = row.pattern.findAll(text, index);
    std::vector<DetectionMatch> matches;
    matches.reserve(found.spans.size());
    for (const regex::Span& span : found.spans)
        matches.push_back({ std::u16string(slice(text, span)), span.start, span.end, marker });
    return matches;
}

bool Detector::isAllowlisted(std::u16string_view matchedText) const
{
    ScanState state(*this, compiled());
    return state.isAllowlisted(matchedText);
}

std::u16string Detector::sanitize(std::u16string_view text, const std::vector<Detection>& detections) const
{
    return detect::sanitize(text, detections);
}

void Detector::updateRules(std::vector<Rule> rules)
{
    m_rules = std::move(rules);
    m_compiled = std::make_shared<Compiled>();
}

void Detector::updateAllowlist(std::vector<AllowlistEntry> allowlist)
{
    m_allowlist = std::move(allowlist);
    m_compiled = std::make_shared<Compiled>();
}

const Detector::Compiled& Detector::compiled() const
{
    Compiled& compiled = *m_compiled;
    std::call_once(compiled.once, [&] {
        compiled.reportedRules.assign(m_rules.size(), false);
        compiled.reportedEntries.assign(m_allowlist.size(), false);
        // Equal sources (a rule and an entry, say) share one compiled program.
        std::unordered_map<std::u16string_view, regex::Regex> bySource;
        auto compileOnce = [&](const std::u16string& source) -> const regex::Regex& {
            auto found = bySource.find(source);
            if (found == bySource.end())
                found = bySource.emplace(source, compileUserPattern(source)).first;
            return found->second;
        };
        for (size_t i = 0; i < m_rules.size(); ++i) {
            const Rule& rule = m_rules[i];
            if (!rule.enabled || rule.pattern.empty())
                continue;
            const regex::Regex& pattern = compileOnce(rule.pattern);
            if (pattern.ok())
                compiled.customs.push_back({ i, pattern });
            else
                report({ .kind = PatternProblem::Kind::DoesNotCompile,
                         .source = PatternProblem::Source::Rule,
                         .index = i,
                         .category = rule.category });
        }
        compiled.gaveUpLastScan = std::make_unique<std::atomic<bool>[]>(compiled.customs.size());
        compiled.entryPatterns.resize(m_allowlist.size());
        for (size_t i = 0; i < m_allowlist.size(); ++i) {
            const AllowlistEntry& entry = m_allowlist[i];
            if (entry.matchType != MatchType::REGEX)
                continue;
            const regex::Regex& pattern = compileOnce(entry.pattern);
            if (pattern.ok()) {
                compiled.entryPatterns[i] = pattern;
                ++compiled.regexEntries;
            } else {
                report({ .kind = PatternProblem::Kind::DoesNotCompile,
                         .source = PatternProblem::Source::AllowlistEntry,
                         .index = i,
                         .category = {} });
            }
        }
    });
    return compiled;
}

void Detector::report(const PatternProblem& problem) const
{
    if (!m_reporter)
        return;
    Compiled& compiled = *m_compiled;
    const std::lock_guard lock(compiled.reportMutex);
    std::vector<bool>& reported
        = problem.source == PatternProblem::Source::Rule ? compiled.reportedRules : compiled.reportedEntries;
    if (problem.index >= reported.size() || reported[problem.index])
        return;
    reported[problem.index] = true;
    m_reporter(problem);
}

} // namespace corvane::detect
