/*
 * Works the grading controls through real X events and checks what reaches the models behind them.
 * The fixture connects a wheel, a slider and a saturation unit to small recording models and
 * collects the names the units announce when an edit is finished. Events sent by xdotool arrive
 * some time later, so the tests pump the event loop until a recorded write, an announcement or a
 * changed state shows that the input was handled. Only then do they compare values.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gui/ColorWheel.h"
#include "gui/Tab.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/GenericSlider.h"
#include "guicomponents/Panel.h"
#include "guicomponents/SaturationSlider.h"
#include "guicomponents/SaturationUnit.h"
#include "guicomponents/ScalarModel.h"
#include "guicomponents/SingleVariableSliderUnit.h"
#include "guicomponents/SliderValue.h"
#include "support/gui/WidgetFixture.h"

// The grading units and their panel driven by real pointer and keyboard
// input from xdotool, as a colourist works them.
namespace {

// Stores the three channels and logs the final flag of each write, so a test can tell the writes
// of a drag from the one that ends it. Indices must be 0 to 2; they are not checked.
class GradingTripleModel : public GuiComponents::ColorWheelUnit::Model {
 public:
  // Replaces one channel and passes the whole triple on, so a single-channel write is logged too,
  // and as final.
  void setChannel(int index, double value) override {
    std::array<double, 3> next = channels;
    next[static_cast<size_t>(index)] = value;
    setValues(next[0], next[1], next[2], true);
  }
  void setValues(double red, double green, double blue, bool final) override {
    channels = {red, green, blue};
    finals.push_back(final);
  }
  double getChannel(int index) override { return channels[static_cast<size_t>(index)]; }

  std::array<double, 3> channels{1.0, 1.0, 1.0};
  std::vector<bool> finals;
};

// The one-number counterpart of the triple. A test may assign value directly, which changes it
// without adding to the log.
class ValueModel : public GuiComponents::ScalarModel {
 public:
  void setValue(double next, bool final) override {
    value = next;
    finals.push_back(final);
  }
  double getValue() override { return value; }

  double value = 1.0;
  std::vector<bool> finals;
};

// A panel with a tab, the Slope wheel unit, a slider unit and the
// saturation unit, as the look editor arranges them.
class GradingUnitInputTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested here before
    // the window is used.
    if (IsSkipped()) return;
    mWindow->resize(800, 600);
    // The window system applies the new size later; positions would be unreliable before it has
    // arrived.
    ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == 800 && mWindow->getHeight() == 600; }));
    backdrop = std::make_unique<GuiTest::Backdrop>(mWindow.get());
    backdrop->resize(800, 600);
    panel = std::make_unique<GuiComponents::Panel>(mWindow.get());
    // At 40, 40 with a size of 520 by 360 the panel covers x 40 to 560 and y 40 to 400, the area
    // the fading test samples.
    panel->setPosition(40, 40, true);
    panel->resize(520, 360);
    tab = std::make_unique<Gui::Tab>(panel.get(), false, false);
    tab->setPosition(0, 0, false);
    tab->resize(520, 24);
    wheel = std::make_unique<GuiComponents::ColorWheelUnit>(panel.get(), "Slope", 0, false);
    wheel->setPosition(10, 40, false);
    wheel->setRange(0.5, 1.0, 2.0);
    wheel->setModel(&triple);
    wheel->mEditFinished.connect([this](const std::string& name) { finished.push_back(name); });
    slider = std::make_unique<GuiComponents::SingleVariableSliderUnit>(
        panel.get(), "Gamma", 2, resources().mSliderLuminanceImage, 0.5, 2.0, true, 1.0, false);
    slider->setPosition(300, 40, false);
    slider->resize(60, 140);
    slider->setModel(&gamma);
    slider->setEnabled(true);
    slider->mEditFinished.connect([this](const std::string& name) { finished.push_back(name); });
    saturation = std::make_unique<GuiComponents::SaturationUnit>(panel.get(), "Saturation", 0);
    saturation->setPosition(380, 40, false);
    saturation->resize(120, 140);
    saturation->setModel(&saturationValue);
    saturation->setEnabled(true);
    saturation->mEditFinished.connect([this](const std::string& name) { finished.push_back(name); });
    render();
  }
  // The models and the finished list are declared after the widgets, so by default they would be
  // destroyed first while the units still point to them. Resetting here removes the units first,
  // then their parent panel, then the backdrop. After a skip the pointers are null and the resets
  // do nothing.
  void TearDown() override {
    saturation.reset();
    slider.reset();
    wheel.reset();
    tab.reset();
    panel.reset();
    backdrop.reset();
    GuiTest::WidgetTest::TearDown();
  }
  // Takes window coordinates and waits until the window has seen the pointer there, so that a
  // following click or key goes to the intended widget. A failed ASSERT leaves only this helper;
  // the calling test carries on.
  void moveTo(int x, int y) {
    xdotool({"mousemove", "--window", xWindowId(), std::to_string(x), std::to_string(y)});
    ASSERT_TRUE(pumpUntil([&] { return mWindow->getMousePosition().x == x && mWindow->getMousePosition().y == y; }));
  }
  static int middleX(const Gui::Object& object) { return object.getX(true) + object.getWidth() / 2; }
  static int middleY(const Gui::Object& object) { return object.getY(true) + object.getHeight() / 2; }

  std::unique_ptr<GuiTest::Backdrop> backdrop;
  std::unique_ptr<GuiComponents::Panel> panel;
  std::unique_ptr<Gui::Tab> tab;
  std::unique_ptr<GuiComponents::ColorWheelUnit> wheel;
  std::unique_ptr<GuiComponents::SingleVariableSliderUnit> slider;
  std::unique_ptr<GuiComponents::SaturationUnit> saturation;
  GradingTripleModel triple;
  ValueModel gamma;
  ValueModel saturationValue;
  std::vector<std::string> finished;
};

}  // namespace

// A drag of the wheel writes the triple while the button is held and once
// more, final, on release; the edit is then announced.
TEST_F(GradingUnitInputTest, WheelDragWritesIntermediateThenFinalValues) {
  const Gui::ColorWheel& control = wheel->getWheel();
  moveTo(middleX(control), middleY(control));
  xdotool({"mousedown", "1"});
  xdotool({"mousemove_relative", "--", "12", "0"});
  // Waiting for a write before letting go makes sure there is an intermediate one to check; the
  // release could otherwise come too soon.
  ASSERT_TRUE(pumpUntil([&] { return !triple.finals.empty(); }));
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !finished.empty(); }));
  EXPECT_FALSE(triple.finals.front());
  EXPECT_TRUE(triple.finals.back());
  EXPECT_EQ(finished.back(), "Color Wheel");
  EXPECT_NE(triple.channels[0], triple.channels[2]) << "a sideways drag tints the triple";
}

// Typing 2 and Return into Slope's Red row: L = 1/9, wheel (0, -8/9), Master 1.3333.
TEST_F(GradingUnitInputTest, TypingIntoTheRedRow) {
  GuiComponents::SliderValue& red = *wheel->getRow(0).valueField;
  moveTo(red.getX(true) + 6, middleY(red));
  xdotool({"click", "1"});
  // The keys may be sent only once the field is in editing mode. Ctrl+A then selects the old text
  // so that the 2 replaces it.
  ASSERT_TRUE(pumpUntil([&] { return red.isValueEditing(); }));
  xdotool({"key", "ctrl+a"});
  xdotool({"type", "2"});
  xdotool({"key", "Return"});
  ASSERT_TRUE(pumpUntil([&] { return !finished.empty(); }));
  EXPECT_DOUBLE_EQ(triple.channels[0], 2.0);
  // The figures agree with 0.5 to 2.0 laid evenly over -1 to 1: 2.0 becomes 1 and 1.0 becomes
  // -1/3. The mean is (1 - 1/3 - 1/3) / 3 = 1/9, and red exceeds it by 8/9. Master shows the plain
  // mean, (2 + 1 + 1) / 3.
  EXPECT_NEAR(triple.getLuminance(), 1.0 / 9.0, 1e-12);
  EXPECT_NEAR(wheel->getWheel().getValue().x, 0.0, 1e-12);
  EXPECT_NEAR(wheel->getWheel().getValue().y, -8.0 / 9.0, 1e-12);
  EXPECT_EQ(wheel->getRow(GuiComponents::ColorWheelUnit::kMasterRow).valueField->getText(), "1.3333");
  // Typing is announced under a different name from a wheel drag, which reports "Color Wheel".
  EXPECT_EQ(finished.back(), "ColorWheelUnit");
}

// Pressing a slider jumps its handle there and drags; the release is final.
// A wheel notch over a value field steps by one percent of the range.
TEST_F(GradingUnitInputTest, SlidersDragAndFieldsStepWithTheWheel) {
  struct Case {
    Gui::Slider* control;
    ValueModel* model;
  };
  const Case cases[] = {{&slider->getSlider(), &gamma}, {&saturation->getSlider(), &saturationValue}};
  for (const Case& c : cases) {
    // Both logs are emptied so that front() is this drag's first write and the wait below cannot
    // end on an earlier announcement.
    c.model->finals.clear();
    finished.clear();
    moveTo(middleX(*c.control), middleY(*c.control));
    xdotool({"mousedown", "1"});
    // Moves along both axes, so a slider lying either way sees a change.
    xdotool({"mousemove_relative", "--", "4", "-4"});
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(pumpUntil([&] { return !finished.empty(); }));
    ASSERT_FALSE(c.model->finals.empty());
    EXPECT_FALSE(c.model->finals.front());
    EXPECT_TRUE(c.model->finals.back());
  }

  GuiComponents::SliderValue& field = slider->getValueField();
  // The value is set behind the slider's back, so the slider is refreshed from the model. The log
  // is cleared last, leaving the wheel notch as the write waited for.
  gamma.value = 1.0;
  slider->updateFromModel();
  gamma.finals.clear();
  moveTo(middleX(field), middleY(field));
  // Button 4 is a wheel notch upwards in X.
  xdotool({"click", "4"});
  ASSERT_TRUE(pumpUntil([&] { return !gamma.finals.empty(); }));
  // One percent of the range 0.5 to 2.0 is 0.015; either direction is accepted.
  EXPECT_NEAR(std::abs(gamma.value - 1.0), 0.015, 1e-9);
}

// After six '-' over the panel a covered pixel is 0.4 of the panel over 0.6
// of what lies behind; a drag by the tab of more than 100 pixels moves it.
TEST_F(GradingUnitInputTest, PanelFadesWithKeysAndMovesByItsTab) {
  const GuiTest::Screen before = render();
  moveTo(panel->getX(true) + 260, panel->getY(true) + 300);
  // A key press changes the opacity by 0.1, so six take it from 1.0 to 0.4.
  for (int i = 0; i < 6; ++i) xdotool({"key", "minus"});
  ASSERT_TRUE(pumpUntil([&] { return std::abs(panel->getOpacity() - 0.4) < 1e-9; }));
  const GuiTest::Screen faded = render();
  int checked = 0;
  for (int y = 40; y < 400; y += 7) {
    for (int x = 40; x < 560; x += 7) {
      const int drawn = before.at(x, y, 1);
      // A pixel equal to the backdrop would blend to the same grey and prove nothing.
      if (drawn == GuiTest::kBackdropGrey) continue;
      // For example, a drawn 200 over a grey of 100 would become 0.4 * 200 + 0.6 * 100 = 140. The
      // tolerance allows for rounding.
      EXPECT_NEAR(faded.at(x, y, 1), 0.4 * drawn + 0.6 * GuiTest::kBackdropGrey, 2.0) << x << "," << y;
      ++checked;
    }
  }
  // Guards against a loop that skipped nearly all its samples and so checked nothing.
  EXPECT_GT(checked, 100);
  xdotool({"key", "plus"});
  ASSERT_TRUE(pumpUntil([&] { return std::abs(panel->getOpacity() - 0.5) < 1e-9; }));

  const int startX = panel->getX(true);
  const int startY = panel->getY(true);
  moveTo(startX + 200, startY + 10);
  xdotool({"mousedown", "1"});
  // The offset 60, 80 is exactly 100 pixels long; 61, 80 is about 100.6 and passes the threshold.
  // The panel then moves by the whole offset from the press, not just by the part beyond 100.
  moveTo(startX + 200 + 60, startY + 10 + 80);
  EXPECT_EQ(panel->getX(true), startX) << "exactly 100 pixels is not yet a drag";
  moveTo(startX + 200 + 61, startY + 10 + 80);
  EXPECT_EQ(panel->getX(true), startX + 61);
  EXPECT_EQ(panel->getY(true), startY + 80);
  EXPECT_EQ(wheel->getX(true), startX + 61 + 10) << "the units move along";
  xdotool({"mouseup", "1"});
  // With the button up, pointer movement must leave the panel where it was dropped.
  moveTo(startX + 300, startY + 200);
  EXPECT_EQ(panel->getX(true), startX + 61);
}
