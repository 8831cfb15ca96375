#include "app/LookLibrary.h"

#include <string>

#include "app/ClipLooks.h"
#include "app/ClipState.h"
#include "app/LookCommands.h"
#include "app/LookFileSystem.h"
#include "app/MainWindow.h"
#include "gui/Tree.h"

namespace LMR {

LookLibrary::LookLibrary(MainWindow& window) : mLookFileSystem(std::make_unique<LookFileSystem>(&window)) {
  LookFileSystem& library = *mLookFileSystem;
  library.getTree()->mItemRenamed.connect([this](Gui::TreeItem* item) { mLookFileSystem->commitRename(item); });
  library.lookActivated.connect([&window](const std::string& path, GuiComponents::FileSystemItem*) {
    window.getLookCommands()->openLookFile(path);
  });
  library.demoLookSelected.connect([&window](bool demo) { window.setDemoLookSelected(demo); });
  library.selectionCleared.connect(
      [&window](Gui::TreeItem* item) { window.getClipLooks()->applyClipLookFromLibrary(item); });
  library.previewSourceRequested.connect([&window] { window.getClipState()->requestPreviewImage(); });
  library.lookRenamed.connect([&window](const std::string& path) { window.lookFileNameChanged(path); });
}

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

std::string LookLibrary::getFolder() const { return mLookFileSystem->getLibraryDirectory(); }

}  // namespace LMR
