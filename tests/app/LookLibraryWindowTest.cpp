#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CameraClipFixtures.h"
#include "CommandsFixture.h"
#include "MainWindowFixture.h"
#include "app/browser/LookFileSystem.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/InvalidPathDialog.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/look/LookModel.h"
#include "app/metadata/MetaDataPanel.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "app/panel/LookPanel.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "app/window/WindowHeader.h"
#include "base/CodePageConversion.h"
#include "base/ErrorValue.h"
#include "colorcore/atoms/cicRecordedLookImport.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/MultilineTextField.h"
#include "gui/Scrollbar.h"
#include "gui/Settings.h"
#include "gui/Splitter.h"
#include "gui/TextField.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/ImagePreviewElement.h"
#include "guicomponents/InfoOverlay.h"
#include "guicomponents/SliderValue.h"
#include "guicomponents/TreeViewSwitcher.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace LookLibraryWindowTests {

namespace {

const char* const kKvlTool = LUMORA_SOURCE_DIR "/tests/colorcore/data/kvl_tool.py";

std::map<std::string, std::string> parseLook(const std::string& path) {
  std::string text;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), kKvlTool, "parse", path}, &text), 0);
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

// The value the independent reader finds for a parameter id.
double storedValue(const std::map<std::string, std::string>& fields, unsigned id) {
  std::istringstream ids(fields.at("ids"));
  std::istringstream values(fields.at("values"));
  std::string idText;
  std::string valueText;
  while (std::getline(ids, idText, ',') && std::getline(values, valueText, ',')) {
    if (std::stoul(idText) == id) return std::stod(valueText);
  }
  ADD_FAILURE() << "no parameter " << id;
  return 0.0;
}

std::string fourDecimals(double value) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(4);
  text << value;
  return text.str();
}

class LookLibraryWindowTest : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // List mode: one row per look, so that a click lands on a known row.
    lookLibrary().getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::List);
  }

  LMR::LookFileSystem& lookLibrary() { return *window->getLookFileSystem(); }

  // The row of a look in a folder once the folder is scanned; null when it
  // is not listed.
  GuiComponents::FileSystemItem* row(const std::string& folder, const std::string& name) {
    GuiComponents::FileSystemItem* folderItem = lookLibrary().getFirstItem()->findItem(folder, -1, true);
    if (!folderItem) return nullptr;
    if (!pumpUntil([folderItem] { return folderItem->isScanned() && !folderItem->isRunning(); })) return nullptr;
    for (int i = 0; i < folderItem->getChildCount(); ++i) {
      if (folderItem->getChild(i)->getText() == name) {
        return dynamic_cast<GuiComponents::FileSystemItem*>(folderItem->getChild(i));
      }
    }
    return nullptr;
  }

  std::vector<std::string> rowTexts(const std::string& folder) {
    std::vector<std::string> texts;
    GuiComponents::FileSystemItem* folderItem = lookLibrary().getFirstItem()->findItem(folder, -1, true);
    if (!folderItem || !pumpUntil([folderItem] { return folderItem->isScanned() && !folderItem->isRunning(); })) {
      return texts;
    }
    for (int i = 0; i < folderItem->getChildCount(); ++i) texts.push_back(folderItem->getChild(i)->getText());
    return texts;
  }

  // A press on a row as the panel reports it: the tree selects, then the
  // panel tells what was pressed.
  void press(GuiComponents::FileSystemItem* item) {
    lookLibrary().getTree()->selectItem(item, false, true);
    lookLibrary().itemClicked(item);
    application->runPasses(2);
  }

  // A real click on the row, through the X server.
  void clickRow(GuiComponents::FileSystemItem* item) {
    window->resize(1600, 900);
    application->runPasses(3);
    Gui::Tree& tree = *lookLibrary().getTree();
    int rowY = -1;
    for (int y = 0; y < tree.getHeight() && rowY < 0; y += 4) {
      if (tree.itemAt(40, y) == item) rowY = y;
    }
    ASSERT_GE(rowY, 0) << "the row is on screen";
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousemove", "--window", xWindowId(),
                                       std::to_string(tree.getX(true) + 40), std::to_string(tree.getY(true) + rowY + 2),
                                       "click", "1"}),
              0);
  }

  std::string demoFolder() { return lookLibrary().getDemoFolderItem()->getPath(); }

  std::string xWindowId() {
    const std::string title = "Lumora look library test " + std::to_string(getpid());
    window->setTitle(title);
    std::string output;
    pumpUntil([&] {
      output.clear();
      TestSupport::runProgram({"xdotool", "search", "--name", "^" + title + "$"}, &output);
      return !output.empty();
    });
    return output.substr(0, output.find('\n'));
  }

  bool editingEnabled() { return window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled(); }

  // The window's pixel at (x, y) as "r,g,b" from an ImageMagick screenshot,
  // kept as name.png in LUMORA_SCREENSHOT_DIR when that names a folder.
  std::string screenPixel(const std::string& name, int x, int y) {
    application->runPasses(3);
    const std::string path = home->file(name + ".png");
    if (TestSupport::runProgram({"import", "-window", xWindowId(), path}) != 0) return "";
    if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR")) {
      TestSupport::runProgram({"cp", path, std::string(keep) + "/" + name + ".png"});
    }
    std::string rgb;
    TestSupport::runProgram({"convert", path, "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y),
                             "-depth", "8", "rgb:-"},
                            &rgb);
    if (rgb.size() != 3) return "";
    return std::to_string(static_cast<unsigned char>(rgb[0])) + "," +
           std::to_string(static_cast<unsigned char>(rgb[1])) + "," +
           std::to_string(static_cast<unsigned char>(rgb[2]));
  }

  // Whether the window's title names the look file, marked as changed or
  // not; the window applies a new title on a pass of its own.
  bool titled(const std::string& path, bool marked) {
    const std::string end = " - " + path + (marked ? "*" : "");
    return pumpUntil([&] {
      const std::string title = window->getTitle();
      return title.size() > end.size() && title.substr(title.size() - end.size()) == end;
    });
  }

  std::string slopeText(int channel) {
    return window->getLookPanel()->getCdlTab().getSlopeUnit().getRow(channel).valueField->getText();
  }
};

