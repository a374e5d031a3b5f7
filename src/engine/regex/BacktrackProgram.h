#pragma once

// The program the backtracker's compiler produces and its matcher runs: private to the two halves
// (BacktrackCompiler.cpp, BacktrackMatcher.cpp); everything else sees only Backtracker.h.
//
// The tree compiles to one instruction vector: the main program from instruction 0, then one
// sub-program per look-around, each ending in Match. A look-behind's sub-program is compiled to
// run right to left: its concatenations are reversed and its consuming instructions read the unit
// before the position. Counted repetition is expanded; the optional iterations of a quantifier
// each start with SetMark (remember the position in a register) and end with CheckProgress (fail
// when the position has not moved), which is JavaScript's rule for empty iterations.
//
// Memoisation (patterns without back-references). Captures then cannot influence whether or where
// a match ends, so the matcher does not track them at all, and the outcome of a state depends only
// on (instruction, position) and on which enclosing optional iterations have not moved yet: the
// registers of enclosing iterations hold positions at or before the current one (at or after, right
// to left), and nested iterations start no earlier than enclosing ones, so "the innermost k
// iterations have not moved" (0 <= k <= nesting depth) is all a CheckProgress ahead can observe.
// The visited set is keyed by (instruction, k, position) and holds states that are being explored
// or have failed; a state is never explored twice. Only branch and jump targets, splits and entry
// points are recorded: every other instruction is reached only from its predecessor, so the bound
// of program size times text length still holds.
//
// Invariants: a program is complete when compileBacktracker() returns it and never changes after.

#include "engine/regex/Backtracker.h"
#include "engine/regex/CodeUnitSet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace corvane::regex {

namespace backtrack {

constexpr uint32_t NO_SLOT = UINT32_MAX;

enum class Op : uint8_t {
    Char,          // `unit`
    Set,           // a member of sets[a]
    Any,           // any unit
    Split,         // try a, then b
    Jump,          // to a
    Save,          // capture slot a := position
    ResetCaptures, // capture slots [a, a + b) := unset
    SetMark,       // register a := position
    CheckProgress, // fail when register a == position
    LineStart,
    LineEnd,
    WordBoundary,
    NotWordBoundary,
    BackReference, // the text of group a
    LookAround,    // run the sub-program at a; `negative`
    Match,
};

struct Inst
{
    Op op = Op::Match;
    bool backward = false; // consuming instructions: read the unit before the position
    bool negative = false; // LookAround
    char16_t unit = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t scope = 0;          // innermost optional iteration enclosing the instruction (0: none)
    uint32_t memoSlot = NO_SLOT; // first of its depth + 1 slots in a visited row, or not recorded
};

// An optional iteration of a quantifier: the register holding the position it started at.
struct Scope
{
    uint32_t parent = 0;
    uint32_t reg = 0;
    uint32_t depth = 0;
};

// A set of code units with a bitmap for the first 256 and binary search above.
struct UnitSet
{
    std::array<uint64_t, 4> low {};
    std::vector<CodeUnitRange> high;

    explicit UnitSet(const CodeUnitSet& set)
    {
        for (const auto& r : set.ranges()) {
            for (uint32_t u = r.lo; u <= r.hi && u < 256; ++u)
                low[u >> 6] |= uint64_t(1) << (u & 63);
            if (r.hi >= 256)
                high.push_back({ std::max<char16_t>(r.lo, 256), r.hi });
        }
    }

    bool contains(char16_t unit) const
    {
        if (unit < 256)
            return (low[unit >> 6] >> (unit & 63)) & 1;
        auto it = std::lower_bound(high.begin(), high.end(), unit,
                                   [](const CodeUnitRange& r, char16_t value) { return r.hi < value; });
        return it != high.end() && it->lo <= unit;
    }
};

} // namespace backtrack

class BacktrackProgram
{
public:
    std::vector<backtrack::Inst> insts;
    std::vector<backtrack::UnitSet> sets;
    // Scope 0 stands for outside every optional iteration.
    std::vector<backtrack::Scope> scopes { backtrack::Scope {} };
    uint32_t captureSlots = 0; // 2 per group, group 0 unused; 0 when captures are not tracked
    uint32_t registerCount = 0;
    uint32_t memoSlots = 0; // length of a visited row
    bool memo = false;      // no back-references: memoise states
    bool hasLookArounds = false;
    bool ignoreCase = false;

    // Where a match can start.
    bool anchored = false;       // only at position 0
    bool firstKnown = false;     // a match starts with a unit of `first`
    std::vector<uint64_t> first; // bitmap over all 65536 units
    bool singleFirst = false;    // `first` holds only `firstUnit`
    char16_t firstUnit = 0;

    bool startsMatch(char16_t unit) const { return (first[unit >> 6] >> (unit & 63)) & 1; }
};

} // namespace corvane::regex
