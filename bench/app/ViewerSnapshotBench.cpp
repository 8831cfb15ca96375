/*
 * Times the in-process DPX and JPEG snapshot writers against command-line programs that encode the
 * same synthetic picture. The first call to pixels() fills one image in memory and writes its
 * samples to two temporary input files, which later calls share. The in-process cases hand the
 * image straight to the writers, while the outside programs read the files and are timed by hand
 * through timeProgram. Each case overwrites a single output path and removes it after its loop;
 * the inputs go when the shared picture is destroyed at exit.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/viewer/ViewerSnapshots.h"
#include "base/ErrorValue.h"
#include "support/ExternalProgram.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace ViewerSnapshotBenchCases {

// A 3840 x 2160 viewer snapshot as the toolbar writes it (10-bit DPX with its
// record, JPEG at quality 100, each complete under its name only at the
// end) beside ImageMagick writing the same pixels as a 10-bit DPX and
// libjpeg-turbo's cjpeg at quality 100 on their 8-bit form.
namespace {

constexpr int kWidth = 3840, kHeight = 2160;

struct SnapshotPixels {
  SnapshotPixels() : image(3, kHeight, kWidth, Tobel::Alignment(64, 16, 0, 8, 1), allocator) {
    // The fixed seed gives the same noise in every run, so the encoders get the same picture to
    // compress each time.
    std::mt19937 random(44);
    std::vector<uint16_t> interleaved(size_t{kWidth} * kHeight * 3);
    std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    // One byte per sample follows the header: 3840 * 2160 * 3 = 24,883,200 bytes.
    ppm.reserve(ppm.size() + interleaved.size());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (int c = 0; c < 3; ++c) {
          // Two ramps, a step per channel and seven bits of noise. The mask wraps the largest
          // sums: 3839 * 15 + 2159 * 9 + 2 * 5000 + 127 = 87143 becomes 21607.
          const auto value = static_cast<uint16_t>((x * 15 + y * 9 + c * 5000 + (random() & 127)) & 0xFFFF);
          image[c].line(y)[x] = value;
          // Big-endian samples, as ImageMagick reads raw 16-bit RGB.
          interleaved[3 * (size_t{kWidth} * y + x) + c] = static_cast<uint16_t>(value << 8 | value >> 8);
          // The high byte serves as the 8-bit sample, so 0x1234 is stored as 0x12.
          ppm.push_back(static_cast<char>(value >> 8));
        }
      }
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before a
    // program opens the file.
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(interleaved.data()), static_cast<std::streamsize>(interleaved.size() * 2));
    std::ofstream(ppmPath, std::ios::binary).write(ppm.data(), static_cast<std::streamsize>(ppm.size()));
  }
  ~SnapshotPixels() {
    std::remove(raw.c_str());
    std::remove(ppmPath.c_str());
  }

  const std::string raw = "/tmp/lumora-snapshot-bench-" + std::to_string(getpid()) + ".rgb16";
  const std::string ppmPath = "/tmp/lumora-snapshot-bench-" + std::to_string(getpid()) + ".ppm";
  // Must stay declared above image: members are constructed in declaration order, and image takes
  // the allocator in its constructor.
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> image;
};

SnapshotPixels& pixels() {
  static SnapshotPixels made;
  return made;
}

std::string outputPath(const char* name) {
  return "/tmp/lumora-snapshot-bench-" + std::to_string(getpid()) + name;
}

// An outside program's wall time per run; the arguments name the input
// files, which exist before the first run.
void timeProgram(benchmark::State& state, const std::vector<std::string>& arguments, const std::string& output) {
  // The cases that call this are registered with UseManualTime, so the time reported is the one
  // set here. It includes starting the process and waiting for it to end.
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (TestSupport::runProgram(arguments) != 0) state.SkipWithError((arguments.front() + " failed").c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::remove(output.c_str());
}

void BM_SnapshotDpx(benchmark::State& state) {
  // Fetched before the loop so that building the picture on first use is not timed.
  const Tobel::img<unsigned short>& image = pixels().image;
  const std::string record = LMR::ViewerSnapshots::makeRecord("Look.kvl", "800", "5600", "LOOK");
  const std::string path = outputPath("-snapshot.dpx");
  for (auto _ : state) {
    try {
      LMR::ViewerSnapshots::writeDpx(image, path, record, LMR::ViewerSnapshots::Picture::CameraLog);
    } catch (const ErrorValue& error) {
      state.SkipWithError(error.message.c_str());
    }
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_SnapshotDpx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickDpx10(benchmark::State& state) {
  const std::string path = outputPath("-magick.dpx");
  // The raw file has no header, so the size and the first depth describe the input; the second
  // depth, placed after the input, applies to the DPX written.
  timeProgram(state,
              {"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-depth", "16",
               "rgb:" + pixels().raw, "-depth", "10", path},
              path);
}
BENCHMARK(BM_ImageMagickDpx10)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SnapshotJpeg(benchmark::State& state) {
  const Tobel::img<unsigned short>& image = pixels().image;
  const std::string path = outputPath("-snapshot.jpg");
  for (auto _ : state) {
    try {
      LMR::ViewerSnapshots::writeJpeg(image, path);
    } catch (const ErrorValue& error) {
      state.SkipWithError(error.message.c_str());
    }
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_SnapshotJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CjpegQuality100(benchmark::State& state) {
  const std::string path = outputPath("-cjpeg.jpg");
  timeProgram(state, {"cjpeg", "-quality", "100", "-outfile", path, pixels().ppmPath}, path);
}
BENCHMARK(BM_CjpegQuality100)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

}  // namespace ViewerSnapshotBenchCases
