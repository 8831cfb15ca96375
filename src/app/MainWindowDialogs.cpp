#include "app/AboutDialog.h"
#include "app/KeyboardShortcutsDialog.h"
#include "app/LookInformationDialog.h"
#include "app/LookModel.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"

namespace LMR {

namespace {

template <class DialogType>
void hideAndCentre(DialogType& dialog) {
  dialog.setVisible(false);
  dialog.centerInWindow();
}

template <class DialogType>
void centreAndShow(DialogType& dialog) {
  dialog.centerInWindow();
  dialog.setVisible(true);
}

}  // namespace

void MainWindow::createDialogs() {
  mPreferencesDialog = std::make_unique<PreferencesDialog>(this);
  hideAndCentre(*mPreferencesDialog);
  mKeyboardShortcutsDialog = std::make_unique<KeyboardShortcutsDialog>(this);
  hideAndCentre(*mKeyboardShortcutsDialog);
  mAboutDialog = std::make_unique<AboutDialog>(this);
  hideAndCentre(*mAboutDialog);
  mLookInformationDialog = std::make_unique<LookInformationDialog>(this, mLookModel.get());
  hideAndCentre(*mLookInformationDialog);
  mLookInformationDialog->lookModified.connect([this](bool modified) { mLookModel->setModified(modified); });
  mLookInformationDialog->noteAccepted.connect([this](const std::string& note) { mLookModel->setLookInfo(note); });
}

// Before the resources their fonts and skins come from.
void MainWindow::destroyDialogs() {
  mLookInformationDialog.reset();
  mAboutDialog.reset();
  mKeyboardShortcutsDialog.reset();
  mPreferencesDialog.reset();
}

void MainWindow::showPreferences() { centreAndShow(*mPreferencesDialog); }

void MainWindow::showLookInformation() { centreAndShow(*mLookInformationDialog); }

void MainWindow::showKeyboardShortcuts() { centreAndShow(*mKeyboardShortcutsDialog); }

void MainWindow::toggleAbout() {
  mAboutDialog->centerInWindow();
  mAboutDialog->setVisible(!mAboutDialog->isVisible());
}

}  // namespace LMR
