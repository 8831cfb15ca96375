// The look commands of the main window: new look, reset, open, the saves on
// DPX stills, the answers of the discard-changes dialogs and the reference
// look the changes are marked against.
#include <iostream>
#include <string>

#include "app/AboutDialog.h"
#include "app/DiscardChangesDialog.h"
#include "app/ExportLutDialog.h"
#include "app/HdrLookFiles.h"
#include "app/HelperFiles.h"
#include "app/KeyboardShortcutsDialog.h"
#include "app/LookFileSystem.h"
#include "app/LookHistory.h"
#include "app/LookInformationDialog.h"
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
#include "base/Folders.h"
#include "base/LogFrontEnds.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "gui/Application.h"
#include "gui/GuiMessageBox.h"
#include "gui/KovaResource.h"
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

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void MainWindow::postWhileAlive(std::function<void()> function) {
  std::weak_ptr<bool> alive = mAlive;
  postToGuiThread([alive, function] {
    if (alive.lock()) function();
  });
}

Gui::GuiMessageBox& MainWindow::showMessage(const std::string& title, const std::string& text, bool warningIcon) {
  mMessageBox = std::make_unique<Gui::GuiMessageBox>(this, false);
  Gui::Png* icon = warningIcon ? mResources.mIconWarningLarge : nullptr;
  mMessageBox->showMessage(title, text, "", icon, "Ok");
  return *mMessageBox;
}

// "Yes" and " No"; only "Yes" does something. The answer runs after the
// box's own signal, as it may replace the box.
Gui::GuiMessageBox& MainWindow::askQuestion(const std::string& text) {
  mMessageBox = std::make_unique<Gui::GuiMessageBox>(this, false);
  mMessageBox->showQuestion(getApplication()->getName(), text, "", nullptr, false, "Yes", " No");
  return *mMessageBox;
}

std::string MainWindow::profilePath() const {
  return getApplication()->getSettings()->getString("ColorManagement.File", "");
}

std::string MainWindow::getLookLibraryFolder() const {
  if (mLookFileSystem) return mLookFileSystem->getLibraryDirectory();
  return getApplication()->getSettings()->getString("FileBrowser.LookDirectory", homeDirectory());
}

void MainWindow::connectMainMenu() {
  mMainMenu->pictraToggled.connect([this](bool show) { showPictra(show); });
  mMainMenu->dpxSaveLookAsRequested.connect([this] { saveLookAsForDpx(); });
  mMainMenu->dpxSaveLookRequested.connect([this] { saveLookForDpx(); });
  mLookHistory->menuItemEnabled.connect(
      [this](const std::string& name, bool enabled) { mMainMenu->setMenuItemEnabled(name, enabled); });
  mLookHistory->toggleTextChanged.connect([this](const std::string& text) { mMainMenu->setToggleItemText(text); });
  mLookModel->userLutFileChanged.connect([this] { markUserLutChanged(); });
}

void MainWindow::connectDialogMenus() {
  mDialogs->connectEnableMenus([this](bool enabled) { setMenusEnabled(enabled); });
}

void MainWindow::setLookModelInList() { mLookHistory->append(); }
void MainWindow::undoSlot() { mLookHistory->stepBackwards(); }
void MainWindow::redoSlot() { mLookHistory->stepForwards(); }
void MainWindow::toggleSlot() { mLookHistory->toggle(); }

void MainWindow::resetAllSlot() {
  Gui::Settings* settings = getApplication()->getSettings();
  const std::string target = settings->getString("ColorSpace.TargetColorSpace", "Rec. 709");
  mLookModel->clearLookWarning();
  if (mLookModel->isModified()) {
    askBeforeNewLook(target);
  } else {
    startNewLook(target);
  }
}

// The HDR look of the target is opened at once, so that its own dialog
// stands beside the question.
void MainWindow::askBeforeNewLook(const std::string& target) {
  askQuestion("The current look contains unsaved changes.\n Do you want to continue?").mFirstClicked.connect([this, target] {
    postWhileAlive([this, target] {
      mLookModel->resetVideoLook(true);
      mMainMenu->clearLookFileName();
      updateLookTitle();
      setLookModelInList();
      rescanLookLibrary();
      mLookModel->setModified(false);
      clearReferenceLutName();
      getPreferencesDialog()->setTargetColorSpaceEnabled(true);
      mLookModel->setTargetColorSpace(target);
      mLookModel->cmsCalculate(profilePath());
      if (mExportLutDialog) mExportLutDialog->setTargetColorSpace(target);
      mViewerToolbar->setTargetColorSpace(target);
      setLookMenusEnabled(true);
      setLookLocked(false);
    });
  });
  if (LookModel::isHdrColorSpace(target)) {
    if (!mLookLocked) mLookPanel->lockVideoLookButton(true);
    openHdrLook(target);
  } else {
    mViewerInfoOverlay->setHdrWarning(false);
  }
}

