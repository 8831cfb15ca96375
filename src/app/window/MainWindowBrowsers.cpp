// The clip browser in the window: its connections and the opening of the
// clip the user picks in it.
#include <string>

#include "app/browser/ClipBrowser.h"
#include "app/browser/FileSystem.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipLooks.h"
#include "app/window/ClipState.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"

namespace LMR {

// The browser is the window's child and goes before the window.
void MainWindow::createClipBrowser() {
  mClipBrowser = std::make_unique<ClipBrowser>(this, getThreadPool());
  getFileSystem()->itemActivated.connect([this](GuiComponents::FileSystemItem* item) { openClipFromBrowser(item); });
  // The window asks about unsaved changes before the clip's look replaces
  // the current one, whatever the look source.
  getFileSystem()->clipLookRequested.connect(
      [this](const std::string& path) { mClipLooks->applyClipLook(path, true); });
  mMainMenu->imageSequencesToggled.connect([this](bool sequences) { setShowImageSequences(sequences); });
}

void MainWindow::destroyClipBrowser() { mClipBrowser.reset(); }

FileSystem* MainWindow::getFileSystem() const { return mClipBrowser ? mClipBrowser->getFileSystem() : nullptr; }

void MainWindow::setShowImageSequences(bool sequences) { getFileSystem()->setShowImageSequences(sequences ? 1 : 0); }

// A pick that did not open leaves the selection on the clip shown.
void MainWindow::openClipFromBrowser(GuiComponents::FileSystemItem* item) {
  setMenusEnabled(true);
  const std::string path = item->getPath() + "/" + item->getText();
  mClipDisplay->openPickedClip(path, item->getText(), item->getListedAt());
  if (mClipState->getCurrentClipPath() != path) selectShownClip();
}

// Only folders already listed are searched: the selection opens none.
void MainWindow::selectShownClip() {
  FileSystem* browser = getFileSystem();
  if (!browser) return;
  const std::string& shown = mClipState->getCurrentClipPath();
  GuiComponents::FileSystemItem* row = shown.empty() ? nullptr : browser->listedItem(shown);
  if (row) {
    browser->getTree()->selectItem(row, false, true);
  } else {
    browser->getTree()->clearSelection();
  }
}

}  // namespace LMR
