// Whole-file reading and DPX decoding, timed beside plain read(), memcpy and
// ImageMagick's MagickCore reading the same frame.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <magick/MagickCore.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/DefaultDpxLuts.h"
#include "fileio/FileSystemUrl.h"
#include "fileio/ImgReadOpDpx.h"
#include "fileio/SingleReadFileAccessor.h"
#include "metadata/MetaDatumMap.h"
#include "support/fileio/DpxTestFiles.h"
#include "tobel/StandardMemAllocator.h"

namespace FileioBenchCases {

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;

std::string benchPath(const std::string& name) {
  static const std::filesystem::path dir = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "lumora-bench-fileio";
    std::filesystem::create_directories(path);
    return path;
  }();
  return (dir / name).string();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::string& plainFile() {
  static const std::string path = [] {
    const std::string name = benchPath("plain35.bin");
    writeBytes(name, std::string(35u << 20, 'x'));
    return name;
  }();
  return path;
}

// A 4096 x 2160 10-bit RGB frame of random codes, big-endian.
const std::string& dpxFrame() {
  static const std::string path = [] {
    DpxTestFiles::DpxLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    std::mt19937 random(7);
    std::vector<uint32_t> words(static_cast<size_t>(kWidth) * kHeight);
    for (uint32_t& word : words) word = DpxTestFiles::packed10(random() & 1023, random() & 1023, random() & 1023);
    layout.pixels = DpxTestFiles::words32(words, true);
    const std::string name = benchPath("frame4k.dpx");
    writeBytes(name, DpxTestFiles::buildDpx(layout));
    return name;
  }();
  return path;
}

void singleReadOpen(benchmark::State& state) {
  const std::string& path = plainFile();
  Kova::Memory::StandardMemAllocator allocator;
  FileSystemUrl fs;
  SingleReadFileAccessor accessor(&fs, allocator);
  for (auto _ : state) {
    ErrorValue result = accessor.open(path.c_str(), 0, 0777);
    if (result.isError) state.SkipWithError(result.message.c_str());
    benchmark::DoNotOptimize(accessor.getData());
    accessor.close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(35u << 20));
}

void readWhole(const std::string& path, char* buffer, size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// read() into one buffer that stays mapped from pass to pass.
void plainRead(benchmark::State& state) {
  std::vector<char> buffer(35u << 20);
  for (auto _ : state) {
    readWhole(plainFile(), buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}

// read() into a buffer allocated for each pass, as the accessor does for
// each file.
void plainReadFreshBuffer(benchmark::State& state) {
  const size_t size = 35u << 20;
  for (auto _ : state) {
    std::unique_ptr<char[]> buffer(new char[size]);
    readWhole(plainFile(), buffer.get(), size);
    benchmark::DoNotOptimize(buffer.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

// open, readFile (first decode), getImageInfo, readImageToImage (second decode).
void playerSequence(benchmark::State& state) {
  const std::string& path = dpxFrame();
  Tobel::img<unsigned short> image;
  for (auto _ : state) {
    MetaDatumMap meta;
    ErrorValue result = DpxTestFiles::readLikePlayer(path, image, meta);
    if (result.isError) state.SkipWithError(result.message.c_str());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void readImageToImageAlone(benchmark::State& state) {
  Kova::Trelo::ImgReadOpDpx reader(dpxFrame());
  MetaDatumMap meta;
  ErrorValue result = reader.open();
  if (!result.isError) result = reader.readFile(meta, false);
  if (result.isError) state.SkipWithError(result.message.c_str());
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> image(3, kHeight, kWidth, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  // One untimed pass maps the destination's pages, as a player's pooled image has them.
  if (!result.isError) result = reader.readImageToImage(meta, image);
  for (auto _ : state) {
    result = reader.readImageToImage(meta, image);
    if (result.isError) state.SkipWithError(result.message.c_str());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The 53 MB a decode writes (three 16-bit planes), copied.
void memcpyFrame(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 3 * 2;
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void magickCoreRead(benchmark::State& state) {
  MagickCoreGenesis(nullptr, MagickFalse);
  ImageInfo* info = AcquireImageInfo();
  std::strncpy(info->filename, dpxFrame().c_str(), MaxTextExtent - 1);
  ExceptionInfo* exception = AcquireExceptionInfo();
  for (auto _ : state) {
    Image* image = ReadImage(info, exception);
    if (image == nullptr) state.SkipWithError("MagickCore could not read the frame");
    else DestroyImage(image);
  }
  DestroyExceptionInfo(exception);
  DestroyImageInfo(info);
  MagickCoreTerminus();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void buildDefaultLuts(benchmark::State& state) {
  for (auto _ : state) {
    Kova::Trelo::DefaultDpxLuts luts;
    benchmark::DoNotOptimize(luts.lut(0, 16));
  }
}

}  // namespace

BENCHMARK(singleReadOpen)->Name("SingleReadFileAccessor::open/35MB")->Unit(benchmark::kMillisecond);
BENCHMARK(plainRead)->Name("read()/35MB")->Unit(benchmark::kMillisecond);
BENCHMARK(plainReadFreshBuffer)->Name("read()/35MB/freshBuffer")->Unit(benchmark::kMillisecond);
BENCHMARK(playerSequence)->Name("DPX/playerSequence/4096x2160x10bit")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(readImageToImageAlone)
    ->Name("DPX/readImageToImage/4096x2160x10bit")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(memcpyFrame)->Name("memcpy/53MB")->Unit(benchmark::kMillisecond);
BENCHMARK(magickCoreRead)->Name("MagickCore/ReadImage/4096x2160x10bit")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(buildDefaultLuts)->Name("DefaultDpxLuts/build")->Unit(benchmark::kMillisecond);

}  // namespace FileioBenchCases
