#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "clips/reader/ClipReadings.h"
#include "metadata/KovaFileHeaderV3.h"

namespace ClipReadingsTests {

using Clips::ClipKeyMap;

namespace {

const char* const kModel = "com.kova.camera.CameraModel";
const char* const kVersion = "com.kova.camera.SupVersion";
const char* const kRatio = "com.kova.camera.PixelAspectRatio";

}  // namespace

// Numbers the camera keys hold as text: leading digits only, anything that
// is no number gives 0, and huge values stay within int.
TEST(ClipReadings, LeadingIntegersOfKeyTexts) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"25000", 25000},       {" 23976 fps", 23976},     {"1280.5", 1280},     {"-4", -4},
               {"+7", 7},              {"", 0},                   {"abc", 0},           {"fps 25", 0},
               {"99999999999999", INT32_MAX}, {"-99999999999999", INT32_MIN}, {"6.00.01", 6}};
  for (const Case& c : cases) EXPECT_EQ(Clips::leadingInteger(c.text), c.value) << c.text;
}

// An exposure index that is no positive number leaves the default 800, so
// text in the key never gives the look an index of 0.
TEST(ClipReadings, ExposureIndexAndAutoRate) {
  EXPECT_EQ(Clips::exposureIndexFromText("1280"), 1280u);
  EXPECT_EQ(Clips::exposureIndexFromText("800"), 800u);
  for (const char* text : {"", "ISO", "0", "-200"}) EXPECT_EQ(Clips::exposureIndexFromText(text), 800u) << text;
  EXPECT_DOUBLE_EQ(Clips::autoRateOf(25000), 25.0);
  EXPECT_DOUBLE_EQ(Clips::autoRateOf(23976), 23.976);
  EXPECT_DOUBLE_EQ(Clips::autoRateOf(0), 24.0);
  EXPECT_DOUBLE_EQ(Clips::autoRateOf(0xFFFFFFFFu), 24.0);
}

// Only the text "1" is square; one camera model's firmware up to 5.0.2
// wrote 2 for square pixels; a ratio that is no positive number is square.
TEST(ClipReadings, SqueezeRule) {
  struct Case {
    const char* model;
    const char* version;  // null: no key
    const char* ratio;    // null: no key
    bool anamorphic;
    double factor;
  } cases[] = {
      {"KOVA VESTA Tiko", "5.0.2", "2", true, 1.0},
      {"KOVA VESTA Tiko", "5.00.02", "2.0", true, 1.0},
      {"KOVA VESTA Tiko", "6.00.01", "2", true, 2.0},
      {"KOVA VESTA Tiko", "50003", "2", true, 2.0},
      {"KOVA VESTA Tiko", nullptr, "2", true, 2.0},
      {"KOVA VESTA Tiko", "5.0.2", "1.3", true, 1.3},
      {"KOVA KORIN", "5.0.2", "2", true, 2.0},
      {"KOVA KORIN", nullptr, "1", false, 1.0},
      {"KOVA KORIN", nullptr, "1.0", true, 1.0},
      {"KOVA KORIN", nullptr, "1.33", true, 1.33},
      {"KOVA KORIN", nullptr, nullptr, false, 1.0},
      {"KOVA KORIN", nullptr, "wide", false, 1.0},
      {"KOVA KORIN", nullptr, "0", false, 1.0},
      {"KOVA KORIN", nullptr, "-2", false, 1.0},
      {"KOVA KORIN", nullptr, "inf", false, 1.0},
      {"KOVA KORIN", nullptr, "nan", false, 1.0},
  };
  for (const Case& c : cases) {
    ClipKeyMap keys{{kModel, c.model}};
    if (c.version) keys[kVersion] = c.version;
    if (c.ratio) keys[kRatio] = c.ratio;
    const Clips::ClipSqueeze squeeze = Clips::squeezeFromKeys(keys);
    const std::string what = std::string(c.model) + " " + (c.version ? c.version : "-") + " " + (c.ratio ? c.ratio : "-");
    EXPECT_EQ(squeeze.anamorphic, c.anamorphic) << what;
    EXPECT_DOUBLE_EQ(squeeze.factor, c.factor) << what;
  }
}