TEST_F(LookLibraryWindowTest, SitsBelowTheClipBrowserColumnAndOnlyInTheNormalLayout) {
  window->resize(2000, 1000);
  application->runPasses(2);
  LMR::LookFileSystem& library = lookLibrary();
  const int top = window->getWindowHeader()->getY(false) + window->getWindowHeader()->getHeight();
  const int column = 2000 / 5;
  const int height = (1000 - top - 2) / 2;
  EXPECT_TRUE(library.isVisible());
  EXPECT_EQ(library.getX(false), 2);
  EXPECT_EQ(library.getY(false), top + height + 2);
  EXPECT_EQ(library.getWidth(), std::max(520, column));
  EXPECT_EQ(library.getHeight(), height);
  // Flush with the splitter's bottom end.
  EXPECT_EQ(library.getY(false) + library.getHeight(), window->getSplitter()->getY(false) + 2 * height + 2);
  window->toggleFullScreen();
  EXPECT_FALSE(library.isVisible());
  window->toggleFullScreen();
  EXPECT_FALSE(library.isVisible());
  window->toggleFullScreen();
  EXPECT_TRUE(library.isVisible());
}

TEST_F(LookLibraryWindowTest, ListsLookFilesOfBothCasesAndTheDemoLooksWeWroteAtBuildTime) {
  writeLook("a.kvl", 1.1);
  writeLook("B.KVL", 1.2);
  TestSupport::writeFile(library->file("notes.txt"), "no look");
  std::filesystem::create_directory(library->file("sub"));
  window->refreshLookLibrary();
  EXPECT_EQ(lookLibrary().getFirstItem()->getChild(0), lookLibrary().getDemoFolderItem());
  EXPECT_EQ(lookLibrary().getDemoFolderItem()->getText(), "Demo Look Files");
  EXPECT_EQ(lookLibrary().getLibraryDirectory(), library->path());
  // The look rows in natural order, the folder first; no other files.
  EXPECT_EQ(rowTexts(library->path()), (std::vector<std::string>{"sub", "a.kvl", "B.KVL"}));
  const std::vector<std::string> demos = rowTexts(demoFolder());
  EXPECT_EQ(demos, (std::vector<std::string>{"Bleach Bypass.kvl", "Cool.kvl", "Day For Night.kvl", "Warm.kvl"}));
  // Every demo look is a valid look file for the independent reader, within
  // the camera's name limit.
  for (const std::string& name : demos) {
    const auto fields = parseLook(demoFolder() + "/" + name);
    EXPECT_EQ(fields.at("magic"), "FLVK") << name;
    EXPECT_EQ(fields.at("crc_ok"), "1") << name;
    EXPECT_LE(name.size(), LMR::LookFileSystem::kCameraNameLimit);
  }
}

