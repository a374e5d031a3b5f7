#include "engine/regex/Regex.h"

#include "engine/Limits.h"
#include "engine/regex/BacktrackCost.h"
#include "engine/regex/Backtracker.h"
#include "engine/regex/CaseFolding.h"
#include "engine/regex/Parser.h"
#include "engine/regex/Pcre2Emitter.h"
#include "engine/regex/Prefilter.h"
#include "engine/regex/TextIndex.h"

#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace corvane::regex {

namespace {

struct Pcre2CodeDeleter
{
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

struct MatchResources
{
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;

    MatchResources()
    {
        data = pcre2_match_data_create(1, nullptr);
        context = pcre2_match_context_create(nullptr);
        pcre2_jit_stack_assign(context, nullptr, jitStack());
    }
    ~MatchResources()
    {
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
    }
    MatchResources(const MatchResources&) = delete;
    MatchResources& operator=(const MatchResources&) = delete;

    // One JIT stack per thread, grown on demand up to its maximum.
    static pcre2_jit_stack* jitStack()
    {
        struct Holder
        {
            pcre2_jit_stack* stack = pcre2_jit_stack_create(JIT_STACK_START, JIT_STACK_MAX, nullptr);
            ~Holder() { pcre2_jit_stack_free(stack); }
        };
        thread_local Holder holder;
        return holder.stack;
    }
};

} // namespace

// A pattern "A X{m,} B" where A is units of X, as "\d{1,5}\s+[\w\s,]+(?:street|...)...":
// whatever the start in a run of X, the repeat ends within that run, so B must match at a position
// in it no earlier than `before` units after the start. When one start fails this way, every later
// start in the run fails too, which makes a long run cost the square of its length; a run in which
// B matches nowhere is skipped instead.
struct RestGuard
{
    CodeUnitSet set;
    uint32_t before = 0; // the fewest units A and the repeat take
    std::shared_ptr<const CompiledRegex> rest;
};

struct CompiledRegex
{
    Backend backend = Backend::None;
    bool bounded = false;
    // A bounded pattern that runs on PCRE2 without callouts: its searches cannot explode, so it is
    // stopped only between windows of starts (see BacktrackCost.h).
    bool linear = false;
    bool jit = false;
    SearchStrategy strategy = SearchStrategy::WholeText;
    std::unique_ptr<pcre2_code, Pcre2CodeDeleter> pcre2;
    std::shared_ptr<const BacktrackProgram> backtracker; // the main back end, or the fallback
    Prefilter prefilter;
    std::optional<RestGuard> guard;
};

namespace {

enum class Step : uint8_t { Found, NotFound, Exhausted };

// One search for the leftmost match starting in [from, maxStart].
class Searcher
{
public:
    Searcher(const CompiledRegex& compiled, std::u16string_view text, const Deadline* deadline)
        : m_compiled(compiled)
        , m_text(text)
        , m_useBacktracker(compiled.backend == Backend::Backtracker)
    {
        if (compiled.bounded) {
            m_deadline
                = deadline ? *deadline : Deadline::after(BOUNDED_EVALUATION_CPU_TIME, BOUNDED_EVALUATION_WALL_TIME);
            m_budget.steps = BOUNDED_BACKTRACK_STEPS;
            m_budget.deadline = &m_deadline;
        }
        if (!m_useBacktracker) {
            const uint32_t limit = compiled.bounded ? BOUNDED_MATCH_LIMIT : FALLBACK_MATCH_LIMIT;
            pcre2_set_match_limit(m_resources.context, limit);
            pcre2_set_depth_limit(m_resources.context, compiled.bounded ? BOUNDED_DEPTH_LIMIT : limit);
            pcre2_set_heap_limit(m_resources.context, BOUNDED_HEAP_LIMIT_KIB);
            if (compiled.bounded && !compiled.linear)
                pcre2_set_callout(m_resources.context, &Searcher::countStep, this);
        }
    }

    // A bounded iteration has reached its deadline.
    bool overTime() const { return m_compiled.bounded && m_deadline.passed(); }

