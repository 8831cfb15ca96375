#include "app/FrameMarker.h"

#include "gui/KovaResource.h"
#include "gui/Png.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {
// The image's size, also without a resource table.
constexpr int kWidth = 24;
constexpr int kHeight = 17;
}  // namespace

FrameMarker::FrameMarker(Gui::Object* parent)
    : Gui::Object(parent, -1),
      mImage(GuiComponents::builtInImage(*this, &Gui::KovaResource::mTimelineClipInOutImage)) {
  resize(mImage ? mImage->getWidth() : kWidth, mImage ? mImage->getHeight() : kHeight);
}

FrameMarker::~FrameMarker() = default;

}  // namespace LMR
