/*
 * Checks how a scrolling area lays out its viewport and scrollbars around a content object and
 * moves that content by wheel, scrollbar and drag. Scroller puts a content object into an area at
 * a fixed place, and the tests send window mouse events or call the scrollbar directly. Scrolling
 * shows up as a content position of zero or below, while the scrollbar holds the same distance as
 * a positive value.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "TestWindow.h"
#include "gui/MouseEvent.h"
#include "gui/Scrollbar.h"
#include "gui/ScrollingArea.h"

namespace {

using GuiTest::Recorder;
using GuiTest::TestWindow;

// An area at (50, 40), 200 x 100, over a content object of the given size.
struct Scroller {
  // The content starts as a child of the window; the area then takes it into its viewport, as the
  // first test checks through getParent. The area is declared after the content and so is
  // destroyed before it.
  Scroller(TestWindow& window, int contentWidth, int contentHeight) : content(&window, -1, "content", nullptr) {
    content.resize(contentWidth, contentHeight);
    area = std::make_unique<Gui::ScrollingArea>(&window, &content);
    area->setPosition(50, 40, false);
    area->resize(200, 100);
  }
  // The position is relative to the viewport: it is 0 for unscrolled content although the area
  // lies at (50, 40).
  int contentX() const { return content.getX(false); }
  int contentY() const { return content.getY(false); }

  Recorder content;
  std::unique_ptr<Gui::ScrollingArea> area;
};

void wheel(TestWindow& window, int x, int y, double notches) {
  Gui::MouseEvent event(x, y, 0, Gui::Xy<double>(0.0, 10.0 * notches), 0);
  window.mouseWheelEvent(event);
}

TEST(ScrollingAreaTest, ScrollbarsAppearOnlyForContentThatDoesNotFit) {
  TestWindow window;
  Scroller fits(window, 150, 80);
  EXPECT_EQ(fits.area->getName(), "Scrolling Area");
  EXPECT_EQ(fits.content.getParent(), fits.area->getViewport());
  EXPECT_TRUE(fits.area->getViewport()->isClipping());
  EXPECT_FALSE(fits.area->getHorizontalScrollbar()->isVisible());
  EXPECT_FALSE(fits.area->getVerticalScrollbar()->isVisible());
  EXPECT_EQ(fits.area->getViewportSize().x, 200);
  EXPECT_EQ(fits.area->getViewportSize().y, 100);

  // Wider content: the horizontal bar takes its height off the viewport,
  // which then is too low for the content as well.
  fits.content.resize(300, 90);
  // The area gets the size it already has, so only the larger content can bring up the bars.
  fits.area->resize(200, 100);
  Gui::Scrollbar* horizontal = fits.area->getHorizontalScrollbar();
  Gui::Scrollbar* vertical = fits.area->getVerticalScrollbar();
  EXPECT_TRUE(horizontal->isVisible());
  EXPECT_TRUE(vertical->isVisible());
  const int thickness = horizontal->getHeight();
  EXPECT_EQ(fits.area->getViewportSize().x, 200 - vertical->getWidth());
  EXPECT_EQ(fits.area->getViewportSize().y, 100 - thickness);
  EXPECT_EQ(horizontal->getY(false), 100 - thickness);
  EXPECT_EQ(horizontal->getRange(), 300);
  // The range counts the content's pixels and the page the visible ones, so the largest value is
  // the width still hidden.
  EXPECT_EQ(horizontal->getPageSize(), 200 - vertical->getWidth());
  EXPECT_EQ(vertical->getX(false), 200 - vertical->getWidth());
}

TEST(ScrollingAreaTest, TheWheelScrollsThirtyPixelsANotchWithinTheContent) {
  TestWindow window;
  Scroller scroller(window, 180, 400);
  wheel(window, 100, 80, -1.0);
  EXPECT_EQ(scroller.contentY(), -30);
  wheel(window, 100, 80, -2.0);
  EXPECT_EQ(scroller.contentY(), -90);
  wheel(window, 100, 80, -100.0);
  // The limit is 100 - 400 = -300. It uses the full height of 100, so no horizontal bar is taking
  // space: 180 pixels of content still fit beside the vertical bar.
  EXPECT_EQ(scroller.contentY(), -300);
  EXPECT_EQ(scroller.area->getVerticalScrollbar()->getValue(), 300);
  wheel(window, 100, 80, 100.0);
  EXPECT_EQ(scroller.contentY(), 0);
  EXPECT_EQ(scroller.contentX(), 0);
  // Outside the area (right edge excluded) the wheel does nothing.
  wheel(window, 250, 80, -1.0);
  EXPECT_EQ(scroller.contentY(), 0);
}

TEST(ScrollingAreaTest, TheScrollbarMovesTheContentAndTheContentMovesTheScrollbar) {
  TestWindow window;
  Scroller scroller(window, 600, 90);
  // Not silent, because the report is what carries the new value to the content.
  scroller.area->getHorizontalScrollbar()->setValue(120, false);
  EXPECT_EQ(scroller.contentX(), -120);
  scroller.content.setPosition(-250, 0, false);
  EXPECT_EQ(scroller.area->getHorizontalScrollbar()->getValue(), 250);
}

TEST(ScrollingAreaTest, DragScrollingKeepsTheContentCoveringTheArea) {
  TestWindow window;
  Scroller scroller(window, 500, 300);
  scroller.area->setDragScroll(true);
  Gui::MouseEvent press(100, 80, 0, 0);
  window.mousePressEvent(press);
  EXPECT_TRUE(scroller.area->isDragging());
  // Each row is a pointer position and the content position expected for it. From the press at
  // (100, 80), (60, 50) moves the content by (-40, -30). (300, 300) would pull it past its top
  // left corner and stops at 0, 0. (-900, -900) stops at 200 - 500 = -300 and 100 - 300 = -200.
  for (const auto& [x, y, expectedX, expectedY] : std::vector<std::array<int, 4>>{
           {60, 50, -40, -30}, {300, 300, 0, 0}, {-900, -900, -300, -200}}) {
    Gui::MouseEvent move(x, y, 0, 0);
    window.mouseMoveEvent(move);
    EXPECT_EQ(scroller.contentX(), expectedX) << x;
    EXPECT_EQ(scroller.contentY(), expectedY) << y;
  }
  Gui::MouseEvent release(0, 0, 0, 0);
  // The release lies outside the area, which starts at (50, 40), and still ends the drag.
  window.mouseReleaseEvent(release);
  EXPECT_FALSE(scroller.area->isDragging());
}

}  // namespace
