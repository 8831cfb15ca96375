// The window header and the two toolbars around the viewer: their creation
// and what the viewer toolbar reports to the window.
#include <string>

#include "app/dialogs/LookInformationDialog.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "app/window/WindowHeader.h"
#include "app/window/WindowLayout.h"
#include "gui/Button.h"
#include "guicomponents/image/FrameStamp.h"

namespace LMR {

// The viewer moves behind the toolbar above it in the drawing order (they do
// not overlap), so that the toolbar is among the parts the window keeps drawn
// while the viewer plays; the viewer stays the first part drawn afresh.
void MainWindow::createToolbars() {
  mViewerToolbar = std::make_unique<ViewerToolbar>(
      *mViewer, *this, *mLookModel,
      ViewerToolbar::Parts{[this] { return getPlaybackThread()->openedClipInfo(mClipState->getCurrentClipPath()); },
                           [this] { return mLookLocked; }, [this] { return getSnapshotBaseName(); }});
  removeChild(mViewer.get());
  addChild(mViewer.get());
  mPlayerToolbar = std::make_unique<PlayerToolbar>(this, getPlaybackThread());
  // The readouts name the picture on screen: the viewer says which frame it
  // shows, the toolbar shows that frame's position.
  mViewer->frameShown.connect(
      [this](const GuiComponents::FrameStamp& shown) { mPlayerToolbar->showPositionOf(shown); });
}

// The toolbar is the window's child and goes before it.
void MainWindow::connectViewerToolbar() {
  ViewerToolbar& toolbar = *mViewerToolbar;
  toolbar.getLookEditorButton()->clicked.connect([this](Gui::Control&) { toggleLookEditor(); });
  toolbar.getLookInfoButton()->clicked.connect([this](Gui::Control&) { mDialogs->showLookInformation(); });
  toolbar.zoomWarningChanged.connect([this](bool show, int percent) { zoomWarningSlot(show, percent); });
  toolbar.overlayMessage.connect(
      [this](const std::string& text, double seconds) { mViewerMessages->show(mViewer.get(), text, seconds); });
  toolbar.lookMenusEnabled.connect([this](bool enabled) { setLookMenusEnabled(enabled); });
  toolbar.menusEnabled.connect([this](bool enabled) { setMenusEnabled(enabled); });
  // Back in the look display, the marks compare the snapshot before the
  // current history position with the reference look again.
  toolbar.lookModeEntered.connect([this] { mLookHistory->markChangedParameters(true); });
  mLookModel->lookShownAgain.connect([this] { mViewerToolbar->returnToLookDisplay(); });
}

// The dialogs come after the toolbar; a warning reported before them has
// no dialog to go to.
void MainWindow::zoomWarningSlot(bool show, int percent) {
  if (LookInformationDialog* information = mDialogs->getLookInformationDialog())
    information->setZoomWarning(show, percent);
  if (show) mViewerToolbar->setLookInformationButton(true);
  mZoomWarningShown = show;
}

// The toolbar's information button is blue while the look's 3D LUT is not
// a standard one or the zoom misleads the look preview.
void MainWindow::showLookInformationAlert(bool badLut) {
  mViewerToolbar->setLookInformationButton(badLut || mZoomWarningShown);
}

}  // namespace LMR
