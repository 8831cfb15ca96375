/*
 * Pins down which fields of a DpxMetaData take part in comparison and which ones clear() resets.
 * The tests start from sample(), change a fresh copy and compare it with another fresh sample, so
 * no state passes between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "metadata/DpxMetaData.h"

namespace {

// Many arguments differ from what clear() leaves behind, which lets the clear test tell a kept
// field from a reset one.
DpxMetaData sample() {
  return DpxMetaData(0, TimecodeValue(10, 0, 0, 12, 2), 25.0f, 0x10000012u, 7u, keycode(2, 19, 12, 34, 5, 64), 4,
                     1, 2, "Project", "Reel", "Creator", 3, 100);
}

}  // namespace

TEST(DpxMetaData, EqualityFollowsEveryField) {
  EXPECT_TRUE(sample() == sample());
  EXPECT_FALSE(sample() != sample());

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each entry changes one field to a value that must break equality. The name changes differ from
  // the sample in letter case alone, so the comparison has to be case-sensitive.
  const std::function<void(DpxMetaData&)> unequal[] = {
      [](DpxMetaData& m) { m.transferType = 1; },
      [](DpxMetaData& m) { m.timecode.setValid(false); },
      [](DpxMetaData& m) { m.timecode.setRateType(3); },
      [nan](DpxMetaData& m) { m.frameRate = nan; },
      [](DpxMetaData& m) { m.timecodeBcd = 1; },
      [](DpxMetaData& m) { m.userBits = 1; },
      [](DpxMetaData& m) { m.edgeCode.setPrefix(13); },
      [](DpxMetaData& m) { m.keycodeType = 0; },
      [](DpxMetaData& m) { m.keycodeFormat = 0; },
      [](DpxMetaData& m) { m.keycodeStatus = 0; },
      [](DpxMetaData& m) { m.projectName = "project"; },
      [](DpxMetaData& m) { m.reelName = "REEL"; },
      [](DpxMetaData& m) { m.creatorName = "creator"; },
      [](DpxMetaData& m) { m.sequencePosition = 4; },
      [](DpxMetaData& m) { m.sequenceLength = 99; },
      [](DpxMetaData& m) { m.extraFlag = true; },
      [](DpxMetaData& m) { m.extraA[3] = 0.5; },
      [](DpxMetaData& m) { m.extraB[0] = std::nan(""); },
  };
  for (size_t i = 0; i < std::size(unequal); ++i) {
    DpxMetaData changed = sample();
    unequal[i](changed);
    // Both operators are checked, since != could disagree with == if the two were changed
    // separately.
    EXPECT_FALSE(changed == sample()) << "change " << i;
    EXPECT_TRUE(changed != sample()) << "change " << i;
  }

  // NaN never equals itself, so a record holding one differs even from itself. An identity
  // shortcut or a bytewise comparison would break this.
  DpxMetaData withNan = sample();
  withNan.extraA[1] = std::nan("");
  const DpxMetaData copy = withNan;
  EXPECT_TRUE(withNan != withNan);
  EXPECT_TRUE(withNan != copy);
}

TEST(DpxMetaData, SignedZeroAndEdgeCodeDisplayDetailsCompareEqual) {
  DpxMetaData a = sample();
  DpxMetaData b = sample();
  // 0.0 and -0.0 differ in their sign bit but compare equal as numbers, so the fields must be
  // compared by value.
  a.frameRate = 0.0f;
  b.frameRate = -0.0f;
  a.extraB[2] = 0.0;
  b.extraB[2] = -0.0;
  // The last keycode argument is 20 here and 64 in the sample; this, the perforations per frame
  // and the display format must not affect equality.
  b.edgeCode = keycode(2, 19, 12, 34, 5, 20);
  b.edgeCode.setPerfsPerFrame(3);
  b.edgeCode.setDisplayFormat(2);
  EXPECT_TRUE(a == b);
}

TEST(DpxMetaData, ClearResetsTimecodeEdgeCodeAndExtrasOnly) {
  DpxMetaData m = sample();
  m.timecode.setValid(false);
  m.transferType = 4;
  m.extraFlag = true;
  m.extraA[0] = m.extraB[3] = 1.5;
  m.clear();

  // One sum checks four fields at once; it is zero when all of them are, provided none is
  // negative.
  EXPECT_EQ(m.timecode.getHours() + m.timecode.getMinutes() + m.timecode.getSeconds() + m.timecode.getFrames(), 0);
  // Clearing gives rate type 1, whereas a default ImageMetaData starts with 0.
  EXPECT_EQ(m.timecode.getRateType(), 1);
  EXPECT_TRUE(m.timecode.isValid());
  EXPECT_EQ(m.edgeCode.getFilmId(), "??");
  EXPECT_EQ(m.edgeCode.getManufacturerCode(), 255);
  EXPECT_EQ(m.edgeCode.getFilmTypeCode(), 255);
  EXPECT_EQ(m.edgeCode.getPrefix() + m.edgeCode.getCount() + m.edgeCode.getPerfOffset(), 0);
  EXPECT_EQ(m.edgeCode.getPerfsPerKey(), 64);
  EXPECT_EQ(m.transferType, 0);
  EXPECT_FALSE(m.extraFlag);
  EXPECT_EQ(m.extraA[0] + m.extraB[3], 0.0);

  // From here on the fields must have survived clear(), so they are compared with a fresh sample
  // or its literal values.
  const DpxMetaData before = sample();
  EXPECT_EQ(m.frameRate, before.frameRate);
  EXPECT_EQ(m.timecodeBcd, before.timecodeBcd);
  EXPECT_EQ(m.userBits, before.userBits);
  EXPECT_EQ(m.keycodeType, 4);
  EXPECT_EQ(m.keycodeFormat, 1);
  EXPECT_EQ(m.keycodeStatus, 2);
  EXPECT_EQ(m.reelName, "Reel");
  EXPECT_EQ(m.projectName, "Project");
  EXPECT_EQ(m.creatorName, "Creator");
  EXPECT_EQ(m.sequencePosition, 3);
  EXPECT_EQ(m.sequenceLength, 100);
}
