/*
 * Drives the main menu of a running application window and checks what entries, shortcuts and menu
 * states bring about, from captions and enabled states to saved files, refused files and dialogs.
 * An action either goes straight to an item inside the program or arrives as a key or click
 * through the X server; effects that come later are awaited with pumpUntil on a condition. A file
 * chooser's answer is set with answerFileDialog before the action that opens the chooser. The
 * drawing tests turn the window into raw RGB bytes and compare them by pixel position, which needs
 * the programs xdotool, import and convert.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/ExportLutDialog.h"
#include "app/dialogs/KeyboardShortcutsDialog.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/panel/Custom3dLutTab.h"
#include "app/panel/LookPanel.h"
#include "app/panel/Lut3dTab.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/ClipLooks.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "app/window/WindowHeader.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/FileChooser.h"
#include "gui/FileLocator.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/MenuBar.h"
#include "gui/MenuItemLinux.h"
#include "gui/MenuLinux.h"
#include "gui/Tab.h"
#include "guicomponents/InfoOverlay.h"
#include "support/ExternalProgram.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"

namespace MainMenuTests {

namespace {

namespace fs = std::filesystem;

// The iterator gives entries in no defined order, so callers may rely on the number of names or on
// a check of every name, not on positions. Subfolders are not descended into.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// Adds the X server's side to the command fixture: finding the window, moving the pointer, taking
// pictures and comparing pixels. Positions are counted from the window's top left corner, and the
// pixel helpers compute offsets from the window's current width, so the window must keep its size
// between a shot and its evaluation.
class MainMenuTest : public CommandsFixture {
 protected:
  // The window's X id, found by a title of its own.
  const std::string& xWindow() {
    // The search runs once per test, since each test gets a fixture object of its own. The first
    // call also changes the window's title, which a test that compares titles has to allow for.
    if (!mXWindow.empty()) return mXWindow;
    // The process id keeps test programs that share a display from finding each other's windows.
    // The anchors ^ and $ around the title in the search stop process 123 from matching the window
    // of process 1234.
    const std::string title = "Lumora menu test " + std::to_string(getpid());
    window->setTitle(title);
    // The server may not know the new title at the first try, so the search is repeated until it
    // prints something. The text is emptied before each try so that an id can only come from the
    // latest one.
    pumpUntil([&] {
      mXWindow.clear();
      TestSupport::runProgram({"xdotool", "search", "--name", "^" + title + "$"}, &mXWindow);
      return !mXWindow.empty();
    });
    // xdotool prints one id per line and only the first is kept. If the wait ran out, the text is
    // still empty and the next call searches again.
    mXWindow = mXWindow.substr(0, mXWindow.find('\n'));
    return mXWindow;
  }
  // Hands any xdotool command on, key presses included. The program's result is not looked at;
  // callers wait for the effect in the window instead.
  void pointer(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    TestSupport::runProgram(command);
  }
  // Aims at the object's centre, moved sideways by dx. An entry 200 wide with dx = 30 - 200 / 2 =
  // -70 is hit at 100 - 70 = 30 pixels from its left edge.
  void pointAt(const Gui::Object* object, int dx = 0) {
    pointer({"mousemove", "--window", xWindow(), std::to_string(object->getX(true) + object->getWidth() / 2 + dx),
             std::to_string(object->getY(true) + object->getHeight() / 2)});
  }
  // The window as the X server shows it, RGB, top row first; with
  // LUMORA_SCREENSHOT_DIR set, the PNG is kept there.
  std::string shot(const std::string& name) {
    // The picture is written to the test's own home folder, so a name has to be unique only within
    // one test.
    const std::string png = home->file(name);
    TestSupport::runProgram({"import", "-window", xWindow(), png});
    if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR")) {
      // Without overwrite_existing, copy_file would throw as soon as the folder holds a picture
      // from an earlier run.
      fs::copy_file(png, std::string(keep) + "/" + name, fs::copy_options::overwrite_existing);
    }
    std::string rgb;
    // The rgb format at depth 8 has no header, just three bytes per pixel, so a pixel's offset
    // follows from its position and the window's width alone.
    TestSupport::runProgram({"convert", png, "-depth", "8", "rgb:-"}, &rgb);
    return rgb;
  }
  // The + 1 picks the second byte of the pixel: in a window 100 wide, x = 2, y = 1 gives (100 + 2)
  // * 3 + 1 = 307. The cast to unsigned char keeps values above 127 from coming out negative where
  // char is signed. Nothing checks the range here, so the caller has to make sure the shot has the
  // window's size.
  int green(const std::string& rgb, int x, int y) const {
    return static_cast<unsigned char>(rgb[(static_cast<size_t>(y) * window->getWidth() + x) * 3 + 1]);
  }
  // How many pixels of the object's rectangle differ between two shots.
  int differences(const std::string& a, const std::string& b, const Gui::Object& object) const {
    // The object has to lie inside the window: an x past the right edge would read pixels of the
    // next row, and an offset past the end of the first shot makes compare throw.
    int count = 0;
    for (int y = object.getY(true); y < object.getY(true) + object.getHeight(); ++y) {
      for (int x = object.getX(true); x < object.getX(true) + object.getWidth(); ++x) {
        const size_t at = (static_cast<size_t>(y) * window->getWidth() + x) * 3;
        // The three bytes are compared as one, so a pixel counts once however many of its channels
        // differ.
        count += a.compare(at, 3, b, at, 3) != 0;
      }
    }
    return count;
  }
  // The comparisons are strict, so rectangles that merely touch do not overlap: with one covering
  // 0 to 100 and the other starting at 100, 100 < 100 is false.
  static bool overlap(const Gui::Object& a, const Gui::Object& b) {
    return a.getX(true) < b.getX(true) + b.getWidth() && b.getX(true) < a.getX(true) + a.getWidth() &&
           a.getY(true) < b.getY(true) + b.getHeight() && b.getY(true) < a.getY(true) + a.getHeight();
  }

  // Empty until xWindow() has found the window, then the id as the text xdotool printed.
  std::string mXWindow;
};

TEST_F(MainMenuTest, ItemsCarryTheirTextsShortcutsAndStartStates) {
  struct Row {
    const char* member;
    const char* text;
    const char* shortcut;
    bool enabled;
  };
  // The strings are compared exactly, down to the two spaces in an unset radio mark and the
  // capital letters in "ctrl + shift + Z" and "ctrl + Y". The three history entries and Show
  // Pictra are the ones that start disabled.
  const std::vector<Row> rows = {
      {"mMenuItemNewLook", "New Look File...", "ctrl + shift + n", true},
      {"mMenuItemOpen", "Open Look/LUT File...", "ctrl + o", true},
      {"mMenuItemSaveLook", "Save Look", "ctrl + s", true},
      {"mMenuItemSaveLookAs", "Save Look as...", "ctrl + shift + s", true},
      {"mMenuItemSaveToLibrary", "Save Look to Library", "n", true},
      {"mMenuItemExport", "Export", "", true},
      {"mMenuItemExportCdl", "CDL Parameters as XML...", "ctrl + shift + p", true},
      {"mMenuItemExportLut", "3D LUT...", "ctrl + l", true},
      {"mMenuItemExit", "Exit", "", true},
      {"mMenuItemToggle", "Undo", "ctrl + z", false},
      {"mMenuItemUndo", "Step Backwards", "ctrl + shift + Z", false},
      {"mMenuItemRedo", "Step Forwards", "ctrl + Y", false},
      {"mMenuItemResetLook", "Reset Look", "ctrl + r", true},
      {"mMenuItemVideoNormalization", "Switch Video Normalization OFF", "ctrl + n", true},
      {"mMenuItemFullScreen", "Full Screen Mode", "\t", true},
      {"mMenuItemLookEditor", "Show Look Editor", "c", true},
      {"mMenuItemMetaDataPanel", "Show Metadata Panel", "m", true},
      {"mMenuItemFrameInformation", "Hide Frame Information", ".", true},
      {"mMenuItemLookSource", "Look Source", "", true},
      {"mMenuItemUseClipLook", "(X)   Use Individual Look From Quicktime", "", true},
      {"mMenuItemUseLookEditor", "(  )   Use Look Editor", "", true},
      {"mMenuItemDpxHandling", "DPX-file Handling", "", true},
      {"mMenuItemImageSequences", "(X)   Image sequences", "", true},
      {"mMenuItemSingleFiles", "(  )   Single Files", "", true},
      {"mMenuItemShowPictra", "Show Pictra", "ctrl + i", false},
      {"mMenuItemPreferences", "Preferences", "", true},
      {"mMenuItemKeyboardShortcuts", "Keyboard Shortcuts...", "h", true},
      {"mMenuItemAbout", "About Lumora", "", true},
  };
  // A menu of its own: the window's has seen the history of the start look.
  LMR::MainMenu fresh(window.get(), application->getSettings());
  fresh.createMenus();
  for (const Row& row : rows) {
    // The cast gives null both for a name without an item and for an item of another type. The
    // assertion stops the test there, before the pointer is used.
    auto* entry = dynamic_cast<Gui::MenuItemLinux*>(fresh.getItem(row.member));
    ASSERT_NE(entry, nullptr) << row.member;
    EXPECT_EQ(entry->getLabel()->getText(), row.text) << row.member;
    // An entry without a shortcut label is read as an empty text, so entries with and without
    // shortcuts fit in one table.
    const std::string shortcut = entry->getShortcutLabel() ? entry->getShortcutLabel()->getText() : "";
    EXPECT_EQ(shortcut, row.shortcut) << row.member;
    EXPECT_EQ(entry->isEnabled(), row.enabled) << row.member;
  }
  EXPECT_EQ(fresh.getItem("mMenuItemOnlineHelp"), nullptr);
  // The bar lies across the window's top, the window header below it.
  EXPECT_EQ(menu().getMenuBar()->getY(false), 0);
  // The bar's height and the header's position below belong together: with both at 20 there is
  // neither a gap nor an overlap.
  EXPECT_EQ(menu().getMenuBar()->getHeight(), 20);
  EXPECT_EQ(window->getWindowHeader()->getY(false), 20);
}

// Which items each enabling operation reaches.
TEST_F(MainMenuTest, EnablingOperationsReachTheirOwnItems) {
  const std::vector<std::string> history = {"mMenuItemToggle", "mMenuItemUndo", "mMenuItemRedo"};
  const std::vector<std::string> outsideLookEditing = {
      "mMenuItemExit",       "mMenuItemPreferences",       "mMenuItemAbout",      "mMenuItemShowPictra",
      "mMenuItemFullScreen", "mMenuItemKeyboardShortcuts", "mMenuItemDpxHandling"};
  // The history entries and Show Pictra start disabled. They are switched on first, since
  // otherwise the checks that later calls leave them enabled could not hold.
  for (const std::string& name : history) menu().setMenuItemEnabled(name, true);
  menu().setMenuItemEnabled("mMenuItemShowPictra", true);

  // Switching the items off as a group passes over the history entries, whose state depends on the
  // steps that can be undone or redone, while Exit and New Look go off.
  menu().setItemsEnabled(false);
  for (const std::string& name : history) EXPECT_TRUE(item(name)->isEnabled()) << name;
  EXPECT_FALSE(item("mMenuItemExit")->isEnabled());
  EXPECT_FALSE(item("mMenuItemNewLook")->isEnabled());

  // Everything is enabled again before look editing alone is taken away, so each entry found
  // disabled below was disabled by that one call.
  menu().setItemsEnabled(true);
  menu().setLookEditingEnabled(false);
  for (const std::string& name : outsideLookEditing) EXPECT_TRUE(item(name)->isEnabled()) << name;
  // Saving stays possible: the look shown without its grade is still the look.
  for (const char* name : {"mMenuItemSaveLook", "mMenuItemSaveLookAs", "mMenuItemSaveToLibrary"}) {
    EXPECT_TRUE(item(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(item("mMenuItemExportCdl")->isEnabled());
  EXPECT_FALSE(item("mMenuItemOpen")->isEnabled());

  // Only the eight known names are addressed.
  menu().setMenuItemEnabled("mMenuItemExit", true);
  // Export CDL and Open are both off at this point. The same request leaves the first off and
  // turns the second on, which shows that the name decides and not the state.
  menu().setMenuItemEnabled("mMenuItemExportCdl", true);
  EXPECT_FALSE(item("mMenuItemExportCdl")->isEnabled());
  menu().setMenuItemEnabled("mMenuItemOpen", true);
  EXPECT_TRUE(item("mMenuItemOpen")->isEnabled());

  // Deactivating remembers the look-editing state and brings it back.
  menu().setMenusActive(false);
  EXPECT_FALSE(item("mMenuItemExit")->isEnabled());
  menu().setMenusActive(true);
  EXPECT_TRUE(item("mMenuItemExit")->isEnabled());
  // Exit comes back while Reset Look does not, because look editing was switched off before the
  // menus were deactivated. Simply enabling every entry would fail here.
  EXPECT_FALSE(item("mMenuItemResetLook")->isEnabled());

  // A demo look keeps Open, Reset Look and Save Look off whatever enables
  // the menus.
  window->setDemoLookSelected(true);
  window->setMenusEnabled(true);
  for (const char* name : {"mMenuItemOpen", "mMenuItemResetLook", "mMenuItemSaveLook"}) {
    EXPECT_FALSE(item(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(item("mMenuItemNewLook")->isEnabled());
  // The demo look locks the controls of the look panel as well as the menu entries; the slope
  // wheel stands for them here.
  EXPECT_FALSE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
  window->setDemoLookSelected(false);
  // As in the demo case above, the states are read only after the menus have been enabled again
  // with the changed flag.
  window->setMenusEnabled(true);
  EXPECT_TRUE(item("mMenuItemOpen")->isEnabled());
  EXPECT_TRUE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
}

// Every wired shortcut typed on the real X server, with what it sets off.
TEST_F(MainMenuTest, ShortcutsFireTheirItemsFromTheKeyboard) {
  // For each row, before prepares the state, keys is typed, and done is polled until it holds or
  // the wait runs out.
  struct Row {
    const char* keys;
    std::function<void()> before;
    std::function<bool()> done;
  };
  // This file and the one the plain "n" shortcut saves are the two files that row expects in the
  // library. The chooser count runs on across rows too: Open makes it 1, Save 2 and Save As 3.
  const std::string saved = library->file("typed.kvl");
  // Lies in the same folder, so its row has to stay behind the one for "n"; moved ahead of it, the
  // count there would be three.
  const std::string cdl = library->file("typed.cdl");
  // Rows build on the state the earlier ones leave. The edit takes the red slope from 1.0 to 1.4,
  // ctrl+z toggles it to 1.0 and back to 1.4, the step backwards gives 1.0 and the step forwards
  // 1.4. The look is then modified, which both questions about unsaved changes need. Three Tabs
  // likewise take the full screen mode through 1 and 2 back to 0.
  const std::vector<Row> rows = {
      {"period", [] {}, [&] { return !window->getViewerInfoOverlay()->isVisible(); }},
      {"ctrl+n", [] {},
       [&] {
         return !window->getViewer()->getVideoNormalization() &&
                item("mMenuItemVideoNormalization")->getLabel()->getText() == "Switch Video Normalization ON";
       }},
      {"Tab", [] {}, [&] { return window->getFullScreenMode() == 1; }},
      {"Tab", [] {}, [&] { return window->getFullScreenMode() == 2; }},
      {"Tab", [] {}, [&] { return window->getFullScreenMode() == 0; }},
      {"ctrl+z", [&] { editSlope(1.4); },
       [&] { return slopeRed() == 1.0 && item("mMenuItemToggle")->getLabel()->getText() == "Redo"; }},
      {"ctrl+z", [] {}, [&] { return slopeRed() == 1.4; }},
      {"ctrl+shift+z", [] {}, [&] { return slopeRed() == 1.0; }},
      {"ctrl+y", [] {}, [&] { return slopeRed() == 1.4; }},
      {"ctrl+r", [] {},
       [&] { return question() == "The current look contains unsaved changes.\n Do you want to reset?"; }},
      {"ctrl+shift+n", [] {},
       [&] { return question() == "The current look contains unsaved changes.\n Do you want to continue?"; }},
      {"ctrl+o", [&] { answerFileDialog(""); }, [&] { return choosersAnswered == 1; }},
      // The start clip is the reference still, saved without a warning.
      {"ctrl+s", [&] { answerFileDialog(saved); }, [&] { return fs::exists(saved); }},
      {"ctrl+shift+s", [&] { answerFileDialog(""); },
       [&] { return choosersAnswered == 3 && chooserFolder == library->path(); }},
      {"n", [] {}, [&] { return filesIn(library->path()).size() == 2; }},
      {"ctrl+i", [&] { menu().setMenuItemEnabled("mMenuItemShowPictra", true); },
       [&] {
         return window->getViewer()->isPictraShown() &&
                item("mMenuItemShowPictra")->getLabel()->getText() == "Show Selected Clip";
       }},
      {"c", [] {},
       [&] {
         return window->getLookPanel()->isVisible() &&
                item("mMenuItemLookEditor")->getLabel()->getText() == "Hide Look Editor";
       }},
      {"ctrl+shift+p", [&] { answerFileDialog(cdl); }, [&] { return fs::exists(cdl); }},
      // Last: the dialog holds the input while it is open.
      {"ctrl+l", [] {}, [&] { return window->getExportLutDialog() && window->getExportLutDialog()->isVisible(); }},
  };
  for (const Row& row : rows) {
    row.before();
    // A box left by the row before is closed first, so that its text cannot be taken for the
    // answer to this key.
    if (window->getMessageBox()) window->getMessageBox()->closeSilently();
    pressKeys(row.keys);
    // A failed row is reported by its keys and the loop goes on, so later rows that depend on its
    // state may fail with it.
    EXPECT_TRUE(pumpUntil(row.done)) << row.keys;
  }
}

TEST_F(MainMenuTest, SaveAsAsksInTheLibraryAndCancellingLeavesTheItemsEnabled) {
  editSlope(1.25);
  // The menus are switched off beforehand, so that finding Exit enabled after the cancelled dialog
  // shows that this path enables them.
  window->setMenusEnabled(false);
  // An empty path answers the chooser as if it had been cancelled.
  answerFileDialog("");
  choose("mMenuItemSaveLookAs");
  EXPECT_EQ(choosersAnswered, 1);
  EXPECT_EQ(chooserFolder, library->path());
  EXPECT_TRUE(item("mMenuItemExit")->isEnabled());
  // Cancelling neither gives the look a file nor clears its unsaved mark.
  EXPECT_TRUE(menu().getLookFileName().empty());
  EXPECT_TRUE(window->getLookModel()->isModified());

  // A clip's look name is no place to save to: the dialog asks.
  menu().setClipLookName("named");
  answerFileDialog(library->file("asked.kvl"));
  EXPECT_TRUE(menu().saveLook());
  // The clip's name is only the proposal, with the ending added: "named" becomes "named.kvl". The
  // path picked in the dialog becomes the look's file.
  EXPECT_EQ(chooserName, "named.kvl");
  EXPECT_EQ(menu().getLookFileName(), library->file("asked.kvl"));
  EXPECT_FALSE(window->getLookModel()->isModified());
}

// A name the look file cannot hold: the message says so and its Ok asks
// for another name in the library.
TEST_F(MainMenuTest, ASaveErrorIsShownAndOkAsksAgain) {
  // The name has 35 characters without its ending and 39 with it, so it is over the 32 the message
  // must mention whichever way it is counted.
  const std::string tooLong = library->file("a-name-far-too-long-for-a-look-file.kvl");
  answerFileDialog(tooLong);
  EXPECT_FALSE(menu().saveLookAs());
  EXPECT_FALSE(fs::exists(tooLong));
  EXPECT_TRUE(menu().getLookFileName().empty());
  Gui::GuiMessageBox* box = window->getMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_NE(box->getTextLabel()->getText().find("32"), std::string::npos) << box->getTextLabel()->getText();
  EXPECT_EQ(box->getTitle(), "Invalid File Name");

  // The second answer has to be in place before Ok is pressed, because Ok leads to the next
  // chooser.
  answerFileDialog(library->file("short.kvl"));
  box->onFirstButton();
  // The file is waited for, as the second chooser need not have been answered by the time the
  // button call returns.
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(library->file("short.kvl")); }));
  EXPECT_EQ(choosersAnswered, 2);
  EXPECT_EQ(menu().getLookFileName(), library->file("short.kvl"));
}

// A save the system refuses is no name problem: the message names the file
// and the system's reason (a full disk, a folder that cannot be written).
TEST_F(MainMenuTest, AFailedWriteNamesTheFileAndTheSystemsReason) {
  // The first case lets the file grow to 64 bytes only, so writing fails with EFBIG. The second
  // sets no limit and fails with EACCES because /sys takes no new files.
  struct Case {
    std::string path;
    rlim_t sizeLimit;
    int error;
  } cases[] = {
      {library->file("full.kvl"), 64, EFBIG},
      {"/sys/look.kvl", RLIM_INFINITY, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    editSlope(1.5);
    answerFileDialog(c.path);
    {
      // The block keeps the limit object alive just for the save, so that other files the test
      // program writes are not held to 64 bytes.
      TestSupport::FileSizeLimit limit(c.sizeLimit);
      pressKeys("ctrl+shift+s");
      ASSERT_TRUE(pumpUntil([&] { return !question().empty(); }));
    }
    EXPECT_EQ(window->getMessageBox()->getTitle(), "Look Not Saved");
    // The reason is built with strerror from the expected error number, so the check does not
    // depend on the wording of the system's message.
    EXPECT_NE(question().find("\"" + c.path + "\": " + std::strerror(c.error)), std::string::npos) << question();
    // With the 64-byte limit the start of the file could have been written before the failure;
    // nothing of it may stay behind.
    EXPECT_FALSE(fs::exists(c.path));
    EXPECT_TRUE(window->getLookModel()->isModified());
    window->getMessageBox()->closeSilently();
  }
}

TEST_F(MainMenuTest, LibrarySavesAreTimeStampedAndNeverReplaceAFile) {
  // tm_year counts from 1900 and tm_mon from 0, so the month 2 is March and the name carries 03.
  // Values of one digit are padded with a zero, as in 090807 for 9:08:07.
  std::tm time{};
  time.tm_year = 2024 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 5;
  time.tm_hour = 9;
  time.tm_min = 8;
  time.tm_sec = 7;
  EXPECT_EQ(LMR::MainMenu::libraryFileName(time), "Look_20240305_090807.kvl");

  // The stamp goes down to seconds only and the three saves can fall within the same second. There
  // must still be three files, so equal stamps have to end in different names.
  editSlope(1.5);
  choose("mMenuItemSaveToLibrary");
  editSlope(1.75);
  choose("mMenuItemSaveToLibrary");
  editSlope(2.0);
  choose("mMenuItemSaveToLibrary");
  const std::vector<std::string> names = filesIn(library->path());
  ASSERT_EQ(names.size(), 3u);
  // rfind with position 0 can match only at the very start, which makes this a test for the
  // prefix.
  for (const std::string& name : names) EXPECT_EQ(name.rfind("Look_", 0), 0u) << name;
  // A library save also makes the new file the look's own file.
  EXPECT_EQ(fs::path(menu().getLookFileName()).parent_path().string(), library->path());
}

TEST_F(MainMenuTest, RadioPairsAndTheirSignals) {
  // Collects every signal in order, so that a missing or additional one shows up as well as a
  // wrong value.
  std::vector<bool> sequences;
  menu().imageSequencesToggled.connect([&](bool on) { sequences.push_back(on); });
  choose("mMenuItemSingleFiles");
  // The captions set by a choice differ in their capitals from those at the start: "Single files"
  // here, "Single Files" in a new menu. The checks compare them exactly.
  EXPECT_EQ(item("mMenuItemImageSequences")->getLabel()->getText(), "(  )   Image sequences");
  EXPECT_EQ(item("mMenuItemSingleFiles")->getLabel()->getText(), "(X)   Single files");
  choose("mMenuItemImageSequences");
  choose("mMenuItemImageSequences");
  // Choosing the entry that is already set signals again, hence the second true.
  EXPECT_EQ(sequences, (std::vector<bool>{false, true, true}));

  choose("mMenuItemUseLookEditor");
  EXPECT_FALSE(window->getClipLooks()->isUseClipLook());
  EXPECT_EQ(item("mMenuItemUseClipLook")->getLabel()->getText(), "(  )   Use individual look from Quicktime");
  EXPECT_EQ(item("mMenuItemUseLookEditor")->getLabel()->getText(), "(X)   Use look editor");
  choose("mMenuItemUseClipLook");
  // The second choice must leave the entry set. These entries work as radio buttons, where a
  // toggle would switch back to the look editor.
  choose("mMenuItemUseClipLook");
  EXPECT_TRUE(window->getClipLooks()->isUseClipLook());
  EXPECT_EQ(item("mMenuItemUseClipLook")->getLabel()->getText(), "(X)   Use individual look from Quicktime");
}

// The ending as written decides: only ".lut" and ".cube" are LUTs.
TEST_F(MainMenuTest, OpenTakesLutsByTheirEndingAndEverythingElseAsALook) {
  // An identity LUT of 33 * 33 * 33 = 35937 rows with red changing fastest, the order the .cube
  // format has. Dividing by 32 puts index 0 at 0.0 and index 32 at 1.0.
  std::string cube = "LUT_3D_SIZE 33\n";
  for (int b = 0; b < 33; ++b)
    for (int g = 0; g < 33; ++g)
      for (int r = 0; r < 33; ++r)
        cube += std::to_string(r / 32.0) + " " + std::to_string(g / 32.0) + " " + std::to_string(b / 32.0) + "\n";
  // Both files have the same content, so only the spelling of the ending can make the difference
  // between them.
  for (const char* name : {"grade.cube", "grade.CUBE"}) {
    std::ofstream(library->file(name)) << cube;
  }
  const std::string look = writeLook("upper.KVL", 1.5);
  struct Row {
    const char* name;
    bool userLut;
    std::string message;
  };
  // The order matters: the look is loaded first, then a file is refused, then the LUT is loaded.
  // The slope of 1.5 and the look's file name checked after the loop therefore have to outlast
  // both the refusal and the LUT.
  const std::vector<Row> rows = {
      {"upper.KVL", false, ""},
      {"grade.CUBE", false,
       "Failed open file '" + library->file("grade.CUBE") + "'.\nThe look file " + library->file("grade.CUBE") +
           " was refused: The magic word does not match!"},
      {"grade.cube", true, ""},
  };
  for (const Row& row : rows) {
    // The last row expects no message, so the box of the refused file before it has to be gone.
    if (window->getMessageBox()) window->getMessageBox()->closeSilently();
    answerFileDialog(library->file(row.name));
    choose("mMenuItemOpen");
    EXPECT_EQ(window->getLookModel()->isUserLutLoaded(), row.userLut) << row.name;
    EXPECT_EQ(question(), row.message) << row.name;
  }
  EXPECT_EQ(slopeRed(), 1.5);
  EXPECT_EQ(window->getLookFileName(), look);
}

// Ctrl+O on an edited look with a file that is no look file: it is refused
// at once, saying what it is, with no question about the changes; the look,
// its file and its unsaved mark stay.
TEST_F(MainMenuTest, OpenRefusesAFileThatIsNoLookBeforeAskingAboutTheChanges) {
  // The look is opened from a file first, so that there is a file name for the refused openings to
  // leave alone.
  const std::string look = writeLook("mine.kvl", 1.2);
  answerFileDialog(look);
  pressKeys("ctrl+o");
  ASSERT_TRUE(pumpUntil([&] { return window->getLookFileName() == look; }));
  // A real ASC CDL file, the program's own export of the look.
  const std::string cdl = library->file("grade.cdl");
  answerFileDialog(cdl);
  choose("mMenuItemExportCdl");
  ASSERT_TRUE(fs::exists(cdl));
  // A small mesh of 3 * 3 * 3 = 27 rows after a line with three grid values. The last column
  // changes fastest: row 14 gives 14 / 9 = 1, 14 / 3 % 3 = 1 and 14 % 3 = 2, written as "2046 2046
  // 4092".
  std::string mesh = "0 512 1023\n";
  for (int i = 0; i < 27; ++i) {
    mesh += std::to_string(i / 9 * 2046) + " " + std::to_string(i / 3 % 3 * 2046) + " " + std::to_string(i % 3 * 2046) +
            "\n";
  }
  const std::string lustre = library->file("grade.3dl");
  std::ofstream(lustre) << mesh;
  // This file has the ending of a look but not its content, so it reaches the check of the magic
  // word.
  const std::string plain = library->file("notes.kvl");
  std::ofstream(plain) << std::string(2000, 'x');
  editSlope(1.3);
  ASSERT_TRUE(window->getLookModel()->isModified());
  // The star reaches the title some time after the edit. It is waited for, so that the title kept
  // for comparison is the marked one.
  ASSERT_TRUE(pumpUntil([&] { return window->getTitle().back() == '*'; })) << window->getTitle();
  const std::string marked = window->getTitle();
  // The common start of the messages ends after "The ", because the cases go on either with "file"
  // or with "look file".
  const auto failed = [](const std::string& path) { return "Failed open file '" + path + "'.\nThe "; };
  const std::pair<std::string, std::string> cases[] = {
      {lustre, failed(lustre) + "file " + lustre +
                   " is a Lustre 3D LUT, not a look file.\nLumora does not open it as a look; named with the ending "
                   ".lut, it loads as the user 3D LUT."},
      {cdl, failed(cdl) + "file " + cdl + " is an ASC CDL file, not a look file.\nLumora does not open ASC CDL files."},
      {plain, failed(plain) + "look file " + plain + " was refused: The magic word does not match!"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    if (window->getMessageBox()) window->getMessageBox()->closeSilently();
    answerFileDialog(path);
    pressKeys("ctrl+o");
    // The dialog pointer can be null as long as no question has been asked, so it is checked
    // before visibility.
    const auto asked = [&] {
      const LMR::DiscardChangesDialog* dialog = window->getLookCommands()->getDiscardDialog();
      return dialog && dialog->isVisible();
    };
    // Waits for either outcome. A question that should not appear ends the wait at once and is
    // reported by the next check, instead of running into the time limit.
    ASSERT_TRUE(pumpUntil([&] { return asked() || !question().empty(); }));
    EXPECT_FALSE(asked()) << "no question about the changes";
    EXPECT_EQ(question(), message);
    EXPECT_EQ(slopeRed(), 1.3);
    EXPECT_TRUE(window->getLookModel()->isModified());
    EXPECT_EQ(window->getLookFileName(), look);
    EXPECT_EQ(window->getTitle(), marked);
    // Open has to be usable again after a refusal; the next case types the same shortcut.
    EXPECT_TRUE(item("mMenuItemOpen")->isEnabled());
    // If the question did come up, it is closed here so that it does not hold the input of the
    // next case.
    if (asked()) window->getLookCommands()->getDiscardDialog()->reject();
  }
}

TEST_F(MainMenuTest, CdlExportFailureNamesTheFile) {
  // The folder does not exist and the export does not create it, so the file cannot be opened for
  // writing.
  const std::string path = library->file("missing-folder/look.cdl");
  answerFileDialog(path);
  choose("mMenuItemExportCdl");
  EXPECT_EQ(question(), "Failed to write file '" + path + "'.");
  EXPECT_FALSE(fs::exists(path));
}

// The CDL names the look file it came from only while the look is that
// file's: once edited, its values are said to be unsaved.
TEST_F(MainMenuTest, TheCdlOfAnEditedLookSaysItIsUnsaved) {
  const std::string look = writeLook("a.kvl", 1.3);
  window->openCommandLineFile({look});
  ASSERT_EQ(window->getLookFileName(), look);
  // Exports the current look and returns the description line of the file, or an empty text if
  // there is none, which then fails the comparison.
  auto exported = [&](const std::string& name) {
    const std::string cdl = home->file(name);
    answerFileDialog(cdl);
    choose("mMenuItemExportCdl");
    std::ifstream file(cdl);
    std::string line;
    // getline removes the line feed only, so a carriage return at the end is cut off here. Where
    // there is none, find gives npos and the line stays whole.
    while (std::getline(file, line))
      if (line.find("<InputDescription>") != std::string::npos) return line.substr(0, line.find('\r'));
    return std::string();
  };
  EXPECT_EQ(exported("saved.cdl"), "\t<InputDescription>Corresponding to Look File " + look + " </InputDescription>");
  editSlope(1.8);
  EXPECT_EQ(exported("edited.cdl"),
            "\t<InputDescription>Corresponding to Look File " + look + " (unsaved changes) </InputDescription>");
}

// The 3D LUT export takes the menus while it is open and gives them back
// however it closes: after a written LUT and after Escape every item is
// enabled again and the keys reach their commands.
TEST_F(MainMenuTest, TheLutExportGivesTheMenusBackWhenItCloses) {
  const std::vector<std::string> members = {"mMenuItemExit",       "mMenuItemOpen",        "mMenuItemExportLut",
                                            "mMenuItemLookEditor", "mMenuItemPreferences", "mMenuItemAbout"};
  // The pointer can be null until the export has been opened for the first time.
  auto exportDialogShown = [&] { return window->getExportLutDialog() && window->getExportLutDialog()->isVisible(); };
  auto menusEnabled = [&] {
    for (const std::string& member : members) {
      if (!item(member)->isEnabled()) return false;
    }
    return true;
  };
  const std::string lut = home->file("graded.cube");
  pressKeys("ctrl+l");
  ASSERT_TRUE(pumpUntil(exportDialogShown));
  EXPECT_FALSE(item("mMenuItemExit")->isEnabled());
  // Return makes the dialog ask for the file, so the answer is set before the key is sent.
  answerFileDialog(lut);
  pressKeys("Return");
  // The file can exist before the dialog has closed, so both are waited for before the menus are
  // checked.
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(lut) && !exportDialogShown(); }));
  EXPECT_TRUE(menusEnabled());

  pressKeys("ctrl+l");
  ASSERT_TRUE(pumpUntil(exportDialogShown));
  pressKeys("Escape");
  ASSERT_TRUE(pumpUntil([&] { return !exportDialogShown(); }));
  EXPECT_TRUE(menusEnabled());

  answerFileDialog("");
  pressKeys("ctrl+o");
  // The count is 2 with the chooser of the written LUT and this one; the round ended by Escape
  // opened none.
  EXPECT_TRUE(pumpUntil([&] { return choosersAnswered == 2; }));
}

// A LUT the system does not let the export write: the message names the
// file and the system's reason, and the dialog stays for another try.
TEST_F(MainMenuTest, AFailedLutExportNamesTheFileAndTheSystemsReason) {
  // The missing folder makes opening the file fail with "No such file or directory", the reason
  // the message has to carry.
  const std::string lut = library->file("no-such-folder/graded.cube");
  pressKeys("ctrl+l");
  ASSERT_TRUE(pumpUntil([&] { return window->getExportLutDialog() && window->getExportLutDialog()->isVisible(); }));
  answerFileDialog(lut);
  pressKeys("Return");
  ASSERT_TRUE(pumpUntil([&] { return !question().empty(); }));
  EXPECT_EQ(question(), "The 3D LUT was not exported.\nThe LUT writer could not write the file " + lut +
                            ": No such file or directory.");
  EXPECT_TRUE(window->getExportLutDialog()->isVisible());
  // The message lies over the dialog, so it is closed before Escape is sent to the dialog itself.
  window->getMessageBox()->closeSilently();
  pressKeys("Escape");
}

TEST_F(MainMenuTest, DialogItemsShowTheirDialogs) {
  // The dialog is fetched through a function because its pointer is to be read after the entry has
  // been chosen; before that the dialog may not exist.
  struct Row {
    const char* member;
    std::function<Gui::Object*()> dialog;
  };
  const std::vector<Row> rows = {
      {"mMenuItemPreferences", [&]() -> Gui::Object* { return window->getDialogs()->getPreferencesDialog(); }},
      {"mMenuItemKeyboardShortcuts",
       [&]() -> Gui::Object* { return window->getDialogs()->getKeyboardShortcutsDialog(); }},
      {"mMenuItemAbout", [&]() -> Gui::Object* { return window->getDialogs()->getAboutDialog(); }},
      {"mMenuItemExportLut", [&]() -> Gui::Object* { return window->getExportLutDialog(); }},
  };
  for (const Row& row : rows) {
    choose(row.member);
    ASSERT_NE(row.dialog(), nullptr) << row.member;
    EXPECT_TRUE(row.dialog()->isVisible()) << row.member;
    // Each dialog is hidden again before the next entry is chosen, so that a visible one cannot
    // get in the way of the next row.
    row.dialog()->setVisible(false);
  }
}

// The 3D LUT page's chooser offers .lut and .cube; a file of another kind
// typed into it is refused with a message, and the look keeps no LUT.
TEST_F(MainMenuTest, TheUserLutChooserRefusesOtherKindsWithAMessage) {
  // toggleLookEditor would hide a panel that is already shown, hence the check.
  if (!window->getLookPanel()->isVisible()) window->toggleLookEditor();
  LMR::LookPanel& panel = *window->getLookPanel();
  panel.getTabBar().setCurrentPage(&panel.getLut3dTab());
  // Each step of the way to the file button is waited for, since a click goes to whatever lies
  // under the pointer: first the page, then the loader that the user LUT button brings up.
  ASSERT_TRUE(pumpUntil([&] { return panel.getLut3dTab().isVisible(); }));
  Gui::Button& userLut = panel.getLut3dTab().getUserLutButton();
  pointAt(&userLut);
  pointer({"click", "1"});
  LMR::Custom3dLutTab& loader = panel.getLut3dTab().getCustom3dLutTab();
  ASSERT_TRUE(pumpUntil([&] { return loader.isVisible(); }));
  for (const char* name : {"graded.3dl", "graded.spi3d", "graded.csp"}) {
    SCOPED_TRACE(name);
    const std::string path = home->file(name);
    // The three files have the same content and differ in their endings, which are all the
    // expected message speaks of.
    std::ofstream(path) << "3DMESH\nMesh 1 12\n";
    answerFileDialog(path);
    pointAt(loader.getFileField().getButton());
    pointer({"click", "1"});
    ASSERT_TRUE(pumpUntil([&] { return !question().empty(); }));
    EXPECT_EQ(question(), "Only .lut and .cube files can be loaded as a 3D LUT: " + path);
    EXPECT_FALSE(window->getLookModel()->isUserLutLoaded());
    window->getMessageBox()->closeSilently();
  }
}

// XML camera looks need the Rec. 709 target; otherwise nothing is loaded.
TEST_F(MainMenuTest, XmlLooksNeedTheRec709Target) {
  // The XML is well formed but has no camera look in it. It therefore fails at different stages:
  // at the colour space first, and at the missing element once the target is right.
  const std::string path = library->file("camera.xml");
  std::ofstream(path) << "<?xml version=\"1.0\"?><look/>";
  window->getLookModel()->setTargetColorSpace("Rec. 2020");
  answerFileDialog(path);
  choose("mMenuItemOpen");
  EXPECT_EQ(question(), "Failed to load file '" + path + "'. Before loading change Target Color Space to Rec. 709");
  EXPECT_FALSE(window->getLookModel()->isUserLutLoaded());

  window->getLookModel()->setTargetColorSpace("Rec. 709");
  window->getMessageBox()->closeSilently();
  answerFileDialog(path);
  choose("mMenuItemOpen");
  // This message comes from reading the file, which shows that the check of the colour space has
  // been passed.
  EXPECT_EQ(question(), "Failed to load file '" + path +
                            "'.\nERROR while loading xml-file: Malformed XML: No <kovcam> element found");
  EXPECT_FALSE(window->getLookModel()->isUserLutLoaded());
}

// A file of text without markup is not called empty; a file of no bytes is.
TEST_F(MainMenuTest, AnXmlLookOfPlainTextIsToldFromAnEmptyOne) {
  window->getLookModel()->setTargetColorSpace("Rec. 709");
  const struct {
    const char* name;
    const char* text;
    const char* reason;
  } rows[] = {
      {"notes.xml", "plain notes, no markup here\n", "the file holds text but no XML element"},
      {"empty.xml", "", "Error document empty."},
  };
  for (const auto& row : rows) {
    const std::string path = library->file(row.name);
    // The stream creates the file even when the text is empty, which gives the file of no bytes.
    std::ofstream(path) << row.text;
    if (window->getMessageBox()) window->getMessageBox()->closeSilently();
    answerFileDialog(path);
    choose("mMenuItemOpen");
    EXPECT_EQ(question(), "Failed to load file '" + path +
                              "'.\nERROR while loading xml-file: Error reading XML file: " + row.reason);
  }
  EXPECT_FALSE(window->getLookModel()->isUserLutLoaded());
}

// A refused XML look tells why: one too large to be a camera look is refused
// for its size, before it is read.
TEST_F(MainMenuTest, AnXmlLookTooLargeIsRefusedWithItsReason) {
  const std::string path = library->file("big.xml");
  std::ofstream(path) << "<kovcam>";
  // Enlarging fills the rest with zero bytes, so no large text has to be written. 13 * 1024 * 1024
  // is 13631488, the size the message names.
  std::filesystem::resize_file(path, 13 * 1024 * 1024);
  window->getLookModel()->setTargetColorSpace("Rec. 709");
  answerFileDialog(path);
  choose("mMenuItemOpen");
  const std::string reason =
      "File \"" + path + "\" is too large: 13631488 bytes, where a camera look file holds at most ";
  // Only the start of the message is compared. The limit that follows "at most" is left open, so
  // it can change without touching this test as long as 13 MiB stays above it.
  EXPECT_EQ(question().rfind("Failed to load file '" + path + "'.\nERROR while loading xml-file: " + reason, 0), 0u)
      << question();
  EXPECT_FALSE(window->getLookModel()->isUserLutLoaded());
}

// Exit is a close request: unsaved changes are asked for first.
TEST_F(MainMenuTest, ExitAsksAboutUnsavedChangesLikeClosing) {
  editSlope(1.3);
  choose("mMenuItemExit");
  ASSERT_NE(window->getLookCommands()->getDiscardDialog(), nullptr);
  EXPECT_TRUE(window->getLookCommands()->getDiscardDialog()->isVisible());
  EXPECT_FALSE(application->isQuitRequested());
  // The menus are off while the question is open, so Exit cannot be chosen a second time.
  EXPECT_FALSE(item("mMenuItemExit")->isEnabled());
  // The refusal to save lets the held-back close request go on, and only then is the quit
  // requested.
  window->getLookCommands()->getDiscardDialog()->dontSave();
  EXPECT_TRUE(application->isQuitRequested());
}

// The File menu opened by a real click, as the X server shows it.
TEST_F(MainMenuTest, TheFileMenuOpensByClickOverTheViewer) {
  // The bar's first child is the menu that holds the top entries, and the first of these is File.
  auto* bar = dynamic_cast<Gui::MenuLinux*>(menu().getMenuBar()->getChildren().front());
  ASSERT_NE(bar, nullptr);
  Gui::MenuItemLinux* file = bar->getItems().front().get();
  pointAt(file);
  pointer({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return file->getSubmenu()->isVisible(); }));
  Gui::MenuItemLinux* save = item("mMenuItemSaveLookAs");
  // The pointer rests 30 pixels from the entry's left edge, while the colour is read near its
  // right edge.
  pointAt(save, 30 - save->getWidth() / 2);
  ASSERT_TRUE(pumpUntil([&] { return save->isHighlighted(); }));
  // The highlight is a state at first; the passes let the window draw it before the picture is
  // taken.
  application->runPasses(3);

  const std::string rgb = shot("file-menu.png");
  const int width = window->getWidth();
  // Guards the reads below, which compute their offsets from the window's width without checking
  // them.
  ASSERT_EQ(rgb.size(), static_cast<size_t>(width) * window->getHeight() * 3);
  auto green = [&](int px, int py) { return this->green(rgb, px, py); };
  // The bar's grey, the drop-down's grey below it and the highlighted entry.
  EXPECT_EQ(green(file->getX(true) + file->getWidth() + 40, 5), 40);
  Gui::MenuItemLinux* open = item("mMenuItemOpen");
  // The sample lies 3 pixels inside the right edge and 2 below the top, away from the text at the
  // left. The same spot in the highlighted entry is darker: 8 against 38.
  EXPECT_EQ(green(open->getX(true) + open->getWidth() - 3, open->getY(true) + 2), 38);
  EXPECT_EQ(green(save->getX(true) + save->getWidth() - 3, save->getY(true) + 2), 8);
}

// A transient message centred over the discard dialog, as a warning over
// the viewer can come to lie: the dialog is drawn over it, pixel for pixel
// the same with and without the message, while the message shows beside it.
TEST_F(MainMenuTest, AMessageOverlayStaysBeneathAnOpenDialog) {
  editSlope(1.4);
  choose("mMenuItemExit");
  Gui::Dialog* dialog = window->getLookCommands()->getDiscardDialog();
  ASSERT_TRUE(dialog->isVisible());
  application->runPasses(3);
  const std::string alone = shot("discard-alone.png");
  // A message fits the control it is shown over: one twice as wide as the
  // dialog, centred on it, leaves the message room to reach past it.
  Gui::Object wide(window.get(), -1);
  // Starting half a dialog width further left with twice the width keeps the centre: a dialog from
  // 300 to 700 gives a control from 100 to 900, both centred on 500.
  wide.setPosition(dialog->getX(true) - dialog->getWidth() / 2, dialog->getY(true), false);
  wide.setSize(2 * dialog->getWidth(), dialog->getHeight());
  window->getViewerMessages()->show(
      &wide, "A message wider than the dialog that asks what becomes of the changes to the look", 60.0);
  GuiComponents::InfoOverlay* overlay = window->getViewerMessages()->getOverlayA();
  // These checks make sure the message really lies over the dialog and reaches past it. Without
  // them, finding no differences would prove nothing.
  ASSERT_TRUE(overlay->isVisible());
  ASSERT_TRUE(overlap(*overlay, *dialog));
  ASSERT_GT(overlay->getWidth(), dialog->getWidth());
  application->runPasses(3);
  const std::string both = shot("discard-with-message.png");
  ASSERT_EQ(alone.size(), both.size());
  EXPECT_EQ(differences(alone, both, *dialog), 0);
  // Shows that the message was drawn at all, as the overlay's rectangle also takes in the strips
  // beside the dialog.
  EXPECT_GT(differences(alone, both, *overlay), 0);
  window->getLookCommands()->getDiscardDialog()->reject();
}

// The clip name over the viewer reaches under the View menu's "Look Source"
// cascade: the cascade is drawn over it, its entries whole.
TEST_F(MainMenuTest, TheViewerInfoOverlayStaysBeneathAnOpenMenu) {
  Gui::MenuItemLinux* lookSource = item("mMenuItemLookSource");
  // From the entry up to the drop-down that holds it, and from there to the entry in the bar that
  // opens it.
  Gui::MenuLinux* view = dynamic_cast<Gui::MenuLinux*>(lookSource->getMenu());
  Gui::MenuItemLinux* viewEntry = view->getParentEntry();
  LMR::ViewerInfoOverlay* info = window->getViewerInfoOverlay();
  // The 120 wide letters make the name long enough to run beneath both menus.
  info->setFrameInformation(std::string(120, 'W'), "3840", "2160");
  pointAt(viewEntry);
  pointer({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return view->isVisible(); }));
  pointAt(lookSource);
  Gui::MenuLinux* cascade = lookSource->getSubmenu();
  ASSERT_TRUE(pumpUntil([&] { return cascade->isVisible(); }));
  // The name's line runs across the drop-down and the cascade, whatever the
  // window's size.
  info->setPosition(0, cascade->getY(true) + 4, true);
  // The overlay starts 4 pixels below the cascade's top and ends at the window's bottom: with a
  // height of 800 and the cascade at 60, it starts at 64 and is 736 high.
  info->resize(window->getWidth(), window->getHeight() - cascade->getY(true) - 4);
  application->runPasses(3);
  // The two pictures differ only in whether the name is shown, so any of it drawn over a menu
  // would appear as differing pixels there.
  const std::string named = shot("look-source-named.png");
  info->setVisible(false);
  application->runPasses(3);
  const std::string plain = shot("look-source-plain.png");
  EXPECT_EQ(differences(named, plain, *cascade), 0);
  EXPECT_EQ(differences(named, plain, *view), 0);
  // The longest entry fits its menu.
  Gui::MenuItemLinux* clipLook = item("mMenuItemUseClipLook");
  EXPECT_LE(clipLook->getLabel()->getX(false) + clipLook->getLabel()->getWidth(), cascade->getWidth());
  // Escape closes one level at a time: the cascade first while its drop-down stays open, then the
  // drop-down. After that nothing may hold the input any more.
  pointer({"key", "Escape"});
  ASSERT_TRUE(pumpUntil([&] { return !cascade->isVisible(); }));
  EXPECT_TRUE(view->isVisible());
  pointer({"key", "Escape"});
  ASSERT_TRUE(pumpUntil([&] { return !view->isVisible(); }));
  EXPECT_FALSE(window->hasGrab());
}

// File > Export > CDL chosen by clicks: while its chooser is open the File
// menu is neither open nor drawn.
TEST_F(MainMenuTest, ChoosingAnEntryClosesTheMenusBeforeItsChooserOpens) {
  Gui::MenuItemLinux* cdl = item("mMenuItemExportCdl");
  Gui::MenuItemLinux* exportEntry = item("mMenuItemExport");
  Gui::MenuLinux* fileMenu = dynamic_cast<Gui::MenuLinux*>(exportEntry->getMenu());
  Gui::MenuItemLinux* file = fileMenu->getParentEntry();
  application->runPasses(3);
  const std::string closed = shot("cdl-before.png");
  pointAt(file);
  pointer({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return fileMenu->isVisible(); }));
  pointAt(exportEntry);
  ASSERT_TRUE(pumpUntil([&] { return cdl->getMenu() && exportEntry->getSubmenu()->isVisible(); }));
  pointAt(cdl);
  ASSERT_TRUE(pumpUntil([&] { return cdl->isHighlighted(); }));
  application->runPasses(3);
  const std::string open = shot("cdl-menu.png");
  // Confirms that the open menu changes the pixels of its rectangle, so that finding none changed
  // later means it is gone.
  ASSERT_GT(differences(closed, open, *fileMenu), 0);

  std::string during;
  // Starts as true so that the check below passes only if the value was really read while the
  // chooser was open.
  bool menuShown = true;
  // Runs again and again as a posted task until the chooser has the input, then lets it be drawn
  // before taking the picture. Without a chooser the count starts over at 3; with one it goes 3,
  // 2, 1, 0, and the shot is taken at 0.
  std::function<void(int)> look = [&](int passes) {
    auto* chooser = dynamic_cast<Gui::FileChooser*>(window->getTopGrab());
    if (!chooser || passes > 0) {
      // The task refers to look itself and not to a copy, so look has to live until the last
      // posted call has run.
      window->postToGuiThread([&look, chooser, passes] { look(chooser ? passes - 1 : 3); });
      return;
    }
    menuShown = fileMenu->isVisible();
    during = shot("cdl-chooser.png");
    // Comes after the picture, as it closes the chooser; cancelling also means that no CDL is
    // written.
    chooser->cancel();
  };
  // Posted before the click, so that the watch is already running when the chooser opens.
  window->postToGuiThread([&look] { look(3); });
  pointer({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !during.empty(); }));
  EXPECT_FALSE(menuShown);
  // Where the menu was, the window shows what it showed before it opened;
  // the chooser and its shadow lie elsewhere.
  EXPECT_EQ(differences(closed, during, *fileMenu), 0);
  EXPECT_FALSE(window->hasGrab());
}

}  // namespace

}  // namespace MainMenuTests
