#pragma once

// Syntax tree of one pattern of the dialect.
//
// The tree is what the source says, before case folding: a Literal holds the code unit as written
// and a Class the members as written. Folding under the case-insensitive flag belongs to the back
// ends (see CaseFolding.h), so one tree serves both.
//
// Invariants:
// - positions and code units are UTF-16 code units; a lone surrogate is an ordinary code unit;
// - capturing groups are numbered from 1 in the order of their opening parenthesis;
// - Repeat::max is REPEAT_INFINITE or >= min;
// - a quantified lookahead has been simplified away by the parser (a minimum of 0 drops it, a
//   minimum of 1 or more keeps it once), so Repeat never holds a LookAround.

#include "engine/regex/CodeUnitSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::regex {

inline constexpr uint32_t REPEAT_INFINITE = UINT32_MAX;

enum class NodeKind : uint8_t {
    Empty,           // matches the empty string
    Literal,         // one code unit
    Class,           // one code unit of `set` (or, when `negated`, outside it)
    Concat,          // children in order
    Alternate,       // children tried from left to right
    Group,           // capturing (captureIndex >= 1) or not (captureIndex == 0); one child
    Repeat,          // child repeated min..max times, greedy or lazy
    LineStart,       // ^ : position 0 only
    LineEnd,         // $ : the end of the text only
    WordBoundary,    // \b over A-Z a-z 0-9 _
    NotWordBoundary, // \B
    BackReference,   // \N or \k<name>, resolved to a capture index
    LookAround,      // (?=  (?!  (?<=  (?<!  ; one child
};

struct Node
{
    NodeKind kind = NodeKind::Empty;
    uint32_t offset = 0; // where the node begins in the source

    char16_t unit = 0; // Literal

    CodeUnitSet set; // Class
    bool negated = false;

    std::vector<std::unique_ptr<Node>> children; // Concat, Alternate; Group, Repeat and LookAround hold one

    uint32_t captureIndex = 0; // Group (0: non-capturing); BackReference: the group referred to
    std::u16string name;       // Group: the name of a named group

    uint32_t min = 0; // Repeat
    uint32_t max = 0;
    bool greedy = true;

    bool behind = false; // LookAround
    bool negative = false;

    const Node& child() const { return *children.front(); }
};

// A node that matches exactly one code unit.
inline bool isUnitItem(const Node& node)
{
    return node.kind == NodeKind::Literal || node.kind == NodeKind::Class;
}

struct Ast
{
    std::unique_ptr<Node> root;
    uint32_t captureCount = 0;
    bool hasBackReferences = false;
};

// A readable one-line form of the tree, for tests and debugging, e.g.
// "cat(lit(a) rep{1,inf,greedy}(class[0-9]) alt(lit(x) empty))".
std::string dump(const Node& node);

} // namespace corvane::regex
