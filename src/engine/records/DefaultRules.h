#pragma once

// DEFAULT_RULES: the eight rules that apply whenever no workspace policy supplies rules, one per
// category that has built-in rows, in category order. None carries a custom pattern, so SOURCE_CODE
// and CUSTOM find nothing under them and SANITIZE never results.
//
// A namespace-scope constant: do not read it from another translation unit's static initialiser.

#include "engine/records/Records.h"

#include <vector>

namespace corvane::records {

extern const std::vector<Rule> DEFAULT_RULES;

} // namespace corvane::records
