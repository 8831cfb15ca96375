#include "gui/FileChooserItem.h"

#include "gui/FileDialog.h"

namespace Gui {

FileChooserItem::FileChooserItem(Tree* tree, const std::string& name, bool folder)
    : ListItem(tree), mName(name), mFolder(folder) {
  // Folders end in '/' so that they read as folders.
  setText(FileDialog::displayName(name) + (folder ? "/" : ""));
  setEditable(false);
}

FileChooserItem::~FileChooserItem() = default;

void FileChooserItem::mouseDoubleClickEvent(int x, int y) {
  ListItem::mouseDoubleClickEvent(x, y);
  if (mActivated) mActivated(*this);
}

}  // namespace Gui
