// The clip browser in the window: its preview worker, its connections and
// the opening of the clip the user picks in it.
#include <string>

#include "app/FileSystem.h"
#include "app/ImagePreviewThread.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "guicomponents/FileSystemItem.h"

namespace LMR {

// The tiles of the browser's preview mode ask the worker, so it is made
// first; the browser is the window's child and goes before the window.
void MainWindow::createClipBrowser() {
  mImagePreviewThread = std::make_unique<ImagePreviewThread>(this, getThreadPool());
  mImagePreviewThread->start();
  mFileSystem = std::make_unique<FileSystem>(this, mImagePreviewThread.get());
  mFileSystem->itemActivated.connect([this](GuiComponents::FileSystemItem* item) { openClipFromBrowser(item); });
  mMainMenu->imageSequencesToggled.connect([this](bool sequences) { setShowImageSequences(sequences); });
}

// The browser's rows withdraw their requests from the worker as they go,
// so the worker ends after them.
void MainWindow::destroyClipBrowser() {
  mFileSystem.reset();
  mImagePreviewThread.reset();
}

void MainWindow::setShowImageSequences(bool sequences) { mFileSystem->setShowImageSequences(sequences ? 1 : 0); }

void MainWindow::openClipFromBrowser(GuiComponents::FileSystemItem* item) {
  leaveForPickedClip();
  setMenusEnabled(true);
  openPickedClip(item->getPath() + "/" + item->getText(), item->getText());
}

}  // namespace LMR
