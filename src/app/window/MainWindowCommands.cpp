// The main window's side of the look commands: the menus' enabled state, the
// message boxes the commands ask and tell through, and the window's calls
// into its look commands.
#include <string>

#include "app/dialogs/LookInformationDialog.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "base/PathFunctions.h"
#include "base/WhileAlive.h"
#include "gui/Application.h"
#include "gui/GuiMessageBox.h"
#include "gui/KovaResource.h"

namespace LMR {

void MainWindow::postWhileAlive(std::function<void()> function) {
  postToGuiThread(Kova::whileAlive(mAlive, std::move(function)));
}

void MainWindow::postQuietWhileAlive(std::function<void()> function) {
  postQuietToGuiThread(Kova::whileAlive(mAlive, std::move(function)));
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

void MainWindow::connectMainMenu() {
  mMainMenu->pictraToggled.connect([this](bool show) { showPictra(show); });
  mMainMenu->dpxSaveLookAsRequested.connect([this] { mLookCommands->saveLookAsForDpx(); });
  mMainMenu->dpxSaveLookRequested.connect([this] { mLookCommands->saveLookForDpx(); });
  mLookHistory->menuItemEnabled.connect(
      [this](const std::string& name, bool enabled) { mMainMenu->setMenuItemEnabled(name, enabled); });
  mLookHistory->toggleTextChanged.connect([this](const std::string& text) { mMainMenu->setToggleItemText(text); });
  mLookModel->userLutFileChanged.connect([this] { mLookCommands->markUserLutChanged(); });
}

void MainWindow::connectDialogMenus() {
  mDialogs->connectEnableMenus([this](bool enabled) { setMenusEnabled(enabled); });
  mDialogs->messageBoxRequested.connect([this](const std::string& text) { showErrorMessage(text); });
}

// Leaving a demo look gives back the items its lock took, unless the menus
// are off or the clip keeps its own lock on them.
void MainWindow::setDemoLookSelected(bool demo) {
  const bool wasLocked = mLookLocked;
  mLookLocked = demo;
  // The editor takes edits only of a look on show: NACRE and LOOK off keep
  // it off, and so does a clip's burned-in look (but not over the Pictra
  // image, which frees it).
  const bool clipLocked = !mClipState->isClipLookEditable() && !mViewer->isPictraShown();
  mLookPanel->setEditingEnabled(!demo && !clipLocked && mViewerToolbar->isLookActive());
  mDialogs->getLookInformationDialog()->setNoteEditable(!demo);
  if (demo) {
    mMainMenu->setMenuItemEnabled("mMenuItemResetLook", false);
    mMainMenu->setMenuItemEnabled("mMenuItemSaveLook", false);
  } else if (wasLocked && mClipState->isClipLookEditable() && mMainMenu->getItemsEnabled()) {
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

void MainWindow::lookFileNameChanged(const std::string& name) {
  const std::string from = mMainMenu->getLookFilePath();
  mMainMenu->setLookFileName(name);
  mLookHistory->lookFileRenamed(from);
}

std::string MainWindow::getLookFileName() const { return mMainMenu->getLookFileName(); }

std::string MainWindow::getSnapshotBaseName() const { return toUnixPath(mMainMenu->getLookFileName()); }

}  // namespace LMR
