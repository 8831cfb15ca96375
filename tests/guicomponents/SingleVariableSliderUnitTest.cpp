/*
 * Drives a slider unit that edits one number between 0.5 and 2.0, and checks its text, its slider
 * position and the calls that reach its model. An edit travels from the slider, the value field or
 * the reset button to ScalarModel, and the unit then shows what the model kept. Model writes and
 * the finished signal append to one log, so a test can compare their order. The unit starts
 * without a model, so enable() has to run before a test can expect writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Group.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/KovaResource.h"
#include "gui/MouseEvent.h"
#include "guicomponents/GenericSlider.h"
#include "guicomponents/SingleVariableSliderUnit.h"
#include "guicomponents/SliderValue.h"
#include "support/gui/WidgetFixture.h"

namespace {

// Keeps what it is given, optionally rounded to a step, and logs each call.
class ScalarModel : public GuiComponents::SingleVariableSliderUnit::Model {
 public:
  // The log holds the requested value, while getValue() returns the rounded one. With step 0.25 a
  // request for 1.325 gives round(5.3) = 5, so 1.25 is kept.
  void setValue(double next, bool final) override {
    value = step > 0.0 ? std::round(next / step) * step : next;
    log.push_back(std::to_string(next) + (final ? " final" : " dragging"));
  }
  double getValue() override { return value; }

  double value = 1.0;
  // Zero turns rounding off.
  double step = 0.0;
  std::vector<std::string> log;
};

class SingleVariableSliderUnitTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    unit = std::make_unique<GuiComponents::SingleVariableSliderUnit>(
        mWindow.get(), "Gamma", 2, resources().mSliderLuminanceImage, 0.5, 2.0, true, 1.0, false);
    unit->setPosition(20, 20, true);
    unit->resize(60, 140);
    unit->mEditFinished.connect([this](const std::string& name) { model.log.push_back("finished " + name); });
  }
  // The unit goes before the base fixture is torn down, and so also before model, whose address
  // enable() hands to it.
  void TearDown() override {
    unit.reset();
    GuiTest::WidgetTest::TearDown();
  }
  void enable() {
    unit->setModel(&model);
    unit->setEnabled(true);
  }

  std::unique_ptr<GuiComponents::SingleVariableSliderUnit> unit;
  ScalarModel model;
};

TEST_F(SingleVariableSliderUnitTest, StartsDisabledShowingTheDefault) {
  EXPECT_EQ(unit->getName(), "Single Variable Slider");
  EXPECT_FALSE(unit->getGroup().isEnabled());
  EXPECT_TRUE(unit->getSlider().isLocked());
  EXPECT_FALSE(unit->getResetButton().isEnabled());
  // The default 1.0 lies a third of the way from 0.5 to 2.0; on 200 positions that is 66.67,
  // truncated to 66.
  EXPECT_EQ(unit->getSlider().getValue(), 66);
  EXPECT_EQ(unit->getValueField().getText(), "1.0000");
  EXPECT_EQ(unit->getValueField().getTextColor(), 0x808080ffu);
  unit->getSlider().setValue(120, false, false, false);
  unit->reset();
  EXPECT_TRUE(model.log.empty()) << "nothing is written without a model";
}

TEST_F(SingleVariableSliderUnitTest, SliderPositionsMapOntoTheRange) {
  enable();
  struct Case {
    int position;
    bool dragging;
    double value;
    std::string text;
  };
  // A position maps to 0.5 + position / 200 * 1.5, so 100 gives 1.25. The dragging flag reaches
  // the model inverted, as final.
  const Case cases[] = {
      {200, true, 2.0, "2.0000"},
      {0, false, 0.5, "0.5000"},
      {100, true, 1.25, "1.2500"},
  };
  for (const Case& c : cases) {
    model.log.clear();
    unit->getSlider().setValue(c.position, false, c.dragging, false);
    EXPECT_DOUBLE_EQ(model.value, c.value) << c.position;
    EXPECT_EQ(model.log.back(), std::to_string(c.value) + (c.dragging ? " dragging" : " final"));
    EXPECT_EQ(unit->getValueField().getText(), c.text);
  }
}

TEST_F(SingleVariableSliderUnitTest, ShowsWhatTheModelKept) {
  enable();
  model.step = 0.25;
  unit->getSlider().setValue(110, false, true, false);
  // 110 is 1.325; the model keeps 1.25, at position 100.
  EXPECT_EQ(unit->getValueField().getText(), "1.2500");
  EXPECT_EQ(unit->getSlider().getValue(), 100);
}

TEST_F(SingleVariableSliderUnitTest, TypedValueIsClampedWrittenAndAnnounced) {
  enable();
  GuiComponents::SliderValue& field = unit->getValueField();
  const int x = field.getX(true) + 6;
  const int y = field.getY(true) + field.getHeight() / 2;
  Gui::MouseEvent press(x, y, Gui::kButtonLeft, 0);
  mWindow->mousePressEvent(press);
  Gui::MouseEvent release(x, y, Gui::kButtonLeft, 0);
  mWindow->mouseReleaseEvent(release);
  ASSERT_TRUE(field.isValueEditing());
  // The literal is split because "\x017" would be read as a single hex escape. Byte 1 stands for
  // Ctrl+A, which selects the old text so that the 7 replaces it.
  for (const char c : std::string("\x01" "7")) {
    Gui::KeyRecord key;
    key.code = static_cast<std::uint8_t>(c == '\x01' ? 'a' : c);
    key.text[0] = static_cast<char>(key.code);
    Gui::KeyEvent event(0, 0, key, c == '\x01' ? Gui::kModifierCtrl : 0);
    mWindow->keyPressEvent(event);
  }
  Gui::KeyRecord returnKey;
  returnKey.code = Gui::Key::Return;
  returnKey.special = 1;
  Gui::KeyEvent event(0, 0, returnKey, 0);
  mWindow->keyPressEvent(event);
  // 7 is above the maximum, so 2.0 is written. Comparing the whole log also shows that the click
  // and the keys before Return wrote nothing.
  EXPECT_EQ(model.log, (std::vector<std::string>{"2.000000 final", "finished SingleVariableSliderUnit"}));
  EXPECT_EQ(unit->getSlider().getValue(), 200);
}

TEST_F(SingleVariableSliderUnitTest, ResetWritesTheDefaultThenAnnouncesIt) {
  enable();
  model.value = 1.7;
  // Refreshing from the model must not write back to it: the log compared below has room only for
  // the two entries of the reset.
  unit->updateFromModel();
  unit->getResetButton().clicked(unit->getResetButton());
  EXPECT_EQ(model.log, (std::vector<std::string>{"1.000000 dragging", "finished mButtonReset"}));
  EXPECT_EQ(unit->getValueField().getText(), "1.0000");
}

TEST_F(SingleVariableSliderUnitTest, LastColourWinsAndClearingReturnsToTheDefault) {
  enable();
  unit->setHighlighted(true);
  EXPECT_EQ(unit->getValueField().getTextColor(), 0x0097f2ffu);
  // Enabling again replaces the highlight colour, although the highlight was never switched off.
  unit->setEnabled(true);
  EXPECT_EQ(unit->getValueField().getTextColor(), 0xd7d7d7ffu);
  model.value = 1.9;
  unit->updateFromModel();
  unit->clearModel();
  EXPECT_FALSE(unit->getGroup().isEnabled());
  EXPECT_EQ(unit->getValueField().getText(), "1.0000");
  EXPECT_EQ(unit->getValueField().getTextColor(), 0x808080ffu);
}

TEST_F(SingleVariableSliderUnitTest, LaysOutVerticallyAroundTheCentre) {
  const GuiComponents::GenericSlider& slider = unit->getSlider();
  // The unit is 60 wide, so its centre is x = 30 and the slider starts one pixel to the right of
  // it. The field's y is one pixel past the slider's bottom edge, 14 + height.
  EXPECT_EQ(slider.getX(false), 31);
  EXPECT_EQ(slider.getY(false), 14);
  EXPECT_EQ(unit->getResetButton().getX(false), 30 - 28 - 1);
  EXPECT_EQ(unit->getValueField().getY(false), slider.getHeight() + 15);
}

}  // namespace
