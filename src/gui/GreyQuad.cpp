/*
 * Paints flat grey rectangles, and draws the separator as one of them inside a guard that restores
 * the state the fill changes.
 */
#include "gui/GreyQuad.h"

#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

void fillGreyQuad(int x0, int y0, int x1, int y1, int grey) {
  const float level = static_cast<float>(grey) / 255.0f;
  sefra::draw::color(level, level, level);
  sefra::draw::quad(x0, y0, x1, y1);
}

void drawSeparatorLine(int width, int height) {
  sefra::scoped_attrib guard(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  const int middle = height / 2;
  // A height of 20 puts the line at y 11 to 12.
  fillGreyQuad(3, middle + 1, width - 3, middle + 2, 80);
}

}  // namespace Gui
