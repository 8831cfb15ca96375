#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "CommandsFixture.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/look/HelperFiles.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/panel/Custom3dLutTab.h"
#include "app/panel/LookPanel.h"
#include "app/panel/Lut3dTab.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/FileDialog.h"
#include "gui/FileLocator.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/Settings.h"
#include "platform/ExecutablePath.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace MainWindowCommandsTests {

namespace {

namespace fs = std::filesystem;

class MainWindowCommandsTest : public CommandsFixture {
 protected:
  // The red slope a look file holds; -1 when it cannot be read.
  static double savedSlopeRed(const std::string& path) {
    try {
      LMR::LookModel saved;
      saved.loadLookFile(path);
      double slope[3];
      saved.getSlope(slope);
      return slope[0];
    } catch (const ErrorValue&) {
      return -1;
    }
  }
  LMR::DiscardChangesDialog& dialog() {
    LMR::DiscardChangesDialog* shown = window->getLookCommands()->getDiscardDialog();
    EXPECT_NE(shown, nullptr);
    return *shown;
  }
  bool dialogShown() {
    return window->getLookCommands()->getDiscardDialog() && window->getLookCommands()->getDiscardDialog()->isVisible();
  }
  // A DPX still of unknown origin opened as the clip.
  void openUnknownDpx(const std::string& name) {
    const std::string path = library->file(name);
    AppTest::writeDpx(path, {});
    openStill(path);
  }
  // Opens the still and waits until its frame has replaced the reference
  // image: by then the window has taken every report of the opening,
  // the still's own look among them.
  void openStill(const std::string& path) {
    window->openCommandLineFile({path});
    ASSERT_TRUE(pumpUntil([&] { return !window->getViewer()->isPictraShown(); }));
  }
};

// The answers of the question a save on a DPX still of unknown origin asks:
// only Save saves; Don't Save and Cancel keep the edits, still unsaved.
TEST_F(MainWindowCommandsTest, SavingOnAnUnknownDpxStillWarnsAndOnlySaveSaves) {
  struct Answer {
    const char* name;
    std::function<void(LMR::DiscardChangesDialog&)> give;
    bool saved;
    double slope;
    bool modified;
  };
  const std::vector<Answer> answers = {
      {"Don't Save", [](LMR::DiscardChangesDialog& d) { d.dontSave(); }, false, 1.6, true},
      {"Cancel", [](LMR::DiscardChangesDialog& d) { d.reject(); }, false, 1.6, true},
      {"Save", [](LMR::DiscardChangesDialog& d) { d.accept(); }, true, 1.6, false},
  };
  openUnknownDpx("still.dpx");
  for (const Answer& answer : answers) {
    editSlope(1.6);
    choose("mMenuItemSaveLook");
    ASSERT_TRUE(dialogShown()) << answer.name;
    EXPECT_EQ(dialog().getMessage().rfind("Please note: all color transformations", 0), 0u) << answer.name;
    EXPECT_FALSE(item("mMenuItemOpen")->isEnabled()) << answer.name;
    const std::string path = library->file(std::string("dpx-") + (answer.saved ? "saved" : "not") + ".kvl");
    if (answer.saved) answerFileDialog(path);
    answer.give(dialog());
    EXPECT_EQ(fs::exists(path), answer.saved) << answer.name;
    EXPECT_EQ(slopeRed(), answer.slope) << answer.name;
    EXPECT_EQ(window->getLookModel()->isModified(), answer.modified) << answer.name;
    EXPECT_TRUE(item("mMenuItemOpen")->isEnabled()) << answer.name;
  }
}

// A still is known by its reader, not by how its name is spelt: ".Dpx" asks
// before the save as ".dpx" does.
TEST_F(MainWindowCommandsTest, EverySpellingOfTheDpxEndingAsksBeforeTheSave) {
  openUnknownDpx("still.Dpx");
  editSlope(1.6);
  choose("mMenuItemSaveLook");
  EXPECT_TRUE(dialogShown());
  dialog().reject();
  EXPECT_FALSE(fs::exists(library->file("plain.kvl")));
}

// The full-screen modes hide the menu bar and the title's unsaved mark, not
// the menu's shortcuts: from the keyboard, Ctrl+S saves, Ctrl+Shift+S asks
// where, n saves to the library, Ctrl+Z steps back and c shows the look
// editor, in both modes.
TEST_F(MainWindowCommandsTest, MenuShortcutsWorkInTheFullScreenModes) {
  window->applyLookFile(writeLook("graded.kvl", 1.3));
  LMR::LookPanel& panel = *window->getLookPanel();
  auto libraryLooks = [this] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(library->path())) {
      count += entry.path().filename().string().rfind("Look_", 0) == 0 ? 1 : 0;
    }
    return count;
  };
  for (int mode : {1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    while (window->getFullScreenMode() != mode) {
      const int next = window->getFullScreenMode() + 1;
      pressKeys("Tab");
      ASSERT_TRUE(pumpUntil([&] { return window->getFullScreenMode() == next; }));
    }
    const std::string look = menu().getLookFilePath();
    const double graded = 1.4 + 0.1 * mode;
    editSlope(graded);
    pressKeys("ctrl+s");
    EXPECT_TRUE(pumpUntil([&] { return std::abs(savedSlopeRed(look) - graded) < 1e-6; })) << look;
    EXPECT_FALSE(window->getLookModel()->isModified());

    editSlope(2.0);
    pressKeys("ctrl+z");
    EXPECT_TRUE(pumpUntil([&] { return std::abs(slopeRed() - graded) < 1e-6; })) << slopeRed();

    const bool shown = panel.isVisible();
    pressKeys("c");
    EXPECT_TRUE(pumpUntil([&] { return panel.isVisible() != shown; }));
    pressKeys("c");
    EXPECT_TRUE(pumpUntil([&] { return panel.isVisible() == shown; }));

    const int saved = libraryLooks();
    pressKeys("n");
    EXPECT_TRUE(pumpUntil([&] { return libraryLooks() == saved + 1; }));

    const std::string copy = library->file("copy" + std::to_string(mode) + ".kvl");
    pressKeys("ctrl+shift+s");
    answerFileDialog(copy);
    EXPECT_TRUE(pumpUntil([&] { return fs::exists(copy); })) << copy;
  }
  pressKeys("Tab");
  EXPECT_TRUE(pumpUntil([&] { return window->getFullScreenMode() == 0; }));
}

