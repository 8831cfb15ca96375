// The main window's side of the 3D LUT export.
#include "app/dialogs/ExportLutDialog.h"
#include "app/look/HelperFiles.h"
#include "app/look/LookModel.h"
#include "app/window/MainWindow.h"
#include "platform/ExecutablePath.h"

namespace LMR {

// Builds the LUT export dialog on the first request and keeps it for later ones; its menu and
// error signals are wired once, at creation, so reopening adds no second connection.
void MainWindow::createExportLutDialog(const std::string& resourcesFolder) {
  mExportLutDialog = std::make_unique<ExportLutDialog>(this, mLookModel.get(), resourcesFolder);
  mExportLutDialog->setPosition(10, 10, false);
  mExportLutDialog->enableMenus.connect([this](bool enabled) { setMenusEnabled(enabled); });
  mExportLutDialog->messageBoxRequested.connect([this](const std::string& text) { showErrorMessage(text); });
}

void MainWindow::showExportLut() {
  if (!mExportLutDialog) createExportLutDialog(resourcesFolderPath(Platform::executablePath()));
  // Needed on the first showing: the window forwards target changes only to an existing dialog, so
  // earlier ones never reached it.
  mExportLutDialog->setTargetColorSpace(mLookModel->getTargetColorSpaceName());
  mExportLutDialog->centerInWindow();
  mExportLutDialog->showAndDisableMenus();
}

}  // namespace LMR
