// The playback resources and the clip state the playback thread reports, as
// the window hands them out and wires them. The render loop emits its
// reports on its own thread; the slots touch widgets, the look model and
// textures, so each report is posted to the GUI thread, where the posts run
// in emission order.
#include <memory>
#include <string>

#include "app/browser/LookFileSystem.h"
#include "app/browser/LookPreviewThread.h"
#include "app/look/LookModel.h"
#include "app/playback/PlaybackResources.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipState.h"
#include "app/window/MainWindow.h"

namespace LMR {

PlaybackThread* MainWindow::getPlaybackThread() const { return mPlayback->getPlaybackThread(); }

GuiComponents::QBaker* MainWindow::getFramePipeline() const { return mPlayback->getFramePipeline(); }

Kova::ResourcePool<GuiComponents::TextureImage>* MainWindow::getTexturePool() const {
  return mPlayback->getTexturePool();
}

// The clip's display goes after the parts it drives are gone, but nothing
// reaches it then: the posts for it expire with the window.
void MainWindow::connectClipState() {
  mClipDisplay = std::make_unique<ClipDisplay>(
      *mClipState, ClipDisplay::Parts{*mViewer, *mMainMenu, *mLookPanel, *mViewerMessages, *mViewerInfoOverlay,
                                      *getPlaybackThread(), *mPlayerToolbar});
  mClipDisplay->lookLibraryEnabled.connect([this](bool enabled) { setLookLibraryEnabled(enabled); });
  mClipState->metaDataLost.connect([this] { hideMetaDataPanel(); });
  mClipDisplay->clipFailed.connect([this] { showHeldBackReferenceImage(); });
  mClipDisplay->lookLockLifted.connect([this] { setLookLocked(false); });
  mClipDisplay->lookDisplayReset.connect([this](bool locked) { mViewerToolbar->resetDisplayModes(locked); });
  mClipState->previewSourceChanged.connect([this](sefra::Texture& source) {
    mLookPreviewThread->setSourceImage(source);
    // Only the library's own request renders every tile anew (and lays the
    // window out again); other refreshes of the playback leave them.
    LookFileSystem* library = getLookFileSystem();
    if (library && library->takePreviewSourceRequest()) refreshLookLibrary();
  });
  connectPlaybackReports();
}

// The reports of opening a clip come on the GUI thread, those of the render
// loop on the worker; both take the same queue, so every slot runs in the
// order its report was raised. A report posted before the window went away
// finds it gone and is dropped.
void MainWindow::connectPlaybackReports() {
  PlaybackThread& playback = *getPlaybackThread();
  // Raised for every frame, which mostly leaves the window as it is: it asks
  // for a frame itself when it does not.
  playback.aboutToRender.connect([this] { postQuietWhileAlive([this] { mClipDisplay->leavePictraForClip(); }); });
  playback.playbackStopped.connect([this] { postQuietWhileAlive([this] { mClipDisplay->playbackStopped(); }); });
  playback.refreshed.connect([this] { postWhileAlive([this] { mClipDisplay->usePreviewImage(); }); });
  playback.encodingChecked.connect([this](bool logEncoded, bool rec709) {
    postWhileAlive([this, logEncoded, rec709] { mClipDisplay->applyClipLockState(logEncoded, rec709); });
  });
  playback.exposureIndexFound.connect(
      [this](unsigned int index) { postWhileAlive([this, index] { mLookModel->setExposureIndex(index); }); });
  playback.exposureIndexFound.connect([this](unsigned int index) {
    postWhileAlive([this, index] { mClipState->setClipExposureIndex(static_cast<int>(index)); });
  });
  playback.squeezeFound.connect([this](bool anamorphic, double factor) {
    postWhileAlive([this, anamorphic, factor] { mViewerToolbar->applyClipSqueeze(anamorphic, factor); });
  });
  // A frame that fails is told with its reason; the rest of the window stays
  // usable, so one missing frame of a sequence costs nothing more.
  playback.renderFailed.connect([this](const std::string& reason) {
    postWhileAlive([this, reason] { mClipDisplay->showUnsupportedFormatNotice(reason); });
  });
  playback.frameMissing.connect([this](const std::string& reason) {
    postWhileAlive([this, reason] { mClipDisplay->showFrameFailedNotice(reason); });
  });
  playback.noticeRaised.connect(
      [this](const std::string& text) { postWhileAlive([this, text] { showPlaybackMessage(text); }); });
  playback.clipMetadataAvailable.connect(
      [this](bool available) { postWhileAlive([this, available] { mClipState->setMetaDataAvailable(available); }); });
  playback.clipMetadataAvailable.connect(
      [this](bool) { postWhileAlive([this] { mClipDisplay->updateFrameInformation(); }); });
}

// Once: a later clip that fails leaves the picture the viewer has.
void MainWindow::showHeldBackReferenceImage() {
  if (!mReferenceImageHeldBack) return;
  mReferenceImageHeldBack = false;
  if (!mViewer->hasTexture()) mViewer->loadPictraImage();
}

}  // namespace LMR
