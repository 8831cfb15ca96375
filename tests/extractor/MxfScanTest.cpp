// MXF files in the clip scan: camera clips from the test tree's generator,
// MPEG-2 from ffmpeg and uncompressed video from GStreamer's mxfmux, sorted
// into the two MXF lists with MediaInfo's frame counts; frame 0's camera
// header as the generator wrote it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;

namespace {

// Gives the reference count from outside the extractor. Text without a leading number becomes 0
// through atoi, so a file in which no video is found counts as 0 frames.
int mediaInfoFrames(const std::string& path) {
  std::string out;
  EXPECT_EQ(TestSupport::runProgram({"mediainfo", "--Inform=Video;%FrameCount%", path}, &out), 0);
  return std::atoi(out.c_str());
}

// The -y option lets ffmpeg replace an existing file without asking, which would block the test
// run.
void ffmpegMxf(const std::string& path, int frames) {
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x64:rate=25",
                                     "-frames:v", std::to_string(frames), "-c:v", "mpeg2video", "-f", "mxf", path}),
            0);
}

// num-buffers ends the stream after the wanted number of frames; without it the test source would
// run on. UYVY keeps the video uncompressed.
void gstreamerMxf(const std::string& path, int frames) {
  ASSERT_EQ(TestSupport::runProgram({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=" + std::to_string(frames),
                                     "!", "video/x-raw,format=UYVY,width=64,height=64,framerate=24/1", "!", "mxfmux",
                                     "!", "filesink", "location=" + path}),
            0);
}

}  // namespace

TEST(MxfScan, CameraClipIsListedWithItsDuration) {
  TestSupport::TemporaryFolder folder("lumora-mxfscan");
  const std::string path = folder.file("A001C001.mxf");
  ExtractorTest::writeCameraMxf(path, R"({"frames": 7, "channels": 1})");
  MetaDataExtractor extractor;
  Messages messages(extractor);
  // Start values that no scan can announce, so a scanFinished signal that never comes is noticed.
  long clips = -1, frames = -1;
  extractor.scanFinished.connect([&](long const& c, long const& f) { clips = c, frames = f; });
  EXPECT_FALSE(extractor.scanClip(path).isError);
  EXPECT_EQ(clips, 1);
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(mediaInfoFrames(path), 7);
  EXPECT_EQ(extractor.getCameraMxfClips(), std::vector<std::string>{path});
  EXPECT_TRUE(extractor.getMxfClips().empty());
  // The count is kept under the same path string that was passed to scanClip.
  EXPECT_EQ(extractor.getClipFrameCounts().at(path), 7);
  EXPECT_TRUE(extractor.isSingleClip());
  // The sequence step did not run.
  EXPECT_TRUE(extractor.getSequenceLists().empty());
  const auto info = messages.at(1);
  EXPECT_NE(std::find(info.begin(), info.end(), "Single Mxf file: \"" + path + "\"\n"), info.end());
  EXPECT_NE(std::find(info.begin(), info.end(), "Detected KOVARAW frames: 7\n"), info.end());
}