TEST_F(MainWindowCommandsTest, OpeningALookOverUnsavedChangesAsksFirst) {
  struct Answer {
    const char* name;
    std::function<void(LMR::DiscardChangesDialog&)> give;
    // What the save dialog is answered with ("" cancels); unused otherwise.
    std::string saveAs;
    double slope;
    bool modified;
  };
  const std::string look = writeLook("graded.kvl", 1.875);
  const std::vector<Answer> answers = {
      {"Cancel", [](LMR::DiscardChangesDialog& d) { d.reject(); }, "", 1.2, true},
      // A save given up keeps the look that was not saved.
      {"Save, cancelled", [](LMR::DiscardChangesDialog& d) { d.accept(); }, "", 1.2, true},
      {"Save", [](LMR::DiscardChangesDialog& d) { d.accept(); }, library->file("kept.kvl"), 1.875, false},
      {"Don't Save", [](LMR::DiscardChangesDialog& d) { d.dontSave(); }, "", 1.875, false},
  };
  for (const Answer& answer : answers) {
    window->getLookCommands()->resetAllSlot();
    editSlope(1.2);
    window->getLookCommands()->openLookFile(look);
    ASSERT_TRUE(dialogShown()) << answer.name;
    EXPECT_EQ(dialog().getMessage(), "The current look contains unsaved changes.\nDo you want to save the changed look parameters?");
    if (std::string(answer.name).rfind("Save", 0) == 0) answerFileDialog(answer.saveAs);
    answer.give(dialog());
    EXPECT_EQ(slopeRed(), answer.slope) << answer.name;
    EXPECT_EQ(window->getLookModel()->isModified(), answer.modified) << answer.name;
    EXPECT_TRUE(item("mMenuItemSaveLook")->isEnabled()) << answer.name;
    if (answer.slope == 1.875) {
      EXPECT_EQ(window->getLookFileName(), look) << answer.name;
    }
  }
  EXPECT_TRUE(fs::exists(library->file("kept.kvl")));
}

