/*
 * Exercises LookPanel on a shown main window, from both sides. Changes made on the LookModel have
 * to appear in the fields, wheels and markers of the panel, and mouse and keyboard input sent by
 * xdotool has to arrive in the model. An edit by hand ends with editFinished, which the fixture
 * collects in finished. X input arrives asynchronously, so the tests run the application's passes
 * or pump until a condition holds before they check anything that depends on it.
 */
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/ColorWheel.h"
#include "gui/Group.h"
#include "gui/Tab.h"
#include "guicomponents/SliderValue.h"
#include "platform/gui/WindowControl.h"
#include "support/ExternalProgram.h"

namespace LookPanelTests {

namespace {

// Text colours of a value field without and with a change marker.
constexpr uint32_t kNormal = 0xd7d7d7ffu;
constexpr uint32_t kHighlighted = 0x0097f2ffu;

// Copies the three channels into a std::array, which compares by element where a plain array would
// not.
std::array<double, 3> slopeOf(LMR::LookModel& model) {
  double values[3];
  model.getSlope(values);
  return {values[0], values[1], values[2]};
}

// A locale in force for the C library's number conversions on this thread,
// the GUI thread where the value fields read and show their numbers; the
// thread's locale before comes back at the end. Null when the system lacks
// the locale.
class ThreadLocale {
 public:
  // newlocale returns null for a locale the system lacks; the thread's locale is then left alone,
  // and the destructor has nothing to undo.
  explicit ThreadLocale(const char* name) : mLocale(newlocale(LC_ALL_MASK, name, nullptr)) {
    if (mLocale) mBefore = uselocale(mLocale);
  }
  ~ThreadLocale() {
    if (!mLocale) return;
    // The earlier locale has to be back in force before this one is freed, because a locale still
    // in use must not be freed.
    uselocale(mBefore);
    freelocale(mLocale);
  }
  // A copy would free the same locale twice.
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;
  bool isAvailable() const { return mLocale != nullptr; }

 private:
  locale_t mLocale;
  locale_t mBefore = nullptr;
};

// The text a value field should show. snprintf follows the thread's locale, so 0.97 becomes
// "0.9700" under C and "0,9700" under German; call it while the locale under test is in force.
std::string fieldText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.04lf", value);
  return text;
}

// The look panel under the viewer of the shown main window, on a fresh look.
class LookPanelTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it is checked
    // again here. The pointers then stay null, which TearDown can handle.
    if (IsSkipped() || HasFatalFailure()) return;
    model = std::make_unique<LMR::LookModel>();
    // Set before the panel exists, and away from neutral, so that a test can see the panel's
    // constructor reset slope and power but keep the offset.
    model->setSlope({1.2, 1.2, 1.2});
    model->setOffset({0.1, 0.0, -0.1});
    model->setPower({1.3, 1.3, 1.3});
    panel = std::make_unique<LMR::LookPanel>(window.get(), *model);
    panel->setPosition(0, kPanelY, false);
    panel->editFinished.connect([this](const std::string& text) { finished.push_back(text); });
  }
  void TearDown() override {
    // The panel works on a reference to the model, so it goes first, and both go before the base
    // class takes down the window.
    panel.reset();
    model.reset();
    ViewerFixture::TearDown();
  }

  LMR::SlopeOffsetPowerTab& tab() { return panel->getCdlTab(); }

  // The panel's top edge in the window. The tests add it to positions within the panel to get
  // window coordinates for the mouse.
  static constexpr int kPanelY = 470;
  std::unique_ptr<LMR::LookModel> model;
  std::unique_ptr<LMR::LookPanel> panel;
  std::vector<std::string> finished;
};

