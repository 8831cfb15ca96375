/*
 * Drives a splitter bar with mouse events and checks the positions it reports, its grab on the
 * window and the cursor shape it asks for. Most tests use one fixture that lays a bar over a
 * recorder and collects the reports, so a test sends a press, some moves and a release and then
 * compares lists. The last test repeats a drag with real pointer input and pumps the event loop
 * until each step has shown its effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "gui/MouseEvent.h"
#include "gui/Splitter.h"
#include "support/gui/DesktopFixture.h"

namespace {

// A window that takes every cursor shape and remembers them.
class CursorWindow : public GuiTest::TestWindow {
 public:
  bool applyCursorShape(int shape) override {
    // Every call is kept, not just the last shape, so a test can also tell that a shape was not
    // applied twice.
    shapes.push_back(shape);
    return true;
  }
  std::vector<int> shapes;
};

// A splitter in a window over a recorder, its reports kept in order.
struct SplitterFixture {
  explicit SplitterFixture(int orientation) : below(&window, -1, "below", &log), splitter(&window, orientation) {
    below.resize(800, 600);
    if (orientation == 1) {
      splitter.setPosition(300, 0, true);
      splitter.resize(6, 600);
    } else {
      splitter.setPosition(0, 200, true);
      splitter.resize(800, 6);
    }
    // The slot writes through this, so a fixture must stay where it was built and not be copied or
    // moved.
    splitter.mDragged.connect([this](Gui::Splitter&, int position) { reports.push_back(position); });
  }
  template <typename Handler>
  bool send(Handler handler, int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, 0);
    (window.*handler)(event);
    return event.isAccepted();
  }
  bool press(int x, int y) { return send(&Gui::Window::mousePressEvent, x, y); }
  void move(int x, int y) { send(&Gui::Window::mouseMoveEvent, x, y); }
  void release(int x, int y) { send(&Gui::Window::mouseReleaseEvent, x, y); }

  // The order matters: the window and the log come first, so they are destroyed after the objects
  // that use them.
  CursorWindow window;
  std::vector<std::string> log;
  GuiTest::Recorder below;
  Gui::Splitter splitter;
  std::vector<int> reports;
};

TEST(Splitter, ReportsWhereItsLeadingEdgeShouldGoWhileDragged) {
  struct Case {
    int orientation;
    int pressX, pressY;
    int moveX, moveY;
    std::vector<int> expected;
  };
  // A press reports the bar's own position first, then each move reports the pointer minus the
  // grip offset. Pressing at 303 on a bar at 300 gives an offset of 3, so a move to 350 reports
  // 347. The other axis has no effect.
  const std::vector<Case> cases = {
      {1, 303, 100, 350, 120, {300, 347}},
      {1, 306, 100, 10, 120, {300, 4}},
      {0, 100, 204, 120, 150, {200, 146}},
      {0, 100, 200, 120, 580, {200, 580}},
  };
  for (const Case& c : cases) {
    SplitterFixture f(c.orientation);
    EXPECT_FALSE(f.press(c.pressX, c.pressY));
    EXPECT_TRUE(f.splitter.isDragging());
    EXPECT_EQ(f.window.getTopGrab(), &f.splitter);
    // The recorder's log still holds only the press after this move, because the grab sends the
    // move to the splitter.
    f.move(c.moveX, c.moveY);
    EXPECT_EQ(f.reports, c.expected) << c.orientation << " " << c.pressX << "," << c.pressY;
    // The press went on to the objects below; the splitter stayed put.
    EXPECT_EQ(f.log, (std::vector<std::string>{"below:press"}));
    EXPECT_EQ(f.splitter.getX(true), c.orientation == 1 ? 300 : 0);
    EXPECT_EQ(f.splitter.getY(true), c.orientation == 1 ? 0 : 200);

    // The release ends the drag wherever it happens; later moves report
    // nothing.
    f.release(700, 500);
    EXPECT_FALSE(f.splitter.isDragging());
    EXPECT_FALSE(f.window.hasGrab());
    f.move(310, 210);
    EXPECT_EQ(f.reports.size(), 2u);
  }
}

TEST(Splitter, DeletedWhileDraggedItLeavesNoGrab) {
  CursorWindow window;
  auto splitter = std::make_unique<Gui::Splitter>(&window, 1);
  splitter->resize(6, 100);
  Gui::MouseEvent press(2, 50, Gui::kButtonLeft, 0);
  window.mousePressEvent(press);
  ASSERT_EQ(window.getTopGrab(), splitter.get());
  // The window outlives the splitter here, so a grab left behind would point at a deleted object.
  splitter.reset();
  EXPECT_FALSE(window.hasGrab());
}

TEST(Splitter, IgnoresPressesBesideItAndStartsWithoutSize) {
  SplitterFixture f(1);
  // The bar takes presses from 300 up to and including 306, so 299 and 307 are the nearest misses
  // on either side.
  f.press(299, 100);
  f.press(307, 100);
  EXPECT_TRUE(f.reports.empty());
  EXPECT_FALSE(f.splitter.isDragging());
  CursorWindow window;
  const Gui::Splitter fresh(&window, 0);
  EXPECT_EQ(fresh.getWidth(), 0);
  EXPECT_EQ(fresh.getHeight(), 0);
}

TEST(Splitter, ShowsTheSizingCursorOverItUnlessAnotherObjectTookPart) {
  for (int orientation : {0, 1}) {
    SplitterFixture f(orientation);
    const int shape = orientation == 1 ? 3 : 4;
    const int overX = orientation == 1 ? 303 : 100;
    const int overY = orientation == 1 ? 100 : 203;
    f.move(overX, overY);
    EXPECT_EQ(f.window.getCursorShape(), shape);
    // A second move on the bar must not apply the shape again, which is why the list below holds
    // it once.
    f.move(overX, overY + 1);
    f.move(500, 400);
    EXPECT_EQ(f.window.getCursorShape(), 0);
    EXPECT_EQ(f.window.shapes, (std::vector<int>{shape, 0}));

    // While dragging the cursor keeps its shape off the bar.
    f.press(overX, overY);
    f.move(500, 400);
    EXPECT_EQ(f.window.getCursorShape(), shape);
    f.release(500, 400);
  }

  // An object above the splitter that took part in the move keeps the
  // cursor it set.
  SplitterFixture f(1);
  GuiTest::Recorder above(&f.window, -1, "above", nullptr);
  above.resize(800, 600);
  f.move(303, 100);
  // At 500 the pointer is off the bar, which alone would bring back shape 0. The participant on
  // the event is what makes the splitter leave the cursor at 3.
  above.participating = true;
  f.move(500, 100);
  EXPECT_EQ(f.window.getCursorShape(), 3);
}

class SplitterInputTest : public GuiTest::DesktopTest {};

TEST_F(SplitterInputTest, ARealDragReportsPositionsUnderTheSizingCursor) {
  Gui::Splitter splitter(mWindow.get(), 1);
  splitter.setPosition(200, 0, false);
  splitter.resize(6, 300);
  std::vector<int> reports;
  splitter.mDragged.connect([&](Gui::Splitter&, int position) { reports.push_back(position); });
  xWindowId();
  // The grip is 2 pixels into the bar at 200, so the later move to 262 must report 260.
  xdotool({"mousemove", "--sync", "202", "100"});
  ASSERT_TRUE(pumpUntil([&] { return mWindow->getCursorShape() == 3; }));
  xdotool({"mousedown", "1"});
  ASSERT_TRUE(pumpUntil([&] { return splitter.isDragging(); }));
  xdotool({"mousemove", "--sync", "262", "120"});
  // The pointer's way may arrive as several moves, so only the first and the last report are
  // fixed.
  ASSERT_TRUE(pumpUntil([&] { return !reports.empty() && reports.back() == 260; }));
  EXPECT_EQ(reports.front(), 200);
  EXPECT_EQ(mWindow->getCursorShape(), 3);
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !splitter.isDragging(); }));
  xdotool({"mousemove", "--sync", "350", "150"});
  ASSERT_TRUE(pumpUntil([&] { return mWindow->getCursorShape() == 0; }));
  EXPECT_EQ(splitter.getX(true), 200);
}

}  // namespace
