/*
 * Draws trees into a test window, reads the pixels back and compares colours and positions, then
 * drives drags with synthetic mouse events. The tests share one geometry: rows are 20 pixels high
 * from y = 0, so row n covers 20n to 20n + 20, and the text of a top-level tree row starts 53
 * pixels from the tree's left edge. In the drag tests a source tree tracks the pressed row, and
 * the target connected to it tells where that row would land.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/Font.h"
#include "gui/ListItem.h"
#include "gui/MouseEvent.h"
#include "gui/Scrollbar.h"
#include "gui/TextField.h"
#include "gui/Tree.h"
#include "gui/TreeItem.h"
#include "support/gui/WidgetFixture.h"

namespace {

using Gui::Tree;
using Gui::TreeItem;

// A tree that takes any drop.
class DropTree : public Tree {
 public:
  using Tree::Tree;
  bool acceptsDrop(TreeItem*, TreeItem*, bool) override { return true; }
};

class TreeDrawingTest : public GuiTest::WidgetTest {
 protected:
  // A tree at (x, 0), 180 x 200, with a hidden expanded root and count rows.
  template <typename TreeType = Tree>
  std::unique_ptr<TreeType> makeTree(int x, int count, const std::string& prefix) {
    // The caller owns the tree. As a local of the test it dies before the fixture and the window
    // it was given.
    auto tree = std::make_unique<TreeType>(mWindow.get(), -1);
    tree->setPosition(x, 0, false);
    tree->resize(180, 200);
    tree->getRootItem()->setVisible(false);
    // The root is hidden but expanded, so its children become the top-level rows, the first at y =
    // 0.
    tree->getRootItem()->setExpanded(true, false, 0);
    for (int index = 0; index < count; ++index) tree->addTextItem(prefix + std::to_string(index));
    return tree;
  }
  void send(void (Gui::Window::*handler)(Gui::MouseEvent&), int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, 0);
    (mWindow.get()->*handler)(event);
  }
  // The brightest pixel of the rectangle, by its channel sum.
  static std::array<int, 3> brightest(const GuiTest::Screen& screen, int left, int top, int right, int bottom) {
    // Starts from black, so an empty rectangle gives black. Right and bottom are exclusive, and of
    // equally bright pixels the first one stays.
    std::array<int, 3> best = {0, 0, 0};
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const std::array<int, 3> pixel = {screen.at(x, y, 0), screen.at(x, y, 1), screen.at(x, y, 2)};
        if (pixel[0] + pixel[1] + pixel[2] > best[0] + best[1] + best[2]) best = pixel;
      }
    }
    return best;
  }
};

TEST_F(TreeDrawingTest, AnEmptyTreeWithAHiddenRootDrawsOnlyItsStripes) {
  std::unique_ptr<Tree> tree = makeTree(10, 0, "");
  const GuiTest::Screen screen = render();
  for (int y = 0; y < 200; ++y) {
    // Bands of 20 pixels alternate: y = 25 gives 25 / 20 = 1, which is odd, hence 0x31.
    const int grey = (y / 20) % 2 == 0 ? 0x2c : 0x31;
    for (int x = 10; x < 190; x += 7) {
      ASSERT_EQ(screen.at(x, y, 0), grey) << x << "," << y;
      ASSERT_EQ(screen.at(x, y, 2), grey) << x << "," << y;
    }
  }
  EXPECT_FALSE(screen.hasInk(191, 0, 400, 300));
}

TEST_F(TreeDrawingTest, RowsShowTheirStateInTheTextColour) {
  std::unique_ptr<Tree> tree = makeTree(0, 0, "");
  struct Case {
    std::string text;
    bool selected;
    bool enabled;
    std::array<int, 3> colour;
  };
  // The last row shows which state wins: a disabled row is grey even when it is selected.
  const std::vector<Case> cases = {
      {"Plain row", false, true, {255, 255, 255}},
      {"Selected row", true, true, {0, 151, 242}},
      {"Disabled row", false, false, {128, 128, 128}},
      {"Disabled selected", true, false, {128, 128, 128}},
  };
  for (const Case& c : cases) {
    TreeItem* item = tree->addTextItem(c.text);
    item->setEnabled(c.enabled);
    if (c.selected) tree->selectItem(item, true, true);
  }
  const GuiTest::Screen screen = render();
  const int textLeft = 4 + 22 + 22 + 5;
  for (size_t row = 0; row < cases.size(); ++row) {
    const int top = static_cast<int>(row) * 20;
    // The edges of letters blend into the stripe behind them, so only the brightest pixel comes
    // near the text colour, and even that gets a tolerance of 40.
    const std::array<int, 3> found = brightest(screen, textLeft, top, 170, top + 20);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(found[channel], cases[row].colour[channel], 40) << cases[row].text << " channel " << channel;
    }
    // Nothing left of the text column: no arrow, no icon.
    EXPECT_EQ(brightest(screen, 0, top, textLeft - 1, top + 20)[0], (row % 2 == 0 ? 0x2c : 0x31));
  }
}

TEST_F(TreeDrawingTest, NamesWithBrokenBytesDrawAndLongOnesStayInsideTheTree) {
  std::unique_ptr<Tree> tree = makeTree(0, 0, "");
  // Row by row: invalid UTF-8, control bytes, 255 letters that are far wider than the tree, and
  // valid three-byte characters.
  for (const std::string& text : {std::string("\xFF\xFE broken \xC3"), std::string("line\nfeed\x01"),
                                  std::string(255, 'W'), std::string("\xE6\x97\xA5\xE6\x9C\xAC")}) {
    tree->addTextItem(text);
  }
  const GuiTest::Screen screen = render();
  EXPECT_GT(brightest(screen, 50, 40, 170, 60)[0], 200) << "the long name shows";
  EXPECT_FALSE(screen.hasInk(181, 0, 400, 300)) << "text clipped at the tree's edge";
}

TEST_F(TreeDrawingTest, ExpandableRowsShowTheirArrowInTheirColumn) {
  std::unique_ptr<Tree> tree = makeTree(0, 2, "row ");
  TreeItem* folder = tree->getRootItem()->getChild(0);
  folder->setExpandable(true);
  // Becomes row 1 at y = 20 once the folder is expanded, which pushes the plain "row 1" down to y
  // = 40.
  TreeItem* inner = new TreeItem(tree.get());
  inner->setExpandable(true);
  folder->addChild(inner, -1);
  folder->setExpanded(true, false, 0);
  const GuiTest::Screen screen = render();
  // Depth 0: column 4 .. 26; depth 1: 26 .. 48. Plain rows have none.
  EXPECT_GT(brightest(screen, 4, 0, 26, 20)[0], 0x48);
  EXPECT_GT(brightest(screen, 26, 20, 48, 40)[0], 0x48);
  EXPECT_LT(brightest(screen, 0, 40, 48, 60)[0], 0x40);
}

TEST_F(TreeDrawingTest, TheEditorSitsOnItsRowAndAnEditScrolledOutOfViewIsCancelled) {
  std::unique_ptr<Tree> tree = makeTree(0, 30, "row ");
  TreeItem* edited = tree->getRootItem()->getChild(2);
  tree->selectItem(edited, false, true);
  edited->beginEdit();
  render();
  Gui::TextField* editor = edited->getEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->getX(false), 4 + 22 + 22 + 5);
  EXPECT_EQ(editor->getY(false), 40 + (20 - editor->getHeight()) / 2);
  // 110 here: 180 - 15 - 53 - 2, which is less than the cap of 300.
  EXPECT_EQ(editor->getWidth(), std::min(180 - 15 - (4 + 22 + 22 + 5) - 2, 300));

  tree->updateScrollbar();
  // Scrolls by 100 pixels, five rows, so that row 2 lies above the visible part. The edit is
  // dropped and the row keeps its text.
  tree->getVerticalScrollbar()->setValue(100, false);
  render();
  EXPECT_FALSE(edited->isEditing());
  EXPECT_EQ(tree->getEditedItem(), nullptr);
  EXPECT_EQ(edited->getText(), "row 2");
}

TEST_F(TreeDrawingTest, ListRowsFillWhenHighlightedAndStayWhiteWhenDisabled) {
  std::unique_ptr<Tree> tree = makeTree(0, 0, "");
  auto* highlighted = new Gui::ListItem(tree.get());
  highlighted->setText("Highlighted");
  highlighted->setHighlighted(true);
  tree->addItem(highlighted);
  auto* disabled = new Gui::ListItem(tree.get());
  disabled->setText("Disabled");
  disabled->setEnabled(false);
  tree->addItem(disabled);
  const GuiTest::Screen screen = render();
  // Black behind the highlighted row's text, white text at the left edge.
  EXPECT_EQ(screen.at(150, 10, 0), 0);
  EXPECT_GT(brightest(screen, 4, 0, 90, 20)[0], 200);
  // A disabled list row keeps white text, where a disabled tree row turns grey.
  EXPECT_GT(brightest(screen, 4, 20, 90, 40)[0], 200);
  EXPECT_EQ(screen.at(150, 30, 0), 0x31);
}

TEST_F(TreeDrawingTest, DraggingIntoAnotherTreePreviewsAndDropsBetweenRows) {
  std::unique_ptr<Tree> source = makeTree(0, 4, "s");
  std::unique_ptr<DropTree> target = makeTree<DropTree>(200, 4, "t");
  source->connectDropTarget(target.get());
  struct Drop {
    std::vector<TreeItem*> items;
    // Null means the end of the parent's children.
    TreeItem* before;
    TreeItem* parent;
  };
  std::vector<Drop> drops;
  target->mItemsDropped.connect([&](std::vector<TreeItem*> items, TreeItem* before, TreeItem* parent) {
    drops.push_back({items, before, parent});
  });
  TreeItem* dragged = source->getRootItem()->getChild(1);
  TreeItem* t1 = target->getRootItem()->getChild(1);
  TreeItem* t2 = target->getRootItem()->getChild(2);
  TreeItem* t3 = target->getRootItem()->getChild(3);

  // y = 30 lies in row 1. The first move covers no distance; the second is 6 pixels from the press
  // and turns it into a drag.
  send(&Gui::Window::mousePressEvent, 60, 30);
  send(&Gui::Window::mouseMoveEvent, 60, 30);
  send(&Gui::Window::mouseMoveEvent, 66, 30);
  ASSERT_EQ(source->getDraggedItem(), dragged);

  struct Case {
    int y;
    TreeItem* before;
    const char* where;
  };
  // Upper half of a row: before it; lower half: after it; below the rows:
  // at the end of the root.
  for (const Case& c : std::vector<Case>{{45, t2, "upper half"}, {55, t3, "lower half"}, {150, nullptr, "below"}}) {
    // Hits go by the rows' places without the preview. Row 2 covers 40 to 60, so 45 is its upper
    // half and 55 its lower half, even when a preview is drawn there by then; 150 is past the last
    // row, which ends at 80.
    send(&Gui::Window::mouseMoveEvent, 260, c.y);
    render();
    EXPECT_EQ(target->getDropParent(), target->getRootItem()) << c.where;
    EXPECT_EQ(target->getDropBefore(), c.before) << c.where;
  }
  // The preview row sits below t1 in the lower half of t1: the rows below
  // it move down one row, and the dragged row is drawn in the gap.
  send(&Gui::Window::mouseMoveEvent, 260, 35);
  const GuiTest::Screen screen = render();
  EXPECT_EQ(target->getDropBefore(), t2);
  (void)t1;
  const int textLeft = 200 + 4 + 22 + 22 + 5;
  EXPECT_GT(brightest(screen, textLeft, 40, 370, 60)[0], 200) << "preview at full alpha";
  // White at half alpha over the grey 0x31 gives about (255 + 49) / 2 = 152, below 170.
  EXPECT_LT(brightest(screen, textLeft, 60, 370, 80)[0], 170) << "t2 below it, half transparent";

  send(&Gui::Window::mouseReleaseEvent, 260, 35);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].items, std::vector<TreeItem*>{dragged});
  EXPECT_EQ(drops[0].before, t2);
  EXPECT_EQ(drops[0].parent, target->getRootItem());
  EXPECT_EQ(source->getDraggedItem(), nullptr);
  EXPECT_FALSE(dragged->isDragged());

  // A dragged row deleted during the drag leaves no preview behind, and a
  // target destroyed first hears nothing more.
  send(&Gui::Window::mousePressEvent, 60, 50);
  send(&Gui::Window::mouseMoveEvent, 60, 50);
  send(&Gui::Window::mouseMoveEvent, 66, 50);
  send(&Gui::Window::mouseMoveEvent, 260, 35);
  // This is the row being dragged, picked up at y = 50. The source must forget it at once, or it
  // would keep a pointer to a deleted item.
  source->removeItem(source->getRootItem()->getChild(2));
  EXPECT_EQ(source->getDraggedItem(), nullptr);
  render();
  EXPECT_EQ(target->getDropParent(), nullptr);
  // The source outlives the tree it was connected to. Dragging over the old place and releasing
  // there must add no second drop.
  target.reset();
  send(&Gui::Window::mousePressEvent, 60, 10);
  send(&Gui::Window::mouseMoveEvent, 60, 10);
  send(&Gui::Window::mouseMoveEvent, 66, 10);
  send(&Gui::Window::mouseMoveEvent, 260, 35);
  send(&Gui::Window::mouseReleaseEvent, 260, 35);
  EXPECT_EQ(drops.size(), 1u);
}

TEST_F(TreeDrawingTest, DraggingBelowATargetScrollsItOnTheGuiThread) {
  std::unique_ptr<Tree> source = makeTree(0, 4, "s");
  std::unique_ptr<DropTree> target = makeTree<DropTree>(200, 40, "t");
  source->connectDropTarget(target.get());
  render();
  const std::thread::id guiThread = std::this_thread::get_id();
  std::vector<bool> onGuiThread;
  target->getVerticalScrollbar()->mValueChanged.connect(
      [&](Gui::Object&, int) { onGuiThread.push_back(std::this_thread::get_id() == guiThread); });

  send(&Gui::Window::mousePressEvent, 60, 30);
  send(&Gui::Window::mouseMoveEvent, 60, 30);
  send(&Gui::Window::mouseMoveEvent, 66, 30);
  // 30 pixels below the target, which ends at y = 200; that distance becomes the scroll step. Its
  // 40 rows are 800 pixels high, so there is room to scroll.
  send(&Gui::Window::mouseMoveEvent, 260, 230);
  EXPECT_EQ(target->getAutoScroll(), 30);
  // 60 is two steps of 30, so the scrolling must go on while the mouse rests.
  ASSERT_TRUE(pumpUntil([&] { return target->getVerticalScrollbar()->getValue() >= 60; }));
  EXPECT_TRUE(std::all_of(onGuiThread.begin(), onGuiThread.end(), [](bool gui) { return gui; }));
  // Back inside, the scrolling stops with the next step.
  send(&Gui::Window::mouseMoveEvent, 260, 100);
  EXPECT_EQ(target->getAutoScroll(), 0);
  send(&Gui::Window::mouseReleaseEvent, 260, 100);
}

}  // namespace
