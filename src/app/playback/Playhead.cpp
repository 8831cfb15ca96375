/*
 * Draws the play head from a built-in image, and takes its size from that image or from fixed
 * numbers.
 */
#include "app/playback/Playhead.h"

#include "gui/KovaResource.h"
#include "gui/Png.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {
// The image's size, also without a resource table.
constexpr int kPlayheadWidth = 17;
constexpr int kPlayheadHeight = 35;
}  // namespace

Playhead::Playhead(Gui::Object* parent)
    : Gui::Object(parent, -1),
      mImage(GuiComponents::builtInImage(*this, &Gui::KovaResource::mTimelineClipPlayheadImage)) {
  // Timeline reads this width for its scale, so it is set even when no image will be drawn.
  resize(mImage ? mImage->getWidth() : kPlayheadWidth, mImage ? mImage->getHeight() : kPlayheadHeight);
}

Playhead::~Playhead() = default;

void Playhead::drawEvent() {
  if (!mImage) return;
  mImage->drawNinePatch(0, 5, getWidth(), getHeight(), 0, 0, mImage->getWidth(), mImage->getHeight(), 0, 0, 0, 0);
}

}  // namespace LMR
