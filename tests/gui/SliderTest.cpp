#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "gui/MouseEvent.h"
#include "gui/Slider.h"
#include "support/ThrownMessage.h"
#include "support/gui/KovaDesktopFixture.h"

namespace {

// A window whose modifier keys the test sets and that records what the
// slider does with the pointer: hidden count and warps.
class PointerWindow : public GuiTest::TestWindow {
 public:
  Gui::Modifiers getKeyboardModifiers() const override { return modifiers; }
  void hideCursor() override { --cursorShown; }
  void showCursor() override { ++cursorShown; }
  bool applyMousePosition(const Gui::Xy<int>& position) override {
    warps.push_back(std::to_string(position.x) + "," + std::to_string(position.y));
    return true;
  }

  Gui::Modifiers modifiers = 0;
  int cursorShown = 0;
  std::vector<std::string> warps;
};

// A slider at (10, 20) whose reports are kept as "value c" (continuous) or
// "value f" (final), and "released NAME".
struct Fixture {
  explicit Fixture(int orientation = 0, bool inverted = false, int length = 40)
      : slider(&window, orientation, inverted) {
    slider.setPosition(10, 20, true);
    if (orientation == 0) {
      slider.resize(length, 13);
    } else {
      slider.resize(13, length);
    }
    slider.mValueChanged.connect([this](Gui::Object&, int value, bool continuous) {
      reports.push_back(std::to_string(value) + (continuous ? " c" : " f"));
    });
    slider.mReleased.connect([this](const std::string& name) { reports.push_back("released " + name); });
  }
  bool press(int x, int y) {
    Gui::MouseEvent event(x, y, 0, window.modifiers);
    window.mousePressEvent(event);
    return event.isAccepted();
  }
  void move(int x, int y) {
    Gui::MouseEvent event(x, y, 0, window.modifiers);
    window.mouseMoveEvent(event);
  }
  void release(int x, int y) {
    Gui::MouseEvent event(x, y, 0, window.modifiers);
    window.mouseReleaseEvent(event);
  }

