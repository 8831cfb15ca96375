/*
 * Drives a scrollbar through a test window's mouse events and checks its hover zones, its value
 * and the values it reports. Bar builds the scrollbar, turns one coordinate along it into a
 * pointer event for either orientation, and collects the reports. Tests that press first move the
 * pointer to the same place, so that the hover zone is set before the button goes down. Values run
 * from 0 to the range less the page size, and the expected numbers follow from that bound.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestWindow.h"
#include "gui/MouseEvent.h"
#include "gui/Scrollbar.h"

namespace {

using GuiTest::TestWindow;

// A scrollbar at (0, 0) that records every value it reports.
struct Bar {
  Bar(TestWindow& window, int orientation, int length, int range, int pageSize, int value)
      : window(window), bar(&window, orientation) {
    if (orientation == 0) {
      bar.resize(length, 15);
    } else {
      bar.resize(15, length);
    }
    bar.setRange(range);
    bar.setPageSize(pageSize);
    // Range and page size come first because the value is clamped against both: with range 100 and
    // page 150 a value of 30 becomes 0. The true makes the call silent.
    bar.setValue(value, true);
    // The handler captures this, so a Bar must stay where it was built; a copy's or moved object's
    // reports would still go to the old address.
    bar.mValueChanged.connect([this](Gui::Object&, int v) { reports.push_back(v); });
  }
  // The pointer coordinate along the bar; the other one lies in the middle.
  Gui::MouseEvent at(int along) const {
    return bar.getOrientation() == 0 ? Gui::MouseEvent(along, 7, 0, 0) : Gui::MouseEvent(7, along, 0, 0);
  }
  void move(int along) {
    Gui::MouseEvent event = at(along);
    window.mouseMoveEvent(event);
  }
  bool press(int along) {
    Gui::MouseEvent event = at(along);
    window.mousePressEvent(event);
    return event.isAccepted();
  }
  void release(int along) {
    Gui::MouseEvent event = at(along);
    window.mouseReleaseEvent(event);
  }

  TestWindow& window;
  Gui::Scrollbar bar;
  std::vector<int> reports;
};

// One pointer position and the zone expected there: 1 before the thumb, 2 on it, 3 after it, 0 for
// none.
struct Zone {
  int orientation, length, range, pageSize, value;
  int along;
  int zone;
};

TEST(ScrollbarTest, ZonesFollowTheThumbWithItsTwentyPixelMinimum) {
  const std::vector<Zone> cases = {
      // Range 100, page 25, 200 pixels: a 50-pixel thumb at twice the value.
      {0, 200, 100, 25, 40, 79, 1},
      {0, 200, 100, 25, 40, 80, 2},
      {0, 200, 100, 25, 40, 129, 2},
      {0, 200, 100, 25, 40, 130, 3},
      {1, 200, 100, 25, 40, 79, 1},
      {1, 200, 100, 25, 40, 130, 3},
      // Page 2: the 4-pixel thumb is drawn 20 long at 1.83 pixels a unit.
      {0, 200, 100, 2, 50, 90, 1},
      {0, 200, 100, 2, 50, 91, 2},
      {0, 200, 100, 2, 50, 110, 2},
      {0, 200, 100, 2, 50, 111, 3},
      // Off the bar.
      {0, 200, 100, 25, 40, 200, 0},
      {0, 200, 100, 25, 40, -1, 0},
      // An empty range has nothing to page: no zone anywhere.
      {0, 200, 0, 0, 0, 0, 0},
      {0, 200, 0, 25, 0, 100, 0},
  };
  for (const Zone& c : cases) {
    TestWindow window;
    Bar bar(window, c.orientation, c.length, c.range, c.pageSize, c.value);
    bar.move(c.along);
    EXPECT_EQ(bar.bar.getHoverZone(), c.zone) << c.orientation << " page " << c.pageSize << " at " << c.along;
  }
}

TEST(ScrollbarTest, PressesOnTheTrackPageAndReportOnce) {
  TestWindow window;
  Bar before(window, 0, 200, 100, 25, 40);
  before.move(10);
  EXPECT_TRUE(before.press(10));
  // One page back: 40 - 25 = 15.
  EXPECT_EQ(before.bar.getValue(), 15);
  EXPECT_EQ(before.reports, std::vector<int>{15});

  TestWindow other;
  Bar after(other, 0, 200, 100, 25, 70);
  after.move(195);
  EXPECT_TRUE(after.press(195));
  // A page forward would give 70 + 25 = 95, but the value stops at 100 - 25 = 75, and the report
  // carries the clamped value.
  EXPECT_EQ(after.bar.getValue(), 75);
  EXPECT_EQ(after.reports, std::vector<int>{75});
}

TEST(ScrollbarTest, AnEmptyRangeOrAFullPageTakesNoPressesThatMoveTheValue) {
  TestWindow window;
  Bar empty(window, 0, 200, 0, 0, 0);
  empty.move(100);
  EXPECT_FALSE(empty.press(100));
  EXPECT_TRUE(empty.reports.empty());

  TestWindow other;
  // A page of 150 over a range of 100 leaves no travel, so 0 is the only value.
  Bar full(other, 0, 200, 100, 150, 30);
  EXPECT_EQ(full.bar.getValue(), 0);
  full.bar.setValue(30, false);
  EXPECT_EQ(full.bar.getValue(), 0);
}

TEST(ScrollbarTest, SetValueClampsAndReportsUnlessSilent) {
  TestWindow window;
  Bar bar(window, 0, 200, 100, 20, 0);
  bar.bar.setValue(500, true);
  EXPECT_EQ(bar.bar.getValue(), 80);
  EXPECT_TRUE(bar.reports.empty());
  bar.bar.setValue(-5, false);
  EXPECT_EQ(bar.bar.getValue(), 0);
  // The value is already 0, yet a call that is not silent reports again, hence the second 0 below.
  bar.bar.setValue(0, false);
  EXPECT_EQ(bar.reports, (std::vector<int>{0, 0}));
  // A new range alone leaves the value where it was.
  bar.bar.setValue(80, true);
  bar.bar.setRange(50);
  EXPECT_EQ(bar.bar.getValue(), 80);
  // Setting the same value again applies the new bound: 80 is clamped to 50 - 20 = 30.
  bar.bar.setValue(bar.bar.getValue(), false);
  EXPECT_EQ(bar.bar.getValue(), 30);
}

TEST(ScrollbarTest, DraggingTheThumbReportsEveryMoveInWholeUnits) {
  TestWindow window;
  Bar bar(window, 1, 200, 100, 25, 40);
  bar.move(100);
  ASSERT_EQ(bar.bar.getHoverZone(), 2);
  EXPECT_TRUE(bar.press(100));
  EXPECT_TRUE(bar.bar.isDragging());
  EXPECT_TRUE(bar.reports.empty());
  // (200 - 22) / 100 = 1.78 pixels a unit.
  bar.move(118);
  // 18 pixels / 1.78 = 10.1, cut to 10 whole units: 40 + 10 = 50.
  EXPECT_EQ(bar.bar.getValue(), 50);
  bar.move(60);
  // Measured from the press at 100, not from the last move: -40 / 1.78 = -22.5, cut to -22, so 40
  // - 22 = 18.
  EXPECT_EQ(bar.bar.getValue(), 18);
  // At a bound every move still reports.
  bar.move(-400);
  bar.move(-500);
  EXPECT_EQ(bar.reports, (std::vector<int>{50, 18, 0, 0}));
  bar.release(-500);
  EXPECT_FALSE(bar.bar.isDragging());
  EXPECT_EQ(bar.bar.getHoverZone(), 0);
  bar.move(-300);
  EXPECT_EQ(bar.reports.size(), 4u);
}

TEST(ScrollbarTest, ABarTooShortToTravelDragsToABoundWithoutOverflow) {
  TestWindow window;
  // With 22 pixels the divisor used above is (22 - 22) / 100 = 0 pixels a unit, so a drag cannot
  // be converted by dividing.
  Bar bar(window, 0, 22, 100, 10, 50);
  bar.move(10);
  ASSERT_EQ(bar.bar.getHoverZone(), 2);
  bar.press(10);
  bar.move(10);
  bar.move(12);
  bar.move(5);
  // No motion keeps 50, any motion forward goes to the maximum 100 - 10 = 90, and any motion back
  // goes to 0.
  EXPECT_EQ(bar.reports, (std::vector<int>{50, 90, 0}));
}

}  // namespace
