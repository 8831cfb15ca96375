#include "BrowserItems.h"

#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemPanel.h"

namespace AppTest {

GuiComponents::FileSystemItem* childItem(GuiComponents::FileSystemItem* parent, const std::string& text) {
  for (int i = 0; parent && i < parent->getChildCount(); ++i) {
    if (parent->getChild(i)->getText() == text) return dynamic_cast<GuiComponents::FileSystemItem*>(parent->getChild(i));
  }
  return nullptr;
}

GuiComponents::FileSystemItem* homeItem(const GuiComponents::FileSystemPanel& browser) {
  return childItem(browser.getFirstItem(), "Home");
}

}  // namespace AppTest