void MainWindow::startNewLook(const std::string& target) {
  logDebug("MainWindow::resetAllSlot() else - targetColorSpace: %s", target.c_str());
  mLookModel->setTargetColorSpace(target);
  followTargetColorSpace();
  if (mExportLutDialog) mExportLutDialog->setTargetColorSpace(target);
  mLookLocked = false;
  mLookModel->resetVideoLook(false);
  mLookPanel->setEditingEnabled(true);
  rescanLookLibrary();
  mMainMenu->clearLookFileName();
  updateLookTitle();
  setLookModelInList();
  mLookModel->setModified(false);
  clearReferenceLutName();
  getPreferencesDialog()->setTargetColorSpaceEnabled(true);
  mMainMenu->setLookEditingEnabled(true);
  if (LookModel::isHdrColorSpace(target)) {
    mLookPanel->lockVideoLookButton(true);
    openHdrLook(target);
    mViewerInfoOverlay->setHdrWarning(true);
  } else {
    mViewerInfoOverlay->setHdrWarning(false);
  }
}

void MainWindow::openHdrLook(const std::string& target) {
  try {
    openLookFile(hdrLookFilePath(Platform::executablePath(), target));
    mViewerInfoOverlay->setHdrWarning(true);
  } catch (const ErrorValue& error) {
    showErrorMessage(error.message);
  }
}

// The menu's look file name says where the look came from: a path, the
// name of the clip's own look, or nothing for a new look.
void MainWindow::resetLookSlot() {
  const std::string source = mMainMenu->getLookFileName();
  const bool fromFile = source.find('/') != std::string::npos;
  // A name without folder is the open clip's own look.
  const bool fromClip = !fromFile && !source.empty();
  auto reset = [this, source, fromFile, fromClip](bool asked) {
    if (fromFile) {
      applyLookFile(source);
    } else if (fromClip) {
      loadCurrentClipLook();
    } else {
      mLookModel->resetVideoLook(asked);
      if (!asked) clearReferenceLutName();
    }
    setLookModelInList();
    mLookModel->setModified(false);
    updateLookTitle();
  };
  if (!mLookModel->isModified()) {
    reset(false);
    return;
  }
  askQuestion("The current look contains unsaved changes.\n Do you want to reset?").mFirstClicked.connect([this, reset] { postWhileAlive([reset] { reset(true); }); });
}

bool MainWindow::isUnknownDpxStill(bool testExtension) const {
  const std::string& path = mCurrentClipPath;
  if (testExtension && !Clips::ClipReaderRegistry::holdsStillFrames(path)) return false;
  return !getPlaybackThread()->isPictraImage(path) && !getPlaybackThread()->isNacreEncoded(path);
}

DiscardChangesDialog& MainWindow::newDiscardDialog(bool testExtension) {
  mDiscardDialog = std::make_unique<DiscardChangesDialog>(this);
  if (isUnknownDpxStill(testExtension)) {
    // The reminder comes on top of the question, which the buttons answer.
    mDiscardDialog->setTitle("The look file changes have not been saved!");
    mDiscardDialog->setMessage(std::string(kUnknownDpxText) + "\n\n" + mDiscardQuestion);
  } else {
    mDiscardDialog->setMessage(mDiscardQuestion);
  }
  setMenusEnabled(false);
  mDiscardDialog->enableMenus.connect([this](bool enabled) { setMenusEnabled(enabled); });
  return *mDiscardDialog;
}

