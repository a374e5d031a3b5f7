/*
 * Turns a pattern's syntax tree into the flat instruction list of a BacktrackProgram.
 * compileBacktracker runs one Compiler, whose recursive emit walk appends instructions and patches
 * branch targets once they are known. The main program comes first and ends in Match; each
 * look-around body follows as a routine with its own Match. Two passes then need the finished list
 * or the tree: one hands out memo slots, the other works out which code units a match can begin
 * with. Failure means the instruction limit was reached, and the caller gets null instead of a
 * partial program.
 */
#include "engine/Limits.h"
#include "engine/regex/BacktrackProgram.h"
#include "engine/regex/CaseFolding.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace corvane::regex {

using backtrack::Inst;
using backtrack::NO_SLOT;
using backtrack::Op;
using backtrack::Scope;

namespace {

// Good for one compile() call: the maps and fixup lists are keyed by node address or instruction
// index and are not cleared. The Ast and the program are held by reference and must outlive it.
class Compiler
{
public:
    Compiler(const Ast& ast, bool ignoreCase, BacktrackProgram& program)
        : m_ast(ast)
        , m_ignoreCase(ignoreCase)
        , m_program(program)
    {
    }

    // Returns false only when the instruction limit stops emission; the program is then left half
    // built, with unpatched targets, and must be dropped.
    bool compile(ParseError* error)
    {
        m_program.ignoreCase = m_ignoreCase;
        // With back references, what follows from an instruction and a position also depends on
        // the captured text, so a remembered outcome could not be reused.
        m_program.memo = !m_ast.hasBackReferences;
        // Slots exist only if something reads them. Pair 0 is reserved beside the numbered groups,
        // so two groups give 2 * (2 + 1) = 6 slots. Otherwise the count stays zero and emit leaves
        // out the Save instructions.
        if (m_ast.hasBackReferences)
            m_program.captureSlots = 2 * (m_ast.captureCount + 1);
        bool ok = emit(*m_ast.root, false) && add(Op::Match);
        // Look-around bodies go after the main program; compiling one may queue nested ones.
        for (size_t i = 0; ok && i < m_pendingLooks.size(); ++i) {
            const Node* look = m_pendingLooks[i];
            m_lookStart[look] = pc();
            // A body starts at the outermost scope even when its assertion stands inside an
            // optional iteration, so its scope depths count from zero again.
            m_scope = 0;
            ok = emit(look->child(), look->behind) && add(Op::Match);
        }
        if (!ok) {
            if (error)
                *error = ParseError { ParseErrorCode::PatternTooLarge, m_failOffset };
            return false;
        }
        // Bodies are placed after the instructions that refer to them, so the start addresses can
        // be filled in only now, nested look-arounds included.
        for (uint32_t at : m_lookFixups)
            m_program.insts[at].a = m_lookStart.at(m_lookNode[at]);
        // Must follow the fixups and all emission, since it sizes its table by the final list and
        // follows final branch targets.
        assignMemoSlots();
        analyseStart();
        return true;
    }

private:
    uint32_t pc() const { return static_cast<uint32_t>(m_program.insts.size()); }

    // Appends one instruction in the current scope. The limit is tested before the push, so nested
    // counts such as (?:a{1000}){1000} stop at the limit instead of expanding in full.
    bool add(Op op, uint32_t a = 0, uint32_t b = 0)
    {
        if (m_program.insts.size() >= MAX_BACKTRACK_PROGRAM_SIZE)
            return false;
        Inst inst;
        inst.op = op;
        inst.a = a;
        inst.b = b;
        inst.scope = m_scope;
        m_program.insts.push_back(inst);
        return true;
    }

    bool emitUnit(const Node& node, bool backward)
    {
        // Counted repetition compiles a node many times; what it matches is worked out once.
        auto [it, inserted] = m_unitIndex.try_emplace(&node);
        // The reference stays valid because an unordered_map does not move its elements when it
        // grows.
        Inst& shape = it->second;
        if (inserted) {
            const CodeUnitSet set = unitsMatchedBy(node, m_ignoreCase);
            if (set.isAll()) {
                shape.op = Op::Any;
            } else if (set.size() == 1) {
                shape.op = Op::Char;
                shape.unit = set.ranges().front().lo;
            } else {
                // An empty set also lands here, which keeps front() from being called on a set
                // without ranges.
                shape.op = Op::Set;
                shape.a = static_cast<uint32_t>(m_program.sets.size());
                m_program.sets.emplace_back(set);
            }
        }
        Inst inst = shape;
        // Direction and scope belong to the copy, not to the cached shape: in a{1,3} the required
        // copy carries the outer scope and the optional ones the inner scope.
        inst.backward = backward;
        inst.scope = m_scope;
        if (m_program.insts.size() >= MAX_BACKTRACK_PROGRAM_SIZE)
            return false;
        m_program.insts.push_back(inst);
        return true;
    }