// A real click on a look's row opens it: the CDL tab shows the slope the
// independent reader finds in the file, the row stays selected and the look
// is the menu's current look file.
TEST_F(LookLibraryWindowTest, AClickOpensTheLookAndTheCdlTabShowsItsValues) {
  const std::string path = library->file("graded.kvl");
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), kKvlTool, "craft", path,
                                     "params=3011:1.25,3012:0.875,3013:0.5,3001:0.0625,3040:1.5"}),
            0);
  window->refreshLookLibrary();
  GuiComponents::FileSystemItem* graded = row(library->path(), "graded.kvl");
  ASSERT_NE(graded, nullptr);
  const auto fields = parseLook(path);
  clickRow(graded);
  Gui::Tree& tree = *lookLibrary().getTree();
  ASSERT_TRUE(pumpUntil([&] { return menu().getLookFileName() == path; }));
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_EQ(slopeText(channel), fourDecimals(storedValue(fields, 3011 + channel))) << channel;
  }
  EXPECT_EQ(window->getLookPanel()->getCdlTab().getOffsetUnit().getRow(0).valueField->getText(),
            fourDecimals(storedValue(fields, 3001)));
  EXPECT_EQ(tree.getLastSelectedItem(), graded);
  EXPECT_FALSE(window->isLookLocked());
}

// A demo look is locked: no editing, no note, no Reset Look or Save Look,
// also when the menus come back; it loads untitled, so no save can replace
// it. A look of the user's folder lifts the lock.
TEST_F(LookLibraryWindowTest, ADemoLookLocksEditingResetAndSave) {
  writeLook("mine.kvl", 1.3);
  window->refreshLookLibrary();
  GuiComponents::FileSystemItem* warm = row(demoFolder(), "Warm.kvl");
  ASSERT_NE(warm, nullptr);
  press(warm);
  EXPECT_TRUE(window->isLookLocked());
  EXPECT_FALSE(editingEnabled());
  EXPECT_FALSE(window->getDialogs()->getLookInformationDialog()->getNoteField()->isEnabled());
  window->setMenusEnabled(true);
  for (const char* member : {"mMenuItemResetLook", "mMenuItemSaveLook", "mMenuItemOpen"}) {
    EXPECT_FALSE(item(member)->isEnabled()) << member;
  }
  EXPECT_EQ(menu().getLookFileName(), "");
  EXPECT_EQ(lookLibrary().getTree()->getLastSelectedItem(), warm);

  GuiComponents::FileSystemItem* mine = row(library->path(), "mine.kvl");
  ASSERT_NE(mine, nullptr);
  press(mine);
  EXPECT_FALSE(window->isLookLocked());
  EXPECT_TRUE(editingEnabled());
  EXPECT_TRUE(window->getDialogs()->getLookInformationDialog()->getNoteField()->isEnabled());
  EXPECT_TRUE(item("mMenuItemResetLook")->isEnabled());
  EXPECT_TRUE(item("mMenuItemSaveLook")->isEnabled());
  EXPECT_NEAR(slopeRed(), 1.3, 1e-6);
}

// A demo look saved to the library with n becomes the user's look under
// its new file: the lock goes with the save, as it would with a click on
// that file.
TEST_F(LookLibraryWindowTest, ADemoLookSavedToTheLibraryIsUnlocked) {
  GuiComponents::FileSystemItem* warm = row(demoFolder(), "Warm.kvl");
  ASSERT_NE(warm, nullptr);
  press(warm);
  ASSERT_TRUE(window->isLookLocked());
  pressKeys("n");
  ASSERT_TRUE(pumpUntil([&] { return menu().getLookFilePath().rfind(library->path(), 0) == 0; }));
  EXPECT_TRUE(std::filesystem::exists(menu().getLookFilePath()));
  EXPECT_FALSE(window->isLookLocked());
  EXPECT_TRUE(editingEnabled());
  EXPECT_TRUE(item("mMenuItemSaveLook")->isEnabled());
}