void MainWindow::openLookFile(const std::string& path) {
  if (!mLookModel->isModified()) {
    applyLookFile(path);
    return;
  }
  DiscardChangesDialog& dialog = newDiscardDialog(true);
  // The library shows the look still in use until the question is answered.
  selectLookInLibrary(mMainMenu->getLookFileName());
  dialog.dontSaveClicked.connect([this, path] { applyLookFile(path); });
  dialog.saveClicked.connect([this, path] { saveThenApplyLookFile(path); });
  dialog.cancelClicked.connect([this] { cancelDiscard(); });
  dialog.centerInWindow();
}

void MainWindow::saveLookAsForDpx() { saveOnDpxStill(&MainMenu::saveLookAs); }

void MainWindow::saveLookForDpx() { saveOnDpxStill(&MainMenu::saveLook); }

// Not saving here keeps the look as it is: the user only declined to save
// it for now.
void MainWindow::saveOnDpxStill(bool (MainMenu::*save)()) {
  const std::string name = fileNameOf(mCurrentClipPath);
  if (name == "pictra.dpx" || mViewer->isPictraShown() || getPlaybackThread()->isNacreEncoded(mCurrentClipPath)) {
    (mMainMenu.get()->*save)();
    return;
  }
  mDiscardDialog = std::make_unique<DiscardChangesDialog>(this);
  mDiscardDialog->setTitle("DPX file from unknown source");
  mDiscardDialog->setMessage(kDpxSaveWarning);
  setMenusEnabled(false);
  mDiscardDialog->enableMenus.connect([this](bool enabled) { setMenusEnabled(enabled); });
  mDiscardDialog->dontSaveClicked.connect([this] { cancelDiscard(); });
  mDiscardDialog->saveClicked.connect([this, save] { (mMainMenu.get()->*save)(); });
  mDiscardDialog->cancelClicked.connect([this] { cancelDiscard(); });
  mDiscardDialog->centerInWindow();
  mLookModel->setModified(true);
}

void MainWindow::discardLookChanges() {
  mLookModel->resetVideoLook(false);
  mMainMenu->clearLookFileName();
  mLookModel->setModified(false);
  setMenusEnabled(true);
}

void MainWindow::saveLook() { mMainMenu->saveLook(); }

void MainWindow::saveAndClose() {
  if (!mMainMenu->saveLook()) {
    cancelDiscard();
    return;
  }
  confirmClose();
}

// Leaving a demo look gives back the items its lock took, unless the menus
// are off or the clip keeps its own lock on them.
void MainWindow::setDemoLookSelected(bool demo) {
  const bool wasLocked = mLookLocked;
  mLookLocked = demo;
  mLookPanel->setEditingEnabled(!demo);
  getLookInformationDialog()->setNoteEditable(!demo);
  if (demo) {
    mMainMenu->setMenuItemEnabled("mMenuItemResetLook", false);
    mMainMenu->setMenuItemEnabled("mMenuItemSaveLook", false);
  } else if (wasLocked && mClipLookEditable && mMainMenu->getItemsEnabled()) {
    for (const char* name : {"mMenuItemOpen", "mMenuItemResetLook", "mMenuItemSaveLook"}) {
      mMainMenu->setMenuItemEnabled(name, true);
    }
  }
}

void MainWindow::setMenusEnabled(bool enabled) {
  mMainMenu->setItemsEnabled(enabled);
  if (!mLookLocked) return;
  for (const char* name : {"mMenuItemOpen", "mMenuItemResetLook", "mMenuItemSaveLook"}) {
    mMainMenu->setMenuItemEnabled(name, false);
  }
}

void MainWindow::setLookMenusEnabled(bool enabled) { mMainMenu->setLookEditingEnabled(enabled); }

void MainWindow::takeReferenceLook() {
  mLookHistory->setReferenceLook(LookHistory::read(*mLookModel));
  setLookModelInList();
}

void MainWindow::markUserLutChanged() {
  mLookModel->setUserLutChangeMarker(mLookModel->getUserLutName() != mLookHistory->getReferenceLook().userLutName);
}

void MainWindow::clearReferenceLutName() {
  LookSnapshot reference = mLookHistory->getReferenceLook();
  reference.userLutName.clear();
  mLookHistory->setReferenceLook(reference);
}

void MainWindow::lookFileNameChanged(const std::string& name) { mMainMenu->setLookFileName(name); }

std::string MainWindow::getLookFileName() const { return mMainMenu->getLookFileName(); }

std::string MainWindow::getSnapshotBaseName() const { return fileNameOf(mMainMenu->getLookFileName()); }

}  // namespace LMR