    Step next(uint32_t from, uint32_t maxStart, Span& match)
    {
        if (!m_useBacktracker) {
            Step step
                = m_compiled.bounded ? searchPcre2InWindows(from, maxStart, match) : searchPcre2(from, maxStart, match);
            if (step != Step::Exhausted || m_compiled.bounded || !m_compiled.backtracker)
                return step;
            m_useBacktracker = true; // the rest of this iteration runs on the exact fallback
        }
        if (!m_scratch)
            m_scratch = makeScratch(*m_compiled.backtracker);
        switch (searchBacktracking(*m_compiled.backtracker, m_text, from, maxStart, match, m_budget, *m_scratch)) {
        case SearchOutcome::Found:
            return Step::Found;
        case SearchOutcome::NotFound:
            return Step::NotFound;
        case SearchOutcome::BudgetExhausted:
            break;
        }
        return Step::Exhausted;
    }

private:
    // PCRE2's match limit does not count the backtracking of a repeated single item (".*" giving
    // back one unit at a time), so a bounded pattern is compiled with a callout before every item
    // and this counts them: the count and the processor time bound a search however it backtracks.
    static int countStep(pcre2_callout_block*, void* data)
    {
        auto* self = static_cast<Searcher*>(data);
        ++self->m_callouts;
        if (self->m_callouts > BOUNDED_CALLOUT_STEPS)
            return PCRE2_ERROR_CALLOUT;
        if (self->m_callouts % CALLOUT_CLOCK_INTERVAL == 0 && self->overTime())
            return PCRE2_ERROR_CALLOUT;
        return 0;
    }

    // PCRE2's match limit holds for one start position, so one search over many start positions
    // can still take very long; a bounded search moves through the starts a window at a time and
    // looks at the clock in between. The leftmost match is found in the first window that has one.
    Step searchPcre2InWindows(uint32_t from, uint32_t maxStart, Span& match)
    {
        for (uint32_t start = from;;) {
            const uint32_t window = m_compiled.linear ? m_linearWindow : SEARCH_WINDOW;
            const uint32_t last = maxStart - start < window ? maxStart : start + window - 1;
            const auto began = m_compiled.linear ? WallClock::now() : WallClock::time_point();
            const Step step = searchPcre2(start, last, match);
            if (m_compiled.linear)
                resizeLinearWindow(WallClock::now() - began);
            if (step != Step::NotFound || last >= maxStart)
                return step;
            if (overTime())
                return Step::Exhausted;
            start = last + 1;
        }
    }

    // A Linear pattern's window grows while its windows cost little and shrinks when one costs
    // much, so the clock is read about as often whether a start costs a comparison or a long read.
    void resizeLinearWindow(WallClock::duration took)
    {
        if (took < LINEAR_WINDOW_CHEAP)
            m_linearWindow = std::min(m_linearWindow * 2, LINEAR_WINDOW_MAX);
        else if (took > LINEAR_WINDOW_DEAR)
            m_linearWindow = std::max(m_linearWindow / 2, 1u);
    }

    Step searchPcre2(uint32_t from, uint32_t maxStart, Span& match)
    {
        pcre2_set_offset_limit(m_resources.context, maxStart);
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(m_text.data());
        const int rc = m_compiled.jit ? pcre2_jit_match(m_compiled.pcre2.get(), subject, m_text.size(), from, 0,
                                                        m_resources.data, m_resources.context)
                                      : pcre2_match(m_compiled.pcre2.get(), subject, m_text.size(), from, 0,
                                                    m_resources.data, m_resources.context);
        if (rc == PCRE2_ERROR_NOMATCH)
            return Step::NotFound;
        if (rc < 0)
            return Step::Exhausted; // match, depth, heap or JIT stack limit
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_resources.data);
        match = { static_cast<uint32_t>(ovector[0]), static_cast<uint32_t>(ovector[1]) };
        return Step::Found;
    }

    const CompiledRegex& m_compiled;
    std::u16string_view m_text;
    Deadline m_deadline; // bounded only
    uint64_t m_callouts = 0;
    uint32_t m_linearWindow = LINEAR_WINDOW_MIN;
    bool m_useBacktracker;
    MatchResources m_resources;
    Budget m_budget;
    BacktrackScratchPtr m_scratch;
};

} // namespace

