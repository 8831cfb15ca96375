/*
 * Finds rows of the file browser's tree by their text and turns a row into a window point.
 */
#include "BrowserItems.h"

#include "gui/ApplicationWindows.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemPanel.h"

namespace AppTest {

GuiComponents::FileSystemItem* childItem(GuiComponents::FileSystemItem* parent, const std::string& text) {
  for (int i = 0; parent && i < parent->getChildCount(); ++i) {
    // The first child with the text decides: if it is no FileSystemItem, the result is null and
    // later children are not tried.
    if (parent->getChild(i)->getText() == text) return dynamic_cast<GuiComponents::FileSystemItem*>(parent->getChild(i));
  }
  return nullptr;
}

GuiComponents::FileSystemItem* homeItem(const GuiComponents::FileSystemPanel& browser) {
  return childItem(browser.getFirstItem(), "Home");
}

bool rowPoint(Gui::ApplicationWindows& application, Gui::Tree& tree, GuiComponents::FileSystemItem* wanted, int& x,
              int& y) {
  tree.ensureItemVisible(wanted);
  application.runPasses(2);
  // Scans down the column at x = 60; the first hit is the row's topmost visible line, and 3 more
  // pixels move off that edge. A first hit at 40 gives the tree's top + 43. Without a hit, x and y
  // keep their values.
  for (int localY = 0; localY < tree.getHeight(); ++localY) {
    if (tree.itemAt(60, localY) != wanted) continue;
    x = tree.getX(true) + 60;
    y = tree.getY(true) + localY + 3;
    return true;
  }
  return false;
}

}  // namespace AppTest
