/*
 * Turns pointer movement into a clamped scroll value and draws the bar from a skin image.
 * mouseMoveEvent keeps the zone under the pointer in mHoverZone, and mousePressEvent acts on that
 * stored zone: it pages by one page size or starts a drag. During a drag each move works the value
 * out anew from the point and value saved at the press. These changes go through setValue, and
 * thumb() turns the value back into pixels for hit testing and drawing.
 */
#include "gui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "gui/MouseEvent.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedMatrix.h"

namespace Gui {

namespace {

constexpr int kThickness = 15;
constexpr int kMinimumThumb = 20;
// The drag maps the track minus this many pixels onto the range.
constexpr int kDragMargin = 22;

// Skin layout: the track in the first 15-pixel row, the thumb's parts in the
// second.
constexpr int kTrackWidth = 10;
constexpr int kCapStartX = 0;
constexpr int kCapStartWidth = 4;
constexpr int kBodyX = 5;
constexpr int kBodyWidth = 62;
constexpr int kCapEndX = 66;
constexpr int kCapEndWidth = 5;
constexpr int kGripX = 71;
constexpr int kGripWidth = 13;
constexpr int kGripHalf = 7;

}  // namespace

Scrollbar::Scrollbar(Object* parent, int orientation) : Control(parent, -1), mOrientation(orientation), mImage(this) {
  mName = "Scrollbar";
  resize(kThickness, kThickness);
  if (Png* skin = getWindow()->getScrollbarImage()) mImage = *skin;
}

Scrollbar::~Scrollbar() = default;

int Scrollbar::length() const { return mOrientation == 0 ? mWidth : mHeight; }

int Scrollbar::alongBar(const MouseEvent& event) const { return mOrientation == 0 ? event.getX() : event.getY(); }

// The lower bound is applied last, so a page of 150 over a range of 100 gives 0, not -50.
int Scrollbar::clamped(int value) const { return std::max(0, std::min(value, mRange - mPageSize)); }

void Scrollbar::setValue(int value, bool silent) {
  mValue = clamped(value);
  if (!silent) mValueChanged(*this, mValue);
}

Scrollbar::Thumb Scrollbar::thumb() const {
  const int bar = length();
  float scale = static_cast<float>(bar) / static_cast<float>(mRange);
  int thumbLength = static_cast<int>(std::ceil(static_cast<float>(mPageSize) * scale));
  if (thumbLength < kMinimumThumb) {
    // The minimum thumb is longer than its share, so the scale shrinks to keep its end on the
    // track. Bar 200, range 1000, page 50: the share is 10, the scale becomes (10 - 21 + 200) /
    // 1000 = 0.189, and the last value, 950, puts the thumb at 179 to 199.
    scale = static_cast<float>(thumbLength - (kMinimumThumb + 1) + bar) / static_cast<float>(mRange);
    thumbLength = kMinimumThumb;
  }
  return {static_cast<int>(static_cast<float>(mValue) * scale), thumbLength};
}

int Scrollbar::zoneAt(const MouseEvent& event) const {
  const int x = event.getX() - getX(true);
  const int y = event.getY() - getY(true);
  // An empty range has no thumb and nothing to page through.
  if (mRange <= 0 || x < 0 || x >= mWidth || y < 0 || y >= mHeight) return 0;
  const int position = mOrientation == 0 ? x : y;
  const Thumb bounds = thumb();
  if (position < bounds.start) return 1;
  if (position >= bounds.start + bounds.length) return 3;
  return 2;
}

void Scrollbar::mouseMoveEvent(MouseEvent& event) {
  Control::mouseMoveEvent(event);
  if (mDragging) {
    // With a bar of 200 and a range of 1000 a unit is 178 / 1000 = 0.178 pixels, so 10 pixels
    // forward give -56 whole units and raise the value by 56.
    const float pixelsPerUnit = static_cast<float>(length() - kDragMargin) / static_cast<float>(mRange);
    const float units = static_cast<float>(mDragStartPosition - alongBar(event)) / pixelsPerUnit;
    // A bar too short to travel (or an emptied range) gives infinite or
    // undefined units: the value goes to a bound or stays.
    const double target = std::isnan(units) ? mDragStartValue : mDragStartValue - std::trunc(static_cast<double>(units));
    // Bounded before the cast, because converting a double outside the int range is undefined; -1
    // is low enough, as setValue lifts it to 0.
    setValue(static_cast<int>(std::max(-1.0, std::min(target, 2147483647.0))), false);
    update();
    return;
  }
  const int zone = zoneAt(event);
  if (zone == mHoverZone) return;
  mHoverZone = zone;
  update();
}

void Scrollbar::mousePressEvent(MouseEvent& event) {
  Control::mousePressEvent(event);
  if (event.isAccepted()) return;
  switch (mHoverZone) {
    case 1:
      setValue(mValue - mPageSize, false);
      break;
    case 2:
      mDragging = true;
      mDragStartPosition = alongBar(event);
      mDragStartValue = mValue;
      break;
    case 3:
      setValue(mValue + mPageSize, false);
      break;
    default:
      return;
  }
  event.addParticipant(this);
  event.accept();
}

void Scrollbar::mouseReleaseEvent(MouseEvent& event) {
  Control::mouseReleaseEvent(event);
  if (!mDragging) return;
  mDragging = false;
  mDragStartPosition = 0;
  mDragStartValue = 0;
  // With mDragging already cleared this takes the hover path and finds the zone anew, which stood
  // still during the drag.
  mouseMoveEvent(event);
  update();
}

void Scrollbar::drawEvent() {
  if (!mImage.isValid()) return;
  sefra::scoped_matrix matrix;
  if (mOrientation != 0) {
    sefra::draw::translate(static_cast<float>(mWidth), 0.0f);
    sefra::draw::rotate(90.0f);
  }
  const int bar = length();
  mImage.drawNinePatch(0, 0, bar, kThickness, 0, 0, kTrackWidth, kThickness, 0, 0, 0, 0);
  // Content that fits gets a bare track; this also keeps a zero range out of the division in
  // thumb().
  if (mRange <= 0 || mPageSize <= 0 || mPageSize >= mRange) return;
  const Thumb bounds = thumb();
  mImage.drawPartAt(bounds.start, 0, kCapStartX, kThickness, kCapStartWidth, kThickness);
  mImage.drawNinePatch(bounds.start + kCapStartWidth, 0, bounds.length - 2 * kCapStartWidth, kThickness, kBodyX,
                       kThickness, kBodyWidth, kThickness, 0, 0, 0, 0);
  mImage.drawPartAt(bounds.start + bounds.length - kCapStartWidth, 0, kCapEndX, kThickness, kCapEndWidth, kThickness);
  mImage.drawPartAt(bounds.start + bounds.length / 2 - kGripHalf, 0, kGripX, kThickness, kGripWidth, kThickness);
}

}  // namespace Gui
