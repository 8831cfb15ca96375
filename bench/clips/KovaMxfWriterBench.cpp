// The clip writer's hot paths: per-frame structures and frame bookkeeping
// beside a memcpy of the same bytes, writing 4K ProRes-sized frames to a file
// beside write() of the same bytes, and finalizing a 100,000-frame clip.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clips/mxf/KovaMxfBuilder.h"
#include "clips/mxf/kovamxf.h"

namespace KovaMxfWriterBenchCases {

namespace {

constexpr uint32_t k4kProResFrame = 1500000;  // about 4K ProRes 422 HQ at 24 fps

// Takes every write at once; with a descriptor the bytes go to the file.
struct Sink {
  // Negative means that the bytes are dropped and just their count is reported.
  int fd = -1;
  // Buffers whose write is finished but not yet reported to the library; drain() empties the list.
  std::vector<kovamxf_media_buffer_t*> done;
};

// Finishes the write at once but only queues the token. The library hears of it from drain(),
// after the call that issued the write has returned. A null token is not queued.
int64_t sinkWrite(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position, uint64_t size,
                  void* user, kovamxf_media_buffer_t* token) {
  auto* sink = static_cast<Sink*>(user);
  if (token) sink->done.push_back(token);
  if (sink->fd < 0) return int64_t(size);
  return ::pwrite(sink->fd, buffer->data + offset, size, off_t(position->position));
}

// Without a descriptor there is nothing to resize, so the new size is simply accepted; a failed
// ftruncate is reported as -1.
int64_t sinkResize(uint64_t size, void* user) {
  auto* sink = static_cast<Sink*>(user);
  if (sink->fd >= 0 && ::ftruncate(sink->fd, off_t(size)) != 0) return -1;
  return int64_t(size);
}

void quiet(const char*, int) {}

// Sixteen bytes of 0x33 with a counter copied over the first four, so identifiers differ between
// calls and repeat from run to run. The counter is not atomic, so calls must come from one thread.
void counterUuid(uint8_t* uuid) {
  static uint32_t n = 0;
  std::memset(uuid, 0x33, 16);
  ++n;
  std::memcpy(uuid, &n, 4);
}

// With rdd18 every frame gets a data element with per-frame metadata sets.
kovamxf_file_t* proresClip(Sink& sink, uint32_t channels, bool rdd18 = false) {
  static const uint8_t kHq[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                  0x04, 0x01, 0x02, 0x02, 0x03, 0x06, 0x04, 0x00};
  static const uint8_t k709[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                   0x04, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00};
  kovamxf_set_log(0, quiet);
  kovamxf_builder_t* b = kovamxf_builder_create();
  kovamxfb_essence_types(b, KOVAMXF_VIDEO_PRORES, channels ? KOVAMXF_AUDIO_AES3 : KOVAMXF_AUDIO_NONE);
  if (rdd18) {
    kovamxfb_set_user_flags(b, 0x08);
    kovamxfb_metadata_reserve(b, 20, 256);
    kovamxfb_metadata_reserve(b, 21, 64);
    kovamxfb_metadata_reserve(b, 22, 128);
  }
  kovamxfb_alignment_sizes(b, 512, 4096);
  kovamxfb_creator_cstr(b, "KOVA", "bench", "1", nullptr, nullptr);
  kovamxfb_framerate(b, 24, 1, 0, 0);
  if (channels) kovamxfb_audio_params(b, channels, 48000, 24);
  kovamxfb_video_container_res(b, 4096, 2160);
  kovamxfb_video_display_res(b, 4096, 2160);
  kovamxfb_video_bit_depth(b, 10);
  // The 9 goes into the upper 32 bits and the 16 into the lower, giving 0x0000000900000010.
  kovamxfb_video_aspect_ratio(b, uint64_t(9) << 32 | 16);
  kovamxfb_video_encoder_alignment(b, 1, 1);
  kovamxfb_video_scanning_direction(b, 0);
  // In bits per second: 1,500,000 bytes * 8 * 24 frames = 288,000,000.
  kovamxfb_average_rate(b, uint64_t(k4kProResFrame) * 8 * 24);
  kovamxfb_set_picture_coding_label(b, kHq);
  kovamxfb_set_transfer_characteristic_label(b, k709);
  kovamxfb_set_color_primaries_label(b, k709);
  kovamxfb_set_coding_equations_label(b, k709);
  kovamxf_callbacks_t callbacks{};
  callbacks.write = sinkWrite;
  callbacks.resize = sinkResize;
  callbacks.get_uuid = counterUuid;
  callbacks.user = &sink;
  kovamxfb_callbacks(b, &callbacks);
  uint8_t umid[32] = {};
  kovamxf_get_umid_header(umid);
  int32_t status = 0;
  kovamxf_file_t* file = kovamxf_file_create(b, umid, &status);
  // The builder is released before the result is checked, so it is freed on both outcomes.
  kovamxf_builder_destroy(b);
  if (!file || kovamxf_start_clip(file, 0) != 0) std::abort();
  return file;
}

// Call it after a library call that may have issued writes. The notification must not lead back
// into sinkWrite, because adding to the list would invalidate this loop.
void drain(Sink& sink, kovamxf_file_t* file) {
  for (kovamxf_media_buffer_t* token : sink.done) kovamxf_notify_write_done(file, token);
  sink.done.clear();
}

// Everything but the essence of one frame, and its index entry.
void addFrame(kovamxf_file_t* file, Sink& sink, uint8_t* buffer, uint32_t picture, uint32_t samples,
              uint64_t* position, kovamxf_cp_descriptor_t* frame) {
  *frame = kovamxf_cp_descriptor_t{};
  // The descriptor was cleared just above, so nothing carries over from the previous frame when
  // the caller reuses it.
  frame->cp.data = buffer;
  frame->picture_length = picture;
  frame->flags = 0x80;
  kovamxf_add_cp_structures(file, frame, samples, nullptr, nullptr, nullptr);
  int32_t r = kovamxf_add_frame(file, frame, position);
  // Busy is answered by reporting the finished writes, which lets the library reuse those buffers,
  // and then trying once more; any error left after that ends the program.
  if (r == KOVAMXF_ERR_BUSY) {
    drain(sink, file);
    r = kovamxf_add_frame(file, frame, position);
  }
  if (r) std::abort();
  // Also done on success, so finished buffers do not pile up from frame to frame.
  drain(sink, file);
}

// Argument 1 adds a data element: its template and this generation's UID.
void BM_AddCpStructures(benchmark::State& state) {
  Sink sink;
  kovamxf_file_t* file = proresClip(sink, 2, state.range(0) != 0);
  // 65,536 bytes beyond the picture leave room for the structures that are placed in the same
  // buffer.
  std::vector<uint8_t> buffer(k4kProResFrame + 65536);
  kovamxf_cp_descriptor_t frame{};
  uint64_t position = 0;
  for (auto _ : state) {
    // 2000 samples is one frame of sound: 48,000 per second / 24 frames.
    addFrame(file, sink, buffer.data(), k4kProResFrame, 2000, &position, &frame);
    benchmark::DoNotOptimize(position);
  }
  kovamxf_close(file);
}
BENCHMARK(BM_AddCpStructures)->ArgName("dataElement")->Arg(0)->Arg(1);

// The bytes the writer puts around a frame's essence, copied with memcpy.
void BM_MemcpyCpStructures(benchmark::State& state) {
  std::vector<uint8_t> from(4096, 1), to(4096);
  for (auto _ : state) {
    // 537 bytes here and 80 below, 617 per iteration. The second copy starts at 1024, so the two
    // do not overlap.
    std::memcpy(to.data(), from.data(), 512 + 25);  // header part, picture key and length
    std::memcpy(to.data() + 1024, from.data(), 2 * 20 + 2 * 20);  // sound keys and fillers
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_MemcpyCpStructures);

// All the file benchmarks share this one name. Each truncates it on opening and unlinks it at the
// end, so they must not run at the same time.
std::string scratchPath() {
  return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/lumora-bench-writer.mxf";
}

void BM_WriteProResFramesToFile(benchmark::State& state) {
  Sink sink;
  sink.fd = ::open(scratchPath().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  kovamxf_file_t* file = proresClip(sink, 2);
  std::vector<uint8_t> buffer(k4kProResFrame + 65536, 0x5a);
  kovamxf_cp_descriptor_t frame{};
  uint64_t position = 0;
  for (auto _ : state) {
    addFrame(file, sink, buffer.data(), k4kProResFrame, 2000, &position, &frame);
    // Must follow addFrame, which sets both the frame's position and its total length. The sink
    // writes what the library issues itself; the frame is written here.
    if (::pwrite(sink.fd, buffer.data(), frame.total_length, off_t(position)) != ssize_t(frame.total_length))
      std::abort();
  }
  // Counts picture bytes without the padding, as the two plain-write cases below do, so the three
  // rates can be compared.
  state.SetBytesProcessed(int64_t(state.iterations()) * k4kProResFrame);
  // Closed before the descriptor, which the write callbacks still refer to.
  kovamxf_close(file);
  ::close(sink.fd);
  ::unlink(scratchPath().c_str());
}
BENCHMARK(BM_WriteProResFramesToFile)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
  int fd = ::open(scratchPath().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // 1,504,096 bytes: the picture and 4096 bytes standing in for what the writer puts around it.
  std::vector<uint8_t> buffer(k4kProResFrame + 4096, 0x5a);
  for (auto _ : state)
    if (::write(fd, buffer.data(), buffer.size()) != ssize_t(buffer.size())) std::abort();
  state.SetBytesProcessed(int64_t(state.iterations()) * k4kProResFrame);
  ::close(fd);
  ::unlink(scratchPath().c_str());
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(60);

// The writer grows the file ahead of the frames; the same into a file made
// long first.
void BM_PlainPwriteIntoGrownFile(benchmark::State& state) {
  int fd = ::open(scratchPath().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // 250 frames make 376,024,000 bytes. The 60 iterations fill 90,245,760 of them, so no write
  // extends the file; more than 250 iterations would.
  if (::ftruncate(fd, off_t(250) * (k4kProResFrame + 4096)) != 0) std::abort();
  std::vector<uint8_t> buffer(k4kProResFrame + 4096, 0x5a);
  off_t at = 0;
  for (auto _ : state) {
    if (::pwrite(fd, buffer.data(), buffer.size(), at) != ssize_t(buffer.size())) std::abort();
    at += off_t(buffer.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * k4kProResFrame);
  ::close(fd);
  ::unlink(scratchPath().c_str());
}
BENCHMARK(BM_PlainPwriteIntoGrownFile)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_Finalize100kFrames(benchmark::State& state) {
  // Every frame reuses this buffer. The sink has no descriptor, so no picture data is stored.
  std::vector<uint8_t> buffer(65536);
  for (auto _ : state) {
    state.PauseTiming();
    Sink sink;
    kovamxf_file_t* file = proresClip(sink, 0);
    kovamxf_cp_descriptor_t frame{};
    uint64_t position = 0;
    // Runs with the clock stopped. The clip has no sound, hence zero samples, and the pictures are
    // small because the frame count is what matters here.
    for (int k = 0; k < 100000; ++k) addFrame(file, sink, buffer.data(), 1000, 0, &position, &frame);
    state.ResumeTiming();
    uint64_t size = 0;
    int32_t r = kovamxf_finalize_clip(file, &size);
    // Finalizing may need several rounds, each going on after the finished writes are reported.
    // The clock keeps running, so the time includes those drains.
    while (r == KOVAMXF_ERR_BUSY) {
      drain(sink, file);
      r = kovamxf_finalize_clip(file, &size);
    }
    if (r) std::abort();
    // Stops the clock again so that closing the file and freeing its memory are not counted.
    state.PauseTiming();
    drain(sink, file);
    kovamxf_close(file);
    state.ResumeTiming();
  }
}
// The count is fixed because each iteration first adds 100,000 untimed frames; letting the library
// search for a count would repeat that setup many times.
BENCHMARK(BM_Finalize100kFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace KovaMxfWriterBenchCases
