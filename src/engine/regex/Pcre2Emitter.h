#pragma once

// Translates a syntax tree into an equivalent PCRE2 pattern for PCRE2's 16-bit library in non-UTF
// mode, where one character is one UTF-16 code unit, so match positions need no mapping and a
// lone surrogate is an ordinary character.
//
// Where the two dialects differ the emitter writes explicit forms: `.` and `\s` become explicit
// classes, `$` becomes `\z`, `[^]` and `[]` become classes of all units and of none, every code unit
// outside ASCII is written as \x{...}, and under the case-insensitive flag (emitted as
// PCRE2_CASELESS, which in this mode folds ASCII letters only) each non-ASCII code unit and class
// carries its case partners explicitly. Groups are emitted without capturing: only the whole
// match counts. Adjacent alternatives that begin with the same literal unit share it, which keeps
// their order and saves PCRE2 a comparison per alternative at every position it tries.
//
// Some trees have no equivalent here; emit() then answers std::nullopt and the caller runs the
// tree on the backtracker instead:
// - back-references (JavaScript resets captures per iteration and folds case in its own way);
// - a look-behind whose branches are not of fixed length;
// - a quantifier with optional iterations over a sub-pattern that can match the empty string
//   (JavaScript fails such an iteration, PCRE2 accepts it and stops looping);
// - counted repetition beyond PCRE2's limit of 65535.

#include "engine/regex/Ast.h"

#include <optional>
#include <string>

namespace corvane::regex {

struct Pcre2Pattern
{
    std::u16string source;
    // False when the pattern has a shape PCRE2 10.42's JIT compiler gets wrong: an alternation
    // with a branch that can match the empty string, followed by a starred item, misses matches
    // that need that branch ("(?:ab|)x*." finds nothing in "ab"). Such patterns run on PCRE2's
    // interpreter, which gets them right.
    bool jitSafe = true;
};

std::optional<Pcre2Pattern> emitPcre2(const Ast& ast, bool ignoreCase);

} // namespace corvane::regex
