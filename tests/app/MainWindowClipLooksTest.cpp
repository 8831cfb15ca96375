// A clip's own look in the main window: taken when asked for, over unsaved
// changes only after the user's answer, from the clip browser's menu, and
// again on "Reset Look".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "AppTestFiles.h"
#include "BrowserItems.h"
#include "CameraClipFixtures.h"
#include "ClipLookFiles.h"
#include "CommandsFixture.h"
#include "app/browser/FileSystem.h"
#include "app/browser/LookFileSystem.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/look/LookModel.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipLooks.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "base/ErrorValue.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "gui/ContextMenu.h"
#include "gui/ContextMenuItem.h"
#include "gui/GuiMessageBox.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/MultilineTextField.h"
#include "gui/Tree.h"
#include "gui/TreeItem.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/InfoOverlay.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace MainWindowClipLooksTests {

namespace {

constexpr const char* kCdlKey = "com.apple.proapps.color.asc-cdl";
constexpr const char* kVideoKey = "com.kova.camera.look.video_param";

class MainWindowClipLooksTest : public CommandsFixture {
 protected:
  AppTest::ClipLook look;

  std::string lookMovie(const std::string& path) {
    AppTest::writeLookMovie(path, {{"com.kova.camera.look.name", "1:Day Look"},
                                   {kCdlKey, "0:" + AppTest::lookAtomHex(kCdlKey, look)},
                                   {kVideoKey, "0:" + AppTest::lookAtomHex(kVideoKey, look)}});
    return path;
  }
  bool dialogShown() {
    return window->getLookCommands()->getDiscardDialog() && window->getLookCommands()->getDiscardDialog()->isVisible();
  }
  LMR::LookModel& model() { return *window->getLookModel(); }
};

// With unsaved changes the clip's look waits for the answer; it follows a
// save only when the save went through.
TEST_F(MainWindowClipLooksTest, QuicktimeLookOverUnsavedChangesAsksFirst) {
  const std::string movie = lookMovie(library->file("A001.mov"));
  struct Answer {
    const char* name;
    std::function<void(LMR::DiscardChangesDialog&)> give;
    std::string saveAs;  // "" cancels the save dialog
    double slope;
  };
  const std::vector<Answer> answers = {
      {"Cancel", [](LMR::DiscardChangesDialog& d) { d.reject(); }, "", 1.2},
      {"Save, cancelled", [](LMR::DiscardChangesDialog& d) { d.accept(); }, "", 1.2},
      {"Save", [](LMR::DiscardChangesDialog& d) { d.accept(); }, library->file("kept.kvl"), look.slope[0]},
      {"Don't Save", [](LMR::DiscardChangesDialog& d) { d.dontSave(); }, "", look.slope[0]},
  };
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.name);
    window->getLookCommands()->resetAllSlot();
    editSlope(1.2);
    window->getClipLooks()->applyClipLook(movie, false);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(window->getLookCommands()->getDiscardDialog()->getMessage(),
              "The current look contains unsaved changes.\nDo you want to save the changed look parameters?");
    if (std::string(answer.name).rfind("Save", 0) == 0) answerFileDialog(answer.saveAs);
    answer.give(*window->getLookCommands()->getDiscardDialog());
    EXPECT_NEAR(slopeRed(), answer.slope, 1e-6);
    EXPECT_EQ(model().isModified(), answer.slope != look.slope[0]);
    if (answer.slope == look.slope[0]) {
      EXPECT_EQ(window->getLookFileName(), "Day Look");
    }
  }
  EXPECT_TRUE(std::filesystem::exists(library->file("kept.kvl")));
}

