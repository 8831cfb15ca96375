// Opening a long clip and locating and reading large frames, each against
// the plain reads they stand on.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "clips/mxf/kovamxf.h"

// The environment the spawned tools inherit.
extern char** environ;

namespace KovaMxfBenchCases {

namespace {

// Writes a clip with the test tree's generator into the temporary folder.
std::string generate(const std::string& name, const std::string& json) {
  std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string config = folder + "/lumora-bench-" + name + ".json";
  std::string clip = folder + "/lumora-bench-" + name + ".mxf";
  std::string manifest = folder + "/lumora-bench-" + name + ".txt";
  // The temporary stream closes at the end of the statement, so the whole configuration is on disk
  // before the generator starts.
  std::ofstream(config) << json;
  std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfgen.py";
  std::vector<std::string> words = {LUMORA_PYTHON, script, config, clip, manifest};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  // posix_spawn does not search PATH, so the interpreter must be given as a path. A failed spawn,
  // a failed wait, a death by signal and a nonzero exit code all end in the exception.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("could not generate " + clip);
  // Only the generator needs these two files; the clip stays because the caller opens it by path.
  unlink(config.c_str());
  unlink(manifest.c_str());
  return clip;
}

struct Range {
  int64_t position;
  uint64_t size;
};

// A file read with pread; every range asked is kept so that it can be
// replayed as plain reads.
struct FdFile {
  // Opened and closed by the benchmark, not by this struct.
  int fd = -1;
  // Counts the bytes actually read, while ranges keeps the sizes asked for.
  uint64_t bytes = 0;
  std::vector<Range> ranges;
  bool record = false;
  // Static so that it fits the C callback type; the object comes back through user. A short count
  // or -1 from pread is handed to the library unchanged.
  static int64_t read(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                      uint64_t size, void* user) {
    auto* self = static_cast<FdFile*>(user);
    int64_t at = position->position;
    // A negative position counts from the end of the file: -100 in a file of 1000 bytes becomes
    // 900. Moving the descriptor's offset with lseek does no harm, as pread ignores it.
    if (position->negative) at += lseek(self->fd, 0, SEEK_END);
    ssize_t got = pread(self->fd, buffer->data + offset, size, at);
    if (got > 0) self->bytes += uint64_t(got);
    if (self->record) self->ranges.push_back({at, size});
    return got;
  }
  // The library gets a pointer to this object, so it must stay in place and outlive any clip
  // opened with these callbacks.
  kovamxf_callbacks_t callbacks() {
    kovamxf_callbacks_t c{};
    c.read = &FdFile::read;
    c.user = this;
    return c;
  }
};

// Returns the seconds taken to read the ranges in their recorded order. The buffer grows to the
// largest range and keeps that size, so later replays with it do not pay for allocation.
double replay(int fd, const std::vector<Range>& ranges, std::vector<char>& buffer) {
  auto start = std::chrono::steady_clock::now();
  for (const Range& r : ranges) {
    if (buffer.size() < r.size) buffer.resize(r.size);
    if (pread(fd, buffer.data(), r.size, r.position) < 0) throw std::runtime_error("pread failed");
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OpenLongProResClip(benchmark::State& state) {
  // Static because the benchmark library may call this function several times while it settles the
  // iteration count; the 10,000-frame clip is generated once.
  static const std::string path = generate(
      "open", R"({"frames": 10000, "channels": 2, "frames_per_partition": 120, "index_duration": 120,
                  "picture_size": 200, "rate": [24000, 1001]})");
  FdFile file;
  file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  kovamxf_set_log(0, [](const char*, int) {});
  kovamxf_callbacks_t callbacks = file.callbacks();
  // One open recorded to learn the ranges it reads.
  file.record = true;
  int32_t status = 0;
  kovamxf_close(kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED, &status));
  // Recording stops here so that the timed opens do not append to the list. The byte count is
  // copied below because the callback goes on adding to it.
  file.record = false;
  std::vector<Range> ranges = file.ranges;
  uint64_t bytes_per_open = file.bytes;
  double ours = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    kovamxf_file_t* clip = kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED, &status);
    // Summed separately so that ours covers opening without closing; the time the benchmark itself
    // reports includes both.
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!clip) state.SkipWithError("open failed");
    kovamxf_close(clip);
  }
  std::vector<char> buffer;
  double plain = 0;
  // One replay per iteration, so both totals cover the same number of opens and can be divided
  // directly.
  for (int64_t i = 0; i < state.iterations(); ++i) plain += replay(file.fd, ranges, buffer);
  state.counters["bytes_read"] = double(bytes_per_open);
  state.counters["reads"] = double(ranges.size());
  // For example, 0.03 s over 10 iterations gives 3 ms per open.
  state.counters["ms_per_open"] = ours * 1000 / double(state.iterations());
  // A ratio of 1.5 means that opening takes half as long again as its bare reads.
  state.counters["ratio_to_pread"] = ours / plain;
  close(file.fd);
}
BENCHMARK(BM_OpenLongProResClip)->Unit(benchmark::kMillisecond);

void BM_FrameSpanAndRead4K(benchmark::State& state) {
  static const std::string path = generate(
      "frames", R"({"frames": 48, "channels": 2, "frames_per_partition": 24, "index_duration": 24,
                    "picture_size": 1200000})");
  FdFile file;
  file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  kovamxf_set_log(0, [](const char*, int) {});
  kovamxf_callbacks_t callbacks = file.callbacks();
  int32_t status = 0;
  kovamxf_file_t* clip = kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED, &status);
  uint64_t duration = 0;
  kovamxf_get_duration(clip, &duration);
  std::vector<Range> spans;
  // 2,097,152 bytes, enough for the 1,200,000-byte pictures asked for above. The loop reads
  // straight into it without checking the size, so larger pictures need a larger buffer.
  std::vector<char> buffer(2 << 20);
  uint64_t bytes = 0;
  double ours = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (uint64_t k = 0; k < duration; ++k) {
      uint64_t offset = 0, size = 0;
      kovamxf_get_video_frame_span(clip, k, &offset, &size);
      if (pread(file.fd, buffer.data(), size, int64_t(offset)) < 0) state.SkipWithError("read failed");
      // The first pass over the clip fills the list, one entry per frame; later passes find it
      // full and add nothing.
      if (spans.size() < duration) spans.push_back({int64_t(offset), size});
      bytes += size;
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double plain = 0;
  for (int64_t i = 0; i < state.iterations(); ++i) plain += replay(file.fd, spans, buffer);
  state.counters["MB_per_s"] = double(bytes) / ours / 1e6;
  state.counters["ratio_to_pread"] = ours / plain;
  // The clip goes first because its read callback uses the descriptor closed next.
  kovamxf_close(clip);
  close(file.fd);
}
BENCHMARK(BM_FrameSpanAndRead4K)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace KovaMxfBenchCases
