// Clips written with the RDD 18 metadata scheme: the clip's and the picture
// track's metadata sets in the header, one data element per content package,
// descriptive-metadata tracks per generation; read back by our reading side
// and by independent readers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClipFixture.h"
#include "ClipWriter.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace MxfRdd18WriterTests {

using namespace ClipTests;

namespace {

constexpr uint32_t kRdd18 = 0x08;

// A local item (two-byte tag and length) as the RDD 18 sets hold them.
std::string localItem(uint16_t tag, const std::string& value) {
  std::string out;
  out += char(tag >> 8);
  out += char(tag & 0xff);
  out += char(value.size() >> 8);
  out += char(value.size() & 0xff);
  return out + value;
}

// Clip items 9-12 and track items 13-16, then per-frame items 20-22.
const std::map<int, std::string>& clipItems() {
  static const std::map<int, std::string> items = {
      {9, localItem(0x8101, "camera unit of the clip")},
      {10, localItem(0x8102, "lens unit of the clip")},
      {11, "acquisition bytes"},
      {12, localItem(0x8103, "raw")},
      {13, localItem(0x8101, "camera unit of the track")},
      {14, localItem(0x8102, "lens of the track")},
      {15, "track acquisition"},
      {16, localItem(0x8104, "tail")},
  };
  return items;
}

const std::map<int, std::string>& frameItems() {
  static const std::map<int, std::string> items = {
      {20, std::string(24, 'C')}, {21, std::string(16, 'L')}, {22, std::string(12, 'U')}};
  return items;
}

std::vector<uint32_t> reserves() {
  std::vector<uint32_t> r(23, 0);
  for (const auto& [type, value] : clipItems()) r[type] = uint32_t(value.size()) + 8;
  for (const auto& [type, value] : frameItems()) r[type] = uint32_t(value.size());
  return r;
}

// Puts every clip item before the start; the frame items go into the
// template and so into every content package.
int32_t putItems(kovamxf_file_t* file, bool started) {
  if (started) return 0;
  for (const auto& [type, value] : clipItems())
    if (int32_t r = kovamxf_put_clip_metadata(file, type, value.data(), uint32_t(value.size()))) return r;
  for (const auto& [type, value] : frameItems())
    if (int32_t r = kovamxf_put_frame_metadata(file, uint32_t(type), value.data(), uint32_t(value.size()))) return r;
  return 0;
}

std::vector<FrameEssence> essence(const WriterConfig& c, const std::vector<std::string>& pictures) {
  std::vector<FrameEssence> frames;
  auto sound = soundFrames(c, uint32_t(pictures.size()));
  for (size_t k = 0; k < pictures.size(); ++k) frames.push_back({pictures[k], sound[k], {}});
  return frames;
}

std::vector<std::string> pictures(const WriterConfig& c, size_t count) {
  if (c.video == KOVAMXF_VIDEO_KOVARAW) return rawBayerFrames(c, uint32_t(count));
  static const std::vector<std::string> prores = ffmpegFrames("prores", 320, 240, 6);
  std::vector<std::string> out;
  for (size_t k = 0; k < count; ++k) out.push_back(prores[k % prores.size()]);
  return out;
}

WriterConfig rdd18Config(int video, uint32_t channels, uint32_t flags = 0) {
  WriterConfig c;
  c.video = video;
  c.channels = channels;
  c.user_flags = kRdd18 | flags;
  c.reserves = reserves();
  if (video == KOVAMXF_VIDEO_KOVARAW) c.width = 64, c.height = 32, c.depth = 16;
  return c;
}

std::string walkFaults(const std::string& path, uint32_t kag, size_t frames, std::string* summary = nullptr) {
  std::string out;
  int status = TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                       std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfwalk.py", path,
                                       std::to_string(kag), std::to_string(frames)},
                                      &out);
  if (summary) *summary = out.substr(out.rfind("frames"));
  return status == 0 ? std::string() : out;
}

std::string run(const std::vector<std::string>& args) {
  std::string out;
  TestSupport::runProgram(args, &out);
  return out;
}

