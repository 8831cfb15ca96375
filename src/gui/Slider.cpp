/*
 * Maps pointer positions to an integer value and back, with two kinds of drag. A press either
 * jumps the value to the pointer and then drags it by the distance from the press, or starts a
 * fine drag, which hides the pointer, holds it in place and adds up scaled movement with its
 * fractions. Moves report the value as continuous when it changes; the release that ends a drag
 * reports a final one even if it did not. step(), the pixels per value, links track length and
 * range in both directions.
 */
#include "gui/Slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ErrorValue.h"
#include "base/FloatToInt.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedMatrix.h"

namespace Gui {

namespace {

// The usable track leaves this many pixels at either end.
constexpr int kTrackInset = 3;
constexpr int kTrackHeight = 8;
constexpr int kCapWidth = 6;
constexpr int kMiddleWidth = 10;
// The right cap and the handle are taken from the image's right edge.
constexpr int kRightCapFromEnd = 18;
constexpr int kHandleFromEnd = 12;
constexpr int kHandleSize = 12;
constexpr int kPreferredHeightExtra = 8;

int truncated(double value) { return Kova::truncateToInt32(value); }

// base + sign * whole units, saturated to the int range; a track too short to
// have steps gives infinite or undefined units, which leave the value at a
// bound or where it was.
int shifted(int base, int sign, float units) {
  if (std::isnan(units)) return base;
  const double value = base + sign * std::trunc(static_cast<double>(units));
  return static_cast<int>(std::max(-2147483648.0, std::min(value, 2147483647.0)));
}

}  // namespace

Slider::Slider(Object* parent, int orientation, bool inverted)
    : Control(parent, -1),
      mOrientation(orientation),
      mImage(getWindow()->getSliderImage()),
      mDirection(inverted ? -1 : 1) {
  mName = "Slider";
  resize(40, 13);
}

Slider::~Slider() {
  // A slider that goes during a fine drag must not leave the pointer hidden.
  if (mDragging && mFineDragging) getWindow()->showCursor();
}

int Slider::computePreferredHeight() { return (mImage ? mImage->getHeight() : 0) + kPreferredHeightExtra; }

float Slider::step() const {
  // Infinity makes a division by the step give 0, so a click on a slider with a single value keeps
  // that value. Otherwise a length of 106 with 101 steps gives (106 - 6) / 100 = 1 pixel.
  if (mSteps <= 1) return std::numeric_limits<float>::infinity();
  return static_cast<float>(length() - 2 * kTrackInset) / static_cast<float>(mSteps - 1);
}

int Slider::clamped(int value) const {
  const int lo = mRestricted ? mAllowedMinimum : mMinimum;
  const int hi = mRestricted ? mAllowedMaximum : mMaximum;
  return std::max(lo, std::min(value, hi));
}

void Slider::setValue(int value, bool silent, bool continuous, bool snap) {
  const int old = mValue;
  mValue = clamped(value);
  if (snap) snapToTick();
  if (silent) return;
  // A final value is signalled even when it is unchanged, a continuous one only when it differs
  // from the old.
  if (mValue != old || !continuous) mValueChanged(*this, mValue, continuous);
}

void Slider::setRange(int minimum, int maximum) {
  mMinimum = minimum;
  mMaximum = maximum;
  mSteps = maximum - minimum + 1;
  const int old = mValue;
  mValue = clamped(mValue);
  if (mValue != old) mValueChanged(*this, mValue, true);
  update();
}

void Slider::setTicks(const std::vector<int>& ticks) {
  mTicks = ticks;
  // snapToTick does a binary search and needs the ticks in order; the first and last also become
  // the range.
  std::sort(mTicks.begin(), mTicks.end());
  if (!mTicks.empty()) setRange(mTicks.front(), mTicks.back());
}

void Slider::setFineAdjustment(bool fineMode, double factor, double shiftFactor) {
  mFineMode = fineMode;
  mFineFactor = factor;
  mFineFactorShift = shiftFactor;
}

int Slider::valueToPosition(int value) const {
  if (mSteps <= 1) throw ErrorValue("Slider ValueRange too small");
  // Counted from the inset, not the widget's edge. With 2 pixels a step in 0 to 100, value 30
  // gives 60, or 140 when inverted.
  const int offset = mDirection < 0 ? mMaximum - value : value - mMinimum;
  return truncated(static_cast<float>(offset) * step());
}

void Slider::snapToTick() {
  if (mTicks.empty()) return;
  const auto upper = std::lower_bound(mTicks.begin(), mTicks.end(), mValue);
  if (upper == mTicks.end() || upper == mTicks.begin()) return;
  const int lower = *(upper - 1);
  // Between ticks 10 and 20, 14 goes to 10 and the tie at 15 goes to 20.
  mValue = mValue - lower < *upper - mValue ? lower : *upper;
}

int Slider::handleTravelOrigin() const { return mSteps > 1 ? getHandlePosition() : 0; }

void Slider::mousePressEvent(MouseEvent& event) {
  Control::mousePressEvent(event);
  if (mLocked || !event.isInside(this)) return;
  event.addParticipant(this);
  event.accept();
  // A second button during a drag starts nothing: the pointer is hidden once
  // and one release ends the drag.
  if (mDragging) return;
  mDragging = true;
  mFineDragging = false;
  mPressPos = mOrientation == 0 ? event.getX() : event.getY();
  if (mFineMode || (getWindow()->getKeyboardModifiers() & kModifierAlt)) {
    startFineDrag(event);
  } else {
    jumpTo(event);
  }
  // Taken after the jump, so that the drag goes on from the value the jump has set.
  mPressValue = mValue;
}

void Slider::startFineDrag(const MouseEvent& event) {
  getWindow()->hideCursor();
  mSavedCursor = event.getPosition();
  mHandleStart = handleTravelOrigin();
  mFineDragging = true;
  mFineValue = mValue;
}

void Slider::jumpTo(const MouseEvent& event) {
  // A vertical slider counts from its bottom edge: height 106 and local y 83 give 20 pixels.
  const int along = mOrientation == 0 ? mapToLocalX(event.getX()) - kTrackInset
                                      : mHeight - mapToLocalY(event.getY()) - kTrackInset;
  const float steps = static_cast<float>(along) / step();
  // An inverted slider draws mMaximum at the track's start, so a click counts
  // from there.
  setValue(mDirection < 0 ? shifted(mMaximum, -1, steps) : shifted(mMinimum, 1, steps), false, true, true);
}

void Slider::mouseMoveEvent(MouseEvent& event) {
  Control::mouseMoveEvent(event);
  if (!mDragging) return;
  event.addParticipant(this);
  const int target = mFineDragging ? fineDragValue(event) : dragValue(event);
  const int old = mValue;
  mValue = clamped(target);
  // A fine drag may rest between ticks.
  if (!mFineDragging) snapToTick();
  if (mValue != old) mValueChanged(*this, mValue, true);
  update();
}

int Slider::fineDragValue(const MouseEvent& event) {
  const int dx = event.getX() - mSavedCursor.x;
  const int dy = event.getY() - mSavedCursor.y;
  Window* window = getWindow();
  // Put back after each move, so that the next distance is again measured from the saved point and
  // the hidden pointer does not run into the screen's edge.
  window->setMousePosition(mSavedCursor);
  const double factor = (window->getKeyboardModifiers() & kModifierShift) ? mFineFactorShift : mFineFactor;
  if (mOrientation == 0) {
    mFineValue += dx * factor * mDirection;
  } else {
    mFineValue -= dy * factor * mDirection;
  }
  // Bounding the running sum keeps pushes past an end from piling up, which would have to be
  // undone before the value moved again.
  mFineValue = std::max(static_cast<double>(mMinimum), std::min(mFineValue, static_cast<double>(mMaximum)));
  // Adding 0.5 rounds: 7 pixels at a factor of 0.1 take 50 to 50.7, which becomes 51.
  return truncated(mFineValue + 0.5);
}

int Slider::dragValue(const MouseEvent& event) const {
  // Measured from the press each time, so dropped fractions do not add up. At 2 pixels a step, 7
  // pixels right of the press is 3 steps: 30 becomes 33, or 27 when inverted.
  if (mOrientation == 0) return shifted(mPressValue, -mDirection, static_cast<float>(mPressPos - event.getX()) / step());
  return shifted(mPressValue, mDirection, static_cast<float>(mPressPos - event.getY()) / step());
}

void Slider::mouseReleaseEvent(MouseEvent& event) {
  Control::mouseReleaseEvent(event);
  if (mLocked || !mDragging) return;
  mDragging = false;
  mPressPos = 0;
  mPressValue = 0;
  if (mFineDragging) endFineDrag();
  mValue = clamped(mValue);
  mValueChanged(*this, mValue, false);
  mReleased(mName);
  update();
}

void Slider::endFineDrag() {
  mFineDragging = false;
  // The pointer comes back where it was relative to the handle: a handle that went from 40 to 65
  // shifts it by 25.
  const int delta = handleTravelOrigin() - mHandleStart;
  if (mOrientation == 0) {
    mSavedCursor.x += delta;
  } else {
    mSavedCursor.y -= delta;
  }
  Window* window = getWindow();
  window->setMousePosition(mSavedCursor);
  window->showCursor();
}

void Slider::drawEvent() {
  if (!mImage || !mImage->isValid()) return;
  sefra::scoped_matrix matrix;
  if (mOrientation != 0) {
    sefra::draw::translate(0.0f, static_cast<float>(mHeight));
    sefra::draw::rotate(-90.0f);
  }
  if (mLocked) {
    sefra::draw::saveAttributes(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
    sefra::draw::enableAlphaBlending();
    sefra::draw::color(1.0f, 1.0f, 1.0f, 0.5f);
  }
  // valueToPosition throws when the range has fewer than two values, and the saved attributes must
  // be restored then too.
  try {
    drawTrack();
    drawHandle();
  } catch (...) {
    if (mLocked) sefra::draw::restoreAttributes();
    throw;
  }
  if (mLocked) sefra::draw::restoreAttributes();
}

void Slider::drawTrack() {
  const int bar = length();
  const int imageWidth = mImage->getWidth();
  const auto middle = [this](int x, int width) {
    mImage->drawNinePatch(x, 0, width, kTrackHeight, kCapWidth, 0, kMiddleWidth, kTrackHeight, 0, 0, 0, 0);
  };
  mImage->drawPartAt(0, 0, 0, 0, kCapWidth, kTrackHeight);
  middle(kCapWidth, bar - 2 * kCapWidth);
  mImage->drawPartAt(bar - kCapWidth, 0, imageWidth - kRightCapFromEnd, 0, kCapWidth, kTrackHeight);
  if (!mRestricted) return;
  sefra::draw::color(0.4f, 0.4f, 0.4f, 0.5f);
  if (mMinimum < mAllowedMinimum) middle(0, valueToPosition(mAllowedMinimum) + kTrackInset);
  if (mAllowedMaximum < mMaximum) {
    const int start = valueToPosition(mAllowedMaximum) + kTrackInset;
    middle(start, bar - start);
  }
}

void Slider::drawHandle() {
  // Set anew, since drawTrack may leave its grey behind.
  sefra::draw::color(1.0f, 1.0f, 1.0f, 0.5f);
  if (mSteps <= 1) return;
  const int position = getHandlePosition();
  if (mRestricted && (mValue < mAllowedMinimum || mValue > mAllowedMaximum)) sefra::draw::color(1.0f, 0.5f, 0.5f, 0.5f);
  mImage->drawPartAt(position - kTrackInset, kTrackInset, mImage->getWidth() - kHandleFromEnd, 0, kHandleSize,
                     kHandleSize);
}

}  // namespace Gui
