// The look model's derived data on its way into the viewer's textures and
// uniforms.
#include "app/MainWindow.h"
#include "app/ViewerLookTextures.h"

namespace LMR {

void MainWindow::uploadCdlLuts() { mLookTextures->uploadCdlLuts(); }

void MainWindow::uploadCdlMatrix() { mLookTextures->uploadCdlMatrix(); }

void MainWindow::uploadLut3d() { mLookTextures->uploadLut3d(); }

void MainWindow::uploadNormalization() { mLookTextures->uploadNormalization(); }

void MainWindow::uploadCalibrationLut() { mLookTextures->uploadCalibrationLut(); }

sefra1DLUT* MainWindow::getPreLut(int channel) const {
  return mLookTextures ? mLookTextures->getPreLut(channel) : nullptr;
}

}  // namespace LMR