std::string bytesAt(const uint8_t* p, int32_t length) {
  return length < 0 ? std::string() : std::string(reinterpret_cast<const char*>(p), size_t(length));
}

// The acquisition set's value as stored: its identifier item, then the bytes.
std::string udam(uint8_t last, const std::string& bytes) {
  const char label[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d, 0x0e, 0x17, 0x04, 0x04, 0x02, 0x03, 0x01,
                          char(last)};
  return localItem(0xE000, std::string(label, 16)) + bytes;
}

// Our reading side finds the picture and sound of every frame, the clip and
// track metadata and each frame's data element with this generation's UID.
void expectReadsBack(const std::string& bytes, const WrittenClip& clip, const WriterConfig& c,
                     const std::vector<FrameEssence>& frames) {
  MemoryFile memory(bytes, true);
  // Raw clips open only when their maker metadata is found.
  OpenClip open(memory, c.video == KOVAMXF_VIDEO_KOVARAW ? 0 : KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(open.get()) << "status " << open.status;
  uint64_t duration = 0;
  ASSERT_EQ(kovamxf_get_duration(open.get(), &duration), 0);
  EXPECT_EQ(duration, frames.size());
  ASSERT_EQ(kovamxf_read_kova_metadata_new(open.get()), 0);
  const uint8_t* p = nullptr;
  for (int slot : {9, 10}) EXPECT_EQ(bytesAt(p, kovamxf_get_clip_metadata_ref(open.get(), slot, &p)), clipItems().at(slot));
  EXPECT_EQ(bytesAt(p, kovamxf_get_clip_metadata_ref(open.get(), 11, &p)), udam(1, clipItems().at(11)));
  for (int slot : {13, 14})
    EXPECT_EQ(bytesAt(p, kovamxf_get_track_metadata_ref(open.get(), slot, 0, &p)), clipItems().at(slot));
  EXPECT_EQ(bytesAt(p, kovamxf_get_track_metadata_ref(open.get(), 15, 0, &p)), udam(1, clipItems().at(15)));
  const uint8_t* generation = nullptr;
  ASSERT_EQ(kovamxf_find_generation_uid_by_index(open.get(), &generation, nullptr, 0), 0);
  for (uint64_t k = 0; k < frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(open.get(), k, &offset, &size), 0);
    EXPECT_EQ(offset, clip.picture_offsets[k]);
    EXPECT_EQ(readSpan(bytes, offset, size), frames[k].picture);
    for (uint32_t ch = 0; ch < c.channels; ++ch) {
      ASSERT_EQ(kovamxf_get_audio_frame_span(open.get(), k, ch, &offset, &size), 0);
      EXPECT_EQ(readSpan(bytes, offset, size), frames[k].sound[ch]) << "channel " << ch;
    }
    std::string package = bytes.substr(clip.frame_offsets[k]);
    kovamxf_cp_descriptor_t descriptor{};
    descriptor.cp.data = reinterpret_cast<uint8_t*>(package.data());
    ASSERT_EQ(kovamxf_get_cp_data(open.get(), k, &descriptor), 0);
    ASSERT_TRUE(descriptor.data.data);
    EXPECT_EQ(std::memcmp(descriptor.data.data + 40, generation, 16), 0);
    EXPECT_EQ(bytesAt(p, kovamxf_dynmeta_ref_from_cp(open.get(), &descriptor, 20, &p)), frameItems().at(20));
    EXPECT_EQ(bytesAt(p, kovamxf_dynmeta_ref_from_cp(open.get(), &descriptor, 21, &p)), frameItems().at(21));
    EXPECT_EQ(bytesAt(p, kovamxf_dynmeta_ref_from_cp(open.get(), &descriptor, 22, &p)), udam(3, frameItems().at(22)));
  }
}

}  // namespace

