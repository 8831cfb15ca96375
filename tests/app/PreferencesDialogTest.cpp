/*
 * Drives the preferences dialog from stored settings through its two pages and back to the
 * settings file. Most tests put values into the settings, show the dialog, which loads them, edit
 * the widgets and then confirm or cancel. The outcome is read from the widgets, from the settings
 * in memory, from the saved XML through xmllint, and from a log of what the hub and the dialog
 * announce. The last two tests leave the shared fixture: one goes through the main window's own
 * dialogs, the other sends real mouse and keyboard input with xdotool.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "MainWindowFixture.h"
#include "ViewerFixture.h"
#include "app/dialogs/ColorSpaceTab.h"
#include "app/dialogs/FileAndLookBrowserTab.h"
#include "app/dialogs/InvalidPathDialog.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "base/ErrorValue.h"
#include "gui/Application.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/Dropdown.h"
#include "gui/DropdownList.h"
#include "gui/FileLocator.h"
#include "gui/Group.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/Resource.h"
#include "gui/Settings.h"
#include "gui/Tab.h"
#include "gui/TextField.h"
#include "gui/TreeItem.h"
#include "gui/Window.h"
#include "gui/Xy.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace PreferencesDialogTests {

namespace {

// The keys that a confirmed dialog has to leave in the settings file, even when nothing was
// edited.
const std::vector<std::string> kKeys = {"FileBrowser.HomeDirectory", "FileBrowser.LookDirectory",
                                        "ViewerSnapshots.Type",      "PixelPicker.Type",
                                        "ColorSpace.TargetColorSpace", "ColorManagement.Activated",
                                        "ColorManagement.File"};

// A key of the settings file as an independent XML reader sees it; "<none>"
// when the element is missing.
std::string storedValue(const std::string& file, const std::string& key) {
  // The dots of a key are levels of nesting in the file: "PixelPicker.Type" is looked up as
  // /Settings/PixelPicker/Type.
  std::string xpath = "/Settings/" + key;
  for (char& c : xpath)
    if (c == '.') c = '/';
  std::string output;
  // Existence is asked first because XPath's string() yields empty text for a missing element as
  // well as for an empty one. Without this query a key stored as "" could not be told from one
  // never written. The prefix test accepts the line end that follows "true".
  if (TestSupport::runProgram({"xmllint", "--xpath", "boolean(" + xpath + ")", file}, &output) != 0 ||
      output.rfind("true", 0) != 0)
    return "<none>";
  output.clear();
  TestSupport::runProgram({"xmllint", "--xpath", "string(" + xpath + ")", file}, &output);
  // One line end is dropped and no more, so other trailing white space in a stored value still
  // shows in a comparison.
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// What the hub and the dialog announce, in order.
struct Announcements {
  // Declared before the connections, whose slots write to it. Members are destroyed in reverse
  // order, so both connections are cut before the log goes away.
  std::vector<std::string> log;
  boost::signals2::scoped_connection hub;
  boost::signals2::scoped_connection dialog;

  // Recording starts here, so a test creates this object just before the actions whose
  // announcements it wants to compare.
  explicit Announcements(LMR::PreferencesDialog& preferences) {
    hub = LMR::Notifications::Hub::instance().connect(
        [this](boost::shared_ptr<LMR::Notifications::Notification> notification) {
          // Notifications of other types are logged as well, so that an unexpected one breaks the
          // exact comparison of the log instead of passing unnoticed.
          log.push_back(dynamic_cast<LMR::PreferencesChanged*>(notification.get()) ? "hub:PreferencesChanged"
                                                                                     : "hub:other");
        });
    dialog = preferences.preferencesChanged.connect([this] { log.push_back("preferencesChanged"); });
  }
};

class PreferencesDialogTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A skip in the base SetUp returns from that function alone. Without this check the lines
    // below would go on to use a window that may not have been set up.
    if (IsSkipped()) return;
    // The user's own profile folder lies below the test's HOME.
    unsetenv("XDG_DATA_HOME");
    window->resize(1400, 800);
    window->getResource()->load(window.get());
    // Borrowed from the application and not owned by the test.
    settings = application->getSettings();
    dialog = std::make_unique<LMR::PreferencesDialog>(window.get());
    // The dialog merely emits the text of an error. This connection turns it into the window's
    // message box, which the test of a failed save looks at.
    dialog->messageBoxRequested.connect([this](const std::string& text) { window->showErrorMessage(text); });
    // Each test starts from a hidden dialog, because stored values are loaded on the change to
    // visible. Values set after this point are therefore the ones a test sees.
    dialog->setVisible(false);
  }

  void TearDown() override {
    // The dialog was built on the window, so it goes before the base fixture is torn down.
    dialog.reset();
    MainWindowFixture::TearDown();
  }

  LMR::FileAndLookBrowserTab& browser() { return *dialog->getBrowserTab(); }
  LMR::ColorSpaceTab& colour() { return *dialog->getColorSpaceTab(); }

  Gui::Settings* settings = nullptr;
  std::unique_ptr<LMR::PreferencesDialog> dialog;
};

TEST_F(PreferencesDialogTest, AnEmptyStoreShowsTheDefaults) {
  // Without a profile folder, with the user's one, and with the user's one
  // named through XDG_DATA_HOME.
  const std::string systemFolder = std::filesystem::is_directory("/usr/share/color/icc") ? "/usr/share/color/icc" : "";
  const std::string userFolder = home->file(".local/share/icc");
  TestSupport::TemporaryFolder dataHome("lumora-data-home");
  std::filesystem::create_directories(dataHome.file("icc"));
  struct Case {
    const char* name;
    std::string xdgDataHome;
    bool makeUserFolder;
    // The path the profile locator is expected to show. Empty means that no profile folder is
    // found.
    std::string profilePath;
  };
  // The order matters. The first case needs the user folder to be absent, the second creates it,
  // and it still exists in the third, which thereby shows that XDG_DATA_HOME is followed even
  // though the folder below HOME is there.
  const std::vector<Case> cases = {
      {"no user folder", "", false, systemFolder},
      {"user folder", "", true, userFolder},
      {"XDG_DATA_HOME", dataHome.path(), false, dataHome.file("icc")},
  };
  for (const Case& c : cases) {
    if (c.xdgDataHome.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", c.xdgDataHome.c_str(), 1);
    }
    if (c.makeUserFolder) std::filesystem::create_directories(userFolder);
    // A new dialog for each case, so that no path or drop-down choice from the case before can be
    // mistaken for a default.
    LMR::PreferencesDialog fresh(window.get());
    fresh.setVisible(false);
    fresh.setVisible(true);
    EXPECT_TRUE(fresh.isVisible()) << c.name;
    LMR::FileAndLookBrowserTab& page = *fresh.getBrowserTab();
    LMR::ColorSpaceTab& colours = *fresh.getColorSpaceTab();
    EXPECT_EQ(page.getHomeLocator()->getPath(), home->path()) << c.name;
    EXPECT_EQ(page.getLookLocator()->getPath(), home->path()) << c.name;
    // The type the snapshots take while the key is unset.
    EXPECT_EQ(page.getSnapshotTypeDropdown()->getText(), "DPX 10 Bit") << c.name;
    EXPECT_EQ(page.getPickerAreaDropdown()->getText(), "1x1") << c.name;
    EXPECT_EQ(colours.getColorSpaceDropdown()->getText(), "Rec. 709") << c.name;
    EXPECT_EQ(colours.getActivateCheckbox()->getCheckState(), Gui::Checkbox::Unchecked) << c.name;
    EXPECT_EQ(colours.getProfileLocator()->getPath(), c.profilePath) << c.name;
    // Just the first case can be unusable, on a machine without the system profile folder. The
    // switch and its label are then disabled and the warning is shown.
    const bool usable = !c.profilePath.empty();
    EXPECT_EQ(colours.getActivateCheckbox()->isEnabled(), usable) << c.name;
    EXPECT_EQ(colours.getActivateLabel()->isEnabled(), usable) << c.name;
    EXPECT_EQ(colours.getWarningLabel()->getText(), usable ? "" : LMR::ColorSpaceTab::kProfileWarning) << c.name;
    // Closing the dialog gives up its grab. Otherwise the dialog of the next case would not become
    // visible, since showing is refused while something else holds a grab.
    fresh.reject();
  }
  unsetenv("XDG_DATA_HOME");
}

// Loads one set of values, edits four of the seven fields and confirms. The three untouched ones
// must be written back as they were loaded.
TEST_F(PreferencesDialogTest, OkWritesEveryKeyThenPostsAndSignals) {
  settings->setString("FileBrowser.HomeDirectory", "/clips");
  settings->setString("FileBrowser.LookDirectory", "/looks");
  settings->setString("ViewerSnapshots.Type", "DPX 10 Bit");
  settings->setString("PixelPicker.Type", "5x5");
  settings->setString("ColorSpace.TargetColorSpace", "Rec. 2100/PQ");
  settings->setBool("ColorManagement.Activated", true);
  settings->setString("ColorManagement.File", "/profiles/display.icc");
  dialog->setVisible(true);
  EXPECT_EQ(browser().getHomeLocator()->getPath(), "/clips");
  EXPECT_EQ(browser().getLookLocator()->getPath(), "/looks");
  EXPECT_EQ(browser().getSnapshotTypeDropdown()->getText(), "DPX 10 Bit");
  EXPECT_EQ(browser().getPickerAreaDropdown()->getText(), "5x5");
  EXPECT_EQ(colour().getColorSpaceDropdown()->getText(), "Rec. 2100/PQ");
  EXPECT_EQ(colour().getActivateCheckbox()->getCheckState(), Gui::Checkbox::Checked);
  EXPECT_TRUE(colour().getActivateCheckbox()->isEnabled());
  EXPECT_EQ(colour().getProfileLocator()->getPath(), "/profiles/display.icc");

  Announcements announced(*dialog);
  browser().getHomeLocator()->setPath("/media/card", "");
  // Indices count from 0: entry 1 of the snapshot types is "JPEG", and entry 3 of the colour
  // spaces below is "P3-D65".
  browser().getSnapshotTypeDropdown()->setCurrentIndex(1, true);
  colour().getColorSpaceDropdown()->setCurrentIndex(3, true);
  colour().getActivateCheckbox()->setCheckState(Gui::Checkbox::Unchecked);
  // Emits the button's signal directly, so neither a mouse event nor a laid out button is
  // involved.
  dialog->getOkButton()->clicked(*dialog->getOkButton());

  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(window->hasGrab());
  // Comparing the whole log checks the order, the hub before the dialog's own signal, and also
  // that neither is sent twice.
  EXPECT_EQ(announced.log, (std::vector<std::string>{"hub:PreferencesChanged", "preferencesChanged"}));
  const std::string file = settings->getFilePath();
  EXPECT_EQ(storedValue(file, "FileBrowser.HomeDirectory"), "/media/card");
  EXPECT_EQ(storedValue(file, "FileBrowser.LookDirectory"), "/looks");
  EXPECT_EQ(storedValue(file, "ViewerSnapshots.Type"), "JPEG");
  EXPECT_EQ(storedValue(file, "PixelPicker.Type"), "5x5");
  EXPECT_EQ(storedValue(file, "ColorSpace.TargetColorSpace"), "P3-D65");
  EXPECT_EQ(storedValue(file, "ColorManagement.Activated"), "false");
  EXPECT_EQ(storedValue(file, "ColorManagement.File"), "/profiles/display.icc");
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", file}), 0);
}

TEST_F(PreferencesDialogTest, OkWithoutChangesStillWritesAllSevenKeysAndAnnouncesOnce) {
  Announcements announced(*dialog);
  dialog->setVisible(true);
  // Return confirms like OK.
  dialog->accept();
  EXPECT_EQ(announced.log, (std::vector<std::string>{"hub:PreferencesChanged", "preferencesChanged"}));
  const std::string file = settings->getFilePath();
  // An empty value passes here, as the profile path may well be empty on a machine without a
  // profile folder. What counts is that the element exists.
  for (const std::string& key : kKeys) EXPECT_NE(storedValue(file, key), "<none>") << key;
  EXPECT_EQ(storedValue(file, "ViewerSnapshots.Type"), "DPX 10 Bit");
  EXPECT_EQ(storedValue(file, "ColorManagement.Activated"), "false");
}

// OK while a path is still being typed keeps what was typed.
TEST_F(PreferencesDialogTest, APathStillBeingTypedIsConfirmedWithTheRest) {
  dialog->setVisible(true);
  struct Case {
    Gui::FileLocator* locator;
    const char* key;
    const char* typed;
  };
  const std::vector<Case> cases = {{browser().getLookLocator(), "FileBrowser.LookDirectory", "/typed/looks"},
                                   {colour().getProfileLocator(), "ColorManagement.File", "/typed/display.icc"}};
  // Both locators are left in editing mode, and the second one sits on the other page. Confirming
  // has to end both edits and take their text, not just that of the page in front.
  for (const Case& c : cases) {
    c.locator->startEditing();
    c.locator->getTextField()->setText(c.typed);
  }
  dialog->accept();
  for (const Case& c : cases) {
    EXPECT_EQ(settings->getString(c.key, ""), c.typed);
    EXPECT_FALSE(c.locator->isEditing());
  }
  EXPECT_FALSE(window->hasGrab());
}

TEST_F(PreferencesDialogTest, CancelWritesNothingAndTheNextShowingReloads) {
  settings->setString("PixelPicker.Type", "1x1");
  const std::string lookFolder = settings->getString("FileBrowser.LookDirectory", "<none>");
  Announcements announced(*dialog);
  dialog->setVisible(true);
  browser().getPickerAreaDropdown()->setCurrentIndex(1, true);
  browser().getLookLocator()->setPath("/elsewhere", "");
  colour().getActivateCheckbox()->setCheckState(Gui::Checkbox::Checked);
  dialog->getCancelButton()->clicked(*dialog->getCancelButton());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(announced.log.empty());
  // The values set above live in memory alone until a save, so a file at this path could only come
  // from the cancelled dialog.
  EXPECT_FALSE(std::filesystem::exists(settings->getFilePath()));
  EXPECT_EQ(settings->getString("FileBrowser.LookDirectory", "<none>"), lookFolder);

  dialog->setVisible(true);
  // Entry 1, "5x5", was chosen before the cancel. Seeing "1x1" again shows that a new showing
  // reads the settings and drops the abandoned edits.
  EXPECT_EQ(browser().getPickerAreaDropdown()->getText(), "1x1");
  EXPECT_EQ(browser().getLookLocator()->getPath(), home->path());
  EXPECT_EQ(colour().getActivateCheckbox()->getCheckState(), Gui::Checkbox::Unchecked);
}

TEST_F(PreferencesDialogTest, AStoredValueNoEntryHasLeavesTheDropDownAsItWas) {
  settings->setString("PixelPicker.Type", "3x3");
  // Differs from the entry "Rec. 709" in the case of one letter, which is enough for it not to
  // match.
  settings->setString("ColorSpace.TargetColorSpace", "rec. 709");
  dialog->setVisible(true);
  // Nothing was ever current: OK stores the empty text shown.
  EXPECT_EQ(browser().getPickerAreaDropdown()->getText(), "");
  EXPECT_EQ(colour().getColorSpaceDropdown()->getText(), "");
  dialog->accept();
  EXPECT_EQ(storedValue(settings->getFilePath(), "PixelPicker.Type"), "");

  // Later showings keep the last choice.
  settings->setString("PixelPicker.Type", "5x5");
  // This round exists to make "5x5" the current entry. Rejecting leaves that choice in the
  // drop-down.
  dialog->setVisible(true);
  dialog->reject();
  // The trailing space keeps this from matching "1x1". Stored text is compared as it is, without
  // trimming, so the drop-down stays at "5x5".
  settings->setString("PixelPicker.Type", "1x1 ");
  dialog->setVisible(true);
  EXPECT_EQ(browser().getPickerAreaDropdown()->getText(), "5x5");
}

TEST_F(PreferencesDialogTest, TheProfilePathAloneDecidesWhetherTheSwitchCanBeUsed) {
  settings->setBool("ColorManagement.Activated", true);
  dialog->setVisible(true);
  Gui::Checkbox& box = *colour().getActivateCheckbox();
  // A stored true with no profile: checked, but disabled with the warning
  // (unless the system has a profile folder to start from).
  const bool folder = !LMR::ColorSpaceTab::findProfileFolder().empty();
  EXPECT_EQ(box.getCheckState(), Gui::Checkbox::Checked);
  EXPECT_EQ(box.isEnabled(), folder);
  EXPECT_EQ(colour().getWarningLabel()->getText(), folder ? "" : LMR::ColorSpaceTab::kProfileWarning);

  struct Step {
    std::string path;
    bool enabled;
  };
  // The path need not name an existing file.
  const std::vector<Step> steps = {{"/nowhere/display.icc", true}, {"", false}, {"x", true}};
  Gui::FileLocator& locator = *colour().getProfileLocator();
  for (const Step& step : steps) {
    // Emits the locator's change signal with the path as argument, as a stand-alone trigger. The
    // steps go from usable to unusable and back, so both directions of the change are covered.
    locator.mPathChanged(locator, step.path);
    EXPECT_EQ(box.isEnabled(), step.enabled) << step.path;
    EXPECT_EQ(colour().getActivateLabel()->isEnabled(), step.enabled) << step.path;
    EXPECT_EQ(colour().getWarningLabel()->getText(), step.enabled ? "" : LMR::ColorSpaceTab::kProfileWarning);
    // Disabling the switch must not clear it: the user's choice survives a moment without a path.
    EXPECT_EQ(box.getCheckState(), Gui::Checkbox::Checked) << step.path;
  }

  // Called on the page first and then through the dialog, which has to pass the request on to the
  // same group.
  colour().setTargetColorSpaceEnabled(false);
  EXPECT_FALSE(colour().getTargetGroup()->isEnabled());
  dialog->setTargetColorSpaceEnabled(true);
  EXPECT_TRUE(colour().getTargetGroup()->isEnabled());
}

TEST_F(PreferencesDialogTest, ShowingWaitsForEveryOtherGrab) {
  // Another dialog's grab: the request is dropped, not queued.
  Gui::Object other(window.get(), -1);
  window->pushGrab(&other, Gui::kGrabAll);
  dialog->setVisible(true);
  EXPECT_FALSE(dialog->isVisible());
  window->removeGrab(&other);

  // The dialog's own grab: an open dialog keeps the edits in progress.
  dialog->setVisible(true);
  ASSERT_TRUE(dialog->isVisible());
  browser().getLookLocator()->setPath("/being/edited", "");
  // The dialog is already open, so this must not load the settings again. A reload would replace
  // "/being/edited" with the stored path.
  dialog->setVisible(true);
  EXPECT_EQ(browser().getLookLocator()->getPath(), "/being/edited");
  dialog->setVisible(false);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(window->hasGrab());
}

TEST_F(PreferencesDialogTest, AFailedSaveIsShownAndTheAnnouncementsStillFollow) {
  // A folder where the settings file belongs cannot be replaced by a file.
  std::filesystem::create_directories(settings->getFilePath());
  Announcements announced(*dialog);
  dialog->setVisible(true);
  dialog->accept();
  // Fatal, since the lines below dereference the message box.
  ASSERT_NE(window->getMessageBox(), nullptr);
  EXPECT_NE(window->getMessageBox()->getTextLabel()->getText().find("Failed to save settings"), std::string::npos)
      << window->getMessageBox()->getTextLabel()->getText();
  // Listeners are told even though the file could not be written, because the new values are
  // already in force in memory.
  EXPECT_EQ(announced.log, (std::vector<std::string>{"hub:PreferencesChanged", "preferencesChanged"}));
  // The values hold for this run.
  EXPECT_EQ(settings->getString("ViewerSnapshots.Type", ""), "DPX 10 Bit");
}

TEST_F(PreferencesDialogTest, PagesLayOutTheirGroupsDownThePage) {
  dialog->setVisible(true);
  EXPECT_EQ(dialog->getWidth(), 600);
  EXPECT_EQ(dialog->getHeight(), 550);
  EXPECT_EQ(dialog->getTabBar()->getTitles(), (std::vector<std::string>{"Browsers and Display", "Color-Management"}));
  EXPECT_EQ(dialog->getTabBar()->getCurrentPage(), &browser());
  Gui::Button& ok = *dialog->getOkButton();
  Gui::Button& cancel = *dialog->getCancelButton();
  EXPECT_TRUE(ok.isActive());
  // The buttons are placed from the right edge: Cancel starts at 600 - 100 - 16 = 484 and OK at
  // 600 - 200 - 21 = 379. With a width of 100, OK ends at 479 and leaves a gap of 5.
  EXPECT_EQ(cancel.getX(false), 600 - 100 - 16);
  EXPECT_EQ(ok.getX(false), 600 - 200 - 21);
  EXPECT_EQ(ok.getY(false), 550 - ok.getHeight() - 22);

  Gui::FileLocator& homeLocator = *browser().getHomeLocator();
  // Passing false gives the position inside the parent, here the group. The mouse test below
  // passes true to get positions in the window.
  EXPECT_EQ(homeLocator.getX(false), 130);
  EXPECT_EQ(homeLocator.getY(false), 30);
  EXPECT_EQ(homeLocator.getWidth(), 360);
  Gui::Object* firstGroup = homeLocator.getParent();
  Gui::Object* secondGroup = browser().getLookLocator()->getParent();
  EXPECT_EQ(firstGroup->getX(false), 16);
  EXPECT_EQ(firstGroup->getY(false), 64);
  // A margin of 16 on both sides makes 32. The next group starts 22 below the end of this one.
  EXPECT_EQ(firstGroup->getWidth(), browser().getWidth() - 32);
  EXPECT_EQ(firstGroup->getHeight(), homeLocator.getHeight() + 50);
  EXPECT_EQ(secondGroup->getY(false), 64 + firstGroup->getHeight() + 22);
  // Labels end at x = 110.
  for (Gui::Object* child : firstGroup->getChildren()) {
    auto* label = dynamic_cast<Gui::Label*>(child);
    if (!label) continue;
    // The right edge is checked, not the left, because the labels differ in width. The fields
    // start at 130, so 20 remain between label and field.
    EXPECT_EQ(label->getX(false) + label->getWidth(), 110);
  }

  // A page is laid out when its tab becomes current.
  dialog->getTabBar()->setCurrentPage(&colour());
  Gui::Dropdown& colours = *colour().getColorSpaceDropdown();
  EXPECT_EQ(colours.getCount(), 7);
  EXPECT_EQ(colours.getX(false), 130);
  EXPECT_EQ(colours.getWidth(), 200);
  EXPECT_EQ(colours.getHeight(), 25);
}

// In the main window: a confirmed folder that does not exist brings the
// invalid-path dialog, whose "Correct" shows the preferences again with the
// stored values.
TEST_F(MainWindowFixture, AMissingFolderBringsTheInvalidPathDialog) {
  window->initGui();
  window->getDialogs()->showPreferences();
  LMR::PreferencesDialog& preferences = *window->getDialogs()->getPreferencesDialog();
  ASSERT_TRUE(preferences.isVisible());
  // Rules out a dialog left from earlier, so the one found after OK was brought up by the
  // confirmed path.
  EXPECT_EQ(window->getInvalidPathDialog(), nullptr);
  const std::string missing = home->file("no such folder");
  preferences.getBrowserTab()->getLookLocator()->setPath(missing, "");
  preferences.getOkButton()->clicked(*preferences.getOkButton());
  EXPECT_FALSE(preferences.isVisible());
  LMR::InvalidPathDialog* invalid = window->getInvalidPathDialog();
  ASSERT_NE(invalid, nullptr);
  EXPECT_TRUE(invalid->isVisible());
  // The preferences have to be closed and their grab released before this dialog can hold the top
  // one.
  EXPECT_EQ(window->getTopGrab(), invalid);
  invalid->correct();
  EXPECT_TRUE(preferences.isVisible());
  // The missing folder was stored despite being invalid, so the user can correct the path instead
  // of typing it again.
  EXPECT_EQ(preferences.getBrowserTab()->getLookLocator()->getPath(), missing);
  EXPECT_EQ(preferences.getBrowserTab()->getHomeLocator()->getPath(), home->path());
}

using PreferencesScreenshot = ViewerFixture;

// The centre in window coordinates, as the mouse commands expect. Integer division rounds down: x
// = 120 with a width of 101 gives 170.
Gui::Xy<int> centreOf(const Gui::Object& object) {
  return {object.getX(true) + object.getWidth() / 2, object.getY(true) + object.getHeight() / 2};
}

// The preferences set through the real X server reach the settings file
// and the hub; each page is kept as a picture.
TEST_F(PreferencesScreenshot, SetWithTheMouseAndKeyboardAndConfirmed) {
  LMR::PreferencesDialog dialog(window.get());
  dialog.setVisible(false);
  dialog.setPosition(120, 30, false);
  dialog.setVisible(true);
  // Declared after the dialog and therefore destroyed before it, which cuts the connections while
  // the dialog still exists.
  Announcements announced(dialog);
  const std::string id = xWindowId();
  ASSERT_FALSE(id.empty());
  const auto click = [&](Gui::Xy<int> at) {
    // A fatal assertion in a lambda leaves the lambda, not the test. After a failed click the test
    // is stopped by the next wait on its result.
    ASSERT_EQ(TestSupport::runProgram(
                  {"xdotool", "mousemove", "--window", id, std::to_string(at.x), std::to_string(at.y), "click", "1"}),
              0);
  };
  const auto keys = [&](const std::vector<std::string>& names) {
    std::vector<std::string> command = {"xdotool", "key", "--delay", "30"};
    command.insert(command.end(), names.begin(), names.end());
    ASSERT_EQ(TestSupport::runProgram(command), 0);
  };
  const auto typeText = [&](const std::string& text) {
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "type", "--delay", "30", text}), 0);
  };
  const auto choose = [&](Gui::Dropdown& dropdown, int row) {
    click(centreOf(dropdown));
    // Input travels through the X server and arrives later, so events have to be processed until
    // the list is open. Its position and rows are read after that.
    ASSERT_TRUE(pumpUntil([&] { return dropdown.isOpen(); }));
    Gui::DropdownList& list = *dropdown.getPopup();
    const int rowHeight = list.getRootItem()->getHeight();
    // Aims at the middle of a row, below an edge of 2. With rows 20 high, row 3 is clicked at 2 +
    // 60 + 10 = 72 below the top of the list.
    click({list.getX(true) + 30, list.getY(true) + 2 + rowHeight * row + rowHeight / 2});
    ASSERT_TRUE(pumpUntil([&] { return !dropdown.isOpen(); }));
  };
  LMR::FileAndLookBrowserTab& page = *dialog.getBrowserTab();
  shoot("preferences-browsers");

  const std::string clips = home->file("clips");
  click(centreOf(*page.getHomeLocator()->getTextField()));
  // Selecting everything first makes the typed path replace the old one. Tab then leaves the
  // field, which confirms the text.
  keys({"ctrl+a"});
  typeText(clips);
  keys({"Tab"});
  ASSERT_TRUE(pumpUntil([&] { return page.getHomeLocator()->getPath() == clips; }))
      << page.getHomeLocator()->getPath();
  choose(*page.getSnapshotTypeDropdown(), 1);
  choose(*page.getPickerAreaDropdown(), 1);
  EXPECT_EQ(page.getSnapshotTypeDropdown()->getText(), "JPEG");
  EXPECT_EQ(page.getPickerAreaDropdown()->getText(), "5x5");

  Gui::Tab& tabs = *dialog.getTabBar();
  click({tabs.getX(true) + tabs.getTabX(1) + tabs.getTabWidth(1) / 2, tabs.getY(true) + tabs.getHeaderHeight() / 2});
  LMR::ColorSpaceTab& colours = *dialog.getColorSpaceTab();
  // The widgets of this page can be clicked once it is the current one, so the test waits for the
  // switch.
  ASSERT_TRUE(pumpUntil([&] { return tabs.getCurrentPage() == &colours; }));
  choose(*colours.getColorSpaceDropdown(), 3);
  EXPECT_EQ(colours.getColorSpaceDropdown()->getText(), "P3-D65");
  const std::string profile = home->file("display.icc");
  click(centreOf(*colours.getProfileLocator()->getTextField()));
  keys({"ctrl+a"});
  typeText(profile);
  keys({"Tab"});
  // A non-empty profile path enables the checkbox, and the click below has no effect before that.
  ASSERT_TRUE(pumpUntil([&] { return colours.getActivateCheckbox()->isEnabled(); }));
  click(centreOf(*colours.getActivateCheckbox()));
  ASSERT_TRUE(pumpUntil([&] { return colours.getActivateCheckbox()->getCheckState() == Gui::Checkbox::Checked; }));
  shoot("preferences-color-management");

  click(centreOf(*dialog.getOkButton()));
  ASSERT_TRUE(pumpUntil([&] { return !announced.log.empty(); }));
  EXPECT_EQ(announced.log, (std::vector<std::string>{"hub:PreferencesChanged", "preferencesChanged"}));
  const std::string file = application->getSettings()->getFilePath();
  EXPECT_EQ(storedValue(file, "FileBrowser.HomeDirectory"), clips);
  // Never edited here, so this is the default, the home folder, written along with the rest.
  EXPECT_EQ(storedValue(file, "FileBrowser.LookDirectory"), home->path());
  EXPECT_EQ(storedValue(file, "ViewerSnapshots.Type"), "JPEG");
  EXPECT_EQ(storedValue(file, "PixelPicker.Type"), "5x5");
  EXPECT_EQ(storedValue(file, "ColorSpace.TargetColorSpace"), "P3-D65");
  EXPECT_EQ(storedValue(file, "ColorManagement.Activated"), "true");
  EXPECT_EQ(storedValue(file, "ColorManagement.File"), profile);
}

}  // namespace

}  // namespace PreferencesDialogTests
