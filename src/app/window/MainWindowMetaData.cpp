// The metadata panel and its worker, as the window wires and hands them out.
#include "app/viewer/ViewerToolbar.h"
#include "app/window/MainWindow.h"
#include "app/window/MetaDataPanelControl.h"
#include "gui/Button.h"

namespace LMR {

// The toolbar is the window's child and goes before the control; the
// toolbar's metadata button toggles the panel.
void MainWindow::connectMetaDataPanel() {
  mMetaData->connect({*mViewer, *mClipState, *mViewerMessages, *mMainMenu, *mLookPanel, *mViewerToolbar});
  mViewerToolbar->getMetaDataButton()->clicked.connect([this](Gui::Control&) { mMetaData->toggle(); });
}

MetaDataPanel* MainWindow::getMetaDataPanel() const { return mMetaData ? mMetaData->getPanel() : nullptr; }

MetaDataThread* MainWindow::getMetaDataThread() const { return mMetaData ? mMetaData->getThread() : nullptr; }

void MainWindow::toggleMetaDataPanel() { mMetaData->toggle(); }

void MainWindow::hideMetaDataPanel() {
  if (mMetaData) mMetaData->hide();
}

}  // namespace LMR
