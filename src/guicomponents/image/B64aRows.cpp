/*
 * Cuts the picture into bands of 32 rows, lets runParts spread them over the pool and converts
 * each row pixel by pixel. Each band writes its own rows of the output, so the bands need no lock.
 */
#include "guicomponents/image/B64aRows.h"

#include <algorithm>
#include <cstring>

#include "base/ByteOrder.h"
#include "guicomponents/image/PoolParts.h"

namespace GuiComponents {

namespace {

// Rows per band on the pool.
constexpr int kB64aBandRows = 32;

void convertB64aRow(const uint8_t* source, uint16_t* out, int width) {
  for (int x = 0; x < width; ++x, source += 8, out += 3) {
    const uint64_t pixel = Kova::loadBig64(source);
    // Loaded big-endian, alpha sits in the top 16 bits, so shifts by 32, 16 and 0 pick red, green
    // and blue.
    out[0] = static_cast<uint16_t>(pixel >> 32);
    out[1] = static_cast<uint16_t>(pixel >> 16);
    out[2] = static_cast<uint16_t>(pixel);
  }
}

}  // namespace

void b64aToRgbRows(const uint8_t* source, int width, int height, size_t step, uint16_t* out, ThreadPool* pool) {
  // Rounds up for a short last band: 70 rows give 3 bands, the last covering rows 64 to 69.
  const int bands = (height + kB64aBandRows - 1) / kB64aBandRows;
  runParts(pool, bands, [=](int band) {
    const int last = std::min(height, (band + 1) * kB64aBandRows);
    for (int row = band * kB64aBandRows; row < last; ++row)
      convertB64aRow(source + static_cast<size_t>(row) * step, out + static_cast<size_t>(row) * width * 3, width);
  });
}

}  // namespace GuiComponents
