/*
 * Checks tree items inside a real Gui::Tree that sits in a test window: row numbers and y
 * positions, depth, selection, in-place editing and flags. Items are linked into the tree as they
 * are built, so a test changes the tree and then compares one string of rows with the layout it
 * expects. That string comes from a walk with nextVisibleItem(), so it checks order, row and y
 * together. A shown row is 20 pixels high in the expected values. Adding, removing and expanding
 * update the rows by themselves, while a later setVisible() is followed by relayout() before the
 * rows are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "base/ErrorValue.h"
#include "gui/TextField.h"
#include "gui/Tree.h"
#include "gui/TreeItem.h"

namespace {

using Gui::TreeItem;

// A tree in a platform-free window, with helpers to build items.
class TreeItemTest : public ::testing::Test {
 protected:
  // A null parent means the root, and index -1 appends. The item is made with plain new and handed
  // to addChild(); the tests never delete one themselves.
  TreeItem* item(const std::string& text, TreeItem* parent = nullptr, int index = -1) {
    auto* made = new TreeItem(&tree);
    made->setText(text);
    (parent ? parent : tree.getRootItem())->addChild(made, index);
    return made;
  }
  TreeItem* folder(const std::string& text, TreeItem* parent = nullptr) {
    TreeItem* made = item(text, parent);
    made->setExpandable(true);
    return made;
  }
  std::vector<std::string> childTexts(const TreeItem* parent) {
    std::vector<std::string> texts;
    for (const TreeItem* child : parent->getChildren()) texts.push_back(child->getText());
    return texts;
  }
  // Texts in display order from the root, with each item's row and y.
  std::string rows() {
    // The walk also lists the root and hidden items. A root without text shows as ":0@0", and each
    // entry ends in a space, so the expected strings do too.
    std::string out;
    for (TreeItem* at = tree.getRootItem(); at; at = at->nextVisibleItem()) {
      out += at->getText() + ":" + std::to_string(at->getRow()) + "@" + std::to_string(at->getY()) + " ";
    }
    return out;
  }

  GuiTest::TestWindow window;
  // The order of these members matters: the tree takes the window's address and root is read from
  // the tree. Destruction runs in reverse, so the tree goes before its window.
  Gui::Tree tree{&window, -1};
  TreeItem* root = tree.getRootItem();
};

TEST_F(TreeItemTest, HiddenRootLaysItsChildrenOutFromTheLeftEdge) {
  root->setText("root");
  root->setVisible(false);
  root->setExpanded(true, false, 0);
  item("a");
  item("b");
  item("c");
  // A hidden root sits at depth -1, which puts its children at depth 0. It takes no row either, so
  // "a" shares row 0 and y 0 with it.
  EXPECT_EQ(root->getDepth(), -1);
  EXPECT_EQ(rows(), "root:0@0 a:0@0 b:1@20 c:2@40 ");
  for (const TreeItem* child : root->getChildren()) EXPECT_EQ(child->getDepth(), 0);
  // Showing the root again moves everything one level deeper and one row down.
  root->setVisible(true);
  tree.relayout();
  EXPECT_EQ(root->getChild(2)->getDepth(), 1);
  EXPECT_EQ(rows(), "root:0@0 a:1@20 b:2@40 c:3@60 ");
}

TEST_F(TreeItemTest, AddChildInsertsAtTheIndexOrAppends) {
  struct Case {
    int index;
    std::vector<std::string> expected;
  };
  // The parent already holds two items, so index 2 is the end. An index beyond that, such as 99,
  // and a negative one both append.
  const std::vector<Case> cases = {
      {0, {"new", "one", "two"}},  {1, {"one", "new", "two"}}, {2, {"one", "two", "new"}},
      {99, {"one", "two", "new"}}, {-1, {"one", "two", "new"}},
  };
  for (const Case& c : cases) {
    TreeItem* parent = folder("parent");
    item("one", parent);
    item("two", parent);
    TreeItem* added = item("new", parent, c.index);
    EXPECT_EQ(childTexts(parent), c.expected) << "index " << c.index;
    EXPECT_EQ(added->getParentItem(), parent);
    EXPECT_EQ(added->getDepth(), parent->getDepth() + 1);
    // Each case starts from an empty root. Pointers taken in this round must not be used after
    // this call.
    tree.clear();
  }
}

TEST_F(TreeItemTest, DisplayOrderFollowsExpansionAndSkipsCollapsedSubtrees) {
  // root
  //   a
  //     a1
  //     a2
  //       a2x
  //   b
  //   c
  root->setExpanded(true, false, 0);
  TreeItem* a = folder("a");
  TreeItem* a1 = item("a1", a);
  TreeItem* a2 = folder("a2", a);
  TreeItem* a2x = item("a2x", a2);
  TreeItem* b = item("b");
  TreeItem* c = item("c");
  // "a" is still collapsed, so "b" follows it directly although "a" has children.
  EXPECT_EQ(rows(), ":0@0 a:1@20 b:2@40 c:3@60 ");
  EXPECT_EQ(a->nextVisibleItem(), b);
  EXPECT_EQ(b->itemAbove(), a);

  a->setExpanded(true, false, 0);
  a2->setExpanded(true, false, 0);
  EXPECT_EQ(rows(), ":0@0 a:1@20 a1:2@40 a2:3@60 a2x:4@80 b:5@100 c:6@120 ");
  EXPECT_EQ(a2x->nextVisibleItem(), b);
  EXPECT_EQ(b->itemAbove(), a2x);
  EXPECT_EQ(a1->itemAbove(), a);
  EXPECT_EQ(a->itemAbove(), root);
  EXPECT_EQ(root->lastDescendant(), c);
  EXPECT_EQ(a->lastDescendant(), a2x);
  EXPECT_EQ(root->itemAfterChild(a), b);
  // a2 is the last child of "a", so the search climbs one level and finds the sibling of "a". An
  // item that is not a child of the one asked gives null, as the next check shows.
  EXPECT_EQ(a->itemAfterChild(a2), b);
  EXPECT_EQ(a->itemAfterChild(b), nullptr);
  EXPECT_EQ(c->nextVisibleItem(), nullptr);
  EXPECT_EQ(root->countItems(), 7);
  // The count runs from the item to the end of the display order, not just over its subtree: a2,
  // a2x, b and c make 4.
  EXPECT_EQ(a2->countItems(), 4);
  EXPECT_EQ(root->findRow(4), a2x);
  EXPECT_EQ(root->findRow(7), nullptr);

  // Starting at -1 shows that both values are written. Row 4 covers y 80 to 99, so y 85 lies 85 -
  // 80 = 5 pixels inside it, while x comes back as given, without the indent taken off.
  Gui::Xy<int> inside(-1, -1);
  EXPECT_EQ(root->itemAtY(3, 85, &inside), a2x);
  EXPECT_EQ(inside.x, 3);
  EXPECT_EQ(inside.y, 5);
  // Row 6 covers y 120 to 139, so 139 is the last pixel that hits an item.
  EXPECT_EQ(root->itemAtY(0, 139, nullptr), c);
  EXPECT_EQ(root->itemAtY(0, 140, nullptr), nullptr);

  // A hidden row takes no room: the row after it takes the same place.
  a1->setVisible(false);
  tree.relayout();
  EXPECT_EQ(rows(), ":0@0 a:1@20 a1:2@40 a2:2@40 a2x:3@60 b:4@80 c:5@100 ");
  // The hidden a1 and the shown a2 both carry row 2 and y 40; lookups by position and by row must
  // pick the shown one.
  EXPECT_EQ(root->itemAtY(0, 40, nullptr), a2);
  EXPECT_EQ(root->findRow(2), a2);

  a->setExpandedRecursive(false);
  // Closing "a" alone would give the same rows, so the nested folder's own state is checked as
  // well.
  EXPECT_FALSE(a2->isExpanded());
  EXPECT_EQ(rows(), ":0@0 a:1@20 b:2@40 c:3@60 ");
  root->setExpandedRecursive(true);
  EXPECT_EQ(rows(), ":0@0 a:1@20 a1:2@40 a2:2@40 a2x:3@60 b:4@80 c:5@100 ");
}

TEST_F(TreeItemTest, RowsBelowFollowInsertionsAndRemovals) {
  root->setExpanded(true, false, 0);
  TreeItem* a = folder("a");
  a->setExpanded(true, false, 0);
  item("a1", a);
  TreeItem* b = item("b");
  // Inserting under an open item has to move a1 and "b" down one row each, with no relayout() call
  // from the test.
  item("a0", a, 0);
  EXPECT_EQ(rows(), ":0@0 a:1@20 a0:2@40 a1:3@60 b:4@80 ");
  // Under a collapsed item nothing moves until it opens.
  TreeItem* closed = folder("closed");
  item("inner", closed);
  EXPECT_EQ(rows(), ":0@0 a:1@20 a0:2@40 a1:3@60 b:4@80 closed:5@100 ");
  closed->setExpanded(true, false, 0);
  EXPECT_EQ(rows(), ":0@0 a:1@20 a0:2@40 a1:3@60 b:4@80 closed:5@100 inner:6@120 ");

  // This takes out three rows, a, a0 and a1, so "b" goes from row 4 to row 1. A second call finds
  // no such child and returns false.
  EXPECT_TRUE(root->removeChild(a));
  EXPECT_FALSE(root->removeChild(a));
  EXPECT_EQ(rows(), ":0@0 b:1@20 closed:2@40 inner:3@60 ");
  // Unlinked, not deleted: it can go back in.
  root->addChild(a, 1);
  // "a" comes back with its children and still open, so the rows after it move down by three.
  EXPECT_EQ(rows(), ":0@0 b:1@20 a:2@40 a0:3@60 a1:4@80 closed:5@100 inner:6@120 ");
  EXPECT_EQ(b->getChildCount(), 0);
  EXPECT_EQ(a->getChild(1)->getText(), "a1");
  // Unlike addChild(), getChild() does not clamp: an index out of range on either side gives null.
  EXPECT_EQ(a->getChild(2), nullptr);
  EXPECT_EQ(a->getChild(-1), nullptr);

  a->removeAllChildren();
  EXPECT_EQ(a->getChildCount(), 0);
  EXPECT_EQ(rows(), ":0@0 b:1@20 a:2@40 closed:3@60 inner:4@80 ");
}

TEST_F(TreeItemTest, DeletedItemsLeaveTheSelectionWithoutASignal) {
  root->setExpanded(true, false, 0);
  TreeItem* a = folder("a");
  TreeItem* a1 = item("a1", a);
  TreeItem* a2 = item("a2", a);
  TreeItem* b = item("b");
  int signals = 0;
  tree.mSelectionChanged.connect([&](const std::vector<TreeItem*>&) { ++signals; });
  // The third argument, true, keeps the selection signal silent, so the counter is still zero when
  // the items are removed.
  tree.selectItem(a1, false, true);
  tree.selectItem(b, true, true);
  tree.selectItem(a2, true, true);
  a->removeAllChildren();
  EXPECT_EQ(tree.getSelection(), std::vector<TreeItem*>{b});
  EXPECT_EQ(signals, 0);
}

TEST_F(TreeItemTest, ArrowColumnTogglesAndTheRestSelects) {
  root->setVisible(false);
  root->setExpanded(true, false, 0);
  TreeItem* parent = folder("parent");
  TreeItem* child = folder("child", parent);
  parent->setExpanded(true, false, 0);
  tree.setMultiSelection(true);
  // The arrow column of depth d runs from 4 + 22 d to 26 + 22 d, both ends in.
  struct Case {
    TreeItem* target;
    int x;
    bool toggles;
  };
  // The parent has depth 0 and toggles from 4 to 26; the child has depth 1 and toggles from 26 to
  // 48. Both accept x = 26, which is no conflict here because the event goes straight to the item.
  const std::vector<Case> cases = {
      {parent, 3, false}, {parent, 4, true},  {parent, 26, true},
      {parent, 27, false}, {child, 25, false}, {child, 26, true}, {child, 48, true}, {child, 49, false},
  };
  for (const Case& c : cases) {
    tree.clearSelection();
    // The open state carries over from case to case, so each press is judged by the change it
    // makes, not by a fixed value.
    const bool expanded = c.target->isExpanded();
    c.target->mousePressEvent(0, c.x, 5, false);
    EXPECT_EQ(c.target->isExpanded() != expanded, c.toggles) << c.target->getText() << " at " << c.x;
    EXPECT_EQ(c.target->isSelected(), !c.toggles) << c.target->getText() << " at " << c.x;
  }
  // A plain row never toggles; additive on a selected row deselects it.
  TreeItem* leaf = item("leaf");
  // x = 10 lies in the arrow column of depth 0, but this item is not expandable, so the press
  // selects it.
  leaf->mousePressEvent(0, 10, 5, false);
  EXPECT_TRUE(leaf->isSelected());
  EXPECT_FALSE(leaf->isExpanded());
  leaf->mousePressEvent(0, 60, 5, true);
  EXPECT_FALSE(leaf->isSelected());
  EXPECT_EQ(tree.getSelectionCount(), 0);
  // The table toggled this item twice, so it is open again and the double click closes it.
  parent->mouseDoubleClickEvent(60, 5);
  EXPECT_FALSE(parent->isExpanded());
  leaf->mouseDoubleClickEvent(60, 5);
  EXPECT_FALSE(leaf->isExpanded());
}

TEST_F(TreeItemTest, EditingStartsFromTheTextAndCommitsOrCancels) {
  TreeItem* named = item("Clip A");
  TreeItem* untitled = item("Untitled");
  struct Case {
    TreeItem* target;
    std::string shown;
  };
  // An item named "Untitled" opens with an empty field, so that typing does not have to replace
  // the text first.
  for (const Case& c : std::vector<Case>{{named, "Clip A"}, {untitled, ""}}) {
    c.target->beginEdit();
    ASSERT_NE(c.target->getEditor(), nullptr);
    EXPECT_EQ(c.target->getEditor()->getText(), c.shown);
    EXPECT_EQ(c.target->getEditor()->getWidth(), 300);
    EXPECT_EQ(c.target->getEditor()->getParent(), &tree);
    EXPECT_EQ(tree.getEditedItem(), c.target);
    EXPECT_EQ(window.findGrab(Gui::kGrabKeyboard), &tree);
    // Cancelling must also release the tree's edited item and the keyboard grab; otherwise the
    // next case's beginEdit() would throw.
    c.target->cancelEdit();
    EXPECT_EQ(c.target->getEditor(), nullptr);
    EXPECT_EQ(tree.getEditedItem(), nullptr);
    EXPECT_FALSE(window.hasGrab());
  }

  named->beginEdit();
  named->getEditor()->setText("Clip B");
  // A second edit is refused and leaves nothing behind; the first goes on.
  try {
    untitled->beginEdit();
    FAIL() << "a second edit was allowed";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Logic Error. A tree item is already in edit mode.");
  }
  EXPECT_FALSE(untitled->isEditing());
  EXPECT_EQ(untitled->getEditor(), nullptr);
  EXPECT_EQ(tree.getEditedItem(), named);
  // The first edit still holds its changed text after the refused one, so the commit stores "Clip
  // B".
  named->commitEdit();
  EXPECT_EQ(named->getText(), "Clip B");
  EXPECT_FALSE(named->isEditing());
  EXPECT_FALSE(window.hasGrab());

  named->setEditable(false);
  // On an item that is not editable, beginEdit() does nothing and does not throw.
  named->beginEdit();
  EXPECT_FALSE(named->isEditing());
}

TEST_F(TreeItemTest, FlagsAndTextColour) {
  TreeItem* plain = item("plain");
  plain->setEnabled(false);
  EXPECT_EQ(plain->getTextColor(), 0x808080ffu);
  plain->setEnabled(true);
  EXPECT_EQ(plain->getTextColor(), 0xffffffffu);
  plain->hoverEnterEvent();
  EXPECT_TRUE(plain->isHovered());
  // The item is hovered at this point, so the check below proves that starting a drag clears the
  // hover.
  plain->setDragged(true);
  EXPECT_TRUE(plain->isDragged());
  EXPECT_FALSE(plain->isHovered());

  // Parent and child share one text. The search must report both, parent first, and look inside
  // items that are not expanded.
  TreeItem* deep = item("plain", plain);
  std::vector<TreeItem*> found;
  root->findByText(found, "plain");
  EXPECT_EQ(found, (std::vector<TreeItem*>{plain, deep}));
  // A new depth is passed down to the children: 5 here makes 6 for the child.
  plain->setDepth(5);
  EXPECT_EQ(deep->getDepth(), 6);
}

}  // namespace
