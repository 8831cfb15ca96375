/*
 * Runs MetaDataExtractor on movie files written into a temporary folder and compares what it
 * reports with fixed values or with what ffprobe reads from the same file. The scan tests go
 * through scanMovie, which gathers the returned error value and the totals sent by the
 * scanFinished signal, and then ask the extractor for its clip list, frame counts and sequence
 * lists. Where log text matters, a Messages object is attached before the scan and queried by
 * level afterwards. The metadata tests call getClipMetaData directly, with no scan before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;
using TestSupport::TemporaryFolder;
namespace {

using Keys = std::map<std::string, std::string>;

// The counts start at -1 so that a signal that did not fire can be told from one that reported
// zero clips or frames.
struct Scanned {
  ErrorValue result;
  long clips = -1;
  long frames = -1;
};

Scanned scanMovie(MetaDataExtractor& extractor, const std::string& path) {
  Scanned scanned;
  // The totals arrive only through this signal, so the connection has to exist before scanClip
  // runs, and the signal has to fire before scanClip returns.
  auto finished = extractor.scanFinished.connect([&](long const& clips, long const& frames) {
    scanned.clips = clips;
    scanned.frames = frames;
  });
  scanned.result = extractor.scanClip(path);
  // The lambda holds a reference to the local variable. FolderScan scans twice with one extractor,
  // so a connection left open would write into a dead object on the second scan.
  finished.disconnect();
  return scanned;
}

}  // namespace

TEST(QuicktimeClip, SingleFileScan) {
  TemporaryFolder folder;
  const std::string path = ExtractorTest::writeCameraMovie(folder.file("A001.mov"), {"--frames", "4"}, true);
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  const Scanned scanned = scanMovie(extractor, path);
  EXPECT_FALSE(scanned.result.isError);
  const std::string frames = ExtractorTest::probe({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                                   "stream=nb_frames", "-of", "default=nw=1:nk=1", path});
  // The read interval stops after one packet, so this is the byte offset of the first frame, which
  // the log has to repeat after "1st Frame at:".
  const std::string firstFrame =
      ExtractorTest::probe({"ffprobe", "-v", "error", "-select_streams", "v:0", "-read_intervals", "%+#1",
                            "-show_entries", "packet=pos", "-of", "default=nw=1:nk=1", path});
  EXPECT_EQ(std::to_string(scanned.frames), frames);
  EXPECT_EQ(scanned.clips, 1);
  EXPECT_TRUE(extractor.isSingleClip());
  EXPECT_EQ(extractor.getQuicktimeClips(), std::vector<std::string>{path});
  EXPECT_EQ(extractor.getClipFrameCounts().at(path), 4);
  // The sequence step does not run after a single clip.
  EXPECT_TRUE(extractor.getSequenceLists().empty());
  // The whole level is compared, so an extra message or another order fails as well. The
  // four-frame movie is small enough to be reported as 0 MByte.
  EXPECT_EQ(messages.at(1), (std::vector<std::string>{"Single QuickTime file: \"" + path + "\"\n",
                                                      "Size: 0 MByte / 1st Frame at: " + firstFrame + " / ",
                                                      "Valid frames: " + frames + "\n"}));
}

TEST(QuicktimeClip, NamesThatAreAndAreNotQuicktimeClips) {
  TemporaryFolder folder;
  struct Case {
    const char* name;
    bool listed;
  };
  // Every file is a real two-frame movie, so only the name decides. Upper case counts as the
  // extension, "remov" lacks the dot, and in "A001.mov.bak" the ending is not the last one.
  for (const Case& c : {Case{"A001.mov", true}, Case{"A001.qt", true}, Case{"A001.MOV", true}, Case{"remov", false},
                        Case{"A001.mov.bak", false}}) {
    const std::string path = ExtractorTest::writeCameraMovie(folder.file(c.name), {"--frames", "2"});
    MetaDataExtractor extractor;
    const Scanned scanned = scanMovie(extractor, path);
    EXPECT_EQ(extractor.getQuicktimeClips().size(), c.listed ? 1u : 0u) << c.name;
    // A file that is not taken as a clip goes on to the sequence step, so exactly one of the two
    // lists is filled.
    EXPECT_EQ(extractor.getSequenceLists().empty(), c.listed) << c.name;
    EXPECT_EQ(scanned.frames, c.listed ? 2 : 0) << c.name;
    // Each case then starts without the previous case's movie beside its own.
    std::filesystem::remove(path);
  }
}

TEST(QuicktimeClip, ClipWithoutFramesIsNotListed) {
  TemporaryFolder folder;
  const std::string path = ExtractorTest::writeCameraMovie(folder.file("empty.mov"), {"--frames", "0"});
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  const Scanned scanned = scanMovie(extractor, path);
  EXPECT_TRUE(extractor.getQuicktimeClips().empty());
  EXPECT_FALSE(extractor.isSingleClip());
  // The count of 0 is still recorded under the path although the clip list leaves the file out;
  // at() would throw if the entry were missing.
  EXPECT_EQ(extractor.getClipFrameCounts().at(path), 0);
  EXPECT_FALSE(extractor.getSequenceLists().empty());
  EXPECT_EQ(scanned.clips, 0);
  EXPECT_EQ(messages.at(1).at(2), "Valid frames: 0\n");
}

TEST(QuicktimeClip, FileThatIsNoMovieEndsTheScanWithItsError) {
  TemporaryFolder folder;
  const std::string path = folder.file("broken.mov");
  // std::ofstream creates no directories, while this call does nothing if the folder exists. The
  // temporary stream below closes at the end of its statement, so the 64 bytes are written before
  // the scan.
  std::filesystem::create_directories(folder.path());
  { std::ofstream(path) << std::string(64, 'x'); }
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  const Scanned scanned = scanMovie(extractor, path);
  EXPECT_TRUE(scanned.result.isError);
  EXPECT_EQ(scanned.result.message, "failed to retrieve moov atom");
  // The signal fires for a failed scan too: 0 here, not the initial -1.
  EXPECT_EQ(scanned.clips, 0);
  EXPECT_EQ(messages.at(4), std::vector<std::string>{"Failed to retrieve moov atom.\n"});
  // When the movie cannot be read, the caller's map stays as it was. A readable movie replaces the
  // contents, as the "caller" entries in later tests show.
  Keys keys{{"kept", "1"}};
  extractor.getClipMetaData(path, keys);
  EXPECT_EQ(keys, (Keys{{"kept", "1"}}));
}

TEST(QuicktimeClip, FolderScan) {
  TemporaryFolder folder;
  std::filesystem::create_directories(folder.file("day1/.AppleDouble"));
  const std::string first = ExtractorTest::writeCameraMovie(folder.file("day1/A001.mov"), {"--frames", "3"});
  // Same name but five frames: if the scan entered .AppleDouble, it would report 2 clips and 8
  // frames instead of 1 and 3.
  ExtractorTest::writeCameraMovie(folder.file("day1/.AppleDouble/A001.mov"), {"--frames", "5"});
  MetaDataExtractor extractor;
  Messages messages(extractor);
  Scanned scanned = scanMovie(extractor, folder.path());
  EXPECT_EQ(extractor.getQuicktimeClips(), std::vector<std::string>{first});
  EXPECT_TRUE(extractor.isSingleClip());
  EXPECT_EQ(scanned.clips, 1);
  EXPECT_EQ(scanned.frames, 3);
  EXPECT_EQ(messages.at(1).front(), "Scanning for QuickTime ...");

  // This clip lies one level above the first, so both depths are searched. The second scan starts
  // its totals afresh: 3 + 2 = 5 frames, where adding to the first result would give 8.
  const std::string second = ExtractorTest::writeCameraMovie(folder.file("A002.qt"), {"--frames", "2"});
  scanned = scanMovie(extractor, folder.path());
  EXPECT_EQ(extractor.getQuicktimeClips().size(), 2u);
  EXPECT_FALSE(extractor.isSingleClip());
  EXPECT_EQ(scanned.clips, 2);
  EXPECT_EQ(scanned.frames, 5);
  EXPECT_EQ(extractor.getClipFrameCounts().at(second), 2);
}

TEST(QuicktimeClip, ClipMetaDataIsTheStaticKeyMap) {
  TemporaryFolder folder;
  // In each option the number before the colon goes with the value but does not reach the map:
  // "22:800" is expected back as "800".
  const std::string path = ExtractorTest::writeCameraMovie(
      folder.file("A001.mov"),
      {"--frames", "2", "--no-default-keys", "--key", "com.kova.camera.ReelName=1:A001", "--key",
       "com.kova.camera.ExposureIndexAsa=22:800", "--key", "com.kova.camera.ColorGammaSxS=1:LOG-C", "--key",
       "com.kova.camera.ProjectFps=22:25000"});
  MetaDataExtractor extractor;
  Keys keys{{"caller", "lost"}};
  extractor.getClipMetaData(path, keys);
  EXPECT_EQ(keys, (Keys{{"com.kova.camera.ColorGammaSxS", "LOG-C"},
                        {"com.kova.camera.ExposureIndexAsa", "800"},
                        {"com.kova.camera.ProjectFps", "25000"},
                        {"com.kova.camera.ReelName", "A001"}}));
  for (const auto& [key, value] : keys)
    EXPECT_EQ(ExtractorTest::probe(
                  {"ffprobe", "-v", "error", "-show_entries", "format_tags=" + key, "-of", "default=nw=1:nk=1", path}),
              value);
}

TEST(QuicktimeClip, PixelAspectRatioCheck) {
  TemporaryFolder folder;
  struct Case {
    std::vector<std::string> keys;
    const char* ratio;  // null: no key
  };
  const std::string key = "com.kova.camera.PixelAspectRatio";
  // Text such as "0" or "abc" falls back to "1", while "2.0" and "255" stay as written. A
  // four-byte _RAW value replaces the text: bytes 00 00 c0 3f, lowest first, form 0x3fc00000,
  // which is 1.5. With only three bytes the result is "1". The later 6.8965e-41 is the float
  // 0x0000c03f, the same bytes in reverse order.
  const Case cases[] = {
      {{key + "=1:2.0"}, "2.0"},
      {{key + "=1:0"}, "1"},
      {{key + "=1:abc"}, "1"},
      {{key + "=1:nan"}, "nan"},
      {{key + "=1:255"}, "255"},
      {{key + "=1:300", key + "_RAW=0:0000c03f"}, "1.5"},
      {{key + "=1:0.5", key + "_RAW=0:abaaaa3f"}, "1.33333"},
      {{key + "=1:300", key + "_RAW=0:0000c0"}, "1"},
      // A float the camera wrote least significant byte first.
      {{key + "=23:6.8965e-41"}, "1.5"},
      {{"com.kova.camera.ReelName=1:A"}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options{"--frames", "1", "--no-default-keys"};
    for (const std::string& k : c.keys) options.insert(options.end(), {"--key", k});
    const std::string path = ExtractorTest::writeCameraMovie(folder.file("par.mov"), options);
    MetaDataExtractor extractor;
    Keys keys;
    extractor.getClipMetaData(path, keys);
    // operator[] adds an empty entry for a missing key, which then fails the comparison. The null
    // case uses count() so that the lookup itself does not create the key.
    if (c.ratio)
      EXPECT_EQ(keys[key], c.ratio) << c.keys.front();
    else
      EXPECT_EQ(keys.count(key), 0u);
  }
}

// A QuickTime file no camera wrote: its frames are counted and it has no
// camera keys.
TEST(QuicktimeClip, MovieFromGstreamer) {
  TemporaryFolder folder;
  const std::string path = folder.file("gst.mov");
  // ASSERT ends the test here, because the remaining checks need the movie.
  ASSERT_EQ(TestSupport::runProgram({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=6", "!",
                                     "video/x-raw,width=64,height=48,framerate=25/1", "!", "jpegenc", "!", "qtmux", "!",
                                     "filesink", "location=" + path}),
            0);
  MetaDataExtractor extractor;
  const Scanned scanned = scanMovie(extractor, path);
  EXPECT_EQ(std::to_string(scanned.frames),
            ExtractorTest::probe({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "stream=nb_frames", "-of", "default=nw=1:nk=1", path}));
  Keys keys{{"caller", "lost"}};
  extractor.getClipMetaData(path, keys);
  EXPECT_TRUE(keys.empty());
}
