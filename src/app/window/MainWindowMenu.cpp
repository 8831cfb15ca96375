// The window's answers to its menu: the requests of the items go to the look
// commands, the dialogs, the clips' looks and the window itself.
#include <string>

#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/window/ClipLooks.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "gui/GuiMessageBox.h"

namespace LMR {

// The window owns the menu and goes after it, so the connections cannot
// outlive the window.
void MainWindow::connectMenuActions() {
  MainMenu& menu = *mMainMenu;
  menu.connectWindow(*mLookModel,
                     {[this] { return toggleVideoNormalization(); }, [this] { return togglePictra(); },
                      [this] { return mClipState->isDpxClipOpen(); }, [this] { return getLookLibraryFolder(); }});
  menu.newLookRequested.connect([this] { mLookCommands->resetAllSlot(); });
  menu.toggleRequested.connect([this] { mLookCommands->toggleSlot(); });
  menu.undoRequested.connect([this] { mLookCommands->undoSlot(); });
  menu.redoRequested.connect([this] { mLookCommands->redoSlot(); });
  menu.resetLookRequested.connect([this] { mLookCommands->resetLookSlot(); });
  menu.lookFileOpenRequested.connect([this](const std::string& path) { mLookCommands->openLookFile(path); });
  menu.lutTakenIn.connect([this] { mLookCommands->setLookModelInList(); });
  menu.exportLutRequested.connect([this] { showExportLut(); });
  menu.fullScreenToggled.connect([this] { toggleFullScreen(); });
  menu.lookEditorToggled.connect([this] { toggleLookEditor(); });
  menu.metaDataPanelToggled.connect([this] { toggleMetaDataPanel(); });
  menu.frameInformationToggled.connect([this] { toggleFrameInformation(); });
  menu.preferencesRequested.connect([this] { mDialogs->showPreferences(); });
  menu.keyboardShortcutsRequested.connect([this] { mDialogs->showKeyboardShortcuts(); });
  menu.aboutToggled.connect([this] { mDialogs->toggleAbout(); });
  menu.useClipLookChanged.connect([this](bool use) { mClipLooks->setUseClipLook(use); });
  menu.lookNameChanged.connect([this] { updateLookTitle(); });
  menu.lookFileCleared.connect([this] {
    if (mLookHistory) mLookHistory->lookReplaced();
  });
  // A demo look saved under a file of its own is the user's look from then
  // on: the library shows that file, and the demo's lock goes with it.
  menu.lookFileSaved.connect([this] {
    if (mLookHistory) mLookHistory->lookFileSaved();
    if (mLookLocked) selectLookInLibrary(mMainMenu->getLookFilePath());
  });
  menu.libraryChanged.connect([this] { refreshLookLibrary(); });
  menu.enableMenus.connect([this](bool enabled) { setMenusEnabled(enabled); });
  menu.messageBoxRequested.connect([this](const std::string& text) { showErrorMessage(text); });
  // The message's "Ok" asks for another name. It runs after the box's own
  // signal, so the new save does not delete the box under it.
  menu.saveFailed.connect([this](const std::string& title, const std::string& text) {
    showMessage(title, text, true).mOkClicked.connect([this] { postWhileAlive([this] { mMainMenu->saveLookAs(); }); });
  });
}

}  // namespace LMR
