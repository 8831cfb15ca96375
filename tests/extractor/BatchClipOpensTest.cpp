// The batch run and the clip keys open a clip once for what they read of
// it, through the reader the player uses where that reader takes the clip.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CsvReading.h"
#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "clips/mxfmeta/BytePattern.h"
#include "extractor/MetaDataExtractor.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/clips/FileOpenCounter.h"

using ExtractorTest::Messages;

namespace {

// Three frames the pattern reader finds, in a file the MXF library refuses.
void writePatternMxf(const std::string& path) {
  std::string bytes(64, 'z');
  for (int i = 0; i < 3; ++i)
    bytes += std::string(MxfPatterns::frameSetKey) + "gggg" + std::string(MxfPatterns::frameItemPrefix) +
             std::string(256, char(i + 1)) + std::string(64, 'z');
  TestSupport::writeFile(path, bytes);
}

// Three frames with a look XML and frame lines.
const std::vector<std::string> kMovieOptions{"--frames", "3", "--key", "com.kova.camera.LookFileXml=1:<Look/>", "--key",
                                         "com.kova.camera.LookFileActive=1:Active", "--key",
                                         "com.kova.camera.FramelineXml=1:<F/>"};

}  // namespace

// Every output of the clip on (report, XMP, look, sound, frame lines), one
// open each: the camera clip and movie through the player's reader, the
// other MXF by its pattern reader. A snapshot's keys of a camera clip take
// one open after the scan's.
TEST(BatchClipOpens, EachClipIsOpenedOnce) {
  TestSupport::TemporaryFolder folder("lumora-batchopens");
  struct Case {
    std::string name;
    std::function<void(const std::string&)> write;
    const char* report;
    int keyOpens;  // 0: not a camera clip
  };
  const Case cases[] = {
      {"A001.mxf", [](const std::string& path) { ExtractorTest::writeCameraMxf(path, R"({"frames": 3, "channels": 2})"); },
       "A001.mxf.csv", 2},
      {"A002.mov", [](const std::string& path) { ExtractorTest::writeCameraMovie(path, kMovieOptions); }, "A002.mov.csv", 2},
      {"other.mxf", writePatternMxf, "other.mxf.csv", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file("in/" + c.name);
    std::filesystem::create_directories(folder.file("in"));
    std::filesystem::create_directories(folder.file("out"));
    c.write(path);
    MetaDataExtractor extractor;
    const Messages messages(extractor);
    ASSERT_FALSE(extractor.scanClip(path).isError);
    extractor.setOutputFolder(folder.file("out"));
    extractor.setLookOutput(true);
    extractor.setXmpOutput(true);
    extractor.setAudioExtraction(true);
    extractor.setFramelineOutput(true);
    {
      ClipTests::FileOpenCounter counter(path);
      extractor.processClips();
      EXPECT_EQ(counter.count(), 1);
    }
    EXPECT_TRUE(std::filesystem::exists(folder.file("out/") + c.report));
    for (const std::string& error : messages.at(4)) EXPECT_EQ(error.find("Failed to process"), std::string::npos) << error;
    if (c.keyOpens == 0) continue;
    ClipTests::FileOpenCounter counter(path);
    std::map<std::string, std::string> keys;
    extractor.getClipMetaData(path, keys);
    EXPECT_EQ(counter.count(), c.keyOpens);
  }
}

// A movie the player's reader refuses (here one without a time code track)
// is still read by the batch, one report row per frame, and keeps its keys.
TEST(BatchClipOpens, MovieThePlayerRefusesIsStillExtracted) {
  TestSupport::TemporaryFolder folder("lumora-batchopens");
  const std::string path = ExtractorTest::writeCameraMovie(folder.file("A003.mov"), {"--frames", "3", "--no-tmcd"});
  std::filesystem::create_directories(folder.file("out"));
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  ASSERT_FALSE(extractor.scanClip(path).isError);
  extractor.setOutputFolder(folder.file("out"));
  extractor.processClips();
  EXPECT_EQ(ExtractorTest::readCsvWithPython(folder.file("out/A003.mov.csv"), ',').size(), 4u);
  // Its missing time codes are reported, the movie is not refused.
  for (const std::string& error : messages.at(4)) EXPECT_EQ(error.find("Failed to process"), std::string::npos) << error;
  std::map<std::string, std::string> keys;
  extractor.getClipMetaData(path, keys);
  EXPECT_EQ(keys["com.kova.camera.ReelName"], "A001");
}

// A clip the camera never finished is refused with the MXF utility's reason,
// as before, though the player's reader would recover it.
TEST(BatchClipOpens, UnfinishedClipIsRefused) {
  TestSupport::TemporaryFolder folder("lumora-batchopens");
  const std::string path = folder.file("A004.mxf");
  ExtractorTest::writeCameraMxf(path, R"({"frames": 6, "channels": 1, "unfinished": true, "cut_after_frames": 4})");
  std::filesystem::create_directories(folder.file("out"));
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  extractor.setOutputFolder(folder.file("out"));
  extractor.processSingleMxf(path);
  ASSERT_EQ(messages.at(4).size(), 1u);
  EXPECT_EQ(messages.at(4)[0].rfind("Failed to process KOVARAW Mxf:\n" + path + " : ", 0), 0u) << messages.at(4)[0];
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("out")));
}
