/*
 * Checks the defaults, comparison, reset and text dump of ImageMetaData. The dump is searched for
 * whole lines with their line breaks, so a longer value fails, and a search spanning several lines
 * also fixes their order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "metadata/ImageMetaData.h"
#include "metadata/KovaFileHeaderV3.h"

TEST(ImageMetaData, DefaultRecord) {
  const ImageMetaData record;
  const std::string dump = record.toDumpText();
  EXPECT_NE(dump.find("Time Code = 00:00:00.00\n"), std::string::npos);
  EXPECT_NE(dump.find("Keykode = ?? 00 0000-0000+00\n"), std::string::npos);
  EXPECT_NE(dump.find("Keykode Type = 255\n"), std::string::npos);
  // Fifteen characters cover the label and its separator, which proves that the dump begins with
  // the project name.
  EXPECT_EQ(dump.substr(0, 15), "Project name = ");
  EXPECT_NE(dump.find("Frame rate = 0.000\nTime Code BCD = 0\nUser bits = 0\n"), std::string::npos);
  EXPECT_NE(dump.find("Pos in sequence = 0/0\n"), std::string::npos);
  EXPECT_EQ(record.getKeycodeType(), 255);
  EXPECT_EQ(record.getTimecode().getRateType(), 0);
  EXPECT_TRUE(record.getTimecode().isValid());
  EXPECT_EQ(ImageMetaData::userDataSize(), 262144);
}

TEST(ImageMetaData, Equality) {
  EXPECT_EQ(ImageMetaData(), ImageMetaData());
  EXPECT_NE(ImageMetaData("a", "", "", ""), ImageMetaData());
  ImageMetaData nan;
  // A NaN frame rate makes even an exact copy unequal, so the fields must be compared as numbers
  // and not as bytes.
  nan.setFrameRate(NAN);
  const ImageMetaData copy(nan);
  EXPECT_NE(nan, copy);
  ImageMetaData flagged;
  flagged.setExtraFlag(true);
  EXPECT_NE(flagged, ImageMetaData());
}

TEST(ImageMetaData, ResetKeepsLeadingTexts) {
  ImageMetaData record("1", "2", "3", "4");
  record.setProjectName("p");
  record.setTimecode(TimecodeValue(10, 0, 0, 12, 2));
  record.setTimecodeBcd(0x10000012);
  record.setKeycode(keycode(2, 19, 1, 2, 3, 64), 4, 5);
  record.setSequence(7, 9);
  record.setExtraFactors(2, 3);
  ImageMetaData& self = record;
  // Self-assignment must leave the record intact; the name and the keycode status are read back
  // before the reset would hide a loss.
  record = self;
  EXPECT_EQ(record.getProjectName(), "p");
  EXPECT_EQ(record.getKeycodeStatus(), 5);
  record.reset();
  // Comparing with a newly built record covers every field that equality looks at, so the project
  // name, timecode, keycode, sequence and factors must all be back at their defaults.
  EXPECT_EQ(record, ImageMetaData("1", "2", "3", "4"));
  std::string t1, t2, t3, t4;
  record.getLeadingTexts(t1, t2, t3, t4);
  EXPECT_EQ(t1 + t2 + t3 + t4, "1234");
}

TEST(ImageMetaData, FullConstructorAndDump) {
  const ImageMetaData record("f.dpx", "proj", "reel", "scene", "take", "job", "me", TimecodeValue(1, 2, 3, 4, 1),
                             24.0f, 0x01020304, 0x12345678, keycode(2, 19, 123456, 7890, 12, 64), 4, 1, 2);
  const std::string dump = record.toDumpText();
  // The dump prints the BCD word as a plain decimal number: 0x01020304 is 16909060.
  EXPECT_NE(dump.find("Reel name = reel\n"), std::string::npos);
  EXPECT_NE(dump.find("Time Code = 01:02:03.04\nFrame rate = 24.000\nTime Code BCD = 16909060\n"), std::string::npos);
  // The six-digit prefix 123456 is split after two digits, giving "12 3456"; the count 7890 and
  // the offset 12 follow.
  EXPECT_NE(dump.find("Keykode = EJ 12 3456-7890+12\n"), std::string::npos);
  // The constructor takes no factors, so this one must start at 1.0.
  EXPECT_EQ(record.getExtraFactorA(), 1.0);
  EXPECT_EQ(sizeof(KovaRawMeta::KovaFileHeaderV3), 4096u);
}
