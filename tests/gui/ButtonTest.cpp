/*
 * Drives buttons, radio buttons and check boxes through the mouse handlers of a test window, so
 * the window's routing is exercised together with the controls. The helpers send single events,
 * and SignalLog turns a button's signals into text whose order can be compared. The tests cover
 * the choice of skin frame, which signals follow a press and release, disabling during a press,
 * and how the selectable controls change state and report it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestWindow.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/MouseEvent.h"
#include "gui/RadioButton.h"

namespace {

using GuiTest::TestWindow;

void press(TestWindow& window, int x, int y) {
  Gui::MouseEvent event(x, y, 0, 0);
  window.mousePressEvent(event);
}

void move(TestWindow& window, int x, int y) {
  Gui::MouseEvent event(x, y, 0, 0);
  window.mouseMoveEvent(event);
}

void release(TestWindow& window, int x, int y) {
  Gui::MouseEvent event(x, y, 0, 0);
  window.mouseReleaseEvent(event);
}

// A click far from any earlier press, so that it never makes a double click.
void click(TestWindow& window, int x, int y) {
  press(window, x, y);
  release(window, x, y);
  press(window, 700, 500);
  release(window, 700, 500);
}

// Signals of a button as text, in order.
struct SignalLog {
  // The handlers capture this, so the log must not be copied or moved and has to live as long as
  // the button can still send signals.
  explicit SignalLog(Gui::Button& button) {
    button.pressed.connect([this](Gui::Control&) { entries.push_back("pressed"); });
    button.released.connect([this](Gui::Control&) { entries.push_back("released"); });
    button.clicked.connect([this](Gui::Control&) { entries.push_back("clicked"); });
  }
  std::vector<std::string> entries;
};

// One state of the button and the frame expected for it; mask tells which states the skin has
// frames for.
struct FrameCase {
  int mask;
  bool active, checked, hover, pressed, enabled;
  int frame;
};

TEST(ButtonTest, TheFrameFollowsTheStateAndTheSkinsMask) {
  // Frames are numbered without gaps, so one state can have different numbers under different
  // masks. Pressed while active is frame 6 under 0x1FF but 3 under 0xF1, where three lower bits
  // are clear. In the last case only two bits are set, and the checked frame, 3 under the full
  // mask, becomes 1.
  const std::vector<FrameCase> cases = {
      // The default skin: normal, pressed, active, pressed while active, disabled.
      {0xF1, false, false, false, false, true, 0},
      {0xF1, false, false, true, false, true, 0},
      {0xF1, false, false, false, true, true, 1},
      {0xF1, true, false, false, false, true, 2},
      {0xF1, true, false, false, true, true, 3},
      {0xF1, true, false, false, true, false, 4},
      {0xF1, false, true, false, false, false, 4},
      // Every state has a frame.
      {0x1FF, false, true, true, false, true, 2},
      {0x1FF, false, false, true, false, true, 1},
      {0x1FF, false, true, false, false, true, 3},
      {0x1FF, false, true, false, false, false, 8},
      {0x1FF, false, false, false, false, false, 7},
      {0x1FF, true, false, true, true, true, 6},
      // No frame for the state: the earlier choice stands.
      {0x009, false, true, true, true, true, 1},
  };
  TestWindow window;
  Gui::Button button(&window);
  for (const FrameCase& c : cases) {
    button.setSkinStates(c.mask);
    button.setActive(c.active);
    button.setChecked(c.checked);
    // Enabling is settled before the press, so in the disabled cases the press arrives at a button
    // that already ignores it.
    button.setEnabled(c.enabled);
    button.resize(20, 20);
    move(window, c.hover ? 5 : 300, 5);
    if (c.pressed) press(window, 5, 5);
    // The offset is in pixels: with frames of 20, frame 3 starts at 60.
    EXPECT_EQ(button.skinFrameOffset(20), c.frame * 20)
        << std::hex << c.mask << " a" << c.active << " c" << c.checked << " h" << c.hover << " p" << c.pressed << " e"
        << c.enabled;
    // A release far away ends the press without a click.
    release(window, 300, 300);
  }
}

TEST(ButtonTest, PressReleaseAndClickFollowWherePressAndReleaseHappen) {
  TestWindow window;
  Gui::Button button(&window);
  button.setPosition(100, 100, false);
  // The button now spans x 100 to 180 and y 100 to 126.
  button.resize(80, 26);
  SignalLog log(button);

  press(window, 120, 110);
  EXPECT_TRUE(button.isPressed());
  move(window, 300, 300);
  // Letting go outside still reports "released", but "clicked" needs the release to be on the
  // button as well.
  release(window, 300, 300);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"pressed", "released"}));
  EXPECT_FALSE(button.isPressed());

  // The right and bottom edges count as inside.
  log.entries.clear();
  press(window, 180, 126);
  release(window, 180, 126);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"pressed", "released", "clicked"}));

  // A second press outside cancels the press without a signal.
  log.entries.clear();
  // This press on empty ground separates the two presses on the button, so the next one is not
  // taken for a double click.
  press(window, 500, 400);
  press(window, 120, 110);
  press(window, 20, 20);
  EXPECT_FALSE(button.isPressed());
  // The press was already cancelled, so a release over the button adds neither "released" nor
  // "clicked".
  release(window, 120, 110);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"pressed"}));
}

TEST(ButtonTest, ADisabledButtonIgnoresPressesButFinishesOneUnderWay) {
  TestWindow window;
  Gui::Button button(&window);
  button.resize(80, 26);
  SignalLog log(button);
  button.setEnabled(false);
  press(window, 10, 10);
  release(window, 10, 10);
  EXPECT_TRUE(log.entries.empty());

  button.setEnabled(true);
  press(window, 300, 300);
  press(window, 10, 10);
  // Disabled between press and release: the button still follows the pointer and sends both
  // remaining signals, so a listener that saw "pressed" is not left waiting.
  button.setEnabled(false);
  move(window, 20, 20);
  EXPECT_TRUE(button.isHovered());
  release(window, 10, 10);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"pressed", "released", "clicked"}));
}

TEST(ButtonTest, RadioButtonsStaySelectedAndCanBeSetSilently) {
  TestWindow window;
  Gui::RadioButton radio(&window);
  EXPECT_EQ(radio.getName(), "RadioButton");
  radio.resize(60, 14);
  std::vector<bool> toggles;
  radio.toggled.connect([&toggles](Gui::RadioButton*, bool on) { toggles.push_back(on); });
  click(window, 5, 5);
  click(window, 5, 5);
  EXPECT_TRUE(radio.isSelected());
  // The second click finds the button selected already and changes nothing, hence a single report.
  EXPECT_EQ(toggles, std::vector<bool>{true});
  radio.setSelected(false, true);
  EXPECT_EQ(toggles, std::vector<bool>{true});
  // The value is the same as in the silent call before, yet toggled is sent: here the second
  // argument decides, not whether the state changes.
  radio.setSelected(false, false);
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

TEST(ButtonTest, CheckBoxesCycleThroughTheirStates) {
  // The states expected after each click, starting unchecked: 2 is checked, 1 partial and 0
  // unchecked. The last click shows that the cycle starts over.
  const std::vector<std::pair<bool, std::vector<int>>> cycles = {
      {false, {2, 0, 2}},
      {true, {2, 1, 0, 2}},
  };
  for (const auto& [tristate, states] : cycles) {
    TestWindow window;
    Gui::Checkbox box(&window, tristate);
    EXPECT_EQ(box.getName(), "Checkbox");
    box.resize(60, 20);
    std::vector<bool> toggles;
    box.toggled.connect([&toggles](Gui::RadioButton*, bool on) { toggles.push_back(on); });
    std::vector<bool> expectedToggles;
    for (int state : states) {
      click(window, 5, 5);
      EXPECT_EQ(box.getCheckState(), state) << tristate;
      // Partial counts as on, so the three-state box reports true, true, false, true.
      expectedToggles.push_back(state != 0);
    }
    EXPECT_EQ(toggles, expectedToggles);
    // Setting the state from code sends no toggled signal, so the count stays at one report per
    // click.
    box.setCheckedState(false);
    box.setCheckState(Gui::Checkbox::Partial);
    EXPECT_EQ(toggles.size(), states.size());
  }
}

}  // namespace
