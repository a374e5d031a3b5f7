#pragma once

// Parser for the pattern dialect: JavaScript's regular-expression syntax without the `u` flag,
// including the web-compatibility grammar (Annex B of ECMA-262): identity escapes such as `\e`,
// legacy octal escapes, `{` and `]` as literal characters where they cannot start a quantifier or
// close a class, quantified lookaheads, `\c` without a control letter as a literal backslash.
//
// Everything that syntax rejects is a ParseError with the code-unit offset of the fault; the
// parser never throws and never recurses deeper than the pattern's own nesting of groups
// (bounded by MAX_NESTING).

#include "engine/Limits.h"
#include "engine/regex/Ast.h"
#include "engine/regex/ParseError.h"

#include <string_view>

namespace corvane::regex {

struct ParseResult
{
    Ast ast;
    ParseError error;
    bool ok() const { return error.code == ParseErrorCode::None; }
};

ParseResult parse(std::u16string_view source);

} // namespace corvane::regex
