#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MainWindowFixture.h"
#include "app/dialogs/ExportLutDialog.h"
#include "app/dialogs/InvalidPathDialog.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/look/HdrLookFiles.h"
#include "app/look/HelperFiles.h"
#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/Settings.h"
#include "guicomponents/InfoOverlay.h"
#include "platform/ExecutablePath.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace MainWindowPreferencesTests {

namespace {

const char* const kHdrText =
    "You are now working in a HDR color space.\n Keep in mind that your display might not be able \n to reproduce "
    "all colors necessary.\n";

class MainWindowPreferencesTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window->initGui();
  }

  Gui::Settings& settings() { return *application->getSettings(); }
  LMR::LookModel& model() { return *window->getLookModel(); }

  std::string saveLook(const std::string& name, const std::function<void(LMR::LookModel&)>& edit) {
    LMR::LookModel look;
    edit(look);
    const std::string path = home->file(name);
    look.saveLookFile(path);
    return path;
  }
  // The texts of the message overlays on show, first overlay first.
  std::vector<std::string> overlayTexts() {
    std::vector<std::string> texts;
    for (GuiComponents::InfoOverlay* overlay :
         {window->getViewerMessages()->getOverlayA(), window->getViewerMessages()->getOverlayB()}) {
      if (overlay->isVisible()) texts.push_back(overlay->getText());
    }
    return texts;
  }
  std::string messageText() {
    Gui::GuiMessageBox* box = window->getMessageBox();
    return box ? box->getTextLabel()->getText() : std::string();
  }
};

}  // namespace

// The built-in looks of the HDR targets come from the helper folder, are
// valid look files for an independent reader and carry their target; any
// other name, spelt even slightly differently, has no built-in look.
TEST(HdrLookFiles, BuiltInLooksAreFoundByTheirTargetOnly) {
  const std::string helpers = LMR::helperFilePath(Platform::executablePath());
  struct Case {
    const char* target;
    const char* file;
  };
  const Case found[] = {{"Rec. 2100/PQ", "KOVA2100PQ1K200.kvl"}, {"Rec. 2100/HLG", "KOVA2100HLG1K200.kvl"}};
  for (const Case& c : found) {
    SCOPED_TRACE(c.target);
    const std::string path = LMR::hdrLookFilePath(Platform::executablePath(), c.target);
    EXPECT_EQ(path, helpers + c.file);
    std::string parsed;
    ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                       LUMORA_SOURCE_DIR "/tests/colorcore/data/kvl_tool.py", "parse", path},
                                      &parsed),
              0);
    EXPECT_NE(parsed.find("crc_ok=1\n"), std::string::npos);
    EXPECT_NE(parsed.find("layout_ok=1\n"), std::string::npos);
    LMR::LookModel look;
    look.loadLookFile(path);
    EXPECT_EQ(look.getTargetColorSpaceName(), c.target);
    EXPECT_TRUE(look.hasDefaultCdl());
    EXPECT_TRUE(look.hasDefaultVideoParameters());
  }
  for (const char* other : {"Rec. 709", "Rec. 2100/PQ ", "rec. 2100/hlg", ""}) {
    SCOPED_TRACE(other);
    try {
      LMR::hdrLookFilePath(Platform::executablePath(), other);
      ADD_FAILURE() << "no error";
    } catch (const ErrorValue& error) {
      EXPECT_EQ(error.message, "Unknown Hdr Path");
    }
  }
}

// 'a' turns "1x1" into "5x5" and everything else into "1x1", in the
// settings and in the viewer.
TEST_F(MainWindowPreferencesTest, PixelPickerAreaCycles) {
  struct Case {
    const char* stored;
    const char* next;
  };
  const Case cases[] = {{nullptr, "5x5"}, {"1x1", "5x5"}, {"5x5", "1x1"}, {"3x3", "1x1"}, {"1X1", "1x1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "unset");
    // The unset case comes first, while the settings are fresh.
    if (c.stored) settings().setString("PixelPicker.Type", c.stored);
    window->cyclePixelPickerArea();
    EXPECT_EQ(settings().getString("PixelPicker.Type", ""), c.next);
    EXPECT_EQ(window->getViewer()->getPixelPickerType(), c.next);
  }
}

// The calibration LUT is on exactly when the profile was usable and colour
// management is active; an unusable profile clears both stored values.
TEST_F(MainWindowPreferencesTest, ColorManagementFollowsTheProfileResult) {
  struct Case {
    bool activated;
    bool usable;
    bool calibrationOn;
    bool activatedAfter;
    const char* fileAfter;
  };
  const Case cases[] = {
      {true, true, true, true, "/profiles/display.icc"},
      {false, true, false, false, "/profiles/display.icc"},
      {true, false, false, false, ""},
      {false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.activated) + std::to_string(c.usable));
    settings().setBool("ColorManagement.Activated", c.activated);
    settings().setString("ColorManagement.File", "/profiles/display.icc");
    window->getViewer()->setCalibrationLutEnabled(!c.calibrationOn);
    model().colorManagementChanged(c.usable);
    EXPECT_EQ(window->getViewer()->isCalibrationLutEnabled(), c.calibrationOn);
    EXPECT_EQ(settings().getBool("ColorManagement.Activated", true), c.activatedAfter);
    EXPECT_EQ(settings().getString("ColorManagement.File", "unset"), c.fileAfter);
  }
}

