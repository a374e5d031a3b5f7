#include "engine/detect/precise/PreciseDetection.h"

#include "engine/detect/precise/MatchChecks.h"

#include <algorithm>

namespace corvane::detect::precise {

namespace {

constexpr std::u16string_view CARD_MARKER = u"[REDACTED_CREDIT_CARD]";

} // namespace

void dropLookAlikes(std::u16string_view text, size_t rowNumber, std::vector<policy::DetectionMatch>& matches)
{
    const std::span<const Check> checks = checksForRow(rowNumber);
    if (checks.empty())
        return;
    std::erase_if(matches, [&](const policy::DetectionMatch& match) {
        const MatchView view { text, match.start, match.end };
        return std::any_of(checks.begin(), checks.end(), [&](Check check) { return check(view); });
    });
}

void dropPhonesInsideCards(std::vector<policy::Detection>& detections)
{
    std::vector<regex::Span> cards;
    for (const policy::Detection& detection : detections)
        if (detection.category == policy::Category::ID_NUMBER)
            for (const policy::DetectionMatch& match : detection.matches)
                if (match.redactedText.view() == CARD_MARKER)
                    cards.push_back({ match.start, match.end });
    if (cards.empty())
        return;
    for (policy::Detection& detection : detections) {
        if (detection.category != policy::Category::PHONE)
            continue;
        std::erase_if(detection.matches, [&](const policy::DetectionMatch& match) {
            return std::any_of(cards.begin(), cards.end(), [&](const regex::Span& card) {
                return card.start <= match.start && match.end <= card.end;
            });
        });
    }
    std::erase_if(detections, [](const policy::Detection& detection) { return detection.matches.empty(); });
}

} // namespace corvane::detect::precise