namespace {

// Runs of X at least this long are checked for B before their starts are searched (see RestGuard);
// shorter ones cost little either way.
constexpr uint32_t GUARDED_RUN_LENGTH = 1024;

// Searches the starts up to maxStart as `searchUpTo` does, but skips the long runs of the guard's
// set in which its rest matches nowhere it could.
template <typename SearchUpTo>
bool searchGuarded(const RestGuard& guard, std::u16string_view text, TextIndex& index, const Deadline* deadline,
                   uint32_t maxStart, uint32_t& position, SearchUpTo& searchUpTo)
{
    // Whether the rest matches at some position in [from, last] (an evaluation that ran out of its
    // limits might have: the run is searched).
    auto restMatches = [&](uint32_t from, uint32_t last) {
        const CompiledRegex& rest = *guard.rest;
        const int64_t restLast = rest.prefilter.lastPossibleStart(index);
        if (restLast < int64_t { from })
            return false;
        Searcher searcher(rest, text, deadline);
        Span found;
        return searcher.next(from, static_cast<uint32_t>(std::min<int64_t>(last, restLast)), found) != Step::NotFound;
    };
    for (const TextIndex::Run& run : index.runs(guard.set, GUARDED_RUN_LENGTH)) {
        if (run.end - run.start < GUARDED_RUN_LENGTH)
            continue;
        if (run.start > maxStart || position > maxStart)
            break;
        if (position >= run.end)
            continue;
        if (position < run.start && !searchUpTo(run.start - 1))
            return false;
        const uint64_t from = uint64_t { std::max(position, run.start) } + guard.before;
        if (from <= run.end && restMatches(static_cast<uint32_t>(from), run.end)) {
            if (!searchUpTo(std::min(maxStart, run.end - 1)))
                return false;
        } else {
            position = run.end; // no start in the run can match
        }
    }
    return position > maxStart || searchUpTo(maxStart);
}

// The first strategy, in the order SearchStrategy.h gives, whose shape the pattern has.
SearchStrategy chooseStrategy(const Prefilter& prefilter)
{
    if (prefilter.searchesNearRuns())
        return SearchStrategy::NearRequiredRun;
    if (prefilter.runInSpan())
        return SearchStrategy::SpanAroundRun;
    if (prefilter.runBeforeUnit())
        return SearchStrategy::RunBeforeUnit;
    return SearchStrategy::WholeText;
}

std::shared_ptr<CompiledRegex> build(const Ast& ast, RegexOptions options, ParseError* error)
{
    auto compiled = std::make_shared<CompiledRegex>();
    compiled->bounded = options.bounded;
    compiled->prefilter = Prefilter::analyze(ast, options.ignoreCase);
    compiled->strategy = chooseStrategy(compiled->prefilter);
    const bool linear = options.bounded && backtrackCost(ast, options.ignoreCase) == BacktrackCost::Linear;

    if (auto pattern = emitPcre2(ast, options.ignoreCase)) {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        uint32_t flags = PCRE2_USE_OFFSET_LIMIT | PCRE2_NO_UTF_CHECK;
        if (options.ignoreCase)
            flags |= PCRE2_CASELESS;
        if (options.bounded && !linear)
            flags |= PCRE2_AUTO_CALLOUT;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern->source.data()), pattern->source.size(),
                                         flags, &errorCode, &errorOffset, nullptr);
        if (code) {
            compiled->pcre2.reset(code);
            compiled->jit = pattern->jitSafe && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
            compiled->backend = Backend::Pcre2;
            compiled->linear = linear;
        }
        // A pattern PCRE2 refuses (too large, say) still has the backtracker.
    }

    // The backtracker runs what PCRE2 cannot, and backs up unbounded patterns.
    if (compiled->backend == Backend::None || !options.bounded)
        compiled->backtracker = compileBacktracker(ast, options.ignoreCase, error);
    if (compiled->backend == Backend::None) {
        if (!compiled->backtracker)
            return nullptr;
        compiled->backend = Backend::Backtracker;
    }
    return compiled;
}

