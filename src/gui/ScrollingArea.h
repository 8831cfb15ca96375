#pragma once

#include <memory>

#include <boost/signals2/connection.hpp>

#include "gui/Object.h"
#include "gui/Xy.h"

namespace Gui {

class Scrollbar;

// Shows a larger content object through a clipping viewport, with a
// horizontal and a vertical scrollbar that appear only when the content
// does not fit. The wheel scrolls 30 pixels a notch; dragging the content
// scrolls it when enabled. The content belongs to the caller and must outlive
// the area.
class ScrollingArea : public Object {
 public:
  ScrollingArea(Object* parent, Object* content);
  ~ScrollingArea() override;

  void setSize(int width, int height) override;
  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseDoubleClickEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void mouseWheelEvent(MouseEvent& event) override;

  Object* getContent() const { return mContent; }
  Object* getViewport() const { return mViewport.get(); }
  Scrollbar* getHorizontalScrollbar() const { return mHorizontalScrollbar.get(); }
  Scrollbar* getVerticalScrollbar() const { return mVerticalScrollbar.get(); }
  Xy<int> getViewportSize() const;
  void setDragScroll(bool enabled) { mDragScroll = enabled; }
  bool isDragging() const { return mDragging; }
  // Scrollbar values, ranges and pages from the content and the viewport.
  void syncScrollbars();
  // The content's position from the scrollbar values.
  void applyScroll();

 private:
  Object* mContent;
  std::unique_ptr<Scrollbar> mHorizontalScrollbar;
  std::unique_ptr<Scrollbar> mVerticalScrollbar;
  std::unique_ptr<Object> mViewport;
  bool mDragScroll = false;
  bool mDragging = false;
  Xy<double> mDragStartOffset;
  Xy<int> mDragStartMouse;
  boost::signals2::scoped_connection mContentMoved;
  boost::signals2::scoped_connection mContentResized;
};

}  // namespace Gui
