// The transient messages over the viewer: warnings of the look model and of
// the playback thread, lock and format notices.
#include <memory>

#include "app/MainWindow.h"
#include "app/Viewer.h"
#include "guicomponents/InfoOverlay.h"

namespace LMR {

namespace {

constexpr int kMessageOverlayLayer = 50;
// Overlay B sits this far below the viewer's centre, under overlay A.
constexpr int kSecondMessageOffset = 50;
constexpr double kWarningSeconds = 5.0;

}  // namespace

void MainWindow::createMessageOverlays() {
  mMessageOverlayA = std::make_unique<GuiComponents::InfoOverlay>(this, kMessageOverlayLayer);
  mMessageOverlayB = std::make_unique<GuiComponents::InfoOverlay>(this, kMessageOverlayLayer);
  mMessageOverlayA->setVisible(false);
  mMessageOverlayB->setVisible(false);
  mMessageTextA = " ";
  mMessageTextB.clear();
}

// A text already on show is not shown a second time.
void MainWindow::showOverlayMessage(Gui::Object* viewer, const std::string& text, double seconds) {
  GuiComponents::InfoOverlay* overlay = nullptr;
  if (mMessageOverlayA->isVisible()) {
    if (text != mMessageTextA) {
      overlay = mMessageOverlayB.get();
      mMessageTextB = text;
    }
  } else if (!(mMessageOverlayB->isVisible() && text == mMessageTextB)) {
    overlay = mMessageOverlayA.get();
    mMessageTextA = text;
  }
  if (overlay) {
    overlay->setText(text);
    overlay->fitToText();
    overlay->placeIn(*viewer, 0, overlay == mMessageOverlayB.get() ? kSecondMessageOffset : 0);
    overlay->setVisible(true);
    overlay->fade(seconds);
  }
  update();
}

void MainWindow::hideOverlayMessages() {
  mMessageOverlayA->setVisible(false);
  mMessageOverlayB->setVisible(false);
  update();
}

void MainWindow::showPlaybackMessage(const std::string& text) {
  showOverlayMessage(mViewer.get(), text, kWarningSeconds);
}

void MainWindow::showLookWarning(const std::string& text) { showOverlayMessage(mViewer.get(), text, kWarningSeconds); }

}  // namespace LMR
