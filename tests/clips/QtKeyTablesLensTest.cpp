/*
 * Checks the rows built from a frame record: lens values, tilt and roll, and the timecode group.
 * Camera flag and layout version decide which record offsets a lens value is read from, so the
 * tests change those two over one prepared record and compare the shown texts. Further tests cover
 * the verbose hexadecimal forms and the fallback to the converter's plain rows when dynamic
 * metadata is off.
 */
#include <gtest/gtest.h>

#include "QtHeaderTestClip.h"
#include "metadata/HeaderText.h"

namespace QtKeyTablesLensTests {

using QtTests::HeaderTestClip;

namespace {

constexpr const char* kLens = "Lens Information";

// A clip whose record holds focus 3 m, focal length 50 mm, iris 2.8 in both
// layouts and the lag bytes 1, 2, 3, 4 at 200-203.
HeaderTestClip lensClip(bool korin, int version) {
  HeaderTestClip clip;
  if (korin) clip.setKorin();
  clip.source.useDynamicMetadata = true;
  clip.source.dynamicMetadataVersion = version;
  // Korin clips, and other clips from version 2 on in these tests, read focus, focal length and
  // iris from 176, 180 and 184: 3000 shows as 3.000, 50000 as 50.000, and the linear iris as the
  // plain number 2800.
  clip.setWord(176, 3000);
  clip.setWord(180, 50000);
  clip.setWord(184, 2800);
  clip.setWord(188, 0x00020001);
  // Version 1 without the Korin flag reads 192, 196 and 200 instead: focus 7.000, focal length
  // 35.000 and an iris of 67305985, which is 0x04030201. The values differ from the first set so
  // that reading the wrong layout shows up.
  clip.setWord(192, 7000);
  clip.setWord(196, 35000);
  clip.setWord(200, 0x04030201);
  return clip;
}

}  // namespace

TEST(QtKeyTablesLens, ValuesByCameraAndLayout) {
  // Focus turns imperial when a Korin clip has software 4.2 and the preference "feet": 3000 mm /
  // 25.4 is 118.110 inches. Software 6.0, a metric preference, or a version text such as "v4" that
  // does not start with a number leaves 3.000. An unset focus word shows as "--" for Korin but as
  // "INF" for the other camera at version 2.
  struct Case {
    const char* name;
    bool korin;
    int version;
    std::map<std::string, std::string> keys;
    uint32_t focusWord;
    const char* focal;
    const char* focus;
    const char* linearIris;
    const char* lagType;
    const char* lagValue;
  } cases[] = {
      {"korin", true, 1, {}, 3000, "50.000", "3.000", "2800", "4", "3"},
      {"korin, imperial software", true, 1,
       {{"com.kova.camera.SupVersion", "4.2"}, {"com.kova.camera.UnitPreference", "feet"}}, 3000, "50.000", "118.110",
       "2800", "4", "3"},
      {"korin, newer software", true, 1,
       {{"com.kova.camera.SupVersion", "6.0"}, {"com.kova.camera.UnitPreference", "FEET"}}, 3000, "50.000", "3.000",
       "2800", "4", "3"},
      {"korin, metric", true, 1,
       {{"com.kova.camera.SupVersion", "4.2"}, {"com.kova.camera.UnitPreference", "METRIC"}}, 3000, "50.000", "3.000",
       "2800", "4", "3"},
      {"korin, no software number", true, 1,
       {{"com.kova.camera.SupVersion", "v4"}, {"com.kova.camera.UnitPreference", "FEET"}}, 3000, "50.000", "3.000",
       "2800", "4", "3"},
      {"korin, focus unset", true, 1, {}, 0xFFFFFFFF, "50.000", "--", "2800", "4", "3"},
      {"vesta, focus unset", false, 2, {}, 0xFFFFFFFF, "50.000", "INF", "2800", "--", "--"},
      {"vesta version 3", false, 3, {}, 3000, "50.000", "3.000", "2800", "1", "2"},
      {"vesta version 1", false, 1, {}, 3000, "35.000", "7.000", "67305985", "--", "--"},
  };
  for (const Case& c : cases) {
    HeaderTestClip clip = lensClip(c.korin, c.version);
    clip.keys = c.keys;
    // Replaces the 3000 that lensClip stored. The version 1 case is not affected, since its focus
    // comes from offset 192.
    clip.setWord(176, c.focusWord);
    clip.groups();
    EXPECT_EQ(clip.value(kLens, "Lens Focal Length"), c.focal) << c.name;
    EXPECT_EQ(clip.value(kLens, "Lens Focus Distance"), c.focus) << c.name;
    EXPECT_EQ(clip.value(kLens, "Lens Linear Iris"), c.linearIris) << c.name;
    EXPECT_EQ(clip.value(kLens, "Lds Lag Type"), c.lagType) << c.name;
    EXPECT_EQ(clip.value(kLens, "Lds Lag Value"), c.lagValue) << c.name;
  }
}

TEST(QtKeyTablesLens, HexAttributesWithVerbose) {
  HeaderTestClip korin = lensClip(true, 1);
  korin.source.verbose = true;
  korin.groups();
  const MetaDataGroup& lens = korin.group(kLens);
  // The form lists the record's bytes in stored order: 50000 is 0xC350, so 50 comes before C3.
  EXPECT_EQ(lens.getEntry("Lens Focal Length").attributes.at("Hex"), "50.C3.00.00");
  // The lag rows show bytes 203 and 202 but carry the forms of 200 and 201.
  EXPECT_EQ(lens.getEntry("Lds Lag Type").attributes.at("Hex"), "01");
  EXPECT_EQ(lens.getEntry("Lds Lag Value").attributes.at("Hex"), "02");

  HeaderTestClip vesta = lensClip(false, 2);
  vesta.source.verbose = true;
  vesta.groups();
  // 2800 is 0x0AF0, stored low byte first.
  EXPECT_EQ(vesta.group(kLens).getEntry("Lens Iris").attributes.at("Hex"), "F0.0A.00.00");
}

TEST(QtKeyTablesLens, NothingWithoutDynamicMetadata) {
  // The record holds lens values and version 3 is set, yet with the flag off the group has to
  // match what the converter makes of the header alone, and no row may carry an attribute.
  HeaderTestClip clip = lensClip(true, 3);
  clip.source.useDynamicMetadata = false;
  clip.keys = {{"com.kova.camera.LensType", "Zoom"}};
  clip.groups();
  for (const MetaDataGroup& converted : KovaRawMeta::headerToGroups(clip.header(), false)) {
    if (converted.name != kLens) continue;
    const MetaDataGroup& lens = clip.group(kLens);
    // Equal sizes are required before the loop, which uses one index for both lists.
    ASSERT_EQ(lens.entries.size(), converted.entries.size());
    for (size_t i = 0; i < lens.entries.size(); ++i) {
      EXPECT_EQ(lens.entries[i].value, converted.entries[i].value) << lens.entries[i].name;
      EXPECT_TRUE(lens.entries[i].attributes.empty()) << lens.entries[i].name;
    }
  }
}

TEST(QtKeyTablesLens, TiltAndRollOfKorinClips) {
  for (const bool korin : {true, false}) {
    HeaderTestClip clip;
    if (korin) clip.setKorin();
    // The low 16 bits are a signed count of tenths: 0xFF9C is -100, shown as -10.000. The upper
    // half is zero here, so reading all 32 bits would give 65436 instead.
    clip.setWord(236, 0x0000FF9C);
    clip.setWord(240, 0xFFFFFFFF);
    clip.groups();
    EXPECT_EQ(clip.value("VFX Information", "Camera Tilt"), "-10.000") << korin;
    // A set row is plain; the converter's own row keeps its unit.
    EXPECT_EQ(clip.group("VFX Information").getEntry("Camera Tilt").unit, korin ? "" : "degrees") << korin;
    EXPECT_EQ(clip.value("VFX Information", "Camera Roll"), "--") << korin;
  }
}

TEST(QtKeyTablesLens, TimeCodeGroupComesFirst) {
  // Bit 31 of the word at offset 12 shows as RUN and bit 29 as PREREC, each with a blank in front;
  // the low bits set here (7 and 5) do not appear in either row. Frame numbers start at 1, so 2
  // picks the second timecode, while 0 and 3 lie outside the list of two.
  struct Case {
    uint32_t frameWord;
    uint32_t frameNumber;
    const char* generated;
    const char* flags;
  } cases[] = {
      {(1u << 29) | (1u << 31) | 7, 2, "10:00:00:01", " PREREC RUN"},
      {1u << 31, 1, "10:00:00:00", " RUN"},
      {5, 2, "10:00:00:01", ""},
      // A frame without a timecode text (no timecode track) shows "--".
      {5, 3, "--", ""},
      {5, 0, "--", ""},
  };
  for (const Case& c : cases) {
    HeaderTestClip clip;
    clip.timecodes = {"10:00:00:00", "10:00:00:01"};
    clip.setWord(12, c.frameWord);
    const auto groups = clip.groups(c.frameNumber);
    ASSERT_EQ(groups.size(), 12u);
    EXPECT_EQ(groups.front().name, "Time Code");
    EXPECT_EQ(groups.back().name, "Root Information");
    EXPECT_EQ(clip.rows("Time Code"), std::string("Generated TC=") + c.generated + ";Recording Flags=" + c.flags + ";")
        << c.frameNumber;
  }
}

}  // namespace QtKeyTablesLensTests
