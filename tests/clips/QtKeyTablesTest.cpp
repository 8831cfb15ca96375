/*
 * Checks the rows that QtKeyTables sets or adds from a clip's static keys, by group: clip, device,
 * image, look, VFX and sound. A test fills the keys and flags of a HeaderTestClip, calls groups(),
 * then compares values, row order, QTKEY attributes and the messages and colour-space names the
 * owner received. Most differences hang on the Korin flag and on extendedMetadata, so many tests
 * run the same keys with and without one of them. The small builders at the top make the binary
 * key values, which are big-endian.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "QtHeaderTestClip.h"
#include "clips/qtmeta/QtKeyTables.h"

namespace QtKeyTablesTests {

using QtTests::HeaderTestClip;

namespace {

constexpr const char* kDevice = "Camera Device Information";
constexpr const char* kContent = "Image Content Information";
constexpr const char* kLens = "Lens Information";

// The braces build the string from two separate characters, so zero bytes are kept: 0x8001 gives
// 80 01 and 3 gives 00 03.
std::string be16(uint16_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string be32(uint32_t v) { return be16(static_cast<uint16_t>(v >> 16)) + be16(static_cast<uint16_t>(v)); }
// Copies the bits of the float, not its numeric value: 1.0f becomes 3F 80 00 00.
std::string beFloat(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return be32(bits);
}

// A video-parameter block: version 2, flags 0x8001, then floats 1, 2, ... .
std::string videoParameters(bool sized) {
  // The floats go up in quarters, 0.25, 0.5 and so on, which are exact in binary and identify a
  // field by its value: the tenth one is 2.5. The sized form has 19 floats and a leading size word
  // that counts itself: 4 + 4 + 76 = 84. The other form has ten floats and no size word, 44 bytes
  // in all.
  std::string body = be16(2) + be16(0x8001);
  for (int i = 0; i < (sized ? 19 : 10); ++i) body += beFloat(static_cast<float>(i + 1) / 4);
  return sized ? be32(static_cast<uint32_t>(body.size() + 4)) + body : body;
}

// One channel takes 24 bytes: input, level, gain, filter and mute in the first eight, then 16
// zeros. A gain of -10 is stored as FF F6. The mute strings are given an explicit length because
// they contain zero bytes.
std::string audioChannel(uint8_t input, uint8_t level, int16_t gain, uint16_t filter, bool mute) {
  std::string record{static_cast<char>(input), static_cast<char>(level)};
  record += be16(static_cast<uint16_t>(gain)) + be16(filter) + (mute ? std::string("\0\1", 2) : std::string(2, '\0'));
  return record + std::string(16, '\0');
}

// A row adds 1 when it has the attribute, whatever the attribute's value.
int countAttributes(const std::vector<MetaDataGroup>& groups, const std::string& attribute) {
  int count = 0;
  for (const MetaDataGroup& g : groups)
    for (const MetaDataEntry& e : g.entries) count += static_cast<int>(e.attributes.count(attribute));
  return count;
}

}  // namespace

// The same clip with and without extended metadata: identical values, and
// key attributes only with it, always naming the row's key.
TEST(QtKeyTables, ExtendedMetadataOnlyAddsKeyAttributes) {
  HeaderTestClip clip;
  clip.setKorin();
  // These keys reach the different kinds of table: plain texts, a look name, a packed video block,
  // a packed audio block and a frame-line number. The audio block has 102 bytes, enough to reach
  // the input of channel 5.
  clip.keys = {{"com.kova.camera.ReelName", "A001"},
               {"com.kova.camera.CameraModel", "KOVA KORIN"},
               {"com.kova.camera.look.name", "Look.kvl"},
               {"com.kova.camera.look.video_param_v2", videoParameters(true)},
               {"com.kova.camera.MasterSlave", "master"},
               {"com.kova.camera.audio.Configuration", std::string(102, '\0')},
               {"com.kova.camera.FramelineRect1A.Left", "12"}};
  clip.timecodes = {"10:00:00:00"};
  // This copy is needed because the second groups() call replaces the contents of built.
  const auto plain = clip.groups();
  clip.source.extendedMetadata = true;
  const auto extended = clip.groups();
  // Group and row counts are asserted first, as the loops use the same indexes on both results.
  ASSERT_EQ(plain.size(), extended.size());
  for (size_t g = 0; g < plain.size(); ++g) {
    ASSERT_EQ(plain[g].entries.size(), extended[g].entries.size()) << plain[g].name;
    for (size_t e = 0; e < plain[g].entries.size(); ++e)
      EXPECT_EQ(plain[g].entries[e].value, extended[g].entries[e].value) << plain[g].entries[e].name;
  }
  EXPECT_EQ(countAttributes(plain, "QTKEY"), 0);
  EXPECT_GT(countAttributes(extended, "QTKEY"), 100);
  EXPECT_EQ(clip.key("Clip Information", "Reel"), "com.kova.camera.ReelName");
  EXPECT_EQ(clip.key(kContent, "Video Size"), "com.kova.camera.look.video_param_v2");
  EXPECT_EQ(clip.key(kContent, "Look"), "com.kova.camera.look.name");
  EXPECT_EQ(clip.key(kContent, "Look Target Color Space"), "--");
  // This key is not in the clip: the attribute names the key a row belongs to, whether or not the
  // clip has a value for it.
  EXPECT_EQ(clip.key("Frame Line Information", "Frame Line 2C V Hint"), "com.kova.camera.FramelineRect2C.VerLength");
  EXPECT_EQ(clip.key("Sound Information", "Channel 1 XLR Connector"), "<none>");
  EXPECT_EQ(clip.key("Sound Information", "Channel 5 Input"), "com.kova.camera.audio.Configuration");
  EXPECT_EQ(clip.key(kLens, "EncoderLimFocusLdsMin"), "com.kova.camera.LdsEncFocusMin");
  EXPECT_EQ(clip.key("Camera Information", "User Pixel Masking"), "com.kova.camera.UserPixelMasking");
  EXPECT_EQ(clip.key("Noise Reduction Information", "Noise Reduction Mode"), "com.kova.camera.NR.Mode");
  EXPECT_EQ(clip.key("Time Code", "Generated TC"), "<none>");
}

TEST(QtKeyTables, ClipAndCameraDeviceTexts) {
  // The cases hold the limits of each text rule. A location of 300 characters comes through whole,
  // and an empty time zone still gives "UTC". A date of eight digits gets slashes, one with
  // hyphens stays. For Korin clips h, m and commas in a time become colons and a final s is
  // dropped, without padding: "9h4m7s" is "9:4:7". The mirror shutter reads a leading number, so "
  // 0x" is No, while "x" and the overflowing 99999999999 are N/A.
  struct Case {
    const char* key;
    std::string text;
    bool korin;
    const char* group;
    const char* entry;
    std::string expected;
  } cases[] = {
      {"com.kova.camera.ProductionInfoLocation", std::string(300, 'L'), false, "Clip Information", "Location",
       std::string(300, 'L')},
      {"com.kova.camera.TimeZone", "+01:00", false, kDevice, "System Image Timezone Offset", "UTC+01:00"},
      {"com.kova.camera.TimeZone", "", false, kDevice, "System Image Timezone Offset", "UTC"},
      {"com.kova.camera.UserDate", "2019-03-14", false, kDevice, "System Image Creation Date", "2019-03-14"},
      {"com.kova.camera.UserDate", "20190314", false, kDevice, "System Image Creation Date", "2019/03/14"},
      {"com.kova.camera.UserTime", "094107", true, kDevice, "System Image Creation Time", "094107"},
      {"com.kova.camera.UserTime", "9h4m7s", true, kDevice, "System Image Creation Time", "9:4:7"},
      {"com.kova.camera.UserTime", "09H41,07", true, kDevice, "System Image Creation Time", "09:41:07"},
      {"com.kova.camera.UserTime", "9h4m7s", false, kDevice, "System Image Creation Time", "--"},
      {"com.kova.camera.MirrorShutterRunning", "1", false, kDevice, "Mirror Shutter Running", "Yes"},
      {"com.kova.camera.MirrorShutterRunning", " 0x", false, kDevice, "Mirror Shutter Running", "No"},
      {"com.kova.camera.MirrorShutterRunning", "x", false, kDevice, "Mirror Shutter Running", "N/A"},
      {"com.kova.camera.MirrorShutterRunning", "99999999999", false, kDevice, "Mirror Shutter Running", "N/A"},
      {"com.kova.camera.CameraModel", " vesta jz  x", false, kDevice, "Camera Family", "VESTAJZ"},
      {"com.kova.camera.SxsSerialNumber", "SN-0042", false, kDevice, "Storage Media Serial Number", "SN-0042"},
  };
  for (const Case& c : cases) {
    HeaderTestClip clip;
    if (c.korin) clip.setKorin();
    clip.keys[c.key] = c.text;
    clip.source.extendedMetadata = true;
    clip.groups();
    EXPECT_EQ(clip.value(c.group, c.entry), c.expected) << c.key << " " << c.text;
    const MetaDataEntry entry = clip.group(c.group).getEntry(c.entry);
    // A row set from a key must be plain text: no unit and no override value may be left over from
    // the converter.
    EXPECT_TRUE(entry.unit.empty() && entry.overrideValue.empty()) << c.entry;
  }
}

TEST(QtKeyTables, ExposureTimeAndScanOfKorinClips) {
  // Exposure is (angle / 10 / 360) / (rate / 1000) seconds: 1800 and 25000 give 0.5 / 25 s = 20
  // ms, and 50000 gives 10 ms. A rate of 0 divides to infinity and is shown as "inf ms"; "abc" is
  // no number and counts as a failure. Field pair 1,0 adds p to the project rate and 2,1 adds i;
  // 3,0 or no pair adds nothing. In the failed case the p is missing too, although the pair is
  // 1,0.
  struct Case {
    bool korin;
    const char* sensorFps;
    std::optional<std::array<unsigned char, 2>> fields;
    // A null pointer means that the exposure row must not have been replaced, which is checked by
    // its unit not being "ms".
    const char* exposure;
    const char* projectFps;
    bool failed;
  } cases[] = {
      {true, "25000", std::array<unsigned char, 2>{1, 0}, "20.000 ms", "25.000p", false},
      {true, "50000", std::array<unsigned char, 2>{2, 1}, "10.000 ms", "25.000i", false},
      {true, "25000", std::array<unsigned char, 2>{3, 0}, "20.000 ms", "25.000", false},
      {true, "25000", std::nullopt, "20.000 ms", "25.000", false},
      {true, "0", std::array<unsigned char, 2>{1, 0}, "inf ms", "25.000p", false},
      {true, "abc", std::array<unsigned char, 2>{1, 0}, nullptr, "25.000", true},
      {false, "25000", std::array<unsigned char, 2>{1, 0}, nullptr, "25.000", false},
  };
  for (const Case& c : cases) {
    HeaderTestClip clip;
    if (c.korin) clip.setKorin();
    clip.keys = {{"com.kova.camera.SensorFps", c.sensorFps},
                 {"com.kova.camera.ShutterAngle", "1800"},
                 {"com.kova.camera.ProjectFps", "25000"}};
    clip.source.fieldInfo = c.fields;
    clip.groups();
    const std::string label = std::string(c.sensorFps) + (c.korin ? " korin" : "");
    const MetaDataEntry exposure = clip.group(kDevice).getEntry("Exposure Time");
    if (c.exposure) {
      EXPECT_EQ(exposure.value, c.exposure) << label;
      EXPECT_EQ(exposure.unit, "ms") << label;
    } else {
      EXPECT_NE(exposure.unit, "ms") << label;
    }
    EXPECT_EQ(clip.value(kDevice, "Project FPS"), c.projectFps) << label;
    // Just the failed case reports a message. A clip without the Korin flag skips the calculation
    // silently.
    EXPECT_EQ(clip.owner.messages.size(), c.failed ? 1u : 0u) << label;
    if (c.failed) {
      EXPECT_EQ(clip.owner.messages[0], std::make_pair(4, std::string("Failed to compute exposure time.")));
    }
  }
}

TEST(QtKeyTables, ImageDataFromTheMovie) {
  HeaderTestClip clip;
  // Width and height come from the movie's own dimensions here, as no key in this test carries
  // them on their own.
  clip.source.imageDimensions = std::make_pair(4448u, 3096u);
  clip.source.compressorName = "Apple ProRes 4444";
  // The explicit length 14 keeps the zero byte and the text behind it; the row must stop at the
  // zero.
  clip.keys["com.kova.camera.sensor.PhotoSites"] = std::string("4448x3096\0junk", 14);
  clip.groups();
  EXPECT_EQ(clip.value("Image Data Information", "Image Width"), "4448");
  EXPECT_EQ(clip.value("Image Data Information", "Image Height"), "3096");
  const auto& rows = clip.group("Image Data Information").entries;
  ASSERT_GE(rows.size(), 2u);
  // Order matters: the photo sites come next to last and the compressor name last. Without a
  // compressor name, as in the bare clip below, that row is not added and the photo sites end the
  // group.
  EXPECT_EQ(rows[rows.size() - 2].name + "=" + rows[rows.size() - 2].value, "PhotoSites=4448x3096");
  EXPECT_EQ(rows.back().name + "=" + rows.back().value, "VideoCompressorName=Apple ProRes 4444");

  HeaderTestClip bare;
  bare.groups();
  EXPECT_EQ(bare.group("Image Data Information").entries.back().name, "PhotoSites");
  EXPECT_EQ(bare.value("Image Data Information", "PhotoSites"), "--");
  EXPECT_EQ(bare.value("Image Data Information", "VideoCompressorName"), "<none>");
}

TEST(QtKeyTables, ImageContentPhasesByCamera) {
  // The same look keys are run through both cameras. Without the Korin flag the burned-in and
  // target colour rows are filled, but the LUT, sharpness and video rows are not added and the
  // owner gets no colour-space name.
  HeaderTestClip vesta;
  vesta.source.extendedMetadata = true;
  vesta.keys = {{"com.kova.camera.LookFileBurnedIn", "Yes"},
                {"com.kova.camera.ColorGammaSxS", "NACRE"},
                {"com.kova.camera.look.name", "A.kvl"},
                {"com.kova.camera.ImageSharpness", "3"},
                {"com.kova.camera.look.video_param", videoParameters(false)}};
  vesta.groups();
  EXPECT_EQ(vesta.value(kContent, "Look Burned In"), "Yes");
  EXPECT_EQ(vesta.value(kContent, "Target Color Space"), "NACRE");
  // The attribute names LookFileActive even though look.name is present; for Korin clips the row
  // names look.name.
  EXPECT_EQ(vesta.key(kContent, "Look"), "com.kova.camera.LookFileActive");
  for (const char* entry : {"Custom 3D LUT", "Look Target Color Space", "Image Sharpness", "Video Version"})
    EXPECT_EQ(vesta.value(kContent, entry), "<none>") << entry;
  EXPECT_TRUE(vesta.owner.colorSpaces.empty());

  HeaderTestClip tiko;
  tiko.setKorin();
  tiko.source.extendedMetadata = true;
  tiko.keys = vesta.keys;
  tiko.keys["com.kova.camera.WbTracking"] = "2";
  tiko.keys["com.kova.camera.ImageDetail"] = "-1";
  // Six bytes are skipped, then come the modified flag 1, the name length 7 and the seven
  // characters of the name.
  tiko.keys["com.kova.camera.look.information"] = std::string(6, '\0') + be16(1) + be16(7) + "Day.cub";
  // The colour-space name follows 26 skipped bytes and its own length of 36. The identifier ending
  // in rec1886 is shown, and passed to the owner, as "REC-709".
  tiko.keys["com.kova.camera.look.lut3d_with_cdl"] =
      std::string(26, '\0') + be16(36) + "com.apple.proapps.colorspace.rec1886";
  tiko.groups();
  const std::string rows = tiko.rows(kContent);
  // Tests that two rows are direct neighbours, because rows() writes "name=value;" without gaps.
  // The first text has to run to the end of its value, the second can stop after the name.
  const auto before = [&](const char* first, const char* second) {
    return rows.find(std::string(first) + ";" + second) != std::string::npos;
  };
  EXPECT_TRUE(before("WB Tracking=ON", "White Balance=")) << rows;
  EXPECT_TRUE(before("Video Saturation Magenta=2.500", "Look=A")) << rows;
  EXPECT_TRUE(before("Look Modified=Yes;Custom LUT File Name=Day.cub;Custom 3D LUT=--;Look Target Color Space=REC-709",
                     "Look Burned In=Yes"))
      << rows;
  EXPECT_TRUE(before("Image Sharpness=3;Image Detail=-1", "Lens Squeeze=")) << rows;
  // The flags word 0x8001 is written as 16 binary digits.
  EXPECT_EQ(tiko.value(kContent, "Video Flags"), "1000000000000001");
  EXPECT_EQ(tiko.value(kContent, "Video Knee"), "0.250");
  // The size row belongs to the sized block of video_param_v2; this clip has the short form, which
  // holds no size word.
  EXPECT_EQ(tiko.value(kContent, "Video Size"), "<none>");
  EXPECT_EQ(tiko.owner.colorSpaces, std::vector<std::string>{"REC-709"});
  EXPECT_EQ(tiko.key(kContent, "Look Target Color Space"), "com.kova.camera.look.lut3d_with_cdl");
  EXPECT_EQ(tiko.key(kContent, "WB Tracking"), "com.kova.camera.WbTracking");
}

TEST(QtKeyTables, LookNameUserLutAndLutKey) {
  struct Case {
    std::map<std::string, std::string> keys;
    bool verbose;
    const char* look;
    const char* userLut;
    const char* target;
    const char* lutKey;
    size_t messages;
  } cases[] = {
      {{{"com.kova.camera.look.name", "MyLook.kvl"}, {"com.kova.camera.look.user_lut", "1"}},
       false, "MyLook", "ON", "--", "--", 0},
      {{{"com.kova.camera.look.name", "A.kvlB.kvl"}, {"com.kova.camera.look.user_lut", "0"}},
       false, "AB.kvl", "OFF", "--", "--", 0},
      {{{"com.kova.camera.look.name", "MyLook.KVL"}, {"com.kova.camera.look.user_lut", "-1"}},
       false, "MyLook.KVL", "??", "--", "--", 0},
      {{{"com.kova.camera.look.user_lut", "yes"}}, false, "--", "--", "--", "--", 1},
      {{{"com.kova.camera.look.user_lut", " 1"}}, false, "--", "--", "--", "--", 1},
      {{{"com.kova.camera.look.lut3d_with_cdl", std::string(26, '\0') + be16(4) + "Mine"},
        {"com.kova.camera.look.lut3d_with_cdl.master", std::string(26, '\0') + be16(8) + std::string("Master\0x", 8)}},
       true, "--", "--", "[Master] Master", "com.kova.camera.look.lut3d_with_cdl.master", 0},
      // A name running past the end of its block counts as missing.
      {{{"com.kova.camera.look.lut3d_with_cdl", std::string(26, '\0') + be16(9) + "Short"}},
       false, "--", "--", "--", "com.kova.camera.look.lut3d_with_cdl", 0},
  };
  for (Case& c : cases) {
    HeaderTestClip clip;
    clip.setKorin();
    clip.source.verbose = c.verbose;
    clip.keys = c.keys;
    clip.groups();
    // Uses the value of the alphabetically first key as the label, which is possible because all
    // cases have at least one key.
    const std::string label = clip.keys.begin()->second;
    // For this row "--" in the table means that the look is not compared.
    if (std::string(c.look) != "--") {
      EXPECT_EQ(clip.value(kContent, "Look"), c.look) << label;
    }
    EXPECT_EQ(clip.value(kContent, "Custom 3D LUT"), c.userLut) << label;
    EXPECT_EQ(clip.value(kContent, "Look Target Color Space"), c.target) << label;
    // The owner gets the name once per groups() call, even when it is "--".
    EXPECT_EQ(clip.owner.colorSpaces, std::vector<std::string>{c.target}) << label;
    // The clip does not hand out the tables it used, so a second set runs over the same source to
    // learn which LUT key was picked. The scratch group just takes the rows.
    QtKeyTables tables(clip.source);
    MetaDataGroup scratch(kContent);
    tables.addImageContentKeys(scratch);
    EXPECT_EQ(tables.getLookLutKey(), c.lutKey) << label;
    // The second pass reports the same message again, so the owner holds twice the expected
    // number.
    ASSERT_EQ(clip.owner.messages.size(), c.messages * 2) << label;
    if (c.messages) {
      // rfind with position 0 can match at the start alone, which makes this a prefix test.
      EXPECT_EQ(clip.owner.messages[0].second.rfind("Custom 3D LUT: ", 0), 0u) << label;
    }
  }
}

// Blocks cut short: every field inside the block shows, the rest is left out
// and nothing reads past the end.
TEST(QtKeyTables, ShortBlocksLeaveOutTheirMissingFields) {
  // The whole block has 84 bytes; substr() with a larger count simply returns all of it, so the
  // higher cuts test the complete block.
  const std::string sized = videoParameters(true);
  // After four skipped bytes come the saturation 1.0, then the slopes 0.5 and 2.0, 16 bytes in
  // all.
  const std::string cdl = std::string(4, '\0') + beFloat(1.0f) + beFloat(0.5f) + beFloat(2.0f);
  // The range runs past 101, the highest limit checked below, so each expectation is seen both as
  // missing and as present.
  for (size_t cut = 0; cut <= 104; ++cut) {
    HeaderTestClip clip;
    clip.setKorin();
    clip.keys = {{"com.kova.camera.look.video_param_v2", sized.substr(0, cut)},
                 {"com.apple.proapps.color.asc-cdl", cdl.substr(0, std::min(cut, cdl.size()))},
                 {"com.kova.camera.look.information", std::string(6, '\0') + be16(0) + be16(40) + "x"},
                 {"com.kova.camera.audio.Configuration", std::string(cut, '\1')}};
    ASSERT_NO_THROW(clip.groups()) << cut;
    // A field shows once its last byte is inside the cut: the size word ends at 4, the blue slope
    // at 4 + 56 = 60 and the blue pedestal at 84, the end of the block.
    EXPECT_EQ(clip.value(kContent, "Video Size") != "<none>", cut >= 4) << cut;
    EXPECT_EQ(clip.value(kContent, "Video Slope Blue") != "<none>", cut >= 4 + 56) << cut;
    EXPECT_EQ(clip.value(kContent, "Video Pedestal Blue") != "<none>", cut >= 4 + 80) << cut;
    // The stored name length is 40 but one character follows, so the name is left out while the
    // modified flag in front of it is still read as No.
    EXPECT_EQ(clip.value(kContent, "Custom LUT File Name"), "<none>");
    EXPECT_EQ(clip.value(kContent, "Look Modified"), "No");
    const size_t audio = cut;
    // The input of channel 5 is the byte at 4 + 4 * 24 = 100, so 101 bytes are needed. Channel 4
    // starts at 76 and its mute ends at 84; the enabled flag is the third byte.
    EXPECT_EQ(clip.value("Sound Information", "Channel 5 Input") != "<none>", audio >= 101) << audio;
    EXPECT_EQ(clip.value("Sound Information", "Channel 4 Mute") != "<none>", audio >= 84) << audio;
    EXPECT_EQ(clip.value("Sound Information", "Audio Enabled") != "<none>", audio >= 3) << audio;
  }
  HeaderTestClip full;
  full.setKorin();
  full.keys = {{"com.apple.proapps.color.asc-cdl", cdl}};
  full.groups();
  EXPECT_EQ(full.value(kContent, "CDL Saturation"), "1.000000");
  // The block ends with this field, so the last complete float must still be shown.
  EXPECT_EQ(full.value(kContent, "CDL Slope G"), "2.000000");
}

TEST(QtKeyTables, WhiteBalanceFactorsOfTheFirstFrame) {
  for (const bool present : {true, false}) {
    HeaderTestClip clip;
    clip.setKorin();
    // Red is at 244 and blue at 248. Values are padded to eight characters with five decimals,
    // which is why 1.5 has a leading blank and 12.25 has none.
    clip.setFloat(244, 1.5f);
    clip.setFloat(248, 12.25f);
    // A size word of 0 makes the record count as missing, so the two floats that are still in it
    // must not be shown.
    if (!present) clip.setAtomSize(0);
    clip.groups();
    EXPECT_EQ(clip.value(kContent, "WB Factor R"), present ? " 1.50000" : "--");
    EXPECT_EQ(clip.value(kContent, "WB Factor B"), present ? "12.25000" : "--");
  }
  // A record whose factor is unset (all bits) shows it as unset, not as NaN.
  HeaderTestClip unset;
  unset.setKorin();
  unset.setFloat(248, 0.5f);
  unset.groups();
  EXPECT_EQ(unset.value(kContent, "WB Factor R"), "--");
  EXPECT_EQ(unset.value(kContent, "WB Factor B"), " 0.50000");
}

TEST(QtKeyTables, VfxTexts) {
  // The setup is found by searching the text, ignoring case: OFF wins over MASTER, so "MASTEROFF"
  // is independent, and a text with none of the words is unknown. The eye is put in lower case and
  // gets " eye" appended when it is exactly left or right; "Left " with its blank does not match
  // and stays "left ".
  struct Case {
    const char* masterSlave;
    const char* setup;
    const char* eye;
    const char* eyeText;
  } cases[] = {
      {"  Master ", "master", "LEFT", "left eye"}, {"SLAVE 2", "slave", "Right", "right eye"},
      {"OFF", "independent", "Left ", "left "},    {"MASTEROFF", "independent", "both", "both"},
      {"none", "unknown", "", ""},                 {"", "unknown", "RIGHT EYE", "right eye"},
  };
  for (const Case& c : cases) {
    HeaderTestClip clip;
    clip.keys = {{"com.kova.camera.MasterSlave", c.masterSlave}, {"com.kova.camera.EyeIndex", c.eye}};
    clip.groups();
    EXPECT_EQ(clip.value("VFX Information", "Master Slave Setup Info"), c.setup) << c.masterSlave;
    EXPECT_EQ(clip.value("VFX Information", "3D Eye Info"), c.eyeText) << c.eye;
  }
}

TEST(QtKeyTables, AudioConfigurationOfKorinClips) {
  // Four header bytes, four channels of 24 and two bytes of a fifth make 102. The channels cover
  // known and unknown codes: input 5 gives connector B and MIC, 13 gives Bluetooth without a
  // connector, 200 is unknown for both; level 9 is unknown and level 3 is AUTO.
  const std::string block = be16(3) + std::string("\1\0", 2) + audioChannel(5, 2, -10, 0, true) +
                            audioChannel(13, 9, 12, 80, false) + audioChannel(1, 0, 0, 0, false) +
                            audioChannel(200, 3, 0, 0, false) + audioChannel(12, 1, 0, 0, false).substr(0, 2);
  ASSERT_EQ(block.size(), 102u);
  HeaderTestClip clip;
  clip.setKorin();
  clip.source.extendedMetadata = true;
  clip.keys = {{"com.kova.camera.audio.Configuration", block}, {"com.kova.camera.audio.BluetoothEnabled", " 1x"}};
  clip.groups();
  const std::string rows = clip.rows("Sound Information");
  EXPECT_NE(rows.find("Audio Version=3;Audio Enabled=Enabled;Channel 1 XLR Connector=B;Channel 1 Input=MIC;"
                      "Channel 1 Level=MAN+L;Channel 1 Gain=-10;Channel 1 Filter=OFF;Channel 1 Mute=ON;"
                      "Channel 2 XLR Connector=NONE;Channel 2 Input=Bluetooth ;Channel 2 Level=Unknown;"
                      "Channel 2 Gain=12;Channel 2 Filter=80;Channel 2 Mute=OFF;"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("Channel 4 XLR Connector=Unknown;Channel 4 Input=Unknown;Channel 4 Level=AUTO;"),
            std::string::npos);
  // The rows of the block are placed in front of the converter's "Sound TC" row. Channel 5 shows
  // its input alone, although the block also holds a level byte for it.
  EXPECT_NE(rows.find("Channel 5 Input=AES 2;Sound TC"), std::string::npos) << rows;
  EXPECT_EQ(clip.value("Sound Information", "Channel 5 Level"), "<none>");
  EXPECT_EQ(clip.group("Sound Information").entries.back().name, "Bluetooth");
  // The text " 1x" counts as 1: leading blanks and trailing characters are accepted here, unlike
  // for the user LUT.
  EXPECT_EQ(clip.value("Sound Information", "Bluetooth"), "ON");
  EXPECT_EQ(clip.key("Sound Information", "Channel 1 Gain"), "com.kova.camera.audio.Configuration");
  EXPECT_EQ(clip.key("Sound Information", "Bluetooth"), "<none>");

  // A text without a number reads as 0 and shows OFF, while a number other than 0 and 1 shows
  // "--".
  for (const auto& [text, shown] : {std::pair{"0", "OFF"}, std::pair{"2", "--"}, std::pair{"x", "OFF"}}) {
    HeaderTestClip other;
    other.setKorin();
    other.keys = {{"com.kova.camera.audio.BluetoothEnabled", text}};
    other.groups();
    EXPECT_EQ(other.value("Sound Information", "Bluetooth"), shown) << text;
    // The Bluetooth row does not depend on the audio block, which is missing from this clip.
    EXPECT_EQ(other.value("Sound Information", "Audio Version"), "<none>");
  }

  HeaderTestClip vesta;
  vesta.source.extendedMetadata = true;
  // The same audio block is ignored without the Korin flag; the group then just gets its key
  // attributes.
  vesta.keys = {{"com.kova.camera.audio.Configuration", block}, {"com.kova.camera.SoundReel", "S01"}};
  vesta.groups();
  EXPECT_EQ(vesta.value("Sound Information", "Bluetooth"), "<none>");
  EXPECT_EQ(vesta.value("Sound Information", "Audio Version"), "<none>");
  EXPECT_EQ(vesta.key("Sound Information", "Sound Roll"), "com.kova.camera.SoundReel");
}

// Tables that only attach keys leave their groups exactly as the converter
// made them without extended metadata.
TEST(QtKeyTables, AttachOnlyTablesChangeNoValue) {
  HeaderTestClip clip;
  clip.keys = {{"com.kova.camera.FramelineRect1A.Left", "100"}, {"com.kova.camera.TempSensor", "41"}};
  clip.groups();
  // Copied before the flag is changed, because the next groups() call clears built.
  const std::vector<MetaDataGroup> before = clip.built;
  clip.source.extendedMetadata = true;
  clip.groups();
  for (const char* name : {"Frame Line Information", "Noise Reduction Information", "Camera Information"}) {
    // Turns the iterator found by name into an index into the earlier groups, so that the rows
    // before and after can be compared pairwise.
    const auto& plain = before[static_cast<size_t>(std::find_if(before.begin(), before.end(),
                                                                [&](const MetaDataGroup& g) { return g.name == name; }) -
                                                   before.begin())];
    const MetaDataGroup& keyed = clip.group(name);
    ASSERT_EQ(plain.entries.size(), keyed.entries.size()) << name;
    for (size_t i = 0; i < plain.entries.size(); ++i) {
      EXPECT_EQ(plain.entries[i].name, keyed.entries[i].name);
      EXPECT_EQ(plain.entries[i].value, keyed.entries[i].value);
      EXPECT_EQ(plain.entries[i].attributes.count("QTKEY"), 0u);
    }
  }
  int keyed = 0;
  for (const MetaDataEntry& e : clip.group("Frame Line Information").entries) keyed += e.attributes.count("QTKEY");
  // One frame-line key is set, yet 50 rows carry an attribute, since attaching does not depend on
  // the key having a value. A row added to or taken from that table changes this number.
  EXPECT_EQ(keyed, 50);
}

}  // namespace QtKeyTablesTests
