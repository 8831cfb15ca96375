// The metadata panel and its worker, as the window wires and hands them out.
#include <memory>
#include <string>

#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/MainWindow.h"
#include "app/window/MetaDataPanelControl.h"
#include "gui/Button.h"

namespace LMR {

// The panel is the window's child, made hidden; the playback thread posts
// to its worker from now on.
void MainWindow::createMetaDataPanel() {
  mMetaData = std::make_unique<MetaDataPanelControl>(
      *this, *getPlaybackThread(),
      MetaDataPanelControl::Parts{*mViewer, *mClipState, *mMainMenu, *mLookPanel, *mViewerToolbar});
}

// The toolbar is the window's child and goes before the control; the
// toolbar's metadata button toggles the panel.
void MainWindow::connectMetaDataPanel() {
  mMetaData->noticeRequested.connect(
      [this](const std::string& text) { mViewerMessages->show(mViewer.get(), text, ViewerMessages::kNoticeSeconds); });
  mViewerToolbar->getMetaDataButton()->clicked.connect([this](Gui::Control&) { mMetaData->toggle(); });
}

MetaDataPanel* MainWindow::getMetaDataPanel() const { return mMetaData ? mMetaData->getPanel() : nullptr; }

MetaDataThread* MainWindow::getMetaDataThread() const { return mMetaData ? mMetaData->getThread() : nullptr; }

void MainWindow::toggleMetaDataPanel() { mMetaData->toggle(); }

void MainWindow::hideMetaDataPanel() {
  if (mMetaData) mMetaData->hide();
}

}  // namespace LMR
