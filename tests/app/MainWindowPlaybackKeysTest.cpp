#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppTestFiles.h"
#include "PlayerToolbarFixture.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Playhead.h"
#include "app/playback/Timeline.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/Settings.h"
#include "guicomponents/image/Image.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"

namespace MainWindowPlaybackKeysTests {

namespace {

// The main window in its own layout (the toolbars where the window puts
// them), driven by real keys and clicks through the X server.
class MainWindowPlaybackKeysTest : public PlayerToolbarFixture {
 protected:
  void SetUp() override {
    PlayerToolbarFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window->setSize(kWindowWidth, kWindowHeight);
  }

  // Tab until the window is in that full-screen mode.
  void enterMode(int mode) {
    while (window->getFullScreenMode() != mode) {
      const int next = (window->getFullScreenMode() + 1) % 3;
      keys({"Tab"});
      ASSERT_TRUE(pumpUntil([&] { return window->getFullScreenMode() == next; }));
    }
  }

  void openClip(const std::string& path, const std::string& firstCounter) {
    window->openCommandLineFile({path});
    ASSERT_TRUE(pumpUntil([&] { return counter() == firstCounter; })) << counter();
    ASSERT_TRUE(settle());
  }

  bool stopped() { return pumpUntil([&] { return !playback().isPlaying(); }) && settle(); }

  void clickButton(Gui::Button& button) {
    click(button.getX(true) + button.getWidth() / 2, button.getY(true) + button.getHeight() / 2);
  }

  LMR::ViewerToolbar& viewerToolbar() const { return *window->getViewerToolbar(); }
  LMR::Viewer& viewer() const { return *window->getViewer(); }
  bool menuItemEnabled(const char* name) const {
    return dynamic_cast<Gui::MenuItemLinux&>(*window->getMainMenu()->getItem(name)).isEnabled();
  }
};

// The play head lies as many pixels into the timeline as the frame's share
// of it.
int playheadOffset(LMR::Timeline& timeline) { return timeline.getPlayhead()->getX(true) - timeline.getX(true); }

// The picture's pixel at x, y of an imported window, 8-bit RGB.
std::vector<int> pixelAt(const std::string& png, int x, int y) {
  std::string rgb;
  TestSupport::runProgram(
      {"convert", png, "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", "rgb:-"}, &rgb);
  if (rgb.size() != 3) return {};
  return {static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]), static_cast<unsigned char>(rgb[2])};
}

}  // namespace

// A sequence opened by the window plays, steps and keeps to its range from
// the keys in all three modes, the hidden toolbar of viewer-only mode
// included; the frame counter, the time label and the play head follow.
TEST_F(MainWindowPlaybackKeysTest, TransportKeysDrivePlaybackInEveryMode) {
  const std::string clip = writeSequence(30, 24000);
  openClip(clip, "1/30");
  EXPECT_EQ(window->getClipState()->getCurrentClipPath(), clip);
  // Right of the player toolbar in every mode: the arrows need that.
  moveMouse(900, 300);
  struct Step {
    std::vector<std::string> keys;
    const char* counter;
    const char* tcr;  // stopped: counted at the clip's 24 frames a second
  };
  const Step steps[] = {
      {{"Down"}, "30/30", "00:00:01:05"},
      {{"Up"}, "1/30", "00:00:00:00"},
      {{"Right", "Right", "Right"}, "4/30", "00:00:00:03"},
      {{"Left"}, "3/30", "00:00:00:02"},
  };
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    enterMode(mode);
    EXPECT_EQ(window->getPlayerToolbar()->isVisible(), mode != 2);
    for (const Step& step : steps) {
      keys(step.keys);
      ASSERT_TRUE(pumpUntil([&] { return counter() == step.counter; })) << step.counter << ": " << counter();
      ASSERT_TRUE(settle());
      EXPECT_EQ(timeText(), step.tcr) << step.counter;
      const int frame = timeline().getCurrentFrame();
      EXPECT_EQ(playheadOffset(timeline()), static_cast<int>(timeline().pixelsPerFrame() * frame)) << step.counter;
    }

    // In on frame 2, out on frame 5: 'l' plays from between them and stops
    // on the out point.
    keys({"i"});
    ASSERT_TRUE(pumpUntil([&] { return timeline().getInPoint() == 2; })) << timeline().getInPoint();
    keys({"Right", "Right", "Right"});
    ASSERT_TRUE(pumpUntil([&] { return counter() == "6/30"; })) << counter();
    keys({"o"});
    ASSERT_TRUE(pumpUntil([&] { return timeline().getOutPoint() == 5; })) << timeline().getOutPoint();
    keys({"Left", "Left"});
    ASSERT_TRUE(pumpUntil([&] { return counter() == "4/30"; })) << counter();
    keys({"l"});
    ASSERT_TRUE(pumpUntil([&] { return counter() == "6/30"; })) << counter();
    ASSERT_TRUE(stopped());
    EXPECT_EQ(counter(), "6/30");
    EXPECT_EQ(rateText(), "");

    // The whole clip again; 'j' plays backwards, 'k' stops, space starts
    // and stops.
    // A frame request drops what is still queued for the playback, so the
    // points are waited for before the play head moves.
    keys({"I", "O"});
    ASSERT_TRUE(pumpUntil([&] { return timeline().getInPoint() == 0 && timeline().getOutPoint() == 29; }))
        << timeline().getInPoint() << " " << timeline().getOutPoint();
    keys({"Down"});
    ASSERT_TRUE(pumpUntil([&] { return counter() == "30/30"; })) << counter();
    keys({"j"});
    ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
    EXPECT_EQ(window->getPlayerToolbar()->getPlayStep(), -1);
    keys({"k"});
    ASSERT_TRUE(stopped());
    const int stoppedAt = timeline().getCurrentFrame();
    EXPECT_EQ(counter(), std::to_string(stoppedAt + 1) + "/30");
    keys({"Up", "space"});
    ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
    keys({"space"});
    ASSERT_TRUE(stopped());
    EXPECT_LT(timeline().getCurrentFrame(), 29) << "space did not stop";
    keys({"Up"});
    ASSERT_TRUE(pumpUntil([&] { return counter() == "1/30"; }));
    ASSERT_TRUE(settle());
  }
  enterMode(0);
}

