/*
 * Drives a tree with mouse, wheel and key events and checks what they do to selection, names,
 * dragging, scrolling and the place of items. The fixture's helpers build an event and hand it to
 * the tree, and a counter on mSelectionChanged shows which actions announce a change. Selections
 * are compared as one string of texts in the order getSelection() gives, which need not be row
 * order. Where a test calls selectItem() with true as its last argument, no signal is sent, so the
 * counter reflects only what follows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Scrollbar.h"
#include "gui/TextField.h"
#include "gui/Tree.h"
#include "gui/TreeItem.h"

namespace {

using Gui::Tree;
using Gui::TreeItem;

// A 200 x 100 tree at the window's origin with a hidden, expanded root and
// rows "r0" ... "r<count-1>"; events go straight to the tree.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.getRootItem()->setVisible(false);
    tree.getRootItem()->setExpanded(true, false, 0);
    tree.setMultiSelection(true);
    // Connected last, so that nothing done during the set-up can count as a signal.
    tree.mSelectionChanged.connect([this](const std::vector<TreeItem*>&) { ++selectionSignals; });
  }
  void addRows(int count) {
    // Pointers are only ever added here. After tree.clear() the old ones remain at the front, so
    // rows[0] is then no longer the first row of the tree.
    for (int index = 0; index < count; ++index) rows.push_back(tree.addTextItem("r" + std::to_string(index)));
  }
  void press(int x, int y, Gui::Modifiers modifiers = 0) {
    // The modifiers stay in the window, so the move() and release() that follow a press use the
    // same ones.
    window.modifiers = modifiers;
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, modifiers);
    tree.mousePressEvent(event);
  }
  void move(int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, window.modifiers);
    tree.mouseMoveEvent(event);
  }
  void release(int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, window.modifiers);
    tree.mouseReleaseEvent(event);
  }
  void clickRow(int row, Gui::Modifiers modifiers = 0) {
    // x = 60 lies to the right of the arrow column for depths 0 and 1, so the click selects and
    // does not toggle. The y is the middle of the row and fits only while the tree is not
    // scrolled.
    press(60, row * 20 + 10, modifiers);
    release(60, row * 20 + 10);
  }
  // The default position lies inside the 200 x 100 tree, because keys are ignored when the pointer
  // is elsewhere.
  void key(std::uint8_t code, Gui::Modifiers modifiers = 0, int x = 60, int y = 50) {
    Gui::KeyRecord record;
    record.code = code;
    record.special = 1;
    Gui::KeyEvent event(x, y, record, modifiers);
    tree.keyPressEvent(event);
  }
  std::string selection() {
    std::string texts;
    for (const TreeItem* item : tree.getSelection()) texts += item->getText() + " ";
    return texts;
  }

  GuiTest::TestWindow window;
  Tree tree{&window, -1};
  std::vector<TreeItem*> rows;
  int selectionSignals = 0;
};

TEST_F(TreeTest, ClicksSelectWithCtrlAndShiftRanges) {
  // Row 7 is clicked at y = 150, which lies outside the fixture's usual height of 100.
  tree.resize(200, 200);
  addRows(8);
  std::vector<TreeItem*> clicked;
  tree.mItemClicked.connect([&](TreeItem* item) { clicked.push_back(item); });
  clickRow(5);
  EXPECT_EQ(selection(), "r5 ");
  clickRow(2, Gui::kModifierShift);
  // The range starts at the row selected first and is listed outwards from it, so an upward range
  // reads backwards.
  EXPECT_EQ(selection(), "r5 r4 r3 r2 ");
  clickRow(3, Gui::kModifierCtrl);
  EXPECT_EQ(selection(), "r5 r4 r2 ");
  EXPECT_FALSE(rows[3]->isSelected());
  // Shift from the first selected row downwards.
  clickRow(7, Gui::kModifierShift);
  // r5 is still the first selected row after the Ctrl click, so the range runs from it, and r4 and
  // r2 are dropped.
  EXPECT_EQ(selection(), "r5 r6 r7 ");
  EXPECT_FALSE(rows[4]->isSelected());
  clickRow(2);
  EXPECT_EQ(selection(), "r2 ");
  const int signals = selectionSignals;
  clickRow(2);
  EXPECT_EQ(selection(), "r2 ");
  // A click on the row that is already the only one selected still announces a change.
  EXPECT_EQ(selectionSignals, signals + 1);
  // Rows 5, 2, 3, 7, 2 and 2 were clicked: clicks with a modifier count as well.
  EXPECT_EQ(clicked.size(), 6u);
  EXPECT_EQ(clicked.back(), rows[2]);

  // Without multi-selection Ctrl and Shift change nothing.
  tree.setMultiSelection(false);
  clickRow(4, Gui::kModifierCtrl);
  clickRow(6, Gui::kModifierShift);
  EXPECT_EQ(selection(), "r6 ");
  // Nothing happens on the scrollbar strip or below the rows.
  press(190, 30);
  release(190, 30);
  // The eight rows end at y = 159, so this press falls below them.
  press(60, 195);
  release(60, 195);
  EXPECT_EQ(selection(), "r6 ");
}

TEST_F(TreeTest, ArrowKeysMoveAndStretchTheSelection) {
  addRows(4);
  TreeItem* folder = rows[1];
  folder->setExpandable(true);
  TreeItem* inner = new TreeItem(&tree);
  inner->setText("inner");
  // The folder is closed, so the Down keys below step from r1 to r2 and pass over this child.
  folder->addChild(inner, -1);

  key(Gui::Key::Down);
  EXPECT_EQ(selectionSignals, 0) << "arrows do nothing without a selection";
  tree.selectItem(rows[0], false, true);
  key(Gui::Key::Down, Gui::kModifierShift);
  key(Gui::Key::Down, Gui::kModifierShift);
  EXPECT_EQ(selection(), "r0 r1 r2 ");
  // r1 is already selected, so moving back onto it shrinks the selection and drops r2.
  key(Gui::Key::Up, Gui::kModifierShift);
  EXPECT_EQ(selection(), "r0 r1 ");
  EXPECT_EQ(tree.getLastSelectedItem(), rows[1]);
  EXPECT_FALSE(rows[2]->isSelected());
  // One signal for each of the three Shift arrows; neither the first Down nor selectItem() adds
  // one.
  EXPECT_EQ(selectionSignals, 3);

  key(Gui::Key::Right);
  EXPECT_TRUE(folder->isExpanded());
  // r1 is the last selected item and is now open, so Down enters its first child. Left then goes
  // back to the parent, and a second Left closes it.
  key(Gui::Key::Down);
  EXPECT_EQ(selection(), "inner ");
  key(Gui::Key::Left);
  EXPECT_EQ(selection(), "r1 ");
  key(Gui::Key::Left);
  EXPECT_FALSE(folder->isExpanded());
  // The hidden root is never a target.
  key(Gui::Key::Up);
  // The first Up went from r1 to r0. Only the hidden root lies above that, so this one changes
  // nothing.
  key(Gui::Key::Up);
  EXPECT_EQ(selection(), "r0 ");
  key(Gui::Key::Left);
  EXPECT_EQ(selection(), "r0 ");

  // Keys count only while the pointer is over the tree.
  key(Gui::Key::Down, 0, 250, 50);
  EXPECT_EQ(selection(), "r0 ");
}

TEST_F(TreeTest, RemovingTheOnlySelectedItemSelectsItsNeighbour) {
  addRows(3);
  tree.selectItem(rows[1], false, true);
  tree.removeItem(rows[1]);
  // The next row is preferred. When r2, by then the last row, is removed below, the row above it
  // is taken instead.
  EXPECT_EQ(selection(), "r2 ");
  // Losing the old item and selecting its neighbour make one signal, not two.
  EXPECT_EQ(selectionSignals, 1);
  tree.removeItem(rows[2]);
  EXPECT_EQ(selection(), "r0 ");
  EXPECT_EQ(selectionSignals, 2);
  tree.removeItem(rows[0]);
  EXPECT_EQ(selection(), "");
  EXPECT_EQ(tree.getRootItem()->getChildCount(), 0);
  // Neither the root nor an item of another tree is removed.
  tree.removeItem(tree.getRootItem());
  Tree other(&window, -1);
  TreeItem* foreign = other.addTextItem("foreign");
  tree.removeItem(foreign);
  EXPECT_EQ(other.getRootItem()->getChildCount(), 1);
}

TEST_F(TreeTest, ReturnRenamesInPlaceAndEscapeKeepsTheText) {
  addRows(4);
  std::vector<TreeItem*> renamed;
  tree.mItemRenamed.connect([&](TreeItem* item) { renamed.push_back(item); });
  tree.selectItem(rows[1], false, true);
  // Return starts an edit when none is running and commits the running one, so the same key is
  // sent twice.
  key(Gui::Key::Return);
  ASSERT_NE(rows[1]->getEditor(), nullptr);
  EXPECT_EQ(rows[1]->getEditor()->getText(), "r1");
  rows[1]->getEditor()->setText("renamed");
  key(Gui::Key::Return);
  EXPECT_EQ(rows[1]->getText(), "renamed");
  EXPECT_EQ(renamed, std::vector<TreeItem*>{rows[1]});
  EXPECT_FALSE(window.hasGrab());

  key(Gui::Key::Return);
  rows[1]->getEditor()->setText("dropped");
  key(Gui::Key::Escape);
  EXPECT_EQ(rows[1]->getText(), "renamed");
  EXPECT_EQ(rows[1]->getEditor(), nullptr);
  EXPECT_EQ(renamed.size(), 1u);

  // A click on another row commits without announcing a rename.
  key(Gui::Key::Return);
  rows[1]->getEditor()->setText("clicked away");
  // This press ends the edit without moving the selection, which is why Return can open r1 again
  // below.
  clickRow(3);
  EXPECT_EQ(rows[1]->getText(), "clicked away");
  EXPECT_FALSE(rows[1]->isEditing());
  EXPECT_EQ(renamed.size(), 1u);
  // A press outside the tree cancels.
  key(Gui::Key::Return, 0, 60, 10);
  // The pointer was over row 0, so Return acts on the selected item and not on the one below the
  // pointer.
  ASSERT_TRUE(rows[1]->isEditing());
  press(300, 300);
  EXPECT_FALSE(rows[1]->isEditing());
  EXPECT_EQ(rows[1]->getText(), "clicked away");
}

TEST_F(TreeTest, DragStartsAtSixPixelsFromThePressOnDraggableRows) {
  addRows(3);
  std::vector<std::vector<TreeItem*>> released;
  int moves = 0;
  tree.mDragMoved.connect([&](int, int, Tree*, TreeItem*) { ++moves; });
  tree.mDragReleased.connect([&](int, int, Tree*, std::vector<TreeItem*> items) { released.push_back(items); });
  struct Case {
    int dx, dy;
    bool draggable;
    bool drags;
  };
  const std::vector<Case> cases = {
      {5, 0, true, false}, {3, 4, true, false}, {6, 0, true, true}, {0, -6, true, true}, {6, 0, false, false},
  };
  // The distance is measured in a straight line: 3 across and 4 down make 5, which is below the
  // limit of 6. Direction does not matter, as (0, -6) shows.
  for (const Case& c : cases) {
    rows[1]->setDraggable(c.draggable);
    press(60, 30);
    move(60, 30);
    move(60 + c.dx, 30 + c.dy);
    EXPECT_EQ(tree.getDraggedItem() != nullptr, c.drags) << c.dx << "," << c.dy;
    EXPECT_EQ(rows[1]->isDragged(), c.drags);
    release(60 + c.dx, 30 + c.dy);
    EXPECT_EQ(tree.getDraggedItem(), nullptr);
    EXPECT_FALSE(rows[1]->isDragged());
  }
  // Only the two cases that became a drag report a release.
  EXPECT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0], std::vector<TreeItem*>{rows[1]});
  // A tree without dragging never starts one.
  tree.setDragEnabled(false);
  press(60, 30);
  move(60, 30);
  move(70, 30);
  EXPECT_EQ(tree.getDraggedItem(), nullptr);
  release(70, 30);
  tree.setDragEnabled(true);

  // A selected row drags the whole selection; moves are reported.
  rows[1]->setDraggable(true);
  tree.selectItem(rows[0], false, true);
  tree.selectItem(rows[1], true, true);
  press(60, 30);
  move(60, 30);
  move(60, 36);
  // Taken after the move that starts the drag, so the test does not depend on whether that move is
  // reported too.
  const int before = moves;
  move(70, 50);
  EXPECT_EQ(moves, before + 1);
  release(70, 50);
  // Pressing a row that is already selected must leave the rest of the selection alone, or r0
  // would be missing here.
  EXPECT_EQ(released.back(), (std::vector<TreeItem*>{rows[0], rows[1]}));
}

TEST_F(TreeTest, WheelAndEnsureVisibleScrollInContentPixels) {
  addRows(30);
  tree.updateScrollbar();
  Gui::Scrollbar* bar = tree.getVerticalScrollbar();
  EXPECT_TRUE(bar->isVisible());
  // 30 rows of 20 pixels make 600, and one page is the tree's height of 100.
  EXPECT_EQ(bar->getRange(), 600);
  EXPECT_EQ(bar->getPageSize(), 100);
  Gui::MouseEvent wheel(50, 50, 0, Gui::Xy<double>(0.0, -Gui::kWheelNotch), 0);
  tree.mouseWheelEvent(wheel);
  EXPECT_TRUE(wheel.isAccepted());
  // One notch scrolls 100 pixels, which is five rows.
  EXPECT_EQ(bar->getValue(), 100);
  EXPECT_EQ(tree.getTopItem(), rows[5]);
  // y = 15 in the view is 100 + 15 = 115 in the content, which is row 5; y = 25 gives 125 and so
  // row 6.
  EXPECT_EQ(tree.itemAt(10, 15), rows[5]);
  EXPECT_EQ(tree.itemAt(10, 25), rows[6]);

  struct Case {
    int row;
    int value;
  };
  // From 100: rows 5 to 9 show; above scrolls to the row's top, below so
  // that the row ends at the bottom; the last pixel row counts as hidden.
  for (const Case& c : std::vector<Case>{{7, 100}, {2, 40}, {2, 40}, {20, 320}, {16, 320}, {29, 500}, {0, 0}}) {
    // Each case starts from the scroll value the one before it left, so their order matters. Row
    // 20 ends at 420, and 420 - 100 gives 320; row 16 starts at 320 and so already shows.
    tree.ensureItemVisible(rows[c.row]);
    EXPECT_EQ(bar->getValue(), c.value) << "row " << c.row;
    EXPECT_EQ(tree.getTopItem()->getRow(), c.value / 20);
  }
  // Rows in collapsed folders are opened to be shown.
  TreeItem* inner = new TreeItem(&tree);
  rows[3]->addChild(inner, -1);
  tree.ensureItemVisible(inner);
  EXPECT_TRUE(rows[3]->isExpanded());
  // The child takes the row right below r3.
  EXPECT_EQ(inner->getRow(), 4);

  // Content that fits hides the bar and goes back to the top.
  tree.clear();
  EXPECT_FALSE(bar->isVisible());
  addRows(2);
  tree.updateScrollbar();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(bar->getValue(), 0);
}

TEST_F(TreeTest, MoveItemKeepsItemsInTheirTreeAndOutOfTheirOwnSubtree) {
  addRows(3);
  tree.moveItem(rows[0], rows[2], -1);
  EXPECT_EQ(rows[0]->getParentItem(), rows[2]);
  EXPECT_EQ(rows[0]->getDepth(), 1);
  // r0 now lies under r2, so this move would make a loop; it is ignored without an error, like the
  // two refused moves below.
  tree.moveItem(rows[2], rows[0], -1);
  EXPECT_EQ(rows[2]->getParentItem(), tree.getRootItem());
  tree.moveItem(rows[2], rows[2], -1);
  EXPECT_EQ(rows[2]->getParentItem(), tree.getRootItem());
  Tree other(&window, -1);
  tree.moveItem(rows[1], other.getRootItem(), -1);
  EXPECT_EQ(rows[1]->getParentItem(), tree.getRootItem());
  // r1 and r2 are left at the top level, and r0 counts under r2.
  EXPECT_EQ(tree.getRootItem()->getChildCount(), 2);
}

TEST_F(TreeTest, SelectByTextFindsItemsAtAnyDepth) {
  addRows(3);
  TreeItem* hidden = new TreeItem(&tree);
  hidden->setText("r1");
  rows[2]->addChild(hidden, -1);
  // Both matches are selected with one signal, although one of them lies in a closed folder.
  tree.selectByText("r1", false, false);
  EXPECT_EQ(tree.getSelection(), (std::vector<TreeItem*>{rows[1], hidden}));
  EXPECT_EQ(selectionSignals, 1);
  tree.selectByText("r0", true, true);
  // Added items go to the end, so r0 comes last although its row is first.
  EXPECT_EQ(selection(), "r1 r1 r0 ");
  EXPECT_EQ(selectionSignals, 1);
  std::vector<std::string> visited;
  tree.forEachSelected([&](TreeItem* item) { visited.push_back(item->getText()); });
  EXPECT_EQ(visited.size(), 3u);
  // Fractions keep up to six digits without trailing zeros: 2.5 does not become 2.500000.
  EXPECT_EQ(tree.addNumberItem(2.5)->getText(), "2.5");
  EXPECT_EQ(tree.addNumberItem(1.0 / 3.0)->getText(), "0.333333");
  EXPECT_EQ(tree.addNumberItem(7u)->getText(), "7");
}

}  // namespace
