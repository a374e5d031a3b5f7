#pragma once

// Every limit that bounds what the engine spends on a pattern or a scan, each beside what it
// bounds. The built-in rows never meet any of them (they are unbounded and always complete); the
// custom patterns and REGEX allowlist entries of a policy do, and a pattern that exceeds a limit is
// skipped (when it compiles) or gives up (when it runs), reported once, while the others go on.
//
//   compile:  source length, nesting, the policy's count and total length of patterns
//   analysis: the choices a Linear pattern may multiply (BacktrackCost.h)
//   search:   PCRE2's match, depth and heap limits; the backtracker's steps; the callout count of an
//             Explosive pattern; the JIT stack
//   time:     the scan's budget (Detector.h explains how it is shared), an evaluation's own
//             deadline when its caller gives none, and how often the clocks are read

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace corvane::regex {

// --- compile ---------------------------------------------------------------------------------

// Groups, classes and look-arounds nested deeper than this are a parse error (the parser recurses).
inline constexpr uint32_t MAX_NESTING = 256;
// A pattern whose backtracking program (counted repeats written out) would exceed this many
// instructions does not compile.
inline constexpr uint32_t MAX_BACKTRACK_PROGRAM_SIZE = 200'000;
// A custom pattern longer than this (in UTF-16 code units) is not compiled: no scanner's rule comes
// near it, and compiling a megabyte of pattern takes seconds.
inline constexpr size_t MAX_PATTERN_LENGTH = 16 * 1024;

// --- analysis (BacktrackCost.h) ---------------------------------------------------------------

// Bounded repeats in one sequence that can take the same units may multiply their choices up to
// this and still count as Linear ("[\w.]{0,20}[\s']{0,3}" has 84).
inline constexpr uint64_t BOUNDED_CHOICES = 4096;
// An unbounded repeat may sit beside bounded ones of at most this many choices in all.
inline constexpr uint64_t UNBOUNDED_PARTNER_CHOICES = 64;

// --- search ----------------------------------------------------------------------------------

// A bounded evaluation (custom patterns, allowlist entries): a PCRE2 search that exceeds these, or
// a backtracker search that spends its steps, fails the evaluation.
inline constexpr uint32_t BOUNDED_MATCH_LIMIT = 2'000'000;
inline constexpr uint32_t BOUNDED_DEPTH_LIMIT = 10'000;
inline constexpr uint32_t BOUNDED_HEAP_LIMIT_KIB = 64 * 1024;
inline constexpr uint64_t BOUNDED_BACKTRACK_STEPS = 600'000;
// An Explosive pattern is compiled with a callout before every item, counted up to this (PCRE2's
// match limit does not count a repeated single item giving back one unit at a time).
inline constexpr uint64_t BOUNDED_CALLOUT_STEPS = 50'000'000;

// An unbounded pattern (the built-in catalogue) also runs PCRE2 under a match limit, but exhausting
// it hands the rest of the iteration to the backtracker, whose visited set keeps the cost linear in
// the text for any pattern without back-references.
inline constexpr uint32_t FALLBACK_MATCH_LIMIT = 1'000'000;

inline constexpr size_t JIT_STACK_START = 32 * 1024;
inline constexpr size_t JIT_STACK_MAX = 4 * 1024 * 1024;

// --- time ------------------------------------------------------------------------------------

// Without a deadline of its caller, a bounded evaluation gives up after this much processor time
// or wall time, whichever comes first.
inline constexpr auto BOUNDED_EVALUATION_CPU_TIME = std::chrono::milliseconds(40);
inline constexpr auto BOUNDED_EVALUATION_WALL_TIME = std::chrono::milliseconds(100);

// A bounded iteration looks at its clock every this many matches; an Explosive search every this
// many callouts (a callout may follow a scan over the whole text).
inline constexpr size_t CLOCK_CHECK_MATCHES = 8;
inline constexpr uint64_t CALLOUT_CLOCK_INTERVAL = 256;

// A bounded search moves through its start positions a window at a time and looks at the clock
// between windows. An Explosive pattern's windows are of a fixed size (its callouts watch the
// clock inside them); a Linear pattern's start at the smallest size and grow while a window costs
// little, so a start that reads far (a look-ahead over a long line) is not multiplied by thousands
// before the clock is read.
inline constexpr uint32_t SEARCH_WINDOW = 2048;
inline constexpr uint32_t LINEAR_WINDOW_MIN = 64;
inline constexpr uint32_t LINEAR_WINDOW_MAX = 1 << 20;
inline constexpr auto LINEAR_WINDOW_CHEAP = std::chrono::microseconds(50);
inline constexpr auto LINEAR_WINDOW_DEAR = std::chrono::microseconds(500);

} // namespace corvane::regex

namespace corvane::detect {

// --- compile: a policy -----------------------------------------------------------------------

// The custom patterns and REGEX entries of one policy that are compiled, in list order, and the
// total length of their sources; the ones beyond are skipped and reported. Three real scanners'
// rule sets hold 138 to 221 patterns of about 22 000 units in all.
inline constexpr size_t MAX_POLICY_PATTERNS = 1000;
inline constexpr size_t MAX_POLICY_PATTERN_UNITS = 256 * 1024;

// --- time: a scan (see Detector.h) -----------------------------------------------------------

// Everything bounded in one scan shares this much of the scanning thread's processor time, so the
// machine's load cannot take a result away (room is left below 100 ms for the built-in rows'
// allowlist checks and the sanitized copy); the wall clock ends the scan's bounded work only when
// the thread has been starved for SCAN_BACKSTOP_WALL.
inline constexpr auto SCAN_BUDGET_CPU = std::chrono::milliseconds(50);
inline constexpr auto SCAN_BACKSTOP_WALL = std::chrono::milliseconds(1000);
// The Explosive REGEX entries and patterns divide this much wall time into the entries' allowances.
inline constexpr auto SCAN_BUDGET_WALL = std::chrono::milliseconds(70);
// Whatever is left, each Explosive custom pattern gets at least this much processor time.
inline constexpr auto CUSTOM_PATTERN_CPU_FLOOR = std::chrono::microseconds(500);

} // namespace corvane::detect