// Without changes the look is taken at once, its values go to the clip's
// look rows, and it becomes the look "Reset Look" goes back to. With the look
// source off only a forced request takes it.
TEST_F(MainWindowClipLooksTest, ClipLookIsTakenHandedOnAndResetTo) {
  const std::string movie = lookMovie(library->file("A001.mov"));
  window->getClipLooks()->setUseClipLook(false);
  // The clip becomes the current clip; whether the player can show its
  // placeholder frames does not matter here.
  try {
    window->openCommandLineFile({movie});
  } catch (const ErrorValue&) {
  }
  window->getClipLooks()->applyClipLook(movie, false);
  EXPECT_EQ(slopeRed(), 1.0);
  Gui::Tree& libraryTree = *window->getLookFileSystem()->getTree();
  libraryTree.selectItem(window->getLookFileSystem()->getFirstItem()->getChild(0), false, true);
  ASSERT_GT(libraryTree.getSelectionCount(), 0);
  window->getClipLooks()->applyClipLook(movie, true);
  EXPECT_NEAR(slopeRed(), look.slope[0], 1e-6);
  // The clip's look is no library entry's.
  EXPECT_EQ(libraryTree.getSelectionCount(), 0);
  EXPECT_FALSE(dialogShown());
  double slope[3], offset[3], power[3], saturation = 0, gamma = 0, blackGamma = 0, knee = 0;
  window->getPlaybackThread()->getLookCdl(slope, offset, power, saturation);
  EXPECT_NEAR(offset[1], look.offset[1], 1e-6);
  EXPECT_NEAR(saturation, look.saturation, 1e-6);
  window->getPlaybackThread()->getLookVideoParameters(gamma, blackGamma, knee);
  EXPECT_NEAR(knee, look.knee, 1e-6);

  editSlope(1.1);
  window->getLookCommands()->resetLookSlot();
  ASSERT_NE(window->getMessageBox(), nullptr);
  window->getMessageBox()->onFirstButton();
  EXPECT_TRUE(pumpUntil([&] { return std::abs(slopeRed() - look.slope[0]) < 1e-6; }));
  EXPECT_FALSE(model().isModified());
}

// A clip whose look keys the core refuses: the message says why and the
// look starts afresh.
TEST_F(MainWindowClipLooksTest, RefusedLookKeysAreShownAndDiscarded) {
  const std::string cdl = AppTest::lookAtomHex(kCdlKey, look);
  const std::string movie = library->file("bad.mov");
  AppTest::writeLookMovie(movie, {{"com.kova.camera.look.name", "1:Bad"}, {kCdlKey, "0:" + cdl.substr(0, 20)}});
  window->getClipLooks()->applyClipLook(movie, true);
  ASSERT_NE(window->getMessageBox(), nullptr);
  EXPECT_EQ(window->getMessageBox()->getTextLabel()->getText().rfind("Error reading Quicktime look parameters.", 0),
            0u);
  EXPECT_EQ(slopeRed(), 1.0);
  EXPECT_FALSE(model().isModified());
}

// The camera MXF clip's look: its header's CDL and its block's LUT, after
// the question when the look has changes.
TEST_F(MainWindowClipLooksTest, MxfLookAfterDontSave) {
  const std::string clip = library->file("A001.mxf");
  AppTest::writeLookMxf(
      clip, R"({"frames": 2, "channels": 0, "video_parameters": false, "luts": [null, null, 5, null]})", look);
  editSlope(1.2);
  window->getClipLooks()->applyClipLook(clip, false);
  ASSERT_TRUE(dialogShown());
  window->getLookCommands()->getDiscardDialog()->dontSave();
  EXPECT_NEAR(slopeRed(), look.slope[0], 1e-6);
  EXPECT_TRUE(model().getCameraImageCore()->hasUser3DLut());
  EXPECT_FALSE(model().isModified());
}

