/*
 * Converts between UTF-8 bytes and UTF-16 code units. The decoder gathers one sequence at a time
 * and hands each finished code point to appendUtf16; the encoder walks the text by code point and
 * hands each one to appendUtf8. No state survives a call, so a sequence split over two calls to
 * decodeUtf8 is not joined.
 */
#include "engine/unicode/Utf.h"

#include <cstdint>

namespace corvane::unicode {

void appendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
        // give 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

std::u16string decodeUtf8(std::string_view bytes)
{
    std::u16string out;
    // Enough for any input: no byte yields more than one unit, and four-byte sequences yield two.
    out.reserve(bytes.size());
    char32_t codePoint = 0;
    int needed = 0;
    int seen = 0;
    // Bounds for the next continuation byte. Some lead bytes narrow them, for the byte right after
    // the lead only.
    uint8_t lower = 0x80;
    uint8_t upper = 0xBF;
    for (size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (needed == 0) {
            ++i;
            if (byte <= 0x7F) {
                out.push_back(byte);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                codePoint = byte & 0x1Fu;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // No overlong forms and no surrogates.
                if (byte == 0xE0)
                    lower = 0xA0;
                if (byte == 0xED)
                    upper = 0x9F;
                needed = 2;
                codePoint = byte & 0xFu;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                // No overlong forms and nothing beyond U+10FFFF.
                if (byte == 0xF0)
                    lower = 0x90;
                if (byte == 0xF4)
                    upper = 0x8F;
                needed = 3;
                codePoint = byte & 0x7u;
            } else {
                out.push_back(REPLACEMENT_CHARACTER);
            }
            continue;
        }
        // E2 82 41 gives U+FFFD and then "A", because 41 is read again as a lead byte.
        if (byte < lower || byte > upper) {
            // The subpart read so far is ill-formed; this byte starts afresh (it is not consumed).
            codePoint = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out.push_back(REPLACEMENT_CHARACTER);
            continue;
        }
        ++i;
        lower = 0x80;
        upper = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
        if (++seen == needed) {
            appendUtf16(out, codePoint);
            codePoint = 0;
            needed = seen = 0;
        }
    }
    if (needed != 0)
        out.push_back(REPLACEMENT_CHARACTER);
    return out;
}

std::string encodeUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const CodePoint cp = codePointAt(text, i);
        // Valid pairs are already combined here, so a surrogate value is a lone one.
        appendUtf8(out, isSurrogate(cp.value) ? REPLACEMENT_CHARACTER : cp.value);
        i += cp.units;
    }
    return out;
}

} // namespace corvane::unicode