// Ctrl+I while the clip plays does what it does stopped: the chart at once,
// the playback stopped and the transport hidden. Nothing the playback still
// had on its way reaches the picture, the transport or the reference
// image's state, and a snapshot takes the chart. The next press returns to
// the clip on the frame the counter shows.
TEST_F(MainWindowPlaybackKeysTest, PictraWhilePlayingShowsTheChartAtOnceAndStaysUntilTheNextPress) {
  const std::string clip = writeSequence(30, 24000);
  openClip(clip, "1/30");
  moveMouse(900, 300);
  toolbar->toggleLoopMode();
  // As fast as it renders: a frame is always on its way.
  playback().configureFps(LMR::PlaybackThread::kRateOff);
  const AppTest::DpxFixture clipFrame;
  const auto showsWidth = [&](int width) {
    const std::shared_ptr<GuiComponents::Image> image = viewer().getImage();
    return image && image->getWidth() == width;
  };
  auto& item = dynamic_cast<Gui::MenuItemLinux&>(*window->getMainMenu()->getItem("mMenuItemShowPictra"));
  keys({"l"});
  ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying() && timeline().getCurrentFrame() >= 3; }));

  keys({"ctrl+i"});
  ASSERT_TRUE(pumpUntil([&] { return viewer().isPictraShown(); }));
  int passesOffTheChart = 0;
  const auto underTheChart = [&] {
    const bool held = viewer().isPictraShown() && showsWidth(1920) && !timeline().isVisible() &&
                      !toolbar->getTransportButton(LMR::PlayerToolbar::kPlay)->isVisible() &&
                      item.getLabel()->getText() == "Show Selected Clip";
    if (!held) ++passesOffTheChart;
    return held;
  };
  EXPECT_TRUE(underTheChart()) << "not at once";
  ASSERT_TRUE(pumpUntil([&] { return !underTheChart() || !playback().isPlaying(); }));
  ASSERT_TRUE(settle());
  // Well past what the playback had on its way.
  for (int pass = 0; pass < 50; ++pass) {
    application->runPasses(1);
    underTheChart();
  }
  EXPECT_EQ(passesOffTheChart, 0);
  EXPECT_FALSE(playback().isPlaying());
  sefra::Texture snapshot(window->getGpu());
  viewer().renderWithoutCalibration(snapshot);
  EXPECT_EQ(snapshot.getWidth(), 1920);
  EXPECT_EQ(snapshot.getHeight(), 1080);

  keys({"ctrl+i"});
  ASSERT_TRUE(pumpUntil([&] { return !viewer().isPictraShown() && showsWidth(clipFrame.width); }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(item.getLabel()->getText(), "Show Pictra");
  EXPECT_TRUE(timeline().isVisible());
  EXPECT_TRUE(toolbar->getTransportButton(LMR::PlayerToolbar::kPlay)->isVisible());
  EXPECT_EQ(counter(), std::to_string(viewer().getImage()->getFrameNumber() + 1) + "/30");
  EXPECT_FALSE(playback().isPlaying());
}

// The viewer toolbar's keys zoom and switch the channel view in all three
// modes; in the red view the picture shows its red as grey.
TEST_F(MainWindowPlaybackKeysTest, ViewerKeysZoomAndSwitchChannelsInEveryMode) {
  const std::string clip = folder->file("colour.dpx");
  ASSERT_EQ(TestSupport::runProgram({"convert", "-size", "160x90", "xc:rgb(200,110,40)", "-depth", "10", clip}), 0);
  openClip(clip, "");
  ASSERT_TRUE(pumpUntil([&] { return viewer().getTexture().isCreated(); }));
  moveMouse(900, 300);
  struct Step {
    const char* key;
    double zoom;  // 0: fitted
    int channel;
  };
  const Step steps[] = {{"5", 5.0, 4},   {"plus", 6.0, 4}, {"minus", 5.0, 4}, {"1", 1.0, 4}, {"0", 0.0, 4},
                        {"R", 0.0, 0},   {"G", 0.0, 1},    {"B", 0.0, 2},     {"F", 0.0, 4}};
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    enterMode(mode);
    for (const Step& step : steps) {
      keys({step.key});
      const double zoom = step.zoom > 0 ? step.zoom : viewer().getFitZoom();
      ASSERT_TRUE(pumpUntil([&] {
        return std::abs(viewer().getZoom().x - zoom) < 1e-6 && viewer().getChannelMode() == step.channel;
      })) << step.key << ": zoom " << viewer().getZoom().x << " channel " << viewer().getChannelMode();
    }
    EXPECT_EQ(viewerToolbar().getZoomLabel()->getText(),
              std::to_string(static_cast<long long>(viewer().getFitZoom() * 100)) + " %");
  }
  enterMode(0);

  // Clear of the messages in the middle and the frame information at the top.
  const int x = viewer().getX(true) + viewer().getWidth() - 60;
  const int y = viewer().getY(true) + viewer().getHeight() * 3 / 4;
  const std::vector<int> full = pixelAt(screenshot("window-full-colour"), x, y);
  ASSERT_EQ(full.size(), 3u);
  ASSERT_GT(full[0], full[2] + 60) << "the picture is not where the viewer is";
  keys({"R"});
  ASSERT_TRUE(pumpUntil([&] { return viewer().getChannelMode() == 0; }));
  const std::vector<int> red = pixelAt(screenshot("window-red-channel"), x, y);
  ASSERT_EQ(red.size(), 3u);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(red[c], full[0], 2) << c;
  keys({"F"});
  ASSERT_TRUE(pumpUntil([&] { return viewer().getChannelMode() == 4; }));
}

