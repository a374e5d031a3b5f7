#pragma once

// UTF-8 <-> UTF-16 for the scanner's input and output.
//
// decodeUtf8 follows the WHATWG Encoding Standard's UTF-8 decoder, as a browser decodes a page:
// every maximal ill-formed subpart becomes one U+FFFD, a truncated sequence at the end becomes one
// U+FFFD, and a leading byte-order mark is not stripped (it stays in the text as U+FEFF). The
// result is always well-formed UTF-16.
//
// encodeUtf8 writes well-formed UTF-8: a surrogate pair becomes its code point and a lone
// surrogate becomes U+FFFD.

#include <string>
#include <string_view>

namespace corvane::tools {

std::u16string decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u16string_view text);

} // namespace corvane::tools