TEST_F(MainWindowCommandsTest, NewLookResetsAtOnceOrAfterYes) {
  const std::string look = writeLook("base.kvl", 1.625);
  window->getLookCommands()->openLookFile(look);
  ASSERT_EQ(slopeRed(), 1.625);
  EXPECT_EQ(window->getLookFileName(), look);

  // Unchanged: at once, untitled, in the target of the preferences.
  application->getSettings()->setString("ColorSpace.TargetColorSpace", "P3-D65");
  choose("mMenuItemNewLook");
  EXPECT_EQ(slopeRed(), 1.0);
  EXPECT_EQ(window->getLookFileName(), "");
  EXPECT_EQ(window->getLookModel()->getTargetColorSpaceName(), "P3-D65");
  EXPECT_FALSE(window->getLookModel()->isModified());

  editSlope(1.3);
  choose("mMenuItemNewLook");
  window->getMessageBox()->onSecondButton();
  application->runPasses(3);
  EXPECT_EQ(slopeRed(), 1.3) << "\" No\" keeps the look";

  // "Yes" starts the new look in the target the preferences give now: a
  // fresh look, nothing of it unsaved.
  application->getSettings()->setString("ColorSpace.TargetColorSpace", "P3-DCI");
  choose("mMenuItemNewLook");
  window->getMessageBox()->onFirstButton();
  EXPECT_TRUE(pumpUntil([&] { return slopeRed() == 1.0 && !window->getLookModel()->isModified(); }));
  EXPECT_EQ(window->getLookModel()->getTargetColorSpaceName(), "P3-DCI");
  application->runPasses(1);
  EXPECT_NE(window->getTitle().back(), '*');
}

// An HDR target brings its built-in look, untitled: Save asks for a name
// instead of writing over the helper file.
TEST_F(MainWindowCommandsTest, AnHdrTargetBringsItsBuiltInLookUntitled) {
  const std::string builtIn = LMR::helperFilePath(Platform::executablePath()) + "KOVA2100HLG1K200.kvl";
  ASSERT_TRUE(fs::exists(builtIn));
  const auto written = fs::last_write_time(builtIn);
  application->getSettings()->setString("ColorSpace.TargetColorSpace", "Rec. 2100/HLG");
  choose("mMenuItemNewLook");
  EXPECT_EQ(window->getMessageBox(), nullptr);
  EXPECT_EQ(window->getLookModel()->getTargetColorSpaceName(), "Rec. 2100/HLG");
  EXPECT_TRUE(window->getViewerInfoOverlay()->getHdrWarning());
  EXPECT_EQ(window->getLookFileName(), "");
  EXPECT_FALSE(window->getLookModel()->isModified());

  editSlope(1.5);
  answerFileDialog("");
  pressKeys("ctrl+s");
  EXPECT_TRUE(pumpUntil([&] { return choosersAnswered == 1; }));
  EXPECT_EQ(fs::last_write_time(builtIn), written);
}

// New Look over unsaved changes with an HDR target asks twice: whether to
// leave the look (the question) and what becomes of its changes (opening
// the HDR look). The HDR warning shows exactly while the look on screen is
// one of an HDR target, whatever the answers.
TEST_F(MainWindowCommandsTest, TheHdrWarningFollowsTheAnswersOfNewLook) {
  struct Answers {
    const char* name;
    bool dontSave;
    bool yes;
    const char* target;
  };
  const Answers rows[] = {
      {"Cancel, No", false, false, "Rec. 709"},
      {"Cancel, Yes", false, true, "Rec. 2100/HLG"},
      {"Don't Save, No", true, false, "Rec. 2100/HLG"},
  };
  Gui::Settings& settings = *application->getSettings();
  for (const Answers& row : rows) {
    SCOPED_TRACE(row.name);
    settings.setString("ColorSpace.TargetColorSpace", "Rec. 709");
    window->getLookModel()->setModified(false);
    choose("mMenuItemNewLook");
    ASSERT_FALSE(window->getViewerInfoOverlay()->getHdrWarning());
    editSlope(1.3);
    settings.setString("ColorSpace.TargetColorSpace", "Rec. 2100/HLG");
    choose("mMenuItemNewLook");
    ASSERT_TRUE(dialogShown());
    Gui::GuiMessageBox* box = window->getMessageBox();
    ASSERT_NE(box, nullptr);
    if (row.dontSave) {
      dialog().dontSave();
    } else {
      dialog().reject();
    }
    if (row.yes) {
      box->onFirstButton();
    } else {
      box->onSecondButton();
    }
    EXPECT_TRUE(pumpUntil([&] { return window->getLookModel()->getTargetColorSpaceName() == row.target; }));
    application->runPasses(3);
    EXPECT_EQ(window->getViewerInfoOverlay()->getHdrWarning(), std::string(row.target) != "Rec. 709");
  }
}

