/*
 * Both functions build a fresh index for each call and pass it to every catalogue row in order, so
 * no state carries over between calls and the literal scan is paid for once per text.
 */
#include "bench/RowScanner.h"

#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/regex/TextIndex.h"

#include <chrono>

namespace corvane::bench {

size_t RowScanner::scanAll(std::u16string_view text)
{
    // As a scan does: one index whose literals the catalogue's scanner finds in a single pass.
    regex::TextIndex index(text, &catalogue::builtinLiteralScanner());
    size_t matches = 0;
    // Only the spans are summed; the failed flag is not looked at here, unlike in timeEachRow.
    for (const records::PatternDefinition& row : catalogue::builtinPatterns())
        matches += row.pattern.findAll(text, &index).spans.size();
    return matches;
}

std::vector<RowScanner::RowTiming> RowScanner::timeEachRow(std::u16string_view text)
{
    using Clock = std::chrono::steady_clock;
    const auto nanoseconds = [](Clock::time_point begin, Clock::time_point end) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
    };
    const auto& rows = catalogue::builtinPatterns();
    std::vector<RowTiming> timings;

    // Row 0: the one-pass literal scan, forced by the first question put to the index.
    auto begin = Clock::now();
    regex::TextIndex index(text, &catalogue::builtinLiteralScanner());
    // One question is enough, hence the break after the first key. If the first row requires no
    // literals, nothing is asked and entry 0 covers little more than building the index.
    for (const regex::LiteralKey& key : rows.front().pattern.requiredLiterals()) {
        index.lastOccurrence(key.text, key.ignoreAsciiCase);
        break;
    }
    timings.push_back({ .row = 0, .matches = 0, .failed = false, .nanoseconds = nanoseconds(begin, Clock::now()) });

    for (size_t i = 0; i < rows.size(); ++i) {
        begin = Clock::now();
        const regex::MatchList found = rows[i].pattern.findAll(text, &index);
        // Entry 0 is taken, so rows[0] is reported as row 1 and the result holds rows.size() + 1
        // entries. The clock is read before push_back runs, which keeps growth of the vector out
        // of the figures.
        timings.push_back({ .row = i + 1,
                            .matches = found.spans.size(),
                            .failed = found.failed,
                            .nanoseconds = nanoseconds(begin, Clock::now()) });
    }
    return timings;
}

} // namespace corvane::bench