// Clicks on the display-mode buttons of the window's toolbar: NACRE and
// REC-709 turn the look menus off but for saving, LOOK turns the menus on
// again, brings
// the edited look back and marks what the newest snapshot changed against
// the reference look.
TEST_F(MainWindowPlaybackKeysTest, DisplayModeButtonsSwitchMenusAndReapplyTheLook) {
  LMR::LookModel& model = *window->getLookModel();
  model.setSlope({1.4, 0.9, 1.1});
  window->getLookCommands()->setLookModelInList();
  model.setSaturation(1.3);
  window->getLookCommands()->setLookModelInList();
  auto slopeRed = [&model] {
    double slope[3];
    model.getSlope(slope);
    return slope[0];
  };
  auto saturation = [&model] {
    double value = 0;
    model.getSaturation(value);
    return value;
  };
  ASSERT_NEAR(slopeRed(), 1.4, 1e-6);
  std::vector<std::pair<unsigned, bool>> marks;
  model.parameterChangeMarker.connect([&](unsigned id, bool changed) { marks.emplace_back(id, changed); });

  clickButton(*viewerToolbar().getNacreButton());
  ASSERT_TRUE(pumpUntil([&] { return viewerToolbar().getNacreButton()->isChecked(); }));
  EXPECT_FALSE(menuItemEnabled("mMenuItemResetLook"));
  EXPECT_TRUE(menuItemEnabled("mMenuItemSaveLook"));
  EXPECT_TRUE(viewer().isNacreMode());

  clickButton(*viewerToolbar().getLookButton());
  ASSERT_TRUE(pumpUntil([&] { return viewerToolbar().isLookActive(); }));
  EXPECT_TRUE(menuItemEnabled("mMenuItemResetLook"));
  EXPECT_NEAR(slopeRed(), 1.4, 1e-6);

  clickButton(*viewerToolbar().getLookButton());
  ASSERT_TRUE(pumpUntil([&] { return !viewerToolbar().isLookActive(); }));
  EXPECT_TRUE(menuItemEnabled("mMenuItemSaveLook"));
  EXPECT_TRUE(menuItemEnabled("mMenuItemSaveLookAs"));
  EXPECT_FALSE(menuItemEnabled("mMenuItemResetLook"));
  EXPECT_NE(slopeRed(), 1.4) << "REC-709 shows the look reset";

  marks.clear();
  clickButton(*viewerToolbar().getLookButton());
  ASSERT_TRUE(pumpUntil([&] { return viewerToolbar().isLookActive(); }));
  EXPECT_TRUE(menuItemEnabled("mMenuItemResetLook"));
  EXPECT_NEAR(slopeRed(), 1.4, 1e-6);
  EXPECT_NEAR(saturation(), 1.3, 1e-6);
  // The last marks are those of the newest snapshot against the reference.
  ASSERT_GE(marks.size(), 20u);
  int changed = 0;
  for (size_t i = marks.size() - 20; i < marks.size(); ++i) changed += marks[i].second ? 1 : 0;
  EXPECT_EQ(changed, 4) << "three slopes and the saturation";
}

