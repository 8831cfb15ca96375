#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "app/DiscardChangesDialog.h"
#include "app/ExportLutDialog.h"
#include "app/AboutDialog.h"
#include "app/KeyboardShortcutsDialog.h"
#include "app/PreferencesDialog.h"
#include "app/LookHistory.h"
#include "app/LookModel.h"
#include "app/LookPanel.h"
#include "app/SlopeOffsetPowerTab.h"
#include "gui/ColorWheel.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/WindowHeader.h"
#include "app/Viewer.h"
#include "app/ViewerInfoOverlay.h"
#include "gui/ApplicationWindows.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/MenuBar.h"
#include "gui/MenuItemLinux.h"
#include "gui/MenuLinux.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

using MainMenuTest = CommandsFixture;

TEST_F(MainMenuTest, ItemsCarryTheirTextsShortcutsAndStartStates) {
  struct Row {
    const char* member;
    const char* text;
    const char* shortcut;
    bool enabled;
  };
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
    auto* entry = dynamic_cast<Gui::MenuItemLinux*>(fresh.getItem(row.member));
    ASSERT_NE(entry, nullptr) << row.member;
    EXPECT_EQ(entry->getLabel()->getText(), row.text) << row.member;
    const std::string shortcut = entry->getShortcutLabel() ? entry->getShortcutLabel()->getText() : "";
    EXPECT_EQ(shortcut, row.shortcut) << row.member;
    EXPECT_EQ(entry->isEnabled(), row.enabled) << row.member;
  }
  EXPECT_EQ(fresh.getItem("mMenuItemOnlineHelp"), nullptr);
  // The bar lies across the window's top, the window header below it.
  EXPECT_EQ(menu().getMenuBar()->getY(false), 0);
  EXPECT_EQ(menu().getMenuBar()->getHeight(), 20);
  EXPECT_EQ(window->getWindowHeader()->getY(false), 20);
}

