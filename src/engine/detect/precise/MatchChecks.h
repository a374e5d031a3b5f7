#pragma once

// The checks that Precise Detection applies to a catalogue row's matches before they are reported.
// Each answers one question, "is this match a look-alike that cannot be what its row names?", from
// the matched text and the units around it; a match any check of its row answers yes to is dropped.
//
// Invariants:
// - pure functions of the scanned text and the match's span; nothing is kept between calls;
// - a check errs towards keeping: what it drops is shaped so that a real item of that kind has
//   (practically) no chance of looking like it. The figures given per check are for the random
//   values a real key or token is made of;
// - `checksForRow` names, per catalogue row (numbered from 1), the checks that row runs; a row
//   without checks keeps every match.

#include <cstdint>
#include <span>
#include <string_view>

namespace corvane::detect::precise {

// One match of a row: the whole scanned text and the match's span [start, end) in it.
struct MatchView
{
    std::u16string_view text;
    uint32_t start = 0;
    uint32_t end = 0;

    std::u16string_view matched() const { return text.substr(start, end - start); }
};

using Check = bool (*)(const MatchView&);

// Card numbers (row 26): the check digit of every issued card number makes its digits pass Luhn;
// nine in ten digit strings of the row's shapes fail it.
bool failsLuhn(const MatchView& match);

// Social-security numbers (row 25): areas 000, 666 and 900 to 999, group 00 and serial 0000 have
// never been issued, so a number made of them is not one.
bool isUnissuedSsn(const MatchView& match);
// Row 25 also matches five digits, a separator and four digits (the ZIP+4 code "02110-1301" of a
// common licence's postal address) and three and six; a written SSN is grouped 3-2-4 (with both
// separators, the same one twice) or not grouped at all.
bool isNotSsnShaped(const MatchView& match);

// Forty-unit "secrets" (row 4). A real secret access key is 40 random base64 units.
// A hex digest (a git commit id, a SHA-1): forty hexadecimal digits of one letter case. A random
// key is that with a chance of (16/64)^40.
bool isHexDigest(const MatchView& match);
// Forty times one unit ("====...", "////..."): a ruler line, not a key.
bool isRunOfOneUnit(const MatchView& match);
// A path of names ("src/engine/detect/precise/MatchChecks"): at least two slashes, no plus or
// equals sign, and every segment all lower case and digits or made of pronounceable word pieces.
// Not one in a million random keys reads so.
bool isPathOfNames(const MatchView& match);
// The character mix and entropy of ordinary text: letters of one case only (a random key has both
// cases with a chance of 1 - 2 * (38/64)^40), under 3.5 bits of entropy per unit (a random key has
// 4.1 or more), or mostly pronounceable word pieces, four fifths of its units or more, with three
// digits at most ("changeExtendedVectorElementTypeToInteger"; 6 in a million random keys).
bool looksLikeOrdinaryText(const MatchView& match);

// Vendor prefixes (rows 1 to 3 and 5 to 9): a key's prefix starts the key, so a prefix after a
// letter or digit ("task-manager-...", "disk-...") is the inside of a longer word.
bool prefixInsideWord(const MatchView& match);
// Fixed-length keys (rows 3, 5, 6 and 9): a letter or digit right after the match means the run is
// longer than any key of that kind.
bool runsOnPastKey(const MatchView& match);

// Password and secret assignments (rows 17 and 18): the keyword is the match's first letters (and
// digits and underscores), the value what follows the separator (quotes, colons, white space, one
// equals sign).
// A C++ access section or scope: `private:` with the value on a later line (the next member's
// type), or `Private::` (a qualified name).
bool isAccessSectionOrScope(const MatchView& match);
// A value that refers to another value instead of holding one: a make or shell variable or call
// (`PWD:=$(strip ...)`, `passwd=$(getent ...)`, `${PASS}`), a printf or template field (`%s`,
// `%a`, `{{ password }}`), an expression or a call in code (`(SSL_ERROR_BASE`,
// `gnome_keyring_memory_strdup(value)`).
bool isReference(const MatchView& match);
// A placeholder: a value in angle, square or curly brackets (`<keystore-password>`), one unit
// repeated (`********`), or a word that names the field instead of filling it (`PASSWORD`,
// `your_password`, `secret`, `changeme`).
bool isPlaceholder(const MatchView& match);
// The working directory (`PWD: '/Users/name'`, `OLDPWD=/home/user`): the pwd keyword with a path.
bool isWorkingDirectory(const MatchView& match);
// The sudoers tag `NOPASSWD:` before a command (`NOPASSWD: /bin/systemctl`): no password at all.
bool isSudoersTag(const MatchView& match);

// Phone numbers (rows 21 and 22) take their digits out of longer runs. A US number with a letter
// or digit right after it, or a letter or a digit other than a country code 1 right before it
// (inside a hex digest, a longer number, "ph2125551234x") is part of something longer.
bool phoneInsideLongerRun(const MatchView& match);
// An international number needs seven digits or more (the shortest numbers in use have seven);
// "+14" of "C++14" and a sign before a count ("+2") are no phone numbers, nor is a plus sign
// after a letter, digit or another plus sign.
bool isNotInternationalNumber(const MatchView& match);

// The checks of the catalogue row numbered `rowNumber` (from 1); empty for a row without any.
std::span<const Check> checksForRow(size_t rowNumber);

} // namespace corvane::detect::precise
