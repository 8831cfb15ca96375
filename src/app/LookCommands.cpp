#include "app/LookCommands.h"

#include <string>

#include "app/ClipLooks.h"
#include "app/ClipState.h"
#include "app/DiscardChangesDialog.h"
#include "app/ExportLutDialog.h"
#include "app/HdrLookFiles.h"
#include "app/LookHistory.h"
#include "app/LookModel.h"
#include "app/LookPanel.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/PlaybackThread.h"
#include "app/PreferencesDialog.h"
#include "app/Viewer.h"
#include "app/ViewerInfoOverlay.h"
#include "app/ViewerToolbar.h"
#include "app/WindowDialogs.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/PathFunctions.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "gui/Application.h"
#include "gui/GuiMessageBox.h"
#include "gui/Settings.h"
#include "platform/ExecutablePath.h"

namespace LMR {

namespace {

const char* const kUnknownDpxText =
    "DPX file from unknown source \n\nPlease note: all color transformations in the \nKOVA Look File are based on "
    "the assumption \nthat the input file is in Nacre color space.\n\nIf the DPX image you have used is not in "
    "Nacre color \nspace the look file may lead to unwanted results.";
const char* const kDpxSaveWarning =
    "Please note: all color transformations in the \nKOVA Look File are based on the assumption \nthat the input "
    "file is in Nacre color space.\n\nIf the DPX image you have used is not in Nacre color \nspace the look file may "
    "lead to unwanted results. \n";

}  // namespace

LookCommands::LookCommands(MainWindow& window) : mWindow(window) {}

LookCommands::~LookCommands() = default;

std::string LookCommands::profilePath() const {
  return mWindow.getApplication()->getSettings()->getString("ColorManagement.File", "");
}

void LookCommands::setLookModelInList() { mWindow.getLookHistory()->append(); }
void LookCommands::undoSlot() {
  showLookBeforeStep();
  mWindow.getLookHistory()->stepBackwards();
}

void LookCommands::redoSlot() {
  showLookBeforeStep();
  mWindow.getLookHistory()->stepForwards();
}

void LookCommands::toggleSlot() {
  showLookBeforeStep();
  mWindow.getLookHistory()->toggle();
}

// A step of the history brings another look, as opening one does: the
// picture without the look (or the NACRE picture) gives way to the look, so
// the screen never shows a mix and LOOK never brings back the look before
// the step.
void LookCommands::showLookBeforeStep() {
  if (ViewerToolbar* toolbar = mWindow.getViewerToolbar()) toolbar->showLookAgain();
}

void LookCommands::resetAllSlot() {
  Gui::Settings* settings = mWindow.getApplication()->getSettings();
  const std::string target = settings->getString("ColorSpace.TargetColorSpace", "Rec. 709");
  mWindow.getLookModel()->clearLookWarning();
  if (mWindow.getLookModel()->isModified()) {
    askBeforeNewLook(target);
  } else {
    startNewLook(target);
  }
}

// The HDR look of the target is opened at once, so that its own dialog
// stands beside the question.
void LookCommands::askBeforeNewLook(const std::string& target) {
  mWindow.askQuestion("The current look contains unsaved changes.\n Do you want to continue?")
      .mFirstClicked.connect([this, target] {
        mWindow.postWhileAlive([this, target] {
          LookModel& model = *mWindow.getLookModel();
          model.resetVideoLook(true);
          mWindow.getMainMenu()->clearLookFileName();
          mWindow.updateLookTitle();
          setLookModelInList();
          mWindow.rescanLookLibrary();
          markLookSaved();
          clearReferenceLutName();
          mWindow.getDialogs()->getPreferencesDialog()->setTargetColorSpaceEnabled(true);
          model.setTargetColorSpace(target);
          model.cmsCalculate(profilePath());
          if (ExportLutDialog* exportLut = mWindow.getExportLutDialog()) exportLut->setTargetColorSpace(target);
          mWindow.getViewerToolbar()->setTargetColorSpace(target);
          mWindow.setLookMenusEnabled(true);
          mWindow.setLookLocked(false);
        });
      });
  if (LookModel::isHdrColorSpace(target)) {
    if (!mWindow.isLookLocked()) mWindow.getLookPanel()->lockVideoLookButton(true);
    openHdrLook(target);
  } else {
    mWindow.getViewerInfoOverlay()->setHdrWarning(false);
  }
}

void LookCommands::startNewLook(const std::string& target) {
  logDebug("MainWindow::resetAllSlot() else - targetColorSpace: %s", target.c_str());
  LookModel& model = *mWindow.getLookModel();
  MainMenu& menu = *mWindow.getMainMenu();
  model.setTargetColorSpace(target);
  mWindow.followTargetColorSpace();
  if (ExportLutDialog* exportLut = mWindow.getExportLutDialog()) exportLut->setTargetColorSpace(target);
  mWindow.setLookLocked(false);
  model.resetVideoLook(false);
  mWindow.getLookPanel()->setEditingEnabled(true);
  mWindow.rescanLookLibrary();
  menu.clearLookFileName();
  mWindow.updateLookTitle();
  setLookModelInList();
  markLookSaved();
  clearReferenceLutName();
  mWindow.getDialogs()->getPreferencesDialog()->setTargetColorSpaceEnabled(true);
  menu.setLookEditingEnabled(true);
  if (LookModel::isHdrColorSpace(target)) {
    mWindow.getLookPanel()->lockVideoLookButton(true);
    openHdrLook(target);
    mWindow.getViewerInfoOverlay()->setHdrWarning(true);
  } else {
    mWindow.getViewerInfoOverlay()->setHdrWarning(false);
  }
}

void LookCommands::openHdrLook(const std::string& target) {
  try {
    openLookFile(hdrLookFilePath(Platform::executablePath(), target));
    mWindow.getViewerInfoOverlay()->setHdrWarning(true);
  } catch (const ErrorValue& error) {
    mWindow.showErrorMessage(error.message);
  }
}

// The menu says where the look came from: a look file, the name of the
// clip's own look, or nothing for a new look.
void LookCommands::resetLookSlot() {
  const std::string source = mWindow.getMainMenu()->getLookFilePath();
  const bool fromFile = !source.empty();
  const bool fromClip = !fromFile && !mWindow.getMainMenu()->getLookFileName().empty();
  auto reset = [this, source, fromFile, fromClip](bool asked) {
    LookModel& model = *mWindow.getLookModel();
    if (fromFile) {
      mWindow.applyLookFile(source);
    } else if (fromClip) {
      mWindow.getClipLooks()->loadCurrentClipLook();
    } else {
      model.resetVideoLook(asked);
      if (!asked) clearReferenceLutName();
    }
    setLookModelInList();
    markLookSaved();
    mWindow.updateLookTitle();
  };
  if (!mWindow.getLookModel()->isModified()) {
    reset(false);
    return;
  }
  mWindow.askQuestion("The current look contains unsaved changes.\n Do you want to reset?")
      .mFirstClicked.connect([this, reset] { mWindow.postWhileAlive([reset] { reset(true); }); });
}

// The new or reset look is in the history already: its file record takes
// the look as saved too.
void LookCommands::markLookSaved() {
  mWindow.getLookModel()->setModified(false);
  mWindow.getLookHistory()->refreshLookFile();
}

bool LookCommands::isUnknownDpxStill(bool testExtension) const {
  const std::string path = mWindow.getClipState()->getCurrentClipPath();
  if (testExtension && !Clips::ClipReaderRegistry::holdsStillFrames(path)) return false;
  PlaybackThread& playback = *mWindow.getPlaybackThread();
  return !playback.isPictraImage(path) && !playback.isNacreEncoded(path);
}

DiscardChangesDialog& LookCommands::newDiscardDialog(bool testExtension) {
  mDiscardDialog = std::make_unique<DiscardChangesDialog>(&mWindow);
  if (isUnknownDpxStill(testExtension)) {
    // The reminder comes on top of the question, which the buttons answer.
    mDiscardDialog->setTitle("The look file changes have not been saved!");
    mDiscardDialog->setMessage(std::string(kUnknownDpxText) + "\n\n" + kDiscardQuestion);
  } else {
    mDiscardDialog->setMessage(kDiscardQuestion);
  }
  mWindow.setMenusEnabled(false);
  mDiscardDialog->enableMenus.connect([this](bool enabled) { mWindow.setMenusEnabled(enabled); });
  return *mDiscardDialog;
}

DiscardChangesDialog& LookCommands::newClipLookDialog() {
  mDiscardDialog = std::make_unique<DiscardChangesDialog>(&mWindow);
  mDiscardDialog->setMessage(kDiscardQuestion);
  mWindow.setMenusEnabled(false);
  mDiscardDialog->cancelClicked.connect([this] { mWindow.cancelDiscard(); });
  mDiscardDialog->enableMenus.connect([this](bool enabled) { mWindow.setMenusEnabled(enabled); });
  return *mDiscardDialog;
}

void LookCommands::openLookFile(const std::string& path) {
  if (!mWindow.getLookModel()->isModified()) {
    mWindow.applyLookFile(path);
    return;
  }
  DiscardChangesDialog& dialog = newDiscardDialog(true);
  // The library shows the look still in use until the question is answered.
  mWindow.selectLookInLibrary(mWindow.getMainMenu()->getLookFileName());
  dialog.dontSaveClicked.connect([this, path] { mWindow.applyLookFile(path); });
  dialog.saveClicked.connect([this, path] { mWindow.saveThenApplyLookFile(path); });
  dialog.cancelClicked.connect([this] { mWindow.cancelDiscard(); });
  dialog.centerInWindow();
}

void LookCommands::saveLookAsForDpx() { saveOnDpxStill(&MainMenu::saveLookAs); }

void LookCommands::saveLookForDpx() { saveOnDpxStill(&MainMenu::saveLook); }

// The reminder's "Don't Save" throws the changes away, as in every other
// discard question; Cancel keeps the look as it is.
void LookCommands::saveOnDpxStill(bool (MainMenu::*save)()) {
  const std::string path = mWindow.getClipState()->getCurrentClipPath();
  const std::string name = toUnixPath(path);
  MainMenu* menu = mWindow.getMainMenu();
  if (name == "pictra.dpx" || mWindow.getViewer()->isPictraShown() ||
      mWindow.getPlaybackThread()->isNacreEncoded(path)) {
    (menu->*save)();
    return;
  }
  mDiscardDialog = std::make_unique<DiscardChangesDialog>(&mWindow);
  mDiscardDialog->setTitle("DPX file from unknown source");
  mDiscardDialog->setMessage(kDpxSaveWarning);
  mWindow.setMenusEnabled(false);
  mDiscardDialog->enableMenus.connect([this](bool enabled) { mWindow.setMenusEnabled(enabled); });
  mDiscardDialog->dontSaveClicked.connect([this] { discardLookChanges(); });
  mDiscardDialog->saveClicked.connect([this, save] { (mWindow.getMainMenu()->*save)(); });
  mDiscardDialog->cancelClicked.connect([this] { mWindow.cancelDiscard(); });
  mDiscardDialog->centerInWindow();
}

// The fresh look is a look of its own: changes are marked against it, and
// a step back from its first edit comes back to it, not to the look before.
void LookCommands::discardLookChanges() {
  mWindow.getLookModel()->resetVideoLook(false);
  mWindow.getMainMenu()->clearLookFileName();
  mWindow.getLookModel()->setModified(false);
  mWindow.setMenusEnabled(true);
  takeReferenceLook();
}

void LookCommands::saveLook() { mWindow.getMainMenu()->saveLook(); }

void LookCommands::saveAndClose() {
  if (!mWindow.getMainMenu()->saveLook()) {
    mWindow.cancelDiscard();
    return;
  }
  mWindow.confirmClose();
}

void LookCommands::takeReferenceLook() {
  mWindow.getLookHistory()->lookReplaced();
  mWindow.getLookHistory()->setReferenceLook(LookHistory::read(*mWindow.getLookModel()));
  setLookModelInList();
}

void LookCommands::markUserLutChanged() {
  LookModel& model = *mWindow.getLookModel();
  model.setUserLutChangeMarker(model.getUserLutName() != mWindow.getLookHistory()->getReferenceLook().userLutName);
}

void LookCommands::clearReferenceLutName() {
  LookHistory& history = *mWindow.getLookHistory();
  LookSnapshot reference = history.getReferenceLook();
  reference.userLutName.clear();
  history.setReferenceLook(reference);
}

}  // namespace LMR
