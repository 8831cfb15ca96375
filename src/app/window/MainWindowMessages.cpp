// The transient messages over the viewer: warnings of the look model and of
// the playback thread, lock and format notices.
#include <memory>

#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/MainWindow.h"

namespace LMR {

namespace {

constexpr double kWarningSeconds = 5.0;

}  // namespace

void MainWindow::createMessageOverlays() {
  mViewerMessages = std::make_unique<ViewerMessages>(this, [this] { return mViewer && mViewer->isPlaying(); });
}

void MainWindow::showPlaybackMessage(const std::string& text) {
  mViewerMessages->show(mViewer.get(), text, kWarningSeconds);
}

void MainWindow::showLookWarning(const std::string& text) {
  mViewerMessages->show(mViewer.get(), text, kWarningSeconds);
}

}  // namespace LMR
