// ProRes decoding on 1 and 8 workers at 1080p and 4K, HQ 4:2:2 and 4:4:4:4
// with alpha, of a test pattern and of the same pattern under film grain,
// beside ffmpeg decoding the same frames. ffmpeg is timed by its own
// -benchmark clock, which covers opening the decoder and the frames, and
// leaves out the process start and the probing of the input.
// Its plain decode (to the null muxer, no conversion) stands beside ours into
// the 16-bit Y'CbCr format nearest to its planes: 'v216' for 4:2:2, 'y416'
// for 4:4:4:4. The converting pairs time ffmpeg's decode and conversion.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProResBenchSupport.h"
#include "prores/ProResDecoder.h"

namespace ProResDecodeBenchCases {

namespace {

constexpr int kClipFrames = 24;
constexpr int kFfmpegLoops = 4;  // ffmpeg reads the clip this many times per run

struct Clip {
  std::string name;
  std::string movie;
  int width = 0;
  int height = 0;
  std::vector<std::vector<uint8_t>> frames;
};

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Film grain over the test pattern: new noise in every frame, as a camera's
// sensor gives, so that most coefficients of every block are coded.
const std::string kGrain = ",noise=alls=20:allf=t+u";

// Made once and kept in the temporary folder: the movie and each of its
// frames. grain: kGrain or empty.
Clip makeClip(const std::string& name, int width, int height, const std::vector<std::string>& encode,
              const std::string& grain = "") {
  Clip clip{name, benchFolder() + "/" + name + ".mov", width, height, {}};
  if (!std::filesystem::exists(clip.movie)) {
    std::vector<std::string> arguments = {
        "-f",        "lavfi",
        "-i",        "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=24" + grain,
        "-frames:v", std::to_string(kClipFrames)};
    arguments.insert(arguments.end(), encode.begin(), encode.end());
    arguments.push_back(clip.movie + ".part.mov");
    if (!ffmpeg(arguments)) return clip;
    std::filesystem::rename(clip.movie + ".part.mov", clip.movie);
  }
  const std::string pattern = benchFolder() + "/" + name + "-%02d.prores";
  auto framePath = [&](int i) {
    char path[4096];
    std::snprintf(path, sizeof path, pattern.c_str(), i);
    return std::string(path);
  };
  if (!std::filesystem::exists(framePath(kClipFrames)) &&
      !ffmpeg({"-i", clip.movie, "-c:v", "copy", "-f", "image2", "-start_number", "1", pattern}))
    return clip;
  for (int i = 1; i <= kClipFrames; ++i) clip.frames.push_back(readAll(framePath(i)));
  return clip;
}

const std::vector<std::string> kHq = {"-pix_fmt", "yuv422p10le", "-c:v", "prores_ks", "-profile:v", "3"};
const std::vector<std::string> k4444 = {
    "-vf",         "format=yuva444p10le,geq=lum=lum(X\\,Y):cb=cb(X\\,Y):cr=cr(X\\,Y):a=mod(X+Y\\,1024)",
    "-pix_fmt",    "yuva444p10le",
    "-c:v",        "prores_ks",
    "-profile:v",  "4",
    "-alpha_bits", "16"};

const Clip& hq1080() {
  static const Clip clip = makeClip("hq-1080", 1920, 1080, kHq);
  return clip;
}
const Clip& hq2160() {
  static const Clip clip = makeClip("hq-2160", 4096, 2160, kHq);
  return clip;
}
const Clip& alpha4444x1080() {
  static const Clip clip = makeClip("4444-1080", 1920, 1080, k4444);
  return clip;
}
const Clip& alpha4444x2160() {
  static const Clip clip = makeClip("4444-2160", 4096, 2160, k4444);
  return clip;
}
const Clip& grainHq1080() {
  static const Clip clip = makeClip("grain-hq-1080", 1920, 1080, kHq, kGrain);
  return clip;
}
const Clip& grainHq2160() {
  static const Clip clip = makeClip("grain-hq-2160", 4096, 2160, kHq, kGrain);
  return clip;
}
const Clip& grain4444x1080() {
  static const Clip clip = makeClip("grain-4444-1080", 1920, 1080, k4444, kGrain);
  return clip;
}
const Clip& grain4444x2160() {
  static const Clip clip = makeClip("grain-4444-2160", 4096, 2160, k4444, kGrain);
  return clip;
}

using ClipSource = const Clip& (*)();

// Seconds a frame on the clock and of processor time (user and system, all
// threads). On a shared machine the processor time of one worker is the
// steadier figure; the clock is what 8 workers are for.
struct FrameTimes {
  double wall = 0;
  double processor = 0;
};

// ffmpeg's times, by clip, output and thread count, for the comparisons
// printed beside our decodes.
std::map<std::string, FrameTimes>& ffmpegTimes() {
  static std::map<std::string, FrameTimes> times;
  return times;
}

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string pairKey(const Clip& clip, const std::string& output, int64_t threads) {
  return clip.name + "/" + output + "/" + std::to_string(threads);
}

// The seconds of the last "bench: utime=... stime=... rtime=..." line of a
// log: user and system time together, and the clock.
bool benchTimes(const std::string& log, double* processor, double* rtime) {
  std::istringstream lines(log);
  bool found = false;
  for (std::string line; std::getline(lines, line);) {
    double u = 0;
    double s = 0;
    double r = 0;
    const size_t at = line.find("bench: utime=");
    if (at != std::string::npos &&
        std::sscanf(line.c_str() + at, "bench: utime=%lfs stime=%lfs rtime=%lfs", &u, &s, &r) == 3) {
      *processor = u + s;
      *rtime = r;
      found = true;
    }
  }
  return found;
}

void decode(benchmark::State& state, ClipSource source, uint32_t format, const char* pairedOutput, int32_t downscale) {
  const Clip& clip = source();
  if (clip.frames.size() != size_t(kClipFrames)) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  const int32_t rowBytes = proResBytesPerRow(clip.width, format, downscale);
  const int32_t height = downscale == 0 ? clip.height : clip.height / 2;
  std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(height));
  ProResPixelBuffer buffer{pixels.data(), rowBytes, format, clip.width, height};
  ProResDecoderHandle decoder = proResOpenDecoder(int32_t(state.range(0)), nullptr);
  size_t next = 0;
  const auto start = std::chrono::steady_clock::now();
  const double processorStart = processorSeconds();
  for (auto _ : state) {
    const std::vector<uint8_t>& frame = clip.frames[next];
    next = (next + 1) % clip.frames.size();
    if (proResDecodeFrame(decoder, frame.data(), int32_t(frame.size()), &buffer, downscale, 0) <= 0)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  const double processor = processorSeconds() - processorStart;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  proResCloseDecoder(decoder);
  if (state.iterations() == 0) return;
  const FrameTimes ours{elapsed.count() / double(state.iterations()), processor / double(state.iterations())};
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = 1 / ours.wall;
  state.counters["cpu ms/frame"] = 1000 * ours.processor;
  // ffmpeg's time a frame over ours, above 1 when we are faster; there when
  // the ffmpeg case ran before this one.
  const auto peer = ffmpegTimes().find(pairKey(clip, pairedOutput, state.range(0)));
  if (peer == ffmpegTimes().end()) return;
  state.counters["x ffmpeg"] = peer->second.wall / ours.wall;
  state.counters["x ffmpeg cpu"] = peer->second.processor / ours.processor;
}

// One ffmpeg run an iteration over the clip read kFfmpegLoops times; the
// manual time is its -benchmark wall clock a frame.
void ffmpegDecode(benchmark::State& state, ClipSource source, const std::string& output,
                  const std::vector<std::string>& arguments) {
  const Clip& clip = source();
  if (clip.frames.size() != size_t(kClipFrames)) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  // Named after this process: the folder is shared with other benchmark runs.
  const std::string log = benchFolder() + "/ffmpeg-report-" + std::to_string(getpid()) + ".log";
  // The report carries the benchmark line whatever the console's verbosity.
  setenv("FFREPORT", ("file=" + log + ":level=32").c_str(), 1);
  const int frames = kClipFrames * kFfmpegLoops;
  double processorTotal = 0;
  double rtimeTotal = 0;
  for (auto _ : state) {
    std::vector<std::string> command = {
        "-benchmark", "-threads", std::to_string(state.range(0)), "-stream_loop", std::to_string(kFfmpegLoops - 1),
        "-i",         clip.movie};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::filesystem::remove(log);
    double processor = 0;
    double rtime = 0;
    bool timed = ffmpeg(command);
    if (timed) {
      const std::vector<uint8_t> report = readAll(log);
      timed = benchTimes(std::string(report.begin(), report.end()), &processor, &rtime);
    }
    if (!timed) {
      state.SkipWithError("ffmpeg failed or printed no benchmark line");
      break;
    }
    state.SetIterationTime(rtime / frames);
    processorTotal += processor;
    rtimeTotal += rtime;
  }
  unsetenv("FFREPORT");
  std::filesystem::remove(log);
  if (state.iterations() == 0 || rtimeTotal <= 0) return;
  const double iterations = double(state.iterations());
  const FrameTimes times{rtimeTotal / iterations / frames, processorTotal / iterations / frames};
  ffmpegTimes()[pairKey(clip, output, state.range(0))] = times;
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = frames * iterations / rtimeTotal;
  state.counters["cpu ms/frame"] = 1000 * times.processor;
}

}  // namespace

#define PRORES_PAIR(clip, ours, output, ...)                                                             \
  BENCHMARK_CAPTURE(ffmpegDecode, clip##_##output, clip, #output, std::vector<std::string>{__VA_ARGS__}) \
      ->Arg(1)                                                                                           \
      ->Arg(8)                                                                                           \
      ->Unit(benchmark::kMillisecond)                                                                    \
      ->UseManualTime()                                                                                  \
      ->Iterations(2);                                                                                   \
  BENCHMARK_CAPTURE(decode, clip##_##ours, clip, proResFourCC(#ours), #output, 0)                        \
      ->Arg(1)                                                                                           \
      ->Arg(8)                                                                                           \
      ->Unit(benchmark::kMillisecond)                                                                    \
      ->UseRealTime()

// Decode against decode.
PRORES_PAIR(hq1080, v216, planes, "-f", "null", "-");
PRORES_PAIR(hq2160, v216, planes, "-f", "null", "-");
PRORES_PAIR(alpha4444x1080, y416, planes, "-f", "null", "-");
PRORES_PAIR(alpha4444x2160, y416, planes, "-f", "null", "-");
PRORES_PAIR(grainHq1080, v216, planes, "-f", "null", "-");
PRORES_PAIR(grainHq2160, v216, planes, "-f", "null", "-");
PRORES_PAIR(grain4444x1080, y416, planes, "-f", "null", "-");
PRORES_PAIR(grain4444x2160, y416, planes, "-f", "null", "-");
BENCHMARK_CAPTURE(decode, hq1080_y416, hq1080, proResFourCC("y416"), "planes", 0)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(decode, hq2160_y416, hq2160, proResFourCC("y416"), "planes", 0)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Decode and convert against ffmpeg's decode and conversion.
PRORES_PAIR(hq2160, b64a, rgba64be, "-f", "rawvideo", "-pix_fmt", "rgba64be", "/dev/null");
PRORES_PAIR(alpha4444x2160, b64a, rgba64be, "-f", "rawvideo", "-pix_fmt", "rgba64be", "/dev/null");
PRORES_PAIR(hq2160, v210, v210, "-c:v", "v210", "-f", "null", "-");
PRORES_PAIR(hq2160, r4fl, ayuv64le, "-f", "rawvideo", "-pix_fmt", "ayuv64le", "/dev/null");
BENCHMARK_CAPTURE(ffmpegDecode, hq2160_uyvy422_half, hq2160, "uyvy422_half",
                  std::vector<std::string>{"-vf", "scale=iw/2:ih/2", "-f", "rawvideo", "-pix_fmt", "uyvy422",
                                           "/dev/null"})
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(decode, hq2160_2vuy_half, hq2160, proResFourCC("2vuy"), "uyvy422_half", 2)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

namespace {

// The floor: copying the bytes of a 4K frame of 8 ('b64a', 'y416': 70.8 MB)
// or 16 ('r4fl': 141.6 MB) bytes a pixel.
void BM_MemcpyFrame(benchmark::State& state) {
  const size_t bytes = size_t(4096) * 2160 * size_t(state.range(0));
  std::vector<uint8_t> from(bytes, 1);
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace

BENCHMARK(BM_MemcpyFrame)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace ProResDecodeBenchCases
