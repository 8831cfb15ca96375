#pragma once
// Clips written by the MXF library's writer through two test clients: a
// file client (pwrite, ftruncate) and a memory client whose writes are done
// by a second thread, so that every -16 resumption of the writer runs.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clips/mxf/kovamxf.h"

namespace ClipTests {

// What a test clip holds.
struct WriterConfig {
  int video = KOVAMXF_VIDEO_PRORES;
  uint32_t rate[2] = {24, 1};
  uint32_t channels = 0;
  uint32_t bits = 24;
  uint32_t width = 320, height = 240;
  uint32_t depth = 10;
  uint32_t kag = 512;
  uint32_t frame_alignment = 512;
  uint32_t min_io = 1;
  uint32_t user_flags = 0;
  uint32_t partition_duration = 0;
  uint32_t drop_frame = 0;
  const uint8_t* coding_label = nullptr;  // ProRes profile; 422 HQ when null
  std::vector<uint32_t> reserves;        // metadata reserves by type
  std::string company = "KOVA Cinéma";
  std::string product = "Lumora Recorder";
};

// One frame's essence.
struct FrameEssence {
  std::string picture;
  std::vector<std::string> sound;  // per channel
  std::string metadata;            // per-frame metadata for slot A (type 17), empty for none
};

// A write client; `bytes` holds the file once the clip is closed.
class WriteClient {
 public:
  virtual ~WriteClient() = default;
  kovamxf_callbacks_t callbacks{};
  // Gives every completed write back to the library; with `wait` blocks
  // until at least one write has completed when any is outstanding.
  virtual void drain(kovamxf_file_t* file, bool wait) = 0;
  // Writes a frame's bytes at a file position.
  virtual void writeFrame(uint64_t position, const uint8_t* data, uint64_t size) = 0;
  virtual std::string bytes() = 0;
  uint64_t resizes = 0;
};

// Writes through pwrite into a file; notices are given at once.
class FileClient : public WriteClient {
 public:
  // Creates the file, or opens it as it is with keep.
  explicit FileClient(const std::string& path, bool keep = false);
  ~FileClient() override;
  void drain(kovamxf_file_t* file, bool wait) override;
  void writeFrame(uint64_t position, const uint8_t* data, uint64_t size) override;
  std::string bytes() override;
  // Grants no more than this size (0: no limit); with refuse, asking for
  // more fails.
  uint64_t limit = 0;
  bool refuse = false;
  // Writes from this many bytes on stop short (0: never).
  uint64_t short_from = 0;

 private:
  static int64_t write(kovamxf_media_buffer_t*, uint64_t, const kovamxf_position_t*, uint64_t, void*,
                       kovamxf_media_buffer_t*);
  static int64_t read(kovamxf_media_buffer_t*, uint64_t, const kovamxf_position_t*, uint64_t, void*);
  static int64_t resize(uint64_t size, void* user);
  int fd = -1;
  std::string path;
  std::vector<kovamxf_media_buffer_t*> done;
};

// Keeps the file in memory; a second thread copies the bytes of every write
// and reports it done, but only once the recorder waits for it, so the
// writer meets busy buffers wherever it can.
class MemoryClient : public WriteClient {
 public:
  MemoryClient();
  ~MemoryClient() override;
  void drain(kovamxf_file_t* file, bool wait) override;
  void writeFrame(uint64_t position, const uint8_t* data, uint64_t size) override;
  std::string bytes() override;

 private:
  struct Job {
    const uint8_t* data;
    uint64_t position;
    uint64_t size;
    kovamxf_media_buffer_t* token;
  };
  static int64_t write(kovamxf_media_buffer_t*, uint64_t, const kovamxf_position_t*, uint64_t, void*,
                       kovamxf_media_buffer_t*);
  static int64_t resize(uint64_t size, void* user);
  void run();
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> jobs;
  std::vector<kovamxf_media_buffer_t*> completed;
  uint64_t outstanding = 0;
  uint64_t allowed = 0;  // queued writes the worker may do now
  std::string file;
  bool stopping = false;
  std::thread worker;
};

// A clip written frame by frame; the status codes of every step are kept.
struct WrittenClip {
  std::vector<uint64_t> picture_offsets;  // file offsets of the picture essence
  std::vector<uint64_t> picture_items;    // file offsets of the picture items' keys
  std::vector<uint64_t> frame_offsets;    // content package offsets
  std::vector<std::vector<uint64_t>> sound_offsets;
  uint64_t final_size = 0;
  int32_t status = 0;
  uint32_t busy_returns = 0;  // -16 answers the writer gave
  std::string bytes;
};

kovamxf_builder_t* makeBuilder(const WriterConfig& config, WriteClient& client);
// The samples of one channel in frame k at the clip's rates.
uint32_t samplesInFrame(const WriterConfig& config, uint64_t k);
// Raw Bayer frames of the configured size and depth, made by Python.
std::vector<std::string> rawBayerFrames(const WriterConfig& config, uint32_t count);
// Per frame, one string a channel: a sine tone per channel made by Python,
// cut into the frames' sample counts at the clip's rates.
std::vector<std::vector<std::string>> soundFrames(const WriterConfig& config, uint32_t frames);
// A UMID with the SMPTE header the writer asks for.
std::vector<uint8_t> testUmid(uint8_t seed);

// A builder step run before the file is created (adopting a history).
using BuilderHook = int32_t (*)(kovamxf_builder_t* builder, void* context);

// Called on the new handle before the clip starts and after its frames.
using ClipHook = int32_t (*)(kovamxf_file_t* file, bool started);

// Writes every frame and finalizes the clip unless `stop_after` frames are
// written first (an interrupted recording).
WrittenClip writeClip(const WriterConfig& config, const std::vector<FrameEssence>& frames, WriteClient& client,
                      uint64_t start_timecode = 90000, int64_t stop_after = -1, ClipHook hook = nullptr,
                      BuilderHook prepare = nullptr, void* context = nullptr);

// ProRes (profile 3 = 422 HQ, 4 = 4444) or MPEG-2 frames ffmpeg encodes from
// its test source, one packet a frame.
std::vector<std::string> ffmpegFrames(const std::string& codec, uint32_t width, uint32_t height, uint32_t count,
                                      const std::string& rate = "24");

}  // namespace ClipTests