// A camera clip picked over a look file opened with a note: its look has
// no note (the clip records none), so the look information shows none and
// "n" writes a new look file without it; stepping back to the file's look
// brings the file's note back. Likewise for a movie, a camera MXF clip and
// the damaged camera MXF whose look takes the defaults.
TEST_F(MainWindowClipLooksTest, PickedClipsLookHasNoNoteOfTheLookFileBefore) {
  const std::string a = library->file("a.kvl");
  {
    LMR::LookModel writer;
    writer.setSlope({1.3, 1.0, 1.0});
    writer.setLookInfo("note-of-a");
    writer.saveLookFile(a);
  }
  const std::string mxf = home->file("A001.mxf");
  AppTest::writeLookMxf(mxf, R"({"frames": 2, "channels": 0})", look);
  const std::vector<std::pair<const char*, std::string>> clips = {
      {"movie", lookMovie(home->file("A001.mov"))},
      {"camera MXF", mxf},
      {"damaged camera MXF", AppTest::cameraClips().cameraMxf},
  };
  int taken = 0;
  const boost::signals2::scoped_connection counting =
      model().lookNameChanged.connect([&taken](const std::string&) { ++taken; });
  LMR::LookInformationDialog& information = *window->getDialogs()->getLookInformationDialog();
  const auto shownNote = [&] {
    window->getDialogs()->showLookInformation();
    const std::string note = information.getNoteField()->getText();
    information.setVisible(false);
    return note;
  };
  const auto newLookFiles = [&](const std::set<std::string>& known) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(library->path())) {
      if (entry.path().extension() == ".kvl" && !known.count(entry.path().string()))
        found.push_back(entry.path().string());
    }
    return found;
  };
  std::set<std::string> known = {a};
  for (const auto& [name, clip] : clips) {
    SCOPED_TRACE(name);
    answerFileDialog(a);
    choose("mMenuItemOpen");
    ASSERT_TRUE(pumpUntil([&] { return menu().getLookFilePath() == a && std::abs(slopeRed() - 1.3) < 1e-6; }));
    ASSERT_EQ(shownNote(), "note-of-a");
    const int before = taken;
    // As a click in the clip browser opens it.
    window->getClipDisplay()->openPickedClip(clip, std::filesystem::path(clip).filename().string());
    ASSERT_TRUE(pumpUntil([&] { return taken > before; }));
    EXPECT_EQ(model().getLookInfo(), "");
    EXPECT_EQ(shownNote(), "");

    pressKeys("n");
    std::vector<std::string> written;
    ASSERT_TRUE(pumpUntil([&] {
      written = newLookFiles(known);
      return !written.empty() && !model().isModified();
    }));
    ASSERT_EQ(written.size(), 1u);
    known.insert(written[0]);
    EXPECT_EQ(TestSupport::readFile(written[0]).find("note-of-a"), std::string::npos);

    pressKeys("ctrl+shift+z");
    ASSERT_TRUE(pumpUntil([&] { return std::abs(slopeRed() - 1.3) < 1e-6; }));
    EXPECT_EQ(model().getLookInfo(), "note-of-a");
  }
}

// The clip open in the player is read once: its look comes from what the
// player's reader read on open, so a file gone from the disk since still
// gives it, for a movie and for a camera MXF clip alike.
TEST_F(MainWindowClipLooksTest, OpenClipsLookComesFromItsReader) {
  struct Case {
    const char* name;
    std::string path;
    void (LMR::ClipLooks::*apply)(const std::string&, bool);
  };
  const std::string clip = library->file("A002.mxf");
  AppTest::writeLookMxf(
      clip, R"({"frames": 2, "channels": 0, "video_parameters": false, "luts": [null, null, 5, null]})", look);
  const std::vector<Case> cases = {
      {"movie", lookMovie(library->file("A001.mov")), &LMR::ClipLooks::applyClipLook},
      {"camera MXF", clip, &LMR::ClipLooks::applyClipLook},
  };
  window->getClipLooks()->setUseClipLook(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->getLookCommands()->resetAllSlot();
    try {
      window->openCommandLineFile({c.path});
    } catch (const ErrorValue&) {
    }
    ASSERT_NE(window->getPlaybackThread()->openedClipInfo(c.path), nullptr);
    ASSERT_TRUE(std::filesystem::remove(c.path));
    (window->getClipLooks()->*c.apply)(c.path, true);
    EXPECT_NEAR(slopeRed(), look.slope[0], 1e-6);
    EXPECT_FALSE(model().isModified());
  }
  // Any other clip is read for its look, and one that is gone records none.
  window->getLookCommands()->resetAllSlot();
  window->getClipLooks()->applyClipLook(library->file("gone.mov"), true);
  EXPECT_EQ(slopeRed(), 1.0);
}

