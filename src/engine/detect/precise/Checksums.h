#pragma once

// The check digits that tell a real card or account number from any digit string of its shape.
//
// Invariants: pure functions of their argument; units other than those named are never read as
// digits (a full-width digit is not a digit).

#include <string_view>

namespace corvane::detect::precise {

constexpr bool isAsciiDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}
constexpr bool isAsciiUpper(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z';
}
constexpr bool isAsciiLower(char16_t unit)
{
    return unit >= u'a' && unit <= u'z';
}
constexpr bool isAsciiLetter(char16_t unit)
{
    return isAsciiUpper(unit) || isAsciiLower(unit);
}
constexpr bool isAsciiAlnum(char16_t unit)
{
    return isAsciiLetter(unit) || isAsciiDigit(unit);
}

// The Luhn (mod 10) checksum of the ASCII digits of `text`, the other units skipped ("4111 1111
// 1111 1111" reads as its sixteen digits). False with fewer than two digits.
//
// **Example**: passesLuhn(u"4111111111111111") is true, passesLuhn(u"4111111111111112") false.
bool passesLuhn(std::u16string_view text);

// The ISO 13616 checksum of an IBAN in compact form (upper-case letters and digits only): moved
// four units to the back, letters read as 10 to 35, the number is 1 modulo 97. False for any other
// unit or fewer than five units.
//
// **Example**: passesIbanChecksum(u"GB82WEST12345698765432") is true.
bool passesIbanChecksum(std::u16string_view compact);

} // namespace corvane::detect::precise
