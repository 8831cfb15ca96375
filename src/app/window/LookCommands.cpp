#include "app/window/LookCommands.h"

#include <string>

#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/look/HdrLookFiles.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/LookWindowServices.h"
#include "app/window/MainMenu.h"
#include "app/window/WindowDialogs.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/PathFunctions.h"
#include "clips/reader/ClipReaderRegistry.h"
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

LookCommands::LookCommands(LookWindowServices& window, Gui::Settings& settings, WindowDialogs& dialogs,
                           const Parts& parts)
    : mWindow(window), mSettings(settings), mDialogs(dialogs), mParts(parts) {}

LookCommands::~LookCommands() = default;

std::string LookCommands::profilePath() const { return mSettings.getString("ColorManagement.File", ""); }

void LookCommands::setLookModelInList() { mParts.history.append(); }
void LookCommands::undoSlot() { stepHistory(&LookHistory::stepBackwards); }

void LookCommands::redoSlot() { stepHistory(&LookHistory::stepForwards); }

void LookCommands::toggleSlot() { stepHistory(&LookHistory::toggle); }

// A step to a look of another target colour space brings that target, and
// the window follows it as after a load.
void LookCommands::stepHistory(void (LookHistory::*step)()) {
  showLookBeforeStep();
  const std::string target = mParts.model.getTargetColorSpaceName();
  (mParts.history.*step)();
  if (mParts.model.getTargetColorSpaceName() != target) targetColorSpaceLoaded();
}

// A step of the history brings another look, as opening one does: the
// picture without the look (or the NACRE picture) gives way to the look, so
// the screen never shows a mix and LOOK never brings back the look before
// the step.
void LookCommands::showLookBeforeStep() { mParts.toolbar.showLookAgain(); }

void LookCommands::resetAllSlot() {
  const std::string target = mSettings.getString("ColorSpace.TargetColorSpace", "Rec. 709");
  mParts.model.clearLookWarning();
  if (mParts.model.isModified()) {
    askBeforeNewLook(target);
  } else {
    startNewLook(target);
  }
}

// The HDR look of the target is opened at once, so that its own dialog
// stands beside the question. The HDR warning follows the look on screen:
// it changes when a look loads or the new look starts, not while either
// question is open.
//
// The answer resets the look before the target changes and the demo lock
// is lifted, unlike startNewLook: the reset runs in the target and lock the
// question left on screen (an HDR look opened beside it, a demo look's
// lock), and what it loads for an HDR target depends on both.
void LookCommands::askBeforeNewLook(const std::string& target) {
  mWindow.askQuestion("The current look contains unsaved changes.\n Do you want to continue?")
      .mFirstClicked.connect([this, target] {
        mWindow.postWhileAlive([this, target] {
          LookModel& model = mParts.model;
          model.resetVideoLook(true);
          leaveLookFile();
          model.setTargetColorSpace(target);
          model.cmsCalculate(profilePath());
          targetColorSpaceChosen(target);
          mParts.toolbar.setTargetColorSpace(target);
          mParts.overlay.setHdrWarning(LookModel::isHdrColorSpace(target));
          keepFreshLook();
          lookLockChanged(false);
        });
      });
  if (LookModel::isHdrColorSpace(target)) {
    if (!mWindow.isLookLocked()) mParts.panel.lockVideoLookButton(true);
    openHdrLook(target);
  }
}

// Nothing to ask: the new target and the lifted demo lock come first, so
// that the reset gives the fresh, editable look of that target.
void LookCommands::startNewLook(const std::string& target) {
  // This log line, old slot name included, is what the program writes when a
  // new look starts; log readers match it, so it stays as it is.
  logDebug("MainWindow::resetAllSlot() else - targetColorSpace: %s", target.c_str());
  LookModel& model = mParts.model;
  model.setTargetColorSpace(target);
  targetColorSpaceLoaded();
  targetColorSpaceChosen(target);
  lookLockChanged(false);
  model.resetVideoLook(false);
  // Under NACRE the new look is not on show: the editor stays off.
  mParts.panel.setEditingEnabled(mParts.toolbar.isLookActive());
  leaveLookFile();
  keepFreshLook();
  if (LookModel::isHdrColorSpace(target)) {
    mParts.panel.lockVideoLookButton(true);
    openHdrLook(target);
    mParts.overlay.setHdrWarning(true);
  } else {
    mParts.overlay.setHdrWarning(false);
  }
}

// The fresh look has no file: the title and the library say so. The three
// steps do not depend on one another.
void LookCommands::leaveLookFile() {
  mParts.menu.clearLookFileName();
  lookTitleChanged();
  libraryRescanRequested();
}

// Once the fresh look has its target: its history step holds the target,
// and the look is saved as it is now, target included, so the step comes
// before the look is marked saved. Its changes are marked against no user
// LUT, and the target and the look may be edited from here on.
void LookCommands::keepFreshLook() {
  setLookModelInList();
  markLookSaved();
  clearReferenceLutName();
  mDialogs.getPreferencesDialog()->setTargetColorSpaceEnabled(true);
  mParts.menu.setLookEditingEnabled(true);
}

// A look that loads sets the HDR warning by its own target.
void LookCommands::openHdrLook(const std::string& target) {
  try {
    openLookFile(hdrLookFilePath(Platform::executablePath(), target));
  } catch (const ErrorValue& error) {
    mWindow.showErrorMessage(error.message);
  }
}

