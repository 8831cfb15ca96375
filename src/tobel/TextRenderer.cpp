/*
 * Writes text into a matrix with the raster font, one glyph per byte, moving right after each.
 * drawText and drawTextOnBackground have rendererFor set up a renderer for the wanted size and run
 * drawString on it; drawText blends against background 0. A size equal to the font's own takes the
 * unscaled path, others the bilinear one.
 */
#include "tobel/TextRenderer.h"

#include <Imath/half.h>

#include <type_traits>

#include "tobel/BitmapFont.h"
#include "tobel/MatrixTypes.h"
#include "tobel/matrix.h"

namespace Tobel {

namespace {

// A colour value in the element type: truncated for integers (the low bits
// kept), rounded to the nearest half for half.
template <class T>
T elementValue(float v) {
  // Narrower integers go through long long, so 300 stored as unsigned char becomes 44; unsigned
  // long long converts directly, as its upper half does not fit long long.
  if constexpr (std::is_same_v<T, Imath::half>)
    return Imath::half(v);
  else if constexpr (std::is_floating_point_v<T>)
    return static_cast<T>(v);
  else if constexpr (std::is_same_v<T, unsigned long long>)
    return static_cast<T>(v);
  else
    return static_cast<T>(static_cast<long long>(v));
}

TextRenderer rendererFor(int size, int background, int value) {
  TextRenderer r;
  r.font = &bitmapFont();
  if (size != r.font->glyphHeight || size != r.font->glyphWidth) {
    r.scaled = true;
    // Size 24 with the 48-line font gives 0.5.
    r.scaleY = static_cast<float>(size) / static_cast<float>(r.font->glyphHeight);
    r.scaleX = static_cast<float>(size) / static_cast<float>(r.font->glyphWidth);
  }
  for (int i = 0; i < 3; ++i) {
    r.background[i] = static_cast<float>(background);
    r.foreground[i] = static_cast<float>(value);
  }
  return r;
}

}  // namespace

template <class T>
int TextRenderer::drawString(const matrix<T>& m, int r, int c, const char* text) const {
  const T b = elementValue<T>(background[0]), f = elementValue<T>(foreground[0]);
  const float width = static_cast<float>(font->glyphWidth);
  // A line end in the text starts no new line: it draws the glyph of code 32 and advances like
  // other characters.
  for (const char* p = text; *p; ++p) {
    // Without the cast, bytes above 127 could be negative and index before the glyph table.
    const auto code = static_cast<unsigned char>(*p);
    if (scaled) {
      font->drawGlyphScaled(m, scaleY, scaleX, r, c, code, b, f);
      // The advance is cut to whole pixels for each character, so fractions do not add up along
      // the string.
      c += static_cast<int>(width * scaleX * spacing);
    } else {
      font->drawGlyph(m, r, c, code, b, f);
      c += static_cast<int>(width * spacing);
    }
  }
  return 0;
}

template <class T>
void drawText(const matrix<T>& m, int row, int column, int size, int value, const char* text) {
  rendererFor(size, 0, value).drawString(m, row, column, text);
}

template <class T>
void drawTextOnBackground(const matrix<T>& m, int row, int column, int size, int background, int value,
                          const char* text) {
  rendererFor(size, background, value).drawString(m, row, column, text);
}

#define LUMORA_INSTANTIATE_TEXT(T)                                                         \
  template int TextRenderer::drawString<T>(const matrix<T>&, int, int, const char*) const; \
  template void drawText<T>(const matrix<T>&, int, int, int, int, const char*);            \
  template void drawTextOnBackground<T>(const matrix<T>&, int, int, int, int, int, const char*);
LUMORA_FOR_MATRIX_TYPES(LUMORA_INSTANTIATE_TEXT)

}  // namespace Tobel
