/*
 * Tests the look library panel against a real folder of look files in a temporary home. The
 * fixture fills the folder, names it in the settings and only then builds the panel, whose signals
 * it records in vectors for the tests to compare. Tests drive the panel by calling its handlers
 * directly, so they must set up the selection or pointer position that a user's action would have
 * brought along. Rows come from a scan that finishes later, which is why a test fetches them
 * through look(), which waits for it. Renames are checked on the row, on disk and in the message
 * box.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ViewerFixture.h"
#include "app/browser/LookFileSystem.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/Application.h"
#include "gui/ApplicationWindows.h"
#include "gui/ContextMenu.h"
#include "gui/ContextMenuItem.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/Settings.h"
#include "gui/TextField.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace LookFileSystemTests {

namespace {

// Holds the panel, the folder it lists and what its signals reported. The panel is 400 by 450 at
// the window's origin, so (100, 100) lies inside it and (500, 100) outside; the key tests count on
// this.
class LookFileSystemTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    looks = home->file("Looks");
    std::filesystem::create_directories(looks);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the panel is built. Their content is a mere "x": listing has to go by the
    // name.
    for (const char* name : {"a.kvl", "B.KVL", "notes.txt", "c.kvl"}) std::ofstream(looks + "/" + name) << "x";
    // Must come before the panel is built, so that it starts out on this folder and not on another
    // library directory.
    window->getApplication()->getSettings()->setString("FileBrowser.LookDirectory", looks);
    library = std::make_unique<LMR::LookFileSystem>(window.get());
    library->setPosition(0, 0, false);
    library->resize(400, 450);
    library->lookActivated.connect(
        [this](const std::string& path, GuiComponents::FileSystemItem*) { activated.push_back(path); });
    library->demoLookSelected.connect([this](bool demo) { demoReports.push_back(demo); });
  }
  void TearDown() override {
    // The panel's signals call lambdas that write into this fixture, and the panel was built on
    // the window, so it goes before the base TearDown.
    library.reset();
    ViewerFixture::TearDown();
  }

  // The row of a file of the look folder once the folder is scanned; null
  // when it is not listed.
  GuiComponents::FileSystemItem* look(const std::string& name) {
    GuiComponents::FileSystemItem* folder = library->getFirstItem()->findItem(looks, -1, true);
    // Null also comes back when the folder has no row or its scan does not finish. A test that
    // expects a file to be absent should therefore first find another one, as the listing test
    // does with a.kvl and B.KVL.
    if (!folder || !pumpUntil([folder] { return folder->isScanned() && !folder->isRunning(); })) return nullptr;
    for (int i = 0; i < folder->getChildCount(); ++i) {
      // The match is exact and respects case.
      if (folder->getChild(i)->getText() == name) return dynamic_cast<GuiComponents::FileSystemItem*>(folder->getChild(i));
    }
    return nullptr;
  }

  // The open context menu's entries ("" for a separator); closes it.
  std::vector<std::string> menuTexts(Gui::ContextMenu** keep = nullptr) {
    std::vector<std::string> result;
    Gui::ContextMenu* open = nullptr;
    for (Gui::Object* child : window->getChildren()) {
      auto* menu = dynamic_cast<Gui::ContextMenu*>(child);
      // Should several menus be open, the last among the window's children wins.
      if (menu && menu->isOpen()) open = menu;
    }
    if (!open) return result;
    for (const auto& entry : open->getItems()) result.push_back(entry->getLabel() ? entry->getLabel()->getText() : "");
    // With keep the menu stays open and the caller has to close it. If no menu was open, the
    // function has already returned an empty list and left keep untouched.
    if (keep) {
      *keep = open;
    } else {
      open->close();
    }
    return result;
  }

  // Renames the row as the user would: F2 over it, the new text typed into
  // the editor, Return.
  void rename(GuiComponents::FileSystemItem* row, const std::string& text) {
    library->getTree()->selectItem(row, false, true);
    // F1 + 1 is the code of F2, and the pointer position is one inside the panel.
    pressKey(Gui::Key::F1 + 1, 100, 100);
    // A failed ASSERT leaves this helper alone, not the test that called it, so the checks after
    // the call still run.
    ASSERT_NE(row->getEditor(), nullptr);
    row->getEditor()->setText(text);
    row->commitEdit();
    // Needed after commitEdit: the tests expect the file to have moved, or the refusal to be
    // shown, once this call returns.
    library->commitRename(row);
  }

  // Hands a special key straight to the panel, without the window's own dispatch. The position
  // stands for the pointer, which decides whether an arrow key chooses a look.
  void pressKey(int code, int x, int y) {
    Gui::KeyRecord record;
    record.code = static_cast<uint8_t>(code);
    record.special = 1;
    Gui::KeyEvent event(x, y, record, 0);
    library->keyPressEvent(event);
  }

  std::string looks;
  std::unique_ptr<LMR::LookFileSystem> library;
  std::vector<std::string> activated;
  std::vector<bool> demoReports;
};

}  // namespace

TEST_F(LookFileSystemTest, ListsLookFilesAndTheDemoFolderFirst) {
  Gui::TreeItem* first = library->getFirstItem()->getChild(0);
  ASSERT_EQ(first, library->getDemoFolderItem());
  EXPECT_EQ(first->getText(), "Demo Look Files");
  EXPECT_EQ(library->getDemoFolderItem()->getType(), LMR::LookFileSystem::kFolderType);
  EXPECT_NE(library->getDemoFolderItem()->getPath().find("Helpers/DemoLookFiles"), std::string::npos);
  EXPECT_NE(look("a.kvl"), nullptr);
  EXPECT_NE(look("B.KVL"), nullptr);
  EXPECT_EQ(look("notes.txt"), nullptr);
  EXPECT_EQ(library->getLibraryDirectory(), looks);
  EXPECT_EQ(library->getName(), "LMR LookLibrary");
  // The demo row survives a refresh.
  library->refresh();
  EXPECT_EQ(library->getFirstItem()->getChild(0), library->getDemoFolderItem());
}

TEST_F(LookFileSystemTest, ClickingALookActivatesItAndAFolderNothing) {
  GuiComponents::FileSystemItem* a = look("a.kvl");
  ASSERT_NE(a, nullptr);
  library->getTree()->selectItem(a, false, true);
  // The handler looks at the tree's selection, which a real click would have set already, so the
  // test selects the row first.
  library->itemClicked(a);
  EXPECT_EQ(activated, std::vector<std::string>{looks + "/a.kvl"});
  library->itemClicked(library->getDemoFolderItem());
  EXPECT_EQ(activated.size(), 1u);
  // With nothing selected the click reports the cleared selection instead.
  Gui::TreeItem* cleared = nullptr;
  library->selectionCleared.connect([&](Gui::TreeItem* item) { cleared = item; });
  library->getTree()->clearSelection();
  library->itemClicked(a);
  EXPECT_EQ(cleared, a);
  EXPECT_EQ(activated.size(), 1u);
}

TEST_F(LookFileSystemTest, ArrowKeysChooseTheSelectedLookOnlyWithThePointerInside) {
  // The three looks are the folder's only rows: two steps down from the
  // first stay on looks.
  GuiComponents::FileSystemItem* c = look("c.kvl");
  ASSERT_NE(c, nullptr);
  Gui::TreeItem* firstLook = c->getParentItem()->getChild(0);
  library->getTree()->selectItem(firstLook, false, true);
  pressKey(131, 500, 100);  // pointer outside the panel
  EXPECT_TRUE(activated.empty());
  pressKey(131, 100, 100);
  ASSERT_EQ(activated.size(), 1u);
  Gui::TreeItem* now = library->getTree()->getLastSelectedItem();
  ASSERT_NE(now, nullptr);
  // Compared with whichever row is now selected, so the test does not depend on how the folder
  // sorts a.kvl and B.KVL.
  EXPECT_EQ(activated[0], looks + "/" + now->getText());
  // Stepping from the look folder up onto the folder above chooses nothing.
  library->getTree()->selectItem(c->getParentItem(), false, true);
  pressKey(129, 100, 100);
  // Makes sure that the step really left the folder row; without a move the unchanged count below
  // would show nothing.
  ASSERT_NE(library->getTree()->getLastSelectedItem(), c->getParentItem());
  EXPECT_EQ(activated.size(), 1u);
}

TEST_F(LookFileSystemTest, SelectFileSelectsTheRowAndReportsDemoLooks) {
  // Waits for the scan, since selectFile can only select a row that is already there.
  ASSERT_NE(look("B.KVL"), nullptr);
  // The order matters: the first case leaves B.KVL selected, so the second also shows that an
  // unlisted path clears the old selection. It differs from the first in case alone. A demo look
  // is known by its path with forward slashes, even when it has no row; the same path with
  // backslashes does not count.
  const struct {
    std::string path;
    bool listed;
    bool demo;
  } cases[] = {{looks + "/B.KVL", true, false},
               {looks + "/b.kvl", false, false},
               {"/opt/lumora/Helpers/DemoLookFiles/Warm.kvl", false, true},
               {"C:\\lumora\\Helpers\\DemoLookFiles\\Warm.kvl", false, false}};
  for (const auto& c : cases) {
    demoReports.clear();
    library->selectFile(c.path);
    Gui::TreeItem* selected = library->getTree()->getLastSelectedItem();
    EXPECT_EQ(selected != nullptr, c.listed) << c.path;
    if (selected && c.listed) {
      EXPECT_EQ(selected->getText(), "B.KVL");
    }
    // Comparing the whole vector also demands exactly one report per call, including a false for
    // an ordinary look.
    EXPECT_EQ(demoReports, std::vector<bool>{c.demo}) << c.path;
  }
  library->selectFile(looks + "/a.kvl");
  library->clearLookSelection();
  EXPECT_EQ(library->getTree()->getLastSelectedItem(), nullptr);
}

TEST_F(LookFileSystemTest, ContextMenusOfLooksAndFolders) {
  GuiComponents::FileSystemItem* a = look("a.kvl");
  ASSERT_NE(a, nullptr);
  const struct {
    GuiComponents::FileSystemItem* item;
    std::vector<std::string> entries;
  } cases[] = {
      {a, {"Use current viewer image as preview", "", "Show in File Manager"}},
      {library->getDemoFolderItem(), {"Refresh and Open", "", "Show in File Manager"}},
  };
  for (const auto& c : cases) {
    library->contextMenuRequested({c.item}, 50, 50);
    // menuTexts closes the menu it reads, so the next case finds its own menu and not this one.
    EXPECT_EQ(menuTexts(), c.entries) << c.item->getText();
  }
  int requests = 0;
  library->previewSourceRequested.connect([&] { ++requests; });
  library->contextMenuRequested({a}, 50, 50);
  Gui::ContextMenu* menu = nullptr;
  menuTexts(&menu);
  ASSERT_NE(menu, nullptr);
  // Entry 0 is "Use current viewer image as preview", as the table above lists it. The entry is
  // activated directly, which is why the menu was kept open and is closed by hand afterwards.
  menu->getItems()[0]->activated();
  menu->close();
  EXPECT_EQ(requests, 1);
}

// Renaming never loses a look: names that leave the folder are refused, an
// existing file is never replaced, and a failed move says so; each keeps
// the old name on the row and on disk.
TEST_F(LookFileSystemTest, RenamesRefuseNamesOutsideTheFolderAndNeverReplaceAFile) {
  TestSupport::writeFile(looks + "/taken.kvl", "keep me");
  const struct {
    std::string newName;
    std::string message;
  } refused[] = {
      {"sub/x.kvl", "is not a file name"},
      {"..", "is not a file name"},
      {"../escaped.kvl", "is not a file name"},
      {"taken.kvl", "File has the same name like another."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.newName);
    // The static function gets nothing but a path and a name, so it has to find the clash with
    // taken.kvl on disk and not in the tree. An empty find result would mean that another message,
    // or none, came back.
    EXPECT_NE(LMR::LookFileSystem::renameLookFile(looks + "/a.kvl", c.newName).find(c.message), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(looks + "/a.kvl"));
  }
  EXPECT_EQ(TestSupport::readFile(looks + "/taken.kvl"), "keep me");
  // The look folder lies directly in the home folder, so "../escaped.kvl" would have landed here.
  EXPECT_FALSE(std::filesystem::exists(home->path() + "/escaped.kvl"));
  // A file that went away meanwhile: the failure is reported.
  EXPECT_NE(LMR::LookFileSystem::renameLookFile(looks + "/gone.kvl", "new.kvl").find("could not be renamed"),
            std::string::npos);

  // In the tree: the row keeps its name and the box says why.
  GuiComponents::FileSystemItem* a = look("a.kvl");
  ASSERT_NE(a, nullptr);
  // Typed without the extension: ".kvl" has to be added before the name is compared, or the clash
  // with taken.kvl would go unnoticed.
  rename(a, "taken");
  EXPECT_EQ(a->getText(), "a.kvl");
  ASSERT_NE(library->getMessageBox(), nullptr);
  EXPECT_TRUE(library->getMessageBox()->isVisible());
  EXPECT_NE(library->getMessageBox()->getTextLabel()->getText().find("same name"), std::string::npos);
  EXPECT_EQ(TestSupport::readFile(looks + "/taken.kvl"), "keep me");
  // A refused rename must end the edit as well, not leave it pending.
  EXPECT_FALSE(library->isRenamePending());
}

TEST_F(LookFileSystemTest, RenameMovesTheFileAddsTheExtensionAndReportsTheSelectedLook) {
  std::vector<std::string> renamed;
  library->lookRenamed.connect([&](const std::string& path) { renamed.push_back(path); });
  GuiComponents::FileSystemItem* a = look("a.kvl");
  ASSERT_NE(a, nullptr);
  rename(a, "Evening");
  EXPECT_EQ(a->getText(), "Evening.kvl");
  EXPECT_TRUE(std::filesystem::exists(looks + "/Evening.kvl"));
  EXPECT_FALSE(std::filesystem::exists(looks + "/a.kvl"));
  // The signal carries the new path, and it comes once for the one rename.
  EXPECT_EQ(renamed, std::vector<std::string>{looks + "/Evening.kvl"});
  // The box does not exist until there is something to say, so this check has to stand before the
  // long name below.
  EXPECT_EQ(library->getMessageBox(), nullptr);
  // Longer than the camera reads: renamed, with the warning.
  const std::string longName = "A look with a very long name 01.kvl";
  // The same row is renamed again, so it must have survived the first rename. This name already
  // ends in ".kvl" and must not get a second one.
  rename(a, longName);
  EXPECT_TRUE(std::filesystem::exists(looks + "/" + longName));
  ASSERT_NE(library->getMessageBox(), nullptr);
  // The name has 31 characters and the extension 4, together 35. Being over by 3 puts the limit at
  // 32 with the extension counted.
  EXPECT_NE(library->getMessageBox()->getTextLabel()->getText().find("by 3 characters"), std::string::npos);
  // Demo looks and folders are not renamed: F2 opens no editor.
  library->getTree()->selectItem(library->getDemoFolderItem(), false, true);
  pressKey(Gui::Key::F1 + 1, 100, 100);
  EXPECT_EQ(library->getDemoFolderItem()->getEditor(), nullptr);
  EXPECT_FALSE(library->isRenamePending());
}

}  // namespace LookFileSystemTests
