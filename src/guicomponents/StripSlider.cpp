/*
 * Draws a slider from a single image that holds the track at its left and the handle in its last
 * columns. Horizontal and vertical sliders share the drawing code, the latter under a turned
 * matrix.
 */
#include "guicomponents/StripSlider.h"

#include "gui/Png.h"
#include "sefra/Draw.h"
#include "sefra/ScopedMatrix.h"

namespace GuiComponents {

namespace {

constexpr int kThickness = 22;
constexpr int kTrackHeight = 11;
constexpr int kHandleWidth = 13;
// The handle image starts this far before the handle position.
constexpr int kHandleInset = 3;

}  // namespace

StripSlider::StripSlider(Gui::Object* parent, Gui::Png* image, int orientation, bool inverted,
                         const std::string& name, int length)
    : Gui::Slider(parent, orientation, inverted) {
  mImage = image;
  mName = name;
  if (orientation == 0) {
    resize(length, kThickness);
  } else {
    resize(kThickness, length);
  }
}

StripSlider::~StripSlider() = default;

int StripSlider::computePreferredHeight() { return mImage ? mImage->getHeight() : 0; }

// With fewer than two steps there is nowhere to move, so the handle stays at the start.
int StripSlider::stripHandlePosition() const { return mSteps > 1 ? getHandlePosition() : 0; }

void StripSlider::drawEvent() {
  if (!mImage || !mImage->isValid()) return;
  sefra::scoped_matrix matrix;
  if (mOrientation != 0) {
    // Moves the origin to the lower edge and turns the axes, so the horizontal drawing below also
    // serves vertical sliders.
    sefra::draw::translate(0.0f, static_cast<float>(mHeight));
    sefra::draw::rotate(-90.0f);
  }
  mImage->drawPartAt(0, 0, 0, 0, length(), kTrackHeight);
  // Without steps only the track is drawn.
  if (mSteps <= 0) return;
  // In an image 118 wide the handle is read from x = 105; at handle position 50 it is drawn from
  // 47.
  mImage->drawPartAt(stripHandlePosition() - kHandleInset, 0, mImage->getWidth() - kHandleWidth, 0, kHandleWidth,
                     mImage->getHeight());
}

}  // namespace GuiComponents
