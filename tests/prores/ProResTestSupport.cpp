/*
 * Runs one frame through a decoder opened and closed within the call, into a pre-filled buffer
 * that shows what was written.
 */
#include "ProResTestSupport.h"

#include <cstddef>

namespace ProResTest {

Decoded decodeFrame(const std::vector<uint8_t>& frame, uint32_t format, int32_t width, int32_t height,
                    int32_t downscale, bool discardAlpha, int32_t threads, int32_t rowBytes) {
  Decoded out;
  out.rowBytes = rowBytes > 0 ? rowBytes : proResBytesPerRow(width, format, downscale);
  out.bytes.assign(size_t(out.rowBytes) * size_t(height), 0xA5);
  ProResPixelBuffer buffer{out.bytes.data(), out.rowBytes, format, width, height};
  ProResDecoderHandle decoder = proResOpenDecoder(threads, nullptr);
  if (decoder == nullptr) {
    // Without a decoder the frame is not tried, so the bytes keep their fill and untouched()
    // holds.
    out.status = -1000;
    return out;
  }
  out.status = proResDecodeFrame(decoder, frame.data(), int32_t(frame.size()), &buffer, downscale,
                                 discardAlpha ? 1 : 0);
  proResCloseDecoder(decoder);
  return out;
}

}  // namespace ProResTest
