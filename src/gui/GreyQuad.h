#pragma once

namespace Gui {

// Fills the rectangle from (x0, y0) to (x1, y1) in local coordinates with a
// grey level of 0..255; the caller guards the current colour.
void fillGreyQuad(int x0, int y0, int x1, int y1, int grey);

// The one-pixel line of a menu separator of that size, 3 pixels in from the
// sides, just below the middle; guards colour and blending state.
void drawSeparatorLine(int width, int height);

}  // namespace Gui