// A ProRes MXF from another tool, opened over a look file with a user LUT:
// no question, the look keeps its LUT and its saved state, and Ctrl+S on the
// real keyboard writes the look file back byte for byte.
TEST_F(MainWindowClipLooksTest, ForeignMxfKeepsTheOpenLookFileWhole) {
  const std::string cube = home->file("warm.cube");
  AppTest::writeWarmCube(cube);
  const std::string kvl = library->file("graded.kvl");
  {
    LMR::LookModel graded;
    graded.setSlope({1.2, 1.0, 1.0});
    ASSERT_FALSE(graded.loadLutFile(cube).isError);
    graded.saveLookFile(kvl);
  }
  window->applyLookFile(kvl);
  ASSERT_TRUE(model().isUserLutEnabled());
  // The window's own save of the look as opened (its LUT check may have
  // flagged the LUT) is what every later save must give again.
  ASSERT_TRUE(menu().saveLook());
  const std::string saved = TestSupport::readFile(kvl);
  window->getClipLooks()->applyClipLook(AppTest::cameraClips().foreignMxf, false);
  EXPECT_FALSE(dialogShown());
  EXPECT_TRUE(model().isUserLutEnabled());
  EXPECT_EQ(model().getUserLutName(), "warm.cube");
  EXPECT_FALSE(model().isModified());
  EXPECT_EQ(menu().getLookFileName(), kvl);

  // A save replaces the file (a new inode) even when the bytes stay.
  auto inode = [&kvl] {
    struct stat status {};
    return ::stat(kvl.c_str(), &status) == 0 ? status.st_ino : ino_t{0};
  };
  const ino_t before = inode();
  pressKeys("ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return inode() != before; }));
  const std::string written = TestSupport::readFile(kvl);
  EXPECT_EQ(written.size(), saved.size());
  const auto differ = std::mismatch(written.begin(), written.end(), saved.begin(), saved.end());
  EXPECT_TRUE(written == saved) << "first difference at byte " << (differ.first - written.begin());
}

// The look library's call back to the clip's look: a QuickTime clip's look
// comes again, after the question when the look has changes; on a DPX
// still of unknown origin "Don't Save" starts a fresh look and keeps the
// window open.
TEST_F(MainWindowClipLooksTest, LookLibraryGoesBackToTheClipLook) {
  Gui::Tree tree(window.get(), 0);
  Gui::TreeItem entry(&tree);
  const std::string movie = lookMovie(library->file("A001.mov"));
  window->getClipLooks()->setUseClipLook(false);
  try {
    window->openCommandLineFile({movie});
  } catch (const ErrorValue&) {
  }
  window->getClipLooks()->applyClipLookFromLibrary(nullptr);
  EXPECT_EQ(slopeRed(), 1.0);
  window->getClipLooks()->applyClipLookFromLibrary(&entry);
  EXPECT_NEAR(slopeRed(), look.slope[0], 1e-6);
  editSlope(1.2);
  window->getClipLooks()->applyClipLookFromLibrary(&entry);
  ASSERT_TRUE(dialogShown());
  window->getLookCommands()->getDiscardDialog()->dontSave();
  EXPECT_NEAR(slopeRed(), look.slope[0], 1e-6);

  const std::string still = library->file("still.dpx");
  AppTest::writeDpx(still, {});
  window->openCommandLineFile({still});
  editSlope(1.2);
  window->getClipLooks()->applyClipLookFromLibrary(&entry);
  ASSERT_TRUE(dialogShown());
  EXPECT_EQ(window->getLookCommands()->getDiscardDialog()->getMessage().rfind("DPX file from unknown source", 0), 0u);
  window->getLookCommands()->getDiscardDialog()->dontSave();
  EXPECT_EQ(slopeRed(), 1.0);
  EXPECT_FALSE(model().isModified());
  EXPECT_TRUE(window->isVisible());
}

// A DPX still records no look: opened while the look source is the clip it
// starts a fresh video look, untitled and unmodified, and says so; with the
// look editor as the source the look stays. Unsaved changes are asked for
// first, with the reminder on a still of unknown origin and the plain
// question on a Nacre still.
TEST_F(MainWindowClipLooksTest, DpxStillStartsAFreshLookAfterAsking) {
  const std::string still = library->file("still.dpx");
  AppTest::writeDpx(still, {});
  AppTest::DpxFixture nacre;
  nacre.chunks = {{"KOVA.KORINMETADATA", AppTest::snapshotRecord("NACRE")}};
  const std::string nacreStill = library->file("nacre.dpx");
  AppTest::writeDpx(nacreStill, nacre);
  const std::string warm = writeLook("warm.kvl", 1.3);
  auto shown = [&](const std::string& text) {
    return window->getViewerMessages()->getOverlayA()->getText() == text ||
           window->getViewerMessages()->getOverlayB()->getText() == text;
  };

  window->applyLookFile(warm);
  window->getClipLooks()->setUseClipLook(false);
  window->getClipLooks()->applyDpxClipLook(still);
  EXPECT_NEAR(slopeRed(), 1.3, 1e-6);
  EXPECT_EQ(window->getLookFileName(), warm);

  window->getClipLooks()->setUseClipLook(true);
  window->openCommandLineFile({still});
  // Until the still's first frame is drawn, the reference image counts.
  ASSERT_TRUE(pumpUntil([&] { return slopeRed() == 1.0 && !window->getViewer()->isPictraShown(); }));
  EXPECT_TRUE(window->getLookFileName().empty());
  EXPECT_FALSE(model().isModified());
  EXPECT_TRUE(shown("This file does not contain a look."));

  editSlope(1.2);
  window->getClipLooks()->applyDpxClipLook(still);
  ASSERT_TRUE(dialogShown());
  EXPECT_EQ(window->getLookCommands()->getDiscardDialog()->getTitle(), "The look file changes have not been saved!");
  EXPECT_EQ(window->getLookCommands()->getDiscardDialog()->getMessage().rfind("DPX file from unknown source", 0), 0u);
  window->getLookCommands()->getDiscardDialog()->reject();
  EXPECT_NEAR(slopeRed(), 1.2, 1e-6);
  EXPECT_TRUE(model().isModified());
  EXPECT_TRUE(item("mMenuItemOpen")->isEnabled());
  window->getClipLooks()->applyDpxClipLook(still);
  window->getLookCommands()->getDiscardDialog()->dontSave();
  EXPECT_EQ(slopeRed(), 1.0);
  EXPECT_FALSE(model().isModified());

  editSlope(1.2);
  window->openCommandLineFile({nacreStill});
  ASSERT_TRUE(pumpUntil([&] { return dialogShown(); }));
  EXPECT_EQ(window->getLookCommands()->getDiscardDialog()->getTitle(), "Lumora");
  EXPECT_EQ(window->getLookCommands()->getDiscardDialog()->getMessage(),
            "The current look contains unsaved changes.\nDo you want to save the changed look parameters?");
  window->getLookCommands()->getDiscardDialog()->dontSave();
  EXPECT_EQ(slopeRed(), 1.0);
}

// The clip browser offers a QuickTime clip's look, which comes whatever the
// look source; MXF clips are listed with the icon of their essence.
TEST_F(MainWindowClipLooksTest, ClipBrowserOpensTheEmbeddedLook) {
  lookMovie(home->file("A001.mov"));
  AppTest::writeLookMxf(home->file("B001.mxf"), R"({"frames": 1, "channels": 0})", look);
  window->getClipLooks()->setUseClipLook(false);
  auto browser = std::make_unique<LMR::FileSystem>(window.get(), nullptr);
  // Wired to the window's clip looks as the window wires its own browser.
  browser->clipLookRequested.connect(
      [this](const std::string& path) { window->getClipLooks()->applyClipLook(path, true); });
  auto child = [&](const std::string& text) -> GuiComponents::FileSystemItem* {
    GuiComponents::FileSystemItem* folder = AppTest::homeItem(*browser);
    if (!folder || !folder->isScanned() || folder->isRunning()) return nullptr;
    return AppTest::childItem(folder, text);
  };
  ASSERT_TRUE(pumpUntil([&] { return child("A001.mov") && child("B001.mxf"); }));
  EXPECT_EQ(child("B001.mxf")->getIcon(), window->getResources()->mProResClip);
  browser->contextMenuRequested({child("A001.mov")}, 100, 100);
  ASSERT_NE(browser->getContextMenu(), nullptr);
  const auto& entries = browser->getContextMenu()->getItems();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]->getLabel()->getText(), "Open look embedded in A001.mov");
  entries[0]->activated();
  EXPECT_NEAR(slopeRed(), look.slope[0], 1e-6);
  if (browser->getContextMenu()) browser->getContextMenu()->close();
  browser.reset();
}

}  // namespace

}  // namespace MainWindowClipLooksTests
