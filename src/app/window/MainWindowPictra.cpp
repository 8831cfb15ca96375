// The reference image ("Pictra") in place of the clip, and the way back.
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "gui/MenuItem.h"

namespace LMR {

namespace {

constexpr unsigned kPictraExposureIndex = 800;

}  // namespace

bool MainWindow::togglePictra() {
  mViewer->setPictraShown(!mViewer->isPictraShown());
  return mViewer->isPictraShown();
}

// The reference image is always editable, whatever lock the clip has.
void MainWindow::showPictra(bool show) {
  if (!show) {
    if (!mLookModel->isModified() || mClipState->isClipLookEditable()) {
      hidePictra();
      return;
    }
    DiscardChangesDialog& dialog = mLookCommands->newDiscardDialog(false);
    dialog.setTitle("The look file changes have not been saved!");
    dialog.setMessage(LookCommands::kDiscardQuestion);
    dialog.dontSaveClicked.connect([this] {
      mLookCommands->discardLookChanges();
      hidePictra();
    });
    dialog.saveClicked.connect([this] {
      mMainMenu->saveLook();
      hidePictra();
    });
    // The reference image stays, and so must the flag and the item that say so.
    dialog.cancelClicked.connect([this] {
      cancelDiscard();
      mViewer->setPictraShown(true);
      mMainMenu->getItem("mMenuItemShowPictra")->setText("Show Selected Clip");
    });
    dialog.centerInWindow();
    return;
  }
  // Nothing of the clip plays on under the still.
  mClipDisplay->stopPlaybackForPictra();
  mLookModel->setExposureIndex(kPictraExposureIndex);
  mViewer->loadPictraImage();
  mViewerMessages->hide();
  mViewerInfoOverlay->setFrameInformation("Pictra", "", "");
  hideMetaDataPanel();
  // The pressed display mode holds on the reference image too, so the
  // buttons and the picture agree.
  mViewerToolbar->enableAllDisplayModes();
  mViewerToolbar->applyDisplayMode();
  // The still has no frames to step through.
  mPlayerToolbar->setTimelineShown(false);
  setLookLibraryEnabled(true);
  update();
}

void MainWindow::hidePictra() {
  mViewer->setPictraShown(false);
  mPlayerToolbar->setTimelineShown(true);
  mViewer->submitPendingImage();
  const bool editable = mClipState->isClipLookEditable();
  for (const char* name : {"mMenuItemOpen", "mMenuItemNewLook", "mMenuItemResetLook"}) {
    mMainMenu->setMenuItemEnabled(name, editable);
  }
  if (editable) {
    mViewerToolbar->enableAllDisplayModes();
    mViewerToolbar->applyDisplayMode();
  } else {
    mViewerToolbar->resetDisplayModes(true);
    mViewer->nacreMode(true);
    mLookPanel->setEditingEnabled(false);
  }
  setLookLibraryEnabled(editable);
  mViewerMessages->hide();
  if (!mClipState->isClipLookEditable()) mClipDisplay->showClipLookLocked();
  mLookModel->setExposureIndex(static_cast<unsigned>(mClipState->getClipExposureIndex()));
  mClipDisplay->updateFrameInformation();
  update();
}

}  // namespace LMR
