#pragma once

#include <string>

namespace GuiComponents {
class FileSystemItem;
class FileSystemPanel;
}  // namespace GuiComponents

namespace AppTest {

// The row of an item's children with this text; null when there is none.
GuiComponents::FileSystemItem* childItem(GuiComponents::FileSystemItem* parent, const std::string& text);
// The browser's "Home" row; null before the root lists it.
GuiComponents::FileSystemItem* homeItem(const GuiComponents::FileSystemPanel& browser);

}  // namespace AppTest
