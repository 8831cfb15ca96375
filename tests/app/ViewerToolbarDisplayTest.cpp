#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppTestFiles.h"
#include "MainWindowFixture.h"
#include "app/look/LookModel.h"
#include "app/panel/Custom3dLutTab.h"
#include "app/panel/LookPanel.h"
#include "app/panel/Lut3dTab.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/MainWindow.h"
#include "gui/Button.h"
#include "gui/FileLocator.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace ViewerToolbarDisplayTests {

namespace {

class ViewerToolbarDisplayTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window->initGui();
    toolbar = std::make_unique<LMR::ViewerToolbar>(
        *window->getViewer(), *window, *window->getLookModel(),
        LMR::ViewerToolbar::Parts{
            [this] {
              return window->getPlaybackThread()->openedClipInfo(window->getClipState()->getCurrentClipPath());
            },
            [this] { return window->isLookLocked(); }, [this] { return window->getSnapshotBaseName(); }});
    toolbar->lookEditingChanged.connect([this](bool enabled) { window->getLookPanel()->setEditingEnabled(enabled); });
    toolbar->lookModeEntered.connect([this] { ++lookEntries; });
  }
  void TearDown() override {
    toolbar.reset();
    MainWindowFixture::TearDown();
  }

  std::string lookBytes(const std::string& name) {
    const std::string path = home->file(name + ".kvl");
    window->getLookModel()->saveLookFile(path);
    return TestSupport::readFile(path);
  }

  static void click(Gui::Button* button) { button->clicked(*button); }

  // Video, NACRE and LOOK buttons' checked states.
  std::string state() const {
    std::string s;
    for (Gui::Button* b : {toolbar->getVideoButton(), toolbar->getNacreButton(), toolbar->getLookButton()})
      s += b->isChecked() ? '1' : '0';
    return s;
  }

  std::unique_ptr<LMR::ViewerToolbar> toolbar;
  int lookEntries = 0;
};

}  // namespace

// Leaving the look for the video display is no edit: the look keeps its
// saved state, a save meanwhile writes the look itself, and coming back
// restores it byte for byte.
TEST_F(ViewerToolbarDisplayTest, LookVideoLookRestoresTheEditedLook) {
  LMR::LookModel& model = *window->getLookModel();
  toolbar->applyDisplayMode();
  model.setSlope({1.4, 0.9, 1.1});
  model.setSaturation(1.3);
  const std::string edited = lookBytes("edited");
  ASSERT_FALSE(edited.empty());

  click(toolbar->getLookButton());
  EXPECT_EQ(state(), "100");
  EXPECT_FALSE(toolbar->isLookActive());
  EXPECT_FALSE(model.isModified());
  EXPECT_EQ(lookBytes("hidden"), edited);

  click(toolbar->getLookButton());
  EXPECT_EQ(state(), "101");
  EXPECT_EQ(lookEntries, 1);
  EXPECT_EQ(lookBytes("restored"), edited);
}

// The user LUT page lets go of the LUT when the video display shows; back
// to the look, the LUT is the look's again, in name and table.
TEST_F(ViewerToolbarDisplayTest, LookVideoLookKeepsTheUserLut) {
  const std::string cube = home->file("warm.cube");
  AppTest::writeWarmCube(cube);
  LMR::LookModel& model = *window->getLookModel();
  toolbar->applyDisplayMode();
  LMR::Custom3dLutTab& page = window->getLookPanel()->getLut3dTab().getCustom3dLutTab();
  page.getFileField().mPathChanged(page.getFileField(), cube);
  ASSERT_TRUE(model.isUserLutEnabled());
  const auto table = model.getUserLutTable();
  const std::string edited = lookBytes("edited");

  click(toolbar->getLookButton());
  EXPECT_FALSE(model.getUserLutTable()) << "the picture without the look still has the user LUT";
  click(toolbar->getLookButton());
  EXPECT_TRUE(model.isUserLutEnabled());
  EXPECT_EQ(model.getUserLutName(), "warm.cube");
  ASSERT_TRUE(model.getUserLutTable());
  EXPECT_TRUE(*model.getUserLutTable() == *table);
  EXPECT_EQ(lookBytes("restored"), edited);
}

TEST_F(ViewerToolbarDisplayTest, NacreKeepsTheLookAndSwitchesTheViewer) {
  LMR::LookModel& model = *window->getLookModel();
  LMR::Viewer& viewer = *window->getViewer();
  model.setSlope({0.8, 1.2, 1.0});
  const std::string edited = lookBytes("edited");
  click(toolbar->getNacreButton());
  EXPECT_EQ(state(), "010");
  EXPECT_TRUE(viewer.isNacreMode());
  // A second click in NACRE reads no look data: the kept look stays.
  click(toolbar->getNacreButton());
  click(toolbar->getVideoButton());
  EXPECT_EQ(state(), "100");
  EXPECT_FALSE(viewer.isNacreMode());
  click(toolbar->getLookButton());
  EXPECT_EQ(state(), "101");
  EXPECT_EQ(lookBytes("restored"), edited);
}

// A locked look keeps the look display but never becomes editable; the
// look file stays as it was.
TEST_F(ViewerToolbarDisplayTest, LockedLookStaysUnchangedThroughTheDisplayModes) {
  window->setLookLocked(true);
  const std::string before = lookBytes("before");
  click(toolbar->getLookButton());
  click(toolbar->getLookButton());
  EXPECT_EQ(state(), "101");
  EXPECT_EQ(lookBytes("after"), before);
}

TEST_F(ViewerToolbarDisplayTest, LockedDisplayModesShowTheLook) {
  click(toolbar->getNacreButton());
  toolbar->lockDisplayModes();
  EXPECT_EQ(state(), "101");
  EXPECT_TRUE(toolbar->isLookActive());
  for (Gui::Button* b : {toolbar->getVideoButton(), toolbar->getNacreButton(), toolbar->getLookButton()})
    EXPECT_FALSE(b->isEnabled());
  toolbar->enableAllDisplayModes();
  for (Gui::Button* b : {toolbar->getVideoButton(), toolbar->getNacreButton(), toolbar->getLookButton()})
    EXPECT_TRUE(b->isEnabled());
}

}  // namespace ViewerToolbarDisplayTests
