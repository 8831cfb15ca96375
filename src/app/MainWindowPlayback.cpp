// The playback thread's reports on their way into the window. The render
// loop emits them on its own thread; the slots touch widgets, the look model
// and textures, so each report is posted to the GUI thread, where the posts
// run in emission order.
#include <string>

#include "app/LookModel.h"
#include "app/LookPanel.h"
#include "app/MainWindow.h"
#include "app/PlaybackThread.h"
#include "app/Viewer.h"
#include "app/ViewerInfoOverlay.h"

namespace LMR {

// A report posted before the window went away finds the token expired and
// is dropped.
template <class Slot>
std::function<void()> MainWindow::whileAlive(Slot slot) {
  std::weak_ptr<bool> alive = mAlive;
  return [alive, slot] {
    if (alive.lock()) slot();
  };
}

void MainWindow::connectPlaybackThread() {
  PlaybackThread& playback = *mPlaybackThread;
  playback.encodingChecked.connect([this](bool logEncoded, bool rec709) {
    postToGuiThread(whileAlive([this, logEncoded, rec709] { applyClipLockState(logEncoded, rec709); }));
  });
  playback.exposureIndexFound.connect([this](unsigned int index) {
    postToGuiThread(whileAlive([this, index] { mLookModel->setExposureIndex(index); }));
  });
  playback.exposureIndexFound.connect([this](unsigned int index) {
    postToGuiThread(whileAlive([this, index] { setClipExposureIndex(static_cast<int>(index)); }));
  });
  playback.clipMetadataAvailable.connect([this](bool available) {
    postToGuiThread(whileAlive([this, available] { setMetaDataAvailable(available); }));
  });
  playback.clipMetadataAvailable.connect(
      [this](bool) { postToGuiThread(whileAlive([this] { updateFrameInformation(); })); });
}

void MainWindow::applyClipLockState(bool logEncoded, bool rec709) {
  const bool editable = logEncoded;
  mViewer->nacreMode(!editable);
  mLookPanel->setEditingEnabled(editable);
  mClipLookEditable = editable;
  mClipIsRec709 = !logEncoded && rec709;
}

void MainWindow::setClipExposureIndex(int index) { mClipExposureIndex = index; }

void MainWindow::setMetaDataAvailable(bool available) { mMetaDataAvailable = available; }

// A QuickTime or MXF clip adds its frame size; other files show the name
// alone.
void MainWindow::updateFrameInformation() {
  const std::string& path = mCurrentClipPath;
  const std::size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = path.find_last_of("\\.");
  const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  std::string width;
  std::string height;
  if (extension == "mov" || extension == "MOV" || extension == "mxf" || extension == "MXF") {
    mPlaybackThread->getImageSizeText(path, width, height);
  }
  mViewerInfoOverlay->setFrameInformation(name, width, height);
}

}  // namespace LMR
