// sanitize: equal to replacing matches one by one from the end when no spans overlap, and merging
// overlapping spans so that nothing of a match survives.

#include "engine/detect/DetectTestSupport.h"
#include "engine/detect/Sanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

using records::Detection;
using records::DetectionMatch;

// The step-by-step replacement: gather in detection then match order, sort by start descending
// keeping gathering order for equal starts, replace each span of the text as it stands.
std::u16string replaceStepByStep(std::u16string_view text, const std::vector<Detection>& detections)
{
    std::vector<const DetectionMatch*> gathered;
    for (const Detection& detection : detections) {
        for (const DetectionMatch& match : detection.matches)
            gathered.push_back(&match);
    }
    std::stable_sort(gathered.begin(), gathered.end(),
                     [](const DetectionMatch* a, const DetectionMatch* b) { return a->start > b->start; });
    std::u16string result(text);
    for (const DetectionMatch* match : gathered)
        result.replace(match->start, match->end - match->start, match->redactedText);
    return result;
}

struct PlannedSpan
{
    size_t detection;
    uint32_t start;
    uint32_t end;
};

// Detections over `text` with one marker per detection ("[D0]", "[D1]", ...); matches of one
// detection ascend by start, as a scan reports them.
std::vector<Detection> detectionsOf(std::u16string_view text, std::vector<PlannedSpan> spans, size_t detectionCount)
{
    std::vector<Detection> detections(detectionCount);
    std::stable_sort(spans.begin(), spans.end(),
                     [](const PlannedSpan& a, const PlannedSpan& b) { return a.start < b.start; });
    for (const PlannedSpan& span : spans) {
        std::u16string marker = u"[D";
        marker.push_back(static_cast<char16_t>(u'0' + span.detection));
        marker.push_back(u']');
        detections[span.detection].matches.push_back(
            { std::u16string(text.substr(span.start, span.end - span.start)), span.start, span.end, marker });
    }
    std::erase_if(detections, [](const Detection& d) { return d.matches.empty(); });
    return detections;
}

struct SanitizeCase
{
    const char* name;
    std::u16string_view text;
    std::vector<PlannedSpan> spans;
    std::u16string_view expected;
};

class SanitizeTableTest : public ::testing::TestWithParam<SanitizeCase>
{
};

TEST_P(SanitizeTableTest, Replaces)
{
    const SanitizeCase& c = GetParam();
    EXPECT_EQ(testing::printable(detect::sanitize(c.text, detectionsOf(c.text, c.spans, 4))),
              testing::printable(c.expected));
}

const SanitizeCase SANITIZE_CASES[] = {
    { "no_matches", u"abcdefgh", {}, u"abcdefgh" },
    { "disjoint_spans_of_two_detections", u"abcdefgh", { { 0, 1, 3 }, { 1, 5, 7 } }, u"a[D0]de[D1]h" },
    { "adjacent_spans", u"abcdefgh", { { 1, 0, 2 }, { 0, 2, 4 } }, u"[D1][D0]efgh" },
    { "whole_text", u"abc", { { 0, 0, 3 } }, u"[D0]" },
    { "empty_span_inserts_its_marker", u"abc", { { 0, 1, 1 } }, u"a[D0]bc" },
    { "empty_span_at_the_end", u"abc", { { 0, 3, 3 } }, u"abc[D0]" },
    { "empty_spans_of_two_detections_at_one_position", u"abc", { { 0, 1, 1 }, { 1, 1, 1 } }, u"a[D1][D0]bc" },
    { "empty_span_gathered_after_a_longer_one_with_the_same_start",
      u"abcdef",
      { { 0, 1, 4 }, { 1, 1, 1 } },
      u"a[D1][D0]ef" },
    { "empty_span_gathered_before_a_longer_one_with_the_same_start",
      u"abcdef",
      { { 0, 1, 1 }, { 1, 1, 4 } },
      u"a[D1][D0]ef" },
    { "empty_span_strictly_inside_a_longer_one", u"abcdef", { { 0, 1, 5 }, { 1, 3, 3 } }, u"a[D0][D1]f" },
    { "nested_span", u"abcdefgh", { { 0, 1, 6 }, { 1, 2, 4 } }, u"a[D0][D1]gh" },
    { "partial_overlap", u"abcdefgh", { { 0, 1, 4 }, { 1, 3, 6 } }, u"a[D0][D1]gh" },
    { "identical_spans", u"abcdefgh", { { 0, 2, 5 }, { 1, 2, 5 } }, u"ab[D1][D0]fgh" },
    { "same_start_different_ends", u"abcdefgh", { { 0, 2, 4 }, { 1, 2, 7 } }, u"ab[D1][D0]h" },
    { "chain_of_overlaps_becomes_one_stretch",
      u"abcdefghij",
      { { 0, 1, 4 }, { 1, 3, 6 }, { 2, 5, 8 } },
      u"a[D0][D1][D2]ij" },
    { "surrogate_pair_outside_the_spans_stays",
      u"\U0001F600ab\U0001F600",
      { { 0, 2, 3 } },
      u"\U0001F600[D0]b\U0001F600" },
};