// Which items each enabling operation reaches.
TEST_F(MainMenuTest, EnablingOperationsReachTheirOwnItems) {
  const std::vector<std::string> history = {"mMenuItemToggle", "mMenuItemUndo", "mMenuItemRedo"};
  const std::vector<std::string> outsideLookEditing = {"mMenuItemExit", "mMenuItemPreferences", "mMenuItemAbout",
                                                       "mMenuItemShowPictra", "mMenuItemFullScreen",
                                                       "mMenuItemKeyboardShortcuts", "mMenuItemDpxHandling"};
  for (const std::string& name : history) menu().setMenuItemEnabled(name, true);
  menu().setMenuItemEnabled("mMenuItemShowPictra", true);

  menu().setItemsEnabled(false);
  for (const std::string& name : history) EXPECT_TRUE(item(name)->isEnabled()) << name;
  EXPECT_FALSE(item("mMenuItemExit")->isEnabled());
  EXPECT_FALSE(item("mMenuItemNewLook")->isEnabled());

  menu().setItemsEnabled(true);
  menu().setLookEditingEnabled(false);
  for (const std::string& name : outsideLookEditing) EXPECT_TRUE(item(name)->isEnabled()) << name;
  EXPECT_FALSE(item("mMenuItemSaveLook")->isEnabled());
  EXPECT_FALSE(item("mMenuItemExportCdl")->isEnabled());

  // Only the eight known names are addressed.
  menu().setMenuItemEnabled("mMenuItemExit", true);
  menu().setMenuItemEnabled("mMenuItemSaveLookAs", true);
  EXPECT_FALSE(item("mMenuItemSaveLookAs")->isEnabled());
  menu().setMenuItemEnabled("mMenuItemSaveLook", true);
  EXPECT_TRUE(item("mMenuItemSaveLook")->isEnabled());

  // Deactivating remembers the look-editing state and brings it back.
  menu().setMenusActive(false);
  EXPECT_FALSE(item("mMenuItemExit")->isEnabled());
  menu().setMenusActive(true);
  EXPECT_TRUE(item("mMenuItemExit")->isEnabled());
  EXPECT_FALSE(item("mMenuItemResetLook")->isEnabled());

  // A demo look keeps Open, Reset Look and Save Look off whatever enables
  // the menus.
  window->setDemoLookSelected(true);
  window->setMenusEnabled(true);
  for (const char* name : {"mMenuItemOpen", "mMenuItemResetLook", "mMenuItemSaveLook"}) {
    EXPECT_FALSE(item(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(item("mMenuItemNewLook")->isEnabled());
  EXPECT_FALSE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
  window->setDemoLookSelected(false);
  window->setMenusEnabled(true);
  EXPECT_TRUE(item("mMenuItemOpen")->isEnabled());
  EXPECT_TRUE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
}

// Every wired shortcut typed on the real X server, with what it sets off.
TEST_F(MainMenuTest, ShortcutsFireTheirItemsFromTheKeyboard) {
  struct Row {
    const char* keys;
    std::function<void()> before;
    std::function<bool()> done;
  };
  const std::string saved = library->file("typed.kvl");
  const std::string cdl = library->file("typed.cdl");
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
      {"ctrl+r", [] {}, [&] { return question() == "The current look contains unsaved changes.\n Do you want to reset?"; }},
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
    if (window->getMessageBox()) window->getMessageBox()->closeSilently();
    pressKeys(row.keys);
    EXPECT_TRUE(pumpUntil(row.done)) << row.keys;
  }
}

TEST_F(MainMenuTest, SaveAsAsksInTheLibraryAndCancellingLeavesTheItemsEnabled) {
  editSlope(1.25);
  window->setMenusEnabled(false);
  answerFileDialog("");
  choose("mMenuItemSaveLookAs");
  EXPECT_EQ(choosersAnswered, 1);
  EXPECT_EQ(chooserFolder, library->path());
  EXPECT_TRUE(item("mMenuItemExit")->isEnabled());
  EXPECT_TRUE(menu().getLookFileName().empty());
  EXPECT_TRUE(window->getLookModel()->isModified());

  // A name without a folder is no place to save to: the dialog asks.
  menu().setLookFileName("named.kvl");
  answerFileDialog(library->file("asked.kvl"));
  EXPECT_TRUE(menu().saveLook());
  EXPECT_EQ(menu().getLookFileName(), library->file("asked.kvl"));
  EXPECT_FALSE(window->getLookModel()->isModified());
}

// A name the look file cannot hold: the message says so and its Ok asks
// for another name in the library.
TEST_F(MainMenuTest, ASaveErrorIsShownAndOkAsksAgain) {
  const std::string tooLong = library->file("a-name-far-too-long-for-a-look-file.kvl");
  answerFileDialog(tooLong);
  EXPECT_FALSE(menu().saveLookAs());
  EXPECT_FALSE(fs::exists(tooLong));
  EXPECT_TRUE(menu().getLookFileName().empty());
  Gui::GuiMessageBox* box = window->getMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_NE(box->getTextLabel()->getText().find("32"), std::string::npos) << box->getTextLabel()->getText();

  answerFileDialog(library->file("short.kvl"));
  box->onFirstButton();
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(library->file("short.kvl")); }));
  EXPECT_EQ(choosersAnswered, 2);
  EXPECT_EQ(menu().getLookFileName(), library->file("short.kvl"));
}

TEST_F(MainMenuTest, LibrarySavesAreTimeStampedAndNeverReplaceAFile) {
  std::tm time{};
  time.tm_year = 2024 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 5;
  time.tm_hour = 9;
  time.tm_min = 8;
  time.tm_sec = 7;
  EXPECT_EQ(LMR::MainMenu::libraryFileName(time), "Look_20240305_090807.kvl");

  editSlope(1.5);
  choose("mMenuItemSaveToLibrary");
  editSlope(1.75);
  choose("mMenuItemSaveToLibrary");
  editSlope(2.0);
  choose("mMenuItemSaveToLibrary");
  const std::vector<std::string> names = filesIn(library->path());
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) EXPECT_EQ(name.rfind("Look_", 0), 0u) << name;
  EXPECT_EQ(fs::path(menu().getLookFileName()).parent_path().string(), library->path());
}

