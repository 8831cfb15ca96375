#include "app/window/ClipDisplay.h"

#include <system_error>

#include "app/panel/LookPanel.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/ClipState.h"
#include "app/window/MainMenu.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "gui/RedrawRequest.h"
#include "guicomponents/InfoOverlay.h"
#include "guicomponents/ParseSequenceName.h"
#include "guicomponents/image/Image.h"
#include "sefra/Texture.h"

namespace LMR {

namespace {

// The size of the viewer image's copy the look library previews on.
constexpr int kPreviewSourceWidth = 356;
constexpr int kPreviewSourceHeight = 200;

}  // namespace

ClipDisplay::ClipDisplay(ClipState& state, const Parts& parts) : mState(state), mParts(parts) {}

// Both locks show the image without look; a Rec. 709 still has had its own
// notice from the playback thread already.
void ClipDisplay::applyClipLockState(bool logEncoded, bool rec709) {
  const bool editable = logEncoded;
  for (const char* item : {"mMenuItemOpen", "mMenuItemNewLook", "mMenuItemResetLook"}) {
    mParts.menu.setMenuItemEnabled(item, editable);
  }
  if (editable) {
    mParts.lookPanel.setEditingEnabled(true);
    lookLibraryEnabled(true);
  } else {
    showClipLookLocked();
  }
  // Last but the viewer: the display decides whether the editor stays on.
  lookDisplayReset(!editable);
  mParts.viewer.nacreMode(!editable);
  // Only now: what the lock set off above still sees the previous state.
  mState.setClipLockState(logEncoded, rec709);
}

void ClipDisplay::showClipLookLocked() {
  showNotice("Clip has burned in look. Look modifications are not allowed.");
  mParts.lookPanel.setEditingEnabled(false);
  lookLibraryEnabled(false);
}

void ClipDisplay::showUnsupportedFormatNotice(const std::string& reason) {
  showFrameFailedNotice(frameFailedText(reason));
}

void ClipDisplay::showFrameFailedNotice(const std::string& text) {
  mState.setMetaDataAvailable(false);
  clipFailed();
  showNotice(text);
}

// The refusal stays on show until the user picks a clip again: the clip on
// show stayed, and nothing else says that the picked one did not open.
void ClipDisplay::showRefusedClipNotice(const std::string& text) {
  clipFailed();
  mParts.messages.show(&mParts.viewer, text, ViewerMessages::kUntilHidden);
}

void ClipDisplay::showNotice(const std::string& text) {
  mParts.messages.show(&mParts.viewer, text, ViewerMessages::kNoticeSeconds);
}

std::string ClipDisplay::frameFailedText(const std::string& reason) {
  std::string text = "This frame cannot be shown";
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

// What happened first, then the reader's reason; the file is named once,
// by the reason where it names it. A clip listed before its file changed or
// went says so.
std::string ClipDisplay::refusedClipText(const std::string& path, const std::string& reason,
                                         std::optional<std::filesystem::file_time_type> listedAt) {
  std::string text = "This clip cannot be opened";
  std::error_code error;
  const bool sequence = GuiComponents::parseSequenceName(path) != path;
  if (!sequence && !std::filesystem::exists(path, error) && !error) {
    text = "This clip is gone: its file was removed";
  } else if (!sequence && listedAt && std::filesystem::last_write_time(path, error) > *listedAt && !error) {
    text = "This clip changed on disk since it was listed and cannot be opened";
  }
  if (!reason.empty()) text += "\n" + reason;
  if (reason.find(path) == std::string::npos) text += "\n" + path;
  return text;
}

void ClipDisplay::leavePictraForClip() {
  Viewer& viewer = mParts.viewer;
  if (!viewer.isPictraShown() || mPlaybackStopping) return;
  // The menu and the look's lock change, which the window keeps drawn.
  Gui::RedrawRequest::markStillChanged();
  Gui::RedrawRequest::requestLive();
  viewer.setPictraShown(false);
  viewer.releaseStill();
  mParts.menu.resetPictraItemText();
  mParts.playerToolbar.setTimelineShown(true);
  applyClipLockState(mState.isClipLookEditable(), mState.isClipRec709());
}

// Whether it plays is the worker's to say, and a start may still be queued:
// the stop goes after whatever was asked before.
void ClipDisplay::stopPlaybackForPictra() {
  mPlaybackStopping = true;
  mParts.playback.stopAndReport();
}

void ClipDisplay::playbackStopped() { mPlaybackStopping = false; }

void ClipDisplay::requestPreviewImage() { mParts.playback.postRefresh(); }

// Nothing on screen yet leaves the previous source in place.
void ClipDisplay::usePreviewImage() {
  const std::shared_ptr<GuiComponents::Image> image = mParts.viewer.getImage();
  if (!image || !image->getTexture().isCreated()) return;
  sefra::Texture copy = image->getTexture().copyTo(kPreviewSourceWidth, kPreviewSourceHeight);
  if (!copy.isCreated()) return;
  mState.setPreviewSource(copy);
}

// A QuickTime or MXF clip adds its frame size; other files show the name
// alone.
void ClipDisplay::updateFrameInformation() {
  const std::string& path = mState.getCurrentClipPath();
  const std::size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string width;
  std::string height;
  if (Clips::ClipReaderRegistry::handles(path) && !Clips::ClipReaderRegistry::holdsStillFrames(path)) {
    mParts.playback.getImageSizeText(path, width, height);
  }
  mParts.infoOverlay.setFrameInformation(name, width, height);
}

void ClipDisplay::leaveForPickedClip() {
  if (mParts.messages.getOverlayA()->isVisible()) mParts.messages.hide();
  lookLockLifted();
  mParts.menu.setMenuItemEnabled("mMenuItemShowPictra", true);
}

// The playback thread refuses a clip before it lets go of the one on
// screen, so a refused clip leaves that one current: its picture, its look,
// its metadata and the look editing it allows. The refusal is told with the
// reader's reason. Only a clip that opens leaves the previous one's notices
// and demo-look lock behind; its reports come in posts after this.
void ClipDisplay::openPickedClip(const std::string& path, const std::string& name,
                                 std::optional<std::filesystem::file_time_type> listedAt) {
  const std::string previous = mState.getCurrentClipPath();
  // The refusal of an earlier pick is answered by this one.
  if (mParts.messages.getOverlayA()->isHeld() || mParts.messages.getOverlayB()->isHeld()) mParts.messages.hide();
  try {
    mState.setCurrentClipPath(path);
    mParts.playback.openClip(path, 0);
    leaveForPickedClip();
    mParts.playerToolbar.setClipName(name);
    mParts.playerToolbar.setControlsEnabled(true);
  } catch (const ErrorValue& error) {
    mState.setCurrentClipPath(previous);
    showRefusedClipNotice(refusedClipText(path, error.message, listedAt));
  } catch (...) {
    mState.setCurrentClipPath(previous);
    showRefusedClipNotice(refusedClipText(path, "", listedAt));
  }
}

}  // namespace LMR
