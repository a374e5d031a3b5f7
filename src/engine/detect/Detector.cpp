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
#include <string>
#include <unordered_map>
#include <utility>

namespace corvane::detect {

using records::Action;
using records::ActionValue;
using records::AllowlistEntry;
using records::Category;
using records::Detection;
using records::DetectionMatch;
using records::MatchType;
using records::PatternDefinition;
using records::Rule;
using records::ScanResult;
using records::Severity;
using records::SeverityValue;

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
using GoverningRules = std::array<const Rule*, records::CATEGORY_NAMES.size()>;

// The result points into `rules`, so it holds only while that vector is unchanged. A rule with an
// unknown category governs no built-in row, though its own pattern can still run as a custom one.
GoverningRules governingRules(const std::vector<Rule>& rules)
{
    GoverningRules governing {};
    for (const Rule& rule : rules) {
        const auto category = rule.category.known();
        if (!rule.enabled || !category)
            continue;
        const Rule*& slot = governing[static_cast<size_t>(*category)];
        // Later rules of the same category are ignored here. A disabled rule never takes the slot,
        // so with a disabled rule followed by an enabled one the second governs.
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
        const auto rank = records::severityRank(severity);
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
    // Bounded programs can stop at a deadline and come back as failed, so callers must test for
    // that before using the matches. Case is ignored here, unlike in EXACT and CONTAINS entries,
    // which compare the text as it stands.
    return regex::Regex::compile(source, { .ignoreCase = true, .bounded = true });
}

} // namespace

struct Detector::CustomPattern
{
    // Position in m_rules, which differs from the position in `customs` once a rule is left out:
    // if only rules 1 and 3 of four have a usable pattern, customs[1] has ruleIndex 3.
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
    size_t explosiveClaimants = 0;                       // custom patterns and entries that are not Linear
    // The literals the custom patterns require, found in one pass over a scanned text.
    std::unique_ptr<regex::LiteralScanner> customLiterals;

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
        if (compiled.customs.size() + compiled.regexEntries == 0)
            return; // nothing bounded: the clocks need not be read at all
        m_deadline = regex::Deadline::after(SCAN_BUDGET_CPU, SCAN_BACKSTOP_WALL);
        if (compiled.explosiveClaimants > 0)
            m_cpuStart = regex::CpuClock::now();
        if (compiled.explosiveClaimants > 0) {
            const auto allowance
                = std::chrono::duration_cast<std::chrono::nanoseconds>(SCAN_BUDGET_WALL) / compiled.explosiveClaimants;
            for (size_t i = 0; i < m_left.size(); ++i)
                if (compiled.entryPatterns[i].ok() && !compiled.entryPatterns[i].linear())
                    m_left[i] = allowance;
        }
    }

    // The scan's budget, which the Linear custom patterns and entries run on whole.
    const regex::Deadline& deadline() const { return m_deadline; }

    // The deadline of the next custom pattern: its `weight` out of the `weightsLeft` of the
    // patterns still to run (it included) of what is left of the scan's budget.
    regex::Deadline nextPatternDeadline(unsigned weight, unsigned weightsLeft) const
    {
        const auto zero = std::chrono::nanoseconds::zero();
        const auto cpuLeft
            = std::max<std::chrono::nanoseconds>(SCAN_BUDGET_CPU - (regex::CpuClock::now() - m_cpuStart), zero);
        const auto wallLeft = std::max<std::chrono::nanoseconds>(m_deadline.wallEnd() - regex::WallClock::now(), zero);
        return regex::Deadline::after(cpuLeft * weight / std::max(weightsLeft, 1u), wallLeft);
    }

