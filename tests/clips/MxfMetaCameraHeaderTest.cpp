// One MXF frame as a camera header and metadata groups, from static keys
// (read from XML as a clip holds them) and a frame record: the sections and
// groups made, key conversions, entries made from key texts, the lens
// layouts of the metadata versions and the "QTKEY" attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QtMetaOwner.h"
#include "clips/mxfmeta/MxfCameraHeader.h"
#include "clips/mxfmeta/MxfUtil.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"

namespace MxfMetaCameraHeaderTests {

using KovaRawMeta::KovaFileHeaderV3;

namespace {

class Owner : public QtTests::QtMetaOwner {
 public:
  bool getHexOutput() const override { return false; }
};

// A record whose word i holds 0x01000000 + i, except where set.
DynamicMetadataRecord recordWithWords(std::initializer_list<std::pair<int, uint32_t>> words = {}) {
  DynamicMetadataRecord record;
  // The 64 words cover bytes 12 to 267; what lies outside them stays 0xFF, the same pattern that
  // marks unset fields in the header.
  std::memset(record.bytes, 0xFF, sizeof record.bytes);
  for (int i = 0; i < 64; ++i) {
    const uint32_t value = 0x01000000u + uint32_t(i);
    std::memcpy(record.bytes + 12 + 4 * i, &value, 4);
  }
  // Applied last so that the given words win. The index is not checked: it has to be one that fits
  // in the record.
  for (const auto& [i, value] : words) std::memcpy(record.bytes + 12 + 4 * i, &value, 4);
  return record;
}

// Each key becomes an element name and its value an attribute, both unescaped, so neither may hold
// characters such as an ampersand, an angle bracket or a double quote.
std::string xmlOf(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string xml = "<Static>";
  for (const auto& [key, value] : keys) xml += "<" + key + " value=\"" + value + "\"/>";
  return xml + "</Static>";
}

// What one build leaves behind. The owner lives here, not in build(), because the MxfUtil made
// there is gone by the time a test looks at the messages.
struct Built {
  Owner owner;
  std::vector<MetaDataGroup> groups;
  KovaFileHeaderV3 header;

  const MetaDataGroup& group(const std::string& name) const {
    for (const MetaDataGroup& g : groups)
      if (g.name == name) return g;
    throw std::runtime_error("no group " + name);
  }
  std::string value(const std::string& group, const std::string& entry) const {
    return this->group(group).getEntry(entry).value;
  }
};

// Builds one frame from the keys with the given options.
void build(Built& out, const std::vector<std::pair<std::string, std::string>>& keys,
           const DynamicMetadataRecord& record, bool dynamic = true, bool extended = false) {
  // The path names no real clip: groups and header have to come from the keys and the record
  // alone. The keys and both options go in before buildCameraHeader is called, so that they apply
  // to this frame.
  MxfUtil util("/nonexistent/clip.mxf", &out.owner);
  util.readStaticKeys(xmlOf(keys));
  util.setUseDynamicMetadata(dynamic);
  util.setExtendedMetadata(extended);
  EXPECT_TRUE(util.buildCameraHeader(record, out.groups, out.header));
}

std::vector<std::string> groupNames(const std::vector<MetaDataGroup>& groups) {
  std::vector<std::string> names;
  for (const MetaDataGroup& g : groups) names.push_back(g.name);
  return names;
}

const std::pair<std::string, std::string> kVersion2{"com.kova.camera.DynamicMetadataVersion", "2"};

}  // namespace

TEST(MxfMetaCameraHeader, SectionsAndGroups) {
  const std::vector<std::string> withoutLens = {"Time Code", "Clip Information", "Camera Device Information",
                                                "Image Data Information", "Image Content Information",
                                                "VFX Information", "Sound Information", "Camera Information",
                                                "Frame Line Information", "Root Information"};
  Built plain;
  // With dynamic metadata off there is no lens group, and the lens section at 880 to 1079 stays
  // unset even though the record holds lens words.
  build(plain, {kVersion2, {"com.kova.camera.ReelName", "A001"}}, recordWithWords(), false);
  EXPECT_EQ(groupNames(plain.groups), withoutLens);
  for (int at = 880; at < 1080; ++at) ASSERT_EQ(plain.header.bytes[at], 0xFF) << at;
  for (int at = 2512; at < 4096; ++at) ASSERT_EQ(plain.header.bytes[at], 0xFF) << at;
  for (int at = 0; at < 84; ++at) ASSERT_EQ(plain.header.bytes[at], 0xFF) << at;
  ASSERT_EQ(plain.groups[0].entries.size(), 1u);
  EXPECT_EQ(plain.groups[0].entries[0].name, "Master TC");
  EXPECT_EQ(plain.groups[0].entries[0].value, plain.value("Camera Device Information", "Master TC"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.header.bytes) + 1264 + 8, 4), "A001");

