/*
 * Forwards the window's calls to one LookFileSystem, which it creates for the given window and
 * owns; a rename in that object's tree comes back to it as a commit.
 */
#include "app/window/LookLibrary.h"

#include <string>

#include "app/browser/LookFileSystem.h"
#include "gui/Tree.h"

namespace LMR {

LookLibrary::LookLibrary(Gui::Object* window) : mLookFileSystem(std::make_unique<LookFileSystem>(window)) {
  mLookFileSystem->getTree()->mItemRenamed.connect(
      [this](Gui::TreeItem* item) { mLookFileSystem->commitRename(item); });
}

// Defined here, where LookFileSystem is a complete type, as the unique_ptr in the header needs.
LookLibrary::~LookLibrary() = default;

void LookLibrary::place(int x, int y, int width, int height) {
  mLookFileSystem->setPosition(x, y, false);
  mLookFileSystem->resize(width, height);
  mLookFileSystem->setVisible(true);
}

void LookLibrary::setEnabled(bool enabled) { mLookFileSystem->setEnabled(enabled); }

void LookLibrary::refresh() {
  mLookFileSystem->refresh();
  mLookFileSystem->rescan();
}

void LookLibrary::rescan() { mLookFileSystem->rescanSelectedFolder(); }

void LookLibrary::select(const std::string& path) { mLookFileSystem->selectFile(path); }

void LookLibrary::clearSelection() { mLookFileSystem->deselectAll(); }

std::string LookLibrary::getFolder() const { return mLookFileSystem->getLibraryDirectory(); }

}  // namespace LMR
