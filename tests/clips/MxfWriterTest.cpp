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
#include "clips/mxf/KovaMxfFile.h"
#include "clips/mxf/KovaMxfWriter.h"
#include "MxfLogCapture.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace MxfWriterTests {

using namespace ClipTests;

namespace {

// Pairs each picture with the sound of the same frame number. Sound is generated for exactly as
// many frames as there are pictures, so sound[k] exists for each k. The metadata field is left
// untouched, and a test that wants per-frame metadata fills it in afterwards.
std::vector<FrameEssence> essence(const WriterConfig& c, const std::vector<std::string>& pictures) {
  std::vector<FrameEssence> frames;
  auto sound = soundFrames(c, uint32_t(pictures.size()));
  for (size_t k = 0; k < pictures.size(); ++k) {
    FrameEssence f;
    f.picture = pictures[k];
    f.sound = sound[k];
    frames.push_back(f);
  }
  return frames;
}

// Runs the encoder once per codec name and process, then hands out the stored twelve 320x240
// pictures. The returned reference stays valid while other codecs are added, because inserting
// into a std::map does not move the existing entries. Tests that need more than twelve frames pass
// the list through cycled.
const std::vector<std::string>& encoded(const std::string& codec) {
  static std::map<std::string, std::vector<std::string>> cache;
  auto it = cache.find(codec);
  if (it == cache.end()) it = cache.emplace(codec, ffmpegFrames(codec, 320, 240, 12)).first;
  return it->second;
}

const std::vector<std::string>& proresFrames() { return encoded("prores"); }

// Pictures cycled to the wanted count.
std::vector<std::string> cycled(const std::vector<std::string>& pictures, size_t count) {
  std::vector<std::string> out;
  // The remainder wraps the index: with 12 pictures, frame 249 gets picture 9. A count below the
  // list's length just takes the first ones, as with 3 of 12. The list must not be empty when
  // count is above zero, since the remainder would divide by zero.
  for (size_t k = 0; k < count; ++k) out.push_back(pictures[k % pictures.size()]);
  return out;
}

std::string walkerScript() { return std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfwalk.py"; }

// The Python walker's verdict on a clip file: empty when it found no fault.
std::string walkFaults(const std::string& path, uint32_t kag, size_t frames, std::string* summary = nullptr) {
  std::string out;
  // The walker gets the grid size and the expected frame count as arguments, and its exit status
  // alone decides the verdict. Its whole output is returned on failure, so comparing the result
  // with an empty string prints the reported faults in the test log.
  int status = TestSupport::runProgram(
      {TestSupport::pythonInterpreter(), walkerScript(), path, std::to_string(kag), std::to_string(frames)}, &out);
  // Takes the text from the last "frames" to the end of the output, newline included, which is why
  // the expected summary in IndependentReadersSeeTheClip ends in a newline. The output has to
  // contain that word, as substr throws when rfind finds nothing.
  if (summary) *summary = out.substr(out.rfind("frames"));
  return status == 0 ? std::string() : out;
}

// Hands back the output and drops the exit status, so a tool that fails shows up as text that
// differs from the expected string.
std::string run(const std::vector<std::string>& args) {
  std::string out;
  TestSupport::runProgram(args, &out);
  return out;
}

// Reopens a written clip with our reading side and compares every frame.
void expectReadsBack(const WrittenClip& clip, const WriterConfig& c, const std::vector<FrameEssence>& frames) {
  MemoryFile memory(clip.bytes, true);
  OpenClip open(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  // A fatal assertion in this helper leaves the helper but not the test that called it. The checks
  // after the call still run, and the failure is recorded all the same.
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
  // The start timecode is fixed here, so this helper fits clips written with a start of 90000. The
  // callers pass no start of their own to writeClip. A clip started elsewhere, such as the one at
  // 108000 below, would fail on this line.
  EXPECT_EQ(timecode, 90000u);
  for (uint64_t k = 0; k < frames.size(); ++k) {
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(open.get(), k, &offset, &size), 0) << "frame " << k;
    // The position is compared with what was recorded during writing before the bytes are
    // compared. The cycled pictures repeat every twelve frames, so equal content alone could not
    // tell frame 0 from frame 12.
    EXPECT_EQ(offset, clip.picture_offsets[k]) << "frame " << k;
    EXPECT_EQ(readSpan(clip.bytes, offset, size), frames[k].picture) << "frame " << k;
    // Sound is looked up per frame and channel, so swapped channels or a shift by one frame show
    // up as different bytes. With no channels the loop does not run and only the picture is
    // compared.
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
  // ffprobe prints the size before the position, whatever order the request names them in. Its
  // position is compared with picture_items, whereas our own reader's offset is compared with
  // picture_offsets: the two lists are separate and must not be swapped.
  for (; std::getline(lines, line) && k < frames.size(); ++k)
    EXPECT_EQ(line, std::to_string(frames[k].picture.size()) + "," + std::to_string(clip.picture_items[k]))
        << "packet " << k;
  EXPECT_EQ(k, frames.size());
}

namespace {

// One row of the table below. A null codec switches the row to small raw frames and skips the
// ffprobe comparison, and async picks the client. The last member has a default, so rows that need
// no flags can leave it out.
struct MatrixCase {
  const char* name;
  int video;
  uint32_t rate[2];
  uint32_t channels;
  bool async;
  size_t frames;
  uint32_t partition_duration;
  const char* codec;  // ffmpeg encoder for the pictures, null for raw Bayer
  uint32_t user_flags = 0;
};

}  // namespace

// Every essence kind at the camera rates, with and without sound, through
// both clients: our reader, the Python walker and ffprobe's packets with
// their hashes all see what was written.
TEST(MxfWriter, ClipsOfEveryKindAndRate) {
  // The 250-frame row has to be long enough for several body partitions, which 12 frames are not,
  // so its pictures are cycled. The two rows with user flags go through the same reader and walker
  // checks as the others, so a changed file layout must still give the same frames.
  const MatrixCase cases[] = {
      {"prores 24 two channels", KOVAMXF_VIDEO_PRORES, {24, 1}, 2, false, 12, 0, "prores"},
      {"prores 4444 25 silent async", KOVAMXF_VIDEO_PRORES, {25, 1}, 0, true, 12, 0, "prores4444"},
      {"prores 29.97 four channels async", KOVAMXF_VIDEO_PRORES, {30000, 1001}, 4, true, 12, 0, "prores"},
      {"prores 59.94 two channels", KOVAMXF_VIDEO_PRORES, {60000, 1001}, 2, false, 12, 0, "prores"},
      {"prores 24 three body partitions async", KOVAMXF_VIDEO_PRORES, {24, 1}, 2, true, 250, 1, "prores"},
      {"mpeg 25 two channels", KOVAMXF_VIDEO_MPEG, {25, 1}, 2, false, 12, 0, "mpeg2"},
      {"mpeg 29.97 silent async", KOVAMXF_VIDEO_MPEG, {30000, 1001}, 0, true, 12, 0, "mpeg2"},
      {"prores 25 written strictly front to back", KOVAMXF_VIDEO_PRORES, {25, 1}, 2, false, 12, 0, "prores", 0x02},
      {"raw 24 two channels", KOVAMXF_VIDEO_KOVARAW, {24, 1}, 2, false, 8, 0, nullptr},
      {"raw 25 index in the header", KOVAMXF_VIDEO_KOVARAW, {25, 1}, 0, false, 8, 0, nullptr, 0x01},
      {"raw 59.94 four channels async", KOVAMXF_VIDEO_KOVARAW, {60000, 1001}, 4, true, 8, 0, nullptr},
  };
  for (const MatrixCase& m : cases) {
    SCOPED_TRACE(m.name);
    WriterConfig c;
    c.video = m.video;
    c.rate[0] = m.rate[0];
    c.rate[1] = m.rate[1];
    c.channels = m.channels;
    c.partition_duration = m.partition_duration;
    c.user_flags = m.user_flags;
    // Static storage keeps the label alive for as long as the configuration and the writer may
    // look at it. Rows with another codec leave the configuration's own default label in place.
    static const uint8_t k4444[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                      0x04, 0x01, 0x02, 0x02, 0x03, 0x06, 0x05, 0x00};
    if (m.codec && std::string(m.codec) == "prores4444") c.coding_label = k4444;
    // The comma operator puts all three assignments under the one condition. They must come before
    // rawBayerFrames, which takes its picture shape from this configuration. Encoded rows keep the
    // default size, which has to match the 320x240 of the encoded pictures.
    if (!m.codec) c.width = 64, c.height = 32, c.depth = 16;
    auto pictures = m.codec ? cycled(encoded(m.codec), m.frames) : rawBayerFrames(c, uint32_t(m.frames));
    auto frames = essence(c, pictures);
    TestSupport::TemporaryFolder folder("lumora-mxfw");
    // Declared after the folder and therefore destroyed before it, so a file client is gone by the
    // time the temporary folder is cleaned up.
    std::unique_ptr<WriteClient> client;
    if (m.async)
      client = std::make_unique<MemoryClient>();
    else
      client = std::make_unique<FileClient>(folder.file("clip.mxf"));
    WrittenClip clip = writeClip(c, frames, *client);
    ASSERT_EQ(clip.status, 0);
    ASSERT_EQ(clip.final_size, clip.bytes.size());
    if (m.async) {
      // The memory client leaves no file behind, so its bytes are stored under the same name the
      // file client uses. From here on the external programs read both kinds of clip through one
      // path.
      TestSupport::writeFile(folder.file("clip.mxf"), clip.bytes);
      // A count above zero shows that the writer really met unfinished writes. Without this check
      // the asynchronous rows could pass while behaving just like the direct ones.
      EXPECT_GT(clip.busy_returns, 0u);
    }
    expectReadsBack(clip, c, frames);
    EXPECT_EQ(walkFaults(folder.file("clip.mxf"), c.kag, frames.size()), "");
    // Raw clips end here, having been checked by our reader and the walker.
    if (!m.codec) continue;
    // One pass of ffprobe gives every video packet's size, place and MD5.
    std::string packets = run({"ffprobe", "-v", "error", "-select_streams", "v", "-show_data_hash", "md5",
                               "-show_entries", "packet=pos,size,data_hash", "-of", "csv=p=0",
                               folder.file("clip.mxf")});
    std::istringstream packet_lines(packets);
    std::string line;
    size_t k = 0;
    for (; std::getline(packet_lines, line); ++k) {
      // Surplus packets are counted but not compared, as there is no frame to index. The count
      // after the loop therefore catches both missing packets and extra ones.
      if (k >= frames.size()) continue;
      EXPECT_EQ(line, std::to_string(frames[k].picture.size()) + "," + std::to_string(clip.picture_items[k]) +
                          ",MD5:" + md5Hex(frames[k].picture))
          << "packet " << k;
    }
    EXPECT_EQ(k, frames.size());
  }
}

// An interrupted recording opens as unfinished, is recovered, closed with
// the recover-finalize call and then opens without recovery with its frames.
TEST(MxfWriter, InterruptedRecordingIsRecoveredAndClosed) {
  // Each row is written, left unfinished, recovered and reopened. The rows differ in where the
  // recovery has to find its frames: in one body partition, across several, or in a file written
  // without going back.
  struct Case {
    const char* name;
    size_t frames;
    uint32_t partition_duration;
    uint32_t user_flags;
  } cases[] = {{"one body partition", 30, 0, 0},
               {"a body partition a frame", 250, 1, 0},
               {"written strictly front to back", 30, 0, 0x02}};
  for (const Case& rc : cases) {
    SCOPED_TRACE(rc.name);
    WriterConfig c;
    c.channels = 2;
    c.partition_duration = rc.partition_duration;
    c.user_flags = rc.user_flags;
    auto frames = essence(c, cycled(proresFrames(), rc.frames));
    TestSupport::TemporaryFolder folder("lumora-mxfr");
    std::string path = folder.file("clip.mxf");
    {
      // The inner scope ends the first client before a second one opens the same path. The fifth
      // argument of writeClip is what leaves the clip unfinished: other calls that give it pass -1
      // and get a complete file. Here it equals the number of frames, so each of them must be
      // recovered.
      FileClient client(path);
      WrittenClip clip = writeClip(c, frames, client, 90000, int64_t(rc.frames));
      ASSERT_EQ(clip.status, 0);
    }
    FileClient client(path, true);
    kovamxf_callbacks_t callbacks = client.callbacks;
    int32_t status = 0;
    // An unfinished clip still gives a usable handle together with a status other than 0, so the
    // handle and the status are checked separately. The recovery call below needs that handle.
    kovamxf_file_t* file = kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED | KOVAMXF_OPEN_ALLOW_RECOVERY,
                                             &status);
    ASSERT_TRUE(file);
    EXPECT_EQ(status, KOVAMXF_RECOVERY_NEEDED);
    kovamxf_recovery_record_t record{};
    ASSERT_EQ(kovamxf_attempt_recovery(file, &record), 0);
    EXPECT_EQ(record.frame_count, rc.frames);
    uint64_t size = 0;
    EXPECT_EQ(kovamxf_recover_finalize_clip(file, &size), 0);
    // Draining needs the open handle, so it comes after the finalize call and before the close.
    // The file is read from disk once all three are done.
    client.drain(file, false);
    kovamxf_close(file);

    std::string bytes = TestSupport::readFile(path);
    // The size reported by the finalize call must be the length on disk, so no space reserved
    // during recording may remain behind the clip.
    EXPECT_EQ(size, bytes.size());
    MemoryFile memory(bytes, true);
    // The recovery flag is left out this time. Status 0 then means that the file stands as a
    // complete clip by itself.
    OpenClip reopened(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
    ASSERT_TRUE(reopened.get());
    EXPECT_EQ(reopened.status, 0);
    uint64_t duration = 0;
    kovamxf_get_duration(reopened.get(), &duration);
    EXPECT_EQ(duration, rc.frames);
    // A step of 7 samples the clip: frames 0, 7, 14, 21 and 28 of 30, or 36 frames of 250. As 7
    // and 12 share no factor, the long clip's samples still reach all twelve source pictures.
    for (uint64_t k = 0; k < rc.frames; k += 7) {
      uint64_t offset = 0, span = 0;
      ASSERT_EQ(kovamxf_get_video_frame_span(reopened.get(), k, &offset, &span), 0);
      EXPECT_EQ(readSpan(bytes, offset, span), frames[k].picture) << "frame " << k;
    }
    EXPECT_EQ(walkFaults(path, c.kag, rc.frames), "");
    std::string count = run({"mediainfo", "--Inform=Video;%FrameCount%", path});
    EXPECT_EQ(count, std::to_string(rc.frames) + "\n");
  }
}

namespace {

// Host-order records of the typed puts.
std::vector<uint8_t> lookParams() {
  const char extra[] = "vp-extra";
  // The layout is: total size at 0, two 16-bit fields at 4 and 6, nineteen 32-bit values from 8 to
  // 83, the length of the extra bytes at 84 and the extra bytes from 86. The record has 96 bytes,
  // so two zero bytes follow the eight extra ones.
  std::vector<uint8_t> r(88 + 8, 0);
  uint32_t total = uint32_t(r.size());
  std::memcpy(r.data(), &total, 4);
  uint16_t a = 2, b = 1, m = 8;
  std::memcpy(r.data() + 4, &a, 2);
  std::memcpy(r.data() + 6, &b, 2);
  for (uint32_t i = 0; i < 19; ++i) {
    // Values run from 1000 to 1018, so the reading test can check the first and the last and
    // notice a shift by one position.
    uint32_t v = 1000 + i;
    std::memcpy(r.data() + 8 + 4 * i, &v, 4);
  }
  std::memcpy(r.data() + 84, &m, 2);
  std::memcpy(r.data() + 86, extra, 8);
  return r;
}

std::vector<uint8_t> lutRecord(uint16_t grid, const std::string& name) {
  // Samples start behind the 28 fixed bytes and the name, rounded up to a multiple of four. The
  // 36-character name used below gives (36 + 31) & ~3 = 64, and a one-character name gives 32.
  // ClipMetadataReadsBack repeats this formula, so the two must change together.
  uint32_t data = (uint32_t(name.size()) + 31) & ~3u;
  // Three 16-bit samples for each grid point make 6 bytes. A grid of 5 with the 36-character name
  // is 64 + 125 x 6 = 814 bytes, and a grid of 3 is 226.
  std::vector<uint8_t> r(data + size_t(grid) * grid * grid * 6, 0);
  uint32_t word = 5;
  std::memcpy(r.data() + 12, &word, 4);
  uint16_t length = uint16_t(name.size());
  std::memcpy(r.data() + 24, &grid, 2);
  std::memcpy(r.data() + 26, &length, 2);
  std::memcpy(r.data() + 28, name.data(), name.size());
  for (uint32_t i = 0; i < uint32_t(grid) * grid * grid * 3; ++i) {
    // Each sample tells its own index: sample 10 is 130, the value the reading test looks for.
    // With a grid of 5 the largest is 374 x 13 = 4862, well inside 16 bits.
    uint16_t v = uint16_t(i * 13);
    std::memcpy(r.data() + data + 2 * i, &v, 2);
  }
  return r;
}

std::vector<uint8_t> lookFile(const std::string& name) {
  // The name has the 64 bytes from 10 to 73; a longer one would run into the length field at 74.
  // The extra bytes follow from 76, which makes 87 bytes in all. Unused name bytes stay zero and
  // so end the name for a reader that stops at the first zero.
  std::vector<uint8_t> r(76 + 11, 0);
  uint32_t total = uint32_t(r.size());
  uint16_t length = uint16_t(name.size()), m = 11;
  std::memcpy(r.data(), &total, 4);
  std::memcpy(r.data() + 8, &length, 2);
  std::memcpy(r.data() + 10, name.data(), name.size());
  std::memcpy(r.data() + 74, &m, 2);
  std::memcpy(r.data() + 76, "look-design", 11);
  return r;
}

// Passed to writeClip, which calls it with started false and with started true. The first status
// other than 0 is returned at once, so a refused put ends the sequence.
int32_t putMetadata(kovamxf_file_t* file, bool started) {
  if (!started) {
    std::vector<uint8_t> header(4096);
    // The pattern wraps at 256: byte 1 is 7 and byte 4095 is 249. The test compares these two,
    // which covers the front and the very end of the block.
    for (size_t i = 0; i < header.size(); ++i) header[i] = uint8_t(i * 7);
    if (int32_t r = kovamxf_put_clip_metadata(file, 0, header.data(), 4096)) return r;
    // The record is a temporary that is gone once the call has returned, so its pointer is good
    // for the length of the call. The same holds for the later puts built in place.
    return kovamxf_put_clip_lut(file, 0, lutRecord(3, "com.apple.proapps.colorspace.rec1886").data());
  }
  // Put after the start: they reach the file with the final header; the LUT
  // grows and moves the items behind it.
  if (int32_t r = kovamxf_put_clip_look_params(file, lookParams().data())) return r;
  if (int32_t r = kovamxf_put_clip_lut_design_data(file, "design-data-0123", 16)) return r;
  if (int32_t r = kovamxf_put_clip_look_file_information(file, lookFile("Warm Look").data())) return r;
  return kovamxf_put_clip_lut(file, 0, lutRecord(5, "com.apple.proapps.colorspace.rec1886").data());
}

}  // namespace

// The maker's clip metadata put before and after the start of a clip reads
// back through our reading side in host order.
TEST(MxfWriter, ClipMetadataReadsBack) {
  WriterConfig c;
  // The position in this list is the metadata type, and the value is the room kept for it. Entry 0
  // is exactly the 4096 bytes put for type 0. The room has to be enough for the larger records put
  // after the start, not just for the early ones.
  c.reserves = {4096, 200, 100, 2000, 0, 0, 0, 200};
  auto frames = essence(c, cycled(proresFrames(), 3));
  MemoryClient client;
  WrittenClip clip = writeClip(c, frames, client, 90000, -1, putMetadata);
  ASSERT_EQ(clip.status, 0);
  MemoryFile memory(clip.bytes, true);
  OpenClip open(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(open.get());
  uint8_t header[4096];
  ASSERT_EQ(kovamxf_get_clip_kova_4k_header(open.get(), header), 0);
  EXPECT_EQ(header[1], 7);
  EXPECT_EQ(header[4095], uint8_t(4095 * 7));
  const uint8_t* lut = nullptr;
  ASSERT_EQ(kovamxf_get_clip_lut(open.get(), 0, &lut, nullptr), 0);
  uint16_t grid = 0, sample = 0;
  std::memcpy(&grid, lut + 24, 2);
  // A grid of 5 proves that the later LUT replaced the one of grid 3 put before the start.
  EXPECT_EQ(grid, 5);
  // Finds the samples from the name length at byte 26, low byte first, with the rounding lutRecord
  // uses. For the 36-character name the samples start at 64, so sample 10 lies at byte 84.
  uint32_t data = (uint32_t(lut[26] | lut[27] << 8) + 31) & ~3u;
  std::memcpy(&sample, lut + data + 2 * 10, 2);
  EXPECT_EQ(sample, 130);
  const uint32_t* values = nullptr;
  ASSERT_EQ(kovamxf_get_clip_video_params(open.get(), &values), 0);
  EXPECT_EQ(values[0], 1000u);
  EXPECT_EQ(values[18], 1018u);
  const uint8_t* design = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(kovamxf_get_clip_lut_design_data(open.get(), &design, &length), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(design), length), "design-data-0123");
  const uint8_t* look = nullptr;
  ASSERT_EQ(kovamxf_get_clip_look_information(open.get(), &look), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(look) + 10), "Warm Look");
}

// The put's refusals, as one table.
TEST(MxfWriter, ClipMetadataPutRefusals) {
  WriterConfig c;
  // Room for 4000 bytes of type 0 and 98 of type 1. The first is below the 4096 bytes offered
  // later, and that gap is what triggers the refusal and its log message.
  c.reserves = {4000, 98};
  // The puts are made on a file whose clip is not started, and just their results matter, so the
  // output goes to the null device.
  FileClient client("/dev/null");
  kovamxf_builder_t* builder = makeBuilder(c, client);
  std::vector<uint8_t> umid = testUmid(3);
  int32_t status = 0;
  kovamxf_file_t* file = kovamxf_file_create(builder, umid.data(), &status);
  ASSERT_TRUE(file);
  std::vector<uint8_t> bytes(4096, 1);
  auto params = lookParams();
  uint32_t wrong = 100;
  // Differs from the accepted record in its size field alone, which claims 100 bytes where the
  // record has 96. The refusal can then have no other cause.
  auto bad_params = params;
  std::memcpy(bad_params.data(), &wrong, 4);
  auto long_name = lookFile("x");
  // One more than the 64 bytes the record has for the name. Just the length field changes, so this
  // shows that the field itself is checked.
  uint16_t name_length = 65;
  std::memcpy(long_name.data() + 8, &name_length, 2);
  // Must exist before the table, because the puts run while the table is being filled. Braced
  // initialisers are evaluated from left to right, so the calls happen in the order of the rows.
  MxfLogCapture log;
  struct Case {
    const char* what;
    int32_t result;
    int32_t expected;
  } cases[] = {
      {"nothing to put", kovamxf_put_clip_metadata(file, 0, nullptr, 0), 0},
      {"data missing", kovamxf_put_clip_metadata(file, 0, nullptr, 10), KOVAMXF_ERR_PARAM},
      {"beyond the reserve", kovamxf_put_clip_metadata(file, 0, bytes.data(), 4096), KOVAMXF_ERR_PARAM},
      {"scheme mismatch", kovamxf_put_clip_metadata(file, 8, bytes.data(), 0 + 1), KOVAMXF_ERR_PARAM},
      {"negative type", kovamxf_put_clip_metadata(file, -1, bytes.data(), 1), KOVAMXF_ERR_PARAM},
      {"type above 16", kovamxf_put_clip_metadata(file, 23, bytes.data(), 1), KOVAMXF_ERR_PARAM},
      {"video parameters of 98 bytes", kovamxf_put_clip_look_params(file, params.data()), 0},
      {"video parameters with a wrong size", kovamxf_put_clip_look_params(file, bad_params.data()),
       KOVAMXF_ERR_INVALID},
      {"negative LUT key", kovamxf_put_clip_lut(file, -1, lutRecord(2, "a").data()), KOVAMXF_ERR_PARAM},
      {"LUT key 4", kovamxf_put_clip_lut(file, 4, lutRecord(2, "a").data()), KOVAMXF_ERR_PARAM},
      {"look-file name of 65 bytes", kovamxf_put_clip_look_file_information(file, long_name.data()),
       KOVAMXF_ERR_INVALID},
  };
  for (const Case& k : cases) EXPECT_EQ(k.result, k.expected) << k.what;
  EXPECT_TRUE(log.saw("kovamxf_put_clip_metadata: size 4096 for type 0 bigger than reserve 4000"));
  kovamxf_close(file);
  kovamxf_builder_destroy(builder);
}

namespace {

// UUIDs counted up from a fixed start, so that two writes of a clip can be
// compared byte for byte.
uint32_t uuid_counter = 0;
// Twelve constant bytes followed by the counter, which is raised first, so the first UUID after a
// reset carries 1. Equal files need the counter set back to zero before each write, and both
// writes must ask for their UUIDs in the same order.
void countedUuid(uint8_t* uuid) {
  std::memset(uuid, 0x5a, 16);
  uint32_t n = ++uuid_counter;
  std::memcpy(uuid + 12, &n, 4);
}

}  // namespace

// The client that completes its writes later from another thread gets the
// same file as the one that writes at once.
TEST(MxfWriter, AsynchronousClientWritesTheSameBytes) {
  WriterConfig c;
  c.channels = 2;
  c.partition_duration = 1;
  auto frames = essence(c, cycled(proresFrames(), 130));
  TestSupport::TemporaryFolder folder("lumora-mxfa");
  FileClient file_client(folder.file("clip.mxf"));
  file_client.callbacks.get_uuid = countedUuid;
  uuid_counter = 0;
  WrittenClip direct = writeClip(c, frames, file_client);
  MemoryClient memory_client;
  memory_client.callbacks.get_uuid = countedUuid;
  uuid_counter = 0;
  WrittenClip later = writeClip(c, frames, memory_client);
  ASSERT_EQ(direct.status, 0);
  ASSERT_EQ(later.status, 0);
  EXPECT_GT(later.busy_returns, 0u);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole clips into the log.
  EXPECT_TRUE(direct.bytes == later.bytes);
}

// Header writes hand out the same instance UIDs every time.
TEST(MxfWriter, RepeatedHeaderWritesAreIdentical) {
  WriterConfig c;
  c.channels = 4;
  FileClient client("/dev/null");
  kovamxf_builder_t* builder = makeBuilder(c, client);
  std::vector<uint8_t> umid = testUmid(5);
  int32_t status = 0;
  kovamxf_file_t* file = kovamxf_file_create(builder, umid.data(), &status);
  ASSERT_TRUE(file);
  kovamxf_wbuffer_t cursor{file->header.data, file->header.length};
  int32_t length = kovamxf_write_header(file, &cursor, 2);
  ASSERT_GT(length, 0);
  // Copied out because the second write goes into the same buffer. The cursor is then set back to
  // the start of that buffer; without the reset there would be no second header at the place where
  // the first one stood.
  std::string first(reinterpret_cast<const char*>(file->header.data), size_t(length));
  cursor = {file->header.data, file->header.length};
  ASSERT_EQ(kovamxf_write_header(file, &cursor, 2), length);
  EXPECT_TRUE(first == std::string(reinterpret_cast<const char*>(file->header.data), size_t(length)));
  // UIDs derived from the clip UMID: index 0 and 64 differ in byte 0's low nibble only.
  uint8_t a[16], b[16];
  ASSERT_EQ(kovamxf_write_uid(file, a, 0), 0);
  ASSERT_EQ(kovamxf_write_uid(file, b, 64), 0);
  EXPECT_EQ(a[0] & 0xf0, b[0] & 0xf0);
  EXPECT_EQ((a[0] + 1) & 0x0f, b[0] & 0x0f);
  EXPECT_EQ(std::memcmp(a + 1, b + 1, 15), 0);
  // The low nibble counts blocks of 64 indexes and has 16 values, so 16 x 64 = 1024 is the first
  // index it cannot express. The call is refused there and does not wrap round to the UID of index
  // 0.
  EXPECT_EQ(kovamxf_write_uid(file, a, 1024), KOVAMXF_ERR_RANGE);
  kovamxf_close(file);
  kovamxf_builder_destroy(builder);
}

// A refused resize or a short write is a failure code, never success, and
// the frames written before stay in the file.
TEST(MxfWriter, RefusedResizeAndShortWritesFail) {
  WriterConfig c;
  auto frames = essence(c, cycled(proresFrames(), 12));
  TestSupport::TemporaryFolder folder("lumora-mxfb");
  // Length of an undisturbed clip, measured first. The footer case needs it to place its short
  // write inside the last ten bytes.
  uint64_t complete = 0;
  {
    FileClient client(folder.file("whole.mxf"));
    WrittenClip clip = writeClip(c, frames, client);
    ASSERT_EQ(clip.status, 0);
    complete = clip.final_size;
  }
  // One disturbance a row: a size limit, refused outright or simply reached, or writes that come
  // up short from a given position. A 0 for limit or short_from leaves that disturbance out. Each
  // kind must come back as its own error code.
  struct Case {
    const char* what;
    uint64_t limit;
    bool refuse;
    uint64_t short_from;
    int32_t expected;
  } cases[] = {
      {"resize refused", 4096, true, 0, KOVAMXF_ERR_ALLOC},
      {"no room for the header", 4096, false, 0, KOVAMXF_ERR_NO_SPACE},
      {"no room for the frames", 200000, false, 0, KOVAMXF_ERR_NO_SPACE},
      {"short header write", 0, false, 100, KOVAMXF_ERR_WRITE},
      {"short footer write", 0, false, complete - 10, KOVAMXF_ERR_WRITE},
  };
  MxfLogCapture log;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FileClient client(folder.file("clip.mxf"));
    client.limit = k.limit;
    client.refuse = k.refuse;
    client.short_from = k.short_from;
    WrittenClip clip = writeClip(c, frames, client);
    EXPECT_EQ(clip.status, k.expected);
    std::string bytes = TestSupport::readFile(folder.file("clip.mxf"));
    // The bound is the list of recorded offsets and not the frame list, since a failed clip may
    // stop early. When the header already fails there may be nothing to compare, and the loop then
    // does not run.
    for (size_t f = 0; f < clip.picture_offsets.size(); ++f)
      EXPECT_EQ(readSpan(bytes, clip.picture_offsets[f], frames[f].picture.size()), frames[f].picture);
  }
}

// A clip re-wrapped from an earlier one keeps the earlier generations: their
// Identification sets and maker metadata, with the local tags of its own
// primer pack.
TEST(MxfWriter, AdoptedGenerationsAreKept) {
  MemoryFile source(makeClip(R"({"frames": 2, "channels": 0, "generations": 2})"), true);
  OpenClip earlier(source, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(earlier.get());
  WriterConfig c;
  auto frames = essence(c, cycled(proresFrames(), 3));
  MemoryClient client;
  // The earlier clip's handle travels as the untyped last argument and is cast back inside the
  // callback, so it has to stay open until writeClip returns. No put callback is given: any maker
  // metadata found in the new clip must come from the adoption.
  WrittenClip clip = writeClip(c, frames, client, 90000, -1, nullptr,
                               [](kovamxf_builder_t* b, void* read) {
                                 return kovamxfb_adopt_metadata_history(b, static_cast<kovamxf_file_t*>(read));
                               },
                               earlier.get());
  ASSERT_EQ(clip.status, 0);
  MemoryFile memory(clip.bytes, true);
  OpenClip open(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(open.get());
  uint32_t count = 0;
  ASSERT_EQ(kovamxf_get_number_of_identifications(open.get(), &count), 0);
  // Two adopted generations and the new clip's own.
  EXPECT_EQ(count, 3u);
  uint8_t header[4096];
  ASSERT_EQ(kovamxf_get_clip_kova_4k_header(open.get(), header), 0);
  EXPECT_EQ(header[1], 8);  // the newest earlier generation: byte i is i * 7 + 1
  const uint8_t* lut = nullptr;
  // The new clip put no LUT itself, so finding one under key 0 shows that it was carried over.
  EXPECT_EQ(kovamxf_get_clip_lut(open.get(), 0, &lut, nullptr), 0);
}

namespace {

size_t occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  // The search moves on by one character, so overlapping matches count too. The word is matched
  // anywhere in the text, also inside longer names, which is why several of the checks below are
  // lower bounds.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

}  // namespace

// MediaInfo reads the clip's properties and names (the non-ASCII company
// name intact); MediaInfo's KLV trace and exiftool walk every partition, the
// primer, the sets, the index segments and the random index pack; GStreamer's
// demuxer gives ProRes with its variant, size and rate.
TEST(MxfWriter, IndependentReadersSeeTheClip) {
  WriterConfig c;
  c.channels = 4;
  c.rate[0] = 30000;
  c.rate[1] = 1001;
  c.partition_duration = 1;
  auto frames = essence(c, cycled(proresFrames(), 160));
  TestSupport::TemporaryFolder folder("lumora-mxfi");
  std::string path = folder.file("clip.mxf");
  FileClient client(path);
  // The start is a frame count: at a timecode base of 30, 108000 frames are 3600 seconds, the
  // 01:00:00:00 expected from MediaInfo.
  WrittenClip clip = writeClip(c, frames, client, 108000);
  ASSERT_EQ(clip.status, 0);
  std::string summary;
  EXPECT_EQ(walkFaults(path, c.kag, frames.size(), &summary), "");
  // The 84 agrees with a random index pack for the 5 partitions: 16 bytes of key, 4 of length, 5
  // entries of 12 bytes and a closing 4-byte length.
  EXPECT_EQ(summary, "frames 160 partitions 5 rip 84 durations 24\n");

  std::string general = run({"mediainfo",
                             "--Inform=General;%Format_Profile%|%Format_Settings%|%Encoded_Application_CompanyName%|"
                             "%Encoded_Application_Name%",
                             path});
  EXPECT_EQ(general, "OP-1a|Closed / Complete|KOVA Cinéma|Lumora Recorder\n");
  std::string video = run(
      {"mediainfo", "--Inform=Video;%Format%|%Format_Profile%|%Width%|%Height%|%FrameRate%|%FrameCount%", path});
  EXPECT_EQ(video, "ProRes|422 HQ|320|240|29.970|160\n");
  std::string audio = run({"mediainfo", "--Inform=Audio;%Channel(s)%|%SamplingRate%|%BitDepth%/", path});
  // The template is printed once for each track, and the slash ends each entry. Four equal groups
  // therefore mean four tracks of one channel, not one track of four.
  EXPECT_EQ(audio, "1|48000|24/1|48000|24/1|48000|24/1|48000|24/\n");
  std::string timecode = run({"mediainfo", "--Inform=Other;%TimeCode_FirstFrame%/", path});
  // Compares just the first entry, which is 12 characters with its slash, so further tracks of
  // this kind do not matter.
  EXPECT_EQ(timecode.substr(0, 12), "01:00:00:00/");

  std::string details = run({"mediainfo", "--Details=1", path});
  EXPECT_EQ(occurrences(details, "Random Index Pack"), 2u);
  EXPECT_GE(occurrences(details, "Index Table Segment"), 2u);
  EXPECT_GE(occurrences(details, "Partition"), 5u);
  EXPECT_GE(occurrences(details, "Primer"), 1u);
  std::string exif = run({"exiftool", "-v3", "-u", path});
  EXPECT_EQ(occurrences(exif, "Warning"), 0u);
  for (const char* set : {"Primer (SubDirectory)", "Preface (SubDirectory)", "Identification (SubDirectory)",
                          "MaterialPackage (SubDirectory)", "IndexTableSegment", "RandomIndexMetadata"})
    EXPECT_GE(occurrences(exif, set), 1u) << set;

  std::string caps;
  // Five branches, each with a queue and a sink, give the picture track and the four sound tracks
  // a place to go. The verbose switch makes the program print the negotiated formats, which are
  // searched below. Another channel count in this test needs another number of branches.
  TestSupport::runProgram({"gst-launch-1.0", "-v", "filesrc", "location=" + path, "!", "mxfdemux", "name=d", "d.",
                           "!", "queue", "!", "fakesink", "d.", "!", "queue", "!", "fakesink", "d.", "!", "queue", "!",
                           "fakesink", "d.", "!", "queue", "!", "fakesink", "d.", "!", "queue", "!", "fakesink"},
                          &caps);
  EXPECT_NE(caps.find("video/x-prores, variant=(string)hq, framerate=(fraction)30000/1001, width=(int)320, "
                      "height=(int)240"),
            std::string::npos)
      << caps.substr(0, 2000);
}

// Each frame's dynamic metadata block goes into its content package and is
// read back with the frame.
TEST(MxfWriter, PerFrameMetadataReadsBack) {
  WriterConfig c;
  // Eighteen entries are needed for index 17 to exist. Its 256 bytes are exactly the size of each
  // block put below and read back.
  c.reserves.assign(18, 0);
  c.reserves[17] = 256;
  auto frames = essence(c, cycled(proresFrames(), 5));
  for (size_t k = 0; k < frames.size(); ++k) {
    frames[k].metadata.assign(256, char(0xff));
    // Marks every fourth byte and leaves the other three at 0xff. Frame k starts at k x 16, so
    // neighbouring frames differ and a block read from the wrong frame is noticed. The largest
    // value is 4 x 16 + 63 = 127.
    for (size_t i = 0; i < 64; ++i) frames[k].metadata[i * 4 + 3] = char(k * 16 + i);
  }
  MemoryClient client;
  WrittenClip clip = writeClip(c, frames, client);
  ASSERT_EQ(clip.status, 0);
  MemoryFile memory(clip.bytes, true);
  OpenClip open(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(open.get());
  for (uint64_t k = 0; k < frames.size(); ++k) {
    uint8_t block[256];
    ASSERT_EQ(kovamxf_get_frame_dyn_metadata(open.get(), k, block), 0) << "frame " << k;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 256), frames[k].metadata) << "frame " << k;
  }
}

// The life cycle's refusals and worked figures, as one table.
TEST(MxfWriter, LifeCycleEdges) {
  MxfLogCapture log;
  WriterConfig c;
  c.channels = 2;
  TestSupport::TemporaryFolder folder("lumora-mxfl");
  FileClient client(folder.file("clip.mxf"));
  kovamxf_builder_t* builder = makeBuilder(c, client);
  std::vector<uint8_t> umid = testUmid(9);
  std::vector<uint8_t> extended = umid;
  // One changed byte within the first sixteen is enough to refuse the UMID. The builder stays
  // usable, as the next call creates a file from it with the unchanged one.
  extended[12] = 0x33;
  int32_t status = 0;
  EXPECT_EQ(kovamxf_file_create(builder, extended.data(), &status), nullptr);
  EXPECT_EQ(status, KOVAMXF_ERR_INVALID);
  EXPECT_TRUE(log.saw("kovamxf_file_create: UMID must start with SMPTE header!"));

  kovamxf_file_t* file = kovamxf_file_create(builder, umid.data(), &status);
  ASSERT_TRUE(file);
  uint64_t size = 0;
  uint32_t crcs[2] = {1, 2};
  struct Case {
    const char* what;
    int32_t result, expected;
  } before[] = {
      {"picture checksum without the capability", kovamxf_set_frame_picture_checksum(file, 1), KOVAMXF_ERR_INVALID},
      {"finalize before the start", kovamxf_finalize_clip(file, &size), KOVAMXF_ERR_INVALID},
  };
  for (const Case& k : before) EXPECT_EQ(k.result, k.expected) << k.what;
  EXPECT_EQ(file->cp_template, nullptr);  // dropped by the first finalize call, once
  kovamxf_close(file);

  // At 24 fps the first resize asks for room for 245 frames behind the
  // header, 125 with a partition duration.
  for (uint32_t duration : {0u, 1u}) {
    kovamxfb_set_partition_duration(builder, duration);
    file = kovamxf_file_create(builder, umid.data(), &status);
    ASSERT_TRUE(file);
    ASSERT_EQ(kovamxf_start_clip(file, 0), 0);
    uint64_t estimate = file->frame_size_estimate, x = file->write_position;
    // The write position behind the header is taken from the started file and not assumed, as the
    // header's length depends on the configuration. Both figures must be read after the start
    // call.
    uint64_t wanted = x + (duration ? 125 : 245) * estimate;
    // Rounds up to the next multiple of 512: 1000 becomes 1024, and 1024 stays as it is.
    wanted = (wanted + 511) & ~uint64_t(511);
    EXPECT_EQ(uint64_t(file->allocated_size), wanted) << "partition duration " << duration;
    EXPECT_EQ(kovamxf_start_clip(file, 0), KOVAMXF_ERR_INVALID);
    kovamxf_close(file);
  }

  // Checksums: a picture slot and one per channel; without the channel
  // slots the audio checksums are refused and nothing is written.
  kovamxfb_encoder_capabilities(builder, 0x20);
  file = kovamxf_file_create(builder, umid.data(), &status);
  ASSERT_TRUE(file);
  EXPECT_EQ(kovamxf_set_frame_picture_checksum(file, 0x11223344), 0);
  EXPECT_EQ(kovamxf_set_frame_audio_checksums(file, crcs), KOVAMXF_ERR_NOT_AVAILABLE);
  // Points into the template owned by the open file, so the comparison has to come before the
  // close. The checksum is stored with its highest byte first, whatever the host's byte order.
  const uint8_t* slots = file->cp_template->header + file->cp_config.checksum_offset;
  EXPECT_EQ(std::memcmp(slots, "\x11\x22\x33\x44", 4), 0);
  kovamxf_close(file);
  kovamxfb_encoder_capabilities(builder, 0x60);
  file = kovamxf_file_create(builder, umid.data(), &status);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->cp_config.checksum_offset, 196u);
  EXPECT_EQ(kovamxf_set_frame_audio_checksums(file, crcs), 0);
  // The sound checksums follow the four bytes of the picture's slot, one 32-bit value a channel,
  // highest byte first. The length is given explicitly because the expected bytes contain zeros.
  EXPECT_EQ(std::memcmp(file->cp_template->header + 196 + 4, "\0\0\0\x01\0\0\0\x02", 8), 0);
  kovamxf_close(file);
  kovamxf_builder_destroy(builder);

  // MPEG GOP sizes and ProRes 4444 subsampling.
  static const uint8_t k4444Xq[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                      0x04, 0x01, 0x02, 0x02, 0x03, 0x06, 0x06, 0x00};
  // The MPEG rows show the GOP size following the frame rate: 12 at 25 and 15 at 29.97. The ProRes
  // rows share one rate and differ in the coding label alone, so the label must decide the
  // subsampling. A null label stands for the one the writer picks itself.
  struct Kind {
    int video;
    uint32_t rate[2];
    const uint8_t* coding;
    uint32_t gop, subsampling;
  } kinds[] = {
      {KOVAMXF_VIDEO_MPEG, {25, 1}, nullptr, 12, 2},
      {KOVAMXF_VIDEO_MPEG, {30000, 1001}, nullptr, 15, 2},
      {KOVAMXF_VIDEO_PRORES, {24, 1}, k4444Xq, 0, 1},
      {KOVAMXF_VIDEO_PRORES, {24, 1}, nullptr, 0, 2},
  };
  for (const Kind& k : kinds) {
    WriterConfig kc;
    kc.video = k.video;
    kc.rate[0] = k.rate[0];
    kc.rate[1] = k.rate[1];
    kc.coding_label = k.coding;
    kovamxf_builder_t* b = makeBuilder(kc, client);
    file = kovamxf_file_create(b, umid.data(), &status);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->gop_size, k.gop);
    EXPECT_EQ(file->horizontal_subsampling, k.subsampling);
    kovamxf_close(file);
    kovamxf_builder_destroy(b);
  }
}

