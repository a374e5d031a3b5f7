#include "engine/detect/Sanitizer.h"

#include <algorithm>
#include <cstddef>

namespace corvane::detect {

namespace {

struct Item
{
    const policy::DetectionMatch* match;
    size_t gatheringIndex;
};

} // namespace

std::u16string sanitize(std::u16string_view text, const std::vector<policy::Detection>& detections)
{
    size_t matchCount = 0;
    for (const policy::Detection& detection : detections)
        matchCount += detection.matches.size();
    std::vector<Item> items;
    items.reserve(matchCount);
    for (const policy::Detection& detection : detections) {
        for (const policy::DetectionMatch& match : detection.matches)
            items.push_back({ &match, items.size() });
    }
    // Replacing from the greatest start backwards puts the later-gathered of two equal starts in
    // front; walking forwards, the same order is start ascending with ties by gathering index
    // descending.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.match->start != b.match->start)
            return a.match->start < b.match->start;
        return a.gatheringIndex > b.gatheringIndex;
    });

    // Two walks over the same order: the first measures, so the result is allocated once (a large
    // text's copy is otherwise reallocated as the markers make it grow).
    const auto walk = [&](auto copy, auto mark) {
        size_t cursor = 0;
        for (const Item& item : items) {
            const size_t start = std::min<size_t>(item.match->start, text.size());
            const size_t end = std::min<size_t>(item.match->end, text.size());
            if (start > cursor) {
                copy(cursor, start);
                cursor = start;
            }
            mark(item.match->redactedText);
            // Overlapping spans merge: nothing of a match that an earlier one already covered is copied.
            cursor = std::max(cursor, end);
        }
        if (cursor < text.size())
            copy(cursor, text.size());
    };
    size_t length = 0;
    walk([&](size_t from, size_t to) { length += to - from; },
         [&](const std::u16string& marker) { length += marker.size(); });
    std::u16string result;
    result.reserve(length);
    walk([&](size_t from, size_t to) { result.append(text.substr(from, to - from)); },
         [&](const std::u16string& marker) { result.append(marker); });
    return result;
}

} // namespace corvane::detect
