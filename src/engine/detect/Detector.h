#pragma once

// Detector: scans a text against the built-in catalogue and the custom patterns of a rule list,
// drops what the allowlist accepts, and produces the detections, one overall action and a
// sanitized copy.
//
// Invariants:
// - positions are UTF-16 code-unit indices of the scanned text;
// - `scan` is total: it reports no error for any text or policy; a custom pattern that does not
//   compile, or whose evaluation runs out of its limits, contributes nothing; a REGEX allowlist
//   entry in that state does not accept;
// - the rules, the allowlist and the shared catalogue are never modified by a scan; two scans of
//   the same text under the same lists give equal results;
// - the only thing kept between scans is a cache of compiled custom and allowlist patterns, keyed by
//   source (both compile case-insensitive and bounded), which changes no result. Because of it a
//   Detector serves one thread at a time; the catalogue itself is shared by every thread;
// - rows of a category without an enabled rule are not searched at all;
// - within one scan, a REGEX allowlist entry whose evaluation fails (runs out of its limits) is not
//   evaluated again: it accepts none of that scan's later matches. A hostile entry therefore costs
//   its limits once per scan, not once per match, and the only effect is that more is reported.

#include "engine/policy/Records.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::regex {
class TextIndex;
}

namespace corvane::detect {

class Detector
{
public:
    Detector(std::vector<policy::Rule> rules, std::vector<policy::AllowlistEntry> allowlist);

    // The whole detection: built-in rows in catalogue order, then custom patterns in rule order.
    policy::ScanResult scan(std::u16string_view text);

    // Every match of one row, ascending, each with the row's marker; the allowlist is not consulted.
    std::vector<policy::DetectionMatch> findMatches(std::u16string_view text,
                                                    const policy::PatternDefinition& row) const;

    // Whether an allowlist entry accepts a matched text (the first one that accepts decides).
    bool isAllowlisted(std::u16string_view matchedText);

    // `text` with every match of `detections` replaced by its marker (see Sanitizer.h).
    std::u16string sanitize(std::u16string_view text, const std::vector<policy::Detection>& detections) const;

    void updateRules(std::vector<policy::Rule> rules);
    void updateAllowlist(std::vector<policy::AllowlistEntry> allowlist);

    const std::vector<policy::Rule>& rules() const { return m_rules; }
    const std::vector<policy::AllowlistEntry>& allowlist() const { return m_allowlist; }
    const std::vector<policy::PatternDefinition>& patterns() const { return *m_patterns; }

private:
    std::vector<policy::DetectionMatch> findMatches(std::u16string_view text, const policy::PatternDefinition& row,
                                                    regex::TextIndex* index) const;
    // `exhausted` (one flag per allowlist entry) marks REGEX entries whose evaluation has failed.
    bool isAllowlisted(std::u16string_view matchedText, std::vector<bool>& exhausted);
    bool accepts(const policy::AllowlistEntry& entry, std::u16string_view matchedText, bool& exhausted);
    // A custom pattern or allowlist source compiled case-insensitive and bounded (cached).
    const regex::Regex& compiledUserPattern(const std::u16string& source);

    std::vector<policy::Rule> m_rules;
    std::vector<policy::AllowlistEntry> m_allowlist;
    const std::vector<policy::PatternDefinition>* m_patterns;
    std::unordered_map<std::u16string, regex::Regex> m_userPatterns;
};

} // namespace corvane::detect
