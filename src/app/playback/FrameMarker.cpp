/*
 * Loads the built-in bracket image and sizes the marker to it, or to 24 by 17 when there is none;
 * drawing is left to the derived classes.
 */
#include "app/playback/FrameMarker.h"

#include "gui/KovaResource.h"
#include "gui/Png.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {
// The image's size, also without a resource table.
constexpr int kMarkerWidth = 24;
constexpr int kMarkerHeight = 17;
}  // namespace

FrameMarker::FrameMarker(Gui::Object* parent)
    : Gui::Object(parent, -1),
      mImage(GuiComponents::builtInImage(*this, &Gui::KovaResource::mTimelineClipInOutImage)) {
  resize(mImage ? mImage->getWidth() : kMarkerWidth, mImage ? mImage->getHeight() : kMarkerHeight);
}

FrameMarker::~FrameMarker() = default;

}  // namespace LMR
