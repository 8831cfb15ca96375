#include "app/MetaDataPanelControl.h"

#include "app/ClipState.h"
#include "app/LookPanel.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/MetaDataPanel.h"
#include "app/MetaDataThread.h"
#include "app/PlaybackThread.h"
#include "app/Viewer.h"
#include "app/ViewerMessages.h"
#include "app/ViewerToolbar.h"
#include "gui/Button.h"

namespace LMR {

MetaDataPanelControl::MetaDataPanelControl(MainWindow& window)
    : mWindow(window), mPanel(std::make_unique<MetaDataPanel>(&window)) {
  mPanel->resize(MainWindow::kMetaDataPanelWidth, MainWindow::kMetaDataPanelHeight);
  mPanel->setVisible(false);
  mThread = std::make_unique<MetaDataThread>(window.getGpu(), mPanel.get());
  window.getPlaybackThread()->setMetaDataThread(mThread.get());
}

MetaDataPanelControl::~MetaDataPanelControl() = default;

void MetaDataPanelControl::stopThread() { mThread.reset(); }

// The toolbar is the window's child and goes before this control.
void MetaDataPanelControl::connectToggle() {
  mWindow.getViewerToolbar()->getMetaDataButton()->clicked.connect([this](Gui::Control&) { toggle(); });
}

// At most one of the two panels covers the viewer.
void MetaDataPanelControl::toggle() {
  Viewer* viewer = mWindow.getViewer();
  if (!mWindow.getClipState()->isMetaDataAvailable() || viewer->isPictraShown()) {
    mWindow.getViewerMessages()->show(viewer, "No Metadata available.", ViewerMessages::kNoticeSeconds);
    return;
  }
  MainMenu& menu = *mWindow.getMainMenu();
  mPanel->clear();
  mPanel->setVisible(!mPanel->isVisible());
  menu.setMetaDataPanelShown(mPanel->isVisible());
  if (mPanel->isVisible()) {
    mWindow.getLookPanel()->setVisible(false);
    menu.setLookEditorShown(false);
  }
  mWindow.getViewerToolbar()->updatePanelButtons();
  // The window lays its panels out anew at its size.
  mWindow.setSize(mWindow.getWidth(), mWindow.getHeight());
  mWindow.update();
}

void MetaDataPanelControl::hide() {
  if (!mPanel->isVisible()) return;
  mPanel->setVisible(false);
  mWindow.getMainMenu()->setMetaDataPanelShown(false);
  mWindow.getViewerToolbar()->updatePanelButtons();
  // The browser column takes back the room the panel needed.
  mWindow.setSize(mWindow.getWidth(), mWindow.getHeight());
}

}  // namespace LMR
