// Fuzz target of the UTF-8 conversions: any bytes decode to well-formed UTF-16, decoding is
// idempotent through an encoding, and well-formed UTF-8 comes back byte for byte. Any breach aborts.

#include "engine/unicode/Utf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace corvane::unicode;

namespace {

bool wellFormed(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i])) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1]))
                return false;
            ++i;
        } else if (isLowSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string decoded = decodeUtf8(bytes);
    if (!wellFormed(decoded))
        std::abort();
    // Every byte gives at most one unit, or two for the four bytes of a supplementary code point.
    if (decoded.size() > bytes.size())
        std::abort();
    const std::string encoded = encodeUtf8(decoded);
    if (decodeUtf8(encoded) != decoded)
        std::abort();
    // Input that decoded without a replacement character was well-formed (a U+FFFD it held itself
    // encodes back the same), so it comes back as it was.
    if (decoded.find(static_cast<char16_t>(REPLACEMENT_CHARACTER)) == std::u16string::npos && encoded != bytes)
        std::abort();

    // The same bytes read as UTF-16 code units (lone surrogates included) encode to well-formed
    // UTF-8 that decodes to the same text wherever the units were well-formed.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>((data[i] << 8) | data[i + 1]));
    const std::u16string roundTrip = decodeUtf8(encodeUtf8(units));
    if (!wellFormed(roundTrip) || (wellFormed(units) && roundTrip != units))
        std::abort();
    return 0;
}
