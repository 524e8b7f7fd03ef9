// The helpers every layer shares.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vx7/base/hex_dump.h"
#include "vx7/base/little_endian.h"
#include "vx7/base/utf.h"
#include "vx7/base/version_text.h"

namespace vx7 {
namespace {

// Checks the byte, hex, version and text helpers in process against literal results, with no mouse
// or file involved. Each test calls a helper directly, so a failure points at that helper and not
// at a layer above it. The cases lean on edges: fields beside foreign bytes, a last line that is
// not full, empty input, the largest number and broken text. Where a helper can refuse its input,
// the test also checks what was in the output before the call.
TEST(LittleEndian, FieldsAreLowByteFirstAtTheirOffsetAndTouchNothingElse)
{
    std::array<std::uint8_t, 8> bytes{};
    // The filler shows a stray write: the 16-bit field takes bytes 1 and 2, the 32-bit one bytes 3
    // to 6, so bytes 0 and 7 must stay 0xEE. Both offsets are odd, so alignment must not matter.
    bytes.fill(0xEE);
    PutLe16(bytes, 1, 0xB00C);
    PutLe32(bytes, 3, 0x12345678);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0xEE, 0x0C, 0xB0, 0x78, 0x56, 0x34, 0x12, 0xEE}));
    EXPECT_EQ(GetLe16(bytes, 1), 0xB00C);
    EXPECT_EQ(GetLe32(bytes, 3), 0x12345678u);
    // The top bit is data, not a sign.
    const std::array<std::uint8_t, 4> high{0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(GetLe16(high, 0), 0xFFFF);
    EXPECT_EQ(GetLe32(high, 0), 0xFFFFFFFFu);
}

TEST(HexDump, SixteenBytesALineLowercaseWithASpaceBetween)
{
    // 35 bytes make two full lines and a rest of three.
    std::vector<std::uint8_t> bytes(35);
    // The cast wraps: 17 * 15 is 255 (ff), 18 * 15 is 270 and becomes 0e.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 15);
    EXPECT_EQ(HexBytes(std::span(bytes).first(3)), "00 0f 1e");
    // A short last line ends in a newline too, while HexBytes adds none.
    EXPECT_EQ(HexDump(bytes),
              "00 0f 1e 2d 3c 4b 5a 69 78 87 96 a5 b4 c3 d2 e1\n"
              "f0 ff 0e 1d 2c 3b 4a 59 68 77 86 95 a4 b3 c2 d1\n"
              "e0 ef fe\n");
    EXPECT_EQ(HexDump({}), "");
    EXPECT_EQ(HexBytes({}), "");
}

TEST(VersionText, HundredthsWithTwoDecimalsWithAndWithoutV)
{
    struct Case {
        std::uint16_t number;
        const char* text;
    };
    // 109 is 1 and 09 hundredths, so the padding zero matters; 65535 is the largest number the
    // type holds.
    for (const Case& c : {Case{109, "1.09"}, Case{0, "0.00"}, Case{10, "0.10"}, Case{1234, "12.34"},
                          Case{65535, "655.35"}}) {
        EXPECT_EQ(VersionText(c.number), c.text);
        EXPECT_EQ(LabelledVersionText(c.number), std::string("V") + c.text);
    }
    EXPECT_STREQ(kNoVersionText, "-.--");
}

TEST(Utf, WellFormedTextRoundTrips)
{
    for (const std::u16string& text :
         {std::u16string(), std::u16string(u"Default Profile"), std::u16string(u"M\u00e4us \u20ac"),
          std::u16string(u"\U0001F600 \U0010FFFF")}) {
        std::string utf8;
        ASSERT_TRUE(Utf16ToUtf8(text, utf8));
        EXPECT_EQ(Utf16ToUtf8Lossy(text), utf8);
        std::u16string back;
        ASSERT_TRUE(Utf8ToUtf16(utf8, back));
        EXPECT_EQ(back, text);
    }
    std::string utf8;
    // A round trip alone would pass if both directions shared a mistake, so this one is pinned to
    // fixed bytes.
    ASSERT_TRUE(Utf16ToUtf8(u"\u00e9\U0001F600", utf8));
    EXPECT_EQ(utf8, "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Utf, IllFormedTextIsRefusedLeavingTheOutputAlone)
{
    // A high surrogate before an ordinary letter, a low one alone, and a high one at the very end.
    for (const std::u16string& text :
         {std::u16string(u"a\xD800z"), std::u16string(u"\xDC00"), std::u16string(u"z\xD83D")}) {
        std::string out = "kept";
        EXPECT_FALSE(Utf16ToUtf8(text, out));
        EXPECT_EQ(out, "kept");
    }
    // Each lone surrogate turns into U+FFFD (EF BF BD), and the letters around it survive.
    EXPECT_EQ(Utf16ToUtf8Lossy(u"a\xD800z\xDC00"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");

    for (const char* text : {
             "\x80",              // continuation without a lead
             "\xC3",              // cut short
             "\xE2\x82",          // cut short
             "\xC0\xAF",          // overlong '/'
             "\xE0\x80\xAF",      // overlong '/'
             "\xED\xA0\x80",      // a surrogate
             "\xF4\x90\x80\x80",  // past U+10FFFF
             "\xFF",              // never a lead
             "a\xC3(",            // bad continuation
         }) {
        // The last case begins with a good "a", so a converter that wrote as it went would spoil
        // this text.
        std::u16string out = u"kept";
        EXPECT_FALSE(Utf8ToUtf16(text, out)) << text;
        EXPECT_EQ(out, u"kept");
    }
}

}  // namespace
}  // namespace vx7
