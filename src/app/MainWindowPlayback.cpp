// The playback thread's reports on their way into the window. The render
// loop emits them on its own thread; the slots touch widgets, the look model
// and textures, so each report is posted to the GUI thread, where the posts
// run in emission order.
#include <string>

#include "app/LookFileSystem.h"
#include "app/LookModel.h"
#include "app/LookPanel.h"
#include "app/LookPreviewThread.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/PlaybackResources.h"
#include "app/PlaybackThread.h"
#include "app/Viewer.h"
#include "app/ViewerInfoOverlay.h"
#include "app/ViewerToolbar.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "guicomponents/image/Image.h"
#include "sefra/Texture.h"

namespace LMR {

PlaybackThread* MainWindow::getPlaybackThread() const { return mPlayback->getPlaybackThread(); }

GuiComponents::QBaker* MainWindow::getFramePipeline() const { return mPlayback->getFramePipeline(); }

Kova::ResourcePool<GuiComponents::TextureImage>* MainWindow::getTexturePool() const {
  return mPlayback->getTexturePool();
}

// A report posted before the window went away finds the token expired and
// is dropped.
template <class Slot>
std::function<void()> MainWindow::whileAlive(Slot slot) {
  std::weak_ptr<bool> alive = mAlive;
  return [alive, slot] {
    if (alive.lock()) slot();
  };
}

template <class Slot>
void MainWindow::postReport(Slot slot) {
  postToGuiThread(whileAlive(slot));
}

// The reports of opening a clip come on the GUI thread, those of the render
// loop on the worker; both take the same queue, so every slot runs in the
// order its report was raised.
void MainWindow::connectPlaybackThread() {
  PlaybackThread& playback = *getPlaybackThread();
  playback.aboutToRender.connect([this] { postReport([this] { leavePictraForClip(); }); });
  playback.refreshed.connect([this] { postReport([this] { usePreviewImage(); }); });
  playback.encodingChecked.connect([this](bool logEncoded, bool rec709) {
    postReport([this, logEncoded, rec709] { applyClipLockState(logEncoded, rec709); });
  });
  playback.exposureIndexFound.connect([this](unsigned int index) {
    postReport([this, index] { mLookModel->setExposureIndex(index); });
  });
  playback.exposureIndexFound.connect([this](unsigned int index) {
    postReport([this, index] { setClipExposureIndex(static_cast<int>(index)); });
  });
  playback.squeezeFound.connect([this](bool anamorphic, double factor) {
    postReport([this, anamorphic, factor] { mViewerToolbar->applyClipSqueeze(anamorphic, factor); });
  });
  playback.renderFailed.connect([this] { postReport([this] { showUnsupportedFormat(); }); });
  playback.noticeRaised.connect(
      [this](const std::string& text) { postReport([this, text] { showPlaybackMessage(text); }); });
  playback.clipMetadataAvailable.connect([this](bool available) {
    postReport([this, available] { setMetaDataAvailable(available); });
  });
  playback.clipMetadataAvailable.connect([this](bool) { postReport([this] { updateFrameInformation(); }); });
}

// Both locks show the image without look; a Rec. 709 still has had its own
// notice from the playback thread already.
void MainWindow::applyClipLockState(bool logEncoded, bool rec709) {
  const bool editable = logEncoded;
  mViewer->nacreMode(!editable);
  for (const char* item : {"mMenuItemOpen", "mMenuItemNewLook", "mMenuItemResetLook"}) {
    mMainMenu->setMenuItemEnabled(item, editable);
  }
  if (editable) {
    mLookPanel->setEditingEnabled(true);
    setLookLibraryEnabled(true);
  } else {
    showClipLookLocked();
  }
  mClipLookEditable = editable;
  mClipIsRec709 = !logEncoded && rec709;
}

void MainWindow::showClipLookLocked() {
  showOverlayMessage(mViewer.get(), "Clip has burned in look. Look modifications are not allowed.", kNoticeSeconds);
  mLookPanel->setEditingEnabled(false);
  setLookLibraryEnabled(false);
}

void MainWindow::showUnsupportedFormat() {
  showUnsupportedFormatNotice();
  mLookPanel->setEditingEnabled(false);
  setLookLibraryEnabled(false);
}

void MainWindow::showUnsupportedFormatNotice() {
  showHeldBackReferenceImage();
  mMetaDataAvailable = false;
  hideMetaDataPanel();
  showOverlayMessage(mViewer.get(), "This file format is not supported", kNoticeSeconds);
}

// Once: a later clip that fails leaves the picture the viewer has.
void MainWindow::showHeldBackReferenceImage() {
  if (!mReferenceImageHeldBack) return;
  mReferenceImageHeldBack = false;
  if (!mViewer->hasTexture()) mViewer->loadPictraImage();
}

void MainWindow::leavePictraForClip() {
  if (!mViewer->isPictraShown()) return;
  mViewer->setPictraShown(false);
  mMainMenu->resetPictraItemText();
  applyClipLockState(mClipLookEditable, mClipIsRec709);
}

void MainWindow::requestPreviewImage() { getPlaybackThread()->postRefresh(); }

// Nothing on screen yet leaves the previous source in place.
void MainWindow::usePreviewImage() {
  const std::shared_ptr<GuiComponents::Image> image = mViewer->getImage();
  if (!image || !image->getTexture().isCreated()) return;
  sefra::Texture copy = image->getTexture().copyTo(kPreviewSourceWidth, kPreviewSourceHeight);
  if (!copy.isCreated()) return;
  mPreviewSource = std::make_unique<sefra::Texture>(copy);
  mLookPreviewThread->setSourceImage(*mPreviewSource);
  // Only the library's own request renders every tile anew (and lays the
  // window out again); other refreshes of the playback leave them.
  if (getLookFileSystem() && getLookFileSystem()->takePreviewSourceRequest()) refreshLookLibrary();
}

void MainWindow::setClipExposureIndex(int index) { mClipExposureIndex = index; }

void MainWindow::setMetaDataAvailable(bool available) {
  mMetaDataAvailable = available;
  if (!available) hideMetaDataPanel();
}

// A QuickTime or MXF clip adds its frame size; other files show the name
// alone.
void MainWindow::updateFrameInformation() {
  const std::string& path = mCurrentClipPath;
  const std::size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string width;
  std::string height;
  if (Clips::ClipReaderRegistry::handles(path) && !Clips::ClipReaderRegistry::holdsStillFrames(path)) {
    getPlaybackThread()->getImageSizeText(path, width, height);
  }
  mViewerInfoOverlay->setFrameInformation(name, width, height);
}

}  // namespace LMR