  Built lens;
  build(lens, {kVersion2}, recordWithWords(), true);
  std::vector<std::string> withLens = withoutLens;
  withLens.insert(withLens.begin() + 5, "Lens Information");
  EXPECT_EQ(groupNames(lens.groups), withLens);
  EXPECT_EQ(lens.header.u32(880 + 8), 0x01000000u + 41);
}

TEST(MxfMetaCameraHeader, FrameWordsGoToTheirFields) {
  Built b;
  // The shutter key is supplied so that the test can see it lose: 1800 must give way to the
  // frame's word. The rate key, in contrast, ends up in the timecode records.
  build(b, {kVersion2, {"com.kova.camera.ProjectFps", "25000"}, {"com.kova.camera.ShutterAngle", "1800"}},
        recordWithWords());
  const auto word = [](int i) { return 0x01000000u + uint32_t(i); };
  // Camera device: creation time and date, exposure, shutter angle (the key
  // never survives), speed ramp.
  for (const auto& [at, i] : {std::pair{352 + 28, 16}, {352 + 32, 17}, {352 + 44, 20}, {352 + 48, 21},
                              {352 + 56, 22}, {352 + 60, 23}})
    EXPECT_EQ(b.header.u32(at), word(i)) << at;
  // Eight timecode records: value, count, the project rate and word 2.
  for (int k = 0; k < 8; ++k) {
    // Records are 16 bytes each from 424 on and take word pairs from 25: k = 7 starts at 536 and
    // uses words 39 and 40.
    const int at = 352 + 72 + 16 * k;
    EXPECT_EQ(b.header.u32(at), word(25 + 2 * k)) << k;
    EXPECT_EQ(b.header.u32(at + 4), word(26 + 2 * k)) << k;
    // The top bit is masked off, so the comparison covers the rate in the lower 31 bits and says
    // nothing about bit 31.
    EXPECT_EQ(b.header.u32(at + 8) & 0x7FFFFFFFu, 25000u) << k;
    EXPECT_EQ(b.header.u32(at + 12), word(2)) << k;
  }
  // VFX: GPS, position, pan, tilt, roll.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b.header.u32(1080 + 4 + 4 * i), word(48 + i)) << i;
}

// The same words serve two layouts. Where the distances start at word 45, words 45 to 47 are focus
// distance, focal length and iris; where they start at 41, words 44 to 46 are encoder pairs and
// word 47 may hold the lag bytes.
TEST(MxfMetaCameraHeader, LensLayoutOfEachVersion) {
  struct Case {
    const char* version;  // nullptr: no version key (version 1)
    // 0xFFFFFFFF leaves the choice to the version key. The value 3 gives a clip marked version 1
    // the layout of version 3, but does not change version 2.
    uint32_t word63;
    int focus;            // the word focus distance, focal length and iris start at
    bool encoders;
    bool lag;
  };
  const Case cases[] = {
      {nullptr, 0xFFFFFFFFu, 45, false, false}, {"1", 0xFFFFFFFFu, 45, false, false},
      {"2", 0xFFFFFFFFu, 41, true, false},      {"3", 0xFFFFFFFFu, 41, true, true},
      {"4", 0xFFFFFFFFu, 45, false, false},     {"1", 3, 41, true, true},
      {"2", 3, 41, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version ? c.version : "none") + " word 63 " + std::to_string(c.word63));
    Built b;
    std::vector<std::pair<std::string, std::string>> keys;
    if (c.version) keys.push_back({"com.kova.camera.DynamicMetadataVersion", c.version});
    build(b, keys, recordWithWords({{44, 0x00440144u}, {45, 0x00450145u}, {46, 0x00460146u}, {47, 0x44332211u},
                                    {63, c.word63}}));
    const uint32_t first = c.focus == 41 ? 0x01000000u + 41 : 0x00450145u;
    EXPECT_EQ(b.header.u32(888), first);
    EXPECT_EQ(b.header.u32(892), c.focus == 41 ? 0x01000000u + 42 : 0x00460146u);
    EXPECT_EQ(b.header.u32(900), c.focus == 41 ? 0x01000000u + 43 : 0x44332211u);
    const uint16_t encoders[] = {0x0144, 0x0044, 0x0145, 0x0045, 0x0146, 0x0046};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.header.u16(952 + 2 * i), c.encoders ? encoders[i] : 0xFFFF) << i;
    // Lowest byte first: 0x44332211 becomes 11 22 33 44 from byte 988. Version 2 keeps the four
    // bytes unset although it reads the encoders.
    const uint8_t lag[] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.header.bytes[988 + i], c.lag ? lag[i] : 0xFF) << i;
  }
}

