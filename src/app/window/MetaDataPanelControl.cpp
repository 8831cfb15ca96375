/*
 * Pairs the metadata panel with the worker that fills it and keeps the menu, the viewer toolbar
 * and the window's layout in step with the panel's visibility. Showing and hiding both set the
 * visibility first and lay out the window last, because the layout reads which panels are visible.
 */
#include "app/window/MetaDataPanelControl.h"

#include "app/metadata/MetaDataPanel.h"
#include "app/metadata/MetaDataThread.h"
#include "app/panel/LookPanel.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/MainMenu.h"
#include "gui/Object.h"

namespace LMR {

namespace {

// While the panel is shown, the normal layout reserves this width for the viewer: in a 1400 pixel
// window the browser column gets at most 1400 - 2 - 2 - 950 = 446.
constexpr int kMetaDataPanelWidth = 950;
constexpr int kMetaDataPanelHeight = 395;

}  // namespace

MetaDataPanelControl::MetaDataPanelControl(Gui::Object& window, PlaybackThread& playback, const Parts& parts)
    : mWindow(window), mParts(parts), mPanel(std::make_unique<MetaDataPanel>(&window)) {
  mPanel->resize(kMetaDataPanelWidth, kMetaDataPanelHeight);
  mPanel->setVisible(false);
  mThread = std::make_unique<MetaDataThread>(window.getGpu(), mPanel.get());
  // The playback thread gets a bare pointer; ownership stays here, so it must stop posting before
  // stopThread.
  playback.setMetaDataThread(mThread.get());
}

MetaDataPanelControl::~MetaDataPanelControl() = default;

void MetaDataPanelControl::stopThread() { mThread.reset(); }

// At most one of the two panels covers the viewer.
void MetaDataPanelControl::toggle() {
  if (!mParts.clipState.isMetaDataAvailable() || mParts.viewer.isPictraShown()) {
    noticeRequested("No Metadata available.");
    return;
  }
  MainMenu& menu = mParts.menu;
  mPanel->clear();
  mPanel->setVisible(!mPanel->isVisible());
  menu.setMetaDataPanelShown(mPanel->isVisible());
  if (mPanel->isVisible()) {
    mParts.lookPanel.setVisible(false);
    menu.setLookEditorShown(false);
  }
  // Read back after the switch above: off when the metadata panel has just taken over, otherwise
  // whatever the look panel already was.
  mParts.viewerToolbar.setLookEditorShown(mParts.lookPanel.isVisible());
  layOutWindow();
  mWindow.update();
}

// A hidden panel, as it is before the first toggle, stays as it is.
void MetaDataPanelControl::hide() {
  if (!mPanel->isVisible()) return;
  mPanel->setVisible(false);
  mParts.menu.setMetaDataPanelShown(false);
  mParts.viewerToolbar.setLookEditorShown(mParts.lookPanel.isVisible());
  // The browser column takes back the room the panel needed.
  layOutWindow();
}

void MetaDataPanelControl::layOutWindow() { mWindow.setSize(mWindow.getWidth(), mWindow.getHeight()); }

}  // namespace LMR
