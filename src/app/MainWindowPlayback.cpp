// The playback resources and the clip state the playback thread reports, as
// the window hands them out.
#include <string>

#include "app/ClipState.h"
#include "app/MainWindow.h"
#include "app/PlaybackResources.h"
#include "app/Viewer.h"
#include "clips/reader/ClipReaderRegistry.h"

namespace LMR {

PlaybackThread* MainWindow::getPlaybackThread() const { return mPlayback->getPlaybackThread(); }

GuiComponents::QBaker* MainWindow::getFramePipeline() const { return mPlayback->getFramePipeline(); }

Kova::ResourcePool<GuiComponents::TextureImage>* MainWindow::getTexturePool() const {
  return mPlayback->getTexturePool();
}

bool MainWindow::isDpxClipOpen() const {
  return Clips::ClipReaderRegistry::holdsStillFrames(mClipState->getCurrentClipPath());
}

// Once: a later clip that fails leaves the picture the viewer has.
void MainWindow::showHeldBackReferenceImage() {
  if (!mReferenceImageHeldBack) return;
  mReferenceImageHeldBack = false;
  if (!mViewer->hasTexture()) mViewer->loadPictraImage();
}

}  // namespace LMR
