// The main window's side of the 3D LUT export.
#include "app/ExportLutDialog.h"
#include "app/LookModel.h"
#include "app/MainWindow.h"

namespace LMR {

void MainWindow::createExportLutDialog(const std::string& resourcesFolder) {
  mExportLutDialog = std::make_shared<ExportLutDialog>(this, resourcesFolder);
  mExportLutDialog->setPosition(10, 10, false);
}

void MainWindow::showExportLutDialog() {
  if (!mExportLutDialog) return;
  mExportLutDialog->setTargetColorSpace(mLookModel->getTargetColorSpaceName());
  mExportLutDialog->centerInWindow();
  mExportLutDialog->setVisible(true);
}

}  // namespace LMR
