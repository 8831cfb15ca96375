#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"
#include "gui/Xy.h"

namespace Gui {

class Png;

// An integer slider over [minimum, maximum], optionally limited to an allowed
// sub-range that is shaded on the track, snapping to tick values. A press
// jumps the handle, a drag moves it by whole steps; with Alt (or in fine mode)
// the drag is fine: the pointer is hidden and pinned while the value moves by
// a fraction of a unit per pixel, and it reappears where the handle went.
// Every interaction ends with one final report and mReleased.
class Slider : public Control {
 public:
  // Orientation 0 is horizontal (values grow to the right), any other value
  // vertical (values grow upwards); an inverted slider runs the other way.
  Slider(Object* parent, int orientation, bool inverted);
  ~Slider() override;

  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void drawEvent() override;
  virtual int getPreferredHeight() { return computePreferredHeight(); }
  virtual int computePreferredHeight();

  int getValue() const { return mValue; }
  // Continuous reports go out only for a change, final ones always.
  void setValue(int value, bool silent, bool continuous, bool snap);
  void setRange(int minimum, int maximum);
  void setTicks(const std::vector<int>& ticks);
  void setFineAdjustment(bool fineMode, double factor, double shiftFactor);
  void lockInput() { mLocked = true; }
  void unlockInput() { mLocked = false; }
  bool isLocked() const { return mLocked; }
  int getMinimum() const { return mMinimum; }
  int getMaximum() const { return mMaximum; }
  void setAllowedMinimum(int value) { mAllowedMinimum = value; }
  void setAllowedMaximum(int value) { mAllowedMaximum = value; }
  void setRangeRestricted(bool restricted) { mRestricted = restricted; }
  // The handle's offset along the track in pixels; throws ErrorValue "Slider
  // ValueRange too small" when the range holds fewer than two values.
  int valueToPosition(int value) const;
  int getHandlePosition() const { return valueToPosition(mValue); }
  void snapToTick();
  bool isDragging() const { return mDragging; }
  bool isFineDragging() const { return mFineDragging; }

  boost::signals2::signal<void(Object&, int, bool)> mValueChanged;
  boost::signals2::signal<void(std::string)> mReleased;

 protected:
  int length() const { return mOrientation == 0 ? mWidth : mHeight; }
  // Pixels per value step along the usable track.
  float step() const;
  int clamped(int value) const;
  void drawTrack();
  void drawHandle();

  int mOrientation;
  Png* mImage;
  int mValue = 0;
  int mMinimum = 0;
  int mMaximum = 99;
  int mAllowedMinimum = 0;
  int mAllowedMaximum = 100;
  bool mRestricted = false;
  int mSteps = 100;
  std::vector<int> mTicks;
  Xy<int> mSavedCursor{0, 0};
  int mHandleStart = 0;
  bool mDragging = false;
  bool mLocked = false;
  int mPressPos = 0;
  int mPressValue = 0;
  bool mFineMode = false;
  double mFineFactor = 0.1;
  double mFineFactorShift = 0.5;
  bool mFineDragging = false;
  double mFineValue = 0.0;
  int mDirection;

 private:
  // The handle position a fine drag measures its travel from; 0 when the
  // range has a single value and the handle has nowhere to go.
  int handleTravelOrigin() const;
  void startFineDrag(const MouseEvent& event);
  void jumpTo(const MouseEvent& event);
  int fineDragValue(const MouseEvent& event);
  int dragValue(const MouseEvent& event) const;
  void endFineDrag();
};

}  // namespace Gui