TEST_F(MainMenuTest, RadioPairsAndTheirSignals) {
  std::vector<bool> sequences;
  menu().imageSequencesToggled.connect([&](bool on) { sequences.push_back(on); });
  choose("mMenuItemSingleFiles");
  EXPECT_EQ(item("mMenuItemImageSequences")->getLabel()->getText(), "(  )   Image sequences");
  EXPECT_EQ(item("mMenuItemSingleFiles")->getLabel()->getText(), "(X)   Single files");
  choose("mMenuItemImageSequences");
  choose("mMenuItemImageSequences");
  EXPECT_EQ(sequences, (std::vector<bool>{false, true, true}));

  choose("mMenuItemUseLookEditor");
  EXPECT_FALSE(window->isUseClipLook());
  EXPECT_EQ(item("mMenuItemUseClipLook")->getLabel()->getText(), "(  )   Use individual look from Quicktime");
  EXPECT_EQ(item("mMenuItemUseLookEditor")->getLabel()->getText(), "(X)   Use look editor");
  choose("mMenuItemUseClipLook");
  choose("mMenuItemUseClipLook");
  EXPECT_TRUE(window->isUseClipLook());
  EXPECT_EQ(item("mMenuItemUseClipLook")->getLabel()->getText(), "(X)   Use individual look from Quicktime");
}

// The ending as written decides: only ".lut" and ".cube" are LUTs.
TEST_F(MainMenuTest, OpenTakesLutsByTheirEndingAndEverythingElseAsALook) {
  std::string cube = "LUT_3D_SIZE 33\n";
  for (int b = 0; b < 33; ++b)
    for (int g = 0; g < 33; ++g)
      for (int r = 0; r < 33; ++r)
        cube += std::to_string(r / 32.0) + " " + std::to_string(g / 32.0) + " " + std::to_string(b / 32.0) + "\n";
  for (const char* name : {"grade.cube", "grade.CUBE"}) {
    std::ofstream(library->file(name)) << cube;
  }
  const std::string look = writeLook("upper.KVL", 1.5);
  struct Row {
    const char* name;
    bool userLut;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"upper.KVL", false, ""},
      {"grade.CUBE", false, "Failed open file '" + library->file("grade.CUBE") + "'."},
      {"grade.cube", true, ""},
  };
  for (const Row& row : rows) {
    if (window->getMessageBox()) window->getMessageBox()->closeSilently();
    answerFileDialog(library->file(row.name));
    choose("mMenuItemOpen");
    EXPECT_EQ(window->getLookModel()->isUserLutLoaded(), row.userLut) << row.name;
    EXPECT_EQ(question(), row.message) << row.name;
  }
  EXPECT_EQ(slopeRed(), 1.5);
  EXPECT_EQ(window->getLookFileName(), look);
}

TEST_F(MainMenuTest, CdlExportFailureNamesTheFile) {
  const std::string path = library->file("missing-folder/look.cdl");
  answerFileDialog(path);
  choose("mMenuItemExportCdl");
  EXPECT_EQ(question(), "Failed to write file '" + path + ".");
  EXPECT_FALSE(fs::exists(path));
}

// The 3D LUT export takes the menus while it is open and gives them back
// however it closes: after a written LUT and after Escape every item is
// enabled again and the keys reach their commands.
TEST_F(MainMenuTest, TheLutExportGivesTheMenusBackWhenItCloses) {
  const std::vector<std::string> members = {"mMenuItemExit",   "mMenuItemOpen",        "mMenuItemExportLut",
                                            "mMenuItemLookEditor", "mMenuItemPreferences", "mMenuItemAbout"};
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
  answerFileDialog(lut);
  pressKeys("Return");
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(lut) && !exportDialogShown(); }));
  EXPECT_TRUE(menusEnabled());

  pressKeys("ctrl+l");
  ASSERT_TRUE(pumpUntil(exportDialogShown));
  pressKeys("Escape");
  ASSERT_TRUE(pumpUntil([&] { return !exportDialogShown(); }));
  EXPECT_TRUE(menusEnabled());

  answerFileDialog("");
  pressKeys("ctrl+o");
  EXPECT_TRUE(pumpUntil([&] { return choosersAnswered == 2; }));
}

TEST_F(MainMenuTest, DialogItemsShowTheirDialogs) {
  struct Row {
    const char* member;
    std::function<Gui::Object*()> dialog;
  };
  const std::vector<Row> rows = {
      {"mMenuItemPreferences", [&]() -> Gui::Object* { return window->getPreferencesDialog(); }},
      {"mMenuItemKeyboardShortcuts", [&]() -> Gui::Object* { return window->getKeyboardShortcutsDialog(); }},
      {"mMenuItemAbout", [&]() -> Gui::Object* { return window->getAboutDialog(); }},
      {"mMenuItemExportLut", [&]() -> Gui::Object* { return window->getExportLutDialog(); }},
  };
  for (const Row& row : rows) {
    choose(row.member);
    ASSERT_NE(row.dialog(), nullptr) << row.member;
    EXPECT_TRUE(row.dialog()->isVisible()) << row.member;
    row.dialog()->setVisible(false);
  }
}