// With real profiles: a usable one switches the calibration on; an
// unreadable one while colour management is active says so once and
// forgets the profile, and the next check finds it inactive and says nothing.
TEST_F(MainWindowPreferencesTest, AnUnusableProfileSwitchesColorManagementOffOnce) {
  settings().setBool("ColorManagement.Activated", true);
  settings().setString("ColorManagement.File", "/usr/share/color/icc/sRGB.icc");
  window->getViewerMessages()->hide();
  window->preferencesChangedSlot();
  EXPECT_TRUE(window->getViewer()->isCalibrationLutEnabled());
  EXPECT_TRUE(settings().getBool("ColorManagement.Activated", false));
  EXPECT_TRUE(overlayTexts().empty());

  settings().setString("ColorManagement.File", home->file("missing.icc"));
  window->preferencesChangedSlot();
  EXPECT_FALSE(window->getViewer()->isCalibrationLutEnabled());
  EXPECT_FALSE(settings().getBool("ColorManagement.Activated", true));
  EXPECT_EQ(settings().getString("ColorManagement.File", "unset"), "");
  EXPECT_EQ(overlayTexts(), std::vector<std::string>{"ICC-File is not valid. Colormanagement is deactivated! "});

  window->getViewerMessages()->hide();
  window->preferencesChangedSlot();
  EXPECT_FALSE(window->getViewer()->isCalibrationLutEnabled());
  EXPECT_TRUE(overlayTexts().empty());
}

// Confirmed preferences with a folder that is not one open the invalid-path
// dialog with the menus off; "Ignore" only gives the menus back, "Correct"
// opens the preferences too. Valid folders open nothing; the pixel picker
// type reaches the viewer either way.
TEST_F(MainWindowPreferencesTest, ConfirmedPreferencesCheckTheBrowserFolders) {
  TestSupport::TemporaryFolder folders("lumora-prefs-folders");
  const std::string valid = folders.path();
  const std::string plainFile = folders.file("plain.txt");
  TestSupport::writeFile(plainFile, "x");
  struct Case {
    std::string look;
    std::string home;
    bool invalid;
  };
  const Case cases[] = {
      {"", valid, true},
      {valid, folders.file("missing"), true},
      {plainFile, valid, true},
      {valid, valid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look + " | " + c.home);
    settings().setString("FileBrowser.LookDirectory", c.look);
    settings().setString("FileBrowser.HomeDirectory", c.home);
    settings().setString("PixelPicker.Type", "5x5");
    LMR::InvalidPathDialog* before = window->getInvalidPathDialog();
    window->getDialogs()->getPreferencesDialog()->preferencesChanged();
    EXPECT_EQ(window->getViewer()->getPixelPickerType(), "5x5");
    LMR::InvalidPathDialog* dialog = window->getInvalidPathDialog();
    if (!c.invalid) {
      EXPECT_EQ(dialog, before);
      EXPECT_TRUE(window->getMainMenu()->getItemsEnabled());
      continue;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog, before);
    EXPECT_EQ(dialog->getMessage(), "Invalid Filepaths in Preferences \n\nPlease check  ");
    EXPECT_FALSE(window->getMainMenu()->getItemsEnabled());
    dialog->ignore();
    EXPECT_TRUE(window->getMainMenu()->getItemsEnabled());
    EXPECT_FALSE(window->getDialogs()->getPreferencesDialog()->isVisible());
  }
  settings().setString("FileBrowser.LookDirectory", "");
  window->getDialogs()->getPreferencesDialog()->preferencesChanged();
  window->getInvalidPathDialog()->correct();
  EXPECT_TRUE(window->getMainMenu()->getItemsEnabled());
  EXPECT_TRUE(window->getDialogs()->getPreferencesDialog()->isVisible());
}