TEST(MxfMetaCameraHeader, KeyTextsAndConversions) {
  struct Case {
    const char* key;
    const char* value;
    std::function<void(const Built&)> check;
  };
  const auto entry = [](const char* group, const char* name, const char* text) {
    return [=](const Built& b) { EXPECT_EQ(b.value(group, name), text); };
  };
  const char* device = "Camera Device Information";
  // Unusable text leaves a numeric header field at 0xFFFFFFFF instead of 0, and CdlApplicationMode
  // is matched with its exact case. ImageOrientation takes hexadecimal (0x10 is 16), and
  // LensSerialNumber may follow a space. CameraId packs its characters from the highest byte down
  // and fills up with question marks: AB is 0x41, 0x42, 0x3F, 0x3F.
  const Case cases[] = {
      {"TimeZone", "+01:00", entry(device, "System Image Timezone Offset", "UTC+01:00")},
      {"SxsSerialNumber", "SX-77", entry(device, "Storage Media Serial Number", "SX-77")},
      {"MirrorShutterRunning", "0",
       [](const Built& b) {
         EXPECT_EQ(b.value("Camera Device Information", "Mirror Shutter Running"), "No");
         EXPECT_EQ(b.header.bytes[352 + 356] & 1, 0);
       }},
      {"MirrorShutterRunning", "2",
       [](const Built& b) {
         // Text and header part ways here: 2 reads as Yes, but its lowest bit is 0, so the
         // header's flag is cleared.
         EXPECT_EQ(b.value("Camera Device Information", "Mirror Shutter Running"), "Yes");
         EXPECT_EQ(b.header.u32(352 + 356), 0xFFFFFFFEu);  // only bit 0 takes the value's bit 0
       }},
      {"MirrorShutterRunning", "x", entry(device, "Mirror Shutter Running", "N/A")},
      {"CameraModel", "delta cam 4", entry(device, "Camera Family", "DELTA")},
      {"MasterSlave", "slave_off", entry("VFX Information", "Master Slave Setup Info", "independent")},
      {"EyeIndex", "LEFT", entry("VFX Information", "3D Eye Info", "left eye")},
      {"LookFileBurnedIn", "Yes", entry("Image Content Information", "Look Burned In", "Yes")},
      {"WhiteBalanceTintCc", "1.5", [](const Built& b) { EXPECT_EQ(b.header.f32(84 + 12), 1.5f); }},
      {"PixelAspectRatio", "1.3", [](const Built& b) { EXPECT_EQ(b.header.f32(84 + 112), 1.3f); }},
      {"ImageOrientation", "0x10", [](const Built& b) { EXPECT_EQ(b.header.u32(84 + 116), 16u); }},
      {"CdlApplicationMode", "KOVA_LOOK_CDL_VIDEO", [](const Built& b) { EXPECT_EQ(b.header.u32(84 + 220), 2u); }},
      {"CdlApplicationMode", "kova_look_cdl_video",
       [](const Built& b) { EXPECT_EQ(b.header.u32(84 + 220), 0xFFFFFFFFu); }},
      {"CameraId", "AB", [](const Built& b) { EXPECT_EQ(b.header.u32(352 + 20), 0x41423F3Fu); }},
      {"ProductionInfoOperator", "Kim",
       [](const Built& b) {
         EXPECT_STREQ(reinterpret_cast<const char*>(b.header.bytes) + 1264 + 168, "Operator:Kim; ");
       }},
      {"CameraClipName", "A001C002.mov",
       [](const Built& b) {
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.header.bytes) + 1264 + 424, 12), "A001C002.mov");
       }},
      {"SceneName", "a scene name far too long",
       [](const Built& b) {
         // Sixteen bytes, no terminator; the next field stays unset.
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.header.bytes) + 1264 + 16, 16), "a scene name far");
         EXPECT_EQ(b.header.bytes[1264 + 32], 0xFF);
       }},
      {"UserPixelMasking", " on ", [](const Built& b) { EXPECT_EQ(b.header.u32(2036 + 40), 1u); }},
      {"UserPixelMasking", "maybe", [](const Built& b) { EXPECT_EQ(b.header.u32(2036 + 40), 0xFFFFFFFFu); }},
      {"LensSerialNumber", " 123", [](const Built& b) { EXPECT_EQ(b.header.u32(880 + 16), 123u); }},
      {"LensSerialNumber", "none", [](const Built& b) { EXPECT_EQ(b.header.u32(880 + 16), 0xFFFFFFFFu); }},
      {"UnitPreference", " imperial", [](const Built& b) { EXPECT_EQ(b.header.u32(880 + 4), 0u); }},
      {"SoundReel", "S07", [](const Built& b) { EXPECT_STREQ(reinterpret_cast<const char*>(b.header.bytes) + 1816 + 52, "S07"); }},
      {"TempApicBoard", "-12", [](const Built& b) { EXPECT_EQ(int32_t(b.header.u32(2036 + 24)), -12); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = '" + c.value + "'");
    // A fresh build per case, so a field set by one key cannot satisfy the check of another.
    Built b;
    build(b, {kVersion2, {std::string("com.kova.camera.") + c.key, c.value}}, recordWithWords());
    c.check(b);
  }
}

