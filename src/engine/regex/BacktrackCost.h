#pragma once

// How much a backtracking search of a pattern can cost at one start position, decided from its
// syntax tree when it compiles. A Linear pattern tries at most a bounded number of ways per unit of
// the text it reads from a start (so a start costs time linear in the rest of the text, and a
// search over a window of starts can be bounded by looking at the clock between windows); an
// Explosive one may try polynomially or exponentially many, and needs a step count and a clock
// inside every search.
//
// What makes a pattern Explosive (everything else is Linear):
// - a back-reference, anywhere;
// - a repeat that may iterate more than once over a body that is neither fixed in width and
//   unambiguous ("(?:[a-f0-9]{4}-){3}", "(?:ab|cd)+") nor delimited (a body ending in a unit that
//   none of its repeats can take, so every iteration ends at the first such unit:
//   "(?:[a-z0-9-]+\.)+"), as "(a+)+", "(a|aa)+", "(.*a){12}", "(\w+\s?)*";
// - two repeats of variable length in one sequence that can take the same units with nothing
//   between them that one of them cannot take ("\d+\d+x", "\w+a\w+$", ".*=.*;"), unless their
//   choices multiply to a small bound ("[\w.]{0,20}[\s']{0,3}", at most BOUNDED_CHOICES ways, or
//   an unbounded one beside one of at most UNBOUNDED_PARTNER_CHOICES).
//
// Invariants:
// - the analysis is conservative: a pattern it cannot vouch for is Explosive, never the reverse,
//   so a mistake costs speed, not a hang;
// - it reads the tree only; case folding (under `ignoreCase`) widens the units compared.

#include "engine/regex/Ast.h"

#include <cstdint>

namespace corvane::regex {

enum class BacktrackCost : uint8_t { Linear, Explosive };

BacktrackCost backtrackCost(const Ast& ast, bool ignoreCase);

} // namespace corvane::regex
