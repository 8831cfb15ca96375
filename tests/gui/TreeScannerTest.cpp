/*
 * Works on one tree from two threads and relies on the tree for the locking between them. The test
 * itself has only an atomic flag, which ends the GUI loop, and a join before the final counts are
 * read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "gui/MouseEvent.h"
#include "gui/Scrollbar.h"
#include "gui/Tree.h"
#include "gui/TreeItem.h"
#include "support/gui/WidgetFixture.h"

namespace {

using Gui::TreeItem;

class TreeScannerTest : public GuiTest::WidgetTest {};

// A scanner thread fills folders, empties and refills some, while the GUI
// thread draws, hovers and scrolls the same tree; the rows and the
// scrollbar then match what the scanner left.
TEST_F(TreeScannerTest, ScannerThreadAddsAndReplacesItemsWhileTheTreeDraws) {
  constexpr int kFolders = 40;
  Gui::Tree tree(mWindow.get(), -1);
  tree.resize(300, 280);
  tree.getRootItem()->setVisible(false);
  tree.getRootItem()->setExpanded(true, false, 0);
  auto fill = [&tree](TreeItem* folder, int count) {
    for (int index = 0; index < count; ++index) {
      auto* item = new TreeItem(&tree);
      item->setText("clip " + std::to_string(index));
      // Items 0, 3, 6 and so on go to the front and the others to the end, so rows move at both
      // ends of a folder.
      folder->addChild(item, index % 3 == 0 ? 0 : -1);
    }
  };
  std::atomic<bool> done{false};
  std::thread scanner([&] {
    for (int number = 0; number < kFolders; ++number) {
      auto* folder = new TreeItem(&tree);
      folder->setText("folder " + std::to_string(number));
      folder->setExpandable(true);
      // The folder is linked before it is filled, so its items go into a tree that is being drawn.
      tree.addItem(folder);
      if (number % 2 == 0) folder->setExpanded(true, false, 0);
      fill(folder, 50);
      // Folders 4, 9, up to 39 are refilled and end with 10 items instead of 50.
      if (number % 5 == 4) {
        folder->removeAllChildren();
        fill(folder, 10);
      }
    }
    done = true;
  });
  int frame = 0;
  while (!done.load()) {
    render();
    // y runs from 10 to 269, inside the tree's height of 280.
    Gui::MouseEvent move(150, 10 + (frame * 7) % 260, Gui::kButtonLeft, 0);
    mWindow->mouseMoveEvent(move);
    Gui::MouseEvent wheel(150, 100, 0, Gui::Xy<double>(0.0, frame % 4 < 2 ? -Gui::kWheelNotch : Gui::kWheelNotch), 0);
    mWindow->mouseWheelEvent(wheel);
    ++frame;
  }
  scanner.join();
  render();

  // Even folders are open: four hold 10 rows, sixteen hold 50.
  const int rows = kFolders + 4 * 10 + 16 * 50;
  // The rows come to 40 + 40 + 800 = 880. countItems() adds the hidden root, which takes no row,
  // so the last row is 879.
  EXPECT_EQ(tree.getRootItem()->countItems(), rows + 1);
  EXPECT_EQ(tree.getRootItem()->getChildCount(), kFolders);
  EXPECT_EQ(tree.getRootItem()->lastDescendant()->getRow(), rows - 1);
  EXPECT_EQ(tree.getVerticalScrollbar()->getRange(), rows * 20);
  EXPECT_TRUE(tree.getVerticalScrollbar()->isVisible());
  for (int number = 0; number < kFolders; ++number) {
    EXPECT_EQ(tree.getRootItem()->getChild(number)->getChildCount(), number % 5 == 4 ? 10 : 50) << number;
  }
}

}  // namespace
