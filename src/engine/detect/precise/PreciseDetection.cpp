/*
 * Filters matches in place, first by the checks of a single row, then across categories, where
 * phones lying within a card are dropped. The second step needs the card matches already in its
 * list, because it collects their spans before removing anything.
 */
#include "engine/detect/precise/PreciseDetection.h"

#include "engine/detect/precise/MatchChecks.h"

#include <algorithm>

namespace corvane::detect::precise {

namespace {

// Compared for exact equality with a match's redacted text, so a card redacted in other words
// would shield no phones.
constexpr std::u16string_view CARD_MARKER = u"[REDACTED_CREDIT_CARD]";

} // namespace

void dropLookAlikes(std::u16string_view text, size_t rowNumber, std::vector<records::DetectionMatch>& matches)
{
    const std::span<const Check> checks = checksForRow(rowNumber);
    if (checks.empty())
        return;
    std::erase_if(matches, [&](const records::DetectionMatch& match) {
        const MatchView view { text, match.start, match.end };
        return std::any_of(checks.begin(), checks.end(), [&](Check check) { return check(view); });
    });
}

void dropPhonesInsideCards(std::vector<records::Detection>& detections)
{
    std::vector<regex::Span> cards;
    for (const records::Detection& detection : detections)
        if (detection.category == records::Category::ID_NUMBER)
            for (const records::DetectionMatch& match : detection.matches)
                if (match.redactedText.view() == CARD_MARKER)
                    cards.push_back({ match.start, match.end });
    if (cards.empty())
        return;
    for (records::Detection& detection : detections) {
        if (detection.category != records::Category::PHONE)
            continue;
        std::erase_if(detection.matches, [&](const records::DetectionMatch& match) {
            return std::any_of(cards.begin(), cards.end(), [&](const regex::Span& card) {
                // Ends are exclusive and may coincide: card 10 to 26 takes phone 10 to 20, but
                // phone 20 to 30 stays.
                return card.start <= match.start && match.end <= card.end;
            });
        });
    }
    // Also removes detections that arrived empty, whatever their category, but only when a card
    // was found.
    std::erase_if(detections, [](const records::Detection& detection) { return detection.matches.empty(); });
}

} // namespace corvane::detect::precise
