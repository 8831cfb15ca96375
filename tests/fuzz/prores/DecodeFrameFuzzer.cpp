// Decodes fuzzed frames: the first three bytes choose the destination
// format, the downscale (0-3) or private decode mode (1-11), and
// discard-alpha; the rest is the frame. The destination is sized from the
// frame header at full size, capped.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "prores/ProResDecoder.h"
#include "prores/ProResFrameDecoder.h"

namespace {

// The first input byte is reduced modulo the entry count, so reordering or adding entries changes
// what a saved input tests.
constexpr uint32_t kFormats[] = {proResFourCC("b64a"), proResFourCC("v216"), proResFourCC("w216"),
                                 proResFourCC("v210"), proResFourCC("R10k"), proResFourCC("r210"),
                                 proResFourCC("n302"), proResFourCC("BGRA"), 32,
                                 proResFourCC("2vuy"), proResFourCC("l302"), proResFourCC("r408"),
                                 proResFourCC("y408"), proResFourCC("v408"), proResFourCC("y416"),
                                 proResFourCC("r4fl")};
constexpr int32_t kMaxSide = 512;

// Reads a big-endian 16-bit side and brings it into 1 to 512: bytes 07 80 are 1920 and give 512. A
// zero side, or one beyond the frame's end, gives 16.
int32_t headerSide(const uint8_t* frame, size_t size, size_t offset) {
  if (offset + 1 >= size) return 16;
  const int32_t side = (frame[offset] << 8) | frame[offset + 1];
  return side < 1 ? 16 : (side > kMaxSide ? kMaxSide : side);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Both decoders live for the whole process, so each frame also runs on whatever state earlier
  // frames left in them.
  static ProResDecoderHandle decoder = proResOpenDecoder(2, nullptr);
  const uint32_t format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  static ProResDecoder* privateDecoder = proResCreateDecoder(2, nullptr);
  const int32_t choice = data[1] % 15;
  const uint8_t discardAlpha = data[2] & 1;
  const uint8_t* frame = data + 3;
  const size_t frameSize = size - 3;
  // The size test comes first because frame[5] may lie beyond a short input. This pattern moves
  // the width from byte 16 to 6 and the height from 18 to 8.
  const bool compact = frameSize > 5 && frame[4] == 0x01 && frame[5] == 0x12;
  const int32_t width = headerSide(frame, frameSize, compact ? 6 : 16);
  const int32_t height = headerSide(frame, frameSize, compact ? 8 : 18);
  const int32_t rowBytes = proResBytesPerRow(width, format, 0);
  // A format without a positive row size still gets 16 bytes per row, so the pointer names real
  // memory while the decoder is told the original row size.
  std::vector<uint8_t> pixels(size_t(rowBytes > 0 ? rowBytes : 16) * size_t(height));
  ProResPixelBuffer buffer{pixels.data(), rowBytes, format, width, height};
  // Values 0 to 3 are downscales for the public decoder; 4 to 14 less 3 become private modes 1 to
  // 11.
  if (choice < 4) {
    proResDecodeFrame(decoder, frame, int32_t(frameSize), &buffer, choice, discardAlpha);
  } else {
    const ProResBufferChain chain{frame, frameSize, nullptr};
    const ProResDecodeTarget target{pixels.data(), rowBytes, format, width, height};
    proResDecodeFramePrivate(privateDecoder, chain, target, choice - 3, discardAlpha, nullptr);
  }
  return 0;
}