// ProRes and raw Bayer clips through both clients: our reader gets back
// every frame and item, the walker finds no fault (every strong reference
// names a set), ffprobe's packets and ffmpeg's hashes match for ProRes.
TEST(MxfRdd18Writer, ClipsReadBack) {
  struct Case {
    const char* name;
    int video;
    uint32_t channels;
    uint32_t flags;
    bool async;
  } cases[] = {
      {"prores two channels", KOVAMXF_VIDEO_PRORES, 2, 0, false},
      {"prores silent async", KOVAMXF_VIDEO_PRORES, 0, 0, true},
      {"raw two channels", KOVAMXF_VIDEO_KOVARAW, 2, 0, false},
      {"raw silent async", KOVAMXF_VIDEO_KOVARAW, 0, 0, true},
      {"raw index in the header", KOVAMXF_VIDEO_KOVARAW, 2, 0x01, false},
  };
  for (const Case& rc : cases) {
    SCOPED_TRACE(rc.name);
    WriterConfig c = rdd18Config(rc.video, rc.channels, rc.flags);
    auto frames = essence(c, pictures(c, 6));
    TestSupport::TemporaryFolder folder("lumora-rdd18");
    std::string path = folder.file("clip.mxf");
    std::unique_ptr<WriteClient> client;
    if (rc.async)
      client = std::make_unique<MemoryClient>();
    else
      client = std::make_unique<FileClient>(path);
    WrittenClip clip = writeClip(c, frames, *client, 90000, -1, putItems);
    ASSERT_EQ(clip.status, 0);
    ASSERT_EQ(clip.final_size, clip.bytes.size());
    if (rc.async) TestSupport::writeFile(path, clip.bytes);
    expectReadsBack(clip.bytes, clip, c, frames);
    EXPECT_EQ(walkFaults(path, c.kag, frames.size()), "");
    if (rc.video != KOVAMXF_VIDEO_PRORES) continue;
    std::string packets = run({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pos,size",
                               "-of", "csv=p=0", path});
    std::istringstream lines(packets);
    std::string line;
    size_t k = 0;
    for (; std::getline(lines, line) && k < frames.size(); ++k)
      EXPECT_EQ(line, std::to_string(frames[k].picture.size()) + "," + std::to_string(clip.picture_items[k]));
    EXPECT_EQ(k, frames.size());
    std::vector<std::string> hashes = framemd5Hashes(path);
    ASSERT_EQ(hashes.size(), frames.size());
    for (k = 0; k < frames.size(); ++k) EXPECT_EQ(hashes[k], md5Hex(frames[k].picture)) << "frame " << k;
  }
}

// MediaInfo, exiftool and GStreamer accept a clip with the data track and
// the descriptive-metadata track.
TEST(MxfRdd18Writer, IndependentReadersAcceptTheClip) {
  WriterConfig c = rdd18Config(KOVAMXF_VIDEO_PRORES, 2);
  c.rate[0] = 30000;
  c.rate[1] = 1001;
  auto frames = essence(c, pictures(c, 30));
  TestSupport::TemporaryFolder folder("lumora-rdd18i");
  std::string path = folder.file("clip.mxf");
  FileClient client(path);
  WrittenClip clip = writeClip(c, frames, client, 108000, -1, putItems);
  ASSERT_EQ(clip.status, 0);
  std::string general = run({"mediainfo", "--Inform=General;%Format_Profile%|%Encoded_Application_CompanyName%", path});
  EXPECT_EQ(general, "OP-1a|KOVA Cinéma\n");
  std::string video = run({"mediainfo", "--Inform=Video;%Format_Profile%|%Width%|%FrameRate%|%FrameCount%", path});
  EXPECT_EQ(video, "422 HQ|320|29.970|30\n");
  std::string audio = run({"mediainfo", "--Inform=Audio;%SamplingRate%/", path});
  EXPECT_EQ(audio, "48000/48000/\n");
  std::string exif = run({"exiftool", "-v3", "-u", path});
  EXPECT_EQ(exif.find("Warning"), std::string::npos);
  std::string caps;
  std::vector<std::string> pipeline = {"gst-launch-1.0", "-v", "filesrc", "location=" + path, "!", "mxfdemux",
                                       "name=d"};
  // One branch a stream the demuxer exposes: the picture and two channels.
  for (int pad = 0; pad < 3; ++pad) pipeline.insert(pipeline.end(), {"d.", "!", "queue", "!", "fakesink"});
  TestSupport::runProgram(pipeline, &caps);
  EXPECT_NE(caps.find("video/x-prores, variant=(string)hq, framerate=(fraction)30000/1001"), std::string::npos)
      << caps.substr(0, 2000);
}