// Files of other makers: whichever list takes them, the count is MediaInfo's.
TEST(MxfScan, FolderSortsCameraAndOtherMxfFiles) {
  TestSupport::TemporaryFolder folder("lumora-mxfscan");
  std::filesystem::create_directories(folder.file("day1/.APPLEDOUBLE"));
  ExtractorTest::writeCameraMxf(folder.file("day1/A001.mxf"), R"({"frames": 5, "channels": 0})");
  // A complete clip, so that only the name of its folder can keep it out of the scan.
  ExtractorTest::writeCameraMxf(folder.file("day1/.APPLEDOUBLE/A001.mxf"), R"({"frames": 5, "channels": 0})");
  ffmpegMxf(folder.file("mpeg2.mxf"), 6);
  gstreamerMxf(folder.file("gst.mxf"), 4);
  TestSupport::writeFile(folder.file("notes.mxf"), std::string(3000, 'x'));
  // Has the extension in upper case, to show that the scan picks up such files as well.
  TestSupport::writeFile(folder.file("upper.MXF"), std::string(3000, 'x'));

  MetaDataExtractor extractor;
  Messages messages(extractor);
  long clips = -1, frames = -1;
  extractor.scanFinished.connect([&](long const& c, long const& f) { clips = c, frames = f; });
  extractor.scanClip(folder.path());
  const auto& camera = extractor.getCameraMxfClips();
  EXPECT_NE(std::find(camera.begin(), camera.end(), folder.file("day1/A001.mxf")), camera.end());
  const auto& counts = extractor.getClipFrameCounts();
  // A skipped folder leaves no entry at all, unlike a refused file, which is entered with a count
  // of 0.
  EXPECT_EQ(counts.count(folder.file("day1/.APPLEDOUBLE/A001.mxf")), 0u);
  EXPECT_EQ(counts.at(folder.file("day1/A001.mxf")), mediaInfoFrames(folder.file("day1/A001.mxf")));
  // The MXF library reads ffmpeg's MPEG-2 clip as well.
  EXPECT_EQ(counts.at(folder.file("mpeg2.mxf")), mediaInfoFrames(folder.file("mpeg2.mxf")));
  // Uncompressed video is refused by the camera utility, and the pattern
  // reader finds no camera frames in it: counted 0 and listed nowhere.
  EXPECT_EQ(counts.at(folder.file("gst.mxf")), 0);
  EXPECT_GT(mediaInfoFrames(folder.file("gst.mxf")), 0);
  // at() needs an entry to exist, so these two lines also prove that both junk files were examined
  // and not passed over.
  EXPECT_EQ(counts.at(folder.file("upper.MXF")), 0);
  EXPECT_EQ(counts.at(folder.file("notes.mxf")), 0);
  // The announced totals cover the listed clips only. The sum is taken over both lists and must
  // equal the frames in the signal, while files with a count of 0 add nothing.
  long listedFrames = 0;
  for (const auto& list : {extractor.getCameraMxfClips(), extractor.getMxfClips()})
    for (const std::string& path : list) listedFrames += counts.at(path);
  EXPECT_EQ(frames, listedFrames);
  EXPECT_EQ(clips, static_cast<long>(extractor.getCameraMxfClips().size() + extractor.getMxfClips().size()));
  EXPECT_FALSE(extractor.isSingleClip());
  // The refused file was probed twice and listed nowhere.
  const auto warnings = messages.at(4);
  // The warning must begin with the probing text, name the file and end with the 14 characters of
  // ". No KOVARAW.\n". The size is tested before the subtraction because size() - 14 would wrap
  // around for a shorter text.
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& text) {
    return text.rfind("Mxf probing KOVARAW: ", 0) == 0 && text.find("notes.mxf") != std::string::npos &&
           text.size() > 14 && text.compare(text.size() - 14, 14, ". No KOVARAW.\n") == 0;
  }));
  const auto info = messages.at(1);
  EXPECT_NE(std::find(info.begin(), info.end(), "Mxf probing DNxHD: 0 frames\n"), info.end());
  EXPECT_NE(std::find(info.begin(), info.end(), "Scanning for Mxf ...\n"), info.end());
}

TEST(MxfScan, DetectionKeepsTheFirstCountAndAddsToTheCounters) {
  TestSupport::TemporaryFolder folder("lumora-mxfscan");
  const std::string path = folder.file("A001.mxf");
  ExtractorTest::writeCameraMxf(path, R"({"frames": 3, "channels": 0})");
  MetaDataExtractor extractor;
  // Starting away from zero shows that detection adds to the caller's counters instead of setting
  // them.
  int clips = 2, frames = 10;
  extractor.clipScan().detectCameraMxfFrames(path, clips, frames);
  // The file at the same path now has 4 frames, so the second detection finds a different length.
  ExtractorTest::writeCameraMxf(path, R"({"frames": 4, "channels": 0})");
  extractor.clipScan().detectCameraMxfFrames(path, clips, frames);
  // Both calls count: 2 + 1 + 1 clips and 10 + 3 + 4 frames.
  EXPECT_EQ(clips, 4);
  EXPECT_EQ(frames, 17);
  // The map entry from the first call is kept, so it still says 3 although 4 frames were added to
  // the total.
  EXPECT_EQ(extractor.getClipFrameCounts().at(path), 3);
}

