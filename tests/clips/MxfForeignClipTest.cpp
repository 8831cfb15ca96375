// Clips written by other tools, and our generator's clips read by other
// tools: MediaInfo, ffprobe/ffmpeg, GStreamer and exiftool as black boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "ClipFixture.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/GeneratedFolder.h"
#include "support/TemporaryFolder.h"

namespace MxfForeignClipTests {

using namespace ClipTests;

namespace {

// Without this flag a clip of compressed pictures is refused as not supported, as the GStreamer
// test below shows for MPEG.
constexpr uint32_t kCompressed = KOVAMXF_OPEN_ACCEPT_COMPRESSED;

// The script prints name=value lines, which are split at the first equals sign, so a value may
// contain more of them. Of a repeated name the first line counts. Callers read the map with [],
// which gives an empty string for a name the script did not print, so the comparison then fails
// instead of being skipped.
std::map<std::string, std::string> mediainfo(const std::string& path) {
  std::string output;
  std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mediainfo_fields.py";
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), script, path}, &output), 0);
  std::map<std::string, std::string> fields;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    auto equals = line.find('=');
    if (equals != std::string::npos && !fields.count(line.substr(0, equals)))
      fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

// ffprobe's packets of one stream: the file offset of each packet's KLV key and its size.
std::vector<Span> packets(const std::string& path, const std::string& stream) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                     "packet=pos,size", "-of", "default=noprint_wrappers=1", path},
                                    &output),
            0);
  std::vector<Span> result;
  std::istringstream lines(output);
  std::string line;
  // Kept across lines because a packet arrives as two: the size line only fills in the size, and
  // the pos line completes the span and stores it. This relies on ffprobe printing size before
  // pos; the other way round, each packet would get the size of the one before.
  Span span;
  while (std::getline(lines, line)) {
    if (line.rfind("size=", 0) == 0) span.size = std::stoull(line.substr(5));
    if (line.rfind("pos=", 0) == 0) {
      span.offset = std::stoull(line.substr(4));
      result.push_back(span);
    }
  }
  return result;
}

// The picture item of a span found at a key: key, 4-byte or shorter BER length.
uint64_t valueOffset(const std::string& bytes, uint64_t key) {
  // A first length byte below 0x80 is the length itself, so the value starts 17 bytes after the
  // key's start. Otherwise its low seven bits count the length bytes that follow: 0x83 means three
  // more, and a key at 1000 has its value at 1000 + 16 + 4 = 1020.
  uint8_t first = uint8_t(bytes.at(key + 16));
  return key + 16 + (first < 0x80 ? 1 : 1 + (first & 0x7f));
}

// A ProRes clip of so many frames at 24 fps as FFmpeg writes it: every ten
// seconds a body partition holding the index segment of the one before, the
// last segment in the footer.
bool writeFfmpegClip(const std::string& path, uint64_t frames, const std::string& size) {
  // True when ffmpeg exits with 0. No colour options are passed, so these clips are untagged, and
  // there is no sound track.
  return TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=size=" + size + ":rate=24", "-frames:v", std::to_string(frames), "-c:v",
                                  "prores_aw", "-profile:v", "3", "-pix_fmt", "yuv422p10le", path}) == 0;
}

// The clip holds ffprobe's frames: their count, each picture where ffprobe
// finds its packet, and bytes that hash as ffmpeg's framemd5.
void expectFramesOfFfprobe(const std::string& path) {
  // Three sources are compared: the library's spans, ffprobe's packet list and ffmpeg's hashes. An
  // ASSERT in here ends only this helper and not the test that called it.
  MemoryFile file(TestSupport::readFile(path));
  OpenClip clip(file, kCompressed);
  ASSERT_NE(clip.get(), nullptr) << clip.status;
  std::vector<Span> video = packets(path, "v");
  uint64_t duration = 0;
  ASSERT_EQ(kovamxf_get_duration(clip.get(), &duration), 0);
  // Both counts are asserted before the loop, since video[k] and hashes[k] are indexed without a
  // bounds check.
  ASSERT_EQ(duration, video.size());
  std::vector<std::string> hashes = framemd5Hashes(path);
  ASSERT_EQ(hashes.size(), duration);
  for (uint64_t k = 0; k < duration; ++k) {
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(clip.get(), k, &offset, &size), 0) << k;
    // ffprobe gives the position of the packet's key and the library that of its value, so the key
    // and length have to be skipped before the two can be equal.
    ASSERT_EQ(offset, valueOffset(file.bytes(), video[k].offset)) << k;
    ASSERT_EQ(size, video[k].size) << k;
    ASSERT_EQ(md5Hex(readSpan(file.bytes(), offset, size)), hashes[k]) << k;
  }
}

}  // namespace

