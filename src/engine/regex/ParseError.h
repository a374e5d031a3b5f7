#pragma once

#include <cstdint>
#include <string_view>

namespace corvane::regex {

enum class ParseErrorCode : uint8_t {
    None,
    UnterminatedGroup,     // "(a"
    UnmatchedParenthesis,  // "a)"
    UnterminatedClass,     // "[a"
    TrailingBackslash,     // "a\"
    NothingToRepeat,       // "*a", "a**", "a{2}{3}", "(?<=a)*", "^*"
    RangeOutOfOrder,       // "[z-a]"
    QuantifierOutOfOrder,  // "a{3,2}"
    InvalidGroup,          // "(?P<n>a)", "(?i)"
    InvalidGroupName,      // "(?<1>a)"
    DuplicateGroupName,    // "(?<n>a)(?<n>b)"
    InvalidNamedReference, // "\k<missing>" in a pattern with named groups
    InvalidEscape,         // "\k" in a pattern with named groups
    PatternTooLarge,       // beyond the engine's size limits
};

struct ParseError
{
    ParseErrorCode code = ParseErrorCode::None;
    uint32_t offset = 0; // code-unit offset in the source where the fault was found
};

std::string_view describe(ParseErrorCode code);

} // namespace corvane::regex