// A look file becomes the current look with its name in the menu; an HDR
// target adds the HDR text to the look warning once and switches the
// viewer's HDR warning on, and a Rec. 709 look afterwards switches it off.
TEST_F(MainWindowPreferencesTest, AppliedLookFilesBringTheirTargetColorSpace) {
  const std::string pq = saveLook("pq.kvl", [](LMR::LookModel& m) {
    m.setTargetColorSpace("Rec. 2100/PQ");
    m.setSlope({1.1, 1.0, 0.9});
  });
  const std::string rec709 = saveLook("709.kvl", [](LMR::LookModel& m) { m.setKnee(0.3); });

  // The export dialog, once made, follows the loaded look's target.
  window->showExportLut();
  window->getExportLutDialog()->setVisible(false);
  model().appendLookWarning("old warning");
  window->applyLookFile(pq);
  EXPECT_EQ(window->getExportLutDialog()->getTargetColorSpace(), "Rec. 2100/PQ");
  EXPECT_EQ(model().getTargetColorSpaceName(), "Rec. 2100/PQ");
  EXPECT_EQ(model().getLookWarning(), kHdrText);
  EXPECT_TRUE(window->getViewerInfoOverlay()->getHdrWarning());
  EXPECT_EQ(window->getMainMenu()->getLookFileName(), pq);
  EXPECT_FALSE(model().isModified());
  EXPECT_EQ(overlayTexts(), std::vector<std::string>{"HDR color space loaded. Display is not HDR compatible."});

  window->getViewerMessages()->hide();
  window->applyLookFile(rec709);
  EXPECT_TRUE(overlayTexts().empty());
  EXPECT_EQ(model().getTargetColorSpaceName(), "Rec. 709");
  EXPECT_EQ(model().getLookWarning(), "");
  EXPECT_FALSE(window->getViewerInfoOverlay()->getHdrWarning());
  EXPECT_EQ(window->getMainMenu()->getLookFileName(), rec709);
  EXPECT_EQ(window->getExportLutDialog()->getTargetColorSpace(), "Rec. 709");
  double knee = 0;
  model().getKnee(knee);
  EXPECT_FLOAT_EQ(knee, 0.3);
}

// A look that cannot be read is named in the message box and the current
// look, its name and the HDR warning stay as they were.
TEST_F(MainWindowPreferencesTest, ALookThatCannotBeLoadedIsReportedAndChangesNothing) {
  const std::string good = saveLook("good.kvl", [](LMR::LookModel& m) { m.setSaturation(0.7); });
  window->applyLookFile(good);
  const std::string truncated = home->file("truncated.kvl");
  TestSupport::writeFile(truncated, TestSupport::readFile(good).substr(0, 600));
  const std::string missing = home->file("missing.kvl");
  const std::pair<std::string, std::string> cases[] = {
      {missing, "Could not open the file " + missing + ": No such file or directory"},
      {truncated, "The look file " + truncated + " was refused: Illegal size of look file!"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    window->applyLookFile(path);
    EXPECT_EQ(messageText(), "Failed open file '" + path + "'.\n" + reason);
    EXPECT_EQ(window->getMainMenu()->getLookFileName(), good);
  }
}

// The look model's request for the built-in HDR look loads it untitled;
// while a demo look is selected the menu's look name stays as it was.
TEST_F(MainWindowPreferencesTest, HdrLookRequestsLoadTheBuiltInLook) {
  const std::string named = saveLook("named.kvl", [](LMR::LookModel& m) { m.setSlope({1.2, 1.2, 1.2}); });
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "editable");
    window->applyLookFile(named);
    window->setLookLocked(locked);
    model().setTargetColorSpace("Rec. 2100/HLG");
    model().resetVideoLook(true);
    EXPECT_TRUE(model().hasDefaultCdl());
    EXPECT_EQ(model().getTargetColorSpaceName(), "Rec. 2100/HLG");
    EXPECT_EQ(model().getLookWarning(), kHdrText);
    EXPECT_TRUE(window->getViewerInfoOverlay()->getHdrWarning());
    EXPECT_EQ(window->getMainMenu()->getLookFileName(), locked ? named : "");
    EXPECT_EQ(messageText(), "");
  }
}

// The check of a user LUT: monotone grey axis and both ends within 65 codes.
TEST_F(MainWindowPreferencesTest, UserLutPropertiesAreCheckedAlongTheGreyAxis) {
  struct Change {
    int point;
    int channel;
    int value;
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    bool bad;
    std::string findings;
  };
  const int last = LMR::LookModel::kLutSize - 1;
  const Case cases[] = {
      {"identity", {}, false, ""},
      {"ends at the tolerance", {{0, 0, 65}, {last, 2, 65470}}, false, ""},
      {"black and white off",
       {{0, 0, 70}, {last, 1, 65400}},
       true,
       "The red value at black (0,0,0), is 70.\nThe green value at max. white (65535,65535,65535) is 65400.\n"},
      {"falling blue", {{10, 2, 1000}}, true, "The blue channel is not monotone along the gray axis.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LMR::LookModel::Lut3d lut;
    lut.resize(LMR::LookModel::kLutSize);
    const int n = lut.m_size;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
          RgbTriple<int>& entry = lut.m_data[(static_cast<size_t>(i) * n + j) * n + k];
          entry = {i * 65535 / last, j * 65535 / last, k * 65535 / last};
        }
      }
    }
    for (const Change& change : c.changes) {
      RgbTriple<int>& entry = lut.m_data[static_cast<size_t>(change.point) * (n * n + n + 1)];
      (change.channel == 0 ? entry.r : change.channel == 1 ? entry.g : entry.b) = change.value;
    }
    // The check reads the model's table as it stands, however it got there.
    const_cast<LMR::LookModel::Lut3d&>(model().getLut3d()) = lut;
    model().clearLookWarning();
    model().setBadLut(!c.bad);
    window->checkUserLutProperties();
    EXPECT_EQ(model().hasBadLut(), c.bad);
    EXPECT_EQ(model().getLookWarning(), c.findings);
  }
}

}  // namespace MainWindowPreferencesTests
