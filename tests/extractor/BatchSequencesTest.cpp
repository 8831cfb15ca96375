// The batch run over DPX and OpenEXR frame sequences as the driver runs
// them: reports read back by Python's csv with values compared with what
// Python's struct and exrheader read of the same frames, and the DPX
// renderer settings of each sequence in a text of its own.
#include <gtest/gtest.h>

#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfTimeCodeAttribute.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CsvReading.h"
#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;

namespace {

using ExtractorTest::Rows;

std::string putWord(std::string bytes, size_t at, uint32_t value) {
  std::memcpy(&bytes[at], &value, 4);
  return bytes;
}

// A version 3 camera header of a KORIN camera with the given image width.
std::string cameraHeader(uint32_t width) {
  std::string header(4096, '\xff');
  std::memcpy(&header[0], "KOVA", 4);
  header = putWord(header, 4, 0x12345678);
  header = putWord(header, 8, 4096);
  header = putWord(header, 12, 3);
  header = putWord(header, 20, width);
  return putWord(header, 356, 5);
}

// The raw converter's settings chunk: version 2, the creator, then the
// settings as zero-terminated texts ended by an empty one.
std::string rendererChunk(const std::vector<std::string>& settings) {
  std::string chunk(104, '\0');
  chunk = putWord(chunk, 0, 2);
  std::memcpy(&chunk[4], "lumora", 6);
  for (const std::string& setting : settings) chunk += setting + '\0';
  return chunk + '\0';
}

// The image width in the camera header a DPX file carries, read with
// Python's struct where the header's magic and byte-order word stand.
std::string widthInDpx(const std::string& path) {
  return ExtractorTest::probe({TestSupport::pythonInterpreter(), "-c",
                "import struct, sys\n"
                "data = open(sys.argv[1], 'rb').read()\n"
                "at = data.find(b'KOVA' + struct.pack('<I', 0x12345678))\n"
                "print(struct.unpack_from('<I', data, at + 20)[0] if at >= 0 else 'none')\n",
                path});
}

// The frame indices of the records of a render-settings text.
std::vector<std::string> settingsIndices(const std::string& path) {
  std::vector<std::string> indices;
  std::istringstream text(TestSupport::readFile(path));
  for (std::string line; std::getline(text, line);)
    if (line.rfind("INDEX   :", 0) == 0) indices.push_back(line.substr(9));
  return indices;
}

struct BatchSequences : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-batchseq"};
  MetaDataExtractor extractor;
  Messages messages{extractor};
  std::string out = folder.file("out");

  void SetUp() override {
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(folder.file("in"));
  }

  void run() {
    const ErrorValue result = extractor.scanClip(folder.file("in"));
    ASSERT_FALSE(result.isError) << result.message;
    extractor.setOutputFolder(out);
    extractor.processClips();
  }
};

}  // namespace

// Two DPX sequences in one folder: each report holds its own frames, with
// the header width Python's struct finds in each file, and each sequence's
// render-settings text lists only its own changes.
TEST_F(BatchSequences, TwoDpxSequencesWithRendererSettings) {
  const std::vector<std::vector<std::string>> settingsA{{"exposure=1", "look=Day"}, {"exposure=1", "look=Day"},
                                                        {"exposure=2", "look=Day"}};
  for (int i = 0; i < 3; ++i) {
    ExtractorTest::writeDpx(folder.file("in/shotA_00" + std::to_string(i) + ".dpx"), 4, 2,
                            {{"KOVA.RAWMETADATAV3", cameraHeader(2048 + i)},
                             {"KOVA.RAWRENDERER", rendererChunk(settingsA[i])}});
    ExtractorTest::writeDpx(folder.file("in/shotB_00" + std::to_string(i) + ".dpx"), 4, 2,
                            {{"KOVA.RAWMETADATAV3", cameraHeader(4096)},
                             {"KOVA.RAWRENDERER", rendererChunk({"look=Night"})}});
  }
  run();
  for (const std::string shot : {"shotA", "shotB"}) {
    const Rows rows = ExtractorTest::readCsvWithPython(out + "/" + shot + "_.csv", ',');
    ASSERT_EQ(rows.size(), 4u) << shot;
    for (size_t row = 1; row < rows.size(); ++row) {
      EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Index"), "       " + std::to_string(row - 1)) << shot;
      EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Image Width"),
                widthInDpx(folder.file("in/" + shot + "_00" + std::to_string(row - 1) + ".dpx")))
          << shot << row;
    }
  }
  EXPECT_EQ(settingsIndices(out + "/shotA__RenderSettings.txt"), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(settingsIndices(out + "/shotB__RenderSettings.txt"), (std::vector<std::string>{"0"}));
  const std::string textA = TestSupport::readFile(out + "/shotA__RenderSettings.txt");
  EXPECT_NE(textA.find("Total number of disjoint settings applied to this sequence: 2\n"), std::string::npos);
  EXPECT_NE(textA.find("Id      :lumora\n"), std::string::npos) << textA;
  EXPECT_NE(textA.find("exposure=2"), std::string::npos) << textA;
  EXPECT_EQ(TestSupport::readFile(out + "/shotB__RenderSettings.txt").find("exposure"), std::string::npos);
  EXPECT_TRUE(messages.at(4).empty()) << messages.at(4).front();
}

// An OpenEXR sequence written by the OpenEXR library with the camera's
// attributes: a row per frame whose reel (a text with a separator and
// quotes) and master timecode are what exrheader shows.
TEST_F(BatchSequences, OpenExrSequenceWithCameraAttributes) {
  const std::string reel = "R,1 \"x\"";
  for (int i = 0; i < 3; ++i) {
    ExtractorTest::writeExr(folder.file("in/plate_00" + std::to_string(i) + ".exr"), [&](Imf::Header& header) {
      header.insert("reelName", Imf::StringAttribute(reel));
      header.insert("timeCode", Imf::TimeCodeAttribute(Imf::TimeCode(1, 0, 0, 10 + i)));
    });
  }
  run();
  const Rows rows = ExtractorTest::readCsvWithPython(out + "/plate_.csv", ',');
  ASSERT_EQ(rows.size(), 4u);
  for (size_t row = 1; row < rows.size(); ++row) {
    const std::string listing = ExtractorTest::probe({"exrheader", folder.file("in/plate_00" + std::to_string(row - 1) + ".exr")});
    EXPECT_NE(listing.find("reelName (type string): \"" + reel + "\""), std::string::npos) << listing;
    EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Reel"), reel);
    const std::string timecode = "01:00:00:1" + std::to_string(row - 1);
    EXPECT_NE(listing.find(timecode), std::string::npos) << listing;
    EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Master TC"), timecode);
  }
}