TEST_F(LookPanelTest, BuildsTheCdlPageAndStartsFromNeutralSlopeAndPower) {
  EXPECT_EQ(panel->getName(), "LMR Look Panel");
  EXPECT_EQ(panel->getLayer(), 3000);
  EXPECT_EQ(panel->getWidth(), 955);
  EXPECT_EQ(panel->getHeight(), 203);
  EXPECT_EQ(panel->getTabBar().getTitles(),
            (std::vector<std::string>{"CDL Parameters", "3D LUT or Video Look Parameters"}));
  ASSERT_EQ(panel->getTabBar().getCurrentPage(), &tab());
  EXPECT_EQ(tab().getName(), "LMR Slope Offset Power Tab");
  EXPECT_EQ(tab().getX(false), 2);
  EXPECT_EQ(tab().getY(false), 26);
  // The page leaves 2 pixels at the sides and the bottom: 955 - 2 * 2 = 951 and 203 - 26 - 2 =
  // 175.
  EXPECT_EQ(tab().getWidth(), 951);
  EXPECT_EQ(tab().getHeight(), 175);

  EXPECT_EQ(slopeOf(*model), (std::array<double, 3>{1.0, 1.0, 1.0}));
  double power[3], offset[3];
  model->getPower(power);
  model->getOffset(offset);
  EXPECT_EQ(std::vector<double>(power, power + 3), (std::vector<double>{1.0, 1.0, 1.0}));
  EXPECT_EQ(std::vector<double>(offset, offset + 3), (std::vector<double>{0.1, 0.0, -0.1}));
  EXPECT_EQ(tab().getOffsetUnit().getRow(0).valueField->getText(), "0.1000");
  EXPECT_EQ(tab().getOffsetUnit().getRow(2).valueField->getText(), "-0.1000");
}

// The units sit in one bottom-aligned row, centred, 6 pixels apart; a tab
// narrower than the row starts it left of its edge.
TEST_F(LookPanelTest, UnitsFormACentredBottomAlignedRow) {
  // 951 is the tab's width in the panel; 700 is too narrow for the row.
  for (int width : {951, 700}) {
    tab().resize(width, 175);
    GuiComponents::ColorWheelUnit& slope = tab().getSlopeUnit();
    const int step = slope.getWidth() + 6;
    // The three wheel units count as equally wide, each followed by its gap, and the saturation
    // unit ends the row. Half of what is left goes to the left side. Integer division rounds
    // towards zero, so an odd negative rest such as -5 gives -2, and the layout has to round the
    // same way.
    const int x = (width - 3 * step - tab().getSaturationUnit().getWidth()) / 2;
    const std::array<Gui::Object*, 4> units = {&slope, &tab().getOffsetUnit(), &tab().getPowerUnit(),
                                               &tab().getSaturationUnit()};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(units[i]->getX(false), x + i * step) << width << " unit " << i;
      EXPECT_EQ(units[i]->getY(false), 175 - units[i]->getHeight()) << width << " unit " << i;
    }
    // Makes sure that the narrow width really gives a negative start; otherwise that case would go
    // untested.
    if (width == 700) {
      EXPECT_LT(x, 0);
    }
  }
}

TEST_F(LookPanelTest, OneChannelIsAReadModifyWriteOfTheLook) {
  model->setSlope({1.1, 0.9, 1.0});
  // Sets green alone. Red 1.1 and blue 1.0 have to come through from the look, not from values the
  // unit held earlier.
  tab().getSlopeModel().setChannel(1, 1.2);
  EXPECT_EQ(slopeOf(*model), (std::array<double, 3>{1.1, 1.2, 1.0}));
  // The look's change reaches every unit, wherever it came from.
  model->setSaturation(1.5);
  model->setPower({0.8, 0.8, 0.8});
  EXPECT_EQ(tab().getSlopeUnit().getRow(1).valueField->getText(), "1.2000");
  EXPECT_EQ(tab().getPowerUnit().getRow(0).valueField->getText(), "0.8000");
  EXPECT_EQ(tab().getSaturationUnit().getValueField().getText(), "1.5000");
  // Changes made by code, even through the unit's own model, do not count as finished edits.
  EXPECT_TRUE(finished.empty());
}

