// The look a camera recorded in a clip becomes the current look: when the
// clip opens, from the clip browser's menu, from the look library and on
// "Reset Look". Unsaved changes are asked for first.
#include <exception>
#include <memory>
#include <string>

#include "app/DiscardChangesDialog.h"
#include "app/LookFileSystem.h"
#include "app/LookModel.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/PlaybackThread.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "gui/Tree.h"

namespace LMR {

// The open reports come from PlaybackThread::openClip; posted like its other
// reports, the look is taken after the clip state that came before it.
void MainWindow::connectClipLooks() {
  PlaybackThread& playback = *getPlaybackThread();
  playback.quicktimeClipOpened.connect(
      [this](const std::string& path) { postWhileAlive([this, path] { applyQuicktimeClipLook(path, false); }); });
  playback.mxfClipOpened.connect(
      [this](const std::string& path) { postWhileAlive([this, path] { applyMxfClipLook(path, false); }); });
  playback.dpxImageOpened.connect(
      [this](const std::string& path) { postWhileAlive([this, path] { applyDpxClipLook(path); }); });
  // A clip's look name stands in the menu where a look file's path would,
  // so that "Reset Look" goes back to the clip's look.
  mLookModel->lookNameChanged.connect([this](const std::string& name) { lookFileNameChanged(name); });
}

void MainWindow::applyQuicktimeClipLook(const std::string& path, bool force) {
  applyClipLook(path, force, &MainWindow::loadQuicktimeClipLook, &MainWindow::saveThenApplyQuicktimeClipLook);
}

void MainWindow::applyMxfClipLook(const std::string& path, bool force) {
  applyClipLook(path, force, &MainWindow::loadMxfClipLook, &MainWindow::saveThenApplyMxfClipLook);
}

void MainWindow::applyClipLook(const std::string& path, bool force, ClipLookLoader load, ClipLookLoader saveThenLoad) {
  if (!mUseClipLook && !force) return;
  if (!mLookModel->isModified()) {
    (this->*load)(path);
    return;
  }
  DiscardChangesDialog& dialog = newClipLookDialog();
  dialog.dontSaveClicked.connect([this, path, load] { (this->*load)(path); });
  dialog.saveClicked.connect([this, path, saveThenLoad] { (this->*saveThenLoad)(path); });
  dialog.centerInWindow();
}

DiscardChangesDialog& MainWindow::newClipLookDialog() {
  mDiscardDialog = std::make_unique<DiscardChangesDialog>(this);
  mDiscardDialog->setMessage(mDiscardQuestion);
  setMenusEnabled(false);
  mDiscardDialog->cancelClicked.connect([this] { cancelDiscard(); });
  mDiscardDialog->enableMenus.connect([this](bool enabled) { setMenusEnabled(enabled); });
  return *mDiscardDialog;
}

// The clip's look replaces this one only once it is safe in a file; a save
// that fails or is cancelled keeps the current look.
void MainWindow::saveThenApplyQuicktimeClipLook(const std::string& path) {
  if (mMainMenu->saveLook()) loadQuicktimeClipLook(path);
}

void MainWindow::saveThenApplyMxfClipLook(const std::string& path) {
  if (mMainMenu->saveLook()) loadMxfClipLook(path);
}

void MainWindow::loadQuicktimeClipLook(const std::string& path) { loadClipLook(path, &LookModel::loadQuicktimeLook); }

void MainWindow::loadMxfClipLook(const std::string& path) { loadClipLook(path, &LookModel::loadLookFromMetadata); }

void MainWindow::loadClipLook(const std::string& path, void (LookModel::*load)(const Clips::ClipInfo&)) {
  try {
    const std::shared_ptr<const Clips::ClipInfo> info = clipInfoOf(path);
    mLookModel->clearLookWarning();
    ((*mLookModel).*load)(*info);
    // The clip's look is no library entry's.
    if (mLookFileSystem) mLookFileSystem->getTree()->clearSelection();
    handClipLookToPlayback();
    followTargetColorSpace();
    getPlaybackThread()->publishClipLookRows(path);
    takeReferenceLook();
  } catch (const ErrorValue& error) {
    showErrorMessage(error.message);
    discardLookChanges();
  } catch (const std::exception&) {
  }
}

std::shared_ptr<const Clips::ClipInfo> MainWindow::clipInfoOf(const std::string& path) const {
  std::shared_ptr<const Clips::ClipInfo> info = getPlaybackThread()->openedClipInfo(path);
  return info ? info : std::make_shared<const Clips::ClipInfo>(LookModel::clipInfoOf(path));
}

// The clip's look rows of the metadata panel show the look as loaded.
void MainWindow::handClipLookToPlayback() {
  LookModel& look = *mLookModel;
  double slope[3], offset[3], power[3], saturation = 1.0;
  look.getSlope(slope);
  look.getOffset(offset);
  look.getPower(power);
  look.getSaturation(saturation);
  getPlaybackThread()->setLookCdl(slope, offset, power, saturation);
  double gamma = 1.0, blackGamma = 0.5, knee = 0.5;
  look.getGamma(gamma);
  look.getBlackGamma(blackGamma);
  look.getKnee(knee);
  getPlaybackThread()->setLookVideoParameters(gamma, blackGamma, knee);
  double video = 1.0, red = 1.0, yellow = 1.0, green = 1.0, cyan = 1.0, blue = 1.0, magenta = 1.0;
  look.getVideoSaturation(video);
  look.getRedSaturation(red);
  look.getYellowSaturation(yellow);
  look.getGreenSaturation(green);
  look.getCyanSaturation(cyan);
  look.getBlueSaturation(blue);
  look.getMagentaSaturation(magenta);
  getPlaybackThread()->setLookSaturations(video, red, yellow, green, cyan, blue, magenta);
  getPlaybackThread()->setLookLutName(look.getUserLutName());
}

bool MainWindow::isDpxClipOpen() const { return Clips::ClipReaderRegistry::holdsStillFrames(mCurrentClipPath); }

// An MXF clip's look comes from its frames, any other clip's from its look
// keys.
void MainWindow::loadCurrentClipLook() {
  if (Clips::ClipReaderRegistry::carriesFrameHeaders(mCurrentClipPath)) {
    loadMxfClipLook(mCurrentClipPath);
  } else {
    loadQuicktimeClipLook(mCurrentClipPath);
  }
}

void MainWindow::saveThenLoadCurrentClipLook() {
  if (mMainMenu->saveLook()) loadCurrentClipLook();
}

// A DPX still has no look of its own: the video look starts afresh. Unsaved
// changes are asked for; declining them discards them, as on every other
// path that replaces the look. A demo look (never modified: its editing is
// locked) left this way no longer locks editing.
void MainWindow::applyClipLookFromLibrary(Gui::TreeItem* item) {
  if (!item) return;
  const bool dpx = isDpxClipOpen();
  if (!mLookModel->isModified()) {
    setDemoLookSelected(false);
    mLookModel->resetVideoLook(false);
    if (dpx) {
      mMainMenu->clearLookFileName();
      mLookModel->setModified(false);
      setMenusEnabled(true);
    } else {
      loadCurrentClipLook();
    }
    updateLookTitle();
    return;
  }
  DiscardChangesDialog& dialog = newDiscardDialog(true);
  if (dpx) {
    dialog.dontSaveClicked.connect([this] { discardLookChanges(); });
    dialog.saveClicked.connect([this] { saveLook(); });
  } else {
    dialog.dontSaveClicked.connect([this] { loadCurrentClipLook(); });
    dialog.saveClicked.connect([this] { saveThenLoadCurrentClipLook(); });
  }
  dialog.cancelClicked.connect([this] { cancelDiscard(); });
  dialog.centerInWindow();
  mLookModel->setModified(true);
  updateLookTitle();
}

}  // namespace LMR