// The guard of "A X{m,} B" (see RestGuard), taking B's nodes out of `ast`, or nothing when the
// pattern is not of that shape.
std::optional<RestGuard> takeRestGuard(Ast& ast, RegexOptions options)
{
    if (ast.hasBackReferences || ast.root->kind != NodeKind::Concat)
        return std::nullopt;
    auto& children = ast.root->children;
    // A: unit items, each a unit or a repeat of one; their units so far in `seen`.
    CodeUnitSet seen;
    uint64_t before = 0;
    for (size_t i = 0; i + 1 < children.size(); ++i) {
        const Node& item = *children[i];
        const bool unitRepeat = item.kind == NodeKind::Repeat && isUnitItem(item.child());
        if (!isUnitItem(item) && !unitRepeat)
            return std::nullopt;
        const CodeUnitSet units = unitsMatchedBy(unitRepeat ? item.child() : item, options.ignoreCase);
        before += unitRepeat ? item.min : 1;
        if (unitRepeat && item.max == REPEAT_INFINITE && units.includes(seen) && before <= UINT32_MAX) {
            // X{m,} with every unit of A in X: B is the rest.
            Ast rest;
            rest.captureCount = ast.captureCount;
            rest.root = std::make_unique<Node>();
            rest.root->kind = NodeKind::Concat;
            rest.root->offset = children[i + 1]->offset;
            for (size_t k = i + 1; k < children.size(); ++k)
                rest.root->children.push_back(std::move(children[k]));
            children.resize(i + 1);
            ParseError ignored;
            auto compiled = build(rest, options, &ignored);
            if (!compiled)
                return std::nullopt;
            return RestGuard { units, static_cast<uint32_t>(before), std::move(compiled) };
        }
        seen.add(units);
    }
    return std::nullopt;
}

} // namespace

Regex Regex::compile(std::u16string_view source, RegexOptions options)
{
    Regex regex;
    if (options.bounded && source.size() > MAX_PATTERN_LENGTH) {
        regex.m_error = { ParseErrorCode::PatternTooLarge, static_cast<uint32_t>(MAX_PATTERN_LENGTH) };
        return regex;
    }
    ParseResult parsed = parse(source);
    if (!parsed.ok()) {
        regex.m_error = parsed.error;
        return regex;
    }
    ParseError error;
    auto compiled = build(parsed.ast, options, &error);
    if (!compiled) {
        regex.m_error = error;
        return regex;
    }
    compiled->guard = takeRestGuard(parsed.ast, options);
    regex.m_compiled = std::move(compiled);
    regex.m_error = {};
    return regex;
}

bool Regex::jitAvailable()
{
    uint32_t builtIn = 0;
    if (pcre2_config(PCRE2_CONFIG_JIT, &builtIn) < 0 || builtIn == 0)
        return false;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    const PCRE2_UCHAR probe[] = { u'a', u'+', 0 };
    pcre2_code* code = pcre2_compile(probe, PCRE2_ZERO_TERMINATED, 0, &errorCode, &errorOffset, nullptr);
    if (!code)
        return false;
    const bool compiled = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    pcre2_code_free(code);
    return compiled;
}

bool Regex::ok() const
{
    return m_compiled != nullptr;
}

ParseError Regex::error() const
{
    return m_error;
}

Backend Regex::backend() const
{
    return m_compiled ? m_compiled->backend : Backend::None;
}

SearchStrategy Regex::strategy() const
{
    return m_compiled ? m_compiled->strategy : SearchStrategy::WholeText;
}

bool Regex::linear() const
{
    return m_compiled && m_compiled->linear;
}

std::vector<LiteralKey> Regex::requiredLiterals() const
{
    std::vector<LiteralKey> keys;
    if (!m_compiled)
        return keys;
    for (const auto& set : m_compiled->prefilter.requiredSets())
        for (const auto& literal : set)
            keys.push_back({ literal, m_compiled->prefilter.ignoresAsciiCase() });
    return keys;
}

