/*
 * Tests a unit that shows one colour triple in three ways: a wheel for the differences between
 * channels, a slider for luminance, and four number fields for red, green, blue and master. A test
 * attaches the model, changes one of the controls and checks both the stored channels and the
 * other controls. The model and the unit's finished signal write to the same log, which shows
 * their order. The expected numbers come from scaling each channel from 0.5 .. 2.0 to -1 .. 1,
 * with luminance as the mean of the three.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/Group.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/LuminanceSlider.h"
#include "guicomponents/SliderValue.h"
#include "support/gui/WidgetFixture.h"

namespace {

// Holds a triple as the application's adaptor does and records setValues.
class TripleModel : public GuiComponents::ColorWheelUnit::Model {
 public:
  // Goes through setValues, so a change of one channel is recorded like a change of all three, and
  // as final.
  void setChannel(int index, double value) override {
    std::array<double, 3> next = channels;
    next[static_cast<size_t>(index)] = value;
    setValues(next[0], next[1], next[2], true);
  }
  void setValues(double red, double green, double blue, bool final) override {
    channels = {red, green, blue};
    finals.push_back(final);
    if (log) log->push_back("setValues");
  }
  double getChannel(int index) override { return channels[static_cast<size_t>(index)]; }

  std::array<double, 3> channels{1.0, 1.0, 1.0};
  std::vector<bool> finals;
  // Null until the fixture sets it; the log lets a test compare the order of writes and signals.
  std::vector<std::string>* log = nullptr;
};

class ColorWheelUnitTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    unit = std::make_unique<GuiComponents::ColorWheelUnit>(mWindow.get(), "Slope", 0, false);
    unit->setPosition(20, 20, true);
    // Minimum, default and maximum. The default of 1.0 scales to (1.0 - 0.5) / 1.5 * 2 - 1 = -1/3,
    // the luminance many of the tests start from.
    unit->setRange(0.5, 1.0, 2.0);
    unit->mEditFinished.connect([this](const std::string& name) { log.push_back("finished " + name); });
    model.log = &log;
  }
  void TearDown() override {
    // The unit goes while the window and the model it may point to still exist. Left to the
    // destructor, it would outlive the model, which is declared after it.
    unit.reset();
    GuiTest::WidgetTest::TearDown();
  }
  std::string shown(int row) { return unit->getRow(row).valueField->getText(); }
  // Only ordinary keys carry text; special ones such as Return are told by their code alone.
  void key(std::uint8_t code, bool special, Gui::Modifiers modifiers = 0) {
    Gui::KeyRecord record;
    record.code = code;
    record.special = special ? 1 : 0;
    if (!special) record.text[0] = static_cast<char>(code);
    Gui::KeyEvent event(0, 0, record, modifiers);
    mWindow->keyPressEvent(event);
  }
  // Edits a field as a user would: a click puts the focus in it, Ctrl+A selects the old text, the
  // typed characters replace it and Return commits.
  void typeInto(int row, const std::string& text) {
    GuiComponents::SliderValue& field = *unit->getRow(row).valueField;
    const int x = field.getX(true) + 6;
    const int y = field.getY(true) + field.getHeight() / 2;
    Gui::MouseEvent press(x, y, Gui::kButtonLeft, 0);
    mWindow->mousePressEvent(press);
    Gui::MouseEvent release(x, y, Gui::kButtonLeft, 0);
    mWindow->mouseReleaseEvent(release);
    key('a', false, Gui::kModifierCtrl);
    for (char c : text) key(static_cast<std::uint8_t>(c), false);
    key(Gui::Key::Return, true);
  }

  std::unique_ptr<GuiComponents::ColorWheelUnit> unit;
  TripleModel model;
  std::vector<std::string> log;
};

TEST_F(ColorWheelUnitTest, ShowsTheDefaultSlopeWithTheWheelCentred) {
  EXPECT_EQ(unit->getWidth(), 254);
  EXPECT_EQ(unit->getHeight(), 154);
  EXPECT_FALSE(unit->getGroup().isEnabled());
  EXPECT_TRUE(unit->getLuminanceSlider().isLocked());
  unit->setModel(&model);
  EXPECT_TRUE(unit->getGroup().isEnabled());
  EXPECT_FALSE(unit->getLuminanceSlider().isLocked());
  EXPECT_NEAR(unit->getWheel().getValue().x, 0.0, 1e-12);
  EXPECT_NEAR(unit->getWheel().getValue().y, 0.0, 1e-12);
  // The slider shows (L + 1) * 100 rounded, here 66.67 as 67.
  EXPECT_EQ(unit->getLuminanceSlider().getValue(), 67);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(shown(row), "1.0000") << row;
    EXPECT_EQ(unit->getRow(row).valueField->getTextColor(), 0xd7d7d7ffu);
    const GuiComponents::SliderValue& field = *unit->getRow(row).valueField;
    // The fields share one right edge, whatever their widths.
    EXPECT_EQ(field.getX(false) + field.getWidth(), 101) << row;
  }
  EXPECT_TRUE(model.finals.empty()) << "showing the model writes nothing back";
}

TEST_F(ColorWheelUnitTest, TypedRedMovesTheWheelAndTheMaster) {
  unit->setModel(&model);
  typeInto(0, "2");
  EXPECT_DOUBLE_EQ(model.channels[0], 2.0);
  // Red at 2.0 scales to 1 and the others stay at -1/3, so the mean is (1 - 1/3 - 1/3) / 3 = 1/9.
  EXPECT_NEAR(model.getLuminance(), 1.0 / 9.0, 1e-12);
  EXPECT_NEAR(unit->getWheel().getValue().x, 0.0, 1e-12);
  // Red lies 1 - 1/9 = 8/9 above the mean, and red points to negative y.
  EXPECT_NEAR(unit->getWheel().getValue().y, -8.0 / 9.0, 1e-12);
  // The mean scaled back: 0.5 + 1.5 * (1/9 + 1) / 2 = 1.3333.
  EXPECT_EQ(shown(GuiComponents::ColorWheelUnit::kMasterRow), "1.3333");
  EXPECT_EQ(shown(0), "2.0000");
  EXPECT_EQ(log, (std::vector<std::string>{"setValues", "finished ColorWheelUnit"}));
}

TEST_F(ColorWheelUnitTest, MasterRowMovesAllChannelsAndIsClampedToTheRange) {
  unit->setModel(&model);
  typeInto(GuiComponents::ColorWheelUnit::kMasterRow, "9");
  // The 9 is cut to the maximum of 2.0, where L = 1 puts the slider at 200.
  for (double channel : model.channels) EXPECT_DOUBLE_EQ(channel, 2.0);
  EXPECT_EQ(shown(GuiComponents::ColorWheelUnit::kMasterRow), "2.0000");
  EXPECT_EQ(unit->getLuminanceSlider().getValue(), 200);
  EXPECT_EQ(log.back(), "finished ColorWheelUnit");
}

TEST_F(ColorWheelUnitTest, WheelChangesOnlyTheDifferencesAndClampsChannels) {
  unit->setModel(&model);
  struct Case {
    double x;
    double y;
    std::array<double, 3> channels;
  };
  // From L = -1/3 (all at 1.0): red follows -y, green and blue share +y/2
  // and split x; channels stop at the range.
  const double r = std::sqrt(3.0) * 0.5;
  // One scaled unit is 0.75 of a channel, half the range of 1.5. So y = 0.3 lowers red by 0.225
  // and raises the other two by half of that.
  const Case cases[] = {
      {0.0, 0.3, {1.0 - 0.225, 1.0 + 0.1125, 1.0 + 0.1125}},
      {0.2, 0.0, {1.0, 1.0 - 0.75 * r * 0.2, 1.0 + 0.75 * r * 0.2}},
      {0.0, -4.0, {2.0, 0.5, 0.5}},
  };
  for (const Case& c : cases) {
    unit->getWheel().setValue(Gui::Xy<double>(c.x, c.y), false);
    for (size_t channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(model.channels[channel], c.channels[channel], 1e-12) << c.x << "," << c.y << " channel " << channel;
    }
    // This holds for the clamped case as well, since (1 - 1 - 1) / 3 is again -1/3.
    EXPECT_NEAR(model.getLuminance(), -1.0 / 3.0, 1e-12);
    EXPECT_TRUE(model.finals.back());
  }
}

TEST_F(ColorWheelUnitTest, SliderStepMovesEveryChannelByHalfAPercentOfTheRange) {
  unit->setModel(&model);
  GuiComponents::LuminanceSlider& slider = unit->getLuminanceSlider();
  // The third argument marks a drag in progress, which reaches the model as a write that is not
  // final.
  slider.setValue(68, false, true, false);
  ASSERT_FALSE(model.finals.empty());
  EXPECT_FALSE(model.finals.back()) << "still dragging";
  // 67 stood for L = -1/3 shown rounded; 68 is L = -0.32 exactly.
  const double expected = 0.5 + 1.5 * ((-0.32 + 1.0) * 0.5);
  for (double channel : model.channels) EXPECT_NEAR(channel, expected, 1e-12);
  // Ending the drag on the same value must still write once more, this time as final.
  slider.setValue(68, false, false, false);
  EXPECT_TRUE(model.finals.back());
}

TEST_F(ColorWheelUnitTest, ResetRestoresTheDefaultThenAnnouncesIt) {
  unit->setModel(&model);
  // Set behind the unit's back, so updateFromModel is needed to show it; the log is cleared after
  // that to hold only what the reset does.
  model.channels = {0.6, 1.9, 1.2};
  unit->updateFromModel();
  log.clear();
  unit->getResetButton().clicked(unit->getResetButton());
  for (double channel : model.channels) EXPECT_NEAR(channel, 1.0, 1e-12);
  // The model is written before the signal, so a listener already finds the new values. The signal
  // names the button here, not the unit.
  EXPECT_EQ(log, (std::vector<std::string>{"setValues", "finished mButtonReset"}));
  EXPECT_EQ(unit->getLuminanceSlider().getValue(), 67);
}

TEST_F(ColorWheelUnitTest, HighlightColoursTheKeysChannelAndMaster) {
  unit->setModel(&model);
  struct Case {
    std::string key;
    std::array<bool, 4> coloured;
  };
  // The colour name inside the key picks one row besides the master; a key without one colours all
  // four.
  const Case cases[] = {
      {"tarvoGrnLogOffset", {false, true, false, true}},
      {"tarvoRedLogPower", {true, false, false, true}},
      {"tarvoBluLogSlope", {false, false, true, true}},
      {"somethingElse", {true, true, true, true}},
  };
  for (const Case& c : cases) {
    // Takes off the colours of the previous case, which would otherwise remain in the rows this
    // key does not touch.
    unit->setParameterHighlighted(false, "all");
    unit->setParameterHighlighted(true, c.key);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(unit->getRow(row).valueField->getTextColor(), c.coloured[row] ? 0x0097f2ffu : 0xd7d7d7ffu)
          << c.key << " row " << row;
    }
  }
}

TEST_F(ColorWheelUnitTest, WithoutAModelNothingIsWritten) {
  typeInto(0, "2");
  unit->reset();
  unit->updateFromModel();
  // The log would hold both writes and finished signals, so empty means that neither happened.
  EXPECT_TRUE(log.empty());
}

}  // namespace