    // Capture groups inside `node`: they are numbered in order of their opening parenthesis, so
    // they form one run [first, first + count).
    static void captureRange(const Node& node, uint32_t& first, uint32_t& count)
    {
        if (node.kind == NodeKind::Group && node.captureIndex) {
            if (count == 0)
                first = node.captureIndex;
            ++count;
        }
        for (const auto& child : node.children)
            captureRange(*child, first, count);
    }

    bool emit(const Node& node, bool backward)
    {
        // Remembers the node entered last, so a size failure reports an offset near the place
        // where the limit was hit.
        m_failOffset = node.offset;
        switch (node.kind) {
        case NodeKind::Empty:
            return true;
        case NodeKind::Literal:
        case NodeKind::Class:
            return emitUnit(node, backward);
        case NodeKind::Concat:
            // A look-behind body is matched leftwards from the current position, so its last item
            // has to run first.
            if (backward) {
                for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
                    if (!emit(**it, backward))
                        return false;
                }
            } else {
                for (const auto& child : node.children) {
                    if (!emit(*child, backward))
                        return false;
                }
            }
            return true;
        case NodeKind::Alternate:
            return emitAlternate(node, backward);
        case NodeKind::Group:
            if (m_program.captureSlots == 0 || node.captureIndex == 0)
                return emit(node.child(), backward);
            {
                // Right to left, a group meets its end first.
                const uint32_t open = 2 * node.captureIndex + (backward ? 1 : 0);
                const uint32_t close = 2 * node.captureIndex + (backward ? 0 : 1);
                return add(Op::Save, open) && emit(node.child(), backward) && add(Op::Save, close);
            }
        case NodeKind::Repeat:
            return emitRepeat(node, backward);
        case NodeKind::LineStart:
            return add(Op::LineStart);
        case NodeKind::LineEnd:
            return add(Op::LineEnd);
        case NodeKind::WordBoundary:
            return add(Op::WordBoundary);
        case NodeKind::NotWordBoundary:
            return add(Op::NotWordBoundary);
        case NodeKind::BackReference:
            if (!add(Op::BackReference, node.captureIndex))
                return false;
            m_program.insts.back().backward = backward;
            return true;
        case NodeKind::LookAround:
            if (!add(Op::LookAround))
                return false;
            m_program.insts.back().negative = node.negative;
            m_program.hasLookArounds = true;
            // A look-around inside a counted repeat is emitted several times but its body is
            // compiled once; each emitted instruction gets its own fixup to that shared body.
            if (m_lookStart.try_emplace(&node, 0).second)
                m_pendingLooks.push_back(&node);
            m_lookFixups.push_back(pc() - 1);
            m_lookNode[pc() - 1] = &node;
            return true;
        }
        return true;
    }

    // Each branch but the last is preceded by a Split that prefers it and followed by a Jump to
    // the common exit. For a|b|c: 0 Split 1,3; 1 a; 2 Jump 7; 3 Split 4,6; 4 b; 5 Jump 7; 6 c.
    bool emitAlternate(const Node& node, bool backward)
    {
        std::vector<uint32_t> exits;
        const size_t n = node.children.size();
        for (size_t i = 0; i < n; ++i) {
            uint32_t split = 0;
            if (i + 1 < n) {
                split = pc();
                if (!add(Op::Split, pc() + 1))
                    return false;
            }
            if (!emit(*node.children[i], backward))
                return false;
            if (i + 1 < n) {
                exits.push_back(pc());
                if (!add(Op::Jump))
                    return false;
                m_program.insts[split].b = pc();
            }
        }
        for (uint32_t at : exits)
            m_program.insts[at].a = pc();
        return true;
    }

