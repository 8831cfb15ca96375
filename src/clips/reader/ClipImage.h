#pragma once
// A decoded frame as a reader hands it over: ProRes readers keep the
// decoder's big-endian 16-bit ARGB ('b64a', 8 bytes a pixel) so the upload
// converts it once; DPX frames come as a three-channel 16-bit image. Both
// come straight in the owner's interleaved rows when it offers them and
// the frame fits them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "tobel/RecyclingMemAllocator.h"
#include "tobel/img.h"

namespace Clips {

struct ClipImage {
  enum class Layout { kB64a, kRgb16, kInRgbRows, kInRgbaRows };

  Layout layout = Layout::kB64a;
  uint32_t width = 0;
  uint32_t height = 0;
  // kB64a: rows of rowBytes in bytes; the buffer only grows between frames.
  size_t rowBytes = 0;
  std::vector<uint8_t> bytes;
  // kRgb16.
  Tobel::img<unsigned short> rgb;
  // Where a reader reads a frame's file, kept with the image so that the
  // next frame and the next clip reuse the memory.
  Kova::Memory::RecyclingMemAllocator readMemory;
  // Set by the owner: runs part(0) .. part(count - 1), perhaps on other
  // threads at once, so that a reader may decode a frame in bands.
  std::function<void(int count, const std::function<void(int)>& part)> partRunner;
  // Set by the owner: the place for a frame of width x height as rows of
  // interleaved 16-bit RGB, one after the other, or null. A reader that
  // decodes into it leaves layout kInRgbRows and nothing else here changed.
  std::function<uint16_t*(uint32_t width, uint32_t height)> rgbRows;
  // Set by the owner: the same as rows of interleaved 16-bit RGBA, alpha
  // opaque, or null. A reader that can fill these (ProRes, DPX) takes them
  // before rgbRows and leaves layout kInRgbaRows.
  std::function<uint16_t*(uint32_t width, uint32_t height)> rgbaRows;
};

}  // namespace Clips
