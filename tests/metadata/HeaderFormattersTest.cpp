/*
 * Checks the conversions between raw header values and display text, and the tests that tell a
 * stored value from an unset one. The common rule is that a number with all bits set is unset and
 * prints as "--", while the hex formatters show such bits as they are. The float cases are built
 * from and compared as bit patterns, because NaN values can't be told apart with ==.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "metadata/HeaderFormatters.h"

namespace KovaRawMeta {

namespace {

// Copies the bits instead of converting the number, so 0x3F800000 becomes 1.0f and a NaN pattern
// can be chosen exactly.
float fromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// This pattern is a NaN, so code looking for it must compare bits; == would be false even against
// itself.
const float kUnsetFloat = fromBits(0xFFFFFFFFu);

}  // namespace

TEST(HeaderFormatters, NumbersAndTheUnsetRule) {
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {uint8ToText(0), "0"},
      {uint8ToText(254), "254"},
      {uint8ToText(255), "--"},
      {uint16ToText(65534), "65534"},
      {uint16ToText(0xFFFF), "--"},
      {uint32ToText(4096), "4096"},
      {uint32ToText(0xFFFFFFFEu), "4294967294"},
      {uint32ToText(0xFFFFFFFFu), "--"},
      {offsetToText(7), "7"},
      {offsetToText(0xFFFFFFFFu), "--"},
      {thousandthsToText(1500), "1.500"},
      {thousandthsToText(0x80000000u), "2147483.648"},
      {thousandthsToText(0xFFFFFFFFu), "--"},
      {floatToText(1.5f), "1.500000"},
      {floatToText(kUnsetFloat), "--"},
      {floatToText(fromBits(0x7FC00000u)), "nan"},
      {floatToText(fromBits(0xFFFFFFFEu)), "-nan"},
      {floatToTextFormat(2.25f, "%3.0f"), "  2"},
      {floatToTextFormat(kUnsetFloat, "%3.0f"), "--"},
      {floatToTextWithPrecision(3.14159f, 8, 2), "    3.14"},
      {floatToTextWithPrecision(-12345.5f, 3, 1), "-12345.5"},
      {floatToTextWithPrecision(kUnsetFloat, 8, 2), "--"},
      {fourCharCodeToText(0x4109807Fu), "A??\x7F"},
      {fourCharCodeToText(0x4B4F5641u), "KOVA"},
      {fourCharCodeToText(0xFFFFFFFFu), "--"},
      {timecodeToDigits(0x01020304u), "1234"},
      {timecodeToDigits(0x23595924u), "23595924"},
  };
  // Near misses show how narrow the unset rule is: 0xFFFFFFFE is still a number, and other NaN
  // patterns print as "nan" or "-nan". Thousandths are unsigned, so 0x80000000 gives 2147483.648.
  // In 0x4109807F the tab and the byte 0x80 turn into '?', while 0x7F stays. Timecode bytes lose
  // their leading zero, which makes 0x01020304 "1234".
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);

  const float triple[3] = {1.0f, 0.333333f, 1e-7f};
  EXPECT_EQ(vector3ToText(triple), "1 / 0.333333 / 1e-07");
  const float unset[3] = {kUnsetFloat, kUnsetFloat, kUnsetFloat};
  EXPECT_EQ(vector3ToText(unset), "--");
  // A vector is unset just when all three components are; a partly unset one prints its NaN
  // components as numbers.
  const float partly[3] = {kUnsetFloat, 0.0f, kUnsetFloat};
  EXPECT_EQ(vector3ToText(partly), "-nan / 0 / -nan");
}

TEST(HeaderFormatters, HexTextsListStoredBytes) {
  EXPECT_EQ(hexText8(0x0A), "0A");
  // Bytes appear in little-endian storage order, so 0x1234 lists 34 first, and 1.0f, which is
  // 0x3F800000, ends in 3F.
  EXPECT_EQ(hexText16(0x1234), "34.12");
  EXPECT_EQ(hexText32(0x12345678u), "78.56.34.12");
  EXPECT_EQ(hexText32(0xFFFFFFFFu), "FF.FF.FF.FF");
  EXPECT_EQ(hexTextFloat(1.0f), "00.00.80.3F");
  const uint8_t bytes[] = {0x4B, 0x00, 0xFF};
  EXPECT_EQ(hexBytesText(bytes, 3), "4B.00.FF");
  EXPECT_EQ(hexBytesText(bytes, 0), "");
}

TEST(HeaderFormatters, TextsToCodes) {
  EXPECT_EQ(fourCharCodeFromText("--"), 0xFFFFFFFFu);
  EXPECT_EQ(fourCharCodeFromText("-"), 0xFFFFFFFFu);
  EXPECT_EQ(fourCharCodeFromText(""), 0xFFFFFFFFu);
  EXPECT_EQ(fourCharCodeFromText("KOVA and more"), 0x4B4F5641u);
  // A lone "-" means unset, but "-x" is text: 2D 78, filled up to four characters with '?' (3F).
  EXPECT_EQ(fourCharCodeFromText("-x"), 0x2D783F3Fu);
  EXPECT_EQ(fourCharCodeFromText(std::string("a\tb\x80", 4)), 0x613F623Fu);
  EXPECT_EQ(charCodeFromText("--"), 0xFFFFFFFFu);
  EXPECT_EQ(charCodeFromText("Zed"), 0x5Au);
  EXPECT_EQ(charCodeFromText("\x01"), 0x3Fu);
  // Unlike the integer code, this conversion keeps the byte 0x80 and fills missing characters with
  // zero: 3F 80 00 00 is 1.0f.
  EXPECT_EQ(bitsOf(fourCharCodeTextToFloat("?\x80\0\0")), 0x3F800000u);
  EXPECT_EQ(bitsOf(fourCharCodeTextToFloat("AB")), 0x41420000u);
  EXPECT_EQ(printableChar('~'), '~');
  EXPECT_EQ(printableChar('\x1F'), '?');

  int h = -1, m = -1, s = -1, f = -1;
  // With one null target nothing is written, so h keeps its -1.
  timecodeToFields(0x10203040u, &h, &m, &s, nullptr);
  EXPECT_EQ(h, -1);
  timecodeToFields(0x1020304Au, &h, &m, &s, &f);
  // Digits aren't checked for range: the frame byte 0x4A gives 4 * 10 + 10 = 50.
  EXPECT_EQ(std::vector<int>({h, m, s, f}), std::vector<int>({10, 20, 30, 50}));
}

TEST(HeaderFormatters, ValidityTests) {
  EXPECT_FALSE(isValidU8(0xFF));
  EXPECT_TRUE(isValidU8(0xFE));
  EXPECT_FALSE(isValidU16(0xFFFF));
  EXPECT_FALSE(isValidU32(0xFFFFFFFFu));
  EXPECT_FALSE(isValidI32(-1));
  EXPECT_TRUE(isValidI32(-2));
  EXPECT_FALSE(isValidFloat(kUnsetFloat));
  EXPECT_TRUE(isValidFloat(std::numeric_limits<float>::quiet_NaN()));
  double unsetDouble;
  std::memset(&unsetDouble, 0xFF, 8);
  EXPECT_FALSE(isValidDouble(unsetDouble));
  // Widening the unset float moves its bits to the top of the mantissa and leaves the low ones
  // zero, so the double no longer has all bits set.
  EXPECT_TRUE(isValidDouble(static_cast<double>(kUnsetFloat)));

  uint8_t field[32];
  std::memset(field, 0x00, sizeof field);
  // hasData rejects a field of zeros as well as one of 0xFF, while isValidBytes accepts zeros.
  // Both give false for length 0.
  EXPECT_FALSE(hasData(field, 32));
  EXPECT_TRUE(isValidBytes(field, 12));
  field[7] = 0x20;
  EXPECT_TRUE(hasData(field, 32));
  EXPECT_FALSE(hasData(field, 0));
  EXPECT_FALSE(hasData(field, -3));
  std::memset(field, 0xFF, sizeof field);
  EXPECT_FALSE(isValidBytes(field, 12));
  EXPECT_FALSE(hasData(field, 32));
  EXPECT_FALSE(isValidBytes(field, 0));

  const uint8_t text[] = {'a', 'b', 0xFF, 'c'};
  // The length ends at the first 0xFF, here index 2, or at the given size; a negative size comes
  // back unchanged.
  EXPECT_EQ(validTextLength(text, 4), 2);
  EXPECT_EQ(validTextLength(text, 1), 1);
  EXPECT_EQ(validTextLength(text, 0), 0);
  EXPECT_EQ(validTextLength(text, -5), -5);

  EXPECT_TRUE(isNear(1.0f, 1.05f, 0.1f));
  EXPECT_FALSE(isNear(1.0f, 1.1f, 0.1f));
  // 0.5 is exact in binary, so this shows that a difference equal to the tolerance is not near.
  EXPECT_FALSE(isNear(0.0f, 0.5f, 0.5f));
}

TEST(HeaderFormatters, PrintfHelpers) {
  EXPECT_EQ(formatString("%s-%04d", "x", 7), "x-0007");
  // The zero character ends the text early, so the "b" after it is lost.
  EXPECT_EQ(formatString("a%cb", 0), "a");
  char* buffer = nullptr;
  // The returned length excludes the terminator, and the caller must release the buffer with
  // free().
  EXPECT_EQ(formatToBuffer(&buffer, "%d apples", 12), 9);
  ASSERT_NE(buffer, nullptr);
  EXPECT_STREQ(buffer, "12 apples");
  std::free(buffer);
}

}  // namespace KovaRawMeta
