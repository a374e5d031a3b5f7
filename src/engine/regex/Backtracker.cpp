#include "engine/regex/Backtracker.h"

#include "engine/regex/CaseFolding.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

// How the matcher works
//
// The tree compiles to one instruction vector: the main program from instruction 0, then one
// sub-program per look-around, each ending in Match. A look-behind's sub-program is compiled to
// run right to left: its concatenations are reversed and its consuming instructions read the unit
// before the position. Counted repetition is expanded; the optional iterations of a quantifier
// each start with SetMark (remember the position in a register) and end with CheckProgress (fail
// when the position has not moved), which is JavaScript's rule for empty iterations.
//
// The matcher is a depth-first interpreter with an explicit stack of branches and undo records
// (capture slots and registers). A look-around runs its sub-program through a nested call of the
// interpreter on the same stack, which makes it atomic; that nesting is the only recursion.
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
// Inside a look-around only success or failure matters, not where it ends, so when a sub-program
// succeeds every state on the path that led there is recorded in a second set as succeeding; a
// later run of the same look-around that reaches one of them succeeds at once. Together this
// caches each look-around's outcome per position.
//
// Reuse across the searches of one global iteration: a state that failed fails whatever the search
// started from, since its outcome depends on the text and the state alone. At a match the states
// on the path to it are the only visited ones that did not fail; they are removed from the set
// before the search returns. So the set carries over to the next search of the same text.

namespace corvane::regex {

namespace {

// Beyond this many instructions (counted repetition expanded) compilation fails.
constexpr uint32_t MAX_PROGRAM_SIZE = 200000;
// Memory for the visited sets of one search; a larger search runs without them, under its budget.
constexpr size_t MAX_MEMO_BYTES = size_t(64) << 20;

constexpr uint32_t UNSET = UINT32_MAX;
constexpr uint32_t NO_SLOT = UINT32_MAX;

enum class Op : uint8_t {
    Char,            // `unit`
    Set,             // a member of sets[a]
    Any,             // any unit
    Split,           // try a, then b
    Jump,            // to a
    Save,            // capture slot a := position
    ResetCaptures,   // capture slots [a, a + b) := unset
    SetMark,         // register a := position
    CheckProgress,   // fail when register a == position
    LineStart,
    LineEnd,
    WordBoundary,
    NotWordBoundary,
    BackReference,   // the text of group a
    LookAround,      // run the sub-program at a; `negative`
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
    uint32_t scope = 0;         // innermost optional iteration enclosing the instruction (0: none)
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

bool isWordUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
        || unit == u'_';
}

} // namespace

class BacktrackProgram
{
public:
    std::vector<Inst> insts;
    std::vector<UnitSet> sets;
    std::vector<Scope> scopes { Scope {} }; // scope 0: outside every optional iteration
    uint32_t captureSlots = 0;              // 2 per group, group 0 unused; 0 when captures are not tracked
    uint32_t registerCount = 0;
    uint32_t memoSlots = 0;                 // length of a visited row
    bool memo = false;                      // no back-references: memoise states
    bool hasLookArounds = false;
    bool ignoreCase = false;

    // Where a match can start.
    bool anchored = false;                  // only at position 0
    bool firstKnown = false;                // a match starts with a unit of `first`
    std::vector<uint64_t> first;            // bitmap over all 65536 units
    bool singleFirst = false;               // `first` holds only `firstUnit`
    char16_t firstUnit = 0;

    bool startsMatch(char16_t unit) const { return (first[unit >> 6] >> (unit & 63)) & 1; }
};

class BacktrackScratch
{
public:
    struct Entry
    {
        enum Kind : uint32_t { Branch, RestoreCapture, RestoreRegister };
        Kind kind;
        uint32_t a;        // Branch: instruction; Restore*: slot or register
        uint32_t b;        // Branch: position; Restore*: the old value
        uint32_t pathSize; // Branch: length of the path when the branch was pushed
    };
    struct PathEntry
    {
        uint32_t pos;
        uint32_t slot;
    };

