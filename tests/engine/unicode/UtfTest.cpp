// UTF-8 <-> UTF-16: the browser-style decoder, the encoder and the code-point arithmetic under both.
// Decoder expectations are what TextDecoder('utf-8', { ignoreBOM: true }) gives.

#include "engine/detect/DetectTestSupport.h"
#include "engine/unicode/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

using namespace unicode;
using testing::printable;

// "c3a9" -> the bytes C3 A9.
std::string bytesOf(std::string_view hex)
{
    std::string bytes;
    // Two hex digits make one byte. Testing i + 1 against the size drops an odd last digit and
    // gives no bytes for an empty string, without an unsigned subtraction that could wrap.
    // std::stoi throws when a pair does not start with a hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

struct DecodeCase
{
    const char* name;
    std::string_view hex;
    std::u16string expected;
};

// The number of replacements depends on how far a sequence stays valid. E2 82 is a proper prefix,
// so with 41 after it the two bytes give one U+FFFD and then "A". In E0 80 80 the second byte is
// already out of range after E0, so each of the three bytes gets its own.
TEST(UtfTest, DecodesUtf8AsABrowserDoes)
{
    const DecodeCase cases[] = {
        { "ASCII", "616263", u"abc" },
        { "leading byte-order mark is kept", "efbbbf61", u"\uFEFFa" },
        { "two-byte sequence", "c3a9", u"\u00E9" },
        { "smallest three-byte sequence", "e0a080", u"\u0800" },
        { "four-byte sequence becomes a pair", "f09f9880", { 0xD83D, 0xDE00 } },
        { "U+10FFFF", "f48fbfbf", { 0xDBFF, 0xDFFF } },
        { "lone continuation byte", "80", u"\uFFFD" },
        { "overlong C0 80: two replacements", "c080", u"\uFFFD\uFFFD" },
        { "overlong E0 80 80: three replacements", "e08080", u"\uFFFD\uFFFD\uFFFD" },
        { "encoded surrogate ED A0 80: three replacements", "eda080", u"\uFFFD\uFFFD\uFFFD" },
        { "truncated sequence then ASCII: one replacement", "e28241", u"\uFFFDA" },
        { "truncated sequence at the end: one replacement", "f09f98", u"\uFFFD" },
        { "beyond U+10FFFF: four replacements", "f4908080", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
        { "F5 lead byte: four replacements", "f5808080", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
        { "FF byte", "ff41", u"\uFFFDA" },
        { "lead byte interrupted by a lead byte", "c3c3a9", u"\uFFFD\u00E9" },
        { "NUL stays", "610062", { u'a', 0, u'b' } },
        { "empty", "", u"" },
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(printable(decodeUtf8(bytesOf(c.hex))), printable(c.expected)) << c.name;
}

struct EncodeCase
{
    const char* name;
    std::u16string text;
    std::string_view hex;
};

// A surrogate without its partner is encoded as EF BF BD, which is U+FFFD, so such text does not
// survive a round trip.
TEST(UtfTest, EncodesWellFormedUtf8)
{
    const EncodeCase cases[] = {
        { "ASCII and BMP", u"a\u00E9\uFEFF", "61c3a9efbbbf" },
        { "last of each length", { 0x7F, 0x7FF, 0xFFFF }, "7fdfbfefbfbf" },
        { "pair", { 0xD83D, 0xDE00 }, "f09f9880" },
        { "U+10FFFF", { 0xDBFF, 0xDFFF }, "f48fbfbf" },
        { "lone high surrogate", { 0xD83D, u'x' }, "efbfbd78" },
        { "lone high surrogate at the end", { u'x', 0xD83D }, "78efbfbd" },
        { "lone low surrogate", { u'x', 0xDE00 }, "78efbfbd" },
        { "reversed pair", { 0xDE00, 0xD83D }, "efbfbdefbfbd" },
        { "empty", u"", "" },
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(encodeUtf8(c.text), bytesOf(c.hex)) << c.name;
}

TEST(UtfTest, CodePointsAndSurrogatePairsConvertBothWays)
{
    // The values sit on both sides of the one-unit limit: FFFF is the last single unit and 10000
    // the first pair. 1F600 less 10000 is F600, whose upper and lower ten bits, 3D and 200, give
    // D83D DE00.
    for (const char32_t cp : { 0x0u, 0xFFFFu, 0x10000u, 0x1F600u, 0x10FFFFu }) {
        std::u16string units;
        appendUtf16(units, cp);
        EXPECT_EQ(units.size(), cp < 0x10000 ? 1u : 2u) << unsigned(cp);
        // The string holds just this code point, so reading at 0 must consume all its units.
        const CodePoint read = codePointAt(units, 0);
        EXPECT_EQ(read.value, cp);
        EXPECT_EQ(read.units, units.size());
    }
    // A lone surrogate is one unit of its own value, wherever it stands.
    const std::u16string lone = { 0xDE00, 0xD83D };
    // Low before high forms no pair, though another surrogate follows.
    EXPECT_EQ(codePointAt(lone, 0).value, 0xDE00u);
    EXPECT_EQ(codePointAt(lone, 0).units, 1u);
    // Here a high surrogate is the last unit, with nothing after it to pair with.
    EXPECT_EQ(codePointAt(lone, 1).value, 0xD83Du);
    EXPECT_EQ(codePointAt(lone, 1).units, 1u);
}

} // namespace
} // namespace corvane
