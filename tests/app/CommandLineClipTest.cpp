#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "CameraClipFixtures.h"
#include "PlayerToolbarFixture.h"
#include "app/dialogs/InvalidPathDialog.h"
#include "app/look/HelperFiles.h"
#include "app/look/LookModel.h"
#include "app/playback/Label.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Timeline.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/ClipState.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/Font.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/TextField.h"
#include "guicomponents/InfoOverlay.h"
#include "platform/ExecutablePath.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace CommandLineClipTests {

namespace {

class CommandLineClipTest : public PlayerToolbarFixture {
 protected:
  bool transportEnabled(bool enabled) const {
    for (int b = 0; b < LMR::PlayerToolbar::kTransportButtonCount; ++b) {
      const auto button = static_cast<LMR::PlayerToolbar::TransportButton>(b);
      if (toolbar->getTransportButton(button)->isEnabled() != enabled) return false;
    }
    return true;
  }

  void clickButton(LMR::PlayerToolbar::TransportButton which) {
    Gui::Button& button = *toolbar->getTransportButton(which);
    click(button.getX(true) + button.getWidth() / 2, button.getY(true) + button.getHeight() / 2);
  }

  bool menuItemEnabled(const char* name) const {
    return dynamic_cast<Gui::MenuItemLinux&>(*window->getMainMenu()->getItem(name)).isEnabled();
  }
};

// Columns of the field's rectangle in the screenshot that hold text: those
// with a pixel nearer the brightest grey than the field's background.
int drawnTextWidth(const std::string& png, const Gui::TextField& field) {
  const int w = field.getWidth();
  const int h = field.getHeight();
  std::string grey;
  TestSupport::runProgram({"convert", png, "-crop",
                           std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(field.getX(true)) + "+" +
                               std::to_string(field.getY(true)),
                           "-colorspace", "Gray", "-depth", "8", "gray:-"},
                          &grey);
  if (grey.size() != static_cast<size_t>(w) * h) return -1;
  const auto value = [&](int x, int y) { return static_cast<unsigned char>(grey[static_cast<size_t>(y) * w + x]); };
  const int background = value(0, h / 2);
  int brightest = background;
  for (char c : grey) brightest = std::max(brightest, static_cast<int>(static_cast<unsigned char>(c)));
  const int threshold = (background + brightest) / 2;
  int first = -1;
  int last = -1;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      if (value(x, y) > threshold) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

// A camera clip named on the command line opens as a pick in the clip
// browser does: the timeline names it, the transport buttons take clicks,
// the way back to the reference image is open.
TEST_F(CommandLineClipTest, CameraClipsOpenWithTheTransportEnabled) {
  const AppTest::CameraClips& clips = AppTest::cameraClips();
  ASSERT_TRUE(transportEnabled(false));
  struct Case {
    std::string path;
    const char* name;
  } cases[] = {{clips.cameraMov, "camera.mov"}, {clips.cameraMxf, "camera.mxf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->openCommandLineFile({c.path});
    ASSERT_TRUE(pumpUntil([&] { return counter() == "1/48"; })) << counter();
    ASSERT_TRUE(settle());
    EXPECT_EQ(window->getClipState()->getCurrentClipPath(), c.path);
    EXPECT_EQ(timeline().getClipNameLabel()->getText(), c.name);
    EXPECT_TRUE(transportEnabled(true));
    EXPECT_TRUE(menuItemEnabled("mMenuItemShowPictra"));
    clickButton(LMR::PlayerToolbar::kFrameForward);
    EXPECT_TRUE(pumpUntil([&] { return counter() == "2/48"; })) << counter();
    clickButton(LMR::PlayerToolbar::kGoToOut);
    EXPECT_TRUE(pumpUntil([&] { return counter() == "48/48"; })) << counter();
  }
}

// The program opens the command line's clip while the start's dialog about
// invalid folders may still hold the menus off: they stay off until it is
// answered, the player is ready at once.
TEST_F(CommandLineClipTest, TheStartDialogKeepsTheMenusOffOverTheClip) {
  window->showInvalidPathDialog();
  LMR::MainMenu& menu = *window->getMainMenu();
  ASSERT_FALSE(menu.getItemsEnabled());
  window->openCommandLineFile({AppTest::cameraClips().cameraMov});
  ASSERT_TRUE(pumpUntil([&] { return counter() == "1/48"; })) << counter();
  EXPECT_FALSE(menu.getItemsEnabled());
  EXPECT_TRUE(transportEnabled(true));
  window->getInvalidPathDialog()->ignore();
  EXPECT_TRUE(menu.getItemsEnabled());
}

// A clip the playback thread refuses leaves the window running: the notice
// is shown, the clip before stays the current one, the transport stays off.
TEST_F(CommandLineClipTest, AClipThatCannotBeOpenedShowsTheNotice) {
  const std::string path = folder->file("broken.MOV");
  std::ofstream(path) << "not a movie";
  const std::string before = window->getClipState()->getCurrentClipPath();
  EXPECT_NO_THROW(window->openCommandLineFile({path}));
  EXPECT_EQ(window->getClipState()->getCurrentClipPath(), before);
  ASSERT_TRUE(pumpUntil([this] {
    return window->getViewerMessages()->getOverlayA()->isVisible() &&
           window->getViewerMessages()->getOverlayA()->getText().rfind("This clip cannot be opened\n", 0) == 0;
  }));
  EXPECT_TRUE(transportEnabled(false));
}

// A movie refused for what it lacks says what, here its time-code track,
// right after saying that it cannot be opened, and the refusal stays until
// the next clip is picked.
TEST_F(CommandLineClipTest, AMovieWithoutTimecodeTrackIsRefusedWithTheReason) {
  const std::string path = folder->file("no_timecode.mov");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=gray:s=64x64:d=0.04",
                                     "-c:v", "prores_ks", "-f", "mov", path}),
            0);
  window->openCommandLineFile({path});
  const std::string expected =
      "This clip cannot be opened Failed to load file at path " + path + ": the movie has no timecode track";
  const GuiComponents::InfoOverlay& notice = *window->getViewerMessages()->getOverlayA();
  // Wrapped to the viewer at the blanks.
  const auto unwrapped = [&notice] {
    std::string text = notice.getText();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  };
  ASSERT_TRUE(pumpUntil([&] { return notice.isVisible() && unwrapped() == expected; })) << notice.getText();
  EXPECT_EQ(notice.getText().rfind("This clip cannot be opened\n", 0), 0u) << notice.getText();
  EXPECT_TRUE(notice.isHeld());
  EXPECT_TRUE(transportEnabled(false));
  window->openCommandLineFile({AppTest::cameraClips().cameraMov});
  EXPECT_TRUE(pumpUntil([&] { return !notice.isVisible(); }));
}

