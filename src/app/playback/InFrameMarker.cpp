/*
 * Draws the image's left half less the overlap offset: width 24 and offset 2 give columns 0 to 9.
 */
#include "app/playback/InFrameMarker.h"

#include "gui/Png.h"

namespace LMR {

InFrameMarker::InFrameMarker(Gui::Object* parent) : FrameMarker(parent) {}

InFrameMarker::~InFrameMarker() = default;

void InFrameMarker::drawEvent() {
  if (!mImage) return;
  mImage->drawPartAt(0, 0, 0, 0, mImage->getWidth() / 2 - mOverlapOffset, mImage->getHeight());
}

}  // namespace LMR
