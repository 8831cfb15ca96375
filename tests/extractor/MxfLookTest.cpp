// The look recorded in a camera MXF clip, read into a colour core: the
// header's CDL values, the look block's user 3D LUT, the frame loop's
// progress, and clips without a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/RecordedLook.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

using CameraImageCore::NoCamImageCore;
using ExtractorTest::Messages;

namespace {

// Slope, offset and power red to blue, then saturation.
const double kCdl[10] = {1.25, 0.875, 1.125, 0.015625, -0.03125, 0.0, 1.0625, 0.9375, 1.0, 0.75};
const int kCdlIds[10] = {3011, 3012, 3013, 3001, 3002, 3003, 3021, 3022, 3023, 3040};

// Writes the CDL values into the clip's static camera header (saturation at
// 252, slope, offset and power from 256), found by the generator's byte
// pattern (it repeats every 256 bytes, so the first match is the start).
void setHeaderCdl(const std::string& path) {
  std::string script =
      "import struct, sys\n"
      "data = bytearray(open(sys.argv[1], 'rb').read())\n"
      "pattern = bytes((i * 7) & 0xff for i in range(420))\n"
      "at = data.find(pattern)\n"
      "assert at >= 0 and data[at + 436:at + 4096] == bytes((i * 7) & 0xff for i in range(436, 4096))\n"
      "v = [float(x) for x in sys.argv[2:]]\n"
      "data[at + 252:at + 292] = struct.pack('<10f', v[9], *v[0:9])\n"
      "open(sys.argv[1], 'wb').write(data)\n";
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(), "-c", script, path};
  for (double v : kCdl) arguments.push_back(std::to_string(v));
  ASSERT_EQ(TestSupport::runProgram(arguments), 0);
}

struct MxfLook : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-mxflook"};
  std::string path = folder.file("A001.mxf");
  MetaDataExtractor extractor;
  Messages messages{extractor};
  NoCamImageCore core{1, 3};
  std::vector<std::string> events;

  void SetUp() override {
    extractor.progress.connect([this](long const& i) { events.push_back(std::to_string(i)); });
    extractor.framesRead.connect([this] { events.push_back("framesRead"); });
  }
  double parameter(int id) {
    double v = -99;
    EXPECT_EQ(core.getParameter(id, v), 0);
    return v;
  }
};

}  // namespace

// Without video parameters the block's LUT is the user's 3D LUT.
TEST_F(MxfLook, CoreTakesTheHeaderCdlAndTheBlockLut) {
  ExtractorTest::writeCameraMxf(path, R"({"frames": 10, "channels": 0, "video_parameters": false, "look_file": false, "luts": [null, null, 5, null]})");
  setHeaderCdl(path);
  ASSERT_FALSE(core.hasUser3DLut());
  RecordedLook(extractor.parts()).readLookFromMxf(path, core);
  EXPECT_EQ(events, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "framesRead"}));
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(parameter(kCdlIds[i]), kCdl[i]) << kCdlIds[i];
  EXPECT_TRUE(core.hasUser3DLut());
  int fullScale = 0, n = 0, planar = -1;
  core.getUser3DLutInfo(fullScale, n, planar);
  EXPECT_EQ(n, 5);
  // The utility's block names the colour space by its short form.
  EXPECT_EQ(messages.at(2), (std::vector<std::string>{"KLF2 - ColorSpace: rec1886\n", "KLF2 - Custom 3D LutFileName: \n",
                                                      "KLF2 - CIC has User 3D Lut\n"}));
  EXPECT_EQ(messages.at(4), std::vector<std::string>{"KLF2 - video parameter item without values\n"});
}

TEST_F(MxfLook, ClipWithoutLookLeavesTheCore) {
  ExtractorTest::writeCameraMxf(path, R"({"frames": 3, "channels": 0, "luts": [null, null, null, null]})");
  setHeaderCdl(path);
  RecordedLook(extractor.parts()).readLookFromMxf(path, core);
  EXPECT_EQ(events, (std::vector<std::string>{"0", "1", "2", "framesRead"}));
  EXPECT_EQ(messages.at(4), std::vector<std::string>{"KLF2 - No Look found\n"});
  EXPECT_DOUBLE_EQ(parameter(3011), 1.0);
  EXPECT_DOUBLE_EQ(parameter(3040), 1.0);
  EXPECT_FALSE(core.hasUser3DLut());
}

