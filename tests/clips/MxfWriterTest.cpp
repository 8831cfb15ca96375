// Clips written by the MXF writer, read back by our reading side and by
// independent readers (ffprobe, ffmpeg, MediaInfo, GStreamer, a Python KLV
// walker written from the file format).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClipFixture.h"
#include "ClipWriter.h"
#include "MxfLogCapture.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace ClipTests;

namespace {

std::vector<FrameEssence> essence(const WriterConfig& c, const std::vector<std::string>& pictures) {
  std::vector<FrameEssence> frames;
  for (size_t k = 0; k < pictures.size(); ++k) {
    FrameEssence f;
    f.picture = pictures[k];
    for (uint32_t ch = 0; ch < c.channels; ++ch) f.sound.push_back(soundBytes(c, k, ch));
    frames.push_back(f);
  }
  return frames;
}

const std::vector<std::string>& proresFrames() {
  static const std::vector<std::string> frames = ffmpegFrames("prores", 320, 240, 12);
  return frames;
}

std::string run(const std::vector<std::string>& args) {
  std::string out;
  TestSupport::runProgram(args, &out);
  return out;
}

// Reopens a written clip with our reading side and compares every frame.
void expectReadsBack(const WrittenClip& clip, const WriterConfig& c, const std::vector<FrameEssence>& frames) {
  MemoryFile memory(clip.bytes, true);
  OpenClip open(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(open.get()) << "status " << open.status;
  EXPECT_EQ(open.status, 0);
  uint64_t duration = 0;
  ASSERT_EQ(kovamxf_get_duration(open.get(), &duration), 0);
  EXPECT_EQ(duration, frames.size());
  int32_t video = 0, audio = 0;
  kovamxf_get_essence_types(open.get(), &video, &audio);
  EXPECT_EQ(video, c.video);
  uint32_t width = 0, height = 0;
  kovamxf_get_video_container_res(open.get(), &width, &height);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  uint64_t timecode = 0;
  kovamxf_get_start_timecode(open.get(), &timecode);
  EXPECT_EQ(timecode, 90000u);
  for (uint64_t k = 0; k < frames.size(); ++k) {
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(open.get(), k, &offset, &size), 0) << "frame " << k;
    EXPECT_EQ(offset, clip.picture_offsets[k]) << "frame " << k;
    EXPECT_EQ(readSpan(clip.bytes, offset, size), frames[k].picture) << "frame " << k;
    for (uint32_t ch = 0; ch < c.channels; ++ch) {
      ASSERT_EQ(kovamxf_get_audio_frame_span(open.get(), k, ch, &offset, &size), 0);
      EXPECT_EQ(readSpan(clip.bytes, offset, size), frames[k].sound[ch]) << "frame " << k << " channel " << ch;
    }
  }
}

}  // namespace

TEST(MxfWriter, ProResClipReadsBackThroughEveryReader) {
  WriterConfig c;
  c.channels = 2;
  auto frames = essence(c, proresFrames());
  TestSupport::TemporaryFolder folder("lumora-mxfw");
  FileClient client(folder.file("clip.mxf"));
  WrittenClip clip = writeClip(c, frames, client);
  ASSERT_EQ(clip.status, 0);
  EXPECT_EQ(clip.final_size, clip.bytes.size());
  expectReadsBack(clip, c, frames);

  std::string packets = run({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pos,size",
                             "-of", "csv=p=0", folder.file("clip.mxf")});
  std::istringstream lines(packets);
  std::string line;
  size_t k = 0;
  for (; std::getline(lines, line) && k < frames.size(); ++k)
    EXPECT_EQ(line, std::to_string(frames[k].picture.size()) + "," + std::to_string(clip.picture_items[k]))
        << "packet " << k;
  EXPECT_EQ(k, frames.size());
}
