/*
 * Builds the fixed-layout file header from metadata key texts and one frame's binary record, then
 * checks it in two ways. Whole headers are compared with an independent packing made by python3,
 * and single fields are compared with bytes written out by hand at their offsets. Every test fills
 * a HeaderTestClip first and then calls built(), which asks the clip for its header. Fields
 * without a usable value are expected as 0xFF bytes, and numbers are little-endian.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "QtHeaderTestClip.h"

namespace QtHeaderFromKeysTests {

using QtTests::HeaderTestClip;
using QtTests::hex;

namespace {

std::string built(const HeaderTestClip& clip) {
  const KovaRawMeta::KovaFileHeaderV3 header = clip.header();
  // The explicit length keeps zero bytes, which would otherwise end the string early.
  return std::string(reinterpret_cast<const char*>(header.bytes), sizeof header.bytes);
}

// The first differing byte, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
  // Sizes are compared first so that the loop can index both strings by the length of one. An
  // empty result means equal, which is what the tests expect.
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(a[i])) + " against " +
             std::to_string(static_cast<unsigned char>(b[i]));
  return "";
}

std::map<std::string, std::string> fullKeySet() {
  // The values mix the forms a key text can take: signed, hexadecimal, leading zero, fractional,
  // padded with spaces, and raw bytes. The raw aspect ratio starts with zero bytes, so it needs
  // its length spelled out.
  std::map<std::string, std::string> keys = {
      {"com.kova.camera.ReelName", "A001"},
      {"com.kova.camera.SceneName", "Scene 12 with a long name"},
      {"com.kova.camera.TakeName", "7"},
      {"com.kova.camera.ProductionInfoDirector", "D. Irector"},
      {"com.kova.camera.ProductionInfoCinematographer", "C. Amera"},
      {"com.kova.camera.ProductionInfoProduction", "Feature"},
      {"com.kova.camera.ProductionInfoCompany", "Company"},
      {"com.kova.camera.ProductionInfoLocation", "Berlin"},
      {"com.kova.camera.ProductionInfoUser2", "note"},
      {"com.kova.camera.CameraClipName", "A001C003_200101_R1AB.mov"},
      {"com.kova.camera.CameraSerialNumber", "20155"},
      {"com.kova.camera.CameraId", "AB"},
      {"com.kova.camera.CameraIndex", "C"},
      {"com.kova.camera.ShutterAngle", "172.8"},
      {"com.kova.camera.SensorFps", "25000"},
      {"com.kova.camera.ProjectFps", "25000"},
      {"com.kova.camera.MirrorShutterRunning", "0"},
      {"com.apple.finalcutstudio.media.uuid", "0123456789abcdef0123"},
      {"com.kova.camera.CameraModel", "KOVA KORIN"},
      {"com.kova.camera.Product", "3"},
      {"com.kova.camera.SubProduct", "-2"},
      {"com.kova.camera.WhiteBalanceKelvin", "5600"},
      {"com.kova.camera.WhiteBalanceTintCc", "-1.5"},
      {"com.kova.camera.ExposureIndexAsa", "800"},
      {"com.kova.camera.ColorGammaSxS", "NACRE"},
      {"com.kova.camera.PixelAspectRatio", "0.5"},
      {"com.kova.camera.PixelAspectRatio_RAW", std::string("\x00\x00\xC0\x3F", 4)},
      {"com.kova.camera.ImageOrientation", "0x10"},
      {"com.kova.camera.LookFileActive", "Day Look"},
      {"com.kova.camera.look.live_grading", "010"},
      {"com.kova.camera.CdlApplicationMode", "KOVA_LOOK_CDL_VIDEO"},
      {"com.kova.camera.UnitPreference", " metric "},
      {"com.kova.camera.LensSerialNumber", "12ab"},
      {"com.kova.camera.NdFilterType", "0x2"},
      {"com.kova.camera.NdFilterDensity", "6"},
      {"com.kova.camera.LensType", "Zoom 24-290"},
      {"com.kova.camera.LdsEncFocusMin", "100"},
      {"com.kova.camera.ClmEncIrisMax", "-1"},
      {"com.kova.camera.EfIsActive", "1"},
      {"com.kova.camera.SoundReel", "S001"},
      {"com.kova.camera.TempSensor", "41"},
      {"com.kova.camera.MainVoltage", "24"},
      {"com.kova.camera.UserPixelMasking", " on"},
      {"com.kova.camera.FramelineFileName1", "lines.xml"},
      {"com.kova.camera.FramelineRect1A.Type", "2"},
      {"com.kova.camera.FramelineRect1A.Name", "Center"},
      {"com.kova.camera.FramelineRect1A.Left", "+16"},
      {"com.kova.camera.FramelineRect2C.VerLength", "-1"},
      {"com.kova.camera.ImageDenoising", "1.7"},
      {"com.kova.camera.NR.Mode", "3"},
  };
  return keys;
}

// Every byte a distinct-looking value, as a camera would fill its record.
void fillRecord(HeaderTestClip& clip, uint32_t seed) {
  // Starts at 12 to leave the first three words alone, the first of which is the atom size, and
  // runs to the last word at 264. The arithmetic is unsigned, so it wraps around instead of
  // overflowing.
  for (int offset = 12; offset < 268; offset += 4) clip.setWord(offset, seed * 2654435761u + offset * 40503u);
  // Must follow the loop: these two words are read as floats and get ordinary values in place of
  // arbitrary bit patterns.
  clip.setFloat(244, 1.25f);
  clip.setFloat(248, 0.875f);
}

}  // namespace

// The header of one frame equals python3's struct packing of the same keys
// and record, for both camera classes and every lens layout.
TEST(QtHeaderFromKeys, EqualsAnIndependentPacking) {
  // The first row asks for version 1 but has 3 in record word 264, while the vesta rows keep that
  // word at 0 and vary the version instead. An atomSize of 0 stands for a frame that has no
  // metadata record.
  struct Case {
    const char* name;
    bool korin;
    bool dynamic;
    bool drop;
    int version;
    uint32_t word264;
    bool withKeys;
    uint32_t atomSize;
  } cases[] = {
      {"korin, layout 3 by record word", true, true, true, 1, 3, true, 268},
      {"korin without dynamic metadata", true, false, false, 1, 0, true, 268},
      {"korin, frame without metadata", true, true, false, 1, 0, true, 0},
      {"vesta, layout 1", false, true, false, 1, 0, true, 268},
      {"vesta, layout 2", false, true, true, 2, 0, true, 268},
      {"vesta, layout 3", false, true, false, 3, 0, true, 268},
      {"no static keys", false, true, false, 0, 0, false, 268},
  };
  for (const Case& c : cases) {
    HeaderTestClip clip;
    if (c.korin) clip.setKorin();
    clip.source.useDynamicMetadata = c.dynamic;
    clip.source.dropFrame = c.drop;
    clip.source.dynamicMetadataVersion = c.version;
    if (c.withKeys) clip.keys = fullKeySet();
    fillRecord(clip, static_cast<uint32_t>(c.version + 7));
    // Has to come after fillRecord, which also writes word 264.
    clip.setWord(264, c.word264);
    clip.setAtomSize(c.atomSize);
    const std::string ours = built(clip);
    const std::string theirs = clip.packedByPython();
    // Comparing the difference text with "" makes a failure name one byte offset instead of
    // dumping two whole headers.
    EXPECT_EQ(firstDifference(ours, theirs), "") << c.name;
  }
}

TEST(QtHeaderFromKeys, FieldsFromKeyTexts) {
  // Each row gives the keys, the camera class, an offset and the bytes expected there. Shutter
  // angle 180 is stored in hundredths, 18000 or 0x4650, so the bytes are 50 46 00 00. An aspect
  // ratio of 0.5 is left unset, but four raw bytes supply 1.5, while three raw bytes are ignored.
  // Orientation "0x10" gives 16 and "010" is octal, giving 8. Only one ".mov" is removed from a
  // clip name, and denoising "1.7" yields the integer 1.
  struct Case {
    std::map<std::string, std::string> keys;
    bool korin;
    int offset;
    std::string bytes;
  } cases[] = {
      {{{"com.kova.camera.ShutterAngle", "180"}}, true, 400, std::string("\x50\x46\0\0", 4)},
      {{{"com.kova.camera.PixelAspectRatio", "0.5"}}, false, 196, "\xFF\xFF\xFF\xFF"},
      {{{"com.kova.camera.PixelAspectRatio", "2"}}, false, 196, std::string("\0\0\0\x40", 4)},
      {{{"com.kova.camera.PixelAspectRatio", "0.5"}, {"com.kova.camera.PixelAspectRatio_RAW", std::string("\0\0\xC0\x3F", 4)}},
       false, 196, std::string("\0\0\xC0\x3F", 4)},
      {{{"com.kova.camera.PixelAspectRatio", "0"}, {"com.kova.camera.PixelAspectRatio_RAW", std::string("\0\xC0\x3F", 3)}},
       false, 196, "\xFF\xFF\xFF\xFF"},
      {{{"com.kova.camera.CameraId", "AB"}}, false, 372, "??BA"},
      {{{"com.kova.camera.CameraId", "--"}}, false, 372, "\xFF\xFF\xFF\xFF"},
      {{{"com.kova.camera.ProductionInfoOperator", "Jo"}}, false, 1432, std::string("Operator:Jo; \0\0", 15)},
      {{{"com.kova.camera.CameraClipName", "A001C003.mov"}}, false, 1688, std::string("A001C003\0", 9)},
      {{{"com.kova.camera.CameraClipName", "A.mov.mov"}}, false, 1688, std::string("A.mov\0", 6)},
      {{{"com.kova.camera.ImageOrientation", "0x10"}}, false, 200, std::string("\x10\0\0\0", 4)},
      {{{"com.kova.camera.ImageOrientation", "010"}}, false, 200, std::string("\x08\0\0\0", 4)},
      {{{"com.kova.camera.ImageDenoising", "1.7"}}, false, 2520, std::string("\1\0\0\0\0\0\x20\x40\1\0\0\0", 12)},
      {{{"com.kova.camera.FramelineRect2C.VerLength", "-1"}}, false, 2478, "\xFF\xFF"},
      {{{"com.kova.camera.ReelName", "A001C003R"}}, false, 1272, "A001C003"},
  };
  for (const Case& c : cases) {
    HeaderTestClip clip;
    if (c.korin) clip.setKorin();
    clip.keys = c.keys;
    const std::string header = built(clip);
    // Only as many bytes as the row lists are compared. The failure text names the first key in
    // sorted order, which for the two-key rows is PixelAspectRatio.
    EXPECT_EQ(hex(header.substr(static_cast<size_t>(c.offset), c.bytes.size())), hex(c.bytes))
        << c.keys.begin()->first << "=" << c.keys.begin()->second;
  }
}

// A camera that records its project rate as a float in frames per second
// gets the same header as one that records frames per 1000 seconds.
TEST(QtHeaderFromKeys, ProjectRateInEitherForm) {
  const auto headerWithRate = [](const char* rate) {
    HeaderTestClip clip;
    clip.keys = {{"com.kova.camera.ProjectFps", rate}};
    return built(clip);
  };
  EXPECT_EQ(firstDifference(headerWithRate("23.976"), headerWithRate("23976")), "");
  EXPECT_EQ(firstDifference(headerWithRate("25"), headerWithRate("25000")), "");
  // Shows that the rate reaches the header with its fraction; the two equalities above would also
  // hold if it were ignored.
  EXPECT_NE(headerWithRate("23.976"), headerWithRate("23"));
}

TEST(QtHeaderFromKeys, FrameRecordWords) {
  HeaderTestClip vesta;
  vesta.keys = {{"com.kova.camera.ShutterAngle", "180"}};
  vesta.setWord(96, 1728);
  // For this camera class the record word wins over the key: 1728 is 0x06C0 and is stored as it
  // is, whereas the key's 180 would have given 18000.
  EXPECT_EQ(hex(built(vesta).substr(400, 4)), "c0060000");

  // Without dynamic metadata the lens section stays unset even with its keys.
  HeaderTestClip clip;
  // This clip sets no useDynamicMetadata and so relies on the default of HeaderTestClip. The 200
  // bytes from offset 880 must stay 0xFF although both the keys and record word 176 offer lens
  // data.
  clip.keys = {{"com.kova.camera.LensType", "Zoom"}, {"com.kova.camera.UnitPreference", "METER"}};
  clip.setWord(176, 3000);
  EXPECT_EQ(built(clip).substr(880, 200), std::string(200, '\xFF'));
}

// A frame-line size that is not a whole 16-bit number leaves its field unset
// with a report; the rest of the header is built.
TEST(QtHeaderFromKeys, BadFrameLineSizesAreReported) {
  // The texts fail for different reasons: a trailing letter, one more than 65535, nothing at all,
  // and a leading space. A new clip in each round keeps the message count starting from zero.
  for (const char* text : {"12a", "65536", "", " 1"}) {
    HeaderTestClip clip;
    clip.keys = {{"com.kova.camera.FramelineRect1A.Left", text},
                 {"com.kova.camera.FramelineRect1A.Top", "8"},
                 {"com.kova.camera.ReelName", "A001"}};
    const std::string header = built(clip);
    // Left is at 2228 and Top directly behind it at 2230, so the unset ffff is followed by 8 as
    // 0800. The bad value must not disturb its neighbour.
    EXPECT_EQ(hex(header.substr(2228, 4)), "ffff0800") << text;
    EXPECT_EQ(header.substr(1272, 4), "A001") << text;
    // An assertion that ends the test, because the next check reads messages[0]. Exactly one
    // message also means that the valid Top value caused no report.
    ASSERT_EQ(clip.owner.messages.size(), 1u) << text;
    EXPECT_EQ(clip.owner.messages[0],
              std::make_pair(4, "Frame line value com.kova.camera.FramelineRect1A.Left is not a 16-bit number: " +
                                    std::string(text) + "\n"));
  }
}

}  // namespace QtHeaderFromKeysTests
