// The window header and the two toolbars around the viewer: their creation
// and what the viewer toolbar reports to the window.
#include <string>

#include "app/LookInformationDialog.h"
#include "app/MainWindow.h"
#include "app/PlayerToolbar.h"
#include "app/Viewer.h"
#include "app/ViewerToolbar.h"
#include "app/WindowHeader.h"

namespace LMR {

void MainWindow::createToolbars() {
  mViewerToolbar = std::make_unique<ViewerToolbar>(*mViewer, *this);
  mPlayerToolbar = std::make_unique<PlayerToolbar>(this, mPlaybackThread.get());
}

// The toolbar is the window's child and goes before it.
void MainWindow::connectViewerToolbar() {
  ViewerToolbar& toolbar = *mViewerToolbar;
  toolbar.zoomWarningChanged.connect([this](bool show, int percent) { zoomWarningSlot(show, percent); });
  toolbar.overlayMessage.connect(
      [this](const std::string& text, double seconds) { showOverlayMessage(mViewer.get(), text, seconds); });
  toolbar.lookMenusEnabled.connect([this](bool enabled) { setLookMenusEnabled(enabled); });
  toolbar.menusEnabled.connect([this](bool enabled) { setMenusEnabled(enabled); });
}

// The dialogs come after the toolbar; a warning reported before them has
// no dialog to go to.
void MainWindow::zoomWarningSlot(bool show, int percent) {
  if (mLookInformationDialog) mLookInformationDialog->setZoomWarning(show, percent);
  if (show) mViewerToolbar->setLookInformationAlert(true);
  mZoomWarningShown = show;
}

}  // namespace LMR
