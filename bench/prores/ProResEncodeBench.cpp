// 4K ProRes encoding on 1 and 8 workers, beside ffmpeg's prores_ks encoding
// the same picture from raw planes at the same frame size, and the cost of
// fitting a frame to a target against a fixed quantiser.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProResBenchSupport.h"
#include "prores/ProResEncoder.h"

namespace ProResEncodeBenchCases {

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;
constexpr int kLoops = 3;  // ffmpeg encodes the picture this many times more per run

// One test picture in two forms: a file path for ffmpeg and bytes in memory for our encoder.
// picture stays empty when ffmpeg could not make either file, and encode and ourFrameSize check
// for that.
struct Source {
  std::string planes;  // raw planes for prores_ks
  std::string planeFormat;
  std::vector<uint8_t> picture;  // the same picture in our source layout
  uint32_t format;
  int32_t rowBytes;
};

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// testsrc2 rendered once into both the raw planes and our layout.
Source makeSource(const std::string& name, const std::string& planeFormat, const std::vector<std::string>& layout,
                  uint32_t format, int32_t rowBytes) {
  Source source{benchFolder() + "/" + name + ".planes", planeFormat, {}, format, rowBytes};
  const std::string picture = benchFolder() + "/" + name + ".picture";
  const std::vector<std::string> input = {"-f", "lavfi", "-i",
                                          "testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                              ":rate=1",
                                          "-frames:v", "1"};
  // Writes to a ".part" name and renames at the end, so an interrupted run cannot leave half a
  // file that later passes for a finished one.
  auto make = [&](const std::string& path, std::vector<std::string> output) {
    // A file is reused by its name alone: after a change of size or pattern, the old file has to
    // be deleted or the name changed.
    if (std::filesystem::exists(path)) return true;
    std::vector<std::string> arguments = input;
    arguments.insert(arguments.end(), output.begin(), output.end());
    arguments.push_back(path + ".part");
    if (!ffmpeg(arguments)) return false;
    std::filesystem::rename(path + ".part", path);
    return true;
  };
  if (!make(source.planes, {"-pix_fmt", planeFormat, "-f", "rawvideo"})) return source;
  std::vector<std::string> output = layout;
  // The format must be named, because ffmpeg cannot tell it from the ".part" ending.
  output.insert(output.end(), {"-f", "rawvideo"});
  if (make(picture, output)) source.picture = readAll(picture);
  return source;
}

const Source& v210Source() {
  // v210 rows are padded to blocks of 48 pixels in 128 bytes: (4096 + 47) / 48 = 86 blocks, or
  // 11008 bytes a row. The static is filled on first use, so a run that filters these cases out
  // makes no files.
  static const Source source = makeSource("enc-v210", "yuv422p10le", {"-c:v", "v210"}, proResFourCC("v210"),
                                          (kWidth + 47) / 48 * 128);
  return source;
}

const Source& y416Source() {
  // Four 16-bit samples a pixel are 8 bytes, so a row is 32768 bytes.
  static const Source source =
      makeSource("enc-y416", "yuva444p10le", {"-pix_fmt", "ayuv64le"}, proResFourCC("y416"), kWidth * 8);
  return source;
}

// ok stays false when the picture was missing; frameSize means nothing then.
struct Run {
  int32_t frameSize = 0;
  bool ok = false;
};

// Encodes the picture once per iteration; the last frame's size is kept.
Run encode(benchmark::State& state, const Source& source, ProResEncodeParams params) {
  Run run;
  // Also turns away a short file, since the encoder is given only a pointer and a row size. For
  // v210 the bytes must number 11008 x 2160 = 23,777,280.
  if (source.picture.size() != size_t(source.rowBytes) * kHeight) {
    state.SkipWithError("ffmpeg could not make the picture");
    return run;
  }
  ProResEncoder encoder;
  proResEncoderCreate(&encoder, int32_t(state.range(0)), nullptr);
  // 64 MiB, allocated outside the timed loop; the size still fits the int32_t the encoder takes.
  std::vector<uint8_t> out(size_t(64) << 20);
  const ProResEncodeSource picture{source.picture.data(), source.rowBytes, source.format, kWidth, kHeight, 0, nullptr};
  for (auto _ : state) {
    if (proResEncodeFrame(&encoder, &picture, &params, out.data(), int32_t(out.size()), &run.frameSize, nullptr) != 0)
      state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(out.data());
  }
  proResEncoderDestroy(&encoder);
  run.ok = true;
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["MB/frame"] = double(run.frameSize) / 1e6;
  return run;
}

// The callers pair chroma 2 without alpha with the v210 source, and chroma 3 with alpha with the
// y416 source. Fields not set here are zero, rateControl among them, which is what the
// fixed-quantiser cases run with.
ProResEncodeParams params(int32_t chroma, bool alpha) {
  ProResEncodeParams p{};
  p.quantIndex = 4;
  p.profile = 1;
  p.chromaFormat = chroma;
  p.colourPrimaries = p.transferCharacteristic = p.matrixCoefficients = 1;
  p.encodeAlpha = alpha ? 1 : 0;
  return p;
}

// The size our fixed-quantiser frame has, found once with 8 workers.
int32_t ourFrameSize(const Source& source, const ProResEncodeParams& p) {
  // Zero makes ffmpegEncode report that there is no picture.
  if (source.picture.empty()) return 0;
  ProResEncoder encoder;
  proResEncoderCreate(&encoder, 8, nullptr);
  std::vector<uint8_t> out(size_t(64) << 20);
  const ProResEncodeSource picture{source.picture.data(), source.rowBytes, source.format, kWidth, kHeight, 0, nullptr};
  int32_t size = 0;
  proResEncodeFrame(&encoder, &picture, &p, out.data(), int32_t(out.size()), &size, nullptr);
  proResEncoderDestroy(&encoder);
  return size;
}

// Wall time of one ffmpeg run encoding the planes kLoops + 1 times, per frame,
// with prores_ks at about our frame size.
void ffmpegEncode(benchmark::State& state, const Source& source, const ProResEncodeParams& p,
                  const std::vector<std::string>& profile) {
  static const int32_t macroblocks = (kWidth / 16) * (kHeight / 16);
  // Turns our frame size into bits a macroblock, so both encoders aim at like sizes. With 256 x
  // 135 = 34560 macroblocks, a frame of 4,320,000 bytes gives 1000. The cap of 8192 is the most
  // that prores_ks accepts.
  const int32_t bitsPerMb = std::min(8192, int32_t(int64_t(ourFrameSize(source, p)) * 8 / macroblocks));
  if (bitsPerMb <= 0) {
    state.SkipWithError("no picture");
    return;
  }
  for (auto _ : state) {
    // Raw planes carry no header, so format, pixel layout and size must all stand before -i, where
    // ffmpeg applies them to the input.
    std::vector<std::string> arguments = {"-threads", std::to_string(state.range(0)), "-stream_loop",
                                          std::to_string(kLoops), "-f", "rawvideo", "-pix_fmt", source.planeFormat,
                                          "-s", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i",
                                          source.planes, "-c:v", "prores_ks", "-bits_per_mb",
                                          std::to_string(bitsPerMb)};
    arguments.insert(arguments.end(), profile.begin(), profile.end());
    arguments.insert(arguments.end(), {"-f", "null", "/dev/null"});
    // The clock covers the whole process, its start included; encoding several frames in a run
    // spreads that cost.
    const auto start = std::chrono::steady_clock::now();
    if (!ffmpeg(arguments)) state.SkipWithError("ffmpeg failed");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // -stream_loop counts repeats after the first reading, so a run encodes 4 frames: 2 seconds
    // become 0.5 a frame.
    state.SetIterationTime(elapsed.count() / (kLoops + 1));
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EncodeV210Profile1(benchmark::State& state) { encode(state, v210Source(), params(2, false)); }
void BM_FfmpegProresKsHq(benchmark::State& state) {
  ffmpegEncode(state, v210Source(), params(2, false), {"-profile:v", "3"});
}
void BM_EncodeY416Alpha16Profile1(benchmark::State& state) { encode(state, y416Source(), params(3, true)); }
void BM_FfmpegProresKs4444Alpha16(benchmark::State& state) {
  ffmpegEncode(state, y416Source(), params(3, true), {"-profile:v", "4", "-alpha_bits", "16"});
}
// The measuring passes of the rate control: a target of 60% of the fixed-quantiser frame.
void BM_EncodeV210RateControl(benchmark::State& state) {
  // Static, so the extra encode that finds the size is done once and serves both worker counts.
  static const int32_t fixedSize = ourFrameSize(v210Source(), params(2, false));
  ProResEncodeParams p = params(2, false);
  p.rateControl = 4;
  // Dividing first keeps the product small, at the price of a few bytes: 1,234,567 gives 123,456 x
  // 6 = 740,736.
  p.targetBytes = fixedSize / 10 * 6;
  const Run run = encode(state, v210Source(), p);
  // 1.0 means the last frame met the target exactly; above 1 it came out too large.
  if (run.ok) state.counters["of target"] = double(run.frameSize) / p.targetBytes;
}

}  // namespace

// Real time, because the encoding work may run on worker threads that the calling thread's
// processor time would not show.
BENCHMARK(BM_EncodeV210Profile1)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
// Manual time takes the per-frame figure set in the loop. The count is fixed at 2, as each
// iteration starts a whole ffmpeg process.
BENCHMARK(BM_FfmpegProresKsHq)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_EncodeY416Alpha16Profile1)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegProresKs4444Alpha16)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_EncodeV210RateControl)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace ProResEncodeBenchCases