// A demo look is untitled in the title bar too. Ctrl+Z from it back to the
// user's own look takes the lock away with the demo look: the library shows
// the user's file and the look can be edited and saved; Ctrl+Z again, back
// to the demo look, locks it again.
TEST_F(LookLibraryWindowTest, HistoryStepsTakeTheDemoLockWithTheDemoLook) {
  const std::string mine = writeLook("mine.kvl", 1.3);
  window->refreshLookLibrary();
  GuiComponents::FileSystemItem* mineRow = row(library->path(), "mine.kvl");
  GuiComponents::FileSystemItem* warm = row(demoFolder(), "Warm.kvl");
  ASSERT_NE(mineRow, nullptr);
  ASSERT_NE(warm, nullptr);
  press(mineRow);
  press(warm);
  ASSERT_TRUE(window->isLookLocked());
  EXPECT_TRUE(pumpUntil([&] { return window->getTitle().find(" - ") == std::string::npos; })) << window->getTitle();
  pressKeys("ctrl+z");
  ASSERT_TRUE(pumpUntil([&] { return menu().getLookFilePath() == mine; }));
  EXPECT_NEAR(slopeRed(), 1.3, 1e-6);
  EXPECT_FALSE(window->isLookLocked());
  EXPECT_TRUE(editingEnabled());
  EXPECT_TRUE(item("mMenuItemSaveLook")->isEnabled());
  EXPECT_EQ(lookLibrary().getTree()->getLastSelectedItem(), mineRow);
  EXPECT_TRUE(titled(mine, false)) << window->getTitle();
  pressKeys("ctrl+z");
  ASSERT_TRUE(pumpUntil([&] { return menu().getLookFilePath().empty(); }));
  EXPECT_TRUE(window->isLookLocked());
  EXPECT_FALSE(editingEnabled());
  EXPECT_FALSE(item("mMenuItemSaveLook")->isEnabled());
  EXPECT_EQ(lookLibrary().getTree()->getLastSelectedItem(), warm);
}

// A look file that cannot be read is said so, and the library goes back to
// showing the look still in use, not the one that failed.
TEST_F(LookLibraryWindowTest, ALookThatFailsToLoadIsNotLeftSelected) {
  const std::string mine = writeLook("mine.kvl", 1.3);
  ASSERT_EQ(TestSupport::runProgram({"sh", "-c", "echo not a look > '" + library->file("broken.kvl") + "'"}), 0);
  window->refreshLookLibrary();
  GuiComponents::FileSystemItem* mineRow = row(library->path(), "mine.kvl");
  GuiComponents::FileSystemItem* broken = row(library->path(), "broken.kvl");
  ASSERT_NE(mineRow, nullptr);
  ASSERT_NE(broken, nullptr);
  press(mineRow);
  ASSERT_EQ(menu().getLookFilePath(), mine);
  press(broken);
  EXPECT_NE(question().find("broken.kvl"), std::string::npos) << question();
  EXPECT_EQ(menu().getLookFilePath(), mine);
  EXPECT_NEAR(slopeRed(), 1.3, 1e-6);
  EXPECT_EQ(lookLibrary().getTree()->getLastSelectedItem(), mineRow);
}

// F2 over the loaded look renames it in place; Return moves the file and
// the look keeps its new name as the current look file.
TEST_F(LookLibraryWindowTest, F2RenamesTheLoadedLookInPlace) {
  const std::string old = writeLook("old.kvl", 1.2);
  window->refreshLookLibrary();
  GuiComponents::FileSystemItem* item = row(library->path(), "old.kvl");
  ASSERT_NE(item, nullptr);
  clickRow(item);
  ASSERT_TRUE(pumpUntil([&] { return menu().getLookFileName() == old; }));
  pressKeys("F2");
  ASSERT_TRUE(pumpUntil([&] { return item->getEditor() != nullptr; }));
  item->getEditor()->setText("Night");
  pressKeys("Return");
  const std::string renamed = library->file("Night.kvl");
  ASSERT_TRUE(pumpUntil([&] { return menu().getLookFileName() == renamed; }));
  EXPECT_TRUE(std::filesystem::exists(renamed));
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_EQ(item->getText(), "Night.kvl");
  EXPECT_FALSE(lookLibrary().isRenamePending());
}