// The menu says where the look came from: a look file, the name of the
// clip's own look, or nothing for a new look.
void LookCommands::resetLookSlot() {
  const std::string source = mParts.menu.getLookFilePath();
  const bool fromFile = !source.empty();
  const bool fromClip = !fromFile && !mParts.menu.getLookFileName().empty();
  auto reset = [this, source, fromFile, fromClip](bool asked) {
    if (fromFile) {
      lookFileChosen(source);
    } else if (fromClip) {
      clipLookRequested();
    } else {
      mParts.model.resetVideoLook(asked);
      if (!asked) clearReferenceLutName();
    }
    setLookModelInList();
    markLookSaved();
    lookTitleChanged();
  };
  if (!mParts.model.isModified()) {
    reset(false);
    return;
  }
  mWindow.askQuestion("The current look contains unsaved changes.\n Do you want to reset?")
      .mFirstClicked.connect([this, reset] { mWindow.postWhileAlive([reset] { reset(true); }); });
}

// The new or reset look is in the history already: its file record takes
// the look as saved too.
void LookCommands::markLookSaved() {
  mParts.model.setModified(false);
  mParts.history.refreshLookFile();
}

bool LookCommands::isUnknownDpxStill(bool testExtension) const {
  const std::string path = mParts.clipState.getCurrentClipPath();
  if (testExtension && !Clips::ClipReaderRegistry::holdsStillFrames(path)) return false;
  return !mParts.playback.isPictraImage(path) && !mParts.playback.isNacreEncoded(path);
}

DiscardChangesDialog& LookCommands::replaceDiscardDialog() {
  mDiscardDialog = mWindow.makeDiscardChangesDialog();
  menusEnabled(false);
  mDiscardDialog->enableMenus.connect([this](bool enabled) { menusEnabled(enabled); });
  return *mDiscardDialog;
}

DiscardChangesDialog& LookCommands::newDiscardDialog(bool testExtension) {
  DiscardChangesDialog& dialog = replaceDiscardDialog();
  if (isUnknownDpxStill(testExtension)) {
    // The reminder comes on top of the question, which the buttons answer.
    dialog.setTitle("The look file changes have not been saved!");
    dialog.setMessage(std::string(kUnknownDpxText) + "\n\n" + kDiscardQuestion);
  } else {
    dialog.setMessage(kDiscardQuestion);
  }
  return dialog;
}

DiscardChangesDialog& LookCommands::newClipLookDialog() {
  DiscardChangesDialog& dialog = replaceDiscardDialog();
  dialog.setMessage(kDiscardQuestion);
  dialog.cancelClicked.connect([this] { discardCancelled(); });
  return dialog;
}

// A file that would be refused is refused before any question: the user
// gives up no changes for a file that cannot become the look.
void LookCommands::openLookFile(const std::string& path) {
  try {
    mParts.model.checkLookFile(path);
  } catch (const ErrorValue& error) {
    lookFileRefused(path, error.message);
    return;
  }
  if (!mParts.model.isModified()) {
    lookFileChosen(path);
    return;
  }
  DiscardChangesDialog& dialog = newDiscardDialog(true);
  // The library shows the look still in use until the question is answered.
  librarySelectionRequested(mParts.menu.getLookFileName());
  dialog.dontSaveClicked.connect([this, path] { lookFileChosen(path); });
  dialog.saveClicked.connect([this, path] { lookFileChosenAfterSave(path); });
  dialog.cancelClicked.connect([this] { discardCancelled(); });
  dialog.centerInWindow();
}

void LookCommands::saveLookAsForDpx() { saveOnDpxStill(&MainMenu::saveLookAs); }

void LookCommands::saveLookForDpx() { saveOnDpxStill(&MainMenu::saveLook); }

// The user asked to save, not to leave the look: "Don't Save" here only
// drops the save, as Cancel does, and the look and its unsaved mark stay.
void LookCommands::saveOnDpxStill(bool (MainMenu::*save)()) {
  const std::string path = mParts.clipState.getCurrentClipPath();
  const std::string name = toUnixPath(path);
  MainMenu& menu = mParts.menu;
  if (name == "pictra.dpx" || mParts.viewer.isPictraShown() || mParts.playback.isNacreEncoded(path)) {
    (menu.*save)();
    return;
  }
  DiscardChangesDialog& dialog = replaceDiscardDialog();
  dialog.setTitle("DPX file from unknown source");
  dialog.setMessage(kDpxSaveWarning);
  dialog.dontSaveClicked.connect([this] { discardCancelled(); });
  dialog.saveClicked.connect([this, save] { (mParts.menu.*save)(); });
  dialog.cancelClicked.connect([this] { discardCancelled(); });
  dialog.centerInWindow();
}

// The fresh look is a look of its own: changes are marked against it, and
// a step back from its first edit comes back to it, not to the look before.
void LookCommands::discardLookChanges() {
  mParts.model.resetVideoLook(false);
  mParts.menu.clearLookFileName();
  mParts.model.setModified(false);
  menusEnabled(true);
  takeReferenceLook();
}

void LookCommands::saveLook() { mParts.menu.saveLook(); }

void LookCommands::saveAndClose() {
  if (!mParts.menu.saveLook()) {
    discardCancelled();
    return;
  }
  closeConfirmed();
}

void LookCommands::takeReferenceLook() {
  mParts.history.lookReplaced();
  mParts.history.setReferenceLook(LookHistory::read(mParts.model));
  setLookModelInList();
}

void LookCommands::markUserLutChanged() {
  LookModel& model = mParts.model;
  model.setUserLutChangeMarker(model.getUserLutName() != mParts.history.getReferenceLook().userLutName);
}

void LookCommands::clearReferenceLutName() {
  LookHistory& history = mParts.history;
  LookSnapshot reference = history.getReferenceLook();
  reference.userLutName.clear();
  history.setReferenceLook(reference);
}

}  // namespace LMR