// How many frames fit into storage, before a file exists and while writing.
TEST(MxfWriter, RemainingFrames) {
  MxfLogCapture log;
  // Starts at a value that is not the answer, so the 0 expected after the failed call must have
  // been written by it.
  uint64_t frames = 99;
  kovamxf_builder_t* fresh = kovamxf_builder_create();
  EXPECT_EQ(kovamxfb_get_remaining_frames(fresh, int64_t(1) << 30, &frames), KOVAMXF_ERR_NOT_INIT);
  EXPECT_EQ(frames, 0u);
  kovamxf_builder_destroy(fresh);

  WriterConfig c;
  c.channels = 2;
  TestSupport::TemporaryFolder folder("lumora-mxfq");
  FileClient client(folder.file("clip.mxf"));
  kovamxf_builder_t* builder = makeBuilder(c, client);
  uint32_t estimate = kovamxfb_estimate_frame_size(builder);
  ASSERT_GT(estimate, 0u);
  ASSERT_EQ(kovamxfb_get_remaining_frames(builder, int64_t(1) << 30, &frames), 0);
  // Every frame costs at least its estimate; index and partitions cost a little more.
  EXPECT_LE(frames, (uint64_t(1) << 30) / estimate);
  // Allows two percent for index and partitions. With an estimate of 1000000 bytes the bounds are
  // 1073 and 1051 frames. Multiplying before dividing by 100 keeps the whole-number arithmetic
  // from losing the fraction.
  EXPECT_GE(frames, (uint64_t(1) << 30) / estimate * 98 / 100);
  // Kept aside because the next call sets frames to 0, and the figure is needed once the file
  // exists.
  uint64_t planned = frames;
  EXPECT_EQ(kovamxfb_get_remaining_frames(builder, 1000, &frames), KOVAMXF_ERR_NO_SPACE);
  EXPECT_EQ(frames, 0u);

  std::vector<uint8_t> umid = testUmid(4);
  int32_t status = 0;
  kovamxf_file_t* file = kovamxf_file_create(builder, umid.data(), &status);
  ASSERT_TRUE(file);
  ASSERT_EQ(kovamxf_start_clip(file, 0), 0);
  client.drain(file, false);
  uint64_t later = 0;
  // Any result that is not negative passes here, while the calls above must give exactly 0.
  EXPECT_GE(kovamxf_get_remaining_frames(file, int64_t(1) << 30, &later), 0);
  // The file already grown for the first body partition adds its room.
  EXPECT_GT(later, planned);
  // A negative amount of storage is refused even though the file itself still has room, so the
  // file's own space does not hide the bad figure.
  EXPECT_EQ(kovamxf_get_remaining_frames(file, -1, &later), KOVAMXF_ERR_NO_SPACE);
  kovamxf_close(file);
  kovamxf_builder_destroy(builder);
}

