#pragma once

// Hostile custom patterns: sources with nested or overlapping quantifiers that make a backtracking
// matcher take exponential or polynomial time, each paired with the corpus text that provokes it.
// The detector runs custom patterns bounded and case-insensitive; these measure how long a scan
// takes before such a pattern completes or gives up.

#include <array>
#include <string_view>

namespace corvane::bench {

struct HostilePattern
{
    std::string_view label; // benchmark-name-safe
    std::u16string_view source;
    std::string_view text; // corpus text that provokes it
};

inline constexpr std::array<HostilePattern, 15> HOSTILE_PATTERNS { {
    { "nested_plus", u"(a+)+$", "hostile_a_run_bang" },
    { "nested_plus_prose", u"(a+)+$", "prose" },
    { "overlap_plus", u"(x+x+)+y", "hostile_x_run_y" },
    { "dotstar_12", u"(.*a){12}", "hostile_b_run_11a" },
    { "dotstar_12_prose", u"(.*a){12}", "prose" },
    { "dotstar_15", u"(.*a){15}", "hostile_b_run_14a" },
    { "alt_overlap", u"(a|aa)+$", "hostile_a_run_bang" },
    { "star_star", u"(a*)*$", "hostile_a_run_bang" },
    { "word_space", u"(\\w+\\s?)+$", "prose" },
    { "csv_fields", u"(.*,){11}P", "hostile_csv_commas" },
    { "letters_eq", u"([a-z]+)*=", "hostile_prose_eq" },
    { "digits_3", u"\\d+\\d+\\d+x", "hostile_digits_bang_x" },
    // Not slow per match, but one match (or an empty one) at every position of the text.
    { "empty_everywhere", u"q*", "prose" },
    { "every_unit", u"[\\s\\S]", "prose" },
    { "lookbehind_var", u"(?<=a+)a", "hostile_a_run_bang" },
} };

// Hostile sources for a whole policy: many custom patterns and REGEX allowlist entries at once,
// over texts made of the runs they choke on (see HOSTILE_POLICY_TEXTS in ScanBenchmark.cpp).
// clang-format off
inline constexpr std::array<std::u16string_view, 11> HOSTILE_POLICY_SOURCES { {
    u"(a+)+$", u"(a|a)*b", u"(a|aa)+c", u"(x+x+)+y", u"(?:a*)*b", u"([a-z]*)*[0-9]", u"(.*a){12}",
    u"^(\\w+\\s?)*$", u"(?=(a+))a*b\\1", u"(\\d+)*x", u"(ab|a)*?c",
} };
// clang-format on

} // namespace corvane::bench
