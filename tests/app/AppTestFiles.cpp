/*
 * Builds the inputs of the application tests: camera headers and snapshot records as byte strings,
 * and DPX, cube and look files at a path the caller gives. The two DPX writers report trouble
 * through fatal gtest assertions, which return only from the helper, so the calling test runs on
 * unless it checks for a fatal failure. The look writer throws std::runtime_error when the cube or
 * the design data is refused. Frames from ImageMagick pass through a cache folder keyed by the
 * commands that make them, then are copied to the caller's path.
 */
#include "AppTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "fileio/CDPX.h"
#include "metadata/DpxMetaData.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/TimecodeValue.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/GeneratedFolder.h"

namespace AppTest {

std::string fixtureCache() { return LUMORA_APP_FIXTURE_CACHE; }

std::string cameraHeader(uint32_t projectRate, uint32_t masterTimecode) {
  KovaRawMeta::KovaFileHeaderV3 header{};
  std::memcpy(header.bytes, "KOVA", 4);
  header.setU32(420, projectRate);
  header.setU32(424, masterTimecode);
  // The explicit length matters: built from the pointer alone, the string would end at the first
  // zero byte after the magic.
  return std::string(reinterpret_cast<const char*>(header.bytes), sizeof(header.bytes));
}

std::string snapshotRecord(const std::string& gamma) {
  std::string record(232, '\0');
  record[0] = 1;
  std::memcpy(&record[4], "LMR", 3);
  // The name starts at byte 200, which leaves 32 bytes. A name of up to 32 bytes keeps the record
  // at 232; one of 40 would lengthen it to 240.
  record.replace(104 + 3 * 32, gamma.size(), gamma);
  return record;
}

void writeDpx(const std::string& path, const DpxFixture& fixture) {
  std::vector<uint16_t> samples(static_cast<size_t>(fixture.width) * fixture.height, fixture.grey);
  std::vector<const uint16_t*> lines;
  // The row pointers point into samples, which must not be resized before the write below.
  for (int y = 0; y < fixture.height; ++y) lines.push_back(samples.data() + static_cast<size_t>(y) * fixture.width);
  CDPX writer(16384);
  DpxMetaData meta;
  meta.timecode = TimecodeValue(0);
  meta.frameRate = fixture.frameRate;
  writer.setImageMetaData(meta);
  ASSERT_FALSE(writer.Open(nullptr, path, "w").isError);
  for (const auto& [name, payload] : fixture.chunks)
    ASSERT_TRUE(writer.addUserDataChunk(name, payload.data(), payload.size()));
  // The same rows serve as red, green and blue, which makes the picture grey.
  const ErrorValue written =
      writer.WriteDPX16BitRGB(lines.data(), lines.data(), lines.data(), fixture.height, fixture.width, 1, 0);
  ASSERT_FALSE(written.isError) << written.message;
  ASSERT_FALSE(writer.Close().isError);
}

// The frame depends on its size and depth only: ImageMagick writes it once
// per build, and every test that wants it gets a copy.
void writeImageMagickDpx(const std::string& path, int width, int height, int depth) {
  // The seed makes the noise repeatable: 64 x 32 at depth 10 gives 448 + 32 + 10 = 490. Sizes that
  // share a seed still get separate cache entries, because the key also holds the size and depth.
  const std::string python = "import numpy as np, sys\n"
                             "np.random.seed(" + std::to_string(width * 7 + height + depth) + ")\n"
                             "np.random.randint(0, 65536, size=" + std::to_string(width * height * 3) +
                             ", dtype=np.uint16).astype('>u2').tofile(sys.argv[1])";
  // The bare file names keep the cache key independent of the folder. Element 5 and the last one
  // are replaced by full paths below, so their positions must stay in step.
  const std::vector<std::string> convert = {"convert", "-size", std::to_string(width) + "x" + std::to_string(height),
                                            "-depth", "16", "rgb:frame.raw", "-depth", std::to_string(depth),
                                            "frame.dpx"};
  std::string key = python;
  // The zero byte keeps argument boundaries in the key, so "ab", "c" differs from "a", "bc".
  for (const std::string& argument : convert) key += '\0' + argument;
  std::string folder;
  try {
    folder = TestSupport::generatedFolder(fixtureCache(), key, [&](const std::string& into) {
      std::vector<std::string> inFolder = convert;
      inFolder[5] = "rgb:" + into + "/frame.raw";
      inFolder.back() = into + "/frame.dpx";
      return TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", python, into + "/frame.raw"}) == 0 &&
             TestSupport::runProgram(inFolder) == 0;
    });
  } catch (const std::runtime_error& error) {
    FAIL() << "ImageMagick could not write the DPX: " << error.what();
  }
  std::error_code copied;
  std::filesystem::copy_file(folder + "/frame.dpx", path, std::filesystem::copy_options::overwrite_existing, copied);
  ASSERT_FALSE(copied) << copied.message() << ": " << path;
}

std::vector<uint16_t> imageMagickDecode(const std::string& path) {
  std::string bytes;
  // A non-fatal check, because fatal gtest assertions need a function returning void; after a
  // failure the caller still gets whatever was captured.
  EXPECT_EQ(TestSupport::runProgram(
                {"convert", path, "-set", "colorspace", "sRGB", "-depth", "16", "-endian", "LSB", "rgb:-"}, &bytes),
            0);
  // An odd trailing byte is dropped: 7 bytes give 3 samples.
  std::vector<uint16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

void writeWarmCube(const std::string& path) {
  constexpr int n = 33;
  std::ostringstream out;
  out << "LUT_3D_SIZE 33\n";
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) {
        // Red reaches the clamp from r = 28 (0.875 * 1.15 = 1.00625), green at g = 8 is 0.5, and
        // blue ends at 0.8.
        out << std::min(1.0, r / 32.0 * 1.15) << ' ' << std::sqrt(g / 32.0) << ' ' << b / 32.0 * 0.8 << '\n';
      }
    }
  }
  TestSupport::writeFile(path, out.str());
}

void writeVShapedCube(const std::string& path) {
  constexpr int n = 33;
  std::ostringstream out;
  out << "LUT_3D_SIZE 33\n";
  // With n = 33, i = 0, 8, 16 and 32 give 1, 0.5, 0 and 1.
  auto v = [](int i) { return std::fabs(2.0 * i / (n - 1) - 1.0); };
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) out << v(r) << ' ' << v(g) << ' ' << v(b) << '\n';
    }
  }
  TestSupport::writeFile(path, out.str());
}

void writeFlaggedLutLook(const std::string& path, const std::string& cube, const std::string& design) {
  LMR::LookModel writer;
  const ErrorValue loaded = writer.loadLutFile(cube);
  if (loaded.isError) throw std::runtime_error(loaded.message);
  writer.setBadLut(true);
  CameraImageCore::NoCamImageCore& core = *writer.getCameraImageCore();
  const std::string key = "com.example.designer";
  if (core.setLutDesignDataKey(key.c_str(), static_cast<unsigned>(key.size())) != 0 ||
      core.setLutDesignData(design.data(), static_cast<unsigned>(design.size())) != 0) {
    throw std::runtime_error("the core refused the design data");
  }
  writer.saveLookFile(path);
}

}  // namespace AppTest