// Where the window puts the look information dialog, and what its toolbar
// button and the look editor button show.
TEST_F(MainWindowPlaybackKeysTest, LayoutDialogAndToolbarButtonsFollowTheWindow) {
  LMR::LookInformationDialog& dialog = *window->getDialogs()->getLookInformationDialog();
  window->setSize(kWindowWidth, kWindowHeight);
  EXPECT_EQ(dialog.getX(false), (kWindowWidth - dialog.getWidth()) / 2);
  EXPECT_EQ(dialog.getY(false), 1);
  enterMode(1);
  dialog.setPosition(40, 50, false);
  window->setSize(kWindowWidth, kWindowHeight);
  EXPECT_EQ(dialog.getX(false), 40) << "full-screen modes leave the dialog where it is";
  enterMode(0);

  Gui::KovaResource& resources = *window->getResources();
  Gui::Button& info = *viewerToolbar().getLookInfoButton();
  // A plain zoom and a standard LUT: grey; a zoom the preview cannot show
  // exactly: blue, also after the check of the LUT.
  viewer().setZoom(1.0, true);
  window->checkUserLutProperties();
  EXPECT_EQ(info.getSkin(), resources.mIconInfoSmallGray);
  viewer().setZoom(1.5, true);
  window->setSize(kWindowWidth, kWindowHeight);
  EXPECT_EQ(info.getSkin(), resources.mIconInfoSmallBlue);
  window->checkUserLutProperties();
  EXPECT_EQ(info.getSkin(), resources.mIconInfoSmallBlue);
  viewer().setZoom(2.0, true);
  window->checkUserLutProperties();
  EXPECT_EQ(info.getSkin(), resources.mIconInfoSmallGray);

  Gui::Button& editor = *viewerToolbar().getLookEditorButton();
  EXPECT_FALSE(editor.isChecked());
  window->toggleLookEditor();
  EXPECT_TRUE(editor.isChecked());
  window->toggleLookEditor();
  EXPECT_FALSE(editor.isChecked());
}

// A new look takes the target colour space of the settings, and the video
// button shows its icon.
TEST_F(MainWindowPlaybackKeysTest, NewLookShowsItsTargetOnTheVideoButton) {
  Gui::KovaResource& resources = *window->getResources();
  Gui::Settings& settings = *application->getSettings();
  const struct {
    const char* target;
    Gui::Png* Gui::KovaResource::*skin;
  } rows[] = {{"P3-D65", &Gui::KovaResource::mButtonToolbarDCID65LMR},
              {"Rec. 2020", &Gui::KovaResource::mButtonToolbar2020LMR},
              {"Rec. 709", &Gui::KovaResource::mButtonToolbar709LMR}};
  for (const auto& row : rows) {
    settings.setString("ColorSpace.TargetColorSpace", row.target);
    window->getLookModel()->setModified(false);
    window->getLookCommands()->resetAllSlot();
    EXPECT_EQ(window->getLookModel()->getTargetColorSpaceName(), row.target);
    EXPECT_EQ(viewerToolbar().getVideoButton()->getSkin(), resources.*row.skin) << row.target;
  }
}

}  // namespace MainWindowPlaybackKeysTests