    const BacktrackProgram* program = nullptr;
    // The search this scratch last served, to decide whether the visited sets still apply.
    const char16_t* textData = nullptr;
    size_t textSize = 0;
    uint32_t lastFrom = 0;
    bool reusable = false;

    std::vector<uint32_t> captures;
    std::vector<uint32_t> registers;
    std::vector<Entry> stack;
    std::vector<PathEntry> path; // recorded states whose exploration is not finished

    // Visited and succeeding states, one row of `rowWords` words per position. A row belongs to the
    // current text only when its stamp equals `generation`; stale rows are cleared on first use.
    bool memoActive = false;
    uint32_t rowWords = 0;
    size_t rowCapacity = 0;
    std::unique_ptr<uint64_t[]> visited;
    std::unique_ptr<uint64_t[]> succeeded;
    std::vector<uint32_t> rowStamp;
    uint32_t generation = 0;
};

namespace {

class Compiler
{
public:
    Compiler(const Ast& ast, bool ignoreCase, BacktrackProgram& program)
        : m_ast(ast)
        , m_ignoreCase(ignoreCase)
        , m_program(program)
    {
    }

    bool compile(ParseError* error)
    {
        m_program.ignoreCase = m_ignoreCase;
        m_program.memo = !m_ast.hasBackReferences;
        if (m_ast.hasBackReferences)
            m_program.captureSlots = 2 * (m_ast.captureCount + 1);
        bool ok = emit(*m_ast.root, false) && add(Op::Match);
        // Look-around bodies go after the main program; compiling one may queue nested ones.
        for (size_t i = 0; ok && i < m_pendingLooks.size(); ++i) {
            const Node* look = m_pendingLooks[i];
            m_lookStart[look] = pc();
            m_scope = 0;
            ok = emit(look->child(), look->behind) && add(Op::Match);
        }
        if (!ok) {
            if (error)
                *error = ParseError { ParseErrorCode::PatternTooLarge, m_failOffset };
            return false;
        }
        for (uint32_t at : m_lookFixups)
            m_program.insts[at].a = m_lookStart.at(m_lookNode[at]);
        assignMemoSlots();
        analyseStart();
        return true;
    }

private:
    uint32_t pc() const { return static_cast<uint32_t>(m_program.insts.size()); }

    bool add(Op op, uint32_t a = 0, uint32_t b = 0)
    {
        if (m_program.insts.size() >= MAX_PROGRAM_SIZE)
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
        Inst& shape = it->second;
        if (inserted) {
            const CodeUnitSet set = unitsMatchedBy(node, m_ignoreCase);
            if (set.isAll()) {
                shape.op = Op::Any;
            } else if (set.size() == 1) {
                shape.op = Op::Char;
                shape.unit = set.ranges().front().lo;
            } else {
                shape.op = Op::Set;
                shape.a = static_cast<uint32_t>(m_program.sets.size());
                m_program.sets.emplace_back(set);
            }
        }
        Inst inst = shape;
        inst.backward = backward;
        inst.scope = m_scope;
        if (m_program.insts.size() >= MAX_PROGRAM_SIZE)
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
        m_failOffset = node.offset;
        switch (node.kind) {
        case NodeKind::Empty:
            return true;
        case NodeKind::Literal:
        case NodeKind::Class:
            return emitUnit(node, backward);
        case NodeKind::Concat:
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
            if (m_lookStart.try_emplace(&node, 0).second)
                m_pendingLooks.push_back(&node);
            m_lookFixups.push_back(pc() - 1);
            m_lookNode[pc() - 1] = &node;
            return true;
        }
        return true;
    }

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

