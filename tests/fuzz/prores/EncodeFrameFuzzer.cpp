// Encodes fuzzed parameters, formats and small pictures into an output with
// a guard page after it; every success must decode with our decoder to its
// frame size. The first 24 bytes choose the parameters, the rest is pixels.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "prores/ProResDecoder.h"
#include "prores/ProResEncoder.h"

namespace {

constexpr uint32_t kFormats[] = {proResFourCC("2vuy"), proResFourCC("yuvs"), proResFourCC("v210"),
                                 proResFourCC("v216"), proResFourCC("r408"), proResFourCC("y408"),
                                 proResFourCC("v408"), proResFourCC("y416"), proResFourCC("r4fl"),
                                 32,                   proResFourCC("b64a"), proResFourCC("R10k"),
                                 proResFourCC("r210"), proResFourCC("n302"), proResFourCC("BGRA"),
                                 proResFourCC("l302")};
constexpr int32_t kMaxSide = 80;
constexpr size_t kPage = 4096;

// An output whose last byte is the last before an inaccessible page.
struct GuardedOutput {
  uint8_t* mapping = nullptr;
  size_t mapped = 0;
  uint8_t* start = nullptr;
  explicit GuardedOutput(size_t bytes) {
    // Rounds up to whole pages and adds the guard page: 5000 bytes take 8192 + 4096 = 12288.
    mapped = (bytes + kPage - 1) / kPage * kPage + kPage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) std::abort();
    mapping = static_cast<uint8_t*>(area);
    mprotect(mapping + mapped - kPage, kPage, PROT_NONE);
    // Counts back from the guard page, so the slack lies in front: for 5000 bytes the start is at
    // 12288 - 4096 - 5000 = 3192, and a write one byte past the end faults at once.
    start = mapping + mapped - kPage - bytes;
  }
  ~GuardedOutput() { munmap(mapping, mapped); }
};

// 'v210' packs pixels in groups and has no whole size per pixel; the caller works out its rows
// separately and never asks here.
int32_t bytesPerPixel(uint32_t format) {
  switch (format) {
    case proResFourCC("2vuy"):
    case proResFourCC("yuvs"): return 2;
    case proResFourCC("y416"):
    case proResFourCC("b64a"):
    case proResFourCC("v216"): return 8;
    case proResFourCC("r4fl"): return 16;
    default: return 4;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 24) return 0;
  // Created on the first long enough input and reused by later ones, so an encode must also cope
  // with what earlier ones left behind.
  static ProResEncoder encoder = [] {
    ProResEncoder made;
    proResEncoderCreate(&made, 2, nullptr);
    return made;
  }();
  static ProResDecoderHandle decoder = proResOpenDecoder(2, nullptr);
  const uint32_t format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  const int32_t width = 1 + data[1] % kMaxSide;
  const int32_t height = 1 + data[2] % kMaxSide;
  ProResEncodeParams params{};
  params.rateControl = data[3] % 2 ? 4 : 0;
  // The byte is taken as signed and doubled, giving even values from -256 to 254, so negative
  // indices are tried too.
  params.quantIndex = int32_t(int8_t(data[4])) * 2;
  // Spans -1 to 5.
  params.profile = int32_t(data[5] % 7) - 1;
  params.interlaceMode = int32_t(data[6] % 4);
  params.chromaFormat = 2 + data[7] % 2;
  params.colourPrimaries = data[8];
  params.transferCharacteristic = data[9];
  params.matrixCoefficients = data[10] % 12;
  params.encodeAlpha = data[11] & 1;
  // Two little-endian bytes give -2000 to 260140, so negative targets occur as well.
  params.targetBytes = int32_t(data[12] | (data[13] << 8)) * 4 - 2000;
  const uint8_t filterChroma = data[15] & 1;
  const int32_t slack = data[16] % 32;
  const int32_t capacity = int32_t(data[17] | (data[18] << 8)) * 4;
  // Row bytes: what the format needs, sometimes less (the encoder must refuse a short 'v210' row).
  const int32_t needed = format == proResFourCC("v210") ? (width + 5) / 6 * 16 : width * bytesPerPixel(format);
  // One in eight values of byte 19 makes the row a byte too short. A 'v210' row of width 7 needs
  // (7 + 5) / 6 = 2 groups of 16, so 32 bytes, and is then given 31.
  const int32_t rowBytes = (data[19] % 8 == 0) ? needed - 1 : needed + slack;
  if (rowBytes <= 0) return 0;
  // The picture is the rest of the input, repeated.
  std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(height));
  const uint8_t* rest = data + 24;
  const size_t restSize = size - 24;
  // With no bytes left after the parameters, the picture is a ramp that wraps after 255.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = restSize ? rest[i % restSize] : uint8_t(i);
  const ProResEncodeSource source{pixels.data(), rowBytes, format, width, height, filterChroma, nullptr};
  // A capacity of zero still maps one byte to have a valid pointer, but the encoder is told zero.
  GuardedOutput output(size_t(capacity > 0 ? capacity : 1));
  int32_t frameSize = -1;
  uint8_t opaque = 0;
  const int32_t status = proResEncodeFrame(&encoder, &source, &params, output.start, capacity, &frameSize, &opaque);
  // Status -4 has to come with a frame size above the capacity. As frameSize starts at -1, a -4
  // that never sets it aborts too.
  if (status == -4 && frameSize <= capacity) std::abort();
  // Other refusals are acceptable, since many parameter sets are meant to be invalid.
  if (status != 0) return 0;
  if (frameSize > capacity) std::abort();
  // The copy is exactly as long as the frame, so AddressSanitizer can see a decoder read past its
  // end.
  std::vector<uint8_t> frame(output.start, output.start + frameSize);
  // Whatever the source format, the check decodes to 'y416' at full size.
  const int32_t outRowBytes = proResBytesPerRow(width, proResFourCC("y416"), 0);
  std::vector<uint8_t> picture(size_t(outRowBytes) * size_t(height));
  const ProResPixelBuffer buffer{picture.data(), outRowBytes, proResFourCC("y416"), width, height};
  const int32_t decoded = proResDecodeFrame(decoder, frame.data(), frameSize, &buffer, 0, 0);
  // The decoder has to return the very length the encoder reported; an error code or a different
  // length aborts.
  if (decoded != frameSize) std::abort();
  return 0;
}
