// The playback thread's reports on their way into the window. The render
// loop emits them on its own thread; the slots touch widgets, the look model
// and textures, so each report is posted to the GUI thread, where the posts
// run in emission order.
#include "app/ClipState.h"

#include "app/LookFileSystem.h"
#include "app/LookModel.h"
#include "app/LookPanel.h"
#include "app/LookPreviewThread.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/PlaybackThread.h"
#include "app/PlayerToolbar.h"
#include "app/Viewer.h"
#include "app/ViewerInfoOverlay.h"
#include "app/ViewerMessages.h"
#include "app/ViewerToolbar.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "gui/RedrawRequest.h"
#include "guicomponents/InfoOverlay.h"
#include "guicomponents/image/Image.h"
#include "sefra/Texture.h"

namespace LMR {

ClipState::ClipState(MainWindow& window) : mWindow(window) {}

ClipState::~ClipState() = default;

// The reports of opening a clip come on the GUI thread, those of the render
// loop on the worker; both take the same queue, so every slot runs in the
// order its report was raised. A report posted before the window went away
// finds it gone and is dropped.
void ClipState::connectPlaybackThread() {
  PlaybackThread& playback = *mWindow.getPlaybackThread();
  // Raised for every frame, which mostly leaves the window as it is.
  playback.aboutToRender.connect([this] { mWindow.postLiveWhileAlive([this] { leavePictraForClip(); }); });
  playback.refreshed.connect([this] { mWindow.postWhileAlive([this] { usePreviewImage(); }); });
  playback.encodingChecked.connect([this](bool logEncoded, bool rec709) {
    mWindow.postWhileAlive([this, logEncoded, rec709] { applyClipLockState(logEncoded, rec709); });
  });
  playback.exposureIndexFound.connect([this](unsigned int index) {
    mWindow.postWhileAlive([this, index] { mWindow.getLookModel()->setExposureIndex(index); });
  });
  playback.exposureIndexFound.connect([this](unsigned int index) {
    mWindow.postWhileAlive([this, index] { setClipExposureIndex(static_cast<int>(index)); });
  });
  playback.squeezeFound.connect([this](bool anamorphic, double factor) {
    mWindow.postWhileAlive(
        [this, anamorphic, factor] { mWindow.getViewerToolbar()->applyClipSqueeze(anamorphic, factor); });
  });
  // A frame that fails is told with its reason; the rest of the window stays
  // usable, so one missing frame of a sequence costs nothing more.
  playback.renderFailed.connect([this](const std::string& reason) {
    mWindow.postWhileAlive([this, reason] { showUnsupportedFormatNotice(reason); });
  });
  playback.noticeRaised.connect(
      [this](const std::string& text) { mWindow.postWhileAlive([this, text] { mWindow.showPlaybackMessage(text); }); });
  playback.clipMetadataAvailable.connect(
      [this](bool available) { mWindow.postWhileAlive([this, available] { setMetaDataAvailable(available); }); });
  playback.clipMetadataAvailable.connect(
      [this](bool) { mWindow.postWhileAlive([this] { updateFrameInformation(); }); });
}

// Both locks show the image without look; a Rec. 709 still has had its own
// notice from the playback thread already.
void ClipState::applyClipLockState(bool logEncoded, bool rec709) {
  const bool editable = logEncoded;
  mWindow.getViewer()->nacreMode(!editable);
  for (const char* item : {"mMenuItemOpen", "mMenuItemNewLook", "mMenuItemResetLook"}) {
    mWindow.getMainMenu()->setMenuItemEnabled(item, editable);
  }
  if (editable) {
    mWindow.getLookPanel()->setEditingEnabled(true);
    mWindow.setLookLibraryEnabled(true);
  } else {
    showClipLookLocked();
  }
  mClipLookEditable = editable;
  mClipIsRec709 = !logEncoded && rec709;
}

void ClipState::showClipLookLocked() {
  mWindow.getViewerMessages()->show(mWindow.getViewer(), "Clip has burned in look. Look modifications are not allowed.",
                                    ViewerMessages::kNoticeSeconds);
  mWindow.getLookPanel()->setEditingEnabled(false);
  mWindow.setLookLibraryEnabled(false);
}

void ClipState::showUnsupportedFormatNotice(const std::string& reason) {
  mMetaDataAvailable = false;
  mWindow.hideMetaDataPanel();
  showRefusedClipNotice(reason);
}

void ClipState::showRefusedClipNotice(const std::string& reason) {
  mWindow.showHeldBackReferenceImage();
  std::string text = "This file format is not supported";
  if (!reason.empty()) text += "\n" + reason;
  mWindow.getViewerMessages()->show(mWindow.getViewer(), text, ViewerMessages::kNoticeSeconds);
}

void ClipState::leavePictraForClip() {
  Viewer& viewer = *mWindow.getViewer();
  if (!viewer.isPictraShown()) return;
  // The menu and the look's lock change, which the window keeps drawn.
  Gui::RedrawRequest::markStillChanged();
  viewer.setPictraShown(false);
  mWindow.getMainMenu()->resetPictraItemText();
  applyClipLockState(mClipLookEditable, mClipIsRec709);
}

void ClipState::requestPreviewImage() { mWindow.getPlaybackThread()->postRefresh(); }

// Nothing on screen yet leaves the previous source in place.
void ClipState::usePreviewImage() {
  const std::shared_ptr<GuiComponents::Image> image = mWindow.getViewer()->getImage();
  if (!image || !image->getTexture().isCreated()) return;
  sefra::Texture copy = image->getTexture().copyTo(MainWindow::kPreviewSourceWidth, MainWindow::kPreviewSourceHeight);
  if (!copy.isCreated()) return;
  mPreviewSource = std::make_unique<sefra::Texture>(copy);
  mWindow.getLookPreviewThread()->setSourceImage(*mPreviewSource);
  // Only the library's own request renders every tile anew (and lays the
  // window out again); other refreshes of the playback leave them.
  LookFileSystem* library = mWindow.getLookFileSystem();
  if (library && library->takePreviewSourceRequest()) mWindow.refreshLookLibrary();
}

void ClipState::setClipExposureIndex(int index) { mClipExposureIndex = index; }

void ClipState::setMetaDataAvailable(bool available) {
  mMetaDataAvailable = available;
  if (!available) mWindow.hideMetaDataPanel();
}

// A QuickTime or MXF clip adds its frame size; other files show the name
// alone.
void ClipState::updateFrameInformation() {
  const std::string& path = mCurrentClipPath;
  const std::size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string width;
  std::string height;
  if (Clips::ClipReaderRegistry::handles(path) && !Clips::ClipReaderRegistry::holdsStillFrames(path)) {
    mWindow.getPlaybackThread()->getImageSizeText(path, width, height);
  }
  mWindow.getViewerInfoOverlay()->setFrameInformation(name, width, height);
}

void ClipState::leaveForPickedClip() {
  if (mWindow.getViewerMessages()->getOverlayA()->isVisible()) mWindow.getViewerMessages()->hide();
  mWindow.setLookLocked(false);
  mWindow.getMainMenu()->setMenuItemEnabled("mMenuItemShowPictra", true);
}

// The playback thread refuses a clip before it lets go of the one on
// screen, so a refused clip leaves that one current: its picture, its look,
// its metadata and the look editing it allows. The refusal is told with the
// reader's reason. Only a clip that opens leaves the previous one's notices
// and demo-look lock behind; its reports come in posts after this.
void ClipState::openPickedClip(const std::string& path, const std::string& name) {
  const std::string previous = mCurrentClipPath;
  try {
    mCurrentClipPath = path;
    mWindow.getPlaybackThread()->openClip(path, 0);
    leaveForPickedClip();
    mWindow.getPlayerToolbar()->setClipName(name);
    mWindow.getPlayerToolbar()->setControlsEnabled(true);
  } catch (const ErrorValue& error) {
    mCurrentClipPath = previous;
    showRefusedClipNotice(error.message);
  } catch (...) {
    mCurrentClipPath = previous;
    showRefusedClipNotice("");
  }
}

}  // namespace LMR
