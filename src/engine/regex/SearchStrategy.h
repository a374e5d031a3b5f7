#pragma once

// Which start positions a pattern's global iteration searches, chosen once per pattern when it
// compiles, from what the prefilter learnt of its shape (Prefilter.h). Every strategy searches a
// superset of the starts at which a match can begin, in text order, so each gives exactly the
// matches of searching every start; they differ only in what they skip.
//
// Chosen in this order, the first whose shape the pattern has:
//   1. NearRequiredRun: every match holds a run of `length` units of one set and is at most
//      MAX_WINDOWED_MATCH_LENGTH long ("[A-Za-z0-9/+=]{40}", "\d{3}-\d{2}-\d{4}"): only the starts
//      near each maximal run of that set in the text that is long enough are searched, and where the
//      run sits in every match (at its start, at its end, or the match ending with the run) narrows
//      them further (Prefilter::startsNear);
//   2. SpanAroundRun: the units from a match's start to the end of a run it requires all lie in one
//      set, the match being of unbounded length ("\d{1,5}\s+[\w\s,]+(?:street|...)\s+\d{5}"): only
//      the stretch of that set around each run is searched (Prefilter::startsInSpan);
//   3. RunBeforeUnit: a match begins with a repeat of one set followed by one unit outside it (the
//      local part of an e-mail address before its '@'): only the run of that set ending at each
//      occurrence of the unit is searched (Prefilter::startsBefore);
//   4. WholeText: every start up to the last one the required literals allow.
// Windows that overlap are searched as one. Within WholeText, and within a window of the others
// of at least GUARDED_RUN_LENGTH starts, a pattern of the shape "A X{m,} B" (A's units in X) also
// skips each long run of X in which B matches nowhere it could (SkipsLongRuns, see RestGuard in
// Regex.cpp). Before any of them, a pattern whose required literal is absent from the text, or whose
// last possible start has passed, costs nothing (the literal prefilter).

#include <cstdint>
#include <string_view>

namespace corvane::regex {

enum class SearchStrategy : uint8_t { WholeText, NearRequiredRun, SpanAroundRun, RunBeforeUnit };

constexpr std::string_view name(SearchStrategy strategy)
{
    switch (strategy) {
    case SearchStrategy::WholeText:
        return "WholeText";
    case SearchStrategy::NearRequiredRun:
        return "NearRequiredRun";
    case SearchStrategy::SpanAroundRun:
        return "SpanAroundRun";
    case SearchStrategy::RunBeforeUnit:
        return "RunBeforeUnit";
    }
    return "?";
}

} // namespace corvane::regex
