#pragma once

// The dialect's compiled regular expression: the facade over the parser and the two back ends.
//
// Compiling:
//   source --parse--> Ast --+--> Prefilter: required literals and runs --> SearchStrategy
//                           +--> BacktrackCost (bounded patterns): Linear or Explosive
//                           +--emit--> PCRE2 16-bit pattern (non-UTF, JIT; auto-callout only when
//                           |          bounded and Explosive)
//                           \--(not expressible in PCRE2)--> Backtracker (steps counted)
//
// Searching (findAll):
//   literal prefilter: the last possible start (TextIndex, one pass for many patterns' literals);
//     none: no match, nothing searched
//   --> strategy: the windows of start positions worth a search (SearchStrategy.h), long runs where
//       the rest of an "A X+ B" pattern cannot match skipped
//   --> one search per window: PCRE2 (match, depth and heap limits; an unbounded pattern that
//       exhausts them goes on, exactly, on the backtracker) or the backtracker (its step budget)
//   --> deadline (bounded only): inside an Explosive search at every CALLOUT_CLOCK_INTERVAL
//       callouts, between a Linear pattern's windows, and every CLOCK_CHECK_MATCHES matches
// Every limit named here is in engine/Limits.h.
//
// Invariants:
// - positions are UTF-16 code-unit indices of the searched text;
// - a Regex is an immutable handle to a compiled program shared by all copies and threads; every
//   iteration state (match data, position, budget) belongs to the call;
// - nothing here throws or reports an error to its caller other than through ok()/error() and the
//   `failed` flag of an evaluation;
// - an unbounded Regex (the built-in catalogue) always completes; a bounded one (custom patterns,
//   allowlist entries) gives up with `failed` once it exhausts its limits: PCRE2's match, depth
//   and heap limits, a count of matching steps (Explosive patterns and the backtracker), and its
//   Deadline: the caller's, or else BOUNDED_EVALUATION_CPU_TIME of processor time and
//   BOUNDED_EVALUATION_WALL_TIME of wall time per evaluation;
// - a bounded pattern longer than MAX_PATTERN_LENGTH does not compile (PatternTooLarge).
//
// **Example**:
//   Regex re = Regex::compile(u"\\d{3}", { .ignoreCase = false });
//   MatchList m = re.findAll(u"a123b4567");   // spans [1,4) and [5,8)

#include "engine/regex/Deadline.h"
#include "engine/regex/LiteralScanner.h"
#include "engine/regex/ParseError.h"
#include "engine/regex/SearchStrategy.h"
#include "engine/regex/Span.h"

#include <memory>
#include <string_view>
#include <vector>

namespace corvane::regex {

struct RegexOptions
{
    bool ignoreCase = false;
    // Run under the evaluation limits; exhausting them fails the evaluation.
    bool bounded = false;
};

struct MatchList
{
    std::vector<Span> spans;
    bool failed = false; // the evaluation ran out of its limits; `spans` is then incomplete
};

enum class Backend : uint8_t { None, Pcre2, Backtracker };

class TextIndex;
struct CompiledRegex;

class Regex
{
public:
    Regex() = default; // matches nothing, ok() is false

    static Regex compile(std::u16string_view source, RegexOptions options = {});

    // Whether PCRE2's JIT compiler works in this process (it may be built in but refused by the
    // system, e.g. without the entitlement that allows executable memory). Checked at start-up.
    static bool jitAvailable();

    bool ok() const;
    ParseError error() const;
    Backend backend() const;
    // Whether a bounded pattern runs without a step count inside its searches: it cannot explode
    // (see BacktrackCost.h), so only its deadline between windows of starts ends it.
    bool linear() const;
    // The start positions its iteration searches (SearchStrategy.h), chosen when it compiled.
    SearchStrategy strategy() const;

    // The literals the prefilter looks for; one of each required set occurs in every match.
    std::vector<LiteralKey> requiredLiterals() const;

    // The global iteration: the leftmost match at or after position 0, then at or after the end
    // of the previous match (one further after an empty match), until the end of the text; an
    // empty match at the very end counts. `index` (optional) shares literal searches between the
    // patterns run over the same text. `deadline` (optional) ends a bounded evaluation.
    MatchList findAll(std::u16string_view text, TextIndex* index = nullptr, const Deadline* deadline = nullptr) const;

    // Whether the pattern matches anywhere in the text. `failed` when the limits ran out.
    struct SearchResult
    {
        bool found = false;
        bool failed = false;
    };
    SearchResult search(std::u16string_view text, const Deadline* deadline = nullptr) const;

private:
    std::shared_ptr<const CompiledRegex> m_compiled;
    ParseError m_error { ParseErrorCode::InvalidGroup, 0 };
};

} // namespace corvane::regex
