#pragma once

// BUILTIN_PATTERNS: the 29 catalogue rows in their fixed order (eight groups in Category order).
//
// Invariants:
// - the list is built and compiled once, on first use, and is immutable afterwards; every detector
//   and thread shares it, and all iteration state belongs to the call that iterates a row;
// - rows compile unbounded: a built-in row's evaluation never fails;
// - nothing (setting, policy or file) adds, removes or changes a row.

#include "engine/records/Records.h"
#include "engine/regex/LiteralScanner.h"

#include <cstddef>
#include <vector>

namespace corvane::catalogue {

inline constexpr size_t BUILTIN_PATTERN_COUNT = 29;

// The compiled catalogue. Thread-safe; the first call compiles it.
const std::vector<records::PatternDefinition>& builtinPatterns();

// One scanner for the required literals of every row, so that a scan finds them all in one pass
// (pass it to the scan's TextIndex).
const regex::LiteralScanner& builtinLiteralScanner();

} // namespace corvane::catalogue