TEST(MxfForeignClip, FfmpegClipsOfEveryLengthHoldFfprobesFrames) {
  // Chosen around the ten-second step, which is 240 frames at 24 fps: one frame below it, exactly
  // on it and one above, then two whole steps and, with 2880, twelve. A single frame is the
  // shortest clip.
  const uint64_t lengths[] = {1, 239, 240, 241, 480, 2880};
  std::string key = "ffmpeg prores_aw MXF clips, 64x32 at 24 fps, of frames:";
  // The lengths come from the array, so changing it changes the key as well. Codec, size and rate
  // are plain text in the key and have to be kept in step by hand with writeFfmpegClip and the
  // size passed to it.
  for (uint64_t frames : lengths) key += " " + std::to_string(frames);
  // Writes one file per length, named after its frame count, and reports failure at the first clip
  // ffmpeg cannot write. The loop below finds the files by the same names.
  std::string folder = TestSupport::generatedFolder(CLIP_ESSENCE_CACHE, key, [&](const std::string& into) {
    for (uint64_t frames : lengths)
      if (!writeFfmpegClip(into + "/" + std::to_string(frames) + ".mxf", frames, "64x32")) return false;
    return true;
  });
  for (uint64_t frames : lengths) {
    SCOPED_TRACE(frames);
    expectFramesOfFfprobe(folder + "/" + std::to_string(frames) + ".mxf");
  }
}

// Two hours at 24 fps: 720 body partitions, some 100 MB even at 16x16, and
// about two minutes to write and probe; run it by hand with
// --gtest_also_run_disabled_tests.
TEST(MxfForeignClip, DISABLED_FfmpegTwoHourClipHoldsFfprobesFrames) {
  TestSupport::TemporaryFolder folder;
  std::string path = folder.file("two-hours.mxf");
  // 2 * 3600 * 24 = 172800 frames, and 172800 / 240 gives the 720 partitions.
  ASSERT_TRUE(writeFfmpegClip(path, 2 * 3600 * 24, "16x16"));
  expectFramesOfFfprobe(path);
}

TEST(MxfForeignClip, FfmpegProResClipMatchesMediaInfoFfprobeAndFfmpeg) {
  TestSupport::TemporaryFolder folder;
  std::string path = folder.file("prores.mxf");
  // 0.48 seconds are 12 whole frames at 25 fps and 23040 samples at 48 kHz, so picture and sound
  // end together at 1920 samples a frame. The two tones differ in frequency, so swapped channels
  // would show in the sound comparison.
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg",
                                     "-v",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc=size=320x240:rate=25",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=440:sample_rate=48000",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=880:sample_rate=48000",
                                     "-t",
                                     "0.48",
                                     "-map",
                                     "0:v",
                                     "-map",
                                     "1:a",
                                     "-map",
                                     "2:a",
                                     "-c:v",
                                     "prores_aw",
                                     "-profile:v",
                                     "3",
                                     "-pix_fmt",
                                     "yuv422p10le",
                                     "-color_primaries",
                                     "bt709",
                                     "-color_trc",
                                     "bt709",
                                     "-colorspace",
                                     "bt709",
                                     "-c:a",
                                     "pcm_s24le",
                                     "-ac",
                                     "1",
                                     "-timecode",
                                     "01:00:00:00",
                                     path}),
            0);
  MemoryFile file(TestSupport::readFile(path));
  OpenClip clip(file, kCompressed);
  ASSERT_NE(clip.get(), nullptr) << clip.status;

  auto info = mediainfo(path);
  uint64_t duration = 0;
  ASSERT_EQ(kovamxf_get_duration(clip.get(), &duration), 0);
  EXPECT_EQ(std::to_string(duration), info["video.FrameCount"]);
  uint32_t width = 0, height = 0;
  ASSERT_EQ(kovamxf_get_video_container_res(clip.get(), &width, &height), 0);
  EXPECT_EQ(std::to_string(width), info["video.Width"]);
  EXPECT_EQ(std::to_string(height), info["video.Height"]);
  uint32_t rate[2], layout, drop;
  ASSERT_EQ(kovamxf_get_framerate(clip.get(), rate, &layout, &drop), 0);
  // An integer division, which is enough for the 25/1 of this clip; a rate such as 30000/1001
  // would come out as 29.000.
  EXPECT_EQ(std::to_string(rate[0] / rate[1]) + ".000", info["video.FrameRate"]);
  const kovamxf_ul_entry_t* coding = nullptr;
  // Only the coding label is wanted; the other three outputs may be null.
  ASSERT_EQ(kovamxf_get_clip_picture_coding_labels(clip.get(), &coding, nullptr, nullptr, nullptr), 0);
  std::string profile = info["video.Format_Profile"];
  // MediaInfo's profile name can contain spaces while the library's label has none, as in ProRes
  // 422HQ, so they are removed before the comparison.
  profile.erase(std::remove(profile.begin(), profile.end(), ' '), profile.end());
  EXPECT_EQ(std::string(coding->name), "Picture Essence Coding ProRes " + profile);
  uint64_t start = 0;
  ASSERT_EQ(kovamxf_get_start_timecode(clip.get(), &start), 0);
  EXPECT_EQ(info["timecode"], "01:00:00:00");
  // The start timecode is a frame count: one hour at 25 fps is 25 * 3600 = 90000.
  EXPECT_EQ(start, 25u * 3600u);

  // Every span is ffprobe's packet, and hashes as ffmpeg's framemd5.
  std::vector<Span> video = packets(path, "v");
  ASSERT_EQ(video.size(), duration);
  std::vector<std::string> hashes = framemd5Hashes(path);
  ASSERT_EQ(hashes.size(), duration);
  for (uint64_t k = 0; k < duration; ++k) {
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(clip.get(), k, &offset, &size), 0);
    EXPECT_EQ(offset, valueOffset(file.bytes(), video[k].offset)) << k;
    EXPECT_EQ(size, video[k].size) << k;
    EXPECT_EQ(md5Hex(readSpan(file.bytes(), offset, size)), hashes[k]) << k;
  }

  // Each channel's spans hold what ffmpeg decodes as 24-bit samples.
  uint32_t channels = 0;
  ASSERT_EQ(kovamxf_get_number_of_audio_channels(clip.get(), &channels), 0);
  ASSERT_EQ(channels, 2u);
  for (uint32_t c = 0; c < channels; ++c) {
    std::string decoded;
    ASSERT_EQ(
        TestSupport::runProgram(
            {"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:" + std::to_string(c), "-f", "s24le", "-"}, &decoded),
        0);
    // The spans of one channel are joined in frame order and compared with the whole decoded
    // track, so a gap, an overlap or a wrong order between frames shows as well as a wrong sample.
    std::string ours;
    for (uint64_t k = 0; k < duration; ++k) {
      uint64_t offset = 0, size = 0;
      ASSERT_EQ(kovamxf_get_audio_frame_span(clip.get(), k, c, &offset, &size), 0);
      ours += readSpan(file.bytes(), offset, size);
    }
    // 1920 samples of 3 bytes are 5760 bytes a frame, and 69120 for the 12 frames of a channel.
    EXPECT_EQ(ours.size(), 1920u * 3 * duration);
    // EXPECT_TRUE on the comparison keeps the binary samples out of the failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(ours == decoded) << "channel " << c;
  }
}

