/*
 * Renders a syntax tree as one line of printable ASCII by a depth-first walk that appends to a
 * single string. Each node writes its tag, then its children through the same recursive function,
 * so stack use grows with the tree's nesting. Group names and source offsets are left out: trees
 * that differ only in those give equal text.
 */
#include "engine/regex/Ast.h"

#include <cstdio>

namespace corvane::regex {

namespace {

void appendUnit(std::string& out, char16_t unit)
{
    if (unit > 0x20 && unit < 0x7F && unit != u'[' && unit != u']' && unit != u'(' && unit != u')' && unit != u'\\'
        && unit != u'-') {
        out.push_back(static_cast<char>(unit));
        return;
    }
    // Six characters and the terminator fit, since a 16-bit unit needs at most four hex digits.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(unit));
    out += buffer;
}

void appendSet(std::string& out, const CodeUnitSet& set)
{
    for (const auto& r : set.ranges()) {
        appendUnit(out, r.lo);
        // A range of one unit is written once: 0-9 followed by _ gives `0-9_`.
        if (r.hi != r.lo) {
            out.push_back('-');
            appendUnit(out, r.hi);
        }
    }
}

void dumpInto(std::string& out, const Node& node)
{
    auto children = [&] {
        out.push_back('(');
        bool first = true;
        for (const auto& child : node.children) {
            if (!first)
                out.push_back(' ');
            first = false;
            dumpInto(out, *child);
        }
        out.push_back(')');
    };
    // There is no default case, so a new NodeKind without its own case would append nothing.
    switch (node.kind) {
    case NodeKind::Empty:
        out += "empty";
        return;
    case NodeKind::Literal:
        out += "lit(";
        appendUnit(out, node.unit);
        out += ")";
        return;
    case NodeKind::Class:
        out += node.negated ? "nclass[" : "class[";
        appendSet(out, node.set);
        out += "]";
        return;
    case NodeKind::Concat:
        out += "cat";
        children();
        return;
    case NodeKind::Alternate:
        out += "alt";
        children();
        return;
    case NodeKind::Group:
        out += node.captureIndex ? "cap" + std::to_string(node.captureIndex) : std::string("group");
        children();
        return;
    case NodeKind::Repeat:
        // The infinite maximum is UINT32_MAX and is spelled out: `a+?` gives
        // `rep{1,inf,lazy}(lit(a))`.
        out += "rep{" + std::to_string(node.min) + ","
            + (node.max == REPEAT_INFINITE ? std::string("inf") : std::to_string(node.max))
            + (node.greedy ? ",greedy}" : ",lazy}");
        children();
        return;
    case NodeKind::LineStart:
        out += "bol";
        return;
    case NodeKind::LineEnd:
        out += "eol";
        return;
    case NodeKind::WordBoundary:
        out += "wordb";
        return;
    case NodeKind::NotWordBoundary:
        out += "nwordb";
        return;
    case NodeKind::BackReference:
        out += "backref" + std::to_string(node.captureIndex);
        return;
    case NodeKind::LookAround:
        out += node.behind ? (node.negative ? "nlookbehind" : "lookbehind")
                           : (node.negative ? "nlookahead" : "lookahead");
        children();
        return;
    }
}

} // namespace

std::string dump(const Node& node)
{
    std::string out;
    dumpInto(out, node);
    return out;
}

} // namespace corvane::regex
