#pragma once

// Required literals of a pattern, computed from its syntax tree: sets of strings such that every
// match contains at least one string of each set. They let a search skip a pattern whose
// literals do not occur in the text at all, and stop once the position has passed the last
// occurrence of a required literal (a match starting later could not contain it).
//
// Invariants:
// - the analysis is conservative: a set is only reported when every possible match of the
//   pattern contains one of its strings (look-arounds and back-references contribute nothing);
// - under the case-insensitive flag the strings hold lower-case ASCII and are searched ignoring
//   ASCII case; units with case partners outside ASCII become alternatives of their own.
//
// A pattern may also require a run: `length` consecutive units of one set in every match (forty
// of [A-Za-z0-9/+=], five digits). With a bound on the match's length, only the start positions
// near such runs of the text need a search at all.

#include "engine/regex/Ast.h"
#include "engine/regex/CodeUnitSet.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::regex {

class TextIndex;

// Runs shorter than this are found everywhere; they are not worth a pass over the text.
inline constexpr uint32_t MIN_USEFUL_RUN = 3;

struct RequiredRun
{
    CodeUnitSet set;
    uint32_t length = 0; // 0: the pattern requires no run
};

class Prefilter
{
public:
    static Prefilter analyze(const Ast& ast, bool ignoreCase);

    // The greatest position at which a match can start in the indexed text, or -1 when no match
    // is possible. Without required literals: the text's length.
    int64_t lastPossibleStart(TextIndex& index) const;

    const std::vector<std::vector<std::u16string>>& requiredSets() const { return m_required; }
    bool ignoresAsciiCase() const { return m_ignoreAsciiCase; }

    const RequiredRun& requiredRun() const { return m_run; }
    // The longest a match can be, or UINT32_MAX when unbounded.
    uint32_t maxMatchLength() const { return m_maxLength; }

    // Whether a search need only look at the start positions near the maximal runs of the required
    // run's set (see startsNear).
    bool searchesNearRuns() const { return m_searchesNearRuns; }
    // The start positions at which a match can begin when the units of its required run lie in the
    // text's maximal run [runStart, runEnd) of that set; nothing when the run is too short. Every
    // match begins in the window of one run.
    struct StartWindow
    {
        uint32_t first;
        uint32_t last;
    };
    std::optional<StartWindow> startsNear(uint32_t runStart, uint32_t runEnd) const
    {
        if (runEnd - runStart < m_run.length)
            return std::nullopt;
        const int64_t first
            = std::max<int64_t>(int64_t { m_window.firstFromEnd ? runEnd : runStart } + m_window.firstOffset, 0);
        const int64_t last = int64_t { runEnd } - m_window.lastBeforeEnd;
        if (last < first)
            return std::nullopt;
        return StartWindow { static_cast<uint32_t>(first), static_cast<uint32_t>(last) };
    }

    // A pattern that begins with a repeat of one set followed by one unit outside it, as the local
    // part of an e-mail address, "[a-z.]+@...": every match begins in the run of the set that ends
    // at an occurrence of the unit. Absent when the pattern does not begin so.
    struct RunBeforeUnit
    {
        CodeUnitSet set;
        std::bitset<128> asciiMembers; // the set's members below 128, for a quick look
        uint32_t min = 0;
        uint32_t max = 0; // REPEAT_INFINITE when unbounded
        char16_t unit = 0;
    };
    const std::optional<RunBeforeUnit>& runBeforeUnit() const { return m_runBeforeUnit; }
    // The start positions of the matches whose leading repeat ends at `unitAt`, an occurrence of
    // the unit, in `text`; nothing when the run before it is too short.
    std::optional<StartWindow> startsBefore(std::u16string_view text, uint32_t unitAt) const;

    // A pattern of unbounded length whose units, from its start to the end of a run it requires,
    // all lie in one set, as "\d{1,5}\s+[\w\s,]+(?:street|...)...\s+\d{5}": every match begins in
    // the stretch of that set around a run of the required one. Absent when the pattern is not so.
    struct RunInSpan
    {
        CodeUnitSet run; // the required run: `length` units of this set
        uint32_t length = 0;
        CodeUnitSet span;             // the units from the start of a match to its run
        std::bitset<128> asciiInSpan; // span's members below 128, for a quick look
    };
    const std::optional<RunInSpan>& runInSpan() const { return m_runInSpan; }
    // [from, to) of the text is known to lie in the span (empty when from == to); each window
    // extends it, so walking back from the runs costs one pass over the text at most.
    struct KnownSpan
    {
        uint32_t from = 0;
        uint32_t to = 0;
    };
    // The starts of the matches whose required run lies in the maximal run [runStart, runEnd) of
    // the run's set: from the beginning of the stretch of the span around it to runEnd - length.
    std::optional<StartWindow> startsInSpan(std::u16string_view text, uint32_t runStart, uint32_t runEnd,
                                            KnownSpan& known) const;

private:
    std::vector<std::vector<std::u16string>> m_required;
    bool m_ignoreAsciiCase = false;
    RequiredRun m_run;
    uint32_t m_maxLength = UINT32_MAX;
    uint32_t m_minLength = 0;
    bool m_searchesNearRuns = false;
    struct
    {
        bool firstFromEnd = false; // the first start is counted from the run's end, not its start
        int64_t firstOffset = 0;
        int64_t lastBeforeEnd = 0; // the last start is this many units before the run's end
    } m_window;
    std::optional<RunBeforeUnit> m_runBeforeUnit;
    std::optional<RunInSpan> m_runInSpan;
};

} // namespace corvane::regex
