#pragma once

// Precise Detection: the stage a Detector runs, when its options ask for it, between finding a
// catalogue row's matches and reporting them, and after the rows.
//
//   row matches --dropLookAlikes--> allowlist --> detection of the row
//   added kinds (AddedKinds.h) --findAddedMatches--> allowlist --> detections after the rows'
//   all detections of the rows and added kinds --dropPhonesInsideCards--> the scan's result
//
// Invariants:
// - only ever removes matches of the rows and adds detections of the added kinds; never changes a
//   match it keeps, so every reported match is still exactly its code units of the text;
// - pure computation over the scanned text; the compiled kinds are shared and immutable.

#include "engine/detect/precise/AddedKinds.h"
#include "engine/records/Records.h"

#include <string_view>
#include <vector>

namespace corvane::detect::precise {

// Removes from `matches` (of the catalogue row numbered `rowNumber`, from 1) every match that a
// check of the row rejects (see MatchChecks.h).
void dropLookAlikes(std::u16string_view text, size_t rowNumber, std::vector<records::DetectionMatch>& matches);

// Row 21 reads the first ten digits of a card number as a US phone number (its own check drops
// such digits as part of a longer run; this one holds whatever a row or kind reports): a PHONE match
// that lies inside a reported card-number match is part of that card, and goes. A detection left
// without matches goes too.
void dropPhonesInsideCards(std::vector<records::Detection>& detections);

} // namespace corvane::detect::precise
