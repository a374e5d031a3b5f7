#pragma once

#include <cstdint>

namespace corvane::regex {

// A match: code units [start, end) of the searched text.
struct Span
{
    uint32_t start = 0;
    uint32_t end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

} // namespace corvane::regex