// Deselecting the loaded look returns to the clip's look (the default look
// for a DPX still) and lifts a demo lock.
TEST_F(LookLibraryWindowTest, DeselectingTheLookReturnsToTheDefaultLook) {
  GuiComponents::FileSystemItem* cool = row(demoFolder(), "Cool.kvl");
  ASSERT_NE(cool, nullptr);
  press(cool);
  ASSERT_TRUE(window->isLookLocked());
  ASSERT_NE(slopeRed(), 1.0);
  lookLibrary().getTree()->clearSelection();
  lookLibrary().itemClicked(cool);
  EXPECT_DOUBLE_EQ(slopeRed(), 1.0);
  EXPECT_FALSE(window->isLookLocked());
  EXPECT_TRUE(item("mMenuItemSaveLook")->isEnabled());
}

// A camera clip whose recorded CDL values lie partly outside their ranges,
// opened over a demo look, gives the same whole look as over the default
// one: each value the look refuses is its default, never the demo look's.
// The title shows the clip's look name as text.
TEST_F(LookLibraryWindowTest, ACameraClipsLookReplacesADemoLookWhole) {
  const std::string clip =
      AppTest::cachedClipFolder({"--clips", "mxf", "--mxf-config", R"(header_words={"20":360,"24":200,"116":1600})"}) +
      "/camera.mxf";
  const auto cdl = [this] {
    std::vector<double> values;
    for (const auto& [id, offset] : CameraImageCore::RecordedLookImport::kHeaderCdlOffsets) {
      double value = 0.0;
      window->getLookModel()->getParameter(static_cast<unsigned>(id), value, "CDL");
      values.push_back(value);
    }
    return values;
  };
  window->openCommandLineFile({clip});
  ASSERT_TRUE(pumpUntil([&] { return window->getClipState()->getCurrentClipPath() == clip; }));
  application->runPasses(5);
  const std::vector<double> fromDefault = cdl();
  const std::string title = window->getTitle();

  GuiComponents::FileSystemItem* cool = row(demoFolder(), "Cool.kvl");
  ASSERT_NE(cool, nullptr);
  press(cool);
  ASSERT_TRUE(window->isLookLocked());
  ASSERT_NE(cdl(), fromDefault);
  window->openCommandLineFile({clip});
  application->runPasses(5);
  EXPECT_EQ(cdl(), fromDefault);
  EXPECT_EQ(window->getTitle(), title);
  EXPECT_EQ(wellFormedUtf8(title), title);
  EXPECT_TRUE(std::none_of(title.begin(), title.end(), [](unsigned char c) { return c < 0x20; })) << title;
  EXPECT_FALSE(window->getLookModel()->isModified());
}

// The loaded look's row follows saves into the library: a look saved there
// is listed at once.
TEST_F(LookLibraryWindowTest, ASavedLookIsListedAndSelected) {
  editSlope(1.4);
  const std::string path = library->file("saved.kvl");
  answerFileDialog(path);
  choose("mMenuItemSaveLookAs");
  ASSERT_TRUE(std::filesystem::exists(path));
  ASSERT_NE(row(library->path(), "saved.kvl"), nullptr);
  editSlope(1.1);
  window->getLookModel()->setModified(false);
  window->getLookCommands()->openLookFile(path);
  EXPECT_EQ(lookLibrary().getTree()->getLastSelectedItem(), row(library->path(), "saved.kvl"));
  EXPECT_NEAR(slopeRed(), 1.4, 1e-6);
}

