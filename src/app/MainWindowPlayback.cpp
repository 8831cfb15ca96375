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

std::string MainWindow::getCurrentClipPath() const { return mClipState->getCurrentClipPath(); }

bool MainWindow::isDpxClipOpen() const {
  return Clips::ClipReaderRegistry::holdsStillFrames(mClipState->getCurrentClipPath());
}

void MainWindow::applyClipLockState(bool logEncoded, bool rec709) {
  mClipState->applyClipLockState(logEncoded, rec709);
}

void MainWindow::setMetaDataAvailable(bool available) { mClipState->setMetaDataAvailable(available); }

bool MainWindow::isClipLookEditable() const { return mClipState->isClipLookEditable(); }

bool MainWindow::isClipRec709() const { return mClipState->isClipRec709(); }

int MainWindow::getClipExposureIndex() const { return mClipState->getClipExposureIndex(); }

bool MainWindow::isMetaDataAvailable() const { return mClipState->isMetaDataAvailable(); }

void MainWindow::requestPreviewImage() { mClipState->requestPreviewImage(); }

sefra::Texture* MainWindow::getPreviewSource() const { return mClipState->getPreviewSource(); }

// Once: a later clip that fails leaves the picture the viewer has.
void MainWindow::showHeldBackReferenceImage() {
  if (!mReferenceImageHeldBack) return;
  mReferenceImageHeldBack = false;
  if (!mViewer->hasTexture()) mViewer->loadPictraImage();
}

}  // namespace LMR
