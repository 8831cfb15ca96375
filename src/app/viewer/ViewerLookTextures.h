#pragma once

#include <memory>

namespace sefra {
class Gpu;
}

class sefra1DLUT;
class sefra3DLUT;

namespace LMR {

class LookModel;
class Viewer;

// The look model's derived data on its way into the viewer's textures and
// uniforms: the three CDL pre-LUT textures, the matrix, the look 3D LUT, the
// normalisation and the calibration 3D LUT. The textures are made on the
// first upload and refilled on every later one. A texture that cannot be
// made or filled throws its ErrorValue.
class ViewerLookTextures {
 public:
  ViewerLookTextures(sefra::Gpu* gpu, const LookModel& model, Viewer& viewer);
  ~ViewerLookTextures();
  ViewerLookTextures(const ViewerLookTextures&) = delete;
  ViewerLookTextures& operator=(const ViewerLookTextures&) = delete;

  void uploadCdlLuts();
  void uploadCdlMatrix();
  void uploadLut3d();
  void uploadNormalization();
  void uploadCalibrationLut();
  // The pre-LUT texture of channel 0 (red), 1 or 2 as last uploaded; null
  // before the first upload.
  sefra1DLUT* getPreLut(int channel) const { return mPreLuts[channel].get(); }

 private:
  sefra::Gpu* mGpu;
  const LookModel& mLookModel;
  Viewer& mViewer;
  std::unique_ptr<sefra1DLUT> mPreLuts[3];
  std::unique_ptr<sefra3DLUT> mLookLut;
  std::unique_ptr<sefra3DLUT> mCalibrationLut;
};

}  // namespace LMR