// A row follows its file on disk: rewritten with another target colour
// space, replaced by another look file, removed. Its tile shows what the
// file holds now, without a rescan.
TEST_F(LookLibraryWindowTest, ARowFollowsItsFileWhenItChangesIsReplacedOrRemoved) {
  const auto writeLook = [](const std::string& path, const std::string& target) {
    LMR::LookModel model;
    model.setTargetColorSpace(target);
    model.saveLookFile(path);
  };
  const std::string a = library->file("a.kvl"), b = library->file("b.kvl");
  writeLook(a, "Rec. 709");
  writeLook(b, "P3-D65");
  // Listed as they are now.
  lookLibrary().refresh();
  lookLibrary().getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::Preview);
  const auto tileShows = [&](const std::string& target) {
    return pumpUntil([&] {
      GuiComponents::FileSystemItem* item = row(library->path(), "a.kvl");
      if (!item || !item->getTile() || !item->getTile()->isReady()) return false;
      const std::vector<std::string> values = item->getTile()->getRowValues();
      return std::find(values.begin(), values.end(), target) != values.end();
    });
  };
  ASSERT_TRUE(tileShows("Rec. 709"));
  writeLook(a, "P3-DCI");
  EXPECT_TRUE(tileShows("P3-DCI"));
  std::filesystem::rename(b, a);
  EXPECT_TRUE(tileShows("P3-D65"));
  EXPECT_TRUE(pumpUntil([&] { return row(library->path(), "b.kvl") == nullptr; }));
  std::filesystem::remove(a);
  EXPECT_TRUE(pumpUntil([&] { return row(library->path(), "a.kvl") == nullptr; }));
}