// 12-bit DPX files as ImageMagick and FFmpeg write them, which no decoder
// reads, are refused when they open: the reader's own reason reaches the
// user, and the still on show stays with its picture, its look, the title
// that names the look and its place as the current clip.
TEST_F(CommandLineClipTest, ATwelveBitDpxIsToldWithTheReadersReason) {
  AppTest::DpxFixture fixture;
  fixture.width = 64;
  fixture.height = 32;
  const std::string still = folder->file("still.dpx");
  AppTest::writeDpx(still, fixture);
  window->openCommandLineFile({still});
  LMR::Viewer& viewer = *window->getViewer();
  ASSERT_TRUE(pumpUntil([&] { return viewer.hasTexture() && viewer.getTexture().getWidth() == 64; }));
  ASSERT_TRUE(settle());
  // A graded look on the still, which names the title.
  LMR::LookModel& model = *window->getLookModel();
  const std::string look = folder->file("warm.kvl");
  model.setSlope({1.3, 1.0, 0.9});
  model.saveLookFile(look);
  model.setSlope({1.0, 1.0, 1.0});
  model.setModified(false);
  window->openCommandLineFile({look});
  application->runPasses(3);
  const std::string title = window->getTitle();
  ASSERT_NE(title.find("warm.kvl"), std::string::npos) << title;
  const struct {
    const char* name;
    std::vector<std::string> command;
  } makers[] = {{"imagemagick.dpx", {"convert", "-size", "64x64", "xc:gray", "-depth", "12"}},
                {"ffmpeg.dpx",
                 {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=gray:s=64x64", "-frames:v", "1", "-pix_fmt",
                  "gbrp12le"}}};
  for (const auto& maker : makers) {
    SCOPED_TRACE(maker.name);
    const std::string path = folder->file(maker.name);
    std::vector<std::string> command = maker.command;
    command.push_back(path);
    ASSERT_EQ(TestSupport::runProgram(command), 0);
    window->openCommandLineFile({path});
    auto told = [&](const GuiComponents::InfoOverlay& overlay) {
      return overlay.isVisible() && overlay.getText().rfind("This clip cannot be opened\n", 0) == 0 &&
             overlay.getText().find(path) != std::string::npos &&
             overlay.getText().find("12-bit DPX is not supported.") != std::string::npos;
    };
    EXPECT_TRUE(pumpUntil([&] {
      return told(*window->getViewerMessages()->getOverlayA()) || told(*window->getViewerMessages()->getOverlayB());
    })) << window->getViewerMessages()->getOverlayA()->getText()
        << "|" << window->getViewerMessages()->getOverlayB()->getText();
    ASSERT_TRUE(settle());
    application->runPasses(3);
    EXPECT_EQ(window->getTitle(), title);
    double slope[3];
    model.getSlope(slope);
    EXPECT_NEAR(slope[0], 1.3, 1e-6);
    EXPECT_EQ(window->getClipState()->getCurrentClipPath(), still);
    EXPECT_EQ(timeline().getClipNameLabel()->getText(), "still.dpx");
    EXPECT_EQ(viewer.getTexture().getWidth(), 64);
  }
}