    // `matchedText` must outlive the scan: the answers are kept by it.
    bool isAllowlisted(std::u16string_view matchedText)
    {
        if (m_compiled.regexEntries == 0)
            return decide(matchedText);
        // Equal texts get equal answers (an entry that gave up stays given up): a text repeated
        // throughout the scanned text costs the REGEX entries once.
        const auto [known, added] = m_answers.try_emplace(matchedText, false);
        // The false stored by try_emplace is only a placeholder until decide() has answered.
        if (added)
            known->second = decide(matchedText);
        return known->second;
    }

private:
    bool decide(std::u16string_view matchedText)
    {
        const std::vector<AllowlistEntry>& allowlist = m_detector.m_allowlist;
        // Entries are asked in list order and the first that accepts ends the search, so a cheap
        // entry placed before a REGEX entry can spare that one's allowance.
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
        regex::Regex::SearchResult found;
        if (pattern.linear()) {
            found = pattern.search(matchedText, &m_deadline);
        } else {
            const auto began = regex::WallClock::now();
            const regex::Deadline deadline = m_deadline.sooner(began + m_left[i]);
            found = pattern.search(matchedText, &deadline);
            m_left[i] -= regex::WallClock::now() - began;
            found.failed = found.failed || m_left[i] <= regex::WallClock::duration::zero();
        }
        if (found.failed) {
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
    regex::Deadline m_deadline; // the scan's budget
    regex::CpuClock::time_point m_cpuStart;
    std::vector<regex::WallClock::duration> m_left; // per allowlist entry: what its allowance has left
    std::vector<bool> m_exhausted;
    std::unordered_map<std::u16string_view, bool> m_answers;
};

std::u16string describe(const PatternProblem& problem)
{
    const bool rule = problem.source == PatternProblem::Source::Rule;
    const std::string position = std::to_string(problem.index + 1);
    std::u16string text = rule ? u"rule " : u"entry ";
    text.append(position.begin(), position.end());
    if (rule)
        text.append(u" (").append(problem.category.text()).append(u")");
    switch (problem.kind) {
    case PatternProblem::Kind::DoesNotCompile:
        return text + u" does not compile";
    case PatternProblem::Kind::BeyondLimits:
        return text + u" is beyond the patterns a policy may hold and was not compiled";
    case PatternProblem::Kind::GaveUp:
        return text
            + (rule ? u" ran out of its time in a scan and found nothing"
                    : u" ran out of its time in a scan and accepted nothing more");
    }
    return text;
}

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
    index.addScanner(compiled.customLiterals.get());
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
        std::vector<DetectionMatch> matches = findMatches(text, row, &index, records::SharedText::borrowed(row.marker));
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

    // The Linear patterns run first, in rule order, on the scan's processor budget. The Explosive
    // ones share what is left; one that gave up in this detector's previous scan runs after the
    // others, on a smaller share, so the patterns that finish get more room. The detections keep the
    // rule order.
    const size_t customCount = compiled.customs.size();
    std::vector<std::optional<std::vector<DetectionMatch>>> customMatches(customCount);
    auto runCustom = [&](size_t n, const regex::Deadline& deadline) {
        customMatches[n] = findCustomMatches(text, compiled.customs[n], &index, deadline, state);
        compiled.gaveUpLastScan[n] = !customMatches[n];
        if (!customMatches[n])
            report({ .kind = PatternProblem::Kind::GaveUp,
                     .source = PatternProblem::Source::Rule,
                     .index = compiled.customs[n].ruleIndex,
                     .category = m_rules[compiled.customs[n].ruleIndex].category });
    };
    std::vector<size_t> explosive;
    for (size_t n = 0; n < customCount; ++n) {
        if (compiled.customs[n].pattern.linear())
            runCustom(n, state.deadline());
        else
            explosive.push_back(n);
    }
    std::stable_partition(explosive.begin(), explosive.end(), [&](size_t n) { return !compiled.gaveUpLastScan[n]; });
    auto weightOf = [&](size_t n) { return compiled.gaveUpLastScan[n] ? GAVE_UP_WEIGHT : FULL_WEIGHT; };
    unsigned weightsLeft = 0;
    for (const size_t n : explosive)
        weightsLeft += weightOf(n);
    for (const size_t n : explosive) {
        const unsigned weight = weightOf(n);
        const regex::Deadline deadline
            = state.nextPatternDeadline(weight, weightsLeft).notBeforeCpu(CUSTOM_PATTERN_CPU_FLOOR);
        weightsLeft -= weight;
        runCustom(n, deadline);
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
    const records::SharedText marker(records::redactionMarker(m_rules[custom.ruleIndex].category.text()));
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
    return findMatches(text, row, &index, records::SharedText(records::redactionMarker(row.redactionPrefix)));
}

std::vector<DetectionMatch> Detector::findMatches(std::u16string_view text, const PatternDefinition& row,
                                                  regex::TextIndex* index, const records::SharedText& marker) const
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
    // A fresh state for each call: the REGEX entries start with full allowances and no answers are
    // remembered between calls.
    ScanState state(*this, compiled());
    return state.isAllowlisted(matchedText);
}

std::u16string Detector::sanitize(std::u16string_view text, const std::vector<Detection>& detections) const
{
    // The qualification is needed: a plain sanitize() would find this member and call itself.
    return detect::sanitize(text, detections);
}

void Detector::updateRules(std::vector<Rule> rules)
{
    m_rules = std::move(rules);
    // The old Compiled refers to rules by index, so it must go together with them. This also
    // forgets which patterns gave up and which problems were reported. No lock guards the swap, so
    // no scan of this detector may be running.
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
        // Equal sources (a rule and an entry, say) share one compiled program. Past the policy's
        // limits on patterns and their length, a new source is not compiled at all.
        std::unordered_map<std::u16string_view, std::optional<regex::Regex>> bySource;
        size_t units = 0;
        auto compileOnce = [&](const std::u16string& source) -> const std::optional<regex::Regex>& {
            auto found = bySource.find(source);
            if (found != bySource.end())
                return found->second;
            // (A source over MAX_PATTERN_LENGTH is refused by the compiler at once, and counts no units.)
            const bool tooLong = source.size() > regex::MAX_PATTERN_LENGTH;
            std::optional<regex::Regex> pattern;
            if (bySource.size() < MAX_POLICY_PATTERNS
                && (tooLong || source.size() <= MAX_POLICY_PATTERN_UNITS - units)) {
                units += tooLong ? 0 : source.size();
                pattern = compileUserPattern(source);
            }
            return bySource.emplace(source, std::move(pattern)).first->second;
        };
        auto problemOf = [](const std::optional<regex::Regex>& pattern) {
            return pattern ? PatternProblem::Kind::DoesNotCompile : PatternProblem::Kind::BeyondLimits;
        };
        for (size_t i = 0; i < m_rules.size(); ++i) {
            const Rule& rule = m_rules[i];
            if (!rule.enabled || rule.pattern.empty())
                continue;
            const std::optional<regex::Regex>& pattern = compileOnce(rule.pattern);
            if (pattern && pattern->ok())
                compiled.customs.push_back({ i, *pattern });
            else
                report({ .kind = problemOf(pattern),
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
            const std::optional<regex::Regex>& pattern = compileOnce(entry.pattern);
            if (pattern && pattern->ok()) {
                compiled.entryPatterns[i] = *pattern;
                ++compiled.regexEntries;
                if (!pattern->linear())
                    ++compiled.explosiveClaimants;
            } else {
                report({ .kind = problemOf(pattern),
                         .source = PatternProblem::Source::AllowlistEntry,
                         .index = i,
                         .category = {} });
            }
        }
        std::vector<regex::LiteralKey> literals;
        for (const CustomPattern& custom : compiled.customs) {
            if (!custom.pattern.linear())
                ++compiled.explosiveClaimants;
            for (regex::LiteralKey& key : custom.pattern.requiredLiterals())
                if (std::find(literals.begin(), literals.end(), key) == literals.end())
                    literals.push_back(std::move(key));
        }
        if (!literals.empty())
            compiled.customLiterals = std::make_unique<regex::LiteralScanner>(std::move(literals));
    });
    return compiled;
}

void Detector::report(const PatternProblem& problem) const
{
    if (!m_reporter)
        return;
    // Read directly and not through compiled(), because report() is also called from inside the
    // call_once there and would enter it again.
    Compiled& compiled = *m_compiled;
    const std::lock_guard lock(compiled.reportMutex);
    std::vector<bool>& reported
        = problem.source == PatternProblem::Source::Rule ? compiled.reportedRules : compiled.reportedEntries;
    // One report per rule or entry for the life of this Compiled, so a pattern that gives up in
    // scan after scan is announced once.
    if (problem.index >= reported.size() || reported[problem.index])
        return;
    reported[problem.index] = true;
    // Runs with the mutex held, which keeps reports from several threads apart. The reporter must
    // not start a scan on this detector, since another report from there would wait for the same
    // mutex.
    m_reporter(problem);
}

} // namespace corvane::detect
