/*
 * Makes the input files and headers that the extractor tests need, and records what an extractor
 * reports. DPX and OpenEXR files are written in process, while camera headers, MXF clips and
 * movies come from Python scripts run as child processes. Failures show up as gtest expectations
 * inside the helpers; an ASSERT leaves only the helper, so the calling test carries on.
 */
#include "ExtractorTestSupport.h"

#include <OpenEXR/ImfRgbaFile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "fileio/CDPX.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace ExtractorTest {

Messages::Messages(MetaDataExtractor& extractor) {
  // The callback captures this object's address, so reports land in this very recorder and a copy
  // of it would get no later ones.
  extractor.message.connect([this](unsigned level, const std::string& text) { messages.emplace_back(level, text); });
}

std::vector<std::string> Messages::at(unsigned level) const {
  std::vector<std::string> texts;
  for (const auto& [l, text] : messages)
    if (l == level) texts.push_back(text);
  return texts;
}

void writeDpx(const std::string& path, int width, int height,
              const std::vector<std::pair<std::string, std::string>>& chunks) {
  std::vector<uint16_t> samples(static_cast<size_t>(width * height), 1000);
  std::vector<const uint16_t*> lines;
  // Row y starts at sample y * width of the one shared buffer, so samples must not be resized
  // while lines is in use.
  for (int y = 0; y < height; ++y) lines.push_back(samples.data() + y * width);
  CDPX writer(16384);
  ASSERT_FALSE(writer.Open(nullptr, path, "w").isError);
  for (const auto& [name, payload] : chunks) ASSERT_TRUE(writer.addUserDataChunk(name, payload.data(), payload.size()));
  ASSERT_FALSE(writer.WriteDPX16BitLuma(lines.data(), height, width, 1).isError);
  ASSERT_FALSE(writer.Close().isError);
}

std::string snapshotRecord(const std::string& look, const std::string& exposure, const std::string& white,
                           const std::string& gamma) {
  // The zero fill ends shorter texts with NUL bytes.
  std::string record(232, '\0');
  record[0] = 1;
  std::memcpy(&record[4], "LMR", 3);
  int at = 104;
  for (const std::string& text : {look, exposure, white, gamma}) {
    // Four fields of 32 bytes start at 104, 136, 168 and 200 and end at 232, the record's size. As
    // many bytes are replaced as are put in, so the length holds; a 40-character text loses its
    // last 8.
    record.replace(at, std::min<size_t>(text.size(), 32), text.substr(0, 32));
    at += 32;
  }
  return record;
}

KovaRawMeta::KovaFileHeaderV3 xmpFrameHeader(const std::string& path, int colourSpace, const std::string& model,
                                             const std::string& timecode) {
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_TEST_DATA_DIR) + "/xmp_frame_header.py", path,
                                     std::to_string(colourSpace), model, timecode}),
            0);
  const std::string bytes = TestSupport::readFile(path);
  KovaRawMeta::KovaFileHeaderV3 result{};
  EXPECT_EQ(bytes.size(), sizeof(result.bytes));
  // A file of the wrong size has already failed the check above, but the copy still runs, so it is
  // bounded by the shorter of the two sizes.
  std::memcpy(result.bytes, bytes.data(), std::min(bytes.size(), sizeof(result.bytes)));
  return result;
}

void writeCameraMxf(const std::string& path, const std::string& json) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  TestSupport::TemporaryFolder folder("lumora-mxfgen");
  TestSupport::writeFile(folder.file("clip.json"), json);
  const std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfgen.py";
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), script, folder.file("clip.json"), path,
                                     folder.file("clip.txt")}),
            0)
      << json;
}

std::string writeCameraMovie(const std::string& path, const std::vector<std::string>& options, bool proresFrames) {
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py", path};
  if (!proresFrames) arguments.insert(arguments.end(), {"--fake-frame-size", "64"});
  arguments.insert(arguments.end(), options.begin(), options.end());
  // ASSERT macros need a function returning void, so this one uses EXPECT and returns the path
  // even after a failure.
  EXPECT_EQ(TestSupport::runProgram(arguments), 0);
  return path;
}

std::string probe(const std::vector<std::string>& arguments) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram(arguments, &output), 0);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

void writeExr(const std::string& path, const std::function<void(Imf::Header&)>& addAttributes,
              const Imath::Box2i& dataWindow) {
  Imf::Header header(dataWindow, dataWindow);
  if (addAttributes) addAttributes(header);
  // Box corners are inclusive: the default (0, 0) to (3, 1) gives 4 x 2.
  const int width = dataWindow.max.x - dataWindow.min.x + 1;
  const int height = dataWindow.max.y - dataWindow.min.y + 1;
  std::vector<Imf::Rgba> pixels(size_t(width) * height, Imf::Rgba(0.5f, 0.5f, 0.5f, 1.0f));
  Imf::RgbaOutputFile out(path.c_str(), header, Imf::WRITE_RGBA);
  // OpenEXR finds pixel (x, y) at base + x + y * width, so the base is moved back by the window's
  // origin. With a width of 4 and an origin of (10, 5) it moves back 30, and the first pixel lands
  // on element 0.
  out.setFrameBuffer(pixels.data() - dataWindow.min.x - dataWindow.min.y * width, 1, width);
  out.writePixels(height);
}

std::vector<std::string> sortedFileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ExtractorTest