TEST(MxfForeignClip, GStreamerClipsOpenAsMpegOrAreRefused) {
  TestSupport::TemporaryFolder folder;
  std::string mpeg = folder.file("mpeg2.mxf");
  ASSERT_EQ(TestSupport::runProgram({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=10", "!",
                                     "video/x-raw,width=320,height=240,framerate=25/1", "!", "mpeg2enc", "format=3",
                                     "!", "mxfmux", "!", "filesink", "location=" + mpeg}),
            0);
  MemoryFile file(TestSupport::readFile(mpeg));
  // The same file is opened twice, first without the flag for compressed pictures and then with
  // it, so the refusal is due to the flag alone.
  OpenClip refused(file, 0);
  EXPECT_EQ(refused.status, KOVAMXF_ERR_NOT_SUPPORTED);
  OpenClip clip(file, kCompressed);
  ASSERT_NE(clip.get(), nullptr) << clip.status;
  int32_t video = 0, audio = 0;
  ASSERT_EQ(kovamxf_get_essence_types(clip.get(), &video, &audio), 0);
  EXPECT_EQ(video, KOVAMXF_VIDEO_MPEG);
  std::vector<Span> frames = packets(mpeg, "v");
  uint64_t duration = 0;
  ASSERT_EQ(kovamxf_get_duration(clip.get(), &duration), 0);
  // The count is held against ffprobe's packets and not against the 10 buffers asked for. The
  // assertion also guards frames[k] in the loop.
  ASSERT_EQ(frames.size(), duration);
  for (uint64_t k = 0; k < duration; ++k) {
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(clip.get(), k, &offset, &size), 0);
    EXPECT_EQ(offset, valueOffset(file.bytes(), frames[k].offset)) << k;
    EXPECT_EQ(size, frames[k].size) << k;
  }

  std::string rgb = folder.file("rgb.mxf");
  ASSERT_EQ(TestSupport::runProgram({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=3", "!",
                                     "video/x-raw,format=RGB,width=32,height=16", "!", "mxfmux", "!", "filesink",
                                     "location=" + rgb}),
            0);
  MemoryFile uncompressed(TestSupport::readFile(rgb));
  // Uncompressed RGB stays refused even with the flag that let the MPEG clip in, and no handle is
  // given.
  OpenClip none(uncompressed, kCompressed);
  EXPECT_EQ(none.get(), nullptr);
  EXPECT_EQ(none.status, KOVAMXF_ERR_NOT_SUPPORTED);
}

