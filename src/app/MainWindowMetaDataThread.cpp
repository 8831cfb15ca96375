// The metadata worker of the main window: it turns what the playback thread
// posts (the frame's camera header with the clip's metadata) into the rows
// of the metadata panel.
#include "app/MainWindow.h"
#include "app/MetaDataThread.h"
#include "app/PlaybackThread.h"

namespace LMR {

void MainWindow::createMetaDataThread() {
  mMetaDataThread = std::make_unique<MetaDataThread>(getGpu(), mMetaDataPanel.get());
  getPlaybackThread()->setMetaDataThread(mMetaDataThread.get());
}

}  // namespace LMR
