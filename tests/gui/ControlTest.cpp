/*
 * Checks the tooltips of controls without waiting for real time. A move into a control registers
 * its tooltip with the window, the timer's timeout posts the showing, and runPosted() carries it
 * out. The tests take these steps by hand and in that order, and put a press, a move away or a
 * removal between or after them to see the tooltip withdrawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PostingWindow.h"
#include "gui/Control.h"
#include "gui/MouseEvent.h"
#include "gui/TimerInterface.h"
#include "gui/Tooltip.h"

namespace {

using GuiTest::PostingWindow;

// Long enough that the real timer never runs out during a test: the tests
// fire it themselves.
constexpr double kNeverDelay = 1000.0;

void move(PostingWindow& window, int x, int y) {
  Gui::MouseEvent event(x, y, 0, 0);
  window.mouseMoveEvent(event);
}

void press(PostingWindow& window, int x, int y) {
  Gui::MouseEvent event(x, y, 0, 0);
  window.mousePressEvent(event);
}

// Calls the timer's callback directly, with the timer as its argument, as if the delay had run
// out. It runs on the test's own thread.
void fire(Gui::Tooltip& tooltip) { tooltip.getTimer()->mTimeout(tooltip.getTimer()); }

// A control at (100, 200), 80 x 30, with a tooltip.
struct ControlWithTooltip {
  explicit ControlWithTooltip(PostingWindow& window) : control(&window, -1) {
    control.setPosition(100, 200, false);
    control.resize(80, 30);
    control.setToolTip("Stop [space key]", kNeverDelay);
  }
  // Looks the tooltip up afresh at each call and must not be used once the text was set to empty,
  // as there is none then.
  Gui::Tooltip& tooltip() { return *control.getToolTip(); }

  // A child of the window, so the window must outlive it. The tests declare the window first,
  // which destroys it last.
  Gui::Control control;
};

TEST(ControlTest, SetToolTipMakesChangesAndRemovesTheTooltip) {
  PostingWindow window;
  Gui::Control control(&window, -1);
  EXPECT_EQ(control.getName(), "Control");
  // An empty text on a control without a tooltip makes none.
  control.setToolTip("", 1.5);
  EXPECT_EQ(control.getToolTip(), nullptr);
  control.setToolTip("Zoom in [+]", 1.5);
  Gui::Tooltip* tooltip = control.getToolTip();
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(tooltip->getParent(), &control);
  EXPECT_EQ(tooltip->getName(), "Tooltip");
  control.setToolTip("Zoom out [-]", 2.0);
  // A new text changes the existing tooltip in place, so pointers to it stay valid until an empty
  // text removes it.
  EXPECT_EQ(control.getToolTip(), tooltip);
  EXPECT_EQ(tooltip->getText(), "Zoom out [-]");
  EXPECT_EQ(tooltip->getDelay(), 2.0);
  control.setToolTip("", 1.5);
  EXPECT_EQ(control.getToolTip(), nullptr);
  EXPECT_TRUE(control.getChildren().empty());
}

TEST(ControlTest, TooltipDelayIsAtLeastATenthOfASecond) {
  PostingWindow window;
  ControlWithTooltip subject(window);
  // Values below the limit, negative ones included, become 0.1. The results can be compared
  // exactly, as what is stored is either the limit or the given number.
  const std::vector<std::pair<double, double>> delays = {{0.05, 0.1}, {0.1, 0.1}, {-3.0, 0.1}, {1.5, 1.5}};
  for (const auto& [given, stored] : delays) {
    subject.tooltip().setDelay(given);
    EXPECT_EQ(subject.tooltip().getDelay(), stored) << given;
  }
}

TEST(ControlTest, TooltipShowsOnTheGuiThreadAfterItsTimeoutAndHidesOnAPressOrLeaving) {
  PostingWindow window;
  ControlWithTooltip subject(window);
  Gui::Tooltip& tooltip = subject.tooltip();
  // The far corner counts as inside the control.
  move(window, 180, 230);
  EXPECT_EQ(window.getTooltip(), &tooltip);
  fire(tooltip);
  // The timeout alone shows nothing; it only posts the work to the window.
  EXPECT_FALSE(tooltip.isShown());
  window.runPosted();
  EXPECT_TRUE(tooltip.isShown());

  // The press lies outside the control and hides the tooltip all the same.
  press(window, 5, 5);
  EXPECT_FALSE(tooltip.isShown());
  EXPECT_EQ(window.getTooltip(), nullptr);

  move(window, 120, 210);
  fire(tooltip);
  window.runPosted();
  EXPECT_TRUE(tooltip.isShown());
  // The control spans the columns 100 to 180, both included, so 181 is the first one outside.
  move(window, 181, 210);
  EXPECT_FALSE(tooltip.isShown());
  EXPECT_EQ(window.getTooltip(), nullptr);
  // The object stays visible: showing works through the window alone.
  EXPECT_TRUE(tooltip.isVisible());
}

TEST(ControlTest, ATimeoutOvertakenByAHideOrTheTooltipsEndIsDropped) {
  PostingWindow window;
  ControlWithTooltip subject(window);
  move(window, 120, 210);
  fire(subject.tooltip());
  // The showing is already posted when the pointer leaves, so it must find out by itself that it
  // no longer applies.
  move(window, 20, 20);
  window.runPosted();
  EXPECT_FALSE(subject.tooltip().isShown());
  EXPECT_EQ(window.getTooltip(), nullptr);

  move(window, 120, 210);
  fire(subject.tooltip());
  // Removes the tooltip while its showing is still queued. Running the queue afterwards must not
  // reach the deleted object.
  subject.control.setToolTip("", 1.5);
  EXPECT_EQ(window.getTooltip(), nullptr);
  window.runPosted();
  EXPECT_EQ(window.getTooltip(), nullptr);
}

TEST(ControlTest, LeavingOneControlKeepsTheNeighboursTooltipRegistered) {
  PostingWindow window;
  ControlWithTooltip left(window);
  ControlWithTooltip right(window);
  right.control.setPosition(300, 200, false);
  move(window, 120, 210);
  // One move both leaves the left control and enters the right one. The left one may withdraw only
  // its own tooltip, or the right one's registration would be lost.
  move(window, 320, 210);
  EXPECT_EQ(window.getTooltip(), &right.tooltip());
}

}  // namespace
