#include "engine/detect/Sanitizer.h"

#include <algorithm>
#include <cstddef>

namespace corvane::detect {

namespace {

struct Item
{
    const records::DetectionMatch* match;
    size_t gatheringIndex;
};

// Replacing from the greatest start backwards puts the later-gathered of two equal starts in
// front; walking forwards, the same order is start ascending with ties by gathering index
// descending.
bool walksBefore(const Item& a, const Item& b)
{
    if (a.match->start != b.match->start)
        return a.match->start < b.match->start;
    return a.gatheringIndex > b.gatheringIndex;
}

// The items in walking order. A detection's matches come with ascending starts, so they are runs
// already in that order (one out of order is sorted first); the runs are merged pairwise, which
// costs a few passes however many matches there are.
std::vector<Item> walkingOrder(const std::vector<records::Detection>& detections)
{
    size_t matchCount = 0;
    for (const records::Detection& detection : detections)
        matchCount += detection.matches.size();
    std::vector<Item> items;
    items.reserve(matchCount);
    std::vector<size_t> runEnds;
    for (const records::Detection& detection : detections) {
        const size_t runStart = items.size();
        for (const records::DetectionMatch& match : detection.matches)
            items.push_back({ &match, items.size() });
        if (items.size() == runStart)
            continue;
        const auto run = items.begin() + static_cast<std::ptrdiff_t>(runStart);
        if (!std::is_sorted(run, items.end(), walksBefore))
            std::sort(run, items.end(), walksBefore);
        runEnds.push_back(items.size());
    }
    std::vector<Item> merged(runEnds.size() > 1 ? items.size() : 0);
    const auto at = [&](size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(i); };
    while (runEnds.size() > 1) {
        std::vector<size_t> mergedEnds;
        size_t start = 0;
        for (size_t r = 0; r < runEnds.size(); r += 2) {
            const size_t middle = runEnds[r];
            const size_t end = r + 1 < runEnds.size() ? runEnds[r + 1] : middle;
            std::merge(at(start), at(middle), at(middle), at(end), merged.begin() + static_cast<std::ptrdiff_t>(start),
                       walksBefore);
            mergedEnds.push_back(end);
            start = end;
        }
        items.swap(merged);
        runEnds.swap(mergedEnds);
    }
    return items;
}

} // namespace

std::u16string sanitize(std::u16string_view text, const std::vector<records::Detection>& detections)
{
    const std::vector<Item> items = walkingOrder(detections);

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
         [&](std::u16string_view marker) { length += marker.size(); });
    std::u16string result;
    result.reserve(length);
    walk([&](size_t from, size_t to) { result.append(text.substr(from, to - from)); },
         [&](std::u16string_view marker) { result.append(marker); });
    return result;
}

} // namespace corvane::detect
