// The look library in the main window: its creation, what it reports to the
// window, and the window's calls into it after looks are loaded and saved.
#include <string>

#include "app/DiscardChangesDialog.h"
#include "app/LookFileSystem.h"
#include "app/LookModel.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "gui/Tree.h"

namespace LMR {

// The library is the window's child and goes before it.
void MainWindow::createLookLibrary() {
  mLookFileSystem = std::make_unique<LookFileSystem>(this);
  LookFileSystem& library = *mLookFileSystem;
  library.getTree()->mItemRenamed.connect([this](Gui::TreeItem* item) { mLookFileSystem->commitRename(item); });
  library.lookActivated.connect([this](const std::string& path, GuiComponents::FileSystemItem*) { openLookFile(path); });
  library.demoLookSelected.connect([this](bool demo) { setDemoLookSelected(demo); });
  library.selectionCleared.connect([this](Gui::TreeItem* item) { applyClipLookFromLibrary(item); });
  library.previewSourceRequested.connect([this] { requestPreviewImage(); });
  library.lookRenamed.connect([this](const std::string& path) { lookFileNameChanged(path); });
}

void MainWindow::placeLookLibrary(int x, int y, int width, int height) {
  mLookFileSystem->setPosition(x, y, false);
  mLookFileSystem->resize(width, height);
  mLookFileSystem->setVisible(true);
}

void MainWindow::setLookLibraryEnabled(bool enabled) {
  if (mLookFileSystem) mLookFileSystem->setEnabled(enabled);
}

void MainWindow::refreshLookLibrary() {
  if (!mLookFileSystem) return;
  mLookFileSystem->refresh();
  mLookFileSystem->rescan();
}

void MainWindow::rescanLookLibrary() {
  if (mLookFileSystem) mLookFileSystem->rescanSelectedFolder();
}

void MainWindow::selectLookInLibrary(const std::string& path) {
  if (mLookFileSystem && !path.empty()) mLookFileSystem->selectFile(path);
}

}  // namespace LMR
