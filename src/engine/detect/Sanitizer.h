#pragma once

// The safe copy of a scanned text: every reported match replaced by its redaction marker.
//
// Invariants:
// - no code unit of any match survives, and every code unit outside all matches stays, in order;
// - where no two spans share a code unit and no empty span comes (in gathering order) before a
//   longer span with the same start, the result equals replacing the matches one by one from the
//   greatest start to the smallest (equal starts in gathering order), each on the text as left by
//   the previous replacements;
// - where spans do overlap, each merged stretch of overlapping spans becomes the markers of its
//   members, ordered by start (equal starts: the later-gathered marker first).

#include "engine/records/Records.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::detect {

// `detections` must refer to `text`: every match lies within it.
std::u16string sanitize(std::u16string_view text, const std::vector<records::Detection>& detections);

} // namespace corvane::detect
