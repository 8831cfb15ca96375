#pragma once

namespace Tobel {

class BitmapFont;
template <class T>
class matrix;

// Draws a text with a bitmap font into a matrix: one line from (r, c) to the
// right, each glyph blended between background and foreground, at the font's
// size or resampled by the scales. A short-lived value built per call.
class TextRenderer {
 public:
  // Draws each byte of text up to its end; the pen advances by the glyph
  // width x spacing (x scaleX when scaled), truncated. Returns 0.
  template <class T>
  int drawString(const matrix<T>& m, int r, int c, const char* text) const;

  const BitmapFont* font = nullptr;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float spacing = 0.9f;
  bool scaled = false;
  float background[3] = {0, 0, 0};
  float foreground[3] = {0, 0, 0};
};

// Draws text with the built-in font at a character size in pixels, on
// background 0 or the given background.
template <class T>
void drawText(const matrix<T>& m, int row, int column, int size, int value, const char* text);
template <class T>
void drawTextOnBackground(const matrix<T>& m, int row, int column, int size, int background, int value,
                          const char* text);

}  // namespace Tobel