TEST(MxfForeignClip, GeneratorClipsAreReadTheSameByOtherTools) {
  // Start timecodes are in frames, and each must read as 01:00:00:00 below: 90000 = 25 * 3600, and
  // for 30000/1001 the count is at the nominal 30, so 108000 = 30 * 3600. The clips also differ in
  // where the index is placed, in channel count and in essence.
  const char* configs[] = {
      R"({"frames": 9, "channels": 2, "frames_per_partition": 4, "rate": [25, 1], "start_timecode": 90000})",
      R"({"frames": 7, "channels": 1, "index": "footer", "index_duration": 3, "rate": [30000, 1001],
          "start_timecode": 108000})",
      R"({"frames": 5, "channels": 0, "index": "header", "essence": "mpeg"})",
  };
  for (const char* config : configs) {
    SCOPED_TRACE(config);
    TestSupport::TemporaryFolder folder;
    Manifest manifest;
    std::string path = folder.file("clip.mxf");
    TestSupport::writeFile(path, makeClip(config, &manifest));
    auto info = mediainfo(path);
    EXPECT_EQ(info["video.FrameCount"], std::to_string(manifest.pictures.size()));
    // The KLV trace: the pictures are no real ProRes frames, so only the
    // container's packets are judged.
    std::string trace;
    EXPECT_EQ(TestSupport::runProgram({"mediainfo", "--Details=1", path}, &trace), 0);
    EXPECT_NE(trace.find("Random Index Pack"), std::string::npos);
    EXPECT_EQ(trace.find("Error"), std::string::npos);
    EXPECT_EQ(info["timecode"], "01:00:00:00");
    std::vector<Span> frames = packets(path, "v");
    ASSERT_EQ(frames.size(), manifest.pictures.size());
    for (size_t k = 0; k < frames.size(); ++k) {
      // A fixed 20 where the other tests call valueOffset: the generator's picture items must have
      // a 4-byte length after the 16-byte key.
      EXPECT_EQ(frames[k].offset + 20, manifest.pictures[k].offset) << k;
      EXPECT_EQ(frames[k].size, manifest.pictures[k].size) << k;
    }
    std::string log = folder.file("gst.log");
    // Run through env, so the variables reach only this child process. Level 2 logs warnings and
    // errors of the mxf categories, the file setting sends them to the log searched below, and
    // colour is off to keep escape codes out of that text.
    std::vector<std::string> gst = {"env",
                                    "GST_DEBUG=mxf*:2",
                                    "GST_DEBUG_NO_COLOR=1",
                                    "GST_DEBUG_FILE=" + log,
                                    "gst-launch-1.0",
                                    "-q",
                                    "filesrc",
                                    "location=" + path,
                                    "!",
                                    "mxfdemux",
                                    "name=d"};
    // The demuxer names its pads after the track IDs: picture 2, sound 3 on.
    size_t tracks = 1 + (manifest.audio.empty() ? 0 : manifest.audio[0].size());
    // One branch per track, so two channels give d.track_2 to d.track_4. Each has its own queue,
    // and with it its own thread: a fakesink blocks on its first buffer until all sinks have one,
    // which could stop the demuxer before it feeds the next pad.
    for (size_t t = 2; t < 2 + tracks; ++t)
      for (const char* part : {"d.track_%", "!", "queue", "!", "fakesink"}) {
        // The entry d.track_% is only a placeholder for the pad name; the other words go into the
        // command as they are.
        std::string word = part;
        if (word == "d.track_%") word = "d.track_" + std::to_string(t);
        gst.push_back(word);
      }
    EXPECT_EQ(TestSupport::runProgram(gst), 0);
    std::string warnings = TestSupport::readFile(log);
    // GStreamer can exit with 0 in spite of warnings, so the log is searched as well; it is
    // printed whole when something is found.
    EXPECT_EQ(warnings.find("WARN"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("ERROR"), std::string::npos) << warnings;
    std::string exif;
    // The verbose output can be long, so only its first 2000 characters go into the failure
    // message.
    EXPECT_EQ(TestSupport::runProgram({"exiftool", "-v3", path}, &exif), 0);
    EXPECT_NE(exif.find("MXF"), std::string::npos);
    EXPECT_EQ(exif.find("Warning"), std::string::npos) << exif.substr(0, 2000);
  }
}

}  // namespace MxfForeignClipTests
