#pragma once

#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"
#include "gui/Xy.h"

namespace Gui {

class Png;

// The two-dimensional grading control: a colour wheel with a picker on a
// point in wheel units (one unit is a quarter of the wheel image's width). A
// drag is slow and relative: the pointer is hidden and pinned while the point
// moves by a hundredth (Shift: a twentieth) of the pointer's motion, kept in
// the disc of the maximum radius; at the end the pointer reappears shifted by
// the picker's travel. Every drag ends with one final report and mReleased.
class ColorWheel : public Control {
 public:
  ColorWheel(Object* parent, double maxRadius, bool inverted);
  ~ColorWheel() override;

  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseDoubleClickEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void drawEvent() override;
  // Fits the control to one half of the wheel image.
  virtual void adjustSize();

  // Not limited to the disc; the next drag move brings the point back.
  void setValue(const Xy<double>& point, bool silent);
  Xy<double> getValue() const;
  void setEnabled(bool enabled) { mEnabled = enabled; }
  bool isEnabled() const { return mEnabled; }
  bool isDragging() const { return mDragging; }

  boost::signals2::signal<void(Control&, bool)> mValueChanged;
  boost::signals2::signal<void(std::string)> mReleased;

 protected:
  // The press handling a double click shares; a press on the edge counts as
  // inside.
  void pressed(MouseEvent& event);

  double mMaxRadius;
  Png* mWheelImage;
  Png* mPickerImage;
  Xy<double> mScale;
  Xy<double> mValue{0.0, 0.0};
  Xy<int> mSavedCursor{0, 0};
  Xy<double> mDragStart{0.0, 0.0};
  bool mDragging = false;
  bool mEnabled = true;
  int mDirection;
};

}  // namespace Gui