  PointerWindow window;
  Gui::Slider slider;
  std::vector<std::string> reports;
};

struct Jump {
  int orientation;
  bool inverted;
  int x, y;
  int value;
};

TEST(SliderTest, APressJumpsToTheValueDrawnUnderThePointer) {
  // 40 pixels over 0 .. 99: a step of 34 / 99 pixels.
  const std::vector<Jump> jumps = {
      {0, false, 30, 25, 49},  // local x 20: trunc(17 * 99 / 34)
      {0, false, 13, 25, 0},   {0, false, 49, 25, 99},
      // An inverted slider draws its maximum at the track's start.
      {0, true, 30, 25, 50},   {0, true, 13, 25, 99}, {0, true, 49, 25, 0},
      // A vertical slider runs upwards from its bottom.
      {1, false, 15, 40, 49},  {1, false, 15, 57, 0}, {1, true, 15, 40, 50},
  };
  for (const Jump& jump : jumps) {
    Fixture f(jump.orientation, jump.inverted);
    EXPECT_TRUE(f.press(jump.x, jump.y));
    EXPECT_EQ(f.slider.getValue(), jump.value) << jump.orientation << " " << jump.inverted << " @" << jump.x << ","
                                               << jump.y;
  }
  // The handle is drawn where the jump went.
  Fixture inverted(0, true);
  inverted.press(30, 25);
  EXPECT_EQ(inverted.slider.getHandlePosition(), 16);
}

TEST(SliderTest, ReportsGoOutForChangesAndForEveryFinalValue) {
  Fixture f;
  f.slider.setValue(150, false, true, false);
  f.slider.setValue(99, false, true, false);
  f.slider.setValue(99, false, false, false);
  f.slider.setValue(10, true, false, false);
  EXPECT_EQ(f.slider.getValue(), 10);
  // A new range clamps and reports the change.
  f.slider.setRange(20, 50);
  f.slider.setRange(20, 60);
  EXPECT_EQ(f.reports, (std::vector<std::string>{"99 c", "99 f", "20 c"}));
}

TEST(SliderTest, TicksSnapToTheNearerNeighbourWithTiesGoingUp) {
  const std::vector<std::pair<int, int>> cases = {{24, 0}, {25, 50}, {26, 50}, {76, 100}, {-5, 0}, {130, 100}, {0, 0}};
  for (const auto& [value, snapped] : cases) {
    Fixture f;
    f.slider.setTicks({100, 0, 50});
    EXPECT_EQ(f.slider.getMinimum(), 0);
    EXPECT_EQ(f.slider.getMaximum(), 100);
    f.slider.setValue(value, true, true, true);
    EXPECT_EQ(f.slider.getValue(), snapped) << value;
  }
}

TEST(SliderTest, ARestrictedSliderKeepsToItsAllowedRange) {
  Fixture f(0, false, 106);
  f.slider.setRange(0, 100);
  f.slider.setValue(95, true, false, false);
  f.slider.setAllowedMinimum(10);
  f.slider.setAllowedMaximum(90);
  f.slider.setRangeRestricted(true);
  // Nothing moves until the next change.
  EXPECT_EQ(f.slider.getValue(), 95);
  f.slider.setValue(5, false, true, false);
  EXPECT_EQ(f.slider.getValue(), 10);
  // A drag far to the right stops at the allowed maximum.
  f.press(10 + 3 + 50, 25);
  f.move(10 + 3 + 100, 25);
  EXPECT_EQ(f.slider.getValue(), 90);
  f.release(10 + 3 + 100, 25);
  EXPECT_EQ(f.reports, (std::vector<std::string>{"10 c", "50 c", "90 c", "90 f", "released Slider"}));
}

TEST(SliderTest, ADragMovesByWholeStepsAndGrowsRightAndUp) {
  struct Drag {
    int orientation;
    bool inverted;
    int dx, dy;
    int value;
  };
  // 106 pixels over 0 .. 99: a step of 100 / 99 pixels; the press lands on 50.
  const std::vector<Drag> drags = {
      {0, false, 10, 0, 59}, {0, false, -10, 0, 41}, {0, true, 10, 0, 41},
      {1, false, 0, -10, 59}, {1, false, 0, 10, 41}, {1, true, 0, -10, 41},
  };
  for (const Drag& drag : drags) {
    Fixture f(drag.orientation, drag.inverted, 106);
    f.slider.setValue(50, true, false, false);
    // One pixel past the handle's start: the press's truncation lands on 50.
    const int along = f.slider.getHandlePosition() + 1;
    const int x = drag.orientation == 0 ? 10 + 3 + along : 16;
    const int y = drag.orientation == 0 ? 26 : 20 + 106 - 3 - along;
    ASSERT_TRUE(f.press(x, y));
    ASSERT_EQ(f.slider.getValue(), 50) << drag.orientation << " " << drag.inverted;
    f.move(x + drag.dx, y + drag.dy);
    EXPECT_EQ(f.slider.getValue(), drag.value) << drag.orientation << " " << drag.inverted;
    f.release(x + drag.dx, y + drag.dy);
    EXPECT_EQ(f.reports.back(), "released Slider");
    EXPECT_EQ(f.reports[f.reports.size() - 2], std::to_string(drag.value) + " f");
  }
}

TEST(SliderTest, AFineDragPinsThePointerAndReleasesItWhereTheHandleWent) {
  Fixture f(0, false, 106);
  f.slider.setValue(50, true, false, false);
  f.window.modifiers = Gui::kModifierAlt;
  ASSERT_TRUE(f.press(40, 25));
  EXPECT_TRUE(f.slider.isFineDragging());
  EXPECT_EQ(f.window.cursorShown, -1);
  EXPECT_EQ(f.slider.getValue(), 50);
  f.move(50, 25);
  EXPECT_EQ(f.slider.getValue(), 51);
  f.window.modifiers = Gui::kModifierAlt | Gui::kModifierShift;
  f.move(50, 25);
  EXPECT_EQ(f.slider.getValue(), 56);
  // Only the motion along the slider counts.
  f.move(40, 90);
  EXPECT_EQ(f.slider.getValue(), 56);
  EXPECT_EQ(f.window.warps, (std::vector<std::string>{"40,25", "40,25", "40,25"}));
  f.release(40, 25);
  // The handle went from 50 to 56 steps of 100 / 99 pixels: 56 - 50 = 6.
  EXPECT_EQ(f.window.warps.back(), "46,25");
  EXPECT_EQ(f.window.cursorShown, 0);
  EXPECT_EQ(f.reports, (std::vector<std::string>{"51 c", "56 c", "56 f", "released Slider"}));
}

TEST(SliderTest, FineModeOnAVerticalInvertedSliderFollowsThePointer) {
  Fixture f(1, true, 106);
  f.slider.setValue(50, true, false, false);
  f.slider.setFineAdjustment(true, 0.25, 1.0);
  ASSERT_TRUE(f.press(16, 70));
  f.move(16, 50);
  // Upwards by 20 pixels at a quarter unit a pixel, inverted.
  EXPECT_EQ(f.slider.getValue(), 45);
  f.release(16, 70);
  // The inverted handle moved up the track by 5 steps: the pointer follows it.
  EXPECT_EQ(f.window.warps.back(), "16,65");
}

TEST(SliderTest, ASecondButtonDuringAFineDragHidesThePointerOnlyOnce) {
  Fixture f;
  f.window.modifiers = Gui::kModifierAlt;
  f.press(30, 25);
  // Apart from the first, so that the window does not make a double click of it.
  f.press(36, 25);
  f.release(36, 25);
  EXPECT_EQ(f.window.cursorShown, 0);
  EXPECT_FALSE(f.slider.isDragging());
  EXPECT_EQ(f.reports, (std::vector<std::string>{"0 f", "released Slider"}));
}

TEST(SliderTest, ALockedSliderIgnoresTheMouse) {
  Fixture f;
  f.slider.lockInput();
  EXPECT_FALSE(f.press(30, 25));
  f.move(40, 25);
  f.release(40, 25);
  EXPECT_TRUE(f.reports.empty());
  EXPECT_FALSE(f.slider.isDragging());
  f.slider.unlockInput();
  EXPECT_TRUE(f.press(40, 25));
}

TEST(SliderTest, ATrackTooShortForStepsJumpsAndDragsToItsBounds) {
  // Six pixels leave no track: zero pixels a step.
  Fixture f(0, false, 6);
  f.slider.setRange(-50, 50);
  f.press(13, 25);
  EXPECT_EQ(f.slider.getValue(), -50);
  f.move(14, 25);
  EXPECT_EQ(f.slider.getValue(), 50);
  f.move(12, 25);
  EXPECT_EQ(f.slider.getValue(), -50);
  f.release(12, 25);
  Fixture inverted(0, true, 6);
  inverted.slider.setRange(-50, 50);
  inverted.press(13, 25);
  EXPECT_EQ(inverted.slider.getValue(), 50);
  inverted.move(14, 25);
  EXPECT_EQ(inverted.slider.getValue(), -50);
}

TEST(SliderTest, ASingleValueRangeHasNoHandlePosition) {
  Fixture f;
  f.slider.setRange(7, 7);
  EXPECT_EQ(TestSupport::thrownMessage([&] { f.slider.valueToPosition(7); }), "Slider ValueRange too small");
  // A click jumps to the minimum; a fine drag starts and ends without a handle to follow.
  f.press(45, 25);
  EXPECT_EQ(f.slider.getValue(), 7);
  f.release(45, 25);
  f.window.modifiers = Gui::kModifierAlt;
  f.press(30, 25);
  f.move(60, 25);
  f.release(60, 25);
  EXPECT_EQ(f.window.warps.back(), "30,25");
  EXPECT_EQ(f.reports.back(), "released Slider");
}

using SliderDesktopTest = GuiTest::KovaDesktopTest;

TEST_F(SliderDesktopTest, AnAltFineDragKeepsThePointerPinnedAndReleasesItAtTheHandle) {
  Gui::Slider slider(mWindow.get(), 0, false);
  slider.setPosition(50, 100, true);
  slider.resize(300, 21);
  slider.setValue(50, true, false, false);
  std::vector<std::string> reports;
  slider.mValueChanged.connect([&](Gui::Object&, int value, bool continuous) {
    reports.push_back(std::to_string(value) + (continuous ? " c" : " f"));
  });
  slider.mReleased.connect([&](const std::string& name) { reports.push_back("released " + name); });
  ASSERT_FALSE(xWindowId().empty());
  xdotool({"mousemove", "--sync", "200", "110"});
  ASSERT_TRUE(pumpUntil([&] { return mWindow->getMousePosition().x == 200; }));
  xdotool({"keydown", "alt"});
  ASSERT_TRUE(pumpUntil([&] { return (mWindow->getKeyboardModifiers() & Gui::kModifierAlt) != 0; }));
  xdotool({"mousedown", "1"});
  ASSERT_TRUE(pumpUntil([&] { return slider.isFineDragging(); }));
  // A tenth of a unit a pixel, measured from the pinned place each time.
  xdotool({"mousemove", "220", "110"});
  ASSERT_TRUE(pumpUntil([&] { return slider.getValue() == 52; }));
  EXPECT_TRUE(pointerReaches(200, 110));
  xdotool({"mousemove", "230", "140"});
  ASSERT_TRUE(pumpUntil([&] { return slider.getValue() == 55; }));
  EXPECT_TRUE(pointerReaches(200, 110));
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !slider.isDragging(); }));
  xdotool({"keyup", "alt"});
  // 300 pixels over 0 .. 99: the handle went from 148 to 163.
  EXPECT_TRUE(pointerReaches(215, 110));
  EXPECT_EQ(reports, (std::vector<std::string>{"52 c", "55 c", "55 f", "released Slider"}));
}

}  // namespace
