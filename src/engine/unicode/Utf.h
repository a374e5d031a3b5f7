#pragma once

// UTF-16 and UTF-8, the one place that knows their arithmetic.
//
// Texts are UTF-16 code units throughout the program, and a lone surrogate is an ordinary unit:
// only a high surrogate followed by a low one forms a code point above U+FFFF. Bytes meet texts
// at the edges (files, standard input and output, JSON), which convert here.
//
// decodeUtf8 follows the WHATWG Encoding Standard's UTF-8 decoder, as a browser decodes a page:
// every maximal ill-formed subpart becomes one U+FFFD, a truncated sequence at the end becomes one
// U+FFFD, and a leading byte-order mark is not stripped (it stays in the text as U+FEFF). The
// result is always well-formed UTF-16.
//
// encodeUtf8 writes well-formed UTF-8: a surrogate pair becomes its code point and a lone
// surrogate becomes U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::unicode {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

constexpr bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr bool isSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The code point of a high and a low surrogate.
constexpr char32_t combineSurrogates(char32_t high, char32_t low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The code point that starts at text[i] (i < text.size()) and the code units it spans: two for a
// surrogate pair, one otherwise. A lone surrogate comes back as itself.
struct CodePoint
{
    char32_t value;
    size_t units;
};
constexpr CodePoint codePointAt(std::u16string_view text, size_t i)
{
    const char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
        return { combineSurrogates(unit, text[i + 1]), 2 };
    return { unit, 1 };
}

// Appends `cp` (at most U+10FFFF) as one code unit, or as a surrogate pair above U+FFFF.
void appendUtf16(std::u16string& out, char32_t cp);

// Appends `cp` (at most U+10FFFF, not a surrogate: callers replace or escape those) as UTF-8 to any
// byte container with push_back(char): std::string, QByteArray.
template <typename Bytes> void appendUtf8(Bytes& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u16string decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u16string_view text);

} // namespace corvane::unicode
