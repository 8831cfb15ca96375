#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;
using TestSupport::TemporaryFolder;

namespace {

struct ScanCounts {
  long clips = -1;
  long frames = -1;
};

ScanCounts scan(MetaDataExtractor& extractor, const std::string& path, ErrorValue* result = nullptr) {
  ScanCounts counts;
  int started = 0;
  auto a = extractor.scanStarted.connect([&] { ++started; });
  auto b = extractor.scanFinished.connect([&](long const& clips, long const& frames) {
    counts.clips = clips;
    counts.frames = frames;
  });
  const ErrorValue scanned = extractor.scanClip(path);
  if (result != nullptr) *result = scanned;
  a.disconnect();
  b.disconnect();
  EXPECT_EQ(started, 1);
  return counts;
}

// The frames ImageMagick's identify finds among the files of a folder.
int identifiedFrames(const std::string& folder, const std::string& extension) {
  std::vector<std::string> command{"identify", "-format", "%f\n"};
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == extension) command.push_back(entry.path().string());
  std::string listed;
  EXPECT_EQ(TestSupport::runProgram(command, &listed), 0);
  std::istringstream lines(listed);
  int count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  return count;
}

size_t listed(const MetaDataExtractor& extractor, const std::string& extension) {
  const auto& lists = extension == ".exr" ? extractor.getExrSequenceLists() : extractor.getSequenceLists();
  const auto found = lists.find(extension);
  return found == lists.end() ? 0 : found->second.size();
}

}  // namespace

// Two DPX sequences, one written by ImageMagick and one by our writer, and
// a stray file of another kind.
TEST(ClipScan, FolderOfDpxSequences) {
  TemporaryFolder folder;
  for (int frame = 1; frame <= 3; ++frame)
    ASSERT_EQ(TestSupport::runProgram({"convert", "-size", "4x3", "xc:gray", "-depth", "10",
                                       folder.file("magick_000" + std::to_string(frame) + ".dpx")}),
              0);
  for (int frame = 100; frame <= 104; ++frame)
    ExtractorTest::writeDpx(folder.file("writer." + std::to_string(frame) + ".dpx"), 5, 2);
  TestSupport::writeFile(folder.file("notes.txt"), "x");
  ASSERT_EQ(identifiedFrames(folder.path(), ".dpx"), 8);

  MetaDataExtractor extractor;
  const Messages messages(extractor);
  const ScanCounts counts = scan(extractor, folder.path());
  EXPECT_EQ(counts.clips, 2);
  EXPECT_EQ(counts.frames, 8);
  EXPECT_FALSE(extractor.isSingleClip());
  EXPECT_EQ(listed(extractor, ".dpx"), 2u);
  std::vector<std::string> keys;
  for (const auto& entry : extractor.getSequenceLists()) keys.push_back(entry.first);
  EXPECT_EQ(keys, std::vector<std::string>({".dpx", ".kov", ".kovmd", ".kox"}));
  EXPECT_EQ(extractor.getExrSequenceLists().count(".exr"), 1u);
  EXPECT_TRUE(extractor.getQuicktimeClips().empty());
  EXPECT_EQ(messages.at(1),
            std::vector<std::string>({"Scanning for QuickTime ...", "Scanning for Mxf ...\n", "Scanning ...\n"}));

  std::vector<int> lengths;
  for (const ImageBrowserOutput& sequence : extractor.getSequenceLists().at(".dpx"))
    lengths.push_back(sequence.getLastFrame() - sequence.getFirstFrame() + 1);
  std::sort(lengths.begin(), lengths.end());
  EXPECT_EQ(lengths, std::vector<int>({3, 5}));
}

TEST(ClipScan, SingleClipCounting) {
  TemporaryFolder folder;
  for (int frame = 1; frame <= 4; ++frame) {
    TestSupport::writeFile(folder.file("A001_" + std::to_string(frame) + ".kov"), "raw");
    TestSupport::writeFile(folder.file("A001_" + std::to_string(frame) + ".kovmd"), "sidecar");
  }
  MetaDataExtractor extractor;
  ScanCounts counts = scan(extractor, folder.path());
  EXPECT_EQ(counts.clips, 2);
  EXPECT_EQ(counts.frames, 8);
  EXPECT_TRUE(extractor.isSingleClip());

  // A second scan of the same extractor starts from empty lists.
  TemporaryFolder empty;
  ErrorValue result;
  counts = scan(extractor, empty.path(), &result);
  EXPECT_FALSE(result.isError) << result.message;
  EXPECT_EQ(counts.clips, 0);
  EXPECT_EQ(counts.frames, 0);
  EXPECT_FALSE(extractor.isSingleClip());
  EXPECT_EQ(listed(extractor, ".kov"), 0u);

  TestSupport::writeFile(empty.file("shot_01.exr"), "exr");
  counts = scan(extractor, empty.path());
  EXPECT_EQ(counts.clips, 0);
  EXPECT_TRUE(extractor.isSingleClip());
  EXPECT_EQ(listed(extractor, ".exr"), 1u);
}

// The scan tells clips by their names' ends in any letter case, as the clip
// browser does; a name that merely ends in the letters is no clip.
TEST(ClipScan, ClipNamesInAnyLetterCase) {
  TemporaryFolder folder;
  const std::vector<std::string> options = {"--frames", "2"};
  for (const char* name : {"A001.MOV", "A002.mov", "A003.Qt"})
    ExtractorTest::writeCameraMovie(folder.file(name), options);
  for (const char* name : {"B001.MXF", "B002.mxf"})
    ExtractorTest::writeCameraMxf(folder.file(name), R"({"frames": 3})");
  ExtractorTest::writeCameraMovie(folder.file("C001mov"), options);
  MetaDataExtractor extractor;
  const ScanCounts counts = scan(extractor, folder.path());
  EXPECT_EQ(counts.clips, 5);
  EXPECT_EQ(counts.frames, 3 * 2 + 2 * 3);
  std::vector<std::string> movies = extractor.getQuicktimeClips();
  std::sort(movies.begin(), movies.end());
  EXPECT_EQ(movies,
            (std::vector<std::string>{folder.file("A001.MOV"), folder.file("A002.mov"), folder.file("A003.Qt")}));
  std::vector<std::string> mxf = extractor.getCameraMxfClips();
  std::sort(mxf.begin(), mxf.end());
  EXPECT_EQ(mxf, (std::vector<std::string>{folder.file("B001.MXF"), folder.file("B002.mxf")}));
  for (const char* single : {"A001.MOV", "B001.MXF"}) {
    SCOPED_TRACE(single);
    EXPECT_EQ(scan(extractor, folder.file(single)).clips, 1);
    EXPECT_TRUE(extractor.isSingleClip());
  }
}

// A single file is no folder: its lists stay empty and the search says so.
TEST(ClipScan, SingleFilePath) {
  TemporaryFolder folder;
  ExtractorTest::writeDpx(folder.file("frame.dpx"), 2, 2);
  MetaDataExtractor extractor;
  ErrorValue result;
  const ScanCounts counts = scan(extractor, folder.file("frame.dpx"), &result);
  EXPECT_TRUE(result.isError);
  EXPECT_EQ(counts.clips, 0);
  EXPECT_EQ(extractor.getSequenceLists().size(), 4u);
  EXPECT_FALSE(extractor.isSingleClip());
}
