#pragma once

// Case-insensitive matching of the dialect: two code units match when their canonical forms are
// equal, the canonical form being JavaScript's Canonicalize without the `u` flag: the code unit's
// upper-case mapping when that mapping is a single code unit, except that a non-ASCII code unit
// never maps onto ASCII (so U+017F never matches "s" and U+0131 never matches "i"), and U+212A,
// already upper case, matches nothing but itself. Surrogates map to themselves.

#include "engine/regex/Ast.h"
#include "engine/regex/CodeUnitSet.h"

namespace corvane::regex {

char16_t canonicalize(char16_t unit);

// Every code unit with the same canonical form as `unit`, `unit` included.
CodeUnitSet caseGroup(char16_t unit);

// `set` together with every code unit that matches one of its members case-insensitively.
CodeUnitSet caseClosure(const CodeUnitSet& set);

// The code units a Literal or Class node matches, folding (under `ignoreCase`) and negation
// applied.
CodeUnitSet unitsMatchedBy(const Node& node, bool ignoreCase);

} // namespace corvane::regex
