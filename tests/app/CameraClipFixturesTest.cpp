// The camera clips the player tests use are clips other tools read as what
// they are meant to be: ProRes, 360 × 200, 48 frames, timecode 01:00:00:00.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "CameraClipFixtures.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace CameraClipFixturesTests {

using AppTest::CameraClips;

namespace {

std::string run(const std::vector<std::string>& arguments) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram(arguments, &output), 0) << arguments.front() << " " << arguments.back();
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

// The report without the clip's own name, which it repeats and which may
// contain any word.
std::string withoutPath(std::string report, const std::string& path) {
  for (size_t at = report.find(path); at != std::string::npos; at = report.find(path, at)) report.erase(at, path.size());
  return report;
}

}  // namespace

TEST(CameraClipFixtures, OtherToolsReadEachClip) {
  const CameraClips& clips = AppTest::cameraClips();
  struct Case {
    std::string path;
    std::string profile;  // as ffprobe names it
    std::string mediaInfoWidth;
  } cases[] = {
      {clips.cameraMov, "HQ", "360"},
      {clips.cameraMxf, "4444", "360"},
      // ffmpeg's MXF stores the width padded to whole macroblocks.
      {clips.foreignMxf, "HQ", "368"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,profile,width,height", "-of", "csv=p=0", c.path}),
              "prores," + c.profile + ",360,200");
    EXPECT_EQ(run({"ffprobe", "-v", "error", "-show_entries", "format_tags=timecode", "-of", "csv=p=0", c.path}),
              "01:00:00:00");
    EXPECT_EQ(run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=nb_read_frames", "-of", "csv=p=0", c.path}),
              "48");
    EXPECT_EQ(run({"mediainfo", "--Inform=Video;%Format% %Width%x%Height% %FrameCount%", c.path}),
              "ProRes " + c.mediaInfoWidth + "x200 48");
    // GStreamer finds the ProRes stream (decoding it needs a plugin Debian
    // does not ship).
    const std::string discovered = run({"gst-discoverer-1.0", c.path});
    EXPECT_NE(discovered.find("video/x-prores"), std::string::npos) << discovered;
    EXPECT_EQ(withoutPath(discovered, c.path).find("rror"), std::string::npos) << discovered;
    // exiftool reads the picture size from the container (padded as MediaInfo's) without an error.
    const std::string exif = run({"exiftool", "-s3", "-ImageWidth", "-Error", c.path});
    EXPECT_EQ(exif, c.mediaInfoWidth) << exif;
  }
}

// Two programs asking for the same set at once both get the one complete
// set (the loser of the race drops its own copy without an error), and no
// partial folder stays behind; other options make another set.
TEST(CameraClipFixtures, SetsAreMadeWholeOnceUnderRaces) {
  TestSupport::TemporaryFolder root;
  const std::vector<std::string> options{"--clips", "mxf", "--frames", "2"};
  std::string first, second;
  std::thread other([&] { first = AppTest::cachedClipFolderIn(root.path(), options); });
  second = AppTest::cachedClipFolderIn(root.path(), options);
  other.join();
  EXPECT_EQ(first, second);
  std::set<std::string> sets = root.entries();
  std::erase_if(sets, [](const std::string& name) { return name.ends_with(".lock"); });
  EXPECT_EQ(sets.size(), 1u);
  const std::string manifest = TestSupport::readFile(first + "/camera.manifest");
  EXPECT_NE(manifest.find("file_size " + std::to_string(std::filesystem::file_size(first + "/camera.mxf")) + "\n"),
            std::string::npos)
      << manifest;
  EXPECT_NE(AppTest::cachedClipFolderIn(root.path(), {"--clips", "mxf", "--frames", "3"}), first);
}

}  // namespace CameraClipFixturesTests