// A refused clip changes nothing: a demo look on the still stays locked
// against edits and saves.
TEST_F(CommandLineClipTest, ARefusedClipKeepsTheDemoLookLocked) {
  const std::string still = folder->file("still.dpx");
  AppTest::writeDpx(still, {});
  window->openCommandLineFile({still});
  ASSERT_TRUE(pumpUntil([&] { return window->getViewer()->hasTexture(); }));
  ASSERT_TRUE(settle());
  window->applyLookFile(LMR::helperFilePath(Platform::executablePath()) + "DemoLookFiles/Warm.kvl");
  application->runPasses(3);
  ASSERT_TRUE(window->isLookLocked());
  ASSERT_FALSE(menuItemEnabled("mMenuItemSaveLook"));

  const std::string refused = folder->file("twelve-bit.dpx");
  ASSERT_EQ(TestSupport::runProgram({"convert", "-size", "64x64", "xc:gray", "-depth", "12", refused}), 0);
  window->openCommandLineFile({refused});
  ASSERT_TRUE(pumpUntil([&] {
    return window->getViewerMessages()->getOverlayA()->getText().find(refused) != std::string::npos ||
           window->getViewerMessages()->getOverlayB()->getText().find(refused) != std::string::npos;
  }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(window->getClipState()->getCurrentClipPath(), still);
  EXPECT_TRUE(window->isLookLocked());
  EXPECT_FALSE(menuItemEnabled("mMenuItemSaveLook"));
}

// The camera movie's relative timecode from its own lists: the label draws
// the whole text, as wide as the font makes it, at the first and last frame.
TEST_F(CommandLineClipTest, TheTimeLabelDrawsTheWholeRelativeTimecode) {
  window->openCommandLineFile({AppTest::cameraClips().cameraMov});
  ASSERT_TRUE(pumpUntil([&] { return counter() == "1/48"; })) << counter();
  ASSERT_TRUE(settle());
  ASSERT_EQ(timeLabel().getUnit(), LMR::Label::TimecodeRelative);
  EXPECT_EQ(timeText(), "00:00:00:00");
  Gui::Font& font = *window->getDefaultFont();
  const Gui::TextField& field = *timeLabel().getValueField();
  const auto expectDrawnWhole = [&](const std::string& name) {
    const std::string shot = screenshot(name);
    ASSERT_FALSE(shot.empty());
    EXPECT_NEAR(drawnTextWidth(shot, field), font.getTextWidth(timeText()), 2) << timeText();
  };
  expectDrawnWhole("command-line-time-label-first");
  clickButton(LMR::PlayerToolbar::kGoToOut);
  ASSERT_TRUE(pumpUntil([&] { return counter() == "48/48"; })) << counter();
  ASSERT_TRUE(settle());
  EXPECT_EQ(timeText().size(), 11u) << timeText();
  expectDrawnWhole("command-line-time-label-last");
}

// A look file named on the command line opens as the look commands open
// one: a good one becomes the look a save writes back, a damaged one gets
// its message in the window instead of ending the program.
TEST_F(CommandLineClipTest, LookFilesOpenAsTheLookCommandsOpenThem) {
  LMR::LookModel& model = *window->getLookModel();
  const std::string good = folder->file("warm.kvl");
  model.setSlope({1.3, 1.0, 0.9});
  model.saveLookFile(good);
  model.setSlope({1.0, 1.0, 1.0});
  model.setModified(false);
  window->openCommandLineFile({good});
  double slope[3];
  model.getSlope(slope);
  EXPECT_NEAR(slope[0], 1.3, 1e-6);
  EXPECT_EQ(window->getLookFileName(), good);

  const std::string damaged = folder->file("damaged.kvl");
  std::ofstream(damaged) << "not a look";
  EXPECT_NO_THROW(window->openCommandLineFile({damaged}));
  Gui::GuiMessageBox* box = window->getMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getTextLabel()->getText(), "Failed open file '" + damaged + "'.\nThe look file " + damaged +
                                                " was refused: Illegal size of look file buffer!");
  EXPECT_EQ(window->getLookFileName(), good);
}

// Which command lines the program starts for a clip, without the reference
// still: the look files and anything the readers refuse keep it.
TEST(CommandLineClipNames, OnlyClipsHoldBackTheReferenceStill) {
  const struct {
    std::vector<std::string> arguments;
    bool clip;
  } cases[] = {{{}, false},
               {{"/footage/A001.dpx"}, true},
               {{"/footage/A001.MOV"}, true},
               {{"/footage/A001.mxf", "/looks/warm.kvl"}, true},
               {{"/looks/warm.kvl"}, false},
               {{"/looks/WARM.KVL"}, false},
               {{"/notes/readme.txt"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front());
    EXPECT_EQ(LMR::MainWindow::namesClip(c.arguments), c.clip);
  }
}

// The window as the program makes it for a clip on its command line: the
// reference still held back before initGui.
class HeldBackReferenceTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (IsSkipped()) return;
    folder = std::make_unique<TestSupport::TemporaryFolder>("lumora-held-back-reference");
    window->holdBackReferenceImage();
    window->initGui();
    window->show();
  }

  bool pumpUntil(const std::function<bool()>& condition) {
    for (int pass = 0; pass < 2000; ++pass) {
      if (condition()) return true;
      application->runPasses(1);
    }
    return condition();
  }

  // The width of the picture the viewer shows, 0 for none.
  int shownWidth() {
    LMR::Viewer& viewer = *window->getViewer();
    return viewer.hasTexture() ? viewer.getTexture().getWidth() : 0;
  }

  // In either overlay: the still's own notice keeps the first while it is
  // the current clip.
  bool noticeShown() const {
    for (const GuiComponents::InfoOverlay* overlay :
         {window->getViewerMessages()->getOverlayA(), window->getViewerMessages()->getOverlayB()}) {
      if (overlay->isVisible() && overlay->getText().rfind("This clip cannot be opened", 0) == 0) return true;
    }
    return false;
  }

  std::unique_ptr<TestSupport::TemporaryFolder> folder;
};

