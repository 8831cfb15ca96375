#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"

namespace LMR {

namespace {

template <class DialogType>
void hideAndCentre(DialogType& dialog) {
  dialog.setVisible(false);
  dialog.centerInWindow();
}

}  // namespace

void MainWindow::createDialogs() {
  mPreferencesDialog = std::make_unique<PreferencesDialog>(this);
  hideAndCentre(*mPreferencesDialog);
}

// Before the resources their fonts and skins come from.
void MainWindow::destroyDialogs() { mPreferencesDialog.reset(); }

void MainWindow::showPreferences() {
  mPreferencesDialog->centerInWindow();
  mPreferencesDialog->setVisible(true);
}

}  // namespace LMR