// Looks of the helper folder load untitled, so Save asks for a name instead
// of writing over them.
TEST_F(MainWindowCommandsTest, HelperFolderLooksLoadUntitled) {
  const std::string helpers = LMR::helperFilePath(Platform::executablePath());
  const std::string builtIn = helpers + "lumora-test-" + std::to_string(getpid()) + ".kvl";
  fs::copy_file(writeLook("demo.kvl", 1.375), builtIn, fs::copy_options::overwrite_existing);
  window->getLookCommands()->openLookFile(builtIn);
  const auto written = fs::last_write_time(builtIn);
  EXPECT_EQ(slopeRed(), 1.375);
  EXPECT_EQ(window->getLookFileName(), "");
  editSlope(1.5);
  answerFileDialog("");
  window->getMainMenu()->saveLook();
  EXPECT_EQ(choosersAnswered, 1);
  EXPECT_EQ(fs::last_write_time(builtIn), written);
  fs::remove(builtIn);
}

TEST_F(MainWindowCommandsTest, ResetLookGoesBackToItsSource) {
  const std::string look = writeLook("source.kvl", 1.625);
  window->getLookCommands()->openLookFile(look);
  editSlope(1.1);
  choose("mMenuItemResetLook");
  window->getMessageBox()->onFirstButton();
  EXPECT_TRUE(pumpUntil([&] { return slopeRed() == 1.625; }));
  EXPECT_FALSE(window->getLookModel()->isModified());

  window->getLookCommands()->resetAllSlot();
  editSlope(1.1);
  window->getLookModel()->setModified(false);
  choose("mMenuItemResetLook");
  EXPECT_EQ(slopeRed(), 1.0);
}

// The close question's Save closes only once the look is in a file.
TEST_F(MainWindowCommandsTest, SaveOnCloseClosesOnlyAfterASave) {
  editSlope(1.35);
  window->close();
  ASSERT_TRUE(dialogShown());
  answerFileDialog("");
  dialog().accept();
  EXPECT_FALSE(application->isQuitRequested());
  EXPECT_TRUE(window->getLookModel()->isModified());
  EXPECT_TRUE(item("mMenuItemExit")->isEnabled());

  window->close();
  ASSERT_TRUE(dialogShown());
  answerFileDialog(library->file("closing.kvl"));
  dialog().accept();
  EXPECT_TRUE(application->isQuitRequested());
  EXPECT_TRUE(fs::exists(library->file("closing.kvl")));
}

TEST_F(MainWindowCommandsTest, ThePictraImageUnlocksEditingAndAsksOnTheWayBack) {
  const std::string burnedIn = library->file("burned-in.dpx");
  AppTest::DpxFixture fixture;
  fixture.chunks = {{"KOVA.KORINMETADATA", AppTest::snapshotRecord("REC-709")}};
  AppTest::writeDpx(burnedIn, fixture);
  window->openCommandLineFile({burnedIn});
  ASSERT_TRUE(pumpUntil([&] { return !window->getClipState()->isClipLookEditable(); }));
  menu().setMenuItemEnabled("mMenuItemShowPictra", true);
  choose("mMenuItemShowPictra");
  EXPECT_TRUE(window->getViewer()->isPictraShown());
  EXPECT_TRUE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
  EXPECT_FALSE(window->getViewer()->isNacreMode());

  editSlope(1.25);
  choose("mMenuItemShowPictra");
  ASSERT_TRUE(dialogShown());
  dialog().reject();
  EXPECT_TRUE(window->getViewer()->isPictraShown());
  EXPECT_EQ(item("mMenuItemShowPictra")->getLabel()->getText(), "Show Selected Clip");

  choose("mMenuItemShowPictra");
  ASSERT_TRUE(dialogShown());
  dialog().dontSave();
  EXPECT_FALSE(window->getViewer()->isPictraShown());
  EXPECT_EQ(slopeRed(), 1.0);
  EXPECT_FALSE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
  EXPECT_TRUE(window->getViewer()->isNacreMode());
  EXPECT_FALSE(item("mMenuItemOpen")->isEnabled());
}