// The clip is the first picture the viewer shows; a clip that fails later
// leaves it there.
TEST_F(HeldBackReferenceTest, TheClipIsTheFirstPicture) {
  application->runPasses(5);
  EXPECT_EQ(shownWidth(), 0);
  AppTest::DpxFixture fixture;
  fixture.width = 64;
  fixture.height = 32;
  const std::string path = folder->file("still.dpx");
  AppTest::writeDpx(path, fixture);
  window->openCommandLineFile({path});
  ASSERT_TRUE(pumpUntil([this] { return shownWidth() != 0; }));
  EXPECT_EQ(shownWidth(), 64);

  const std::string broken = folder->file("broken.MOV");
  std::ofstream(broken) << "not a movie";
  window->openCommandLineFile({broken});
  ASSERT_TRUE(pumpUntil([this] { return noticeShown(); }));
  application->runPasses(5);
  EXPECT_EQ(shownWidth(), 64);
}

// A clip that cannot be shown gives the viewer the reference still after all.
TEST_F(HeldBackReferenceTest, AFailedClipShowsTheReferenceStill) {
  const std::string broken = folder->file("broken.MOV");
  std::ofstream(broken) << "not a movie";
  window->openCommandLineFile({broken});
  ASSERT_TRUE(pumpUntil([this] { return noticeShown(); }));
  ASSERT_TRUE(pumpUntil([this] { return shownWidth() != 0; }));
  EXPECT_EQ(shownWidth(), 1920);
}

}  // namespace

}  // namespace CommandLineClipTests