TEST_F(MxfLook, RangeNarrowsTheFrameLoop) {
  ExtractorTest::writeCameraMxf(path, R"({"frames": 6, "channels": 0})");
  extractor.setRangeStart(2);
  extractor.setRangeEnd(3);
  RecordedLook(extractor.parts()).readLookFromMxf(path, core);
  EXPECT_EQ(events, (std::vector<std::string>{"2", "3", "framesRead"}));
}

TEST_F(MxfLook, FileThatIsNoClipThrows) {
  EXPECT_THROW(RecordedLook(extractor.parts()).readLookFromMxf(folder.file("missing.mxf"), core), ErrorValue);
}

// With video parameters the block's item gains its version prefix; the
// core then takes the rewritten block, digest and all.
TEST_F(MxfLook, VideoParameterItemIsVersionedForTheCore) {
  ExtractorTest::writeCameraMxf(path, R"({"frames": 2, "channels": 0, "look_file": false, "luts": [null, null, 5, null]})");
  setHeaderCdl(path);
  RecordedLook(extractor.parts()).readLookFromMxf(path, core);
  EXPECT_TRUE(messages.at(4).empty()) << messages.at(4).front();
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(parameter(kCdlIds[i]), kCdl[i]) << kCdlIds[i];
  // A block with video parameters is the camera's video look, not a user LUT.
  EXPECT_FALSE(core.hasUser3DLut());
}

namespace {

void setWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// The clip's look block of frame 0 as the MXF utility reads it, with the
// block's offset and size from the frame's camera header.
void readLookBlock(const std::string& path, MetaDataExtractor& extractor, std::vector<uint8_t>& data,
                   uint32_t& offset, uint32_t& size) {
  KovaMxfUtil camera(path, &extractor);
  uint8_t header[4096];
  uint8_t* bytes = nullptr;
  uint64_t total = 0;
  ASSERT_EQ(camera.readLookData(0, header, &bytes, &total), 0);
  data.assign(bytes, bytes + total);
  delete[] bytes;
  std::memcpy(&offset, header + 240, 4);
  std::memcpy(&size, header + 244, 4);
}

}  // namespace

// Blocks whose places and sizes do not fit are refused before anything is
// read; an item without values and a wrong tag are reported and left to the
// core, which refuses them.
TEST_F(MxfLook, DamagedBlocksAreRefusedOrReported) {
  ExtractorTest::writeCameraMxf(path, R"({"frames": 1, "channels": 0, "look_file": false, "luts": [null, null, 5, null]})");
  std::vector<uint8_t> data;
  uint32_t offset = 0, size = 0;
  ASSERT_NO_FATAL_FAILURE(readLookBlock(path, extractor, data, offset, size));
  ASSERT_GE(size, 192u + 140u);
  const uint32_t item = offset + size - 140;
  const auto run = [&](std::vector<uint8_t> bytes, uint32_t at, uint32_t length) {
    MetaDataExtractor fresh;
    Messages reports(fresh);
    NoCamImageCore target(1, 3);
    RecordedLook(fresh.parts()).applyLookBlock(bytes.data(), bytes.size(), at, length, target);
    return reports.at(4);
  };
  const std::vector<std::string> invalid{"KLF2 - invalid look block\n"};
  EXPECT_EQ(run(data, offset, size + 1), invalid);
  EXPECT_EQ(run(data, 0xFFFFFFF0u, 0x100), invalid);
  EXPECT_EQ(run(data, offset, 191), invalid);
  EXPECT_EQ(run({}, 0, 0), invalid);
  {
    MetaDataExtractor fresh;
    Messages reports(fresh);
    RecordedLook(fresh.parts()).applyLookBlock(nullptr, 0, 0, 192, core);
    EXPECT_EQ(reports.at(4), invalid);
  }
  const auto withItem = [&](uint32_t itemOffset, uint32_t itemSize) {
    std::vector<uint8_t> bytes = data;
    setWord(bytes, offset + 172, itemOffset);
    setWord(bytes, offset + 176, itemSize);
    return bytes;
  };
  EXPECT_EQ(run(withItem(size - 100, 140), offset, size), invalid);
  EXPECT_EQ(run(withItem(100, 0xFFFFFFF0u), offset, size), invalid);
  // The 84 bytes would be written past the grown block.
  EXPECT_EQ(run(withItem(size - 84, 84), offset, size), invalid);
  const std::vector<std::string> small = run(withItem(item - offset, 83), offset, size);
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small[0], "KLF2 - video parameter item without values\n");
  EXPECT_EQ(small[1].rfind("Setting CIC key com.kova.kovaraw.lut3d ", 0), 0u);
  std::vector<uint8_t> tag = data;
  tag[offset] = 'X';
  const std::vector<std::string> wrongTag = run(tag, offset, size);
  ASSERT_EQ(wrongTag.size(), 2u);
  EXPECT_EQ(wrongTag[0], "KLF2 - Invalid MAGIC number\n");
  EXPECT_EQ(wrongTag[1].rfind("Setting CIC key com.kova.kovaraw.lut3d ", 0), 0u);
  // The block as the utility built it goes in without a word.
  EXPECT_TRUE(run(data, offset, size).empty());
}

