#include "bench/RowScanner.h"

#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/regex/TextIndex.h"

#include <chrono>

namespace corvane::bench {

size_t RowScanner::scanAll(std::u16string_view text)
{
    regex::TextIndex index(text);
    size_t matches = 0;
    for (const policy::PatternDefinition& row : catalogue::builtinPatterns())
        matches += row.pattern.findAll(text, &index).spans.size();
    return matches;
}

std::vector<RowScanner::RowTiming> RowScanner::timeEachRow(std::u16string_view text)
{
    std::vector<RowTiming> timings;
    const auto& rows = catalogue::builtinPatterns();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto begin = std::chrono::steady_clock::now();
        regex::TextIndex index(text);
        const regex::MatchList found = rows[i].pattern.findAll(text, &index);
        const auto end = std::chrono::steady_clock::now();
        timings.push_back({ .row = i + 1,
                            .matches = found.spans.size(),
                            .failed = found.failed,
                            .nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count() });
    }
    return timings;
}

} // namespace corvane::bench