// An interrupted recording with data elements is recovered, closed and
// reopens with its frames and items.
TEST(MxfRdd18Writer, InterruptedRecordingIsRecovered) {
  for (int video : {KOVAMXF_VIDEO_PRORES, KOVAMXF_VIDEO_KOVARAW}) {
    SCOPED_TRACE(video);
    WriterConfig c = rdd18Config(video, 2);
    auto frames = essence(c, pictures(c, 20));
    TestSupport::TemporaryFolder folder("lumora-rdd18r");
    std::string path = folder.file("clip.mxf");
    WrittenClip clip;
    {
      FileClient client(path);
      clip = writeClip(c, frames, client, 90000, int64_t(frames.size()), putItems);
      ASSERT_EQ(clip.status, 0);
    }
    FileClient client(path, true);
    kovamxf_callbacks_t callbacks = client.callbacks;
    int32_t status = 0;
    kovamxf_file_t* file =
        kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED | KOVAMXF_OPEN_ALLOW_RECOVERY, &status);
    ASSERT_TRUE(file);
    EXPECT_EQ(status, KOVAMXF_RECOVERY_NEEDED);
    kovamxf_recovery_record_t record{};
    ASSERT_EQ(kovamxf_attempt_recovery(file, &record), 0);
    EXPECT_EQ(record.frame_count, frames.size());
    uint64_t size = 0;
    EXPECT_EQ(kovamxf_recover_finalize_clip(file, &size), 0);
    client.drain(file, false);
    kovamxf_close(file);
    std::string bytes = TestSupport::readFile(path);
    EXPECT_EQ(size, bytes.size());
    expectReadsBack(bytes, clip, c, frames);
    EXPECT_EQ(walkFaults(path, c.kag, frames.size()), "");
  }
}

namespace {

const std::string kGrownCamera = localItem(0x8101, "camera unit, grown");
const std::string kShrunkTrack = localItem(0x8101, "cam");

// Before the start every item; after the last frame the clip's camera unit
// grows and the track's shrinks, both within their reserves.
int32_t putThenResize(kovamxf_file_t* file, bool started) {
  if (!started) return putItems(file, false);
  if (int32_t r = kovamxf_put_clip_metadata(file, 9, kGrownCamera.data(), uint32_t(kGrownCamera.size()))) return r;
  return kovamxf_put_clip_metadata(file, 13, kShrunkTrack.data(), uint32_t(kShrunkTrack.size()));
}

}  // namespace