INSTANTIATE_TEST_SUITE_P(Sanitizer, SanitizeTableTest, ::testing::ValuesIn(SANITIZE_CASES),
                         [](const auto& p) { return std::string(p.param.name); });

// Random span sets in which no two spans share a code unit and no empty span comes, in gathering
// order, before a longer span with the same start.
std::vector<PlannedSpan> randomDisjointSpans(std::mt19937& random, uint32_t length, size_t detectionCount)
{
    std::vector<PlannedSpan> spans;
    std::uniform_int_distribution<int> coin(0, 3);
    std::uniform_int_distribution<size_t> whichDetection(0, detectionCount - 1);
    uint32_t position = 0;
    while (position <= length) {
        const int choice = coin(random);
        if (choice == 0) {
            spans.push_back({ whichDetection(random), position, position }); // empty
        } else if (choice == 1 && position < length) {
            const uint32_t end = std::min(length, position + 1 + static_cast<uint32_t>(random() % 4));
            // Empty spans at this start must be gathered after this one: give them later detections.
            const size_t detection = whichDetection(random);
            spans.push_back({ detection, position, end });
            position = end;
            continue;
        }
        ++position;
    }
    // Keep only the orders the step-by-step algorithm handles: every empty span at the start of a
    // longer span belongs to a later detection than that span.
    std::erase_if(spans, [&](const PlannedSpan& empty) {
        if (empty.start != empty.end)
            return false;
        return std::any_of(spans.begin(), spans.end(), [&](const PlannedSpan& longer) {
            return longer.start == empty.start && longer.end > longer.start && longer.detection >= empty.detection;
        });
    });
    return spans;
}

TEST(SanitizerTest, EqualsTheStepByStepReplacementWhenNoSpansOverlap)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const uint32_t length = static_cast<uint32_t>(random() % 24);
        std::u16string text;
        for (uint32_t i = 0; i < length; ++i)
            text.push_back(static_cast<char16_t>(u'a' + i % 26));
        const size_t detectionCount = 1 + random() % 4;
        const std::vector<Detection> detections
            = detectionsOf(text, randomDisjointSpans(random, length, detectionCount), detectionCount);
        ASSERT_EQ(testing::printable(detect::sanitize(text, detections)),
                  testing::printable(replaceStepByStep(text, detections)))
            << "round " << round;
    }
}

TEST(SanitizerTest, OverlappingSpansLeaveNothingOfAMatchAndEverythingElseInOrder)
{
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        const uint32_t length = 1 + static_cast<uint32_t>(random() % 30);
        // Every code unit is distinct (CJK ideographs), so each one names its position.
        std::u16string text;
        for (uint32_t i = 0; i < length; ++i)
            text.push_back(static_cast<char16_t>(0x4E00 + i));
        std::vector<PlannedSpan> spans;
        const size_t spanCount = random() % 6;
        for (size_t i = 0; i < spanCount; ++i) {
            const uint32_t start = static_cast<uint32_t>(random() % (length + 1));
            const uint32_t end = start + static_cast<uint32_t>(random() % (length - start + 1));
            spans.push_back({ random() % 4, start, end });
        }
        const std::vector<Detection> detections = detectionsOf(text, spans, 4);
        const std::u16string sanitized = detect::sanitize(text, detections);

        std::set<uint32_t> covered;
        size_t matchCount = 0;
        for (const Detection& detection : detections) {
            for (const DetectionMatch& match : detection.matches) {
                ++matchCount;
                for (uint32_t p = match.start; p < match.end; ++p)
                    covered.insert(p);
            }
        }
        std::u16string kept;
        size_t markers = 0;
        for (size_t i = 0; i < sanitized.size(); ++i) {
            if (sanitized[i] >= 0x4E00)
                kept.push_back(sanitized[i]);
            else if (sanitized[i] == u'[')
                ++markers;
        }
        std::u16string expectedKept;
        for (uint32_t p = 0; p < length; ++p) {
            if (!covered.contains(p))
                expectedKept.push_back(text[p]);
        }
        ASSERT_EQ(kept, expectedKept) << "round " << round;
        ASSERT_EQ(markers, matchCount) << "round " << round;
    }
}

TEST(SanitizerTest, SixteenDigitCardKeepsNoDigitUnderDefaultRules)
{
    const records::ScanResult result = testing::scanDefault(u"pay with 4111111111111111 today");
    ASSERT_TRUE(result.sanitizedText.has_value());
    EXPECT_EQ(*result.sanitizedText, u"pay with [REDACTED_CREDIT_CARD][REDACTED_PHONE] today");
    EXPECT_EQ(result.sanitizedText->find_first_of(u"0123456789"), std::u16string::npos);
}

TEST(SanitizerTest, AnthropicKeyIsReplacedByBothMarkersAndNothingOfIt)
{
    const std::u16string key = u"sk-ant-" + std::u16string(45, u'Q');
    const records::ScanResult result = testing::scanDefault(u"k=" + key + u";");
    EXPECT_EQ(result.sanitizedText, u"k=[REDACTED_ANTHROPIC_KEY][REDACTED_OPENAI_KEY];");
}

} // namespace
} // namespace corvane