// Worked sizes: the repeated footer index, the frames that fit, index
// segments.
TEST(MxfWriter, WorkedSizes) {
  // A bare file object without builder, client or header. The size functions below work from a few
  // fields, which are set by hand, so a function that starts to use another field needs it set
  // here as well.
  auto file = std::make_unique<kovamxf_file_t>();
  file->state |= KOVAMXF_STATE_WRITER;
  file->write_state = KOVAMXF_WRITE_FILE | KOVAMXF_WRITE_FOOTER_INDEX;
  file->kag = 512;
  auto segment = [](uint32_t total) {
    std::vector<uint8_t> klv(total, 0);
    std::memcpy(klv.data(), kovamxf_ul(KOVAMXF_UL_INDEX_TABLE_SEGMENT)->key, 16);
    uint8_t field = 4;
    // The requested total includes the 16-byte key and the 4-byte length field, so a segment of
    // 3000 bytes declares a value of 2980. A wrong figure here would send a walk from segment to
    // segment to the wrong place.
    kovamxf_write_ber_length(klv.data() + 16, total - 20, &field);
    return klv;
  };
  // Each segment but the last is rounded up to the grid of 512: 3000 becomes 3072, while a closing
  // 1200 stays, which makes 4272. An empty index takes no space at all.
  struct Case {
    std::vector<uint32_t> segments;
    int64_t expected;
  } cases[] = {
      {{3000, 1200}, 3072 + 1200},
      {{3000, 3000, 3000}, 3072 + 3072 + 3000},
      {{1200}, 1200},
      {{}, 0},
  };
  for (const Case& k : cases) {
    file->expanded_index.clear();
    for (uint32_t size : k.segments) {
      auto klv = segment(size);
      file->expanded_index.insert(file->expanded_index.end(), klv.begin(), klv.end());
    }
    EXPECT_EQ(kovamxf_detail::expanded_index_size(file.get()), k.expected) << k.segments.size() << " segments";
  }
  uint64_t frames = 7;
  file->picture_elements = 1;
  EXPECT_EQ(kovamxf_calc_body_frames_from_size(file.get(), 100, 1000, 240, 1, &frames), KOVAMXF_ERR_NO_SPACE);
  EXPECT_EQ(frames, 0u);
  // A segment of n entries with two sound channels: 117 + 6 x 4 bytes, then
  // 12 + 15 bytes an entry.
  file->channels = 2;
  EXPECT_EQ(kovamxf_index_segment_size(file.get(), 0), 141u);
  // The 12 bytes in front of the entries appear once there are entries: 141 bytes for none, 141 +
  // 12 + 3600 = 3753 for 240.
  EXPECT_EQ(kovamxf_index_segment_size(file.get(), 240), 141u + 12 + 240 * 15);
}

