/*
 * Drives a saturation control through its slider, text field and reset button and checks what
 * reaches the model behind it. The model and the unit's edit-finished signal write to one shared
 * log, so the tests can compare both the values and their order. The fixture builds the unit
 * without a model; a test that needs a live one calls enable first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Group.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "guicomponents/SaturationSlider.h"
#include "guicomponents/SaturationUnit.h"
#include "guicomponents/SliderValue.h"
#include "support/gui/WidgetFixture.h"

namespace {

// Stores each written value and logs it with its final flag. std::to_string prints six decimals,
// so 1.5 is logged as "1.500000 dragging" or "1.500000 final". Reads are not logged.
class LoggingModel : public GuiComponents::SaturationUnit::Model {
 public:
  void setValue(double next, bool final) override {
    value = next;
    log.push_back(std::to_string(next) + (final ? " final" : " dragging"));
  }
  double getValue() override { return value; }

  double value = 1.0;
  std::vector<std::string> log;
};

class SaturationUnitTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    unit = std::make_unique<GuiComponents::SaturationUnit>(mWindow.get(), "Saturation", 2);
    unit->setPosition(20, 20, true);
    unit->mEditFinished.connect([this](const std::string& name) { model.log.push_back("finished " + name); });
  }
  void TearDown() override {
    // The unit goes before the window it was created in. It also has to go before the model, which
    // is declared after it and would otherwise be destroyed first.
    unit.reset();
    GuiTest::WidgetTest::TearDown();
  }
  void enable() {
    unit->setModel(&model);
    unit->setEnabled(true);
  }
  // Enters text as a user would: a click just inside the left edge gives the field the focus,
  // Ctrl+A selects the old text so that typing replaces it, and Return commits the entry.
  void typeIntoField(const std::string& text) {
    GuiComponents::SliderValue& field = unit->getValueField();
    const int x = field.getX(true) + 6;
    const int y = field.getY(true) + field.getHeight() / 2;
    Gui::MouseEvent press(x, y, Gui::kButtonLeft, 0);
    mWindow->mousePressEvent(press);
    Gui::MouseEvent release(x, y, Gui::kButtonLeft, 0);
    mWindow->mouseReleaseEvent(release);
    key('a', Gui::kModifierCtrl);
    for (char c : text) key(static_cast<std::uint8_t>(c), 0);
    Gui::KeyRecord returnKey;
    returnKey.code = Gui::Key::Return;
    returnKey.special = 1;
    Gui::KeyEvent event(0, 0, returnKey, 0);
    mWindow->keyPressEvent(event);
  }
  void key(std::uint8_t code, Gui::Modifiers modifiers) {
    Gui::KeyRecord record;
    record.code = code;
    record.text[0] = static_cast<char>(code);
    Gui::KeyEvent event(0, 0, record, modifiers);
    mWindow->keyPressEvent(event);
  }

  std::unique_ptr<GuiComponents::SaturationUnit> unit;
  LoggingModel model;
};

TEST_F(SaturationUnitTest, StartsDisabledAtOneAndLaysOutItsControls) {
  EXPECT_EQ(unit->getName(), "Saturation Unit");
  EXPECT_EQ(unit->getWidth(), 130);
  EXPECT_EQ(unit->getHeight(), 154);
  EXPECT_FALSE(unit->getGroup().isEnabled());
  EXPECT_TRUE(unit->getSlider().isLocked());
  // The slider counts in thousandths, so 1000 stands for a saturation of 1.
  EXPECT_EQ(unit->getSlider().getValue(), 1000);
  EXPECT_EQ(unit->getValueField().getText(), "1.0000");
  EXPECT_EQ(unit->getLabel().getX(false), 11);
  EXPECT_EQ(unit->getSlider().getX(false), 11);
  EXPECT_EQ(unit->getResetButton().getX(false), 130 - 28 - 14);
  const GuiComponents::SliderValue& field = unit->getValueField();
  EXPECT_EQ(field.getX(false) + field.getWidth(), 105 + 17);
}

TEST_F(SaturationUnitTest, SliderShowsTheNearestThousandth) {
  enable();
  struct Case {
    double value;
    int position;
  };
  // 0.9995 is 999.5 thousandths and rounds up to 1000, while 0.99949 is 999.49 and rounds down to
  // 999.
  const Case cases[] = {{0.9995, 1000}, {0.99949, 999}, {2.0, 2000}, {0.0, 0}, {1.2344, 1234}};
  for (const Case& c : cases) {
    model.value = c.value;
    unit->updateFromModel();
    EXPECT_EQ(unit->getSlider().getValue(), c.position) << c.value;
  }
  // Showing a value must not write it back, or the model would lose the decimals the slider cannot
  // hold.
  EXPECT_TRUE(model.log.empty());
}

TEST_F(SaturationUnitTest, DragStepsAreNotFinalAndTheReleaseIs) {
  enable();
  unit->getSlider().setValue(1500, false, true, false);
  unit->getSlider().setValue(2000, false, true, false);
  // The release repeats the position of the last drag step, yet it must still be written, now as
  // final.
  unit->getSlider().setValue(2000, false, false, false);
  EXPECT_EQ(model.log, (std::vector<std::string>{"1.500000 dragging", "2.000000 dragging", "2.000000 final"}));
  EXPECT_DOUBLE_EQ(model.value, 2.0);
}

TEST_F(SaturationUnitTest, ResetAtTheDefaultStillWritesAndAnnounces) {
  enable();
  unit->getResetButton().clicked(unit->getResetButton());
  // The model already holds 1, so an unchanged value must not suppress the write. The write comes
  // before the announcement, which carries the button's name.
  EXPECT_EQ(model.log, (std::vector<std::string>{"1.000000 final", "finished mButtonReset"}));
}

TEST_F(SaturationUnitTest, TypedValueKeepsItsDecimals) {
  enable();
  typeIntoField("1.23456");
  ASSERT_EQ(model.log.size(), 2u);
  // The model gets the number as typed. Only the displays round it: four decimals in the field,
  // and 1234.56 thousandths to 1235 on the slider.
  EXPECT_DOUBLE_EQ(model.value, 1.23456);
  EXPECT_EQ(model.log[1], "finished SaturationUnit");
  EXPECT_EQ(unit->getValueField().getText(), "1.2346");
  EXPECT_EQ(unit->getSlider().getValue(), 1235);
}

TEST_F(SaturationUnitTest, ClearingShowsOneDisabledAndWritesNothing) {
  enable();
  unit->setHighlighted(true);
  EXPECT_EQ(unit->getValueField().getTextColor(), 0x0097f2ffu);
  unit->setControlsEnabled(false);
  // Disabling the controls alone keeps the highlight colour; only clearing the model turns the
  // text grey.
  EXPECT_EQ(unit->getValueField().getTextColor(), 0x0097f2ffu);
  // Moves the unit away from 1 first, so that the 1000 seen after clearing comes from clearModel
  // and not from the starting state.
  model.value = 0.3;
  unit->updateFromModel();
  unit->clearModel();
  EXPECT_EQ(unit->getSlider().getValue(), 1000);
  EXPECT_EQ(unit->getValueField().getTextColor(), 0x808080ffu);
  // A final slider change after clearing must no longer reach the old model, so the log stays
  // empty.
  unit->getSlider().setValue(400, false, false, false);
  EXPECT_TRUE(model.log.empty());
}

}  // namespace
