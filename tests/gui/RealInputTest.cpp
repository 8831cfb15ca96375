/*
 * Drives widgets with real X input: xdotool moves the pointer, clicks and types, and the events
 * come back through the X server to the test window. They arrive some time after xdotool returns,
 * so the tests wait with pumpUntil for a signal or a state before checking the rest. Coordinates
 * are window pixels and have to fall inside or outside the widgets as placed in each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/Control.h"
#include "gui/Dialog.h"
#include "gui/Font.h"
#include "gui/ScrollingArea.h"
#include "gui/TimerInterface.h"
#include "gui/Tooltip.h"
#include "support/gui/WidgetFixture.h"

namespace {

using RealInputTest = GuiTest::WidgetTest;

// Long enough that the tooltip's own timer never runs out during a test:
// the tests fire it.
constexpr double kNeverDelay = 1000.0;

TEST_F(RealInputTest, AClickedButtonEmitsPressedReleasedAndClicked) {
  xWindowId();
  Gui::Button button(mWindow.get());
  button.setPosition(40, 40, false);
  button.resize(100, 26);
  button.setText("Apply");
  std::vector<std::string> signals;
  button.pressed.connect([&signals](Gui::Control&) { signals.push_back("pressed"); });
  button.released.connect([&signals](Gui::Control&) { signals.push_back("released"); });
  button.clicked.connect([&signals](Gui::Control&) { signals.push_back("clicked"); });
  // The button covers x 40 to 140 and y 40 to 66, so the pointer lands inside it.
  xdotool({"mousemove", "--sync", "90", "50", "click", "1"});
  ASSERT_TRUE(pumpUntil([&signals] { return signals.size() == 3; }));
  EXPECT_EQ(signals, (std::vector<std::string>{"pressed", "released", "clicked"}));

  // Pressed on the button, released beside it: no click.
  signals.clear();
  // The press comes before the move, so it happens where the first click left the pointer, still
  // on the button. Only the release is at 300,200.
  xdotool({"mousedown", "1", "mousemove", "--sync", "300", "200", "mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&signals] { return signals.size() == 2; }));
  EXPECT_EQ(signals, (std::vector<std::string>{"pressed", "released"}));
}

TEST_F(RealInputTest, CheckBoxesCycleUnderClicks) {
  xWindowId();
  Gui::Checkbox twoState(mWindow.get(), false);
  twoState.setPosition(40, 40, false);
  twoState.setText("Clip");
  twoState.adjustSize();
  Gui::Checkbox threeState(mWindow.get(), true);
  threeState.setPosition(40, 80, false);
  threeState.setText("Mixed");
  threeState.adjustSize();
  int toggles = 0;
  for (Gui::Checkbox* box : {&twoState, &threeState}) box->toggled.connect([&toggles](Gui::RadioButton*, bool) { ++toggles; });

  // The states expected after each click, starting from unchecked. The two-state box goes 0, 2, 0
  // and the three-state box 0, 2, 1, 0, so both end where they began.
  const std::vector<std::pair<Gui::Checkbox*, std::vector<int>>> cycles = {{&twoState, {2, 0}},
                                                                            {&threeState, {2, 1, 0}}};
  for (const auto& [box, states] : cycles) {
    const std::string x = std::to_string(box->getX(true) + 5);
    const std::string y = std::to_string(box->getY(true) + 5);
    // Moving onto the place where the pointer already is would never end a
    // synchronous move.
    xdotool({"mousemove", "--sync", x, y});
    for (int state : states) {
      // Waiting for exactly one more toggle ties each state to its own click and makes sure the
      // event has been handled before the state is read.
      const int before = toggles;
      xdotool({"click", "1"});
      ASSERT_TRUE(pumpUntil([&] { return toggles == before + 1; }));
      EXPECT_EQ(box->getCheckState(), state);
    }
  }
}

TEST_F(RealInputTest, ADialogTakesAllInputDragsAndClosesOnReturnAndEscape) {
  xWindowId();
  Gui::Button outside(mWindow.get());
  outside.setPosition(300, 250, false);
  outside.resize(80, 26);
  int outsidePresses = 0;
  outside.pressed.connect([&outsidePresses](Gui::Control&) { ++outsidePresses; });
  Gui::Dialog dialog(mWindow.get());
  dialog.resize(200, 120);
  dialog.setPosition(20, 20, false);
  dialog.setTitle("Export");
  int closed = 0;
  dialog.mClosed.connect([&closed] { ++closed; });
  dialog.setVisible(true);

  // A press outside the dialog reaches the dialog's children, which see
  // every event it holds, and nothing beneath it.
  std::vector<std::string> inside;
  GuiTest::Recorder field(&dialog, -1, "field", &inside);
  // This point is on the outside button, which covers 300 to 380 by 250 to 276, and clear of the
  // dialog, which ends at 220,140.
  xdotool({"mousemove", "--sync", "320", "260", "click", "1"});
  // Once the release has arrived the whole click has been handled, so a press count of 0 for the
  // outside button is final and not just early.
  ASSERT_TRUE(pumpUntil([&inside] { return std::find(inside.begin(), inside.end(), "field:release") != inside.end(); }));
  EXPECT_EQ(outsidePresses, 0);
  EXPECT_TRUE(mLog->of("press").empty());

  // Dragged by its body, 60 right and 40 down.
  xdotool({"mousemove", "--sync", "100", "80", "mousedown", "1"});
  // The drag must have begun before the pointer moves on, and it must have ended before the
  // position is read. From 20,20 the dialog arrives at 80,60.
  ASSERT_TRUE(pumpUntil([&dialog] { return dialog.isDragging(); }));
  xdotool({"mousemove", "--sync", "160", "120", "mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&dialog] { return !dialog.isDragging(); }));
  EXPECT_EQ(dialog.getX(true), 80);
  EXPECT_EQ(dialog.getY(true), 60);

  xdotool({"key", "Return"});
  ASSERT_TRUE(pumpUntil([&closed] { return closed == 1; }));
  // Closing hides the dialog and gives up the grab. It can then be shown again, which lets Escape
  // be tried on the same object and raise the count to 2.
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(mWindow->hasGrab());
  dialog.setVisible(true);
  xdotool({"key", "Escape"});
  ASSERT_TRUE(pumpUntil([&closed] { return closed == 2; }));
  EXPECT_TRUE(mLog->of("key").empty());
}

TEST_F(RealInputTest, ATooltipShowsAboveItsControlAndAPressHidesIt) {
  xWindowId();
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(400, 300);
  Gui::Button button(mWindow.get());
  button.setPosition(150, 200, false);
  button.resize(100, 26);
  button.setText("Stop");
  button.setToolTip("Stop [space key]", kNeverDelay);
  Gui::Tooltip* tooltip = button.getToolTip();
  xdotool({"mousemove", "--sync", "200", "210"});
  // Hovering makes the tooltip the window's current one, but nothing is drawn until its timer
  // fires.
  ASSERT_TRUE(pumpUntil([&] { return mWindow->getTooltip() == tooltip; }));
  EXPECT_FALSE(tooltip->isShown());
  EXPECT_FALSE(render().hasInk(0, 0, 400, 200));

  // The timeout comes from another thread, as the timer service's does.
  std::thread([tooltip] { tooltip->getTimer()->mTimeout(tooltip->getTimer()); }).join();
  // The timer's thread has finished by now and the tooltip is still hidden: showing it is left to
  // the GUI thread, which does so while pumpUntil runs.
  EXPECT_FALSE(tooltip->isShown());
  ASSERT_TRUE(pumpUntil([&] { return tooltip->isShown(); }));
  const GuiTest::Screen shown = render();
  // One line of the 10-point font: a box 26 px high ending 8 px above the
  // control, centred on it, and the pointer reaching down into the gap.
  ASSERT_EQ(mWindow->getDefaultFont()->getSize(), 10);
  // The control's top is at 200, so the box ends at 192 and starts at 166. Around the centre at x
  // 200 the pointer reaches into the gap, and the last three rows above the control stay empty.
  EXPECT_TRUE(shown.hasInk(150, 166, 250, 192));
  EXPECT_FALSE(shown.hasInk(0, 0, 400, 166));
  EXPECT_FALSE(shown.hasInk(0, 166, 140, 200));
  EXPECT_FALSE(shown.hasInk(260, 166, 400, 200));
  EXPECT_TRUE(shown.hasInk(196, 192, 205, 195));
  EXPECT_FALSE(shown.hasInk(150, 192, 194, 200));
  EXPECT_FALSE(shown.hasInk(150, 197, 250, 200));

  xdotool({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !tooltip->isShown(); }));
  EXPECT_FALSE(render().hasInk(0, 0, 400, 200));
}

TEST_F(RealInputTest, TheWheelScrollsAnAreaThirtyPixelsANotch) {
  xWindowId();
  GuiTest::Backdrop content(mWindow.get());
  // The content is 600 high in an area of 150, so the four notches down, 120 pixels in all, do not
  // reach its end.
  content.resize(200, 600);
  Gui::ScrollingArea area(mWindow.get(), &content);
  area.setPosition(50, 50, false);
  area.resize(220, 150);
  xdotool({"mousemove", "--sync", "100", "100", "click", "5"});
  // Button 5 is a wheel notch down and button 4 one up. Waiting for any movement lets a wrong step
  // fail with its value in the next check instead of as a timeout.
  ASSERT_TRUE(pumpUntil([&content] { return content.getY(false) != 0; }));
  EXPECT_EQ(content.getY(false), -30);
  xdotool({"click", "--repeat", "3", "5"});
  ASSERT_TRUE(pumpUntil([&content] { return content.getY(false) == -120; }));
  xdotool({"click", "4"});
  ASSERT_TRUE(pumpUntil([&content] { return content.getY(false) == -90; }));
}

}  // namespace