// A camera MXF clip gives the exposure index and white balance of its first
// camera header as a QuickTime clip's keys hold them; an unset field gives no
// key and a key the caller set keeps its value.
TEST(MxfScan, ClipMetaDataOfAnMxfClipHoldsItsHeaderKeys) {
  TestSupport::TemporaryFolder folder("lumora-mxfscan");
  const std::string path = folder.file("A001.mxf");
  using Keys = std::map<std::string, std::string>;
  const char* const exposure = "com.kova.camera.ExposureIndexAsa";
  const char* const white = "com.kova.camera.WhiteBalanceKelvin";
  // The words are JSON that maps a byte offset in the camera header to a 32-bit value: 92 holds
  // the white balance and 116 the exposure index. 4294967295, all bits set, marks a field as
  // unset. The first case adds both keys beside the caller's own, the second only the white
  // balance, and the third adds nothing, because the exposure was already set to "mine" and the
  // white balance is unset.
  struct Case {
    const char* words;
    Keys before;
    Keys after;
  };
  const Case cases[] = {
      {R"({"92": 5600, "116": 800})", {{"kept", "yes"}}, {{"kept", "yes"}, {exposure, "800"}, {white, "5600"}}},
      {R"({"92": 3200, "116": 4294967295})", {}, {{white, "3200"}}},
      {R"({"92": 4294967295, "116": 1280})", {{exposure, "mine"}}, {{exposure, "mine"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ExtractorTest::writeCameraMxf(path,
                                  std::string(R"({"frames": 2, "channels": 0, "header_words": )") + c.words + "}");
    MetaDataExtractor extractor;
    // Works on a copy, since getClipMetaData changes the map in place and the cases are constant.
    Keys keys = c.before;
    extractor.getClipMetaData(path, keys);
    EXPECT_EQ(keys, c.after);
  }
}

TEST(MxfHeader, FirstFrameHeaderAsWritten) {
  TestSupport::TemporaryFolder folder("lumora-mxfscan");
  const std::string path = folder.file("A001.mxf");
  ExtractorTest::writeCameraMxf(path, R"({"frames": 3, "channels": 0})");
  // The generator's static header: byte i is i * 7 (generation 0), with the
  // project rate at 420 and the drop-frame word at 432; frame 0's dynamic
  // block overlays it.
  std::string out;
  // Prints the first 400 bytes only, so the two fields packed at 420 and 432 do not reach the
  // text.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                                     "import struct\n"
                                     "h = bytearray((i * 7) & 0xff for i in range(4096))\n"
                                     "h[420:424] = struct.pack('<I', 24000)\n"
                                     "h[432:436] = struct.pack('<I', 0)\n"
                                     "print(h[0:400].hex())\n"},
                                    &out),
            0);
  MetaDataExtractor extractor;
  // The fill byte 0x5A shows afterwards whether the buffer was written; the buffer has the full
  // 4096 bytes of a camera header.
  std::vector<uint8_t> header(4096, 0x5A);
  extractor.readMxfFileHeader(path, header.data());
  std::string hex;
  for (int i = 0; i < 400; ++i) {
    static const char* digits = "0123456789abcdef";
    // High half first, then the low half, in lower case: 0x5A becomes "5a", the form that Python's
    // hex() prints.
    hex += digits[header[i] >> 4];
    hex += digits[header[i] & 15];
  }
  // 160 digits are the first 80 bytes; only these are compared with the static pattern.
  EXPECT_EQ(hex.substr(0, 160), out.substr(0, 160));
  EXPECT_FALSE(std::all_of(header.begin(), header.end(), [](uint8_t b) { return b == 0x5A; }));
}

TEST(MxfHeader, BufferUntouchedUnlessExactlyOneCameraClip) {
  TestSupport::TemporaryFolder folder("lumora-mxfscan");
  ExtractorTest::writeCameraMxf(folder.file("a/A001.mxf"), R"({"frames": 2, "channels": 0})");
  ExtractorTest::writeCameraMxf(folder.file("a/A002.mxf"), R"({"frames": 2, "channels": 0})");
  TestSupport::writeFile(folder.file("b.mxf"), std::string(100, 'x'));
  // A folder with two clips, a file that is no clip and a path that does not exist. None of them
  // may throw or touch the buffer.
  for (const std::string& path : {folder.file("a"), folder.file("b.mxf"), folder.file("missing.mxf")}) {
    // A fresh extractor for each path keeps the clips found in one round out of the next.
    MetaDataExtractor extractor;
    std::vector<uint8_t> header(4096, 0x5A);
    extractor.readMxfFileHeader(path, header.data());
    EXPECT_TRUE(std::all_of(header.begin(), header.end(), [](uint8_t b) { return b == 0x5A; })) << path;
  }
}

TEST(MxfHeader, UnreadableHeaderIsAllUnset) {
  TestSupport::TemporaryFolder folder("lumora-mxfscan");
  const std::string path = folder.file("A001.mxf");
  ExtractorTest::writeCameraMxf(path, R"({"frames": 2, "channels": 0, "no_camera_header": true})");
  MetaDataExtractor extractor;
  Messages messages(extractor);
  std::vector<uint8_t> header(4096, 0x5A);
  extractor.readMxfFileHeader(path, header.data());
  // The clip itself is found, so the buffer is written: all 4096 bytes become 0xFF, which makes
  // each 32-bit field read as unset. This differs from the untouched 0x5A of the previous test, so
  // a caller can tell the two outcomes apart.
  EXPECT_TRUE(std::all_of(header.begin(), header.end(), [](uint8_t b) { return b == 0xFF; }));
  // Exactly one warning is expected; the assertion also guards the access to the first element
  // below.
  ASSERT_EQ(messages.at(4).size(), 1u);
  // Finding the text at position 0 makes this a prefix test, leaving the reason after the colon
  // open.
  EXPECT_EQ(messages.at(4)[0].rfind("Failed to read the camera header of frame 0 of " + path + ": ", 0), 0u);
}
