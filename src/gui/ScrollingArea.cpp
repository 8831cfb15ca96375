/*
 * Keeps the content's position and two scrollbar values in step, in both directions. A scrollbar's
 * signal runs applyScroll, which moves the content to the negated values; the content's own move
 * and resize signals run syncScrollbars, which copies its state back silently. The wheel goes
 * through the scrollbars, while a content drag moves the content directly and lets the bars
 * follow. setSize decides which bars show before it places the viewport.
 */
#include "gui/ScrollingArea.h"

#include <algorithm>
#include <cstdlib>

#include "gui/MouseEvent.h"
#include "gui/Scrollbar.h"

namespace Gui {

namespace {

// Pixels per unit of wheel delta: 30 a notch.
constexpr double kWheelStep = 3.0;

// A hidden bar counts as 0 whatever it stores, so content that fits goes back to the origin.
int scrolledValue(const Scrollbar& scrollbar) { return scrollbar.isVisible() ? scrollbar.getValue() : 0; }

// The position at most 0 and at least as far as the content still covers
// the area.
int clampedOffset(int position, int areaSize, int contentSize) {
  // An area of 300 over content of 500 allows -200 to 0. The min keeps the lower bound at or below
  // 0, as std::clamp requires.
  return std::clamp(position, std::min(areaSize - contentSize, 0), 0);
}

}  // namespace

ScrollingArea::ScrollingArea(Object* parent, Object* content)
    : Object(parent, -1),
      mContent(content),
      mHorizontalScrollbar(nullptr),
      mVerticalScrollbar(nullptr),
      mViewport(std::make_unique<Object>(this, -1)) {
  mName = "Scrolling Area";
  mViewport->setClipping(true);
  mContent->setParent(mViewport.get());
  mHorizontalScrollbar = std::make_unique<Scrollbar>(this, 0);
  mVerticalScrollbar = std::make_unique<Scrollbar>(this, 1);
  for (Scrollbar* scrollbar : {mHorizontalScrollbar.get(), mVerticalScrollbar.get()}) {
    scrollbar->setVisible(false);
    scrollbar->mValueChanged.connect([this](Object&, int) { applyScroll(); });
  }
  // These scoped connections, declared last in the class, are cut first on destruction, before the
  // bars their handler uses go.
  mContentMoved = mContent->mMoved.connect([this](Object&, int, int) { syncScrollbars(); });
  mContentResized = mContent->mResized.connect([this](Object&, int, int) { syncScrollbars(); });
  syncScrollbars();
}

ScrollingArea::~ScrollingArea() = default;

Xy<int> ScrollingArea::getViewportSize() const { return Xy<int>(mViewport->getWidth(), mViewport->getHeight()); }

void ScrollingArea::setSize(int width, int height) {
  Object::setSize(width, height);
  int w = mWidth;
  int h = mHeight;
  const bool horizontal = w < mContent->getWidth();
  mHorizontalScrollbar->setVisible(horizontal);
  if (horizontal) h -= mHorizontalScrollbar->getHeight();
  // Tested after the horizontal bar has taken its height: an area of 300 by 200 with content of
  // 400 by 190 has 185 left, so both bars show.
  const bool vertical = h < mContent->getHeight();
  mVerticalScrollbar->setVisible(vertical);
  if (vertical) w -= mVerticalScrollbar->getWidth();
  mHorizontalScrollbar->setPosition(0, h, false);
  mHorizontalScrollbar->resize(w, mHorizontalScrollbar->getHeight());
  mVerticalScrollbar->setPosition(w, 0, false);
  mVerticalScrollbar->resize(mVerticalScrollbar->getWidth(), h);
  mViewport->setPosition(0, 0, false);
  mViewport->resize(w, h);
  syncScrollbars();
  applyScroll();
}

void ScrollingArea::syncScrollbars() {
  // Silent, since a signal would run applyScroll and move the content that is being read. Position
  // -120 gives value 120.
  mHorizontalScrollbar->setValue(std::abs(mContent->getX(false)), true);
  mHorizontalScrollbar->setRange(mContent->getWidth());
  mHorizontalScrollbar->setPageSize(mViewport->getWidth());
  mVerticalScrollbar->setValue(std::abs(mContent->getY(false)), true);
  mVerticalScrollbar->setRange(mContent->getHeight());
  mVerticalScrollbar->setPageSize(mViewport->getHeight());
}

void ScrollingArea::applyScroll() {
  mContent->setPosition(-scrolledValue(*mHorizontalScrollbar), -scrolledValue(*mVerticalScrollbar), false);
  update();
}

void ScrollingArea::mouseWheelEvent(MouseEvent& event) {
  Object::mouseWheelEvent(event);
  if (event.isAccepted() || !event.isInside(this)) return;
  event.addParticipant(this);
  event.accept();
  const Xy<double> delta = event.getWheelDelta();
  mHorizontalScrollbar->setValue(mHorizontalScrollbar->getValue() - static_cast<int>(delta.x * kWheelStep), false);
  mVerticalScrollbar->setValue(mVerticalScrollbar->getValue() - static_cast<int>(delta.y * kWheelStep), false);
}

void ScrollingArea::mousePressEvent(MouseEvent& event) {
  // Tested before the base handler, so a press outside the area, even over clipped content, goes
  // no further.
  if (event.isAccepted() || !mVisible || !event.isInside(this)) return;
  Object::mousePressEvent(event);
  if (!mDragScroll || event.isAccepted()) return;
  event.accept();
  event.addParticipant(this);
  mDragging = true;
  mDragStartOffset = Xy<double>(-mContent->getX(false), -mContent->getY(false));
  mDragStartMouse = event.getPosition();
}

void ScrollingArea::mouseMoveEvent(MouseEvent& event) {
  Object::mouseMoveEvent(event);
  if (!mDragging) return;
  event.addParticipant(this);
  event.accept();
  // Start position plus pointer travel: content at -50, pressed at 100 and moved to 80, goes to
  // -70.
  const int x = static_cast<int>(-mDragStartOffset.x) + event.getX() - mDragStartMouse.x;
  const int y = static_cast<int>(-mDragStartOffset.y) + event.getY() - mDragStartMouse.y;
  mContent->setPosition(clampedOffset(x, mWidth, mContent->getWidth()),
                        clampedOffset(y, mHeight, mContent->getHeight()), false);
  update();
}

void ScrollingArea::mouseReleaseEvent(MouseEvent& event) {
  Object::mouseReleaseEvent(event);
  mDragging = false;
}

void ScrollingArea::mouseDoubleClickEvent(MouseEvent& event) {
  if (event.isInside(this)) Object::mouseDoubleClickEvent(event);
}

}  // namespace Gui
