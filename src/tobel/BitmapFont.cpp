/*
 * Draws 48 x 48 coverage glyphs into matrices by blending a background and a foreground value for
 * each pixel. The shared font is built on the first call of bitmapFont(), where initBitmapFont
 * points all 256 table entries at a glyph, so the drawing methods index the table by any byte
 * without a check. Both methods walk the glyph from its top-left corner, stop at the far AOI edges
 * and skip positions before line or column 0. The macro at the end instantiates them for the
 * listed element types, because their bodies are visible only here.
 */
#include "tobel/BitmapFont.h"

#include <Imath/half.h>

#include <cstdint>
#include <type_traits>

#include "tobel/MatrixTypes.h"
#include "tobel/matrix.h"

namespace Tobel {

namespace {

constexpr int kGlyphSize = 48;
constexpr unsigned kFirstCode = 32, kLastCode = 90;

// b + (f - b) x q / 255 by the arithmetic of T.
template <class T>
T blend(T b, T f, int q) {
  if constexpr (std::is_same_v<T, Imath::half>) {
    const float fb = b, ff = f;
    return Imath::half(static_cast<float>(q) * (ff - fb) / 255.0f + fb);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(q) * (f - b) / T(255) + b;
  } else if constexpr (std::is_same_v<T, unsigned long long>) {
    // The difference of two unsigned 64-bit values needs a sign as well, which only the 128-bit
    // type can hold.
    const __int128 d = static_cast<__int128>(f) - static_cast<__int128>(b);
    return static_cast<T>(static_cast<__int128>(b) + d * q / 255);
  } else if constexpr (sizeof(T) >= 4 && (std::is_unsigned_v<T> || sizeof(T) == 8)) {
    // An unsigned 32-bit difference may be negative, hence signed 64 bits: b = 200, f = 100, q =
    // 51 gives d = -100, then -5100 / 255 = -20 and the result 180.
    const int64_t d = static_cast<int64_t>(f) - static_cast<int64_t>(b);
    return static_cast<T>(static_cast<int64_t>(b) + d * q / 255);
  } else {
    // Multiplying before dividing keeps the precision: b = 10, f = 20, q = 128 gives 1280 / 255 =
    // 5, so 15.
    return static_cast<T>(static_cast<int32_t>(b) + (static_cast<int32_t>(f) - static_cast<int32_t>(b)) * q / 255);
  }
}

template <class T>
T* pixel(const matrix<T>& m, int r, int c) {
  return m.line(r) + c;
}

}  // namespace

template <class T>
void BitmapFont::drawGlyph(const matrix<T>& m, int r, int c, unsigned char code, T b, T f) const {
  const unsigned char* glyph = glyphTable[code];
  for (int i = 0; i < glyphHeight && r + i < m.aoi().dy; ++i) {
    if (r + i < 0) continue;
    for (int j = 0; j < glyphWidth && c + j < m.aoi().dx; ++j)
      if (c + j >= 0) *pixel(m, r + i, c + j) = blend(b, f, glyph[i * glyphWidth + j]);
  }
}

template <class T>
void BitmapFont::drawGlyphScaled(const matrix<T>& m, float sy, float sx, int r, int c, unsigned char code, T b,
                                 T f) const {
  const unsigned char* q = glyphTable[code];
  // Only glyphHeight - 1 intervals lie between the glyph lines, so sy = 0.5 gives 47 x 0.5 = 23.5,
  // rounded to 24 output lines.
  const int lines = static_cast<int>(static_cast<double>(static_cast<float>(glyphHeight - 1) * sy) + 0.5);
  const int columns = static_cast<int>(static_cast<double>(static_cast<float>(glyphWidth - 1) * sx) + 0.5);
  // The inverse scales map an output position back to a glyph position; its whole part selects the
  // sample and its fraction the weights.
  const double ky = 1.0 / static_cast<double>(sy), kx = 1.0 / static_cast<double>(sx);
  const int w = glyphWidth;
  for (int i = 0; i < lines && r + i < m.aoi().dy; ++i) {
    if (r + i < 0) continue;
    const double ty = i * ky;
    const int iy = static_cast<int>(ty);
    const double fy = ty - iy;
    // The interpolation also reads line iy + 1, so the last glyph line cannot be a base line.
    if (iy >= glyphHeight - 1) continue;
    for (int j = 0; j < columns && c + j < m.aoi().dx; ++j) {
      const double tx = j * kx;
      const int ix = static_cast<int>(tx);
      const double fx = tx - ix;
      if (ix >= glyphWidth - 1 || c + j < 0) continue;
      // The four weights add up to 1, which keeps the coverage within the 0 to 255 that blend
      // divides by. With fy = 0 and fx = 0.5, neighbours 100 and 200 give 150.
      const double coverage = q[iy * w + ix + 1] * ((1 - fy) * fx) + q[iy * w + ix] * ((1 - fx) * (1 - fy)) +
                              q[(iy + 1) * w + ix] * ((1 - fx) * fy) + q[(iy + 1) * w + ix + 1] * (fy * fx);
      *pixel(m, r + i, c + j) = blend(b, f, static_cast<int>(coverage));
    }
  }
}

void initBitmapFont(BitmapFont& font, const unsigned char* glyphData) {
  font.glyphWidth = kGlyphSize;
  font.glyphHeight = kGlyphSize;
  font.firstCode = kFirstCode;
  font.lastCode = kLastCode;
  font.glyphData = glyphData;
  for (unsigned code = 0; code < 256; ++code) {
    const bool own = code >= kFirstCode && code <= kLastCode;
    // Codes outside the range get offset 0, the glyph of code 32. 'A' is 65, so its glyph starts
    // at 33 x 2304 = 76032.
    font.glyphTable[code] = glyphData + (own ? code - kFirstCode : 0) * kGlyphSize * kGlyphSize;
  }
  // Runs after the loop above, since it copies the finished capital entries: 'a' (97) takes the
  // pointer of 65.
  for (unsigned code = 'a'; code <= 'z'; ++code) font.glyphTable[code] = font.glyphTable[code - 32];
}

const BitmapFont& bitmapFont() {
  static const BitmapFont font = [] {
    BitmapFont f;
    initBitmapFont(f, kBitmapFontGlyphs);
    return f;
  }();
  return font;
}

#define LUMORA_INSTANTIATE_GLYPHS(T)                                                                        \
  template void BitmapFont::drawGlyph<T>(const matrix<T>&, int, int, unsigned char, T, T) const;           \
  template void BitmapFont::drawGlyphScaled<T>(const matrix<T>&, float, float, int, int, unsigned char, T, T) \
      const;
LUMORA_FOR_MATRIX_TYPES(LUMORA_INSTANTIATE_GLYPHS)

}  // namespace Tobel
