/*
 * Fills two trees from a real folder and works them with xdotool, as a user at the screen would,
 * to check names, selection, renaming and drag and drop. SetUp lets a script make and list the
 * folder, then builds the source and the drop target from it. Input arrives through the window
 * system some time after it is sent, so the tests pump events until an effect shows before they
 * rely on it. Row numbers count visible rows, so they shift when a folder opens.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/Scrollbar.h"
#include "gui/TextField.h"
#include "gui/Tree.h"
#include "gui/TreeItem.h"
#include "support/ExternalProgram.h"
#include "support/gui/WidgetFixture.h"

namespace {

using Gui::Tree;
using Gui::TreeItem;
namespace fs = std::filesystem;

class InputDropTree : public Tree {
 public:
  using Tree::Tree;
  bool acceptsDrop(TreeItem*, TreeItem*, bool) override { return true; }
};

std::string fromHex(const std::string& hex) {
  // A lone dash stands for empty bytes: reading the listing with >> would skip an empty field and
  // shift the others.
  if (hex == "-") return "";
  std::string bytes;
  for (size_t index = 0; index + 1 < hex.size(); index += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(index, 2), nullptr, 16)));
  }
  return bytes;
}

// A folder's entries as rows, names in byte order, folders expandable.
void loadFolder(Tree& tree, TreeItem* parent, const fs::path& folder) {
  // Collected and sorted because a directory iterator gives entries in no set order, while the
  // tests address rows by number.
  std::vector<fs::directory_entry> entries{fs::directory_iterator(folder), fs::directory_iterator()};
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    // Compares the raw bytes, so the locale plays no part and names beyond ASCII come after the
    // ASCII ones.
    return a.path().filename().native() < b.path().filename().native();
  });
  for (const fs::directory_entry& entry : entries) {
    auto* item = new TreeItem(&tree);
    item->setText(entry.path().filename().native());
    if (entry.is_directory()) {
      item->setExpandable(true);
      loadFolder(tree, item, entry.path());
    }
    parent->addChild(item, -1);
  }
}

// Two trees of one folder tree that python3 makes, side by side in an
// 800 x 400 window and driven by xdotool: the source at (20, 20) and a
// target taking every drop at (420, 20), both 360 x 300 with hidden roots.
class TreeInputTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    // A skip in the base set-up does not end this function, and what follows needs the window.
    if (IsSkipped()) return;
    mWindow->resize(800, 400);
    // The window system applies a resize later, and the tests use coordinates up to x = 560.
    ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == 800 && mWindow->getHeight() == 400; }));
    mLog->resize(800, 400);
    xWindowId();
    mFolder = mHome->path() + "/clips";
    ASSERT_EQ(mkdir(mFolder.c_str(), 0755), 0);
    ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                       std::string(LUMORA_SOURCE_DIR) + "/tests/gui/scripts/make_folder_tree.py",
                                       mFolder},
                                      &mListing),
              0);
    mBackdrop = std::make_unique<GuiTest::Backdrop>(mWindow.get());
    mBackdrop->resize(800, 400);
    mSource = makeTree<Tree>(20);
    mTarget = makeTree<InputDropTree>(420);
    mSource->setMultiSelection(true);
    mSource->connectDropTarget(mTarget.get());
  }
  void TearDown() override {
    // The source is connected to the target and goes first; all three must be gone before the base
    // class takes down the window they were given.
    mSource.reset();
    mTarget.reset();
    mBackdrop.reset();
    GuiTest::WidgetTest::TearDown();
  }
  template <typename TreeType>
  std::unique_ptr<TreeType> makeTree(int x) {
    auto tree = std::make_unique<TreeType>(mWindow.get(), -1);
    tree->setPosition(x, 20, false);
    tree->resize(360, 300);
    tree->getRootItem()->setVisible(false);
    tree->getRootItem()->setExpanded(true, false, 0);
    loadFolder(*tree, tree->getRootItem(), mFolder);
    return tree;
  }
  TreeItem* row(Tree& tree, int index) { return tree.getRootItem()->findRow(index); }
  std::string selection() {
    std::string texts;
    // Brackets make blanks at either end of a name visible. The order is that of the tree's
    // selection list, not of the rows.
    for (const TreeItem* item : mSource->getSelection()) texts += "[" + item->getText() + "]";
    return texts;
  }
  // Clicks the source's row in its text column while the modifier key is held.
  void clickRow(int index, const std::string& modifier = "") {
    const std::string y = std::to_string(20 + 20 * index + 10);
    if (!modifier.empty()) {
      xdotool({"keydown", modifier});
      const Gui::Modifiers bit = modifier == "ctrl" ? Gui::kModifierCtrl : Gui::kModifierShift;
      // The click must not go out before the window knows of the key, or it would count as a plain
      // one.
      ASSERT_TRUE(pumpUntil([&] { return (mWindow->getKeyboardModifiers() & bit) != 0; }));
    }
    // Counts only if the test has connected mItemClicked to mClicks; without that the wait below
    // times out.
    const int before = mClicks;
    xdotool({"mousemove", "--sync", std::to_string(150 + 3 * index), y, "click", "1"});
    ASSERT_TRUE(pumpUntil([&] { return mClicks > before; }));
    if (!modifier.empty()) {
      xdotool({"keyup", modifier});
      ASSERT_TRUE(pumpUntil([&] { return mWindow->getKeyboardModifiers() == 0; }));
    }
  }
  bool movedTo(const std::string& position) {
    for (const std::string& entry : mLog->of("move")) {
      if (entry.find(position) != std::string::npos) return true;
    }
    return false;
  }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {"key"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    xdotool(arguments);
  }

  std::string mFolder;
  std::string mListing;
  std::unique_ptr<GuiTest::Backdrop> mBackdrop;
  std::unique_ptr<Tree> mSource;
  std::unique_ptr<InputDropTree> mTarget;
  int mClicks = 0;
};

TEST_F(TreeInputTest, RowsCarryTheNamesTheFileSystemGives) {
  std::map<std::string, std::set<std::string>> listed;
  std::istringstream lines(mListing);
  std::string folder, name, kind;
  while (lines >> folder >> name >> kind) listed[fromHex(folder)].insert(fromHex(name));
  // The top level and three folders with entries. An empty or cut listing stops the test here.
  ASSERT_EQ(listed.size(), 4u);
  std::map<std::string, std::set<std::string>> shown;
  for (TreeItem* top : mSource->getRootItem()->getChildren()) {
    shown[""].insert(top->getText());
    for (TreeItem* inner : top->getChildren()) shown[top->getText()].insert(inner->getText());
  }
  EXPECT_EQ(shown, listed);
}

TEST_F(TreeInputTest, ArrowClicksModifierClicksKeysAndRenaming) {
  mSource->mItemClicked.connect([this](TreeItem*) { ++mClicks; });
  std::vector<std::string> renamed;
  mSource->mItemRenamed.connect([&](TreeItem* item) { renamed.push_back(item->getText()); });

  // The arrow column of "trailing blank " opens it.
  TreeItem* trailing = row(*mSource, 2);
  ASSERT_EQ(trailing->getText(), "trailing blank ");
  // The arrow column spans x = 24 to 46: 4 to 26 from the tree's left edge at 20. y = 70 is the
  // middle of row 2.
  xdotool({"mousemove", "--sync", "35", "70", "click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return trailing->isExpanded(); }));
  // The two children take rows 3 and 4 and push the later rows down, "zz last.txt" to 5.
  EXPECT_EQ(row(*mSource, 3)->getText(), " leading blank.txt");
  EXPECT_EQ(row(*mSource, 4)->getText(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.mov");
  EXPECT_EQ(selection(), "");

  clickRow(0);
  EXPECT_EQ(selection(), "[A001 clip.mov]");
  clickRow(2, "ctrl");
  EXPECT_EQ(selection(), "[A001 clip.mov][trailing blank ]");
  clickRow(4, "shift");
  // The range runs from row 0, the plain click, to row 4. It takes in row 1, which was never
  // clicked, so it does not start at the Ctrl click on row 2.
  EXPECT_EQ(selection(),
            "[A001 clip.mov][Folder with  two blanks][trailing blank ][ leading blank.txt]"
            "[\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.mov]");

  keys({"Down"});
  ASSERT_TRUE(pumpUntil([&] { return selection() == "[zz last.txt]"; })) << selection();
  keys({"shift+Up"});
  ASSERT_TRUE(pumpUntil([&] { return mSource->getSelectionCount() == 2; }));
  // In order of selection: Down chose row 5 alone, then Shift+Up added row 4 behind it.
  EXPECT_EQ(selection(), "[zz last.txt][\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.mov]");

  // Return opens the editor on the last selected row; typing replaces the
  // selected text and Return renames.
  TreeItem* edited = row(*mSource, 4);
  keys({"Return"});
  ASSERT_TRUE(pumpUntil([&] { return edited->getEditor() != nullptr; }));
  keys({"ctrl+a"});
  xdotool({"type", "Renamed take"});
  ASSERT_TRUE(pumpUntil([&] { return edited->getEditor()->getText() == "Renamed take"; }));
  keys({"Return"});
  ASSERT_TRUE(pumpUntil([&] { return !renamed.empty(); }));
  EXPECT_EQ(renamed, std::vector<std::string>{"Renamed take"});
  EXPECT_EQ(edited->getText(), "Renamed take");
  EXPECT_FALSE(mWindow->hasGrab());

  // Escape gives the old name back.
  keys({"Return"});
  ASSERT_TRUE(pumpUntil([&] { return edited->getEditor() != nullptr; }));
  xdotool({"type", "xyz"});
  // Without Ctrl+A the editor has its caret at the end and nothing selected, so the letters are
  // added behind the name.
  ASSERT_TRUE(pumpUntil([&] { return edited->getEditor()->getText() == "Renamed takexyz"; }));
  keys({"Escape"});
  ASSERT_TRUE(pumpUntil([&] { return edited->getEditor() == nullptr; }));
  EXPECT_EQ(edited->getText(), "Renamed take");
}

TEST_F(TreeInputTest, DragIntoTheOtherTreePreviewsDropsAndScrollsAtTheEdge) {
  struct Drop {
    std::vector<TreeItem*> items;
    TreeItem* before;
    TreeItem* parent;
  };
  std::vector<Drop> drops;
  mTarget->mItemsDropped.connect([&](std::vector<TreeItem*> items, TreeItem* before, TreeItem* parent) {
    drops.push_back({items, before, parent});
  });
  TreeItem* dragged = row(*mSource, 0);
  TreeItem* folder = row(*mTarget, 2);
  ASSERT_EQ(folder->getText(), "trailing blank ");

  xdotool({"mousemove", "--sync", "150", "30", "mousedown", "1"});
  xdotool({"mousemove", "--sync", "153", "30"});
  // Waits until the window has seen this move; otherwise a missing drag could just mean that the
  // event is still on its way.
  ASSERT_TRUE(pumpUntil([&] { return movedTo("@153,30"); }));
  EXPECT_EQ(mSource->getDraggedItem(), nullptr) << "3 pixels are no drag";
  xdotool({"mousemove", "--sync", "156", "30"});
  ASSERT_TRUE(pumpUntil([&] { return mSource->getDraggedItem() == dragged; }));
  // The lower half of a folder row drops into it, before its first child.
  xdotool({"mousemove", "--sync", "560", "75"});
  ASSERT_TRUE(pumpUntil([&] { return mTarget->getDropParent() == folder; }));
  EXPECT_EQ(mTarget->getDropBefore(), folder->getChild(0));

  const std::string shot = mHome->file("drag.png");
  ASSERT_EQ(TestSupport::runProgram({"import", "-window", xWindowId(), shot}), 0);
  std::string size;
  TestSupport::runProgram({"identify", "-format", "%w %h", shot}, &size);
  EXPECT_EQ(size, "800 400");

  xdotool({"mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !drops.empty(); }));
  EXPECT_EQ(drops[0].items, std::vector<TreeItem*>{dragged});
  EXPECT_EQ(drops[0].parent, folder);
  EXPECT_EQ(drops[0].before, folder->getChild(0));
  EXPECT_FALSE(dragged->isDragged());

  // Resting below the target scrolls it a step every tenth of a second.
  row(*mTarget, 4)->setExpanded(true, false, 0);
  xdotool({"mousemove", "--sync", "150", "50", "mousedown", "1"});
  xdotool({"mousemove", "--sync", "157", "50"});
  ASSERT_TRUE(pumpUntil([&] { return mSource->getDraggedItem() != nullptr; }));
  xdotool({"mousemove", "--sync", "560", "360"});
  // Two steps; a frame under the sanitizers can take most of a second.
  ASSERT_TRUE(pumpUntil([&] { return mTarget->getVerticalScrollbar()->getValue() >= 80; }, std::chrono::seconds(30)));
  // The target ends at y = 320 and the pointer rests at 360: 40 pixels below, so 40 per step.
  EXPECT_EQ(mTarget->getAutoScroll(), 40);
  // Released inside the target, so the drag ends in a second drop and the scrolling stops.
  xdotool({"mousemove", "--sync", "560", "200", "mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&] { return drops.size() == 2; }));
  EXPECT_EQ(mTarget->getAutoScroll(), 0);
}

}  // namespace