    bool emitRepeat(const Node& node, bool backward)
    {
        if (node.max == 0)
            return true;
        uint32_t firstCapture = 0;
        uint32_t captureCount = 0;
        if (m_program.captureSlots)
            captureRange(node.child(), firstCapture, captureCount);
        // Captures inside a quantified atom are forgotten at the start of every iteration.
        auto resetCaptures = [&] {
            return captureCount == 0 || add(Op::ResetCaptures, 2 * firstCapture, 2 * captureCount);
        };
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
        const uint32_t reg = m_program.registerCount++;
        const uint32_t scope = static_cast<uint32_t>(m_program.scopes.size());
        m_program.scopes.push_back(Scope { outer, reg, m_program.scopes[outer].depth + 1 });
        // One optional iteration: it fails when it consumed nothing.
        auto iteration = [&] {
            if (!add(Op::SetMark, reg))
                return false;
            m_scope = scope;
            const bool ok = resetCaptures() && emit(node.child(), backward) && add(Op::CheckProgress, reg);
            m_scope = outer;
            return ok;
        };
        auto setSplit = [&](uint32_t split, uint32_t body, uint32_t exit) {
            m_program.insts[split].a = node.greedy ? body : exit;
            m_program.insts[split].b = node.greedy ? exit : body;
        };

        if (node.max == REPEAT_INFINITE) {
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
        for (uint32_t split : splits)
            setSplit(split, split + 1, pc());
        return true;
    }

    // Records states at entry points, splits and every branch or jump target; see the note above.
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
        m_program.firstKnown = !info.nullable && !info.any && !info.first.isAll();
        if (!m_program.firstKnown)
            return;
        m_program.first.assign(65536 / 64, 0);
        for (const auto& r : info.first.ranges()) {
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
    uint32_t m_scope = 0;
    std::unordered_map<const Node*, Inst> m_unitIndex; // what each Literal or Class node compiles to
    uint32_t m_failOffset = 0;
    std::unordered_map<const Node*, uint32_t> m_lookStart;
    std::vector<const Node*> m_pendingLooks;
    std::vector<uint32_t> m_lookFixups;
    std::unordered_map<uint32_t, const Node*> m_lookNode;
};

enum class RunResult : uint8_t { Matched, Failed, Exhausted };

class Matcher
{
public:
    using Entry = BacktrackScratch::Entry;

    Matcher(const BacktrackProgram& program, std::u16string_view text, Budget& budget, BacktrackScratch& scratch)
        : m_program(program)
        , m_insts(program.insts.data())
        , m_text(text)
        , m_length(static_cast<uint32_t>(text.size()))
        , m_budget(budget)
        , m_scratch(scratch)
        , m_memo(scratch.memoActive)
    {
    }

    // Runs the program from `pc` at `pos`. A look-around body (`look`) answers only whether it
    // matches; the main program also reports where the match ends.
    RunResult run(uint32_t pc, uint32_t pos, bool look, uint32_t& end)
    {
        auto& stack = m_scratch.stack;
        auto& path = m_scratch.path;
        const size_t base = stack.size();
        const size_t pathBase = path.size();
        for (;;) {
            if (!step())
                return RunResult::Exhausted;
            const Inst& in = m_insts[pc];
            if (m_memo && in.memoSlot != NO_SLOT) {
                const uint32_t slot = in.memoSlot + unmovedIterations(in.scope, pos);
                const size_t word = row(pos) + slot / 64;
                const uint64_t bit = uint64_t(1) << (slot % 64);
                if (look && (m_scratch.succeeded[word] & bit)) {
                    markSucceeded(pathBase);
                    return RunResult::Matched;
                }
                if (m_scratch.visited[word] & bit)
                    goto fail;
                m_scratch.visited[word] |= bit;
                path.push_back({ pos, slot });
            }
            switch (in.op) {
            case Op::Char:
                if (in.backward ? (pos > 0 && m_text[pos - 1] == in.unit)
                                : (pos < m_length && m_text[pos] == in.unit)) {
                    pos = in.backward ? pos - 1 : pos + 1;
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::Set:
                if (in.backward ? (pos > 0 && m_program.sets[in.a].contains(m_text[pos - 1]))
                                : (pos < m_length && m_program.sets[in.a].contains(m_text[pos]))) {
                    pos = in.backward ? pos - 1 : pos + 1;
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::Any:
                if (in.backward ? pos > 0 : pos < m_length) {
                    pos = in.backward ? pos - 1 : pos + 1;
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::Split:
                stack.push_back({ Entry::Branch, in.b, pos, static_cast<uint32_t>(path.size()) });
                pc = in.a;
                continue;
            case Op::Jump:
                pc = in.a;
                continue;
            case Op::Save:
                stack.push_back({ Entry::RestoreCapture, in.a, m_scratch.captures[in.a], 0 });
                m_scratch.captures[in.a] = pos;
                ++pc;
                continue;
            case Op::ResetCaptures:
                for (uint32_t slot = in.a; slot < in.a + in.b; ++slot) {
                    if (m_scratch.captures[slot] != UNSET) {
                        stack.push_back({ Entry::RestoreCapture, slot, m_scratch.captures[slot], 0 });
                        m_scratch.captures[slot] = UNSET;
                    }
                }
                ++pc;
                continue;
            case Op::SetMark:
                stack.push_back({ Entry::RestoreRegister, in.a, m_scratch.registers[in.a], 0 });
                m_scratch.registers[in.a] = pos;
                ++pc;
                continue;
            case Op::CheckProgress:
                if (m_scratch.registers[in.a] == pos)
                    goto fail;
                ++pc;
                continue;
            case Op::LineStart:
                if (pos != 0)
                    goto fail;
                ++pc;
                continue;
            case Op::LineEnd:
                if (pos != m_length)
                    goto fail;
                ++pc;
                continue;
            case Op::WordBoundary:
            case Op::NotWordBoundary: {
                const bool before = pos > 0 && isWordUnit(m_text[pos - 1]);
                const bool after = pos < m_length && isWordUnit(m_text[pos]);
                if ((before != after) != (in.op == Op::WordBoundary))
                    goto fail;
                ++pc;
                continue;
            }
            case Op::BackReference:
                if (!matchBackReference(in, pos))
                    goto fail;
                ++pc;
                continue;
            case Op::LookAround: {
                const size_t lookBase = stack.size();
                uint32_t ignored = 0;
                const RunResult result = run(in.a, pos, true, ignored);
                if (result == RunResult::Exhausted)
                    return result;
                const bool matched = result == RunResult::Matched;
                if (matched) {
                    // Atomic: the body's remaining branches are dropped. A positive look-around keeps
                    // the captures it set (undoable by the outer backtracking), a negative one none.
                    if (in.negative)
                        unwind(lookBase);
                    else
                        keepCaptureUndo(lookBase);
                }
                if (matched == in.negative)
                    goto fail;
                ++pc;
                continue;
            }
            case Op::Match:
                if (look)
                    markSucceeded(pathBase);
                end = pos;
                return RunResult::Matched;
            }

        fail:
            for (;;) {
                if (stack.size() == base) {
                    path.resize(pathBase);
                    return RunResult::Failed;
                }
                if (!step())
                    return RunResult::Exhausted;
                const Entry e = stack.back();
                stack.pop_back();
                if (e.kind == Entry::Branch) {
                    pc = e.a;
                    pos = e.b;
                    path.resize(e.pathSize);
                    break;
                }
                restore(e);
            }
        }
    }

private:
    bool step()
    {
        if (m_budget.unlimited())
            return true;
        if (m_budget.steps == 0)
            return false;
        --m_budget.steps;
        if (m_budget.deadline && m_budget.steps % Budget::DEADLINE_CHECK_STEPS == 0 && m_budget.deadline->passed()) {
            m_budget.steps = 0;
            return false;
        }
        return true;
    }

    // How many of the innermost optional iterations around an instruction have not moved from
    // `pos` yet; part of a memoised state.
    uint32_t unmovedIterations(uint32_t scope, uint32_t pos) const
    {
        uint32_t k = 0;
        while (scope != 0 && m_scratch.registers[m_program.scopes[scope].reg] == pos) {
            ++k;
            scope = m_program.scopes[scope].parent;
        }
        return k;
    }

    // The first word of the memo row of `pos`, cleared when it belongs to an earlier text.
    size_t row(uint32_t pos)
    {
        const size_t first = size_t(pos) * m_scratch.rowWords;
        if (m_scratch.rowStamp[pos] != m_scratch.generation) {
            m_scratch.rowStamp[pos] = m_scratch.generation;
            std::fill_n(m_scratch.visited.get() + first, m_scratch.rowWords, 0);
            if (m_scratch.succeeded)
                std::fill_n(m_scratch.succeeded.get() + first, m_scratch.rowWords, 0);
        }
        return first;
    }

    // Every state on the path from `pathBase` leads to the look-around's success.
    void markSucceeded(size_t pathBase)
    {
        auto& path = m_scratch.path;
        if (m_memo) {
            for (size_t i = pathBase; i < path.size(); ++i)
                m_scratch.succeeded[row(path[i].pos) + path[i].slot / 64] |= uint64_t(1) << (path[i].slot % 64);
        }
        path.resize(pathBase);
    }

    bool matchBackReference(const Inst& in, uint32_t& pos) const
    {
        const uint32_t start = m_scratch.captures[2 * in.a];
        const uint32_t stop = m_scratch.captures[2 * in.a + 1];
        if (start == UNSET || stop == UNSET)
            return true; // a group that has not participated matches the empty string
        const uint32_t length = stop - start;
        uint32_t at = 0;
        if (in.backward) {
            if (pos < length)
                return false;
            at = pos - length;
        } else {
            if (m_length - pos < length)
                return false;
            at = pos;
        }
        for (uint32_t i = 0; i < length; ++i) {
            const char16_t x = m_text[start + i];
            const char16_t y = m_text[at + i];
            if (x != y && !(m_program.ignoreCase && canonicalize(x) == canonicalize(y)))
                return false;
        }
        pos = in.backward ? at : pos + length;
        return true;
    }

    void restore(const Entry& e)
    {
        if (e.kind == Entry::RestoreCapture)
            m_scratch.captures[e.a] = e.b;
        else
            m_scratch.registers[e.a] = e.b;
    }

    void unwind(size_t base)
    {
        auto& stack = m_scratch.stack;
        while (stack.size() > base) {
            if (stack.back().kind != Entry::Branch)
                restore(stack.back());
            stack.pop_back();
        }
    }

    // Drops branches and register records above `base`, keeping the capture records in order.
    void keepCaptureUndo(size_t base)
    {
        auto& stack = m_scratch.stack;
        auto keep = std::remove_if(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end(),
            [](const Entry& e) { return e.kind != Entry::RestoreCapture; });
        stack.erase(keep, stack.end());
    }

    const BacktrackProgram& m_program;
    const Inst* m_insts;
    std::u16string_view m_text;
    uint32_t m_length;
    Budget& m_budget;
    BacktrackScratch& m_scratch;
    const bool m_memo;
};

// Readies the scratch for a search; keeps the visited sets when this search continues the global
// iteration the scratch last served (same program, same text, `from` not decreasing). The text is
// recognised by its address and length only: another text in the same buffer is taken for the
// same one, which is why a scratch belongs to one iteration over one text.
void prepare(const BacktrackProgram& program, std::u16string_view text, uint32_t from, BacktrackScratch& scratch)
{
    const bool continues = scratch.reusable && scratch.program == &program && scratch.textData == text.data()
        && scratch.textSize == text.size() && from >= scratch.lastFrom;
    scratch.program = &program;
    scratch.textData = text.data();
    scratch.textSize = text.size();
    scratch.lastFrom = from;
    scratch.reusable = false;
    scratch.stack.clear();
    scratch.path.clear();
    scratch.captures.assign(program.captureSlots, UNSET);
    scratch.registers.assign(program.registerCount, UNSET);

    const size_t rows = text.size() + 1;
    const uint32_t rowWords = (program.memoSlots + 63) / 64;
    const size_t bytes = rows * rowWords * sizeof(uint64_t) * (program.hasLookArounds ? 2 : 1);
    scratch.memoActive = program.memo && bytes <= MAX_MEMO_BYTES;
    if (!scratch.memoActive)
        return;
    if (!continues || scratch.rowWords != rowWords) {
        if (++scratch.generation == 0) {
            std::fill(scratch.rowStamp.begin(), scratch.rowStamp.end(), 0);
            scratch.generation = 1;
        }
    }
    if (scratch.rowWords != rowWords || scratch.rowCapacity < rows) {
        // Rows are cleared lazily through their stamps, so fresh memory needs no initialising.
        const size_t words = rows * rowWords;
        scratch.visited.reset(new uint64_t[words]);
        scratch.succeeded.reset(program.hasLookArounds ? new uint64_t[words] : nullptr);
        scratch.rowWords = rowWords;
        scratch.rowCapacity = rows;
        scratch.rowStamp.assign(rows, 0);
    } else if (program.hasLookArounds && !scratch.succeeded) {
        scratch.succeeded.reset(new uint64_t[scratch.rowCapacity * rowWords]);
        std::fill(scratch.rowStamp.begin(), scratch.rowStamp.end(), 0);
    }
}

} // namespace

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

void BacktrackScratchDeleter::operator()(BacktrackScratch* scratch) const
{
    delete scratch;
}

BacktrackScratchPtr makeScratch(const BacktrackProgram&)
{
    return BacktrackScratchPtr(new BacktrackScratch);
}

SearchOutcome searchBacktracking(const BacktrackProgram& program, std::u16string_view text, uint32_t from,
    uint32_t maxStart, Span& match, Budget& budget, BacktrackScratch& scratch)
{
    const auto length = static_cast<uint32_t>(text.size());
    maxStart = std::min(maxStart, length);
    if (from > maxStart)
        return SearchOutcome::NotFound;
    if (program.anchored) {
        if (from > 0)
            return SearchOutcome::NotFound;
        maxStart = 0;
    }
    prepare(program, text, from, scratch);
    Matcher matcher(program, text, budget, scratch);

    for (uint32_t start = from; start <= maxStart; ++start) {
        if (program.firstKnown) {
            // Only a unit that can begin a match is worth trying; there is none at the end.
            if (program.singleFirst) {
                const size_t found = text.find(program.firstUnit, start);
                if (found == std::u16string_view::npos)
                    break;
                start = static_cast<uint32_t>(found);
            } else {
                while (start < length && !program.startsMatch(text[start]))
                    ++start;
            }
            if (start >= length || start > maxStart)
                break;
        }
        std::fill(scratch.captures.begin(), scratch.captures.end(), UNSET);
        uint32_t end = 0;
        const RunResult result = matcher.run(0, start, false, end);
        if (result == RunResult::Exhausted)
            return SearchOutcome::BudgetExhausted;
        if (result == RunResult::Matched) {
            // The states on the path to this match do not fail; the next search may meet them.
            if (scratch.memoActive) {
                for (const auto& p : scratch.path)
                    scratch.visited[p.pos * size_t(scratch.rowWords) + p.slot / 64] &= ~(uint64_t(1) << (p.slot % 64));
            }
            scratch.path.clear();
            scratch.stack.clear();
            scratch.reusable = true;
            match = Span { start, end };
            return SearchOutcome::Found;
        }
    }
    scratch.reusable = true;
    return SearchOutcome::NotFound;
}

} // namespace corvane::regex
