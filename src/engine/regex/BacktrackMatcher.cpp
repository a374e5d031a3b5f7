#include "engine/regex/BacktrackProgram.h"
#include "engine/regex/CaseFolding.h"

#include <algorithm>
#include <memory>
#include <vector>

// How the matcher works
//
// The matcher is a depth-first interpreter with an explicit stack of branches and undo records
// (capture slots and registers). A look-around runs its sub-program through a nested call of the
// interpreter on the same stack, which makes it atomic; that nesting is the only recursion.
// Patterns without back-references run memoised, as BacktrackProgram.h describes.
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

using backtrack::Inst;
using backtrack::NO_SLOT;
using backtrack::Op;

namespace {

// Memory for the visited sets of one search; a larger search runs without them, under its budget.
constexpr size_t MAX_MEMO_BYTES = size_t(64) << 20;

constexpr uint32_t UNSET = UINT32_MAX;

bool isWordUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
        || unit == u'_';
}

} // namespace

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
