#pragma once

namespace Gui {
class Png;
}

namespace LMR {

// Draws a strip image over width x height at the object's origin: its
// first leftWidth columns at the left edge, its last rightWidth columns at
// the right edge and middleWidth columns after the left part stretched over
// what lies between. Nothing of the middle is drawn when the two ends meet.
void drawStretchedStrip(Gui::Png& image, int width, int height, int leftWidth, int middleWidth, int rightWidth);

}  // namespace LMR
