#pragma once

// Runs the built-in catalogue rows directly through Regex::findAll, without the detector's
// bookkeeping: all rows over one shared TextIndex (as a scan does), or each row timed on its own
// so a slow scan can be traced to the row that makes it slow.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane::bench {

class RowScanner
{
public:
    struct RowTiming
    {
        size_t row = 0; // 1-based catalogue row number; 0 is the one-pass literal scan
        size_t matches = 0;
        bool failed = false;
        int64_t nanoseconds = 0;
    };

    // Every row over the text with one shared index; the total number of matches.
    static size_t scanAll(std::u16string_view text);

    // The literal scan, then every row over the same index, each timed on its own.
    static std::vector<RowTiming> timeEachRow(std::u16string_view text);
};

} // namespace corvane::bench
