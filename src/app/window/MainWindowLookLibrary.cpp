// The main window's calls into its look library; before the library exists
// and after it is gone they do nothing.
#include <string>

#include "app/browser/LookFileSystem.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipLooks.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/LookLibrary.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "base/Folders.h"
#include "gui/Application.h"
#include "gui/Settings.h"

namespace LMR {

// A look activated in the library opens as the look commands open one; a
// cleared selection goes back to the clip's own look.
void MainWindow::createLookLibrary() {
  mLookLibrary = std::make_unique<LookLibrary>(this);
  LookFileSystem& library = *mLookLibrary->getLookFileSystem();
  library.lookActivated.connect(
      [this](const std::string& path, GuiComponents::FileSystemItem*) { mLookCommands->openLookFile(path); });
  library.demoLookSelected.connect([this](bool demo) { setDemoLookSelected(demo); });
  library.selectionCleared.connect([this](Gui::TreeItem* item) { mClipLooks->applyClipLookFromLibrary(item); });
  library.previewSourceRequested.connect([this] { mClipDisplay->requestPreviewImage(); });
  library.lookRenamed.connect([this](const std::string& path) { lookFileNameChanged(path); });
}

LookFileSystem* MainWindow::getLookFileSystem() const {
  return mLookLibrary ? mLookLibrary->getLookFileSystem() : nullptr;
}

void MainWindow::setLookLibraryEnabled(bool enabled) {
  if (mLookLibrary) mLookLibrary->setEnabled(enabled);
}

void MainWindow::refreshLookLibrary() {
  if (mLookLibrary) mLookLibrary->refresh();
}

void MainWindow::rescanLookLibrary() {
  if (mLookLibrary) mLookLibrary->rescan();
}

void MainWindow::selectLookInLibrary(const std::string& path) {
  if (mLookLibrary && !path.empty()) mLookLibrary->select(path);
}

// The library shows the look in use (after a look failed to load, after a
// step of the history): the look's own file, the demo or built-in file it
// came from, or no row for a look without one. A demo look's row brings its
// lock, any other look leaves it.
void MainWindow::showLookInUseInLibrary() {
  std::string path = mMainMenu->getLookFilePath();
  if (path.empty()) path = mMainMenu->getBuiltInLookPath();
  if (!path.empty()) {
    selectLookInLibrary(path);
    return;
  }
  if (mLookLibrary) mLookLibrary->clearSelection();
  setDemoLookSelected(false);
}

std::string MainWindow::getLookLibraryFolder() const {
  if (mLookLibrary) return mLookLibrary->getFolder();
  return getApplication()->getSettings()->getString("FileBrowser.LookDirectory", homeDirectory());
}

}  // namespace LMR
