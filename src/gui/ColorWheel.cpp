/*
 * Turns a mouse drag into a slow movement of a point on a colour wheel. A press inside saves the
 * pointer's position as an anchor, hides the pointer and takes the grab; each move adds its
 * distance from the anchor to the point and puts the pointer back there. A release ends the grab
 * before it reports the value. The point is stored in picture directions, and only setValue and
 * getValue apply the inversion.
 */
#include "gui/ColorWheel.h"

#include <cmath>

#include "base/FloatToInt.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/Window.h"

namespace Gui {

namespace {

// On a wheel image 400 pixels wide mScale.x is 100, so 10 pixels of motion add 10 * 0.01 / 100 =
// 0.001 units, a tenth of a pixel of picker travel.
constexpr double kPixelFactor = 0.01;
constexpr double kPixelFactorShift = 0.05;
// The picker image's pixel that marks the point.
constexpr int kPickerCentreX = 9;
constexpr int kPickerCentreY = 10;

}  // namespace

ColorWheel::ColorWheel(Object* parent, double maxRadius, bool inverted)
    : Control(parent, -1),
      mMaxRadius(maxRadius),
      mWheelImage(getWindow()->getColorWheelImage()),
      mPickerImage(getWindow()->getColorWheelPickerImage()),
      // Without a wheel image a pixel counts as a unit, so that the drag
      // arithmetic never divides by zero.
      mScale(mWheelImage && mWheelImage->getWidth() >= 4 ? mWheelImage->getWidth() / 4.0 : 1.0,
             mWheelImage && mWheelImage->getHeight() >= 2 ? mWheelImage->getHeight() / 2.0 : 1.0),
      mDirection(inverted ? -1 : 1) {
  mName = "Color Wheel";
}

ColorWheel::~ColorWheel() {
  // A wheel that goes during a drag must not stay on the grab stack or leave
  // the pointer hidden.
  if (!mDragging) return;
  getWindow()->removeGrab(this);
  getWindow()->showCursor();
}

void ColorWheel::adjustSize() {
  if (!mWheelImage) return;
  resize(mWheelImage->getWidth() / 2, mWheelImage->getHeight());
}

void ColorWheel::setValue(const Xy<double>& point, bool silent) {
  // An inverted wheel stores (0.5, 0) as (-0.5, 0) and getValue negates it back, so dragging and
  // drawing need no sign of their own.
  mValue = Xy<double>(point.x * mDirection, point.y * mDirection);
  if (!silent) mValueChanged(*this, false);
  update();
}

Xy<double> ColorWheel::getValue() const { return Xy<double>(mValue.x * mDirection, mValue.y * mDirection); }

void ColorWheel::mousePressEvent(MouseEvent& event) {
  Control::mousePressEvent(event);
  pressed(event);
}

void ColorWheel::mouseDoubleClickEvent(MouseEvent& event) {
  Control::mouseDoubleClickEvent(event);
  pressed(event);
}

void ColorWheel::pressed(MouseEvent& event) {
  if (!mEnabled) return;
  Window* window = getWindow();
  if (isOnObject(this, event.getX(), event.getY())) {
    event.addParticipant(this);
    // A second button during a drag must not hide the pointer or grab twice:
    // one release ends the drag.
    if (mDragging) return;
    mDragging = true;
    window->hideCursor();
    mSavedCursor = event.getPosition();
    mDragStart = mValue;
    window->pushGrab(this, kGrabAll);
  } else if (mDragging) {
    mDragging = false;
    window->showCursor();
    window->removeGrab(this);
  }
}

void ColorWheel::mouseMoveEvent(MouseEvent& event) {
  Control::mouseMoveEvent(event);
  if (mDragging) {
    Window* window = getWindow();
    const int dx = event.getX() - mSavedCursor.x;
    const int dy = event.getY() - mSavedCursor.y;
    const double factor = (window->getKeyboardModifiers() & kModifierShift) ? kPixelFactorShift : kPixelFactor;
    Xy<double> point(dx * factor / mScale.x + mValue.x, dy * factor / mScale.y + mValue.y);
    // Back to the anchor, or the next move would count this distance a second time.
    window->setMousePosition(mSavedCursor);
    const double radius = std::sqrt(point.x * point.x + point.y * point.y);
    // Both parts shrink by one ratio, which keeps the direction: with a limit of 1, (0.9, 1.2) has
    // length 1.5 and becomes (0.6, 0.8).
    if (radius > mMaxRadius) {
      point.x *= mMaxRadius / radius;
      point.y *= mMaxRadius / radius;
    }
    const bool changed = point.x != mValue.x || point.y != mValue.y;
    mValue = point;
    if (changed) mValueChanged(*this, true);
  }
  update();
}

void ColorWheel::mouseReleaseEvent(MouseEvent& event) {
  Control::mouseReleaseEvent(event);
  if (!mDragging) return;
  Window* window = getWindow();
  // With a scale of 100, a drag from 0.25 to 0.5 moves the reappearing pointer 25 pixels to the
  // right of the anchor.
  mSavedCursor.x += Kova::truncateToInt32((mValue.x - mDragStart.x) * mScale.x);
  mSavedCursor.y += Kova::truncateToInt32((mValue.y - mDragStart.y) * mScale.y);
  window->setMousePosition(mSavedCursor);
  window->showCursor();
  window->removeGrab(this);
  event.addParticipant(this);
  mDragging = false;
  // The drag is already over here, so handlers see isDragging() false; the false argument sets
  // this report apart from those sent during the drag.
  mValueChanged(*this, false);
  mReleased(mName);
  mSavedCursor = event.getPosition();
}

void ColorWheel::drawEvent() {
  if (!mWheelImage || !mWheelImage->isValid()) return;
  const int half = mWheelImage->getWidth() / 2;
  const int height = mWheelImage->getHeight();
  // The left half of the image shows the enabled wheel, the right half the disabled one.
  mWheelImage->drawPartAt((mWidth - half) / 2, (mHeight - height) / 2, mEnabled ? 0 : half, 0, half, height);
  if (!mEnabled || !mPickerImage || !mPickerImage->isValid()) return;
  mPickerImage->drawAt(Kova::truncateToInt32(mValue.x * mScale.x) + mWidth / 2 - kPickerCentreX,
                       Kova::truncateToInt32(mValue.y * mScale.y) + mHeight / 2 - kPickerCentreY);
}

}  // namespace Gui
