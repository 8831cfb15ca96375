/*
 * Checks the metadata panel and its three tabs, from the grid of groups down to the text,
 * visibility and place of the row labels. Groups reach a tab by two paths: updateGroups shows them
 * at once, while setGroups stores them and leaves the showing to the GUI thread or to the next
 * time the panel becomes visible. Rows are read back through getRowLabels, which also returns
 * hidden ones, so the tests filter by visibility. Each test gets a fresh panel on the window of
 * the viewer fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "app/metadata/MetaDataPanel.h"
#include "app/metadata/MetaDataTab.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/Tab.h"
#include "gui/Tooltip.h"
#include "metadata/MetaDataGroup.h"

namespace MetaDataPanelTests {

namespace {

// Row i is named by the prefix and i and holds i * 10 with the unit " fps". Row 3 is therefore
// "Row 3" with the value "30", which lets a test tell from the text which row it sees.
MetaDataGroup makeGroup(const std::string& name, int count, const std::string& prefix = "Row") {
  MetaDataGroup group(name);
  for (int i = 0; i < count; ++i) {
    group.entries.emplace_back(prefix + " " + std::to_string(i), std::to_string(i * 10), "", " fps",
                               MetaDataEntry::Attributes{});
  }
  return group;
}

// The tab keeps a label pair for rows it no longer shows, so only visible names are collected. A
// name and its value must be shown or hidden together, which is checked for each pair on the way.
std::vector<std::string> shownNames(LMR::MetaDataTab& tab, const std::string& group) {
  std::vector<std::string> names;
  for (auto [name, value] : tab.getRowLabels(tab.getGroupWidget(group))) {
    EXPECT_EQ(name->isVisible(), value->isVisible());
    if (name->isVisible()) names.push_back(name->getText());
  }
  return names;
}

// The panel as the main window makes it: 950 x 395 over the viewer.
class MetaDataPanelTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    // A skip or a fatal failure in the base class only leaves the base SetUp, so it has to be
    // asked for here before the window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    panel = std::make_unique<LMR::MetaDataPanel>(window.get());
    panel->setPosition(20, 20, false);
    panel->setSize(950, 395);
  }
  void TearDown() override {
    // The panel was made on the fixture's window, so it goes first, while that window still
    // exists.
    panel.reset();
    ViewerFixture::TearDown();
  }
  LMR::MetaDataTab& general() { return *panel->getTab("General Information"); }

  std::unique_ptr<LMR::MetaDataPanel> panel;
};

TEST_F(MetaDataPanelTest, BuildsThreeTabsWithTheirGrids) {
  EXPECT_EQ(panel->getLayer(), 3000);
  EXPECT_EQ(panel->getName(), "LMR Meta Data Panel");
  EXPECT_EQ(panel->getTabBar()->getTitles(),
            (std::vector<std::string>{"General Information", "Clip, Camera & Image", "Look & Color"}));
  EXPECT_EQ(panel->getTab("Metadata"), nullptr);
  struct Case {
    const char* tab;
    int rows;
    int columns;
    std::vector<std::string> groups;
  };
  const std::vector<Case> cases{
      {"General Information", 4, 3, {"Clip", "Camera", "Image", "Lens", "VFX"}},
      {"Clip, Camera & Image", 2, 3, {"Clip", "Camera", "Image"}},
      {"Look & Color", 4, 3, {"Look & Color", "CDL", "Lens", "VFX", "3D LUT or Video Look Parameters"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    LMR::MetaDataTab* tab = panel->getTab(c.tab);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->getRows(), c.rows);
    EXPECT_EQ(tab->getColumns(), c.columns);
    for (const std::string& group : c.groups) {
      ASSERT_NE(tab->getGroupWidget(group), nullptr) << group;
      EXPECT_EQ(tab->getGroupWidget(group)->getTitle(), group);
    }
  }
}

TEST_F(MetaDataPanelTest, GroupsAreLaidOnTheGridWithTheFixedTopRow) {
  LMR::MetaDataTab& tab = *panel->getTab("Clip, Camera & Image");
  tab.setSize(900, 350);
  Gui::Group* clip = tab.getGroupWidget("Clip");
  Gui::Group* camera = tab.getGroupWidget("Camera");
  Gui::Group* image = tab.getGroupWidget("Image");
  // The gaps take 8 * 3 + 8 = 32 of the 900 pixels, and 868 / 3 is cut to 289 per column. Image
  // spans two columns and the gap between them: 297 * 2 - 8 = 586.
  const int column = (900 - (8 * 3 + 8)) / 3;
  EXPECT_EQ(camera->getHeight(), 115);
  EXPECT_EQ(image->getY(false) - camera->getY(false), 115 + 12);
  EXPECT_EQ(image->getWidth(), (column + 8) * 2 - 8);
  // Clip spans both rows, so its height takes in the gap of 12 between Camera and Image.
  EXPECT_EQ(clip->getHeight(), camera->getHeight() + 12 + image->getHeight());
  EXPECT_EQ(camera->getX(false) - clip->getX(false), column + 8);
}

TEST_F(MetaDataPanelTest, UpdatesShowRowsHideSurplusAndKeepAbsentGroups) {
  panel->setVisible(true);
  general().updateGroups({makeGroup("Clip", 5), makeGroup("Lens", 2)});
  EXPECT_EQ(shownNames(general(), "Clip").size(), 5u);
  auto labels = general().getRowLabels(general().getGroupWidget("Clip"));
  EXPECT_EQ(labels[3].first->getText(), "Row 3");
  // Value and unit are joined by a blank and the unit brings its own, hence two blanks.
  EXPECT_EQ(labels[3].second->getText(), "30  fps");

  general().updateGroups({makeGroup("Clip", 2, "Take")});
  EXPECT_EQ(shownNames(general(), "Clip"), (std::vector<std::string>{"Take 0", "Take 1"}));
  // The surplus rows are hidden, not destroyed, and keep their texts.
  labels = general().getRowLabels(general().getGroupWidget("Clip"));
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[4].first->getText(), "Row 4");
  EXPECT_EQ(shownNames(general(), "Lens"), (std::vector<std::string>{"Row 0", "Row 1"}));

  // An empty list names no group, so it clears nothing: a group missing from an update keeps its
  // rows.
  general().updateGroups({});
  EXPECT_EQ(shownNames(general(), "Lens").size(), 2u);
}

// Groups are shown one after the other, so Camera already has its row when Audio throws. An update
// that fails is not rolled back.
TEST_F(MetaDataPanelTest, UnknownGroupThrowsAfterEarlierGroupsWereShown) {
  try {
    general().updateGroups({makeGroup("Camera", 1), makeGroup("Audio", 1)});
    FAIL() << "no error";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Group Audio not found");
  }
  EXPECT_EQ(shownNames(general(), "Camera").size(), 1u);
}

TEST_F(MetaDataPanelTest, HiddenPanelStoresGroupsUntilShown) {
  panel->setVisible(false);
  general().setGroups({makeGroup("Image", 3)});
  // The passes give a pending update the chance to run, so that empty labels prove the groups were
  // held back.
  application->runPasses(2);
  EXPECT_TRUE(general().getRowLabels(general().getGroupWidget("Image")).empty());
  panel->setVisible(true);
  EXPECT_EQ(shownNames(general(), "Image").size(), 3u);

  // Clearing blanks the values but keeps the names and the stored groups. Showing the panel again
  // fills the same labels, which is why the pairs fetched here can still be read afterwards.
  panel->clear();
  auto labels = general().getRowLabels(general().getGroupWidget("Image"));
  EXPECT_EQ(labels[0].second->getText(), "");
  EXPECT_EQ(labels[0].first->getText(), "Row 0");
  panel->setVisible(true);
  EXPECT_EQ(labels[0].second->getText(), "0  fps");
}

TEST_F(MetaDataPanelTest, VisiblePanelShowsGroupsSetFromAnotherThreadOnTheGuiThread) {
  panel->setVisible(true);
  std::thread worker([this] { general().setGroups({makeGroup("VFX", 4)}); });
  // The GUI thread waits here, so setGroups must return without waiting for it. The rows can
  // appear only once the passes below run.
  worker.join();
  EXPECT_TRUE(pumpUntil([this] { return shownNames(general(), "VFX").size() == 4u; }));
}

TEST_F(MetaDataPanelTest, LongValuesAreElidedWithTheirTextAsTooltip) {
  panel->setVisible(true);
  MetaDataGroup lens("Lens");
  const std::string longValue(200, 'W');
  lens.entries.emplace_back("Serial", longValue, "", "", MetaDataEntry::Attributes{});
  general().updateGroups({lens});
  Gui::Label* value = general().getRowLabels(general().getGroupWidget("Lens"))[0].second;
  const std::string shown = value->getText();
  // With fewer than three characters the start position of substr would wrap around and throw.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LE(value->getTextWidth(shown), value->getWidth());
  ASSERT_NE(value->getToolTip(), nullptr);
  // The tooltip holds the whole text, with the joining blank that stays even when the unit is
  // empty.
  EXPECT_EQ(value->getToolTip()->getText(), longValue + " ");
  EXPECT_DOUBLE_EQ(value->getToolTip()->getDelay(), 0.1);

  lens.entries[0].value = "ABC";
  general().updateGroups({lens});
  EXPECT_EQ(value->getText(), "ABC ");
  EXPECT_TRUE(value->getToolTip() == nullptr || value->getToolTip()->getText().empty());
}

TEST_F(MetaDataPanelTest, RowsBeyondTheGroupHeightContinueInAFurtherColumn) {
  panel->setVisible(true);
  general().updateGroups({makeGroup("Clip", 40)});
  auto labels = general().getRowLabels(general().getGroupWidget("Clip"));
  const int line = labels[0].first->getHeight();
  ASSERT_GT(line, 0);
  // This repeats the tab's own sum: 16 pixels of the height are not used for rows, and each row
  // takes its line and 4 more. A height of 216 with lines of 16 would give 200 / 20 = 10 rows.
  const int perColumn = (general().getGroupWidget("Clip")->getHeight() - 16) / (line + 4);
  ASSERT_GT(perColumn, 0);
  // All 40 rows must not fit into one column, or labels[perColumn] would lie past the end.
  ASSERT_LT(perColumn, 40);
  EXPECT_EQ(labels[perColumn].first->getY(false), labels[0].first->getY(false));
  EXPECT_GT(labels[perColumn].first->getX(false), labels[0].second->getX(false));
  EXPECT_EQ(labels[perColumn - 1].first->getX(false), labels[0].first->getX(false));
}

TEST_F(MetaDataPanelTest, TinyPanelLaysRowsOutWithoutDividingByZero) {
  panel->setVisible(true);
  general().updateGroups({makeGroup("Clip", 6), makeGroup("Image", 3)});
  // At heights of 1 and 40 hardly any or no row fits into a column, so the count of rows per
  // column can fall to zero. Rows must stay visible even then.
  for (auto [width, height] : {std::pair{60, 40}, std::pair{1, 1}, std::pair{950, 60}}) {
    panel->setSize(width, height);
    general().setSize(width, height);
    general().layoutRows(width, height);
  }
  EXPECT_EQ(shownNames(general(), "Clip").size(), 6u);
}

TEST_F(MetaDataPanelTest, Screenshot) {
  panel->setVisible(true);
  MetaDataGroup clip("Clip");
  for (const char* name : {"Clip Name", "Reel", "Frame Rate", "Timecode", "Duration"}) {
    clip.entries.emplace_back(name, "A001C003_240512_R1ZK", "", "", MetaDataEntry::Attributes{});
  }
  general().updateGroups({clip, makeGroup("Camera", 6, "Setting"), makeGroup("Image", 14, "Value")});
  const Screenshot shot = shoot("metadata_panel");
  ASSERT_GT(shot.width, 900);
  // Bright value text inside the panel's rectangle.
  bool ink = false;
  const int x0 = panel->getX(true);
  const int y0 = panel->getY(true);
  // The loops also stop at the edge of the picture, as the panel may reach beyond it.
  for (int y = y0; y < y0 + 395 && y < shot.height; ++y) {
    for (int x = x0; x < x0 + 950 && x < shot.width; ++x) ink = ink || shot.at(x, y, 1) > 180;
  }
  EXPECT_TRUE(ink);
}

}  // namespace

}  // namespace MetaDataPanelTests
