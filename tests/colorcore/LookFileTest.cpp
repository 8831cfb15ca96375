/*
 * Tests a binary look file from four sides: a separate command-line tool parses what the core
 * writes, the core reads files crafted by that tool, damaged copies must be refused, and the codec
 * runs without a core. Parameters, a 3D LUT, text fields, a target colour space and design data
 * pass from a core into a byte vector and back. The byte offsets in the tests follow one layout: a
 * 1408-byte header, then 8 bytes per parameter, then the 16-bit LUT, then the design data. Bytes
 * patched by hand need a new checksum before reading, or the checksum itself becomes a reason for
 * refusal.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "colorcore/cicIds.h"
#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/cores/cicVideoParameters.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

using namespace CameraImageCore;

namespace {

using Fields = std::map<std::string, std::string>;

// Runs the independent Python reader/writer of the test tree.
std::string runTool(const std::vector<std::string>& arguments) {
  // The arguments must not be empty, because the failure message below names the run by its first
  // one.
  std::vector<std::string> command = {TestSupport::pythonInterpreter(), LUMORA_TEST_DATA_DIR "/kvl_tool.py"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::string text;
  EXPECT_EQ(TestSupport::runProgram(command, &text), 0) << arguments.front();
  return text;
}

// Google Test builds a new fixture object for each test, so edits made to the core in one test
// don't reach the next. The helpers pair up: written and parse check the writer, craft and read
// check the reader.
class LookFileTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running on a core that did not initialise.
  void SetUp() override { ASSERT_TRUE(core.isInitialised()); }

  std::string path(const char* name) const { return folder_.file(name); }

  // Sizes the buffer from getLookDataSize with the same withSettings flag that writeLookFile gets.
  // The writer receives no length, so the two calls must agree on the size.
  std::vector<uint8_t> written(bool withSettings = false) {
    unsigned size = 0;
    EXPECT_EQ(core.getLookDataSize(withSettings, size), 0);
    // The 0xAB fill exposes bytes the writer skips: the reserved_zero and name_field_tail_zero
    // checks could pass by luck on a zeroed buffer.
    std::vector<uint8_t> bytes(size, 0xAB);
    EXPECT_EQ(core.writeLookFile(bytes.data(), withSettings), 0);
    return bytes;
  }
  Fields parse(const std::vector<uint8_t>& bytes) {
    std::string file = path("parsed.kvl");
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the tool opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    Fields fields;
    std::string text = runTool({"parse", file});
    size_t start = 0;
    // Splits the output at newlines and each line at its first '=', so a value may itself contain
    // '='. Without a final newline, end is npos, substr takes the rest and start moves to the end
    // of the text, which ends the loop.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      std::string line = text.substr(start, end - start);
      size_t eq = line.find('=');
      if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return fields;
  }
  // Passes field=value strings to the tool and returns the bytes of the file it makes. The path is
  // the same on each call, so a later craft replaces the earlier file, while vectors already
  // returned keep their bytes.
  std::vector<uint8_t> craft(const std::vector<std::string>& fields) {
    std::string file = path("crafted.kvl");
    std::vector<std::string> arguments = {"craft", file};
    arguments.insert(arguments.end(), fields.begin(), fields.end());
    runTool(arguments);
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // Recomputes the checksum stored little-endian at byte 8. It covers byte 12 to the end, so
  // changes to bytes 0 to 11 don't alter it. The vector needs at least 12 bytes, or the unsigned
  // subtraction wraps.
  static void reseal(std::vector<uint8_t>& bytes) {
    writeLE32(bytes.data() + 8, ::crc32(0L, bytes.data() + 12, static_cast<uInt>(bytes.size() - 12)));
  }
  double value(int id) {
    double v = -1;
    EXPECT_EQ(core.getParameter(id, v), 0);
    return v;
  }
  int read(const std::vector<uint8_t>& bytes) {
    return core.readLookFile(bytes.data(), static_cast<unsigned>(bytes.size()));
  }

  NoCamImageCore core{1, 3};
  TestSupport::TemporaryFolder folder_{"lumora-kvl"};
  ReportCapture reports_;
};

// Builds an n-point cube in which blue runs fastest and each output is the input with red and blue
// swapped, so a mix-up of channels or axes changes the result. For n = 17, step 1 gives 65535 / 16
// = 4095 and step 16 gives 65535. n must be at least 2, since the divisor is n - 1.
std::vector<uint16_t> swapLattice(int n) {
  std::vector<uint16_t> t;
  for (int r = 0; r < n; ++r)
    for (int g = 0; g < n; ++g)
      for (int b = 0; b < n; ++b)
        for (int v : {b, g, r}) t.push_back(static_cast<uint16_t>(v * 65535 / (n - 1)));
  return t;
}

}  // namespace

TEST_F(LookFileTest, WrittenFilesParseWithAnIndependentReader) {
  core.setParameter(ParameterId::kCdlSlopeRed, 1.25);
  core.setParameter(ParameterId::kVideoSaturation, 0.75);
  core.lookFile().setLutFileName("a-much-longer-old-name.cube", 27);
  // The shorter name follows a 27-character one so that leftovers of the old name would show
  // behind it in the field.
  core.lookFile().setLutFileName("short", 5);
  core.lookFile().setLookNote("day exterior", 12);
  // The two bytes differ, so swapped byte order would read back as 513 instead of 258.
  core.lookFile().setLookFeature(0x0102);
  std::vector<uint8_t> bytes = written();
  // 1408 header bytes plus 29 parameters of 8 bytes; without a LUT nothing follows them.
  ASSERT_EQ(bytes.size(), 1640u);
  Fields f = parse(bytes);
  EXPECT_EQ(f["magic"], "FLVK");
  EXPECT_EQ(f["version"], "3");
  EXPECT_EQ(f["crc_ok"], "1");
  EXPECT_EQ(f["layout_ok"], "1");
  EXPECT_EQ(f["param_offset"], "1408");
  EXPECT_EQ(f["lut_offset"], "0");
  EXPECT_EQ(f["mesh"], "0");
  EXPECT_EQ(f["feature"], "258");
  EXPECT_EQ(f["name"], "short");
  EXPECT_EQ(f["name_field_tail_zero"], "1");
  EXPECT_EQ(f["note"], "day exterior");
  EXPECT_EQ(f["colorspace"], "com.apple.proapps.colorspace.rec1886");
  EXPECT_EQ(f["key"], "com.kova.lmr.video_param");
  EXPECT_EQ(f["reserved_zero"], "1");
  // The order of the ids is part of the check. The first three belong to the CDL slopes, which is
  // why the values below start with 1.25 for red.
  EXPECT_EQ(f["ids"],
            "3011,3012,3013,3001,3002,3003,3021,3022,3023,3040,4002,4001,5040,5051,5061,5062,5063,"
            "5064,5065,5066,5067,5068,5069,5070,5071,5072,5073,5074,5075");
  EXPECT_EQ(f["values"].substr(0, 12), "1.25,1.0,1.0");

  std::vector<uint16_t> lut = swapLattice(17);
  // The LUT goes in before the key and the design data, because setting a user LUT empties the
  // key, as TextFieldsTargetAndDesignData checks.
  ASSERT_EQ(core.setUser3DLut(NodeId::kLookLut, 17, lut.data(), 0, 65535), 0);
  core.setLutDesignDataKey("designer", 8);
  core.setLutDesignData("opaque", 6);
  bytes = written();
  // The 17-point LUT is stored with 33 points: 33 * 33 * 33 * 3 values of 2 bytes are 215622
  // bytes, and 1640 + 215622 = 217262. The 6 bytes are the design data.
  ASSERT_EQ(bytes.size(), 217262u + 6u);
  f = parse(bytes);
  EXPECT_EQ(f["crc_ok"], "1");
  EXPECT_EQ(f["layout_ok"], "1");
  EXPECT_EQ(f["mesh"], "33");
  EXPECT_EQ(f["lut_offset"], std::to_string(1408 + 8 * 29));
  EXPECT_EQ(f["key"], "designer");
  EXPECT_EQ(f["design"], "opaque");
  EXPECT_EQ(f["design_offset"], "217262");
  EXPECT_EQ(f["lut_first"], "0,0,0");
  EXPECT_EQ(f["lut_last"], "65535,65535,65535");
  // With settings the file carries five more parameters of 8 bytes each.
  EXPECT_EQ(written(true).size(), 217262u + 6u + 8u * 5u);
}

TEST_F(LookFileTest, StoredLutIsTheUserLutsSampling) {
  // A 33-point table already has the stored mesh size, while a 17-point one has to be resampled.
  for (int n : {33, 17}) {
    std::vector<uint16_t> lut = swapLattice(n);
    // Disturbs the regular lattice so that errors in sampling can't hide behind its even steps. As
    // 7 leaves remainder 1 when divided by 3, the changed entries take the three channels in turn.
    for (size_t i = 0; i < lut.size(); i += 7) lut[i] = static_cast<uint16_t>(lut[i] / 3 + 11);
    ASSERT_EQ(core.setUser3DLut(NodeId::kLookLut, n, lut.data(), 0, 65535), 0);
    std::vector<uint8_t> bytes = written();
    std::vector<uint16_t> sampled(33 * 33 * 33 * 3);
    ASSERT_EQ(core.get3DLut16(NodeId::kUserLut, 33, sampled.data(), 0, 65535), 0);
    for (size_t i = 0; i < sampled.size(); ++i) {
      uint16_t stored = 0;
      // The table starts at 1408 + 232 = 1640, and entry i lies 2 * i bytes further.
      readLE16(bytes.data() + 1408 + 8 * 29 + 2 * i, stored);
      ASSERT_EQ(stored, sampled[i]) << n << " entry " << i;
    }
  }
}

TEST_F(LookFileTest, WriteThenReadReproducesTheLook) {
  std::vector<uint16_t> lut = swapLattice(17);
  // This value has no exact float form. Files hold floats, so the copy is compared with the
  // rounded value below.
  core.setParameter(ParameterId::kCdlOffsetRed, 0.123456789);
  core.setParameter(ParameterId::kBlackGamma, 0.3);
  core.setParameter(ParameterId::kSaturationGreen, 1.7);
  core.setUser3DLut(NodeId::kLookLut, 17, lut.data(), 0, 65535);
  core.lookFile().setLutFileName("show.cube", 9);
  core.lookFile().setLookNote("night", 5);
  core.lookFile().setLookFeature(3);
  core.lookFile().setTargetColorSpace(ColorSpaceIndex::kP3D65Gamma26);
  core.setLutDesignDataKey("k", 1);
  core.setLutDesignData("payload", 7);
  const std::vector<uint8_t> first = written();

  NoCamImageCore copy(1, 3);
  ASSERT_EQ(copy.readLookFile(first.data(), static_cast<unsigned>(first.size())), 0);
  double v = 0;
  copy.getParameter(ParameterId::kCdlOffsetRed, v);
  EXPECT_EQ(v, static_cast<double>(0.123456789f));
  EXPECT_EQ(copy.targetColorSpace(), copy.colorSpace(ColorSpaceIndex::kP3D65Gamma26));
  unsigned size = 0;
  ASSERT_EQ(copy.getLookDataSize(false, size), 0);
  std::vector<uint8_t> second(size);
  ASSERT_EQ(copy.writeLookFile(second.data(), false), 0);
  // The copy has the 33-point table from the file, not the 17-point one set above. Equal bytes
  // therefore also require that sampling a 33-point table at 33 points returns it unchanged.
  EXPECT_EQ(second, first);
}

TEST_F(LookFileTest, CraftedFilesAreReadAndApplied) {
  std::vector<uint8_t> bytes = craft({"version=2", "colorspace=com.apple.proapps.colorspace.dci.p3.gamma26",
                                      "params=3040:5.0,9999:1,3011:1.5", "mesh=5", "design=xyz", "key=tool",
                                      "name=grade.cube", "note=hello", "feature=7"});
  // Neither an out-of-range value nor an unknown id makes the read fail: saturation 5.0 is limited
  // to 2.0, id 9999 is only reported, and the slope listed after it still takes effect.
  ASSERT_EQ(read(bytes), 0);
  EXPECT_EQ(value(ParameterId::kCdlSaturation), 2.0);
  EXPECT_EQ(value(ParameterId::kCdlSlopeRed), 1.5);
  EXPECT_NE(reports_.lines().back().find("Unknown parameter"), std::string::npos);
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kDciP3Gamma26));
  EXPECT_TRUE(core.hasUser3DLut());
  EXPECT_EQ(core.getLutDesignDataSize(), 3u);
  EXPECT_EQ(std::memcmp(core.getLutDesignData(), "xyz", 3), 0);
  EXPECT_STREQ(core.lookFile().lutFileName(), "grade.cube");
  EXPECT_STREQ(core.lookFile().lookNote(), "hello");
  EXPECT_EQ(core.lookFile().lookFeature(), 7);
  // planar starts at 1 so that the expected 0 must come from the call.
  int scale = 0, n = 0, planar = 1;
  core.getUser3DLutInfo(scale, n, planar);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(planar, 0);

  // Written back as version 3, with the user LUT as its 33-point sampling.
  Fields f = parse(written());
  EXPECT_EQ(f["version"], "3");
  EXPECT_EQ(f["colorspace"], core.colorSpace(ColorSpaceIndex::kDciP3Gamma26)->name());
  EXPECT_EQ(f["lut_last"], "65535,65535,65535");
  std::vector<uint16_t> sampled(33 * 33 * 33 * 3);
  ASSERT_EQ(core.get3DLut16(NodeId::kUserLut, 33, sampled.data(), 0, 65535), 0);
  // Entry 32 is the last point of the first blue run, with red and green at 0.
  EXPECT_EQ(sampled[3 * 32], 65535);  // blue 1 becomes red 1
  EXPECT_EQ(sampled[3 * 32 + 2], 0);

  // A mesh-size field without a 3D LUT offset means no LUT.
  ASSERT_EQ(read(craft({"mesh_field=33"})), 0);
  EXPECT_FALSE(core.hasUser3DLut());
}

TEST_F(LookFileTest, RefusedFilesLeaveTheLookAsItWas) {
  std::vector<uint16_t> lut = swapLattice(9);
  core.setParameter(ParameterId::kCdlSlopeGreen, 0.8);
  core.setParameter(ParameterId::kVideoGamma, 1.3);
  ASSERT_EQ(core.setUser3DLut(NodeId::kLookLut, 9, lut.data(), 0, 65535), 0);
  core.lookFile().setLookNote("keep", 4);
  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kP3D65Gamma26), 0);
  const std::vector<uint8_t> before = written();

  const std::vector<uint8_t> good = craft({"params=3012:1.9", "mesh=3", "design=abc"});
  struct Case {
    const char* what;
    int code;
    std::vector<uint8_t> bytes;
  };
  // Changes a copy of the good file and by default reseals it, so the refusal has to come from the
  // changed field and not from a stale checksum. The crc case passes false to keep the old
  // checksum.
  auto modified = [&](auto change, bool seal = true) {
    std::vector<uint8_t> b = good;
    change(b);
    if (seal) reseal(b);
    return b;
  };
  // Lengths and offsets are set just outside what is accepted, such as 65 for the name length,
  // which setLutFileName refuses too. In "count wraps", 0x20000000 parameters of 8 bytes make 2^32
  // bytes, which is 0 in 32-bit arithmetic, so a size computed that way would seem to fit.
  std::vector<Case> cases = {
      {"255 bytes", 3, std::vector<uint8_t>(good.begin(), good.begin() + 255)},
      {"magic", 8, modified([](auto& b) { b[0] = 'X'; })},
      {"version 1", 17, modified([](auto& b) { writeLE32(b.data() + 4, 1); })},
      {"version 4", 9, modified([](auto& b) { writeLE32(b.data() + 4, 4); })},
      {"name length", 3, modified([](auto& b) { writeLE16(b.data() + 30, 65); })},
      {"note length", 3, modified([](auto& b) { writeLE16(b.data() + 32, 1025); })},
      {"parameter offset", 3, modified([](auto& b) { writeLE32(b.data() + 12, 1400); })},
      {"lut offset", 3, modified([](auto& b) { writeLE32(b.data() + 20, 1400); })},
      {"mesh size", 3, modified([](auto& b) { writeLE32(b.data() + 24, 70000); })},
      {"count wraps", 3, modified([](auto& b) { writeLE32(b.data() + 16, 0x20000000u); })},
      {"one byte more", 3, modified([](auto& b) { b.push_back(0); })},
      {"design offset", 3, modified([](auto& b) { writeLE32(b.data() + 100, 12); })},
      {"colour space", 15, modified([](auto& b) { std::memcpy(b.data() + 1344, "rec709\0", 7); })},
      {"crc", 10, modified([](auto& b) { b[2000 % b.size()] ^= 1; }, false)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.bytes), c.code) << c.what;
    // Comparing whole written files covers parameters, LUT, note and target at once, so a read
    // that applies some fields before refusing the file fails here.
    EXPECT_EQ(written(), before) << c.what;
  }
  EXPECT_EQ(value(ParameterId::kCdlSlopeGreen), 0.8);
  EXPECT_TRUE(core.hasUser3DLut());
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kP3D65Gamma26));
  ASSERT_EQ(read(good), 0);
  EXPECT_EQ(value(ParameterId::kCdlSlopeGreen), static_cast<double>(1.9f));
  // The good file was crafted without a video gamma, and the earlier 1.3 is gone: reading replaces
  // the look and does not merge into it.
  EXPECT_EQ(value(ParameterId::kVideoGamma), 1.0);
}

TEST_F(LookFileTest, TextFieldsTargetAndDesignData) {
  Kova2LookFile& file = core.lookFile();
  // Turns a thrown CicSignal into its code, with 0 for a normal return. The text setters report
  // bad input by throwing, while setTargetColorSpace returns its code.
  auto code = [](auto call) {
    try {
      call();
    } catch (const CicSignal& s) {
      return s.code();
    }
    return 0;
  };
  // The array has no terminator, so the setter has to go by the length passed with it.
  char long65[65];
  std::memset(long65, 'n', sizeof long65);
  EXPECT_EQ(code([&] { file.setLutFileName(long65, 65); }), 3);
  EXPECT_EQ(code([&] { file.setLutFileName(nullptr, 3); }), 3);
  EXPECT_EQ(code([&] { file.setLookNote(nullptr, 3); }), 3);
  EXPECT_EQ(file.setTargetColorSpace(100), 3);
  EXPECT_EQ(file.setTargetColorSpace(8), 3);
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kRec1886));
  EXPECT_EQ(file.setTargetColorSpace(ColorSpaceIndex::kRec2100Pq), 0);
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kRec2100Pq));
  EXPECT_FALSE(core.isTargetStandardRange());

  std::vector<char> design(65473, 'd');
  // 65472 bytes is the largest design data accepted; one byte more is refused.
  EXPECT_EQ(core.setLutDesignData(design.data(), 65473), 3);
  EXPECT_EQ(core.setLutDesignData(design.data(), 65472), 0);
  // 24 is the length of com.kova.lmr.video_param, the key that the first test finds in a file when
  // none was set.
  EXPECT_EQ(core.getLutDesignDataKeySize(), 24u);
  std::vector<uint16_t> lut = swapLattice(3);
  core.setUser3DLut(NodeId::kLookLut, 3, lut.data(), 0, 65535);
  EXPECT_EQ(core.getLutDesignDataKeySize(), 0u);

  VideoParameters record;
  record.version = 2;
  EXPECT_EQ(core.setVideoParameters(record), 14);
  record.version = 1;
  record.size = 80;
  EXPECT_EQ(core.setVideoParameters(record), 3);
  // The record still has the refused size of 80. It is accepted further down, so this call must
  // fill in the header fields as well as the values.
  ASSERT_EQ(core.getVideoParameters(record), 0);
  record.values[2] = 1.5f;  // video gamma
  EXPECT_EQ(core.setVideoParameters(record), 0);
  EXPECT_EQ(value(ParameterId::kVideoGamma), 1.5);

  int fullScale = 0, n = 0, planar = 0;
  EXPECT_EQ(core.resetLook(), 0);
  EXPECT_FALSE(core.hasUser3DLut());
  core.getUser3DLutInfo(fullScale, n, planar);
  EXPECT_EQ(n, 0);
  // A reset drops the LUT and the parameter edits but keeps the target colour space.
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kRec2100Pq));
  EXPECT_EQ(value(ParameterId::kVideoGamma), 1.0);

  int feature = -1;
  std::vector<uint8_t> bytes = written();
  // Works on raw bytes without a core. feature starts at -1, so the 0 expected next must have been
  // stored by this call.
  EXPECT_EQ(Kova2LookFile::lookFileFeature(bytes.data(), 1640, 1, feature), 0);
  EXPECT_EQ(feature, 0);
  EXPECT_EQ(Kova2LookFile::lookFileFeature(bytes.data(), 1640, 3, feature), 16);
  EXPECT_EQ(Kova2LookFile::lookFileFeature(bytes.data(), 100, 1, feature), 3);
}

TEST_F(LookFileTest, LaterFilesReplaceTheLutOfAnEarlierOne) {
  // The second file's larger table takes the place of the first one's copy,
  // which the look still used while its edits were reset.
  ASSERT_EQ(read(craft({"params=5051:1.3,5040:0.8", "mesh=3"})), 0);
  const std::vector<uint8_t> second = craft({"params=5051:0.9", "mesh=9"});
  ASSERT_EQ(read(second), 0);
  int fullScale = 0, n = 0, planar = 1;
  core.getUser3DLutInfo(fullScale, n, planar);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(value(ParameterId::kVideoGamma), static_cast<double>(0.9f));
  // The first file set 0.8 and the second doesn't list this parameter, so it returns to 1.0.
  EXPECT_EQ(value(ParameterId::kVideoSaturation), 1.0);
  // A file without a mesh also removes the LUT that the previous file brought.
  ASSERT_EQ(read(craft({"params=5040:1.2"})), 0);
  EXPECT_FALSE(core.hasUser3DLut());
}

TEST(LookFileCodec, PlainValuesRoundTripWithoutACore) {
  ColorSpaces registry;
  Kova2LookFile file(registry);
  file.setLookNote("plain", 5);
  ASSERT_EQ(file.setTargetColorSpace(ColorSpaceIndex::kP3D65Gamma26), 0);
  std::vector<uint16_t> lut(Kova2LookFile::kLutBytes / 2);
  // The cast wraps modulo 65536: i = 9362 gives 65534 and i = 9363 gives 65541, stored as 5.
  for (size_t i = 0; i < lut.size(); ++i) lut[i] = static_cast<uint16_t>(i * 7);
  LookValues values;
  // The codec carries id 9999 through unchanged; it is the core that reports unknown parameters
  // when it applies a file.
  values.parameters = {{ParameterId::kCdlSaturation, 1.5f}, {9999, -2.0f}};
  values.meshSize = Kova2LookFile::kMeshSize;
  values.lut = lut.data();
  // The count must match the two entries in values.parameters, since write gets a bare pointer and
  // can't check the buffer's length.
  std::vector<uint8_t> bytes(file.fileSize(2, true));
  file.write(bytes.data(), values);

  Kova2LookFile copy(registry);
  copy.read(bytes.data(), static_cast<unsigned>(bytes.size()));
  std::vector<uint8_t> damaged = bytes;
  // With two parameters the table starts at 1408 + 16 = 1424, so this flips a bit inside the LUT.
  // The checksum isn't renewed, so the read has to throw.
  damaged[2000] ^= 1;
  EXPECT_THROW(copy.read(damaged.data(), static_cast<unsigned>(damaged.size())), CicSignal);
  // The refused image left the values of the good one.
  const LookValues& read = copy.values();
  ASSERT_EQ(read.parameters.size(), 2u);
  EXPECT_EQ(read.parameters[0].id, ParameterId::kCdlSaturation);
  EXPECT_EQ(read.parameters[0].value, 1.5f);
  EXPECT_EQ(read.parameters[1].id, 9999);
  EXPECT_EQ(read.parameters[1].value, -2.0f);
  // Must stay fatal and come before the comparison below, which reads lut.size() entries through a
  // pointer that carries no length.
  ASSERT_EQ(read.meshSize, Kova2LookFile::kMeshSize);
  EXPECT_TRUE(std::equal(lut.begin(), lut.end(), read.lut));
  EXPECT_STREQ(copy.lookNote(), "plain");
  EXPECT_EQ(copy.targetColorSpace(), registry.colorSpace(ColorSpaceIndex::kP3D65Gamma26));
}
