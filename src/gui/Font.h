#pragma once

#include <map>
#include <string>
#include <utility>

#include <boost/noncopyable.hpp>

#include "gui/Object.h"
#include "sefra/Texture.h"

namespace Gui {

// One TrueType face at one point size (96 dpi), rendered at load into a
// texture and a display list per character. The text origin is the top-left
// of the line; the baseline lies getSize() pixels below it. GUI thread only:
// the textures and lists live in the context current during load.
class Font : public Object, private boost::noncopyable {
 public:
  struct Glyph {
    explicit Glyph(sefra::Gpu* gpu) : texture(gpu) {}

    unsigned int list = 0;
    sefra::Texture texture;
    // Pixels; one less for the space.
    float advance = 0.0f;
  };

  explicit Font(Object* parent);
  ~Font() override;

  // Replaces the whole font; throws ErrorValue. After a failure inside the
  // glyphs, those made so far stay.
  void load(const unsigned char* bytes, int count, int size);
  void clear();

  void drawTextAt(int x, int y, const std::string& text, double angle = 0.0);
  // Draws in the colour given, keeping the current alpha.
  void drawText(int x, int y, const std::string& text, int red, int green, int blue, double angle = 0.0);
  void drawTextWithShadow(int x, int y, const std::string& text, int red, int green, int blue, double angle = 0.0);

  int getTextWidth(const std::string& text) const;
  int getTextWidthOf(const char* bytes, size_t count) const;
  int getCharWidth(int code) const;
  float getKerning(int left, int right) const;
  int getSize() const { return mSize; }
  size_t getGlyphCount() const { return mGlyphs.size(); }

 private:
  void createGlyph(void* face, int code, unsigned int glyphIndex);

  int mSize = 0;
  std::map<int, Glyph> mGlyphs;
  std::map<std::pair<int, int>, float> mKerning;
};

}  // namespace Gui
