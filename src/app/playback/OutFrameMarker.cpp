/*
 * Draws the image's right half, moving source and target by the offset so the right edge stays:
 * width 24, offset 2 puts columns 14 to 23 at x 2.
 */
#include "app/playback/OutFrameMarker.h"

#include "gui/Png.h"

namespace LMR {

OutFrameMarker::OutFrameMarker(Gui::Object* parent) : FrameMarker(parent) {}

OutFrameMarker::~OutFrameMarker() = default;

void OutFrameMarker::drawEvent() {
  if (!mImage) return;
  const int half = mImage->getWidth() / 2;
  mImage->drawPartAt(mOverlapOffset, 0, half + mOverlapOffset, 0, half - mOverlapOffset, mImage->getHeight());
}

}  // namespace LMR
