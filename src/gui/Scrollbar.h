#pragma once

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"
#include "gui/Png.h"

namespace Gui {

// A 15-pixel-thick scroll bar: an integer value in 0 .. range - page size,
// shown as a thumb on a track drawn from the window's scrollbar skin. A press
// on the track pages, a press on the thumb drags it; every change is reported
// through mValueChanged. Owners translate wheel events into setValue.
class Scrollbar : public Control {
 public:
  // Orientation 0 is horizontal, any other value vertical.
  Scrollbar(Object* parent, int orientation);
  ~Scrollbar() override;

  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void drawEvent() override;

  int getValue() const { return mValue; }
  // Clamps to 0 .. range - page size; unless silent, reports the stored value
  // even when it did not change.
  void setValue(int value, bool silent);
  int getRange() const { return mRange; }
  // Range and page size are stored as they are; the next setValue or press
  // brings the value back into the new bounds.
  void setRange(int range) { mRange = range; }
  int getPageSize() const { return mPageSize; }
  void setPageSize(int pageSize) { mPageSize = pageSize; }
  int getOrientation() const { return mOrientation; }
  bool isDragging() const { return mDragging; }
  // 0 outside the bar, 1 track before the thumb, 2 thumb, 3 track after it.
  int getHoverZone() const { return mHoverZone; }

  boost::signals2::signal<void(Object&, int)> mValueChanged;

 private:
  struct Thumb {
    int start;
    int length;
  };

  int length() const;
  // The pointer's coordinate along the bar, in window coordinates.
  int alongBar(const MouseEvent& event) const;
  Thumb thumb() const;
  int clamped(int value) const;
  int zoneAt(const MouseEvent& event) const;

  int mOrientation;
  Png mImage;
  int mValue = 0;
  int mRange = 0;
  int mPageSize = 0;
  bool mDragging = false;
  int mDragStartPosition = 0;
  int mDragStartValue = 0;
  int mHoverZone = 0;
};

}  // namespace Gui
