/*
 * Builds the report as one string: a summary line, then an indented line per detection. Both kinds
 * end in a newline, so the reports of several inputs can be written one after another. Names and
 * descriptions are converted to UTF-8 on the way, while the path goes in as given.
 */
#include "tools/corvane-scan/TextReport.h"

#include "engine/unicode/Utf.h"

namespace corvane::tools {

namespace {

// Just a count of 1 takes the singular: "1 match", but "0 matches" and "2 matches".
std::string countOf(size_t count, std::string_view singular, std::string_view plural)
{
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

} // namespace

std::string textReport(std::string_view path, const records::ScanResult& result)
{
    std::string report(path);
    report += ": ";
    report += unicode::encodeUtf8(result.overallAction.text());
    if (!result.hasDetections) {
        report += ", nothing detected\n";
        return report;
    }
    report += ", ";
    report += countOf(result.detections.size(), "detection", "detections");
    report += '\n';
    for (const records::Detection& detection : result.detections) {
        // WORKAROUND: appended piece by piece; GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&&.
        report += "  ";
        report += unicode::encodeUtf8(detection.category.text());
        report += ' ';
        report += unicode::encodeUtf8(detection.severity.text());
        report += ' ';
        report += unicode::encodeUtf8(detection.action.text());
        report += ", ";
        report += countOf(detection.matches.size(), "match", "matches");
        report += " at";
        // Each position brings its own leading space, so matches from 0 to 17 and from 40 to 57
        // read " at 0-17 40-57".
        for (const records::DetectionMatch& match : detection.matches) {
            report += ' ';
            report += std::to_string(match.start);
            report += '-';
            report += std::to_string(match.end);
        }
        report += ": ";
        report += unicode::encodeUtf8(detection.description);
        report += '\n';
    }
    return report;
}

} // namespace corvane::tools