// XML camera looks need the Rec. 709 target; otherwise nothing is loaded.
TEST_F(MainMenuTest, XmlLooksNeedTheRec709Target) {
  const std::string path = library->file("camera.xml");
  std::ofstream(path) << "<?xml version=\"1.0\"?><look/>";
  window->getLookModel()->setTargetColorSpace("Rec. 2020");
  answerFileDialog(path);
  choose("mMenuItemOpen");
  EXPECT_EQ(question(), "Failed to load file '" + path + ". Before loading change Target Color Space to Rec. 709");
  EXPECT_FALSE(window->getLookModel()->isUserLutLoaded());

  window->getLookModel()->setTargetColorSpace("Rec. 709");
  window->getMessageBox()->closeSilently();
  answerFileDialog(path);
  choose("mMenuItemOpen");
  EXPECT_EQ(question(), "Failed to load file '" + path + ".");
  EXPECT_FALSE(window->getLookModel()->isUserLutLoaded());
}

// Exit is a close request: unsaved changes are asked for first.
TEST_F(MainMenuTest, ExitAsksAboutUnsavedChangesLikeClosing) {
  editSlope(1.3);
  choose("mMenuItemExit");
  ASSERT_NE(window->getDiscardDialog(), nullptr);
  EXPECT_TRUE(window->getDiscardDialog()->isVisible());
  EXPECT_FALSE(application->isQuitRequested());
  EXPECT_FALSE(item("mMenuItemExit")->isEnabled());
  window->getDiscardDialog()->dontSave();
  EXPECT_TRUE(application->isQuitRequested());
}

// The File menu opened by a real click, as the X server shows it.
TEST_F(MainMenuTest, TheFileMenuOpensByClickOverTheViewer) {
  auto* bar = dynamic_cast<Gui::MenuLinux*>(menu().getMenuBar()->getChildren().front());
  ASSERT_NE(bar, nullptr);
  Gui::MenuItemLinux* file = bar->getItems().front().get();
  const std::string title = "Lumora menu test " + std::to_string(getpid());
  window->setTitle(title);
  std::string id;
  ASSERT_TRUE(pumpUntil([&] {
    id.clear();
    TestSupport::runProgram({"xdotool", "search", "--name", "^" + title + "$"}, &id);
    return !id.empty();
  }));
  id = id.substr(0, id.find('\n'));
  const int x = file->getX(true) + file->getWidth() / 2;
  const int y = file->getY(true) + file->getHeight() / 2;
  TestSupport::runProgram({"xdotool", "mousemove", "--window", id, std::to_string(x), std::to_string(y), "click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return file->getSubmenu()->isVisible(); }));
  Gui::MenuItemLinux* save = item("mMenuItemSaveLookAs");
  TestSupport::runProgram({"xdotool", "mousemove", "--window", id, std::to_string(save->getX(true) + 30),
                           std::to_string(save->getY(true) + save->getHeight() / 2)});
  ASSERT_TRUE(pumpUntil([&] { return save->isHighlighted(); }));
  application->runPasses(3);

  const std::string png = home->file("file-menu.png");
  ASSERT_EQ(TestSupport::runProgram({"import", "-window", id, png}), 0);
  if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR")) fs::copy_file(png, std::string(keep) + "/file-menu.png", fs::copy_options::overwrite_existing);
  std::string rgb;
  TestSupport::runProgram({"convert", png, "-depth", "8", "rgb:-"}, &rgb);
  const int width = window->getWidth();
  ASSERT_EQ(rgb.size(), static_cast<size_t>(width) * window->getHeight() * 3);
  auto green = [&](int px, int py) { return static_cast<unsigned char>(rgb[(static_cast<size_t>(py) * width + px) * 3 + 1]); };
  // The bar's grey, the drop-down's grey below it and the highlighted entry.
  EXPECT_EQ(green(file->getX(true) + file->getWidth() + 40, 5), 40);
  Gui::MenuItemLinux* open = item("mMenuItemOpen");
  EXPECT_EQ(green(open->getX(true) + open->getWidth() - 3, open->getY(true) + 2), 38);
  EXPECT_EQ(green(save->getX(true) + save->getWidth() - 3, save->getY(true) + 2), 8);
}

}  // namespace