TEST_F(LookPanelTest, ChangeMarkersColourTheirRowsAndLockingGreysTheControls) {
  GuiComponents::ColorWheelUnit& slope = tab().getSlopeUnit();
  // Marker 3012 belongs to green slope. It colours that row and the master row, but neither red
  // slope nor green offset.
  model->setParameterChangeMarker(3012, true);
  EXPECT_EQ(slope.getRow(1).valueField->getTextColor(), kHighlighted);
  EXPECT_EQ(slope.getRow(GuiComponents::ColorWheelUnit::kMasterRow).valueField->getTextColor(), kHighlighted);
  EXPECT_EQ(slope.getRow(0).valueField->getTextColor(), kNormal);
  EXPECT_EQ(tab().getOffsetUnit().getRow(1).valueField->getTextColor(), kNormal);
  // This marker leaves the power row uncoloured, and it stays set for the rest of the test.
  model->setParameterChangeMarker(4001, true);
  EXPECT_EQ(tab().getPowerUnit().getRow(0).valueField->getTextColor(), kNormal);
  model->setParameterChangeMarker(3012, false);
  EXPECT_EQ(slope.getRow(1).valueField->getTextColor(), kNormal);

  panel->setEditingEnabled(false);
  for (GuiComponents::ColorWheelUnit* unit : {&slope, &tab().getOffsetUnit(), &tab().getPowerUnit()}) {
    EXPECT_FALSE(unit->getWheel().isEnabled());
    EXPECT_FALSE(unit->getGroup().isEnabled());
    EXPECT_EQ(unit->getRow(0).valueField->getTextColor(), kNormal) << "rows keep their colours";
  }
  EXPECT_FALSE(tab().getSaturationUnit().getGroup().isEnabled());
  panel->setEditingEnabled(true);
  EXPECT_TRUE(slope.getWheel().isEnabled());
  EXPECT_TRUE(tab().getSaturationUnit().getGroup().isEnabled());
}

// A real drag on the slope wheel: every move reaches the look, the release
// finishes one edit and the history takes one snapshot of it.
TEST_F(LookPanelTest, ADragOnTheSlopeWheelEditsTheLookAndFinishesOnce) {
  std::ostringstream trace;
  LMR::LookHistory history(*model, trace);
  // The snapshot of the state before the drag; the finished drag adds the second.
  history.append();
  panel->editFinished.connect([&](const std::string&) { history.append(); });
  int changes = 0;
  model->lookChanged.connect([&] { ++changes; });
  const Screenshot before = shoot("look-panel");
  // The window must reach below the panel, 470 + 203 = 673 pixels, or the mouse could miss the
  // wheel.
  ASSERT_GT(before.height, kPanelY + 203);

  Gui::ColorWheel& wheel = tab().getSlopeUnit().getWheel();
  const int cx = wheel.getX(true) + wheel.getWidth() / 2;
  // The wheel's distance from the panel's top, added to the panel's place in the window, plus half
  // the wheel's height.
  const int cy = kPanelY + (wheel.getY(true) - panel->getY(true)) + wheel.getHeight() / 2;
  const std::string id = xWindowId();
  auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return TestSupport::runProgram(args);
  };
  ASSERT_EQ(xdotool({"mousemove", "--window", id, std::to_string(cx), std::to_string(cy), "mousedown", "1"}), 0);
  // Lets the application handle the press before the pointer moves on.
  application->runPasses(2);
  for (int step = 1; step <= 3; ++step) {
    // Moves to 8, 16 and 24 pixels right and 4, 8 and 12 up; y grows downwards, hence the minus.
    ASSERT_EQ(xdotool({"mousemove", "--window", id, std::to_string(cx + 8 * step), std::to_string(cy - 4 * step)}), 0);
    application->runPasses(2);
  }
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  EXPECT_TRUE(pumpUntil([&] { return !finished.empty(); }));
  // Further passes after the first finish, so that a second one would be counted below.
  application->runPasses(2);

  const std::array<double, 3> slope = slopeOf(*model);
  EXPECT_GT(slope[0], 1.0) << "dragged right and up, towards red";
  // Red and blue must part, which a change of all channels together would not do.
  EXPECT_NE(slope[0], slope[2]);
  EXPECT_GE(changes, 2) << "the moves reached the look before the release";
  EXPECT_EQ(finished.size(), 1u);
  ASSERT_EQ(history.getSnapshots().size(), 2u);
  EXPECT_EQ(history.getSnapshots().back().values[0], slope[0]);
  shoot("look-panel-dragged");
}

