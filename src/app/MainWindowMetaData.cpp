// The metadata panel in the main window: made hidden, shown over the bottom
// of the viewer on request, and hidden again when the clip has no metadata
// or the look panel takes its place.
#include "app/LookPanel.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/MetaDataPanel.h"
#include "app/Viewer.h"
#include "app/ViewerToolbar.h"
#include "gui/Button.h"

namespace LMR {

// The panel is the window's child and goes before it.
void MainWindow::createMetaDataPanel() {
  mMetaDataPanel = std::make_unique<MetaDataPanel>(this);
  mMetaDataPanel->resize(kMetaDataPanelWidth, kMetaDataPanelHeight);
  mMetaDataPanel->setVisible(false);
}

// The toolbar is the window's child and goes before it.
void MainWindow::connectMetaDataToggle() {
  mViewerToolbar->getMetaDataButton()->clicked.connect([this](Gui::Control&) { toggleMetaDataPanel(); });
}

// At most one of the two panels covers the viewer.
void MainWindow::toggleMetaDataPanel() {
  if (!mMetaDataAvailable || mViewer->isPictraShown()) {
    showOverlayMessage(mViewer.get(), "No Metadata available.", kNoticeSeconds);
    return;
  }
  mMetaDataPanel->clear();
  mMetaDataPanel->setVisible(!mMetaDataPanel->isVisible());
  mMainMenu->setMetaDataPanelShown(mMetaDataPanel->isVisible());
  if (mMetaDataPanel->isVisible()) {
    mLookPanel->setVisible(false);
    mMainMenu->setLookEditorShown(false);
  }
  mViewerToolbar->updatePanelButtons();
  layoutChildren(getWidth(), getHeight());
  update();
}

void MainWindow::hideMetaDataPanel() {
  if (!mMetaDataPanel || !mMetaDataPanel->isVisible()) return;
  mMetaDataPanel->setVisible(false);
  mMainMenu->setMetaDataPanelShown(false);
  mViewerToolbar->updatePanelButtons();
}

}  // namespace LMR