// A library save into a folder that has gone away (a network share
// dropping out) fails and leaves the look with the file it had: once the
// folder is back, Save Look writes the grade there and nowhere else.
TEST_F(LookLibraryWindowTest, AFailedLibrarySaveKeepsTheLooksFile) {
  const std::string a = writeLook("a.kvl", 1.3);
  window->refreshLookLibrary();
  press(row(library->path(), "a.kvl"));
  ASSERT_EQ(menu().getLookFilePath(), a);
  editSlope(1.8);
  const std::string away = library->path() + "-away";
  std::filesystem::rename(library->path(), away);
  answerFileDialog("");
  pressKeys("n");
  ASSERT_TRUE(pumpUntil([&] { return question().find("Could not open the file") != std::string::npos; }));
  pressKeys("Return");
  ASSERT_TRUE(pumpUntil([&] { return choosersAnswered == 1; }));
  EXPECT_EQ(menu().getLookFilePath(), a);
  EXPECT_TRUE(titled(a, true)) << window->getTitle();

  std::filesystem::rename(away, library->path());
  pressKeys("ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !window->getLookModel()->isModified(); }));
  LMR::LookModel saved;
  saved.loadLookFile(a);
  double slope[3];
  saved.getSlope(slope);
  EXPECT_NEAR(slope[0], 1.8, 1e-6);
  EXPECT_EQ(rowTexts(library->path()), std::vector<std::string>{"a.kvl"});
}

// A look opened far down a long library through the save question: the
// save lists the library anew, and the opened look's row is selected and in
// view, not the top of the list.
TEST_F(LookLibraryWindowTest, ALookOpenedThroughTheSaveQuestionStaysInView) {
  for (int i = 0; i < 40; ++i)
    writeLook("look_" + std::string(1, static_cast<char>('A' + i / 10)) + std::to_string(i % 10) + ".kvl",
              1.0 + i / 100.0);
  window->refreshLookLibrary();
  Gui::Tree& tree = *lookLibrary().getTree();
  auto inView = [&](GuiComponents::FileSystemItem* item) {
    const int top = tree.getVerticalScrollbar()->getValue();
    return item && item->isSelected() && item->getY() >= top &&
           item->getY() + item->getHeight() <= top + tree.getHeight();
  };
  GuiComponents::FileSystemItem* first = row(library->path(), "look_D8.kvl");
  ASSERT_NE(first, nullptr);
  tree.ensureItemVisible(first);
  press(first);
  ASSERT_TRUE(inView(first));
  editSlope(1.8);
  press(row(library->path(), "look_D9.kvl"));
  LMR::DiscardChangesDialog* question = window->getLookCommands()->getDiscardDialog();
  ASSERT_NE(question, nullptr);
  question->accept();
  ASSERT_TRUE(pumpUntil([&] { return menu().getLookFilePath() == library->file("look_D9.kvl"); }));
  GuiComponents::FileSystemItem* opened = row(library->path(), "look_D9.kvl");
  EXPECT_TRUE(pumpUntil([&] { return inView(opened); }))
      << "row at " << opened->getY() << ", list scrolled to " << tree.getVerticalScrollbar()->getValue();
}

// A look selected while its folder is being listed anew (as a save lists
// it) is selected, and in view, once the listing is done: the rows it was
// looked for among were still on their way.
TEST_F(LookLibraryWindowTest, ALookSelectedWhileItsFolderIsListedIsSelectedOnceListed) {
  for (int i = 0; i < 40; ++i) writeLook("look_" + std::to_string(10 + i) + ".kvl", 1.0 + i / 100.0);
  window->refreshLookLibrary();
  ASSERT_NE(row(library->path(), "look_48.kvl"), nullptr);
  window->refreshLookLibrary();
  window->selectLookInLibrary(library->file("look_48.kvl"));
  Gui::Tree& tree = *lookLibrary().getTree();
  EXPECT_TRUE(pumpUntil([&] {
    GuiComponents::FileSystemItem* item = row(library->path(), "look_48.kvl");
    const int top = tree.getVerticalScrollbar()->getValue();
    return item && item->isSelected() && item->getY() >= top &&
           item->getY() + item->getHeight() <= top + tree.getHeight();
  }));
}

// Step Backwards across an open brings the earlier look back with its file
// and its note: the title names it, Save Look writes there, and the unsaved
// mark follows the content rather than the number of steps.
TEST_F(LookLibraryWindowTest, SteppingAcrossAnOpenBringsBackTheLooksFile) {
  const std::string a = writeLook("a.kvl", 1.3);
  const std::string b = library->file("b.kvl");
  LMR::LookModel writer;
  writer.setSlope({0.7, 1.0, 1.0});
  writer.setLookInfo("Night exteriors");
  writer.saveLookFile(b);
  window->refreshLookLibrary();
  press(row(library->path(), "b.kvl"));
  press(row(library->path(), "a.kvl"));
  const auto stepTo = [&](const char* keys, double red) {
    pressKeys(keys);
    return pumpUntil([&] { return std::abs(slopeRed() - red) < 1e-6; });
  };
  ASSERT_TRUE(stepTo("ctrl+shift+z", 0.7));
  EXPECT_EQ(menu().getLookFilePath(), b);
  EXPECT_TRUE(titled(b, false)) << window->getTitle();
  EXPECT_EQ(window->getLookModel()->getLookInfo(), "Night exteriors");
  ASSERT_TRUE(stepTo("ctrl+y", 1.3));
  EXPECT_TRUE(titled(a, false)) << window->getTitle();
  EXPECT_EQ(window->getLookModel()->getLookInfo(), "");

  editSlope(1.8);
  EXPECT_TRUE(titled(a, true)) << window->getTitle();
  ASSERT_TRUE(stepTo("ctrl+shift+z", 1.3));
  EXPECT_TRUE(titled(a, false)) << window->getTitle();
  ASSERT_TRUE(stepTo("ctrl+shift+z", 0.7));
  EXPECT_TRUE(titled(b, false)) << window->getTitle();

  editSlope(0.9);
  pressKeys("ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !window->getLookModel()->isModified(); }));
  for (const auto& [path, red] : {std::pair{a, 1.3}, std::pair{b, 0.9}}) {
    LMR::LookModel saved;
    saved.loadLookFile(path);
    double slope[3];
    saved.getSlope(slope);
    EXPECT_NEAR(slope[0], red, 1e-6) << path;
  }
}

// Confirmed preferences with another look folder rebuild the tree there;
// the same folder leaves it alone.
TEST_F(LookLibraryWindowTest, FollowsTheLookFolderOfConfirmedPreferences) {
  TestSupport::TemporaryFolder other("lumora-other-looks");
  TestSupport::writeFile(other.file("other.kvl"), "x");
  Gui::TreeItem* before = lookLibrary().getFirstItem();
  LMR::Notifications::Hub::instance().post(boost::make_shared<LMR::PreferencesChanged>());
  EXPECT_EQ(lookLibrary().getFirstItem(), before);
  application->getSettings()->setString("FileBrowser.LookDirectory", other.path());
  LMR::Notifications::Hub::instance().post(boost::make_shared<LMR::PreferencesChanged>());
  EXPECT_EQ(lookLibrary().getLibraryDirectory(), other.path());
  EXPECT_NE(row(other.path(), "other.kvl"), nullptr);
  EXPECT_EQ(lookLibrary().getFirstItem()->getChild(0), lookLibrary().getDemoFolderItem());
}

// The panel shows at 950 x 395 over the bottom of the viewer, hides the look
// panel, and goes again with the next toggle or when the clip has no
// metadata; over the reference image there is none to show.
TEST_F(LookLibraryWindowTest, TheMetadataToggleShowsAndHidesThePanel) {
  LMR::MetaDataPanel& panel = *window->getMetaDataPanel();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(panel.getWidth(), 950);
  EXPECT_EQ(panel.getHeight(), 395);
  Gui::MenuItemLinux& menuItem = *item("mMenuItemMetaDataPanel");

  window->getViewer()->setPictraShown(true);
  window->getClipState()->setMetaDataAvailable(true);
  menuItem.activated();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(window->getViewerMessages()->getOverlayA()->getText(), "No Metadata available.");

  window->getViewer()->setPictraShown(false);
  window->toggleLookEditor();
  ASSERT_TRUE(window->getLookPanel()->isVisible());
  window->getViewerToolbar()->getMetaDataButton()->clicked(*window->getViewerToolbar()->getMetaDataButton());
  ASSERT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.getWidth(), 950);
  EXPECT_EQ(panel.getHeight(), 395);
  const LMR::Viewer& viewer = *window->getViewer();
  EXPECT_EQ(panel.getX(false), std::max(0, viewer.getX(false) + (viewer.getWidth() - 950) / 2));
  EXPECT_EQ(panel.getY(false), std::max(0, viewer.getY(false) + viewer.getHeight() - 395));
  EXPECT_FALSE(window->getLookPanel()->isVisible());
  EXPECT_EQ(menuItem.getLabel()->getText(), "Hide Metadata Panel");
  // Drawn where it sits: a point inside it changes when it goes.
  const int insideX = panel.getX(false) + 100;
  const int insideY = panel.getY(false) + 200;
  const std::string shown = screenPixel("metadata-panel", insideX, insideY);
  panel.setVisible(false);
  const std::string hidden = screenPixel("metadata-panel-hidden", insideX, insideY);
  panel.setVisible(true);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown, hidden);
  // The panel follows the viewer when the window changes size.
  window->resize(1500, 800);
  application->runPasses(2);
  EXPECT_EQ(panel.getY(false), std::max(0, viewer.getY(false) + viewer.getHeight() - 395));

  menuItem.activated();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(menuItem.getLabel()->getText(), "Show Metadata Panel");
  menuItem.activated();
  ASSERT_TRUE(panel.isVisible());
  window->toggleLookEditor();
  EXPECT_FALSE(panel.isVisible()) << "the look panel takes its place";
  window->toggleLookEditor();
  menuItem.activated();
  ASSERT_TRUE(panel.isVisible());
  window->getClipState()->setMetaDataAvailable(false);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(menuItem.getLabel()->getText(), "Show Metadata Panel");
}

