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
  mLookInformationDialog = std::make_unique<LookInformationDialog>(this, mLookModel.get());
  hideAndCentre(*mLookInformationDialog);
  mLookInformationDialog->lookModified.connect([this](bool modified) { mLookModel->setModified(modified); });
  mLookInformationDialog->noteAccepted.connect([this](const std::string& note) { mLookModel->setLookInfo(note); });
}

// Before the resources their fonts and skins come from.
void MainWindow::destroyDialogs() {
  mLookInformationDialog.reset();
  mPreferencesDialog.reset();
}

void MainWindow::showPreferences() { centreAndShow(*mPreferencesDialog); }

void MainWindow::showLookInformation() { centreAndShow(*mLookInformationDialog); }

}  // namespace LMR
