/*
 * Checks the small helpers between raw header fields and the XMP values: unset tests, BCD digits,
 * frame rates, text forms, enum lookups and the library version text. The cases concentrate on
 * limits, such as values just beside the unset pattern, numbers that don't fit, and inputs with
 * missing parts. The tests share no data, so each can be read by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>

#include "metadata/HeaderSections.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/xmp/KmcEnumTable.h"
#include "metadata/xmp/KmcHeaderValues.h"
#include "metadata/xmp/KmcLibraryVersion.h"
#include "metadata/xmp/KmcTextForms.h"

namespace Kmc {

TEST(KmcHeaderValues, UnsetTests) {
  uint8_t bytes[32];
  std::memset(bytes, 0xFF, sizeof bytes);
  EXPECT_TRUE(isUnsetBytes(bytes, 32));
  // An empty range counts as unset, as it holds no byte other than 0xFF.
  EXPECT_TRUE(isUnsetBytes(bytes, 0));
  bytes[17] = 0xFE;
  EXPECT_FALSE(isUnsetBytes(bytes, 32));
  EXPECT_TRUE(isUnset8(uint8_t(0xFF)) && isUnset8(int8_t(-1)) && !isUnset8(uint8_t(0xFE)));
  EXPECT_TRUE(isUnset16(uint16_t(0xFFFF)) && isUnset16(int16_t(-1)) && !isUnset16(uint16_t(0x7FFF)));
  const uint32_t all = 0xFFFFFFFF;
  EXPECT_TRUE(isUnset32(all) && isUnset32(int32_t(-1)) && isUnset32(&all) && !isUnset32(0u));
  // 32 set bits in a 64-bit value are not unset, because the upper half is zero.
  EXPECT_TRUE(isUnset64(~uint64_t{0}) && isUnset64(int64_t(-1)) && !isUnset64(uint64_t{0xFFFFFFFF}));
  float quietNan;
  const uint32_t nanBits = 0x7FC00000;
  std::memcpy(&quietNan, &nanBits, 4);
  float allBits;
  std::memcpy(&allBits, &all, 4);
  // Here any of these NaN patterns is unset, not just the one with all bits set; infinity still
  // counts as a value.
  EXPECT_TRUE(isUnsetFloat(quietNan) && isUnsetFloat(allBits));
  EXPECT_FALSE(isUnsetFloat(0.0f) || isUnsetFloat(std::numeric_limits<float>::infinity()));
  const float xyz[3] = {1, 2, quietNan};
  // One unset component is enough to make the whole triple unset, and the pairs below follow the
  // same rule.
  EXPECT_TRUE(isUnsetFloat3(xyz));
  const float set3[3] = {1, 2, 3};
  EXPECT_FALSE(isUnsetFloat3(set3));
  const uint16_t pair16[2] = {1, 0xFFFF};
  const uint32_t pair32[2] = {0xFFFFFFFF, 1};
  const uint32_t setPair[2] = {1, 2};
  EXPECT_TRUE(isUnsetPair16(pair16) && isUnsetPair32(pair32));
  EXPECT_FALSE(isUnsetPair32(setPair));
}

TEST(KmcHeaderValues, BcdConversions) {
  EXPECT_EQ(bcd16ToDecimal(0x2019), 2019);
  // Digits above 9 are weighted like the others: 15 * 1000 + 15 * 100 + 15 * 10 + 15 = 16665.
  EXPECT_EQ(bcd16ToDecimal(0xFFFF), 16665);
  // Bits above the field's width are ignored, so just the low four digits, 5678, count.
  EXPECT_EQ(bcd16ToDecimal(0x12345678), 5678);
  EXPECT_EQ(bcd8ToDecimal(0x59), 59);
  EXPECT_EQ(bcd8ToDecimal(0x1FF), 165);
  EXPECT_EQ(decimalToBcd16(9999), 0x9999);
  EXPECT_EQ(decimalToBcd16(2019), 0x2019);
  EXPECT_EQ(decimalToBcd16(7), 0x0007);
  // A number that needs too many digits, or a negative one, gives all bits set, which is the unset
  // pattern of that width.
  EXPECT_EQ(decimalToBcd16(10000), 0xFFFF);
  EXPECT_EQ(decimalToBcd16(-1), 0xFFFF);
  EXPECT_EQ(decimalToBcd8(99), 0x99);
  EXPECT_EQ(decimalToBcd8(5), 0x05);
  EXPECT_EQ(decimalToBcd8(100), 0xFF);
  EXPECT_EQ(decimalToBcd8(-3), 0xFF);
}

TEST(KmcHeaderValues, FrameRatesBothWays) {
  const struct {
    Rational rate;
    int32_t thousandths;
  } rates[] = {{Rational(24000, 1001), 23976}, {Rational(30000, 1001), 29970}, {Rational(48000, 1001), 47952},
               {Rational(60000, 1001), 59940}, {Rational(90000, 1001), 89910}, {Rational(120000, 1001), 119880},
               {Rational(25000, 1000), 25000}, {Rational(50000, 1000), 50000}, {Rational(25, 1), 25000}};
  for (const auto& r : rates) {
    SCOPED_TRACE(r.thousandths);
    EXPECT_EQ(thousandthsFromFrameRate(r.rate), r.thousandths);
    const Rational back = frameRateFromThousandths(r.thousandths);
    // The quotients are compared because the way back may choose other terms: 25000/1000 and 25/1
    // share the value 25000.
    EXPECT_EQ(double(back.n) / back.d, double(r.rate.n) / r.rate.d);
  }
  // Rates without an accepted form give -1. Among them, 3000000/1 would need 3000000000
  // thousandths, more than an int32_t holds, and 1/0 has no value at all.
  for (const Rational& none : {Rational(25000, 1001), Rational(24999, 1001), Rational(25, 2), Rational(-25, 1),
                               Rational(3000000, 1), Rational(1, 0)})
    EXPECT_EQ(thousandthsFromFrameRate(none), -1) << none.n << "/" << none.d;
  // Values close to a 1001-based rate snap to it: 23974, two below 23976, still becomes
  // 24000/1001, but 23973 stays a fraction over 1000.
  EXPECT_TRUE(frameRateFromThousandths(23974) == Rational(24000, 1001));
  EXPECT_TRUE(frameRateFromThousandths(23973) == Rational(23973, 1000));
  EXPECT_TRUE(frameRateFromThousandths(88910) == Rational(88910, 1000));
}

TEST(KmcTextForms, TimecodeAndTimezoneTexts) {
  const struct {
    uint32_t bcd;
    uint32_t timeBase;
    const char* text;
  } timecodes[] = {{0x01020304, 0x80000000, "01:02:03;04"}, {0x10000000, 25000, "10:00:00:00"},
                   {0xFFFFFFFF, 0, "1515:1515:1515:1515"}};
  for (const auto& t : timecodes) {
    std::ostringstream out;
    TimecodeRecord record;
    record.words[0] = t.bcd;
    record.words[2] = t.timeBase;
    writeTimecode(out, record);
    // The top bit of the third word selects ';' before the frames. Each BCD digit is printed as a
    // decimal number, so the byte 0xFF appears as "1515".
    EXPECT_EQ(out.str(), t.text);
  }
  const struct {
    TimezoneFields fields;
    const char* text;
  } zones[] = {{{0, 0, 0, 0}, "UTC +0:+0"},
               {{1, 0, 1, 0}, "UTC +1:+0(plus +1:+0 DST)"},
               {{-5, 30, 0, 0}, "UTC -5:+30"},
               {{10, 0, 0, 30}, "UTC +10:+0(plus +0:+30 DST)"}};
  for (const auto& z : zones) {
    std::ostringstream out;
    // The odd stream state shows that the writer sets its own: 30 must come out as "+30" and not
    // as hex "1e". The daylight part appears as soon as either of its fields is nonzero.
    out << std::hex << std::setfill('*');
    writeTimezone(out, z.fields);
    EXPECT_EQ(out.str(), z.text);
    out << 26 << ' ' << std::setw(3) << 1;
    EXPECT_EQ(out.str(), std::string(z.text) + "1a **1") << "the stream's flags and fill are restored";
  }
}

TEST(KmcTextForms, DatesFieldsAndTokens) {
  // The BCD bytes run from the smallest unit up: day, month, the two year halves low first, then
  // frames, seconds, minutes and hours.
  const uint8_t dateTime[8] = {0x04, 0x05, 0x19, 0x20, 0x12, 0x03, 0x07, 0x09};
  const DateTimeFields fields = decodeBcdDateTime(dateTime);
  EXPECT_EQ(fields.frames, 12);
  std::ostringstream out;
  writeDateTime(out, fields);
  EXPECT_EQ(out.str(), "2019:05:04 09:07:03");

  const uint8_t unset[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(fixedFieldText(unset, 4).has_value());
  EXPECT_FALSE(fixedFieldText(unset, 0).has_value());
  const uint8_t leadingFF[4] = {0xFF, 'A', 0, 'B'};
  // A first byte of 0xFF doesn't make the field unset, and the text ends at the zero byte. The
  // literal is split so that the 'A' isn't read as part of the hex escape.
  EXPECT_EQ(fixedFieldText(leadingFF, 4).value(), "\xFF" "A");
  const uint8_t full[4] = {'A', 'B', 'C', 'D'};
  // A field filled to its end has no terminator, so its length must bound the text.
  EXPECT_EQ(fixedFieldText(full, 4).value(), "ABCD");
  EXPECT_EQ(bytesToHexText(leadingFF, 4), "FF410042");

  EXPECT_EQ(splitTokens("  a \tbb  c ", " \t"), (std::vector<std::string>{"a", "bb", "c"}));
  EXPECT_TRUE(splitTokens(" \t ", " \t").empty());
  EXPECT_EQ(replaceBlanks("VESTA Tiko JZ"), "VESTA_Tiko_JZ");
  // The parts are make, serial number and firmware, and the model SIM2 is found inside the
  // firmware text. With two parts just the make is filled in, and without a separator even that
  // stays empty.
  const RecorderInfo sim = parseRecorderType("Codex Digital;1234;5.SIM2.0");
  EXPECT_EQ(sim.make + "|" + sim.model + "|" + sim.serialNumber + "|" + sim.firmwareVersion,
            "Codex Digital|SIM2|1234|5.SIM2.0");
  const RecorderInfo bare = parseRecorderType("Codex Digital;1234");
  EXPECT_EQ(bare.make + "|" + bare.model + "|" + bare.serialNumber, "Codex Digital||");
  EXPECT_EQ(parseRecorderType("Codex Digital").make, "");
}

TEST(KmcTypes, CameraPositionIsWrittenTruncatedIntoTheVfxSection) {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  Vec3{1.9f, -1.9f, 0.5f}.writeHeaderPosition(KovaRawMeta::sectionOf<KovaRawMeta::VfxInformation>(header));
  // Conversion truncates toward zero, so -1.9 becomes -1, where rounding down would give -2.
  EXPECT_EQ(int32_t(header.u32(1100)), 1);
  EXPECT_EQ(int32_t(header.u32(1104)), -1);
  EXPECT_EQ(int32_t(header.u32(1108)), 0);
  // The words on either side must keep their 0xFF bytes, which proves that the write covers just
  // the three coordinates.
  EXPECT_EQ(header.u32(1096), 0xFFFFFFFFu);
  EXPECT_EQ(header.u32(1112), 0xFFFFFFFFu);
}

TEST(KmcEnumTable, InvalidValueMessagesListTheValidTextsSorted) {
  EXPECT_EQ(invalidValueMessage("x", {}, "thing"), "The string value `x' is not in the (empty) list of valid thing values");
  EXPECT_EQ(invalidValueMessage("x", {"a"}, "thing"), "The string value `x' is not equal to the sole valid thing value, `a'");
  std::vector<std::string> messages;
  // An arbitrary start value that shows a failed lookup leaves its output alone.
  uint32_t value = 77;
  EXPECT_FALSE(EnumTables::ldsLagType().lookupValue("LINEAR", value, "LDS lag type", messages));
  EXPECT_FALSE(EnumTables::colorOrder().lookupValue("gbrg", value, "color order", messages));
  EXPECT_EQ(value, 77u);
  // Each failed lookup appends one message, and the wording depends on the number of valid texts:
  // two are joined by "either", more by "any". The color order lookup is case-sensitive, so "gbrg"
  // doesn't match "GBRG".
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "The string value `LINEAR' is not equal to either of the valid values (`CONSTANT'`NONE') for "
                          "LDS lag type",
                          "The string value `gbrg' is not equal to any of the valid values (`BGGR'`GBRG'`GRBG'`RGGB') "
                          "for color order"}));
  EXPECT_TRUE(EnumTables::masterSlave().lookupValue("SLAVE", value, "Multi-camera mode", messages));
  EXPECT_EQ(value, 2u);
  // "Slave" is accepted as a second spelling, but the way back from 2 gives "SLAVE". A value
  // without an entry gives a null pointer.
  EXPECT_TRUE(EnumTables::masterSlave().lookupValue("Slave", value, "Multi-camera mode", messages));
  EXPECT_EQ(*EnumTables::masterSlave().textOf(2), "SLAVE");
  EXPECT_EQ(EnumTables::masterSlave().textOf(3), nullptr);
}

TEST(KmcLibraryVersion, TextIsBuiltFromTheNumbersAndReleased) {
  LibraryVersion version;
  ASSERT_NE(version.text, nullptr);
  EXPECT_EQ(std::string(version.text), std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                                           std::to_string(version.patch) + "b" + version.suffix + " 1 lumora ");
  version.releaseText();
  EXPECT_EQ(version.text, nullptr);
  // Releasing again must work with the text already null.
  version.releaseText();
}

}  // namespace Kmc