// The encoding of an MXF clip from its first header by target colour space;
// a header that could not be read (all bits set, or never filled) gives no
// verdict: log encoded, index 800, and the caller's notice.
TEST(ClipReadings, MxfEncodingFromTheFirstHeader) {
  struct Case {
    const char* what;
    int fill;           // every byte, before the fields
    uint32_t colorSpace;
    uint32_t exposureIndex;
    bool log;
    bool rec709;
    bool known;
    unsigned index;
  } cases[] = {
      {"Rec. 709", 0x11, 0, 1280, false, true, true, 1280},
      {"log 2", 0x11, 2, 800, true, false, true, 800},
      {"log 4", 0x11, 4, 400, true, false, true, 400},
      {"log 5", 0x11, 5, 3200, true, false, true, 3200},
      {"other", 0x11, 3, 1600, false, false, true, 1600},
      {"index unset", 0x11, 2, 0xFFFFFFFFu, true, false, true, 800},
      {"index 0", 0x11, 2, 0, true, false, true, 800},
      {"colour space unset", 0x11, 0xFFFFFFFFu, 1280, true, false, false, 1280},
      {"unreadable", 0xFF, 0xFFFFFFFFu, 0xFFFFFFFFu, true, false, false, 800},
      {"never filled", 0x00, 0, 0, true, false, false, 800},
  };
  for (const Case& c : cases) {
    KovaRawMeta::KovaFileHeaderV3 header;
    std::memset(header.bytes, c.fill, sizeof(header.bytes));
    header.setU32(188, c.colorSpace);
    header.setU32(KovaRawMeta::HeaderField::kExposureIndex, c.exposureIndex);
    const Clips::ClipEncoding encoding = Clips::mxfEncodingFromHeader(header);
    EXPECT_EQ(encoding.logEncoded, c.log) << c.what;
    EXPECT_EQ(encoding.rec709, c.rec709) << c.what;
    EXPECT_EQ(encoding.known, c.known) << c.what;
    EXPECT_EQ(encoding.exposureIndex, c.index) << c.what;
  }
}

// The clip look rows: each stored group for the look keys the clip has, and
// nothing for a group not stored for this clip.
TEST(ClipReadings, ClipLookRowsComeOnlyFromStoredValues) {
  Clips::ClipLook stored;
  stored.hasCdl = true;
  stored.slope[1] = 1.25;
  stored.saturation = 0.5;
  stored.hasVideoParameters = true;
  stored.videoGamma = 0.45;
  stored.hasSaturations = true;
  stored.saturations[6] = 2.0;
  stored.hasLutName = true;
  stored.lutName = "Film 1";
  const Clips::ClipLook none;

  struct Case {
    const char* what;
    const Clips::ClipLook& look;
    std::vector<const char*> keys;
    std::map<std::string, std::string> expected;  // rows added
  } cases[] = {
      {"CDL key only", stored, {"com.apple.proapps.color.asc-cdl"},
       {{"tarvoRedLogSlope", "1.000000"}, {"tarvoGreenLogSlope_1", "1.250000"}, {"tarvoBlueLogSlope", "1.000000"},
        {"tarvoRedLogOffset", "0.000000"}, {"tarvoGreenLogOffset", "0.000000"}, {"tarvoBlueLogOffset", "0.000000"},
        {"tarvoRedLogPower", "1.000000"}, {"tarvoGreenLogPower", "1.000000"}, {"tarvoBlueLogPower", "1.000000"},
        {"tarvoCDLSaturation", "0.500000"}}},
      {"video key v2", stored, {"com.kova.camera.look.video_param_v2"},
       {{"tarvoVideoGamma", "0.450000"}, {"tarvoBlackGamma", "0.000000"}, {"tarvoKnee", "0.000000"},
        {"tarvoVideoSaturation", "1.000000"}, {"tarvoRedSaturation", "1.000000"}, {"tarvoYelSaturation", "1.000000"},
        {"tarvoGrnSaturation", "1.000000"}, {"tarvoCynSaturation", "1.000000"}, {"tarvoBluSaturation", "1.000000"},
        {"tarvoMagSaturation", "2.000000"}}},
      {"user LUT key", stored, {"com.kova.camera.look.user_lut"}, {{"tarvoLutName", "Film 1"}}},
      {"nothing stored", none,
       {"com.apple.proapps.color.asc-cdl", "com.kova.camera.look.video_param", "com.kova.camera.look.user_lut"},
       {}},
      {"no look keys", stored, {"com.kova.camera.CameraModel"}, {}},
  };
  for (const Case& c : cases) {
    Clips::ClipKeyMap keys;
    for (const char* key : c.keys) keys[key] = "x";
    const Clips::ClipKeyMap before = keys;
    Clips::addClipLookRows(c.look, keys);
    std::map<std::string, std::string> added;
    for (const auto& [name, value] : keys)
      if (!before.count(name)) added[name] = value;
    EXPECT_EQ(added, c.expected) << c.what;
  }
}

}  // namespace ClipReadingsTests
