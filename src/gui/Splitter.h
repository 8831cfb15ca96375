#pragma once

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"
#include "gui/Png.h"

namespace Gui {

// A thin divider that the user drags. It moves nothing itself: it reports
// where its leading edge should lie, and its owner moves it and lays out
// the panels on both sides. It shows the sizing cursor while the pointer is
// over it or dragging.
class Splitter : public Control {
 public:
  // Orientation 0: a horizontal bar dragged up and down; 1: a vertical bar
  // dragged left and right.
  Splitter(Object* parent, int orientation);
  ~Splitter() override;

  bool isDragging() const { return mDragging; }
  int getOrientation() const { return mOrientation; }
  // The cursor shape the splitter shows: west-east or north-south sizing.
  int getCursorShape() const;

  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void drawEvent() override;

  // The absolute coordinate along the drag axis for the leading edge.
  boost::signals2::signal<void(Splitter&, int)> mDragged;

 private:
  int alongAxis(const MouseEvent& event) const;

  int mOrientation;
  Png mImage;
  bool mDragging = false;
  int mGrabOffset = 0;
};

}  // namespace Gui
