#pragma once

// Detector: scans a text against the built-in catalogue and the custom patterns of a rule list,
// drops what the allowlist accepts, and produces the detections, one overall action and a
// sanitized copy.
//
// Invariants:
// - positions are UTF-16 code-unit indices of the scanned text;
// - `scan` is total: it reports no error for any text or policy; a custom pattern that does not
//   compile, or whose evaluation runs out of its budget, contributes nothing; a REGEX allowlist
//   entry in that state does not accept;
// - the rules, the allowlist and the shared catalogue are never modified by a scan; two scans of
//   the same text under the same lists give equal results, except where a budget ran out;
// - compile once, scan many times: the custom patterns and REGEX allowlist entries are compiled
//   (case-insensitive, bounded) on the first scan after construction or an update, and kept until
//   the next update. The const operations may run on several threads at once (the first scan
//   compiles under a once-flag); the updates may not run beside anything else;
// - rows of a category without an enabled rule are not searched at all;
// - one time budget per scan, whatever the policy holds (the limits in Limits.h): SCAN_BUDGET_CPU of
//   the scanning thread's processor time from the scan's start, so the machine's load does not take
//   results away (the wall clock ends the bounded work only when the thread has been starved for
//   SCAN_BACKSTOP_WALL). The built-in rows are never bounded and never lose a result to it.
//   Everything bounded is either Linear or Explosive (BacktrackCost.h):
//   - the Linear custom patterns run first, in rule order, and they and the Linear REGEX entries
//     run on the whole budget, looked at between their searches' windows; an ordinary pattern
//     needs a small part of it on the largest text;
//   - the Explosive ones (and the patterns that run on the backtracker) share what is left fairly:
//     each Explosive custom pattern in turn gets its share of the processor time left among those
//     still to run, so a hostile pattern spends only its own share and one placed after it still
//     runs; one that gave up in the detector's previous scan runs after the others, on a quarter
//     share; whatever is left, each gets at least CUSTOM_PATTERN_CPU_FLOOR (the floors add at most
//     their sum to a scan). Each Explosive REGEX entry has an allowance of wall time for the whole
//     scan (SCAN_BUDGET_WALL divided among the Explosive entries and patterns).
//   A pattern that runs out contributes nothing; an entry that runs out (or whose evaluation fails)
//   accepts none of that scan's later matches, so more is reported, never less. Compiling (once per
//   detector) is not part of a scan's budget;
// - the custom patterns' required literals are found in one pass over the text, beside the
//   catalogue's, so a pattern whose literal is absent costs nothing;
// - a policy compiles at most MAX_POLICY_PATTERNS distinct sources of MAX_POLICY_PATTERN_UNITS in
//   all, each at most MAX_PATTERN_LENGTH units; the others are skipped (BeyondLimits, or
//   DoesNotCompile for one too long);
// - Precise Detection (DetectorOptions::precise, off by default; see precise/PreciseDetection.h)
//   checks each built-in row's matches before the allowlist sees them, adds the detections of
//   precise::addedKinds() after the rows' (in their order, each governed by its category's rule like
//   a row), and drops PHONE matches inside reported card numbers. Off, nothing of it runs;
// - problems are reported once per detector, so once per policy when a detector is kept for as long
//   as its policy holds: the ProblemReporter hears of each custom pattern or REGEX entry that does
//   not compile, and of the first time each gives up. A report names a position in the lists (and
//   a rule's category), never a pattern or a text.

#include "engine/Limits.h"
#include "engine/records/Records.h"
#include "engine/regex/Deadline.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::regex {
class TextIndex;
}

namespace corvane::detect {

struct PatternProblem
{
    // BeyondLimits: not compiled, the policy holding more or longer patterns than it may (Limits.h).
    enum class Kind : uint8_t { DoesNotCompile, BeyondLimits, GaveUp };
    enum class Source : uint8_t { Rule, AllowlistEntry };

    Kind kind = Kind::DoesNotCompile;
    Source source = Source::Rule;
    size_t index = 0;                // position in the rule list or the allowlist, from 0
    records::CategoryValue category; // the rule's category; empty for an allowlist entry

    friend bool operator==(const PatternProblem&, const PatternProblem&) = default;
};

// The problem in words, naming its place in the lists and never a pattern: "rule 2 (CUSTOM) does not
// compile", "entry 1 ran out of its time in a scan and accepted nothing more".
std::u16string describe(const PatternProblem& problem);

// Called on the scanning thread; must be safe to call from any thread and must not throw.
using ProblemReporter = std::function<void(const PatternProblem&)>;

struct DetectorOptions
{
    bool precise = false; // Precise Detection: check matches before reporting, find the added kinds

    friend bool operator==(const DetectorOptions&, const DetectorOptions&) = default;
};

class Detector
{
public:
    Detector(std::vector<records::Rule> rules, std::vector<records::AllowlistEntry> allowlist,
             ProblemReporter reporter = {}, DetectorOptions options = {});

    // The whole detection: built-in rows in catalogue order (then, precise, the added kinds), then
    // custom patterns in rule order.
    records::ScanResult scan(std::u16string_view text) const;

    // Compiles the custom patterns and REGEX entries now instead of on the first scan (a program that
    // times its scans, or wants the problems reported before the first text arrives).
    void compile() const { compiled(); }

    // Every match of one row, ascending, each with the row's marker; the allowlist is not consulted.
    std::vector<records::DetectionMatch> findMatches(std::u16string_view text,
                                                     const records::PatternDefinition& row) const;

    // Whether an allowlist entry accepts a matched text (the first one that accepts decides).
    bool isAllowlisted(std::u16string_view matchedText) const;

    // `text` with every match of `detections` replaced by its marker (see Sanitizer.h).
    std::u16string sanitize(std::u16string_view text, const std::vector<records::Detection>& detections) const;

    void updateRules(std::vector<records::Rule> rules);
    void updateAllowlist(std::vector<records::AllowlistEntry> allowlist);

    const std::vector<records::Rule>& rules() const { return m_rules; }
    const std::vector<records::AllowlistEntry>& allowlist() const { return m_allowlist; }
    const std::vector<records::PatternDefinition>& patterns() const { return *m_patterns; }
    const DetectorOptions& options() const { return m_options; }

private:
    struct CustomPattern;
    struct Compiled;
    class ScanState;

    // The matches of one custom pattern that the allowlist leaves, or nothing when it gave up.
    std::optional<std::vector<records::DetectionMatch>> findCustomMatches(std::u16string_view text,
                                                                          const CustomPattern& custom,
                                                                          regex::TextIndex* index,
                                                                          const regex::Deadline& deadline,
                                                                          ScanState& state) const;

    std::vector<records::DetectionMatch> findMatches(std::u16string_view text, const records::PatternDefinition& row,
                                                     regex::TextIndex* index, const records::SharedText& marker) const;
    // The compiled custom patterns and allowlist entries, compiled on the first call.
    const Compiled& compiled() const;
    // Passes `problem` to the reporter unless that rule or entry has been reported already.
    void report(const PatternProblem& problem) const;

    std::vector<records::Rule> m_rules;
    std::vector<records::AllowlistEntry> m_allowlist;
    const std::vector<records::PatternDefinition>* m_patterns;
    ProblemReporter m_reporter;
    DetectorOptions m_options;
    std::shared_ptr<Compiled> m_compiled; // replaced by the updates; shared by copies
};

} // namespace corvane::detect
