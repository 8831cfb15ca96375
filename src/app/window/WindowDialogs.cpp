/*
 * Builds, wires and removes the window's lasting dialogs. The connecting and showing methods
 * dereference the dialogs unchecked, so they may run only between create and destroy. Requests for
 * a message box are passed on to the window through a signal, while edits of the look's note go
 * straight to the look model.
 */
#include "app/window/WindowDialogs.h"

#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/KeyboardShortcutsDialog.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/look/LookModel.h"

namespace LMR {

namespace {

template <class DialogType>
void hideAndCentre(DialogType& dialog) {
  dialog.setVisible(false);
  dialog.centerInWindow();
}

// Centres anew before showing, since the window may have changed size since the dialog was made.
template <class DialogType>
void centreAndShow(DialogType& dialog) {
  dialog.centerInWindow();
  dialog.setVisible(true);
}

}  // namespace

WindowDialogs::WindowDialogs(Gui::Object& window) : mWindow(window) {}

// An earlier destroy does no harm here: resetting an empty pointer does nothing.
WindowDialogs::~WindowDialogs() { destroy(); }

// The look connections below keep this bare pointer, so the model must outlive the look
// information dialog.
void WindowDialogs::create(LookModel* lookModel) {
  mPreferencesDialog = std::make_unique<PreferencesDialog>(&mWindow);
  hideAndCentre(*mPreferencesDialog);
  mPreferencesDialog->messageBoxRequested.connect([this](const std::string& text) { messageBoxRequested(text); });
  mKeyboardShortcutsDialog = std::make_unique<KeyboardShortcutsDialog>(&mWindow);
  hideAndCentre(*mKeyboardShortcutsDialog);
  mAboutDialog = std::make_unique<AboutDialog>(&mWindow);
  hideAndCentre(*mAboutDialog);
  mLookInformationDialog = std::make_unique<LookInformationDialog>(&mWindow, lookModel);
  hideAndCentre(*mLookInformationDialog);
  // The note is part of the look: the mark follows the look with it.
  mLookInformationDialog->lookModified.connect([lookModel](bool) { lookModel->compareWithSavedLook(); });
  mLookInformationDialog->noteAccepted.connect([lookModel](const std::string& note) { lookModel->setLookInfo(note); });
}

// Before the resources their fonts and skins come from.
void WindowDialogs::destroy() {
  // The reverse of the order in create; from here on the getters return null.
  mLookInformationDialog.reset();
  mAboutDialog.reset();
  mKeyboardShortcutsDialog.reset();
  mPreferencesDialog.reset();
}

// Each signal keeps its own copy of the callback, so dialogs made by another create need this call
// again.
void WindowDialogs::connectEnableMenus(const std::function<void(bool)>& enableMenus) {
  mPreferencesDialog->enableMenus.connect(enableMenus);
  mLookInformationDialog->enableMenus.connect(enableMenus);
  mKeyboardShortcutsDialog->enableMenus.connect(enableMenus);
  mAboutDialog->enableMenus.connect(enableMenus);
}

void WindowDialogs::showPreferences() { centreAndShow(*mPreferencesDialog); }

void WindowDialogs::showLookInformation() { centreAndShow(*mLookInformationDialog); }

void WindowDialogs::showKeyboardShortcuts() { centreAndShow(*mKeyboardShortcutsDialog); }

void WindowDialogs::toggleAbout() {
  mAboutDialog->centerInWindow();
  mAboutDialog->setVisible(!mAboutDialog->isVisible());
}

}  // namespace LMR
