/*
 * Paints a strip in three draws, with the middle one filling the width the two ends leave.
 */
#include "app/viewer/StretchedStrip.h"

#include "gui/Png.h"

namespace LMR {

void drawStretchedStrip(Gui::Png& image, int width, int height, int leftWidth, int middleWidth, int rightWidth) {
  image.drawPartAt(0, 0, 0, 0, leftWidth, height);
  // Width 100 with ends of 10 and 20 leaves 70 to fill.
  const int stretched = width - leftWidth - rightWidth;
  if (stretched > 0) {
    image.drawNinePatch(leftWidth, 0, stretched, height, leftWidth, 0, middleWidth, image.getHeight(), 0, 0, 0, 0);
  }
  image.drawPartAt(width - rightWidth, 0, image.getWidth() - rightWidth, 0, rightWidth, height);
}

}  // namespace LMR
