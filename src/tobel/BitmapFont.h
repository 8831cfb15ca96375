#pragma once

namespace Tobel {

template <class T>
class matrix;

// The 59 built-in glyphs (codes 32 to 90) of 48 x 48 coverage bytes, line by
// line; rendered at build time.
extern const unsigned char kBitmapFontGlyphs[];

// The library's raster font: grey-level glyphs and a table of 256 glyph
// pointers by character byte (lower-case letters use the capitals, codes
// without a glyph the blank). Read-only once built.
class BitmapFont {
 public:
  // Writes the glyph of code with its top-left pixel at AOI line r, column c,
  // every pixel blended between b and f by its coverage; clipped to the AOI.
  template <class T>
  void drawGlyph(const matrix<T>& m, int r, int c, unsigned char code, T b, T f) const;
  // The same with the glyph resampled bilinearly by sy and sx; pixels whose
  // sample falls in the glyph's last line or column are left unchanged.
  template <class T>
  void drawGlyphScaled(const matrix<T>& m, float sy, float sx, int r, int c, unsigned char code, T b, T f) const;

  int glyphWidth = 0;
  int glyphHeight = 0;
  unsigned firstCode = 0;
  unsigned lastCode = 0;
  const unsigned char* glyphData = nullptr;
  const unsigned char* glyphTable[256] = {};
};

// The built-in font, built on first use.
const BitmapFont& bitmapFont();
void initBitmapFont(BitmapFont& font, const unsigned char* glyphData);

}  // namespace Tobel
