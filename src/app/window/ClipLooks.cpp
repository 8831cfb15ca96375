#include "app/window/ClipLooks.h"

#include <exception>
#include <memory>
#include <string>

#include "app/dialogs/DiscardChangesDialog.h"
#include "app/look/LookModel.h"
#include "app/playback/PlaybackThread.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/LookWindowServices.h"
#include "app/window/MainMenu.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "colorcore/cores/cicLookParameterTable.h"

namespace LMR {

namespace {

// The values of each part of a clip's recorded look.
constexpr int kClipLookRecord = 10;

constexpr bool rowsFitTheClipLook() {
  for (const CameraImageCore::LookParameterRow& row : CameraImageCore::LookParameterTable::kRows) {
    if (row.rowKey == nullptr) continue;
    const bool known = row.part == CameraImageCore::LookPart::kCdl || row.part == CameraImageCore::LookPart::kVideoLook;
    if (!known || row.rowSlot < 0 || row.rowSlot >= kClipLookRecord) return false;
  }
  return true;
}
static_assert(rowsFitTheClipLook(), "every row of a clip's look has its place in the record");

}  // namespace

// The open reports come from PlaybackThread::openClip; posted like its other
// reports, the look is taken after the clip state that came before it. The
// window's token drops the posts once it is gone, and these with it.
ClipLooks::ClipLooks(LookWindowServices& window, LookCommands& commands, const Parts& parts)
    : mWindow(window), mCommands(commands), mParts(parts) {
  PlaybackThread& playback = parts.playback;
  playback.clipOpened.connect([this](const std::string& path, const std::shared_ptr<const Clips::ClipInfo>& info) {
    const Clips::ClipTraits traits = info->traits;
    mWindow.postWhileAlive([this, path, traits] { applyOpenedClipLook(path, traits); });
  });
  // The clip's look name lets "Reset Look" go back to the clip's look; it
  // never names the file a save writes.
  parts.model.lookNameChanged.connect([this](const std::string& name) { mParts.menu.setClipLookName(name); });
}

// A still records no look; a clip's reader says where its look is kept.
void ClipLooks::applyOpenedClipLook(const std::string& path, const Clips::ClipTraits& traits) {
  if (traits.stillFrames) {
    applyDpxClipLook(path);
  } else {
    applyClipLook(path, false);
  }
}

void ClipLooks::applyClipLook(const std::string& path, bool force) {
  if (!mUseClipLook && !force) return;
  if (!mParts.model.isModified()) {
    loadClipLook(path);
    return;
  }
  DiscardChangesDialog& dialog = mCommands.newClipLookDialog();
  dialog.dontSaveClicked.connect([this, path] { loadClipLook(path); });
  dialog.saveClicked.connect([this, path] { saveThenApplyClipLook(path); });
  dialog.centerInWindow();
}

// The clip's look replaces this one only once it is safe in a file; a save
// that fails or is cancelled keeps the current look.
void ClipLooks::saveThenApplyClipLook(const std::string& path) {
  if (mParts.menu.saveLook()) loadClipLook(path);
}

void ClipLooks::loadClipLook(const std::string& path) {
  try {
    const std::shared_ptr<const Clips::ClipInfo> info = clipInfoOf(path);
    LookModel& model = mParts.model;
    model.clearLookWarning();
    model.loadClipLook(*info);
    // The clip's look is no library entry's.
    librarySelectionDropped();
    handClipLookToPlayback();
    targetColorSpaceLoaded();
    mParts.playback.publishClipLookRows(path);
    mCommands.takeReferenceLook();
  } catch (const ErrorValue& error) {
    clipLookFailed(error.message);
  } catch (const std::exception& error) {
    clipLookFailed(error.what());
  }
}

std::shared_ptr<const Clips::ClipInfo> ClipLooks::clipInfoOf(const std::string& path) const {
  std::shared_ptr<const Clips::ClipInfo> info = mParts.playback.openedClipInfo(path);
  return info ? info : std::make_shared<const Clips::ClipInfo>(LookModel::clipInfoOf(path));
}

// The clip's look rows of the metadata panel show the look as loaded, each
// value in the place the colour core's look table gives its row: the CDL's
// slope, offset, power and saturation; the video look's gamma, black gamma,
// knee and saturations from video to magenta.
void ClipLooks::handClipLookToPlayback() {
  LookModel& look = mParts.model;
  PlaybackThread& playback = mParts.playback;
  double cdl[kClipLookRecord] = {};
  double video[kClipLookRecord] = {};
  for (const CameraImageCore::LookParameterRow& row : CameraImageCore::LookParameterTable::kRows) {
    if (row.rowKey == nullptr) continue;
    double* record = row.part == CameraImageCore::LookPart::kCdl ? cdl : video;
    record[row.rowSlot] = look.getLookParameter(static_cast<unsigned>(row.id));
  }
  playback.setLookCdl(cdl, cdl + 3, cdl + 6, cdl[9]);
  playback.setLookVideoParameters(video[0], video[1], video[2]);
  playback.setLookSaturations(video[3], video[4], video[5], video[6], video[7], video[8], video[9]);
  playback.setLookLutName(look.getUserLutName());
}

void ClipLooks::loadCurrentClipLook() { loadClipLook(mParts.clipState.getCurrentClipPath()); }

void ClipLooks::saveThenLoadCurrentClipLook() {
  if (mParts.menu.saveLook()) loadCurrentClipLook();
}

// A DPX still has no look of its own: the video look starts afresh. Unsaved
// changes are asked for; declining them discards them, as on every other
// path that replaces the look. A demo look (never modified: its editing is
// locked) left this way no longer locks editing.
void ClipLooks::applyClipLookFromLibrary(Gui::TreeItem* item) {
  if (!item) return;
  const bool dpx = mParts.clipState.isDpxClipOpen();
  LookModel& model = mParts.model;
  if (!model.isModified()) {
    demoLookSelected(false);
    if (dpx) {
      mCommands.discardLookChanges();
    } else {
      model.resetVideoLook(false);
      loadCurrentClipLook();
    }
    lookTitleChanged();
    return;
  }
  DiscardChangesDialog& dialog = mCommands.newDiscardDialog(true);
  if (dpx) {
    dialog.dontSaveClicked.connect([this] { mCommands.discardLookChanges(); });
    dialog.saveClicked.connect([this] { mCommands.saveLook(); });
  } else {
    dialog.dontSaveClicked.connect([this] { loadCurrentClipLook(); });
    dialog.saveClicked.connect([this] { saveThenLoadCurrentClipLook(); });
  }
  dialog.cancelClicked.connect([this] { discardCancelled(); });
  dialog.centerInWindow();
  lookTitleChanged();
}

// Opening a DPX still while the look source is the clip: a still carries no
// look of its own, so the look starts afresh from the video look. Unsaved
// changes are asked for first; whatever the answer, the still is not
// examined for a look afterwards.
void ClipLooks::applyDpxClipLook(const std::string& path) {
  if (!mUseClipLook) return;
  if (!mParts.model.isModified()) {
    startDpxClipLook(path);
    return;
  }
  DiscardChangesDialog& dialog = mCommands.newDiscardDialog(false);
  dialog.dontSaveClicked.connect([this] { mCommands.discardLookChanges(); });
  dialog.saveClicked.connect([this] { mCommands.saveLook(); });
  dialog.cancelClicked.connect([this] { discardCancelled(); });
  dialog.centerInWindow();
}

void ClipLooks::clipLookFailed(const std::string& message) {
  mWindow.showErrorMessage(message);
  mCommands.discardLookChanges();
}

// A look the model cannot reset is shown and then discarded.
void ClipLooks::startDpxClipLook(const std::string& path) {
  try {
    mCommands.discardLookChanges();
    mParts.model.checkClipLook(*clipInfoOf(path));
    librarySelectionDropped();
  } catch (const ErrorValue& error) {
    clipLookFailed(error.message);
  } catch (const std::exception& error) {
    clipLookFailed(error.what());
  }
}

}  // namespace LMR
