// The metadata panel and its worker, as the window hands them out.
#include "app/MainWindow.h"
#include "app/MetaDataPanelControl.h"

namespace LMR {

MetaDataPanel* MainWindow::getMetaDataPanel() const { return mMetaData ? mMetaData->getPanel() : nullptr; }

MetaDataThread* MainWindow::getMetaDataThread() const { return mMetaData ? mMetaData->getThread() : nullptr; }

void MainWindow::toggleMetaDataPanel() { mMetaData->toggle(); }

void MainWindow::hideMetaDataPanel() {
  if (mMetaData) mMetaData->hide();
}

}  // namespace LMR
