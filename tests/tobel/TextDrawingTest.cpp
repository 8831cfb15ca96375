// The built-in bitmap font and text drawing into matrices of every kind of
// element type, and the drawn text read back by Tesseract.

#include <gtest/gtest.h>

#include <Imath/half.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MatrixFixtures.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "tobel/BitmapFont.h"
#include "tobel/TextRenderer.h"
#include "tobel/matrix.h"

using Fixtures::makeMatrix;
using Tobel::bitmapFont;

namespace {

// Side of the square glyph cell in pixels; pixel (y, x) of a glyph is byte y * kCell + x.
constexpr int kCell = 48;

const unsigned char* glyph(unsigned char code) { return bitmapFont().glyphTable[code]; }

template <class T>
Tobel::matrix<T> filled(int lines, int columns, T value) {
  return makeMatrix<T>(lines, columns, std::vector<T>(size_t(lines * columns), value));
}

TEST(BitmapFont, GlyphTableAndCellGeometry) {
  const Tobel::BitmapFont& font = bitmapFont();
  EXPECT_EQ(font.glyphWidth, 48);
  EXPECT_EQ(font.glyphHeight, 48);
  EXPECT_EQ(font.firstCode, 32u);
  EXPECT_EQ(font.lastCode, 90u);
  // Lower-case codes point to the very glyphs of the capitals: 'a' is 97, and 97 - 32 is 'A'. The
  // comparison is between pointers, not pixels.
  for (int code = 'a'; code <= 'z'; ++code) EXPECT_EQ(glyph(code), glyph(code - 32));
  // Other codes outside 32 to 90 fall back to the blank glyph, so a lookup gives a drawable cell
  // for them too.
  for (int code : {0, 31, 91, 96, 123, 200, 255}) EXPECT_EQ(glyph(code), glyph(' ')) << code;
  // Coverage takes one of 16 levels, which are not evenly spaced.
  const std::set<int> levels = {0, 16, 32, 48, 68, 85, 101, 117, 137, 153, 170, 186, 206, 222, 238, 255};
  // The codes 32 to 90 make 59 glyphs, stored one after another with 48 * 48 = 2304 bytes each.
  for (int i = 0; i < 59 * kCell * kCell; ++i) ASSERT_TRUE(levels.count(font.glyphData[i])) << i;
  for (int i = 0; i < kCell * kCell; ++i) ASSERT_EQ(glyph(' ')[i], 0);
  // Capitals and digits span the rows 10 to 38, centred near column 23.
  for (const char code : {'H', 'E', '0', '4'}) {
    // The bounds start inverted, so the first pixel above half coverage sets all four.
    int top = kCell, bottom = -1, left = kCell, right = -1;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        if (glyph(static_cast<unsigned char>(code))[y * kCell + x] > 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          left = std::min(left, x);
          right = std::max(right, x);
        }
    EXPECT_NEAR(top, 10, 1) << code;
    EXPECT_NEAR(bottom, 37, 2) << code;
    EXPECT_NEAR((left + right) / 2.0, 23, 1.5) << code;
  }
}

TEST(TextDrawing, UnscaledGlyphsBlendByElementType) {
  // Unsigned char, 0 to 255: the pixels are the coverage bytes; the second
  // character starts 43 columns on and overwrites the overlap.
  auto m = filled<unsigned char>(50, 100, 9);
  Tobel::drawText(m, 1, 2, 48, 255, "Hk");
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      ASSERT_EQ(m.line(1 + y)[45 + x], glyph('K')[y * kCell + x]);
      if (x < 43) {
        ASSERT_EQ(m.line(1 + y)[2 + x], glyph('H')[y * kCell + x]);
      }
    }
  EXPECT_EQ(m.line(0)[2], 9);
  EXPECT_EQ(m.line(49)[2], 9);
  EXPECT_EQ(m.line(1)[1], 9);

  // Dark text on a light background in the other arithmetic kinds: coverage c
  // gives background + c x (value - background) / 255 by the type's rules.
  const unsigned char* h = glyph('H');
  auto u32 = filled<unsigned int>(48, 48, 7);
  auto f32 = filled<float>(48, 48, 7);
  auto f16 = filled<Imath::half>(48, 48, Imath::half(7));
  auto u64 = filled<unsigned long long>(48, 48, 7);
  auto i16 = filled<short>(48, 48, 7);
  // The background comes before the text value: coverage 0 gives 100 and coverage 255 gives 0.
  Tobel::drawTextOnBackground(u32, 0, 0, 48, 100, 0, "H");
  Tobel::drawTextOnBackground(f32, 0, 0, 48, 100, 0, "H");
  Tobel::drawTextOnBackground(f16, 0, 0, 48, 1000, -24, "H");
  Tobel::drawTextOnBackground(u64, 0, 0, 48, 2000000000, 3, "H");
  Tobel::drawTextOnBackground(i16, 0, 0, 48, -300, 300, "H");
  for (int i = 0; i < kCell * kCell; ++i) {
    const int c = h[i], y = i / kCell, x = i % kCell;
    // The division truncates before the subtraction: for c = 68, 6800 / 255 is 26 and the pixel is
    // 74.
    ASSERT_EQ(u32.line(y)[x], 100u - unsigned(100 * c / 255));
    // The comparison is exact, so the operations must stay in this order; another one could round
    // differently.
    ASSERT_EQ(f32.line(y)[x], float(c) * (0.0f - 100.0f) / 255.0f + 100.0f);
    // The blend is computed in float and rounded to half once, at the end.
    ASSERT_EQ(float(f16.line(y)[x]), float(Imath::half(float(c) * (-24.0f - 1000.0f) / 255.0f + 1000.0f)));
    // The product reaches about 5.1e11 at full coverage and needs 64 bits.
    ASSERT_EQ(u64.line(y)[x], 2000000000ull - (1999999997ull * unsigned(c)) / 255);
    // 600 * 255 = 153000 does not fit in a short, so the blend needs a wider intermediate.
    ASSERT_EQ(i16.line(y)[x], -300 + 600 * c / 255);
  }
}

