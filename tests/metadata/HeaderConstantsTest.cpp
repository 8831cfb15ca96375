#include <gtest/gtest.h>

#include <set>

#include "metadata/HeaderConstants.h"
#include "metadata/KovaFileHeaderV3.h"

using KovaRawMeta::LensEncoderKeySet;

// The group titles are what every reader and the driver look groups up by:
// one per header section in header order, then the timecode group.
TEST(HeaderConstants, GroupNamesFollowTheHeaderSections) {
  EXPECT_STREQ(KovaRawMeta::metadataGroupNames.front(), "Root Information");
  for (int section = 0; section < KovaRawMeta::kSectionCount; ++section)
    EXPECT_STREQ(KovaRawMeta::metadataGroupNames[section + 1], KovaRawMeta::kHeaderSections[section].groupTitle);
  EXPECT_STREQ(KovaRawMeta::metadataGroupNames[9], "Frame Line Information");
  EXPECT_STREQ(KovaRawMeta::metadataGroupNames[5], "VFX Information");
  EXPECT_STREQ(KovaRawMeta::metadataGroupNames.back(), "Time Code");
}

TEST(HeaderConstants, LensEncoderKeysInSlotOrder) {
  struct Case {
    LensEncoderKeySet set;
    int slot;
    const char* name;
  };
  for (const Case& c : {Case{LensEncoderKeySet::Default, 0, "com.kova.camera.LdsEncFocusMin"},
                        Case{LensEncoderKeySet::Default, 3, "com.kova.camera.LdsEncZoomMax"},
                        Case{LensEncoderKeySet::Default, 11, "com.kova.camera.ClmEncIrisMax"},
                        Case{LensEncoderKeySet::Older, 0, "com.kova.camera.FocusAbsMin"},
                        Case{LensEncoderKeySet::Older, 2, "com.kova.camera.FocalAbsMin"},
                        Case{LensEncoderKeySet::Older, 9, "com.kova.camera.FocalMotorMax"},
                        Case{LensEncoderKeySet::Older, 11, "com.kova.camera.IrisMotorMax"}})
    EXPECT_EQ(KovaRawMeta::lensEncoderKeyNames(c.set)[c.slot], c.name) << c.slot;
  // Both sets name twelve different keys, and no key twice across them.
  std::set<std::string> all;
  for (LensEncoderKeySet set : {LensEncoderKeySet::Default, LensEncoderKeySet::Older})
    for (const std::string& name : KovaRawMeta::lensEncoderKeyNames(set)) all.insert(name);
  EXPECT_EQ(all.size(), 24u);
}
