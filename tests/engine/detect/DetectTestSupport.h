#pragma once

// Printers and small helpers shared by the detector and catalogue tests.

#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/detect/Detector.h"
#include "engine/records/DefaultRules.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace corvane::testing {

// ASCII stays, everything else becomes \uXXXX, so a failure message is readable.
inline std::string printable(std::u16string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (const char16_t unit : text) {
        if (unit == u'\n') {
            out += "\\n";
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += HEX[(unit >> shift) & 0xF];
        }
    }
    return out;
}

// The catalogue row with the 1-based number `number`.
inline const records::PatternDefinition& row(size_t number)
{
    return catalogue::builtinPatterns().at(number - 1);
}

inline records::ScanResult scanWith(const std::vector<records::Rule>& rules, std::u16string_view text,
                                    const std::vector<records::AllowlistEntry>& allowlist = {})
{
    detect::Detector detector(rules, allowlist);
    return detector.scan(text);
}

inline records::ScanResult scanDefault(std::u16string_view text)
{
    return scanWith(records::DEFAULT_RULES, text);
}

inline records::Rule rule(records::CategoryValue category, std::optional<records::SeverityValue> severity,
                          records::ActionValue action, std::u16string pattern = {}, bool enabled = true)
{
    return records::Rule { .category = std::move(category),
                           .severity = std::move(severity),
                           .action = std::move(action),
                           .pattern = std::move(pattern),
                           .enabled = enabled };
}

} // namespace corvane::testing

namespace corvane::records {

template <typename E> void PrintTo(const VocabularyValue<E>& value, std::ostream* os)
{
    *os << (value.known() ? "" : "raw:") << testing::printable(value.text());
}

inline void PrintTo(const DetectionMatch& match, std::ostream* os)
{
    *os << "{\"" << testing::printable(match.text) << "\" [" << match.start << "," << match.end << ") "
        << testing::printable(match.redactedText) << "}";
}

inline void PrintTo(const Detection& detection, std::ostream* os)
{
    *os << "{";
    PrintTo(detection.category, os);
    *os << " ";
    PrintTo(detection.severity, os);
    *os << " ";
    PrintTo(detection.action, os);
    *os << " \"" << testing::printable(detection.description) << "\"";
    for (const DetectionMatch& match : detection.matches) {
        *os << " ";
        PrintTo(match, os);
    }
    *os << "}";
}

inline void PrintTo(const ScanResult& result, std::ostream* os)
{
    *os << "{hasDetections=" << result.hasDetections << " overall=";
    PrintTo(result.overallAction, os);
    for (const Detection& detection : result.detections) {
        *os << "\n  ";
        PrintTo(detection, os);
    }
    if (result.sanitizedText)
        *os << "\n  sanitized=\"" << testing::printable(*result.sanitizedText) << "\"";
    *os << "}";
}

} // namespace corvane::records
