#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>

#include "gui/Object.h"
#include "sefra/Texture.h"

namespace Gui {

// One TrueType face at one point size (96 dpi). The text origin is the
// top-left of the line; the baseline lies getSize() pixels below it. A
// character is measured when first asked for and rendered into the font's
// glyph sheet and a display list when first drawn, so a font costs little
// until it is used. All characters share one texture, so that a line of text
// is one texture binding however many characters it has: a software
// rasteriser stores its whole texture state again at every binding.
// GUI thread only: the texture and lists live in the context current when a
// character is first drawn.
class Font : public Object, private boost::noncopyable {
 public:
  explicit Font(Object* parent);
  ~Font() override;

  // Replaces the whole font; throws ErrorValue. The bytes are read as the
  // characters are needed: they stay with the caller for the font's life.
  void load(const unsigned char* bytes, int count, int size);
  void clear();

  void drawTextAt(int x, int y, const std::string& text, double angle = 0.0);
  // Draws in the colour given, keeping the current alpha.
  void drawText(int x, int y, const std::string& text, int red, int green, int blue, double angle = 0.0);
  void drawTextWithShadow(int x, int y, const std::string& text, int red, int green, int blue, double angle = 0.0);

  int getTextWidth(const std::string& text) const;
  // The line shortened at its end with kEllipsis until it is at most width
  // pixels wide, never inside a character; empty where not even kEllipsis
  // fits.
  std::string elided(const std::string& line, int width) const;
  int getTextWidthOf(const char* bytes, size_t count) const;
  int getCharWidth(int code) const;
  float getKerning(int left, int right) const;
  int getSize() const { return mSize; }
  size_t getGlyphCount() const { return mGlyphs.size(); }

  static constexpr const char* kEllipsis = "...";

 private:
  struct Glyph {
    unsigned int index = 0;
    // 0 for the font's own face, 1 and up for the fallback faces in order.
    int face = 0;
    bool measured = false;
    // Pixels; one less for the space.
    float advance = 0.0f;
    // 0 until the character is first drawn.
    unsigned int list = 0;
  };
  struct Face;

  // The character's glyph, from the font's face or a fallback face; a
  // character no face has gets the replacement glyph. Null only while no
  // font is loaded.
  const Glyph* measuredGlyph(int code) const;
  Glyph* foundGlyph(int code) const;
  // The glyph of a fallback face that has the character, or none.
  std::optional<Glyph> fallbackGlyph(int code) const;
  void measure(int code, Glyph& glyph) const;
  // The display list of the character, made on first use; 0 for none.
  unsigned int drawableList(int code);
  // Makes the character's list unless it has one; a failure is logged.
  void createListed(int code);
  void createGlyph(int code, Glyph& glyph);
  // Where a bitmap of that size goes in the sheet, which grows to hold it.
  std::pair<int, int> placeInSheet(int width, int height);
  void growSheet(int width, int height);
  // Into the sheet's pixels, rows of the bitmap top first; the texture
  // gets them with the next uploadSheet.
  void writeToSheet(int x, int y, int width, int height, const unsigned char* alpha, int pitch);
  void uploadSheet();

  int mSize = 0;
  std::unique_ptr<Face> mFace;
  // Every character of the face's Unicode charmap, then each other one as
  // it is first asked for.
  mutable std::map<int, Glyph> mGlyphs;
  // The glyph sheet: white with the coverage in alpha, glyphs in shelves
  // left to right, top to bottom, a clear pixel around each; rectangle
  // texture coordinates are pixels, so a glyph's stay valid as it grows.
  std::unique_ptr<sefra::Texture> mSheet;
  std::vector<unsigned char> mSheetPixels;
  int mSheetWidth = 0;
  int mSheetHeight = 0;
  int mShelfX = 0;
  int mShelfY = 0;
  int mShelfHeight = 0;
  // Rows written since the last upload: none while top >= bottom.
  int mDirtyTop = 0;
  int mDirtyBottom = 0;
  // The face's non-zero kerning pairs in code order: 12 bytes a pair where
  // a map's node took 48, for the thousands of pairs (Open Sans has 18,694)
  // every font of every size holds for the program's life.
  struct KerningPair {
    int left;
    int right;
    float offset;
  };
  std::vector<KerningPair> mKerning;
};

}  // namespace Gui