// Numbers typed into the CDL fields through the X server, under the C locale
// and a German one: a comma is a decimal mark as the point is, and a text
// that is not one number leaves the look as it was, the field showing the
// value again; never some other value.
TEST_F(LookPanelTest, TypedNumbersTakeEitherDecimalMarkAndNothingElse) {
  // xdotool's key and type commands below name no window, so the keys go to whichever has the
  // focus.
  Platform::focusWindow(window->getNativeWindow());
  const std::string id = xWindowId();
  auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return TestSupport::runProgram(args);
  };
  enum Field { kSlopeRed, kOffsetGreen };
  struct Typed {
    Field field;
    std::string text;
    // No value means that the text must be turned down.
    std::optional<double> value;
  };
  // A reader that stopped at the first odd character would take 0.9 from "0.9.7" and 0.1 from
  // "0,1x"; both differ from the starting values.
  const Typed cases[] = {
      {kSlopeRed, "0,97", 0.97},          {kSlopeRed, "0.97", 0.97},
      {kOffsetGreen, "0,004", 0.004},     {kOffsetGreen, "-0,021", -0.021},
      {kSlopeRed, "1,2,3", std::nullopt}, {kSlopeRed, "0.9.7", std::nullopt},
      {kSlopeRed, "abc", std::nullopt},   {kOffsetGreen, "0,1x", std::nullopt},
      {kSlopeRed, "", std::nullopt},
  };
  auto current = [&](Field field) {
    double values[3];
    if (field == kSlopeRed) {
      model->getSlope(values);
      return values[0];
    }
    model->getOffset(values);
    return values[1];
  };
  // Counts across both locales, so that the last click under one and the first under the next also
  // land apart.
  int clicks = 0;
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // Lives for one turn of the loop, so the earlier locale is back before the next begins, also
    // when an ASSERT leaves the test.
    const ThreadLocale inForce(locale);
    ASSERT_TRUE(inForce.isAvailable()) << locale << " (Debian's locales-all has it)";
    for (const Typed& typed : cases) {
      SCOPED_TRACE(std::string(locale) + " \"" + typed.text + "\"");
      // Undoes what the previous case typed.
      model->setSlope({1.2, 1.2, 1.2});
      model->setOffset({0.1, 0.05, -0.1});
      GuiComponents::SliderValue& field =
          *(typed.field == kSlopeRed ? tab().getSlopeUnit().getRow(0) : tab().getOffsetUnit().getRow(1)).valueField;
      const double before = current(typed.field);
      const std::string shownBefore = field.getText();
      // Shows that the field has followed the reset and writes its number in the current locale,
      // such as "1,2000" under German.
      ASSERT_EQ(shownBefore, fieldText(before));
      // Clicks a few pixels apart: two at one spot would make a double click.
      const int x = field.getX(true) + 6 + 4 * (clicks++ % 2);
      const int y = kPanelY + (field.getY(true) - panel->getY(true)) + field.getHeight() / 2;
      ASSERT_EQ(xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y), "click", "1"}), 0);
      // Keys sent before the field is in editing would be lost to it.
      ASSERT_TRUE(pumpUntil([&] { return field.isValueEditing(); }));
      // Selects the shown number, so that the typed text replaces it instead of joining it.
      ASSERT_EQ(xdotool({"key", "ctrl+a"}), 0);
      if (typed.text.empty()) {
        // There is nothing to type here, so the selection is deleted to leave the field empty.
        ASSERT_EQ(xdotool({"key", "BackSpace"}), 0);
      } else {
        // The "--" ends xdotool's options; without it "-0,021" would be read as one.
        ASSERT_EQ(xdotool({"type", "--delay", "30", "--", typed.text}), 0);
      }
      ASSERT_EQ(xdotool({"key", "Return"}), 0);
      ASSERT_TRUE(pumpUntil([&] { return !field.isValueEditing(); }));
      if (typed.value) {
        EXPECT_NEAR(current(typed.field), *typed.value, 1e-12);
        EXPECT_EQ(field.getText(), fieldText(*typed.value));
      } else {
        // Exact equality, since a text that is turned down must not write to the look at all.
        EXPECT_EQ(current(typed.field), before);
        EXPECT_EQ(field.getText(), shownBefore);
      }
    }
  }
}

}  // namespace

}  // namespace LookPanelTests
