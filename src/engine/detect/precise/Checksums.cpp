/*
 * Both checks make a single pass and never build the whole number.
 */
#include "engine/detect/precise/Checksums.h"

namespace corvane::detect::precise {

bool passesLuhn(std::u16string_view text)
{
    int sum = 0;
    int digits = 0;
    for (size_t i = text.size(); i-- > 0;) {
        if (!isAsciiDigit(text[i]))
            continue;
        int digit = text[i] - u'0';
        // Parity counts digits, not units, so spaces don't shift the doubling; a doubled 8 gives
        // 16, then 7.
        if (digits % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        ++digits;
    }
    return digits >= 2 && sum % 10 == 0;
}

bool passesIbanChecksum(std::u16string_view compact)
{
    if (compact.size() < 5)
        return false;
    int remainder = 0;
    for (size_t n = 0; n < compact.size(); ++n) {
        // Wrapping puts the first four units last without a copy: with 22 units, n = 18 reads
        // index 0.
        const char16_t unit = compact[(n + 4) % compact.size()];
        if (isAsciiDigit(unit)) {
            remainder = (remainder * 10 + (unit - u'0')) % 97;
        } else if (isAsciiUpper(unit)) {
            remainder = (remainder * 100 + (unit - u'A' + 10)) % 97;
        } else {
            return false;
        }
    }
    return remainder == 1;
}

} // namespace corvane::detect::precise
