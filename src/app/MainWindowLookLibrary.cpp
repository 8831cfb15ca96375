// The main window's calls into its look library; before the library exists
// and after it is gone they do nothing.
#include <string>

#include "app/LookLibrary.h"
#include "app/MainWindow.h"
#include "base/Folders.h"
#include "gui/Application.h"
#include "gui/Settings.h"

namespace LMR {

void MainWindow::createLookLibrary() { mLookLibrary = std::make_unique<LookLibrary>(*this); }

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

std::string MainWindow::getLookLibraryFolder() const {
  if (mLookLibrary) return mLookLibrary->getFolder();
  return getApplication()->getSettings()->getString("FileBrowser.LookDirectory", homeDirectory());
}

}  // namespace LMR
