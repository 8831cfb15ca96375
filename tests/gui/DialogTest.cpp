/*
 * Feeds hand-made mouse and key events to a test window and checks how a dialog on it reacts:
 * dragging, input to its children, closing by key, centring and the grab it holds while shown.
 * Events enter through the window, not the dialog, so the window's routing is exercised too. The
 * expected numbers rest on a dialog of 400 by 250 at the window's origin.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "gui/Dialog.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"

namespace {

using GuiTest::Recorder;
using GuiTest::TestWindow;

Gui::KeyEvent specialKey(std::uint8_t code) {
  Gui::KeyRecord key;
  key.code = code;
  key.special = 1;
  return Gui::KeyEvent(0, 0, key, 0);
}

void pressAt(TestWindow& window, int x, int y) {
  Gui::MouseEvent event(x, y, 0, 0);
  window.mousePressEvent(event);
}

void moveTo(TestWindow& window, int x, int y) {
  Gui::MouseEvent event(x, y, 0, 0);
  window.mouseMoveEvent(event);
}

void releaseAt(TestWindow& window, int x, int y) {
  Gui::MouseEvent event(x, y, 0, 0);
  window.mouseReleaseEvent(event);
}

struct Drag {
  int windowWidth, windowHeight;
  int toX, toY;
  int expectedX, expectedY;
};

// The press at (10, 10) fixes the grip offset, so a move to (110, 60) puts the dialog at (100,
// 50). Far moves are clamped to 800 - 400 = 400 and 600 - 250 = 350, and a window smaller than the
// dialog holds it at 0.
TEST(DialogTest, DragsStayInsideTheWindow) {
  const std::vector<Drag> drags = {
      {800, 600, 2000, 2000, 400, 350},
      {800, 600, -500, 100, 0, 90},
      {800, 600, 110, 60, 100, 50},
      {300, 200, 150, 150, 0, 0},
  };
  for (const Drag& drag : drags) {
    TestWindow window(drag.windowWidth, drag.windowHeight);
    Gui::Dialog dialog(&window);
    dialog.setVisible(true);
    pressAt(window, 10, 10);
    EXPECT_TRUE(dialog.isDragging());
    moveTo(window, drag.toX, drag.toY);
    releaseAt(window, drag.toX, drag.toY);
    EXPECT_FALSE(dialog.isDragging());
    EXPECT_EQ(dialog.getX(false), drag.expectedX) << drag.toX << "," << drag.toY;
    EXPECT_EQ(dialog.getY(false), drag.expectedY) << drag.toX << "," << drag.toY;
  }
}

TEST(DialogTest, AChildTakesItsPressAndNothingOutsideGetsInput) {
  TestWindow window(800, 600);
  std::vector<std::string> log;
  Recorder outside(&window, -1, "outside", &log);
  Gui::Dialog dialog(&window);
  Recorder button(&dialog, -1, "button", &log);
  button.participating = true;
  dialog.setVisible(true);
  pressAt(window, 50, 50);
  EXPECT_FALSE(dialog.isDragging());
  pressAt(window, 700, 500);
  EXPECT_EQ(log, (std::vector<std::string>{"button:press", "button:press"}));
  // The right and bottom edges count as inside the dialog.
  button.participating = false;
  // With the dialog at the origin, x = 400 and y = 250 are each one past its last pixel.
  pressAt(window, 400, 250);
  EXPECT_TRUE(dialog.isDragging());
}

TEST(DialogTest, ReturnAcceptsEscapeRejectsAndAHiddenDialogIgnoresKeys) {
  TestWindow window(800, 600);
  std::vector<std::string> log;
  Gui::Dialog dialog(&window);
  Recorder field(&dialog, -1, "field", &log);
  // The field accepts the key, yet the dialog still closes. The Escape sent while the dialog is
  // hidden must add nothing to the log.
  field.accepting = true;
  int closed = 0;
  dialog.mClosed.connect([&closed] { ++closed; });
  dialog.setVisible(true);
  Gui::KeyEvent enter = specialKey(13);
  window.keyPressEvent(enter);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(window.hasGrab());
  Gui::KeyEvent escape = specialKey(27);
  window.keyPressEvent(escape);
  EXPECT_EQ(closed, 1);
  dialog.setVisible(true);
  window.keyPressEvent(escape);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"field:key", "field:key"}));
}

TEST(DialogTest, CentresInTheWindowAndEndsItsGrabWhenDestroyed) {
  TestWindow window(1001, 600);
  {
    Gui::Dialog dialog(&window);
    dialog.centerInWindow();
    // (1001 - 400) / 2 is 300.5 and rounds down.
    EXPECT_EQ(dialog.getX(false), 300);
    EXPECT_EQ(dialog.getY(false), 175);
    dialog.setVisible(true);
    // Showing it twice must not leave a second grab behind once the dialog is gone.
    dialog.setVisible(true);
    EXPECT_TRUE(window.hasGrab());
  }
  EXPECT_FALSE(window.hasGrab());
}

}  // namespace
