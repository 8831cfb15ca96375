/*
 * Checks that chromaticities, boxes and locations compare field by field, with floats matched
 * exactly and not within a tolerance, and that an error value keeps its content once its source is
 * gone. Copies are changed in one field at a time, so an equality that skips that field fails
 * here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "metadata/xmp/KmcErrorValue.h"
#include "metadata/xmp/KmcTypes.h"

using Kmc::Chromaticities;

TEST(KmcChromaticities, PresetsAndComparison) {
  const Chromaticities ap0 = Chromaticities::makeAcesAp0();
  const Chromaticities kwg = Chromaticities::makeKWG();
  const Chromaticities rec709 = Chromaticities::makeRec709Preset();
  EXPECT_TRUE(ap0 == Chromaticities::makeAcesAp0());
  EXPECT_FALSE(ap0 == kwg);
  EXPECT_EQ(ap0.blue.y, -0.0770f);
  EXPECT_EQ(ap0.white.x, 0.32168f);
  // BT.709 primaries, D65 like the wide gamut.
  EXPECT_EQ(rec709.red.x, 0.64f);
  EXPECT_EQ(rec709.red.y, 0.33f);
  EXPECT_EQ(rec709.green.x, 0.30f);
  EXPECT_EQ(rec709.green.y, 0.60f);
  EXPECT_EQ(rec709.blue.x, 0.15f);
  EXPECT_EQ(rec709.blue.y, 0.06f);
  EXPECT_EQ(rec709.white.x, kwg.white.x);
  EXPECT_EQ(rec709.white.y, kwg.white.y);
  EXPECT_FALSE(rec709 == kwg);

  Chromaticities changed = kwg;
  changed.white.y = 0.33f;
  EXPECT_FALSE(changed == kwg);
  Chromaticities withNan = kwg;
  withNan.blue.x = std::nanf("");
  // NaN is unequal to itself, so one NaN field makes the whole object unequal to itself. A
  // comparison of raw bytes or of addresses would answer true.
  EXPECT_FALSE(withNan == withNan);
}

TEST(KmcGeometry, BoxAndLocationEquality) {
  Kmc::Box box{{0, 0}, {1919, 1079}};
  Kmc::Box other = box;
  EXPECT_TRUE(box == other);
  other.max.y = 1080;
  EXPECT_FALSE(box == other);
  Kmc::Location here;
  here.x = 8.5f;
  here.y = 47.25f;
  Kmc::Location there = here;
  EXPECT_TRUE(here == there);
  there.z = std::nanf("");
  EXPECT_FALSE(there == there);
}

TEST(KmcErrorValue, CopyOutlivesSource) {
  Kmc::ErrorValue copy;
  {
    Kmc::ErrorValue source(7, "bad rate");
    source.isError = true;
    // The source dies with this block, so the copy must own its message text for the checks below.
    copy = Kmc::ErrorValue(source);
  }
  EXPECT_TRUE(copy.isError);
  EXPECT_EQ(copy.code, 7);
  EXPECT_EQ(copy.message, "bad rate");
}
