/*
 * Checks the video look page against a live look model in the real main window: a slider move has
 * to arrive in the model, and a model change has to arrive in the slider, its value text and its
 * colour. One table of slider rows drives most of the checks, and the fixture turns a row into its
 * group, unit and parameter value. Finished edits are collected through a signal, which lets a
 * test tell a completed edit from a value that merely changed. The last two tests go through the X
 * server, one reading a screenshot and one dragging with xdotool, so they depend on the window
 * being shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "app/look/LookModel.h"
#include "app/panel/SaturationByHueGroup.h"
#include "app/panel/TarvoSingleParameterModel.h"
#include "app/panel/TonemappingGroup.h"
#include "app/panel/VideoParameterTab.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/Group.h"
#include "guicomponents/GenericSlider.h"
#include "guicomponents/SingleVariableSliderUnit.h"
#include "guicomponents/SliderValue.h"
#include "support/ExternalProgram.h"

namespace VideoParameterTabTests {

namespace {

// Text colours of a value field: kNormal while the parameter is unmarked, kHighlighted while its
// change marker is set.
constexpr uint32_t kNormal = 0xd7d7d7ffu;
constexpr uint32_t kHighlighted = 0x0097f2ffu;

// One expected slider. The flag picks the group and index counts within that group, so it starts
// again at 0 for the second group.
struct SliderRow {
  bool tonemap;
  size_t index;
  const char* label;
  unsigned id;
  double minimum;
  double maximum;
  double defaultValue;
};

// index goes straight into getUnit and getModel, so the rows must follow the order of the units in
// each group. A new row also changes the unit counts and the ten finished edits expected in the
// first test.
const SliderRow kSliderRows[] = {
    {true, 0, "Gamma", 5051, 0.5, 2.0, 1.0},         {true, 1, "Black Gamma", 4001, 0.0, 1.0, 0.5},
    {true, 2, "Knee", 4002, 0.0, 1.0, 0.5},          {false, 0, "Saturation", 5040, 0.0, 2.0, 1.0},
    {false, 1, "Red", 5061, 0.0, 2.0, 1.0},          {false, 2, "Yellow", 5062, 0.0, 2.0, 1.0},
    {false, 3, "Green", 5063, 0.0, 2.0, 1.0},        {false, 4, "Cyan", 5064, 0.0, 2.0, 1.0},
    {false, 5, "Blue", 5065, 0.0, 2.0, 1.0},         {false, 6, "Magenta", 5066, 0.0, 2.0, 1.0},
};

// The video look page alone in the main window, as the look panel's second
// page sizes it.
class VideoParameterTabTest : public ViewerFixture {
 protected:
  // A skip or fatal failure in the base only returns from the base's own SetUp. Without the check
  // below, this one would go on with a window that may never have been built.
  void SetUp() override {
    ViewerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    model = std::make_unique<LMR::LookModel>();
    tab = std::make_unique<LMR::VideoParameterTab>(window.get(), *model);
    tab->setPosition(kTabX, kTabY, false);
    tab->resize(815, 175);
    tab->editFinished.connect([this](const std::string& text) { finished.push_back(text); });
  }
  // The tab was built on both the model and the window, so it goes first and the window last.
  // Resetting an empty pointer does nothing, so this also works after a skipped set-up.
  void TearDown() override {
    tab.reset();
    model.reset();
    ViewerFixture::TearDown();
  }

  // Returns either group as their common base, so the loops over the table need no case for each
  // group.
  LMR::VideoSliderGroup& group(const SliderRow& row) {
    if (row.tonemap) return tab->getTonemappingGroup();
    return tab->getSaturationByHueGroup();
  }
  GuiComponents::SingleVariableSliderUnit& unit(const SliderRow& row) { return group(row).getUnit(row.index); }
  // The local starts at 0, so that is what comes back if the model writes nothing.
  double parameter(unsigned id) {
    double value = 0;
    model->getParameter(id, value, "test");
    return value;
  }

  static constexpr int kTabX = 135;
  static constexpr int kTabY = 480;
  // Declared before the tab, so that by reverse destruction it outlives the tab even where
  // TearDown has not reset them.
  std::unique_ptr<LMR::LookModel> model;
  std::unique_ptr<LMR::VideoParameterTab> tab;
  // One entry for each editFinished signal; the tests look only at how many there are.
  std::vector<std::string> finished;
};

TEST_F(VideoParameterTabTest, EachSliderEditsItsParameterOverItsRangeAndResetsToItsDefault) {
  EXPECT_EQ(tab->getTonemappingGroup().getName(), "LMR Video Parameter Tab");
  EXPECT_EQ(tab->getTonemappingGroup().getFrame().getTitle(), "Tonemap Parameters");
  EXPECT_EQ(tab->getSaturationByHueGroup().getFrame().getTitle(), "Saturation by Hue Parameters");
  EXPECT_EQ(tab->getTonemappingGroup().getUnitCount(), 3u);
  EXPECT_EQ(tab->getSaturationByHueGroup().getUnitCount(), 7u);
  for (const SliderRow& row : kSliderRows) {
    SCOPED_TRACE(row.label);
    GuiComponents::SingleVariableSliderUnit& u = unit(row);
    EXPECT_EQ(u.getGroup().getTitle(), row.label);
    EXPECT_EQ(group(row).getModel(row.index).getParameterId(), row.id);
    EXPECT_EQ(group(row).getModel(row.index).getName(), row.label);
    // The top of the slider is the range's maximum; the look takes the value.
    u.getSlider().setValue(200, false, false, false);
    // For the Gamma row this expects 2.0, and 0.5 once the slider is at 0.
    EXPECT_DOUBLE_EQ(parameter(row.id), row.maximum);
    u.getSlider().setValue(0, false, false, false);
    EXPECT_DOUBLE_EQ(parameter(row.id), row.minimum);
    // In each row the minimum differs from the default, so the slider at 0 must have marked the
    // parameter as changed.
    EXPECT_EQ(u.getValueField().getTextColor(), kHighlighted) << "a changed value marks its label";
    // Raises the click on the button itself, so no mouse event or pass of the event loop is
    // needed.
    u.getResetButton().clicked(u.getResetButton());
    EXPECT_DOUBLE_EQ(parameter(row.id), row.defaultValue);
    EXPECT_EQ(u.getSlider().getValue(), u.positionOf(row.defaultValue));
  }
  // Ten rows with one reset each. The setValue calls must add nothing here, or the count would be
  // above ten.
  EXPECT_EQ(finished.size(), 10u) << "each reset finishes one edit";
}

// The knee runs the other way: the same slider value puts its handle at the
// opposite end of the track from the black gamma's.
TEST_F(VideoParameterTabTest, TheKneeSliderRunsInTheOppositeDirection) {
  LMR::TonemappingGroup& tonemap = tab->getTonemappingGroup();
  // Both parameters range from 0 to 1, so 1.0 has to put both sliders at their top value, 200.
  model->setParameter(4001, 1.0, "Black Gamma");
  model->setParameter(4002, 1.0, "Knee");
  // The cast is unchecked: it relies on these two units holding StripSliders, and must change with
  // them if they get another slider class.
  auto& blackGamma = static_cast<GuiComponents::StripSlider&>(tonemap.getUnit(LMR::TonemappingGroup::kBlackGamma).getSlider());
  auto& knee = static_cast<GuiComponents::StripSlider&>(tonemap.getUnit(LMR::TonemappingGroup::kKnee).getSlider());
  ASSERT_EQ(blackGamma.getValue(), 200);
  ASSERT_EQ(knee.getValue(), 200);
  // Holds when exactly one handle is at position 0, whichever it is: 0 and 90 pass, while 0 and 0
  // or 90 and 80 fail.
  EXPECT_EQ(blackGamma.getHandlePosition() == 0, knee.getHandlePosition() != 0)
      << blackGamma.getHandlePosition() << " " << knee.getHandlePosition();
}

TEST_F(VideoParameterTabTest, MarkersColourOneSliderOrAllAndLoadingALookClearsThem) {
  // Only the marker is set and the value stays at its default, so the colour has to follow the
  // marker and not a comparison of values.
  model->setParameterChangeMarker(4001, true);
  for (const SliderRow& row : kSliderRows) {
    EXPECT_EQ(unit(row).getValueField().getTextColor(), row.id == 4001 ? kHighlighted : kNormal) << row.label;
  }
  // 3011 is not an id in the table, so its marker must leave all ten sliders in the normal colour.
  model->setParameterChangeMarker(3011, true);
  model->setParameterChangeMarker(4001, false);
  for (const SliderRow& row : kSliderRows) EXPECT_EQ(unit(row).getValueField().getTextColor(), kNormal) << row.label;

  // A look saved with other values comes back into every slider, unmarked.
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("video.kvl");
  // Gives 0.75 for Gamma and 0.25 for the others. None of these is a default, so going back to the
  // defaults below is a real change that the load must undo.
  for (const SliderRow& row : kSliderRows) model->setParameter(row.id, row.minimum + 0.25, row.label);
  model->saveLookFile(path);
  // Writing a default still counts as a change: the next loop expects the highlight although the
  // values equal the defaults again.
  for (const SliderRow& row : kSliderRows) model->setParameter(row.id, row.defaultValue, row.label);
  for (const SliderRow& row : kSliderRows) {
    EXPECT_EQ(unit(row).getValueField().getTextColor(), kHighlighted) << row.label;
  }
  model->loadLookFile(path);
  for (const SliderRow& row : kSliderRows) {
    SCOPED_TRACE(row.label);
    // to_string writes six decimals, so 0.75 becomes "0.750000" and its first six characters
    // "0.7500", the four decimals the field shows.
    EXPECT_EQ(unit(row).getValueField().getText(), std::to_string(row.minimum + 0.25).substr(0, 6));
    EXPECT_EQ(unit(row).getValueField().getTextColor(), kNormal);
  }
  // Writing to the model and loading a look must not count as finished edits; those come from the
  // controls.
  EXPECT_TRUE(finished.empty());
}

TEST_F(VideoParameterTabTest, LayoutFollowsTheTabSize) {
  tab->resize(800, 300);
  LMR::TonemappingGroup& tonemap = tab->getTonemappingGroup();
  LMR::SaturationByHueGroup& hues = tab->getSaturationByHueGroup();
  // getX(false) is relative to the parent: 0 here although the tab itself sits at kTabX. The hue
  // group starts 20 past the first group's 265 and ends at 795, 5 short of the tab's width.
  EXPECT_EQ(tonemap.getX(false), 0);
  EXPECT_EQ(tonemap.getY(false), 20);
  EXPECT_EQ(tonemap.getWidth(), 265);
  EXPECT_EQ(tonemap.getHeight(), 275);
  EXPECT_EQ(hues.getX(false), 285);
  EXPECT_EQ(hues.getY(false), 20);
  EXPECT_EQ(hues.getWidth(), 510);
  EXPECT_EQ(hues.getHeight(), 275);

  // Units left to right: gamma at 10, then 40 past gamma's width, 30 after
  // black gamma; hues 20 apart after the first 40.
  auto& gamma = tonemap.getUnit(LMR::TonemappingGroup::kGamma);
  auto& blackGamma = tonemap.getUnit(LMR::TonemappingGroup::kBlackGamma);
  auto& knee = tonemap.getUnit(LMR::TonemappingGroup::kKnee);
  EXPECT_EQ(gamma.getX(false), 10);
  EXPECT_EQ(gamma.getY(false), 20);
  EXPECT_EQ(blackGamma.getX(false), gamma.getWidth() + 40);
  EXPECT_EQ(knee.getX(false), blackGamma.getX(false) + blackGamma.getWidth() + 30);
  // 235 is the group's height of 275 less 20 above the unit and 20 below; a unit that needs more
  // keeps its minimum height.
  EXPECT_EQ(blackGamma.getHeight(), std::max(235, blackGamma.getMinimumHeight()));
  // x is the expected left edge of unit 1. With a first unit 60 wide it would be 100, and unit 2
  // would follow at 100 plus unit 1's width plus 20.
  int x = hues.getUnit(0).getWidth() + 40;
  for (size_t i = 1; i < hues.getUnitCount(); ++i) {
    EXPECT_EQ(hues.getUnit(i).getX(false), x) << i;
    x += hues.getUnit(i).getWidth() + 20;
  }
}

TEST_F(VideoParameterTabTest, LockingKeepsValuesAndColoursButStopsTheMouse) {
  model->setParameter(5062, 1.5, "Yellow");
  tab->setEditingEnabled(false);
  EXPECT_FALSE(tab->getTonemappingGroup().getFrame().isEnabled());
  EXPECT_FALSE(tab->getSaturationByHueGroup().getFrame().isEnabled());
  auto& yellow = tab->getSaturationByHueGroup().getUnit(LMR::SaturationByHueGroup::kYellow);
  EXPECT_EQ(yellow.getValueField().getText(), "1.5000");
  EXPECT_EQ(yellow.getValueField().getTextColor(), kHighlighted);
  // The unit's group reports its own flag, not the state of the frame around it, which is disabled
  // at this point.
  EXPECT_TRUE(yellow.getGroup().isEnabled()) << "the units keep their own state";
  tab->setEditingEnabled(true);
  EXPECT_TRUE(tab->getSaturationByHueGroup().getFrame().isEnabled());
}

// Every track stands out from the panel: the upper end of each groove (away
// from the handle at the default) is lit grey or colour, not dark on dark.
TEST_F(VideoParameterTabTest, EveryTrackIsDrawnVisiblyAgainstThePanel) {
  const Screenshot shot = shoot("video-look-tracks");
  ASSERT_GT(shot.width, 0);
  for (const SliderRow& row : kSliderRows) {
    SCOPED_TRACE(row.label);
    GuiComponents::GenericSlider& slider = unit(row).getSlider();
    const int left = slider.getX(true);
    const int top = slider.getY(true);
    // Screenshot::at does no range check, so the sampled rows must lie inside the picture.
    ASSERT_LT(top + slider.getHeight(), shot.height);
    // The groove runs down the slider 3 to 9 pixels in; beside it, the panel.
    const int grooveX = left + 6;
    const int panelX = left + slider.getWidth() + 2;
    int contrast = 0;
    // Covers only the top of the groove, well clear of a handle in the middle: rows 4 to 19 for a
    // slider 120 high.
    for (int y = top + 4; y < top + slider.getHeight() / 6; ++y) {
      for (int channel = 0; channel < 3; ++channel) {
        // Keeps the largest difference in any one channel, so a coloured groove passes as well as
        // a grey one: red 200 against a panel of 40 gives 160 even if green and blue match.
        contrast = std::max(contrast, std::abs(shot.at(grooveX, y, channel) - shot.at(panelX, y, channel)));
      }
    }
    EXPECT_GE(contrast, 100);
  }
}

// A real drag up the red slider: each move reaches the look, the release
// finishes one edit.
TEST_F(VideoParameterTabTest, DraggingTheRedSliderEditsTheLookAndFinishesOnce) {
  shoot("video-look-tab");
  std::vector<double> seen;
  // The signal brings no value, so the handler reads the red parameter back each time.
  model->parameterChanged.connect([&] { seen.push_back(parameter(5061)); });
  GuiComponents::GenericSlider& red =
      tab->getSaturationByHueGroup().getUnit(LMR::SaturationByHueGroup::kRed).getSlider();
  const int x = red.getX(true) + red.getWidth() / 2;
  const int y = red.getY(true) + red.getHeight() / 2;
  const std::string id = xWindowId();
  auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return TestSupport::runProgram(args);
  };
  ASSERT_EQ(xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y), "mousedown", "1"}), 0);
  // Lets the application take the press before the first move; the passes in the loop likewise
  // handle each move by itself.
  application->runPasses(2);
  for (int step = 1; step <= 3; ++step) {
    // Window y grows downwards, so the pointer goes up by 10, 20 and 30 pixels from where it was
    // pressed.
    ASSERT_EQ(xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y - 10 * step)}), 0);
    application->runPasses(2);
  }
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  EXPECT_TRUE(pumpUntil([&] { return !finished.empty(); }));
  // The wait ends at the first finished edit; these passes give a wrong second one the chance to
  // show up before the count.
  application->runPasses(2);
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_GT(parameter(5061), 1.0) << "dragged upwards";
  ASSERT_GE(seen.size(), 2u) << "the moves reached the look before the release";
  EXPECT_NE(seen.front(), seen.back());
  shoot("video-look-tab-dragged");
}

}  // namespace

}  // namespace VideoParameterTabTests
