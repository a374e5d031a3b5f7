#pragma once

// The records that drive a scan (Rule, AllowlistEntry, PatternDefinition) and what a scan returns
// (DetectionMatch, Detection, ScanResult).
//
// Invariants:
// - texts are UTF-16 (std::u16string) and every position counts UTF-16 code units;
// - a DetectionMatch's text is exactly the code units [start, end) of the scanned text;
// - a Rule's empty `pattern` means "no custom pattern"; a Rule's absent `severity` lets a built-in
//   row's own severity apply (HIGH for the custom pattern); a default Rule is not enabled;
// - vocabulary fields hold VocabularyValue, so a value outside the vocabulary travels as its text;
// - a ScanResult has `sanitizedText` exactly when `hasDetections` is true.

#include "engine/records/Vocabulary.h"
#include "engine/regex/Regex.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::records {

struct Rule
{
    CategoryValue category;
    std::optional<SeverityValue> severity; // absent: the row's own severity, or HIGH for `pattern`
    ActionValue action;
    std::u16string pattern; // source of a custom regular expression; empty: none
    bool enabled = false;

    friend bool operator==(const Rule&, const Rule&) = default;
};

struct AllowlistEntry
{
    std::u16string pattern;
    MatchTypeValue matchType;

    friend bool operator==(const AllowlistEntry&, const AllowlistEntry&) = default;
};

// One row of the built-in catalogue. `pattern` is compiled from `source` with the row's flags
// (every row iterates globally; `ignoreCase` adds the case-insensitive flag).
struct PatternDefinition
{
    Category category = Category::CUSTOM;
    std::u16string_view name;
    std::u16string_view description;
    std::u16string_view source;
    bool ignoreCase = false;
    regex::Regex pattern;
    Severity severity = Severity::LOW;
    std::u16string_view redactionPrefix;
    std::u16string marker; // redactionMarker(redactionPrefix)
};

// An immutable text that copies share instead of copying it. Every match of one row carries the
// same marker, so a scan with ten thousand matches holds it once: a built-in row's marker lives as
// long as the program and is borrowed, any other is counted. Compares by its text.
class SharedText
{
public:
    SharedText() = default;
    SharedText(std::u16string text)
        : m_owner(std::make_shared<const std::u16string>(std::move(text)))
        , m_view(*m_owner)
    {
    }
    SharedText(const char16_t* text)
        : SharedText(std::u16string(text))
    {
    }
    // `text` must outlive every copy (static storage).
    static SharedText borrowed(std::u16string_view text)
    {
        SharedText shared;
        shared.m_view = text;
        return shared;
    }

    SharedText(const SharedText&) = default;
    SharedText& operator=(const SharedText&) = default;
    // A moved-from text is empty, not a view of what it gave away.
    SharedText(SharedText&& other) noexcept
        : m_owner(std::move(other.m_owner))
        , m_view(std::exchange(other.m_view, {}))
    {
    }
    SharedText& operator=(SharedText&& other) noexcept
    {
        m_owner = std::move(other.m_owner);
        m_view = std::exchange(other.m_view, {});
        return *this;
    }

    std::u16string_view view() const { return m_view; }
    operator std::u16string_view() const { return m_view; }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.m_view == b.m_view; }

private:
    std::shared_ptr<const std::u16string> m_owner; // null when borrowed
    std::u16string_view m_view;
};

struct DetectionMatch
{
    std::u16string text;
    uint32_t start = 0;
    uint32_t end = 0;
    SharedText redactedText;

    friend bool operator==(const DetectionMatch&, const DetectionMatch&) = default;
};

struct Detection
{
    CategoryValue category;
    SeverityValue severity;
    ActionValue action;
    std::vector<DetectionMatch> matches; // ascending `start`, never empty
    std::u16string description;

    friend bool operator==(const Detection&, const Detection&) = default;
};

struct ScanResult
{
    bool hasDetections = false;
    ActionValue overallAction = Action::ALLOW;
    std::vector<Detection> detections; // built-in rows in catalogue order, then custom rules in rule order
    std::optional<std::u16string> sanitizedText;

    friend bool operator==(const ScanResult&, const ScanResult&) = default;
};

// "[REDACTED_" + word + "]": the marker of a catalogue row (its redactionPrefix) or of a custom
// rule (its category's text).
inline std::u16string redactionMarker(std::u16string_view word)
{
    std::u16string marker;
    marker.reserve(word.size() + 11);
    marker.append(u"[REDACTED_").append(word).append(u"]");
    return marker;
}

} // namespace corvane::records
