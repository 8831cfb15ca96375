// Opening a DPX still while the look source is the clip: a still carries no
// look of its own, so the look starts afresh from the video look.
#include <exception>
#include <string>

#include "app/DiscardChangesDialog.h"
#include "app/LookFileSystem.h"
#include "app/LookModel.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "gui/Tree.h"

namespace LMR {

// Unsaved changes are asked for first; whatever the answer, the still is
// not examined for a look afterwards.
void MainWindow::applyDpxClipLook(const std::string& path) {
  if (!mUseClipLook) return;
  if (!mLookModel->isModified()) {
    startDpxClipLook(path);
    return;
  }
  DiscardChangesDialog& dialog = newDiscardDialog(false);
  dialog.dontSaveClicked.connect([this] { discardLookChanges(); });
  dialog.saveClicked.connect([this] { saveLook(); });
  dialog.cancelClicked.connect([this] { cancelDiscard(); });
  dialog.centerInWindow();
}

// A look the model cannot reset is shown and then discarded.
void MainWindow::startDpxClipLook(const std::string& path) {
  try {
    mLookModel->resetVideoLook(false);
    mMainMenu->clearLookFileName();
    mLookModel->setModified(false);
    setMenusEnabled(true);
    mLookModel->checkClipLook(*clipInfoOf(path));
    if (mLookFileSystem) mLookFileSystem->getTree()->clearSelection();
  } catch (const ErrorValue& error) {
    showErrorMessage(error.message);
    discardLookChanges();
  } catch (const std::exception&) {
  }
}

}  // namespace LMR