// Items replaced by values of another size move the items behind them; the
// final header holds the last values, the others unchanged.
TEST(MxfRdd18Writer, ResizedItemsMoveTheOthers) {
  WriterConfig c = rdd18Config(KOVAMXF_VIDEO_PRORES, 0);
  ASSERT_LE(kGrownCamera.size(), c.reserves[9]);
  auto frames = essence(c, pictures(c, 3));
  TestSupport::TemporaryFolder folder("lumora-rdd18m");
  std::string path = folder.file("clip.mxf");
  FileClient client(path);
  WrittenClip clip = writeClip(c, frames, client, 90000, -1, putThenResize);
  ASSERT_EQ(clip.status, 0);
  EXPECT_EQ(walkFaults(path, c.kag, frames.size()), "");
  MemoryFile memory(clip.bytes, true);
  OpenClip open(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(open.get());
  ASSERT_EQ(kovamxf_read_kova_metadata_new(open.get()), 0);
  const uint8_t* p = nullptr;
  EXPECT_EQ(bytesAt(p, kovamxf_get_clip_metadata_ref(open.get(), 9, &p)), kGrownCamera);
  EXPECT_EQ(bytesAt(p, kovamxf_get_clip_metadata_ref(open.get(), 10, &p)), clipItems().at(10));
  EXPECT_EQ(bytesAt(p, kovamxf_get_clip_metadata_ref(open.get(), 11, &p)), udam(1, clipItems().at(11)));
  EXPECT_EQ(bytesAt(p, kovamxf_get_track_metadata_ref(open.get(), 13, 0, &p)), kShrunkTrack);
  EXPECT_EQ(bytesAt(p, kovamxf_get_track_metadata_ref(open.get(), 14, 0, &p)), clipItems().at(14));
  EXPECT_EQ(bytesAt(p, kovamxf_get_track_metadata_ref(open.get(), 15, 0, &p)), udam(1, clipItems().at(15)));
}

// A clip re-wrapped from an earlier one has a descriptive-metadata track per
// generation; the earlier generation's framework is there to be referenced.
TEST(MxfRdd18Writer, AdoptedGenerationsGetTracks) {
  MemoryFile source(makeClip(R"({"frames": 2, "channels": 0, "generations": 2})"), true);
  OpenClip earlier(source, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(earlier.get());
  WriterConfig c = rdd18Config(KOVAMXF_VIDEO_PRORES, 0);
  auto frames = essence(c, pictures(c, 3));
  TestSupport::TemporaryFolder folder("lumora-rdd18g");
  std::string path = folder.file("clip.mxf");
  FileClient client(path);
  WrittenClip clip = writeClip(c, frames, client, 90000, -1, putItems,
                               [](kovamxf_builder_t* b, void* read) {
                                 return kovamxfb_adopt_metadata_history(b, static_cast<kovamxf_file_t*>(read));
                               },
                               earlier.get());
  ASSERT_EQ(clip.status, 0);
  EXPECT_EQ(walkFaults(path, c.kag, frames.size()), "");
  MemoryFile memory(clip.bytes, true);
  OpenClip open(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_TRUE(open.get());
  uint32_t count = 0;
  ASSERT_EQ(kovamxf_get_number_of_identifications(open.get(), &count), 0);
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(kovamxf_read_kova_metadata_new(open.get()), 0);
  const uint8_t* p = nullptr;
  EXPECT_EQ(bytesAt(p, kovamxf_get_clip_metadata_ref(open.get(), 9, &p)), clipItems().at(9));
  // Static Track key: one for each of the three generations.
  const std::string static_track("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x3a\x00", 16);
  size_t tracks = 0;
  size_t header_end = clip.bytes.find(std::string("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x03", 14));
  for (size_t at = clip.bytes.find(static_track); at < header_end; at = clip.bytes.find(static_track, at + 1)) ++tracks;
  EXPECT_EQ(tracks, 3u);
}

// The clip metadata of the RDD 18 scheme: which types a file takes, the
// size limits of its two-byte items, and a refused put keeping the earlier
// value.
TEST(MxfRdd18Writer, ClipMetadataPutRefusals) {
  WriterConfig c = rdd18Config(KOVAMXF_VIDEO_PRORES, 0);
  c.reserves[9] = 70000;
  c.reserves[11] = 70000;
  MemoryClient client;
  kovamxf_builder_t* builder = makeBuilder(c, client);
  std::vector<uint8_t> umid = testUmid(3);
  int32_t status = 0;
  kovamxf_file_t* file = kovamxf_file_create(builder, umid.data(), &status);
  kovamxf_builder_destroy(builder);
  ASSERT_TRUE(file) << status;
  std::string big(70000, 'x');
  struct Case {
    int type;
    uint32_t size;
    int32_t result;
  } cases[] = {
      {0, 16, KOVAMXF_ERR_PARAM},        // a maker item of the other scheme
      {8, 16, KOVAMXF_ERR_PARAM},        // the XML document
      {17, 16, KOVAMXF_ERR_PARAM},       // per-frame types are not clip items
      {9, 65535, 0},                     // the largest two-byte item
      {9, 65536, KOVAMXF_ERR_PARAM},     // one byte more
      {11, 65515, 0},                    // room for the identifier item
      {11, 65516, KOVAMXF_ERR_PARAM},
      {10, 40, KOVAMXF_ERR_PARAM},       // over its reserve
      {12, 12, 0},
  };
  for (const Case& pc : cases) {
    SCOPED_TRACE(pc.type);
    EXPECT_EQ(kovamxf_put_clip_metadata(file, pc.type, big.data(), pc.size), pc.result);
  }
  kovamxf_close(file);
}

}  // namespace MxfRdd18WriterTests