class LookLibraryStartTest : public MainWindowFixture {};

// The start asks for the folders unless both browsers' folders exist: an
// empty setting (the first start), a missing folder or a plain file fail.
TEST_F(LookLibraryStartTest, TheStartChecksThatBothBrowserFoldersExist) {
  TestSupport::writeFile(home->file("plain.txt"), "not a folder");
  const struct {
    std::string lookFolder;
    std::string homeFolder;
    bool asked;
  } cases[] = {
      {home->path(), home->path(), false},
      {"", home->path(), true},
      {home->file("missing"), home->path(), true},
      {home->file("plain.txt"), home->path(), true},
      {home->path(), "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lookFolder + " | " + c.homeFolder);
    window.reset();
    application->getSettings()->setString("FileBrowser.LookDirectory", c.lookFolder);
    application->getSettings()->setString("FileBrowser.HomeDirectory", c.homeFolder);
    window = std::make_unique<LMR::MainWindow>(application.get());
    window->initGui();
    LMR::InvalidPathDialog* dialog = window->getInvalidPathDialog();
    EXPECT_EQ(dialog != nullptr && dialog->isVisible(), c.asked);
    EXPECT_EQ(window->getMainMenu()->getItemsEnabled(), !c.asked);
  }
}

}  // namespace

}  // namespace LookLibraryWindowTests