// A block whose digest no longer matches its bytes gets its video item
// rewritten like any other, but not a fresh seal: the core still refuses it.
TEST_F(MxfLook, DamagedVideoLookBlockStaysRefused) {
  ExtractorTest::writeCameraMxf(path, R"({"frames": 1, "channels": 0, "look_file": false, "luts": [null, null, 5, null]})");
  std::vector<uint8_t> data;
  uint32_t offset = 0, size = 0;
  ASSERT_NO_FATAL_FAILURE(readLookBlock(path, extractor, data, offset, size));
  uint32_t lutOffset = 0;
  std::memcpy(&lutOffset, data.data() + offset + 164, 4);
  ASSERT_LT(lutOffset, size);
  data[offset + lutOffset] ^= 0xFF;
  RecordedLook(extractor.parts()).applyLookBlock(data.data(), data.size(), offset, size, core);
  EXPECT_EQ(messages.at(4), std::vector<std::string>{"Setting CIC key com.kova.kovaraw.lut3d 10.\n"})
      << "refused for its digest";
}

// A look with design data: the clip's block holds it ahead of the LUT, the
// core's form behind it. The core takes the LUT and the design data; a
// block whose digest does not match is refused, the header's CDL taken all
// the same.
TEST_F(MxfLook, BlockWithDesignDataGivesTheLutAndTheDesignData) {
  ExtractorTest::writeCameraMxf(path, R"({"frames": 1, "channels": 0, "luts": [null, null, 5, null]})");
  setHeaderCdl(path);
  std::vector<uint8_t> data;
  uint32_t offset = 0, size = 0;
  ASSERT_NO_FATAL_FAILURE(readLookBlock(path, extractor, data, offset, size));
  uint32_t designOffset = 0;
  std::memcpy(&designOffset, data.data() + offset + 180, 4);
  ASSERT_EQ(designOffset, 192u);

  RecordedLook(extractor.parts()).readLookFromMxf(path, core);
  EXPECT_TRUE(messages.at(4).empty()) << messages.at(4).front();
  ASSERT_TRUE(core.hasUser3DLut());
  int fullScale = 0, n = 0, planar = -1;
  core.getUser3DLutInfo(fullScale, n, planar);
  EXPECT_EQ(n, 5);
  const std::string design(reinterpret_cast<const char*>(core.getLutDesignData()), core.getLutDesignDataSize());
  EXPECT_EQ(design, "look-design");
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(parameter(kCdlIds[i]), kCdl[i]) << kCdlIds[i];

  std::vector<uint8_t> damaged = data;
  damaged[offset + 192] ^= 0xFF;
  MetaDataExtractor fresh;
  Messages reports(fresh);
  NoCamImageCore target(1, 3);
  RecordedLook(fresh.parts()).applyLookBlock(damaged.data(), damaged.size(), offset, size, target);
  ASSERT_EQ(reports.at(4).size(), 1u);
  EXPECT_EQ(reports.at(4)[0].rfind("Setting CIC key com.kova.kovaraw.lut3d ", 0), 0u);
  EXPECT_FALSE(target.hasUser3DLut());
}
