/*
 * Times the writing of one large image to disk, each write operation set against a more direct
 * route to the same format. A single synthetic 16-bit image, built on first use, feeds all the
 * benchmarks here. Each prepares its input before the timed loop, writes the same path again in
 * every iteration and removes the file at the end. The DPX pair attaches the same user data
 * record, so that its cost falls on both sides.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <random>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/CDPX.h"
#include "fileio/VendiImgWriteOpDpx.h"
#include "fileio/VendiImgWriteOpJpeg.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDatumMap.h"
#include "metadata/RawConverterSettings.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace SnapshotWriteBenchCases {

// A 4096 x 2160 viewer snapshot: DPX through the write operation (with and
// without the raw-metadata chunks) beside CDPX writing it directly, and JPEG
// at quality 100 beside libjpeg-turbo compressing the same 8-bit buffer.
namespace {

constexpr int kWidth = 4096, kHeight = 2160;

const Tobel::img<unsigned short>& snapshot() {
  // Declared before the image, so at exit it is destroyed after it and is still there for whatever
  // the image needs from it.
  static Kova::Memory::StandardMemAllocator allocator;
  static const Tobel::img<unsigned short> image = [] {
    Tobel::img<unsigned short> made(3, kHeight, kWidth, Tobel::Alignment(), allocator);
    std::mt19937 random(30);
    // A diagonal ramp, shifted per channel, with noise in the low 8 bits. Channel 1, row 2, column
    // 3 gives 48 + 14 + 4000 = 4062 plus 0 to 255. The mask wraps large sums: column 4095 of row 0
    // in channel 0 starts at 65520, and noise of 255 turns it into 239.
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          made[c].line(y)[x] = static_cast<unsigned short>((x * 16 + y * 7 + c * 4000 + (random() & 255)) & 0xFFFF);
    return made;
  }();
  return image;
}

// The process id in the name keeps two runs at the same time from writing over each other's files.
std::string outputPath(const char* name) { return std::string("/tmp/lumora-bench-") + std::to_string(getpid()) + name; }

void BM_DpxSnapshotOperation(benchmark::State& state) {
  const bool raw = state.range(0) != 0;
  // Takes the address of the static snapshot, which outlives the operation. The operation is set
  // up once, so the loop times write() alone.
  Tobel::VendiImgWriteOpDpx op(&snapshot());
  op.setBitDepth(10);
  op.setConversion(6, nullptr, nullptr, nullptr, nullptr);
  const std::vector<uint8_t> record(232, 1);
  op.setUserDataChunk("KOVA.KORINMETADATA", record.data(), record.size());
  // Argument 1 adds the two metadata objects; with 0 the operation never gets a setMetaData call.
  if (raw) {
    auto header = boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>(new KovaRawMeta::KovaFileHeaderV3);
    std::memset(header->bytes, 0xFF, sizeof header->bytes);
    auto settings = boost::shared_ptr<KovaRawMeta::RawConverterSettings>(new KovaRawMeta::RawConverterSettings);
    settings->enableLook();
    settings->setColorProcessingVersion(5.0);
    // A camera's own settings: the colour core refuses an exposure index of
    // 0 and a CDL of zeros, and the snapshot would not be written at all.
    settings->setExposureIndex(800);
    settings->setCdlSlope(1, 1, 1);
    settings->setCdlPower(1, 1, 1);
    settings->setCdlSaturation(1);
    MetaDatumMap meta;
    meta.set("KovaFileHeaderV3", header);
    meta.set("RawConverterSettings", settings);
    op.setMetaData(meta);
  }
  const std::string path = outputPath("-op.dpx");
  for (auto _ : state)
    if (op.write(path).isError) state.SkipWithError("write failed");
  std::remove(path.c_str());
}
// Wall time, so that waiting for the disk or for other threads counts as well, which the main
// thread's CPU time would leave out.
BENCHMARK(BM_DpxSnapshotOperation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DpxSnapshotCdpx(benchmark::State& state) {
  // Kept in named variables for the whole loop, because the writer is handed only the raw pointers
  // from get().
  const auto r = snapshot()[0].getLinePointers(), g = snapshot()[1].getLinePointers(),
             b = snapshot()[2].getLinePointers();
  const std::vector<uint8_t> record(232, 1);
  const std::string path = outputPath("-cdpx.dpx");
  for (auto _ : state) {
    CDPX dpx;
    dpx.Open(nullptr, path, "wb");
    dpx.addUserDataChunk("KOVA.KORINMETADATA", record.data(), record.size());
    // The order matters: Close is reached only if the write gave no error, and a failure of either
    // one marks the run.
    if (dpx.WriteDPX10BitRGB(r.get(), g.get(), b.get(), kHeight, kWidth, 1, 102).isError || dpx.Close().isError)
      state.SkipWithError("write failed");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_DpxSnapshotCdpx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegSnapshotOperation(benchmark::State& state) {
  Tobel::VendiImgWriteOpJpeg op(&snapshot());
  const std::string path = outputPath("-op.jpg");
  for (auto _ : state)
    if (op.write(path).isError) state.SkipWithError("write failed");
  std::remove(path.c_str());
}
BENCHMARK(BM_JpegSnapshotOperation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegLibjpegDirect(benchmark::State& state) {
  // Interleaved 8-bit RGB, filled before the loop, so this reduction is not timed. The shift keeps
  // the high byte: 4062 becomes 15. Channel 1 of row 2, column 3 lands at 3 * (8192 + 3) + 1 =
  // 24586.
  std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) rgb[3 * (size_t{kWidth} * y + x) + c] = snapshot()[c].line(y)[x] >> 8;
  const std::string path = outputPath("-direct.jpg");
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which can already report
    // errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that has to be set first. It also resets quality and sampling, so
    // both of those are changed only after this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, FALSE);
    // Argument 1: every component at full resolution, as the snapshot writer
    // samples from quality 90 on, so both do the same work.
    if (state.range(0) != 0) {
      for (int component = 0; component < info.num_components; ++component) {
        info.comp_info[component].h_samp_factor = 1;
        info.comp_info[component].v_samp_factor = 1;
      }
    }
    jpeg_start_compress(&info, TRUE);
    // The library advances next_scanline as it accepts rows, and that is what ends this loop.
    while (info.next_scanline < info.image_height) {
      // Row 2 starts at byte 2 * 4096 * 3 = 24576. The cast keeps the offset in size_t.
      JSAMPROW row = rgb.data() + size_t{info.next_scanline} * kWidth * 3;
      jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out the remaining compressed data, so it has to come before the file is closed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
  }
  std::remove(path.c_str());
}
// Argument 0 keeps libjpeg's default sampling, which stores colour at half resolution in both
// directions and so leaves less to compress.
BENCHMARK(BM_JpegLibjpegDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace SnapshotWriteBenchCases