    // Emits `min` required copies of the body, then either a loop or max - min optional copies.
    // Greedy a{2,4} becomes: 0 a; 1 a; 2 Split 3,10; 3 SetMark; 4 a; 5 CheckProgress; 6 Split
    // 7,10; 7 SetMark; 8 a; 9 CheckProgress.
    bool emitRepeat(const Node& node, bool backward)
    {
        if (node.max == 0)
            return true;
        uint32_t firstCapture = 0;
        uint32_t captureCount = 0;
        if (m_program.captureSlots)
            captureRange(node.child(), firstCapture, captureCount);
        // Captures inside a quantified atom are forgotten at the start of every iteration.
        auto resetCaptures
            = [&] { return captureCount == 0 || add(Op::ResetCaptures, 2 * firstCapture, 2 * captureCount); };
        for (uint32_t i = 0; i < node.min; ++i) {
            const uint32_t before = pc();
            if (!resetCaptures() || !emit(node.child(), backward))
                return false;
            // A body that compiles to nothing (an empty group) would cost time, not size, to repeat.
            if (pc() == before)
                break;
        }
        if (node.max == node.min)
            return true;

        const uint32_t outer = m_scope;
        // One register and one scope serve all the optional iterations emitted here. A repeat
        // nested in a copied body gets new ones for each copy.
        const uint32_t reg = m_program.registerCount++;
        const uint32_t scope = static_cast<uint32_t>(m_program.scopes.size());
        m_program.scopes.push_back(Scope { outer, reg, m_program.scopes[outer].depth + 1 });
        // One optional iteration: it fails when it consumed nothing.
        auto iteration = [&] {
            // The mark is set while still in the outer scope; the body and its progress check
            // belong to the inner one. The outer scope is restored on failure too.
            if (!add(Op::SetMark, reg))
                return false;
            m_scope = scope;
            const bool ok = resetCaptures() && emit(node.child(), backward) && add(Op::CheckProgress, reg);
            m_scope = outer;
            return ok;
        };
        auto setSplit = [&](uint32_t split, uint32_t body, uint32_t exit) {
            // Operand `a` is the path tried first: another iteration when greedy, the exit when
            // lazy.
            m_program.insts[split].a = node.greedy ? body : exit;
            m_program.insts[split].b = node.greedy ? exit : body;
        };

        if (node.max == REPEAT_INFINITE) {
            // Greedy a* becomes: 0 Split 1,5; 1 SetMark; 2 a; 3 CheckProgress; 4 Jump 0. The
            // progress check is what stops a body that can match empty from looping forever.
            const uint32_t loop = pc();
            if (!add(Op::Split) || !iteration() || !add(Op::Jump, loop))
                return false;
            setSplit(loop, loop + 1, pc());
            return true;
        }
        std::vector<uint32_t> splits;
        for (uint32_t i = node.min; i < node.max; ++i) {
            splits.push_back(pc());
            if (!add(Op::Split) || !iteration())
                return false;
        }
        // Declining any optional copy skips all the later ones, so every Split shares one exit.
        for (uint32_t split : splits)
            setSplit(split, split + 1, pc());
        return true;
    }

    // Records states at entry points, splits and every branch or jump target; see BacktrackProgram.h.
    void assignMemoSlots()
    {
        auto& insts = m_program.insts;
        std::vector<uint8_t> recorded(insts.size(), 0);
        if (recorded.empty())
            return;
        recorded[0] = 1;
        for (const auto& [look, start] : m_lookStart)
            recorded[start] = 1;
        for (uint32_t i = 0; i < insts.size(); ++i) {
            if (insts[i].op == Op::Split) {
                recorded[i] = 1;
                // Targets stay in range even when an exit was one past the last instruction at the
                // time, because a Match is always appended after it.
                recorded[insts[i].a] = 1;
                recorded[insts[i].b] = 1;
            } else if (insts[i].op == Op::Jump) {
                recorded[insts[i].a] = 1;
            }
        }
        uint32_t slots = 0;
        for (uint32_t i = 0; i < insts.size(); ++i) {
            if (recorded[i]) {
                insts[i].memoSlot = slots;
                // A recorded instruction takes one slot plus one for each optional-iteration scope
                // around it: at depth 0 it takes one, at depth 2 three.
                slots += m_program.scopes[insts[i].scope].depth + 1;
            }
        }
        m_program.memoSlots = slots;
    }

    struct StartInfo
    {
        CodeUnitSet first;     // units a non-empty match can begin with
        bool any = false;      // `first` is unknown: any unit
        bool nullable = false; // can match without consuming
        bool anchored = false; // matches only at position 0
    };