std::map<std::string, std::string> parseLook(const std::string& path) {
  std::string text;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     LUMORA_SOURCE_DIR "/tests/colorcore/data/kvl_tool.py", "parse", path},
                                    &text),
            0);
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

double storedValue(const std::map<std::string, std::string>& fields, unsigned id) {
  std::istringstream ids(fields.at("ids"));
  std::istringstream values(fields.at("values"));
  std::string idText;
  std::string valueText;
  while (std::getline(ids, idText, ',') && std::getline(values, valueText, ',')) {
    if (std::stoul(idText) == id) return std::stod(valueText);
  }
  return -1;
}

// A DPX frame graded, saved, read back by the independent reader, reopened
// and undone.
// A clip with a burned-in look keeps the look editor off whatever a step of
// the history brings back: the step shows that look in the library, but
// lifts no lock of the clip's.
TEST_F(MainWindowCommandsTest, AHistoryStepKeepsABurnedInClipLocked) {
  window->applyLookFile(writeLook("graded.kvl", 1.3));
  const std::string burnedIn = library->file("burned-in.dpx");
  AppTest::DpxFixture fixture;
  fixture.chunks = {{"KOVA.KORINMETADATA", AppTest::snapshotRecord("REC-709")}};
  AppTest::writeDpx(burnedIn, fixture);
  window->openCommandLineFile({burnedIn});
  ASSERT_TRUE(pumpUntil([&] { return !window->getClipState()->isClipLookEditable(); }));
  ASSERT_FALSE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
  for (const char* step : {"mMenuItemToggle", "mMenuItemUndo", "mMenuItemToggle"}) {
    SCOPED_TRACE(step);
    choose(step);
    EXPECT_FALSE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
  }
}

TEST_F(MainWindowCommandsTest, AGradedFrameIsSavedReopenedAndUndone) {
  const std::string frame = library->file("frame.dpx");
  AppTest::DpxFixture fixture;
  fixture.chunks = {{"KOVA.KORINMETADATA", AppTest::snapshotRecord("NACRE")}};
  AppTest::writeDpx(frame, fixture);
  openStill(frame);
  ASSERT_TRUE(window->getPlaybackThread()->isNacreEncoded(frame));
  editSlope(1.5);
  window->getLookModel()->setSaturation(0.75);
  window->lookEditFinished("saturation");

  const std::string path = library->file("graded.kvl");
  answerFileDialog(path);
  choose("mMenuItemSaveLookAs");
  ASSERT_TRUE(fs::exists(path));
  const auto fields = parseLook(path);
  EXPECT_EQ(fields.at("crc_ok"), "1");
  EXPECT_NEAR(storedValue(fields, LMR::LookSnapshot::kParameterIds[0]), 1.5, 1e-6);
  EXPECT_NEAR(storedValue(fields, LMR::LookSnapshot::kParameterIds[9]), 0.75, 1e-6);

  choose("mMenuItemNewLook");
  ASSERT_EQ(slopeRed(), 1.0);
  window->getLookCommands()->openLookFile(path);
  EXPECT_EQ(slopeRed(), 1.5);
  editSlope(1.75);
  choose("mMenuItemUndo");
  EXPECT_EQ(slopeRed(), 1.5);
  std::string title = window->getLookFileName();
  EXPECT_EQ(title, path);
}