TEST(TextDrawing, ScaledCellsAdvanceAndClipping) {
  struct Case {
    int size, cell, advance;
  };
  // The advance is 43 scaled and cut to a whole number: 21.5 gives 21 and 10.75 gives 10. At size
  // 96 the cell is 94 wide, not 96.
  for (const Case& c : {Case{24, 24, 21}, Case{96, 94, 86}, Case{12, 12, 10}}) {
    // Blank glyphs ('[' and '~') still write their whole cell with the background.
    auto m = filled<int>(100, 300, 7);
    Tobel::drawTextOnBackground(m, 0, 0, c.size, 5, 9, "[~");
    int written = 0, lastColumn = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 300; ++x)
        if (m.line(y)[x] == 5) {
          ++written;
          lastColumn = std::max(lastColumn, x);
        }
    // The second cell starts one advance on, so for size 24 the last column is 21 + 24 - 1 = 44.
    // The overlap counts once, which leaves 24 * 45 = 1080 pixels.
    EXPECT_EQ(lastColumn, c.advance + c.cell - 1) << c.size;
    EXPECT_EQ(written, c.cell * (c.cell + c.advance)) << c.size;
  }
  // Half size samples every second glyph pixel without interpolation.
  auto half = filled<unsigned char>(24, 24, 0);
  Tobel::drawText(half, 0, 0, 24, 255, "A");
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(half.line(y)[x], glyph('A')[2 * y * kCell + 2 * x]);

  // Clipped at every edge of the AOI, also above and left of it.
  auto big = filled<unsigned short>(60, 60, 1);
  const auto view = big.view(5, 40, 5, 40);
  // This cell covers view lines -10 to 37 and columns -20 to 27, and the next one starts at 38 in
  // both directions. Pixel (37, 37) lies between them and keeps its 1.
  Tobel::drawTextOnBackground(view, -10, -20, 48, 2, 3, "W");
  Tobel::drawTextOnBackground(view, 38, 38, 48, 2, 3, "W");
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool inside = y >= 5 && y < 45 && x >= 5 && x < 45;
      if (!inside) {
        ASSERT_EQ(big.line(y)[x], 1) << y << "," << x;
      }
    }
  EXPECT_NE(view.line(0)[0], 1);
  EXPECT_NE(view.line(39)[39], 1);
  EXPECT_EQ(view.line(37)[37], 1);

  auto untouched = filled<double>(48, 48, 4.0);
  Tobel::drawText(untouched, 0, 0, 48, 255, "");
  for (int y = 0; y < 48; ++y) ASSERT_EQ(untouched.line(y)[0], 4.0);
}

TEST(TextDrawing, TesseractReadsTheDrawnText) {
  const TestSupport::TemporaryFolder temporary("lumora-text");
  const std::string text = "LUMORA 0123456789";
  for (const int size : {48, 96}) {
    // The 17 characters fit without clipping: at size 96 they end at 48 + 16 * 86 + 94 = 1518 of
    // 1920 columns.
    const int lines = size * 2, columns = size * 20;
    auto m = filled<unsigned char>(lines, columns, 0);
    Tobel::drawText(m, size / 2, size / 2, size, 255, text.c_str());
    const std::string pgm = temporary.file("text" + std::to_string(size) + ".pgm");
    {
      // The inner scope closes the stream, so the file is complete before convert opens it.
      std::ofstream out(pgm, std::ios::binary);
      out << "P5\n" << columns << " " << lines << "\n255\n";
      // PGM rows are packed, so each line is written by itself without relying on how the matrix
      // spaces its lines.
      for (int y = 0; y < lines; ++y) out.write(reinterpret_cast<const char*>(m.line(y)), columns);
    }
    const std::string png = temporary.file("text" + std::to_string(size) + ".png");
    // Negating turns the white text on black into dark text on a light page.
    ASSERT_EQ(TestSupport::runProgram({"convert", pgm, "-negate", png}), 0);
    // One OpenMP thread: Tesseract otherwise spins against the parallel tests.
    std::string read;
    // Page segmentation mode 7 makes Tesseract treat the image as a single line of text.
    ASSERT_EQ(TestSupport::runProgram({"env", "OMP_THREAD_LIMIT=1", "tesseract", png, "stdout", "--psm", "7"}, &read), 0);
    EXPECT_NE(read.find(text), std::string::npos) << size << ": " << read;
  }
}

}  // namespace