    // Summarises how a match of `node` can begin, without emitting anything. The answer may be
    // wider than the truth but must not leave out a possible first unit.
    StartInfo startInfo(const Node& node) const
    {
        StartInfo info;
        switch (node.kind) {
        case NodeKind::Empty:
        case NodeKind::WordBoundary:
        case NodeKind::NotWordBoundary:
        case NodeKind::LineEnd:
        case NodeKind::LookAround: // consumes nothing; what follows decides
            info.nullable = true;
            return info;
        case NodeKind::LineStart:
            info.nullable = true;
            info.anchored = true;
            return info;
        case NodeKind::Literal:
        case NodeKind::Class:
            info.first = unitsMatchedBy(node, m_ignoreCase);
            return info;
        case NodeKind::BackReference:
            info.any = true;
            info.nullable = true;
            return info;
        case NodeKind::Group:
            return startInfo(node.child());
        case NodeKind::Repeat:
            if (node.max == 0) {
                info.nullable = true;
                return info;
            }
            info = startInfo(node.child());
            // Zero iterations skip the body, so a "^" inside it no longer binds the match to
            // position 0.
            if (node.min == 0) {
                info.nullable = true;
                info.anchored = false;
            }
            return info;
        case NodeKind::Concat: {
            info.nullable = true;
            bool open = true; // every child so far can be empty
            for (const auto& child : node.children) {
                StartInfo c = startInfo(*child);
                // A match holding "^" anywhere in sequence starts at position 0 or nowhere.
                info.anchored = info.anchored || c.anchored;
                // Units are collected up to and including the first child that must consume. For
                // a?b, `a?` adds a and leaves the sequence open, then `b` adds b and closes it,
                // giving {a, b}.
                if (open) {
                    info.first.add(c.first);
                    info.any = info.any || c.any;
                    open = c.nullable;
                }
            }
            info.nullable = open;
            return info;
        }
        case NodeKind::Alternate: {
            // Starts true because one unanchored branch is enough to clear it: ^a|b can match
            // anywhere.
            info.anchored = true;
            for (const auto& child : node.children) {
                StartInfo c = startInfo(*child);
                info.first.add(c.first);
                info.any = info.any || c.any;
                info.nullable = info.nullable || c.nullable;
                info.anchored = info.anchored && c.anchored;
            }
            return info;
        }
        }
        return info;
    }

    void analyseStart()
    {
        StartInfo info = startInfo(*m_ast.root);
        m_program.anchored = info.anchored;
        // A pattern that can match empty may succeed before any unit or at the end of the text, so
        // no first-unit filter can apply; a set of all units would reject nothing.
        m_program.firstKnown = !info.nullable && !info.any && !info.first.isAll();
        if (!m_program.firstKnown)
            return;
        // One bit per code unit in 64-bit words: unit 65 (A) is bit 1 of word 1.
        m_program.first.assign(65536 / 64, 0);
        for (const auto& r : info.first.ranges()) {
            // The counter is wider than a code unit on purpose; a 16-bit one would wrap after
            // 0xFFFF and never end the loop.
            for (uint32_t u = r.lo; u <= r.hi; ++u)
                m_program.first[u >> 6] |= uint64_t(1) << (u & 63);
        }
        m_program.singleFirst = info.first.size() == 1;
        if (m_program.singleFirst)
            m_program.firstUnit = info.first.ranges().front().lo;
    }

    const Ast& m_ast;
    const bool m_ignoreCase;
    BacktrackProgram& m_program;
    // Index into the program's scopes; 0 is the code outside any optional iteration.
    uint32_t m_scope = 0;
    std::unordered_map<const Node*, Inst> m_unitIndex; // what each Literal or Class node compiles to
    uint32_t m_failOffset = 0;
    // Look-around node to the address of its body; 0 is a placeholder until the body is emitted.
    std::unordered_map<const Node*, uint32_t> m_lookStart;
    std::vector<const Node*> m_pendingLooks;
    // Addresses of LookAround instructions whose body address is still to be filled in; m_lookNode
    // tells which node each came from.
    std::vector<uint32_t> m_lookFixups;
    std::unordered_map<uint32_t, const Node*> m_lookNode;
};

} // namespace

// Returns null on failure. `error` may be null; otherwise it is reset first, so after success it
// holds a default ParseError.
std::shared_ptr<const BacktrackProgram> compileBacktracker(const Ast& ast, bool ignoreCase, ParseError* error)
{
    if (error)
        *error = ParseError {};
    auto program = std::make_shared<BacktrackProgram>();
    if (!ast.root) {
        if (error)
            *error = ParseError { ParseErrorCode::InvalidGroup, 0 };
        return nullptr;
    }
    Compiler compiler(ast, ignoreCase, *program);
    if (!compiler.compile(error))
        return nullptr;
    return program;
}

} // namespace corvane::regex
