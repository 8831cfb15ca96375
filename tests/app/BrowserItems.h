#pragma once

#include <string>

namespace Gui {
class ApplicationWindows;
class Tree;
}  // namespace Gui

namespace GuiComponents {
class FileSystemItem;
class FileSystemPanel;
}  // namespace GuiComponents

namespace AppTest {

// The row of an item's children with this text; null when there is none.
GuiComponents::FileSystemItem* childItem(GuiComponents::FileSystemItem* parent, const std::string& text);
// The browser's "Home" row; null before the root lists it.
GuiComponents::FileSystemItem* homeItem(const GuiComponents::FileSystemPanel& browser);
// A window point on the item's row, found through the tree's own hit test
// once the row is scrolled into view and drawn; false when it has no row on
// screen.
bool rowPoint(Gui::ApplicationWindows& application, Gui::Tree& tree, GuiComponents::FileSystemItem* wanted, int& x,
              int& y);

}  // namespace AppTest