// Left and Top are kept; Width is not a number, so it and the sizes after it stay unset, even
// Height and HorLength, whose texts are good. A size that is merely absent does not stop the
// reading: 1A gives just its Width, and it is stored.
TEST(MxfMetaCameraHeader, FrameLineRectangleStopsAtItsFirstBadSize) {
  Built b;
  const std::string rect = "com.kova.camera.FramelineRect2B.";
  build(b, {kVersion2, {rect + "Left", "10"}, {rect + "Top", "-2"}, {rect + "Width", "12px"},
            {rect + "Height", "30"}, {rect + "HorLength", "5"}, {"com.kova.camera.FramelineRect1A.Width", "640"}},
        recordWithWords());
  // 2B is record 4, counted from 0, of 48-byte records that start 72 bytes into the section at
  // 2120, so its base is 2384.
  const int base = 2120 + 72 + 48 * 4;
  EXPECT_EQ(b.header.u16(base + 36), 10);
  // This is -2 as a 16-bit two's complement number.
  EXPECT_EQ(b.header.u16(base + 38), 0xFFFE);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(b.header.u16(base + 36 + 2 * i), 0xFFFF) << i;
  EXPECT_EQ(b.header.u16(2120 + 72 + 40), 640);
  // The message names the rectangle's Name key, not the Width that failed. The shorter text is
  // counted once too, so 1A adds no message for its missing sizes.
  EXPECT_EQ(b.owner.count("Could not extract frameline data: com.kova.camera.FramelineRect2B.Name\n", 4), 1);
  EXPECT_EQ(b.owner.count("Could not extract frameline data", 0), 1);
}

TEST(MxfMetaCameraHeader, KeyAttributesWithExtendedMetadata) {
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"com.kova.camera.DynamicMetadataVersion", "1"},
      {"com.kova.camera.ReelName", "A001"},
      {"com.kova.camera.TempApicBoard", "40"},
      {"com.kova.camera.FocusAbsMin", "17"}};
  Built extended;
  build(extended, keys, recordWithWords(), true, true);
  const auto attribute = [&](const char* group, const char* entry) {
    const auto attributes = extended.group(group).getEntry(entry).attributes;
    const auto found = attributes.find("QTKEY");
    return found == attributes.end() ? std::string("none") : found->second;
  };
  EXPECT_EQ(attribute("Clip Information", "Reel"), "com.kova.camera.ReelName");
  EXPECT_EQ(attribute("Camera Information", "Apic Board Temp"), "com.kova.camera.TempApicBoard");
  // An entry names its key even if the clip did not supply it: neither this key nor HorLength or
  // SoundReel below is among the keys given.
  EXPECT_EQ(attribute("Camera Device Information", "UUID"), "com.apple.finalcutstudio.media.uuid");
  EXPECT_EQ(attribute("Frame Line Information", "Frame Line 1A H Hint"), "com.kova.camera.FramelineRect1A.HorLength");
  EXPECT_EQ(attribute("Sound Information", "Sound Roll"), "com.kova.camera.SoundReel");
  // Version 1 reads the limits under the first release's names.
  EXPECT_EQ(attribute("Lens Information", "EncoderLimFocusLdsMin"), "com.kova.camera.FocusAbsMin");
  EXPECT_EQ(extended.header.u16(880 + 84), 17);

  Built plain;
  // Same keys with the option off, so the attributes depend on that option and not on the keys.
  build(plain, keys, recordWithWords(), true, false);
  for (const MetaDataGroup& group : plain.groups)
    for (const MetaDataEntry& entry : group.entries) EXPECT_EQ(entry.attributes.count("QTKEY"), 0u) << entry.name;
}

// The family is the text before the first space, in capitals. A leading space therefore gives an
// empty family, and a model without a space is taken whole.
TEST(MxfMetaCameraHeader, CameraFamilyIsTheModelsFirstWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"delta cam 4", "DELTA"}, {"Korin  JZ", "KORIN"}, {" delta", ""}, {"", ""}, {"vesta", "VESTA"}};
  for (const auto& [model, family] : cases) EXPECT_EQ(mxfCameraFamily(model), family) << model;
}

}  // namespace MxfMetaCameraHeaderTests