MatchList Regex::findAll(std::u16string_view text, TextIndex* index, const Deadline* deadline) const
{
    MatchList result;
    if (!m_compiled)
        return result;
    TextIndex ownIndex(index ? std::u16string_view() : text);
    TextIndex& literals = index ? *index : ownIndex;
    const int64_t lastStart = m_compiled->prefilter.lastPossibleStart(literals);
    if (lastStart < 0)
        return result;
    const auto maxStart = static_cast<uint32_t>(std::min<int64_t>(lastStart, static_cast<int64_t>(text.size())));

    // A bounded evaluation without a deadline of its caller gets one for the whole iteration, which
    // the guard's searches of the rest share.
    std::optional<Deadline> ownDeadline;
    if (m_compiled->bounded && !deadline)
        deadline = &ownDeadline.emplace(Deadline::after(BOUNDED_EVALUATION_CPU_TIME, BOUNDED_EVALUATION_WALL_TIME));
    Searcher searcher(*m_compiled, text, deadline);
    uint32_t position = 0;
    // Collects the matches starting in [position, last]; false when the iteration must end.
    auto searchUpTo = [&](uint32_t last) {
        while (position <= last) {
            Span match;
            const Step step = searcher.next(position, last, match);
            if (step == Step::NotFound)
                return true;
            if (step == Step::Exhausted) {
                result.failed = true;
                return false;
            }
            result.spans.push_back(match);
            position = match.end > match.start ? match.end : match.end + 1;
            // Each search is bounded, but a pattern that matches often can still add many costly
            // searches together: a bounded iteration also has a deadline.
            if (result.spans.size() % CLOCK_CHECK_MATCHES == 0 && searcher.overTime()) {
                result.failed = true;
                return false;
            }
        }
        return true;
    };

    const Prefilter& prefilter = m_compiled->prefilter;
    if (m_compiled->strategy == SearchStrategy::WholeText) {
        if (m_compiled->guard)
            searchGuarded(*m_compiled->guard, text, literals, deadline, maxStart, position, searchUpTo);
        else
            searchUpTo(maxStart);
        return result;
    }
    // Every match begins in one of the strategy's windows, which come in text order; overlapping
    // windows are searched as one. (Merging windows further apart costs more positions searched
    // than calls saved.)
    bool open = false;
    uint32_t windowStart = 0;
    uint32_t windowEnd = 0;
    auto flush = [&] {
        position = std::max(position, windowStart);
        if (position > maxStart)
            return true;
        const uint32_t last = std::min(maxStart, windowEnd);
        if (m_compiled->guard && last - position >= GUARDED_RUN_LENGTH)
            return searchGuarded(*m_compiled->guard, text, literals, deadline, last, position, searchUpTo);
        return searchUpTo(last);
    };
    // False when the iteration must end.
    auto add = [&](const std::optional<Prefilter::StartWindow>& window) {
        if (!window)
            return true;
        if (open && window->first <= windowEnd) {
            windowEnd = std::max(windowEnd, window->last);
            return true;
        }
        if (open && !flush())
            return false;
        open = true;
        windowStart = window->first;
        windowEnd = window->last;
        return true;
    };
    switch (m_compiled->strategy) {
    case SearchStrategy::NearRequiredRun: {
        const RequiredRun& run = prefilter.requiredRun();
        for (const TextIndex::Run& r : literals.runs(run.set, run.length))
            if (!add(prefilter.startsNear(r.start, r.end)))
                return result;
        break;
    }
    case SearchStrategy::SpanAroundRun: {
        const auto& inSpan = *prefilter.runInSpan();
        Prefilter::KnownSpan known;
        for (const TextIndex::Run& r : literals.runs(inSpan.run, inSpan.length))
            if (!add(prefilter.startsInSpan(text, r.start, r.end, known)))
                return result;
        break;
    }
    case SearchStrategy::RunBeforeUnit: {
        // A match beginning at maxStart at the latest has its unit no further on than the repeat reaches.
        const char16_t unit = prefilter.runBeforeUnit()->unit;
        const uint64_t lastUnit = uint64_t { maxStart } + prefilter.runBeforeUnit()->max;
        for (size_t at = TextIndex::find(text, unit, 0); at < text.size() && at <= lastUnit;
             at = TextIndex::find(text, unit, at + 1))
            if (!add(prefilter.startsBefore(text, static_cast<uint32_t>(at))))
                return result;
        break;
    }
    case SearchStrategy::WholeText:
        break;
    }
    if (open)
        flush();
    return result;
}

Regex::SearchResult Regex::search(std::u16string_view text, const Deadline* deadline) const
{
    SearchResult result;
    if (!m_compiled)
        return result;
    TextIndex index(text);
    const int64_t lastStart = m_compiled->prefilter.lastPossibleStart(index);
    if (lastStart < 0)
        return result;
    Searcher searcher(*m_compiled, text, deadline);
    Span match;
    switch (searcher.next(0, static_cast<uint32_t>(lastStart), match)) {
    case Step::Found:
        result.found = true;
        break;
    case Step::NotFound:
        break;
    case Step::Exhausted:
        result.failed = true;
        break;
    }
    return result;
}

} // namespace corvane::regex
