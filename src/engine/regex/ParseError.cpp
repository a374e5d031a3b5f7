/*
 * Turns a parse failure code into fixed English text for a message, through a plain switch with
 * one return per code. The texts are string literals, so the returned views stay valid for the
 * whole run of the program and need no owner.
 */
#include "engine/regex/ParseError.h"

namespace corvane::regex {

std::string_view describe(ParseErrorCode code)
{
    switch (code) {
    case ParseErrorCode::None:
        return "no error";
    case ParseErrorCode::UnterminatedGroup:
        return "unterminated group";
    case ParseErrorCode::UnmatchedParenthesis:
        return "unmatched ')'";
    case ParseErrorCode::UnterminatedClass:
        return "unterminated character class";
    case ParseErrorCode::TrailingBackslash:
        return "\\ at end of pattern";
    case ParseErrorCode::NothingToRepeat:
        return "nothing to repeat";
    case ParseErrorCode::RangeOutOfOrder:
        return "range out of order in character class";
    case ParseErrorCode::QuantifierOutOfOrder:
        return "numbers out of order in {} quantifier";
    case ParseErrorCode::InvalidGroup:
        return "invalid group";
    case ParseErrorCode::InvalidGroupName:
        return "invalid capture group name";
    case ParseErrorCode::DuplicateGroupName:
        return "duplicate capture group name";
    case ParseErrorCode::InvalidNamedReference:
        return "invalid named reference";
    case ParseErrorCode::InvalidEscape:
        return "invalid escape";
    case ParseErrorCode::PatternTooLarge:
        return "pattern too large";
    }
    // The switch has no default label, so a compiler warning about unhandled enumerators can still
    // fire when a code is added. A value cast from outside the enumerators ends up here.
    return "unknown error";
}

} // namespace corvane::regex
