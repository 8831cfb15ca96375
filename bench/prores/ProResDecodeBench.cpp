// 4K ProRes decoding on 1 and 8 workers, beside ffmpeg decoding the same
// frames and beside a plain copy of the bytes written.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProResBenchSupport.h"
#include "prores/ProResDecoder.h"

namespace ProResDecodeBenchCases {

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;
constexpr int kClipFrames = 4;

struct Clip {
  std::string movie;
  std::vector<uint8_t> frame;
};

// Made once and kept in the temporary folder: a clip of a few frames and its first frame.
Clip makeClip(const std::string& name, const std::vector<std::string>& encode) {
  Clip clip{benchFolder() + "/" + name + ".mov", {}};
  const std::string frame = benchFolder() + "/" + name + ".prores";
  if (!std::filesystem::exists(clip.movie)) {
    std::vector<std::string> arguments = {"-f", "lavfi", "-i",
                                          "testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                              ":rate=" + std::to_string(kClipFrames),
                                          "-frames:v", std::to_string(kClipFrames)};
    arguments.insert(arguments.end(), encode.begin(), encode.end());
    arguments.push_back(clip.movie + ".part.mov");
    if (!ffmpeg(arguments)) return clip;
    std::filesystem::rename(clip.movie + ".part.mov", clip.movie);
  }
  if (!std::filesystem::exists(frame) &&
      !ffmpeg({"-i", clip.movie, "-frames:v", "1", "-c:v", "copy", "-f", "image2", "-update", "1", frame}))
    return clip;
  std::ifstream in(frame, std::ios::binary);
  clip.frame.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return clip;
}

const Clip& hq422() {
  static const Clip clip = makeClip("hq422", {"-pix_fmt", "yuv422p10le", "-c:v", "prores_ks", "-profile:v", "3"});
  return clip;
}

const Clip& xq4444() {
  static const Clip clip = makeClip(
      "xq4444", {"-vf", "format=yuva444p10le,geq=lum=lum(X\\,Y):cb=cb(X\\,Y):cr=cr(X\\,Y):a=mod(X+Y\\,1024)",
                 "-pix_fmt", "yuva444p10le", "-c:v", "prores_ks", "-profile:v", "5", "-alpha_bits", "16"});
  return clip;
}

void decode(benchmark::State& state, const Clip& clip, uint32_t format, int32_t downscale = 0) {
  if (clip.frame.empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  const int32_t rowBytes = proResBytesPerRow(kWidth, format, downscale);
  const int32_t height = downscale == 0 ? kHeight : kHeight / 2;
  std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(height));
  ProResPixelBuffer buffer{pixels.data(), rowBytes, format, kWidth, height};
  ProResDecoderHandle decoder = proResOpenDecoder(int32_t(state.range(0)), nullptr);
  for (auto _ : state) {
    const int32_t status =
        proResDecodeFrame(decoder, clip.frame.data(), int32_t(clip.frame.size()), &buffer, downscale, 0);
    if (status <= 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  proResCloseDecoder(decoder);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Wall time of one ffmpeg run over the whole clip, divided by its frames.
void ffmpegDecode(benchmark::State& state, const Clip& clip, const std::vector<std::string>& output) {
  if (clip.frame.empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  for (auto _ : state) {
    std::vector<std::string> arguments = {"-threads", std::to_string(state.range(0)), "-i", clip.movie};
    arguments.insert(arguments.end(), output.begin(), output.end());
    const auto start = std::chrono::steady_clock::now();
    if (!ffmpeg(arguments)) state.SkipWithError("ffmpeg failed");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count() / kClipFrames);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeHq422ToB64a(benchmark::State& state) { decode(state, hq422(), proResFourCC("b64a")); }
void BM_FfmpegHq422ToRgba64be(benchmark::State& state) {
  ffmpegDecode(state, hq422(), {"-f", "rawvideo", "-pix_fmt", "rgba64be", "/dev/null"});
}
void BM_DecodeXq4444AlphaToB64a(benchmark::State& state) { decode(state, xq4444(), proResFourCC("b64a")); }
void BM_FfmpegXq4444AlphaToRgba64be(benchmark::State& state) {
  ffmpegDecode(state, xq4444(), {"-f", "rawvideo", "-pix_fmt", "rgba64be", "/dev/null"});
}
void BM_DecodeHq422ToV210(benchmark::State& state) { decode(state, hq422(), proResFourCC("v210")); }
void BM_FfmpegHq422ToV210(benchmark::State& state) {
  ffmpegDecode(state, hq422(), {"-c:v", "v210", "-f", "null", "/dev/null"});
}

void BM_DecodeHq422ToY416(benchmark::State& state) { decode(state, hq422(), proResFourCC("y416")); }
void BM_DecodeHq422ToR4fl(benchmark::State& state) { decode(state, hq422(), proResFourCC("r4fl")); }
void BM_FfmpegHq422ToAyuv64le(benchmark::State& state) {
  ffmpegDecode(state, hq422(), {"-f", "rawvideo", "-pix_fmt", "ayuv64le", "/dev/null"});
}
void BM_DecodeHq422To2vuy(benchmark::State& state) { decode(state, hq422(), proResFourCC("2vuy")); }
void BM_DecodeHq422To2vuyHalf(benchmark::State& state) { decode(state, hq422(), proResFourCC("2vuy"), 2); }
void BM_FfmpegHq422ToUyvy422Half(benchmark::State& state) {
  ffmpegDecode(state, hq422(), {"-vf", "scale=iw/2:ih/2", "-f", "rawvideo", "-pix_fmt", "uyvy422", "/dev/null"});
}

// The floor: copying the bytes of a 4K frame of 8 ('b64a', 'y416': 70.8 MB)
// or 16 ('r4fl': 141.6 MB) bytes a pixel.
void BM_MemcpyFrame(benchmark::State& state) {
  const size_t bytes = size_t(kWidth) * kHeight * size_t(state.range(0));
  std::vector<uint8_t> from(bytes, 1);
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_DecodeHq422ToB64a)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegHq422ToRgba64be)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_DecodeXq4444AlphaToB64a)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegXq4444AlphaToRgba64be)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_DecodeHq422ToV210)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegHq422ToV210)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_DecodeHq422ToY416)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeHq422ToR4fl)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegHq422ToAyuv64le)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_DecodeHq422To2vuy)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeHq422To2vuyHalf)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegHq422ToUyvy422Half)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_MemcpyFrame)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace ProResDecodeBenchCases