// The display-mode buttons and the viewer agree: a frame opened while NACRE
// is pressed comes in the look display, look menus and all; the reference
// image keeps the pressed mode, there and on the way back; a clip with a
// burned-in look locks the buttons, and the reference image frees them.
TEST_F(MainWindowCommandsTest, TheDisplayModeButtonsAndTheViewerAgree) {
  AppTest::DpxFixture fixture;
  fixture.chunks = {{"KOVA.KORINMETADATA", AppTest::snapshotRecord("NACRE")}};
  const std::string first = library->file("first.dpx");
  const std::string second = library->file("second.dpx");
  AppTest::writeDpx(first, fixture);
  AppTest::writeDpx(second, fixture);
  fixture.chunks = {{"KOVA.KORINMETADATA", AppTest::snapshotRecord("REC-709")}};
  const std::string burnedIn = library->file("burned-in.dpx");
  AppTest::writeDpx(burnedIn, fixture);
  openStill(first);
  LMR::ViewerToolbar& toolbar = *window->getViewerToolbar();
  LMR::Viewer& viewer = *window->getViewer();
  Gui::Button& nacre = *toolbar.getNacreButton();
  Gui::Button& look = *toolbar.getLookButton();
  nacre.clicked(nacre);
  ASSERT_TRUE(viewer.isNacreMode());
  ASSERT_FALSE(item("mMenuItemResetLook")->isEnabled());

  window->openCommandLineFile({second});
  ASSERT_TRUE(pumpUntil([&] { return window->getClipState()->getCurrentClipPath() == second; }));
  EXPECT_TRUE(pumpUntil([&] { return look.isChecked(); }));
  EXPECT_FALSE(nacre.isChecked());
  EXPECT_TRUE(toolbar.isLookActive());
  EXPECT_FALSE(viewer.isNacreMode());
  EXPECT_TRUE(item("mMenuItemResetLook")->isEnabled());

  nacre.clicked(nacre);
  menu().setMenuItemEnabled("mMenuItemShowPictra", true);
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "reference image" : "back to the frame");
    choose("mMenuItemShowPictra");
    ASSERT_EQ(viewer.isPictraShown(), shown);
    EXPECT_TRUE(nacre.isChecked());
    EXPECT_TRUE(viewer.isNacreMode());
    EXPECT_FALSE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
  }

  window->openCommandLineFile({burnedIn});
  ASSERT_TRUE(pumpUntil([&] { return !window->getClipState()->isClipLookEditable(); }));
  EXPECT_TRUE(look.isChecked());
  EXPECT_FALSE(nacre.isChecked());
  EXPECT_TRUE(viewer.isNacreMode());
  for (Gui::Button* button : {&nacre, &look, toolbar.getVideoButton()}) EXPECT_FALSE(button->isEnabled());
  menu().setMenuItemEnabled("mMenuItemShowPictra", true);
  choose("mMenuItemShowPictra");
  ASSERT_TRUE(viewer.isPictraShown());
  EXPECT_FALSE(viewer.isNacreMode());
  for (Gui::Button* button : {&nacre, &look, toolbar.getVideoButton()}) EXPECT_TRUE(button->isEnabled());
}

// A user LUT loaded on the 3D LUT page is a step of the look history:
// Step Backwards from the keyboard takes it back, Step Forwards brings it
// again.
TEST_F(MainWindowCommandsTest, AUserLutLoadIsUndoneFromTheKeyboard) {
  const std::string cube = home->file("warm.cube");
  AppTest::writeWarmCube(cube);
  LMR::LookModel& model = *window->getLookModel();
  LMR::Custom3dLutTab& page = window->getLookPanel()->getLut3dTab().getCustom3dLutTab();
  page.getFileField().mPathChanged(page.getFileField(), cube);
  ASSERT_TRUE(model.isUserLutEnabled());
  pressKeys("ctrl+shift+z");
  ASSERT_TRUE(pumpUntil([&] { return !model.isUserLutEnabled(); }));
  EXPECT_FALSE(model.getCameraImageCore()->hasUser3DLut());
  pressKeys("ctrl+y");
  ASSERT_TRUE(pumpUntil([&] { return model.isUserLutEnabled(); }));
  EXPECT_EQ(model.getUserLutName(), "warm.cube");
  EXPECT_TRUE(model.getCameraImageCore()->hasUser3DLut());
}

// A chooser asked for no folder opens where its kind was last answered,
// kept in the settings; the first time, and for another kind, at home.
TEST_F(MainWindowCommandsTest, ChoosersOpenWhereTheirKindWasLastAnswered) {
  fs::create_directories(home->file("exports"));
  const std::string cdl = home->file("exports/first.cdl");
  answerFileDialog(cdl);
  choose("mMenuItemExportCdl");
  EXPECT_EQ(chooserFolder, home->path());
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(cdl); }));

  answerFileDialog("");
  choose("mMenuItemExportCdl");
  EXPECT_EQ(chooserFolder, home->file("exports"));
  EXPECT_EQ(application->getSettings()->getString(Gui::FileDialog::lastFolderKey("Save CDL parameters as..."), ""),
            home->file("exports"));

  answerFileDialog("");
  choose("mMenuItemOpen");
  EXPECT_EQ(chooserFolder, home->path());
  EXPECT_EQ(choosersAnswered, 3);
}

}  // namespace

}  // namespace MainWindowCommandsTests
