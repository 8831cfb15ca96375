#include "app/MainWindow.h"
#include "app/WindowDialogs.h"

namespace LMR {

void MainWindow::createDialogs() { mDialogs->create(mLookModel.get()); }

void MainWindow::destroyDialogs() { mDialogs->destroy(); }

void MainWindow::showPreferences() { mDialogs->showPreferences(); }

void MainWindow::showLookInformation() { mDialogs->showLookInformation(); }

void MainWindow::showKeyboardShortcuts() { mDialogs->showKeyboardShortcuts(); }

void MainWindow::toggleAbout() { mDialogs->toggleAbout(); }

PreferencesDialog* MainWindow::getPreferencesDialog() const { return mDialogs->getPreferencesDialog(); }

LookInformationDialog* MainWindow::getLookInformationDialog() const { return mDialogs->getLookInformationDialog(); }

KeyboardShortcutsDialog* MainWindow::getKeyboardShortcutsDialog() const {
  return mDialogs->getKeyboardShortcutsDialog();
}

AboutDialog* MainWindow::getAboutDialog() const { return mDialogs->getAboutDialog(); }

}  // namespace LMR
