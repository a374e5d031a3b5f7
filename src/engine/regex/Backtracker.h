#pragma once

// The engine's own backtracking matcher, for patterns the PCRE2 back end cannot express
// (a look-behind of variable length, back-references with JavaScript's rules) and as the exact
// fallback when a PCRE2 search runs out of its limits.
//
// Semantics are JavaScript's (no `u` flag): leftmost match, alternatives left to right, greedy and
// lazy quantifiers, an iteration of a quantifier beyond its minimum that matches the empty string
// fails, captures inside a quantified group are reset at the start of each iteration, a
// back-reference to a group that has not participated matches the empty string, look-behind is
// matched right to left, look-arounds are atomic, case-insensitive comparison uses CaseFolding.h.
//
// Invariants:
// - a BacktrackProgram is immutable after compile() and may be shared between threads; all
//   matching state lives in a BacktrackScratch owned by the caller;
// - the matcher keeps its own stack and never recurses per input code unit (only per nesting of
//   look-arounds in the pattern);
// - every step counts against the Budget; when it runs out (or its deadline passes) the search
//   answers BudgetExhausted;
// - a pattern without back-references is searched with a visited set of (instruction, position)
//   pairs, so its cost is bounded by program size times text length whatever the pattern.

#include "engine/regex/Ast.h"
#include "engine/regex/Deadline.h"
#include "engine/regex/ParseError.h"
#include "engine/regex/Span.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace corvane::regex {

struct Budget
{
    // Steps left; UNLIMITED never runs out.
    static constexpr uint64_t UNLIMITED = UINT64_MAX;
    uint64_t steps = UNLIMITED;
    // A limited budget also runs out when this passes (looked at every DEADLINE_CHECK_STEPS steps).
    const Deadline* deadline = nullptr;
    static constexpr uint64_t DEADLINE_CHECK_STEPS = 1024;
    bool unlimited() const { return steps == UNLIMITED; }
};

enum class SearchOutcome : uint8_t { Found, NotFound, BudgetExhausted };

class BacktrackProgram;
class BacktrackScratch;

// Compiles the tree; fails with PatternTooLarge when the program would exceed the engine's size
// limit (counted repetition is expanded).
std::shared_ptr<const BacktrackProgram> compileBacktracker(const Ast& ast, bool ignoreCase, ParseError* error);

// The scratch's type stays private to the matcher (BacktrackMatcher.cpp), which implements this deleter.
struct BacktrackScratchDeleter
{
    void operator()(BacktrackScratch* scratch) const;
};
using BacktrackScratchPtr = std::unique_ptr<BacktrackScratch, BacktrackScratchDeleter>;

// A fresh scratch for searches of `program` over texts of any length.
BacktrackScratchPtr makeScratch(const BacktrackProgram& program);

// Finds the leftmost match whose start lies in [from, maxStart] (maxStart is clamped to the
// text's length). Look-behind sees the text before `from`.
//
// One scratch may serve the successive searches of one global iteration over one text, with
// `from` never decreasing; the matcher keeps whatever it can reuse between them.
SearchOutcome searchBacktracking(const BacktrackProgram& program, std::u16string_view text, uint32_t from,
                                 uint32_t maxStart, Span& match, Budget& budget, BacktrackScratch& scratch);

} // namespace corvane::regex
