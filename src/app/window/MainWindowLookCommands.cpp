// The main window's wiring of its look commands and the clips' own looks:
// what they work on, once initGui made it, and what the window does when
// they announce a change. Both go before the window, and their connections
// with them.
#include <memory>
#include <string>

#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/ExportLutDialog.h"
#include "app/window/ClipLooks.h"
#include "app/window/LookCommands.h"
#include "app/window/LookLibrary.h"
#include "app/window/MainWindow.h"
#include "gui/Application.h"

namespace LMR {

std::unique_ptr<DiscardChangesDialog> MainWindow::makeDiscardChangesDialog() {
  return std::make_unique<DiscardChangesDialog>(this);
}

void MainWindow::createLookCommands() {
  mLookCommands = std::make_unique<LookCommands>(
      *this, *getApplication()->getSettings(), *mDialogs,
      LookCommands::Parts{*mLookModel, *mLookHistory, *mMainMenu, *mLookPanel, *mViewer, *mViewerToolbar,
                          *mViewerInfoOverlay, *getPlaybackThread(), *mClipState});
}

void MainWindow::connectLookCommands() {
  LookCommands& commands = *mLookCommands;
  commands.lookTitleChanged.connect([this] { updateLookTitle(); });
  commands.lookFileChosen.connect([this](const std::string& path) { applyLookFile(path); });
  commands.lookFileChosenAfterSave.connect([this](const std::string& path) { saveThenApplyLookFile(path); });
  commands.lookFileRefused.connect(
      [this](const std::string& path, const std::string& reason) { reportLookFileFailure(path, reason); });
  // The export dialog is made on first use and takes the target then.
  commands.targetColorSpaceChosen.connect([this](const std::string& target) {
    if (mExportLutDialog) mExportLutDialog->setTargetColorSpace(target);
  });
  commands.targetColorSpaceLoaded.connect([this] { followTargetColorSpace(); });
  commands.lookLockChanged.connect([this](bool locked) { setLookLocked(locked); });
  commands.menusEnabled.connect([this](bool enabled) { setMenusEnabled(enabled); });
  commands.discardCancelled.connect([this] { cancelDiscard(); });
  commands.closeConfirmed.connect([this] { confirmClose(); });
  commands.libraryRescanRequested.connect([this] { rescanLookLibrary(); });
  commands.librarySelectionRequested.connect([this](const std::string& path) { selectLookInLibrary(path); });
  commands.clipLookRequested.connect([this] { mClipLooks->loadCurrentClipLook(); });
}

// Made after the commands it asks its questions through.
void MainWindow::connectClipLooks() {
  mClipLooks = std::make_unique<ClipLooks>(
      *this, *mLookCommands, ClipLooks::Parts{*getPlaybackThread(), *mLookModel, *mMainMenu, *mClipState});
  ClipLooks& looks = *mClipLooks;
  looks.lookTitleChanged.connect([this] { updateLookTitle(); });
  looks.targetColorSpaceLoaded.connect([this] { followTargetColorSpace(); });
  looks.librarySelectionDropped.connect([this] {
    if (mLookLibrary) mLookLibrary->clearSelection();
  });
  looks.demoLookSelected.connect([this](bool demo) { setDemoLookSelected(demo); });
  looks.discardCancelled.connect([this] { cancelDiscard(); });
}

}  // namespace LMR