// An MPEG clip carries its XML document in the static metadata region,
// zero-padded to the reserve; the document put after the start replaces the
// earlier one in the final header.
TEST(MxfWriter, MpegClipCarriesTheXmlDocument) {
  WriterConfig c;
  c.video = KOVAMXF_VIDEO_MPEG;
  c.rate[0] = 25;
  // Nine entries, so that index 8 exists; the 200 bytes are the reserve that the length field and
  // the padding are checked against below.
  c.reserves.assign(9, 0);
  c.reserves[8] = 200;
  auto frames = essence(c, cycled(encoded("mpeg2"), 3));
  MemoryClient client;
  WrittenClip clip = writeClip(c, frames, client, 90000, -1, [](kovamxf_file_t* file, bool started) -> int32_t {
    // Both documents are 19 characters long and differ in one digit, so the digit found in the
    // file tells which put won.
    const char* xml = started ? "<clip reel=\"A002\"/>" : "<clip reel=\"A001\"/>";
    int32_t r = kovamxf_put_clip_metadata(file, 1, xml, uint32_t(std::strlen(xml)));
    // The first put must be refused. Any other result is turned into an error, so that the clip's
    // status reports it after writeClip returns.
    if (r != KOVAMXF_ERR_PARAM) return KOVAMXF_ERR_INTERNAL;  // scheme 1 takes type 8 only
    return kovamxf_put_clip_metadata(file, 8, xml, uint32_t(std::strlen(xml)));
  });
  ASSERT_EQ(clip.status, 0);
  // Built with an explicit length, since the key ends in zero bytes that would otherwise be cut
  // off.
  const std::string key("\x06\x0e\x2b\x34\x01\x01\x01\x05\x03\x01\x02\x20\x01\x00\x00\x00", 16);
  size_t at = clip.bytes.find(key);
  ASSERT_NE(at, std::string::npos);
  // A four-byte length field: 0x83 announces three more bytes, and 0xc8 is 200. The set thus
  // declares the full reserve and not the 19 bytes of the document, and the value starts 20 bytes
  // after the key's first byte.
  EXPECT_EQ(clip.bytes.substr(at + 16, 4), std::string("\x83\x00\x00\xc8", 4));
  std::string value = clip.bytes.substr(at + 20, 200);
  EXPECT_EQ(value.substr(0, 19), "<clip reel=\"A002\"/>");
  EXPECT_EQ(value.find_first_not_of('\0', 19), std::string::npos);
  // The key must not occur a second time, so the later document took the place of the earlier one
  // and was not added beside it.
  EXPECT_EQ(clip.bytes.find(key, at + 1), std::string::npos);
  MemoryFile memory(clip.bytes, true);
  OpenClip open(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  EXPECT_TRUE(open.get());
}

}  // namespace MxfWriterTests
