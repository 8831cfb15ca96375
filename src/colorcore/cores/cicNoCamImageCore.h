#pragma once

#include "colorcore/cores/cicKova2CameraImageCore.h"

namespace CameraImageCore {

// The image core of a look edited without a camera: the look pipeline with
// a fixed parameter and node table. Pipeline type 3 is the look alone (36
// parameters; scaler, CDL pre-LUTs and saturation, look LUT, normalisation);
// type 2 adds white balance and log encoding in front (41 parameters, 8
// nodes); type 1 is refused.
class NoCamImageCore : public Kova2CameraImageCore {
 public:
  NoCamImageCore(int configurationCount, int pipelineType);
  ~NoCamImageCore() override;

  // Queries of the scaler designer for the current sizes (the scaler node
  // only).
  int recommendedTaps(int node, int& taps);
  int frequencyRange(int node, unsigned maxPhaseNumber, double& minimum, double& maximum);
  int sharpnessRange(int node, double& minimum, double& maximum);

 protected:
  void computeMatrix(int node, double m[9]) override;
  const LutFunc* lutFunc(int node) override;
  const LutFuncRgb* rgbLutFunc(int node) override;
  void onParameterChanged(Parameter& p, double oldValue) override;
  void onModeChanged(ModeInfo& m) override;
  void splitNodeId(int& id, int& branch) override;
  void buildNodes() override;
  void build3DLutNodes() override;
  void buildParameters() override;
  void buildModes() override;
  bool setExposureIndex(double exposureIndex) override;
  void loadDefaultDisplayCalibrations() override;

  const FixedScalerFilter* designScalerFilterFixedCentred(int node, int* centreOffset,
                                                          int precision, int sensorId,
                                                          int numberOfTaps, int maxPhaseNumber,
                                                          bool isFixCenterPhase) override;
  const FloatingScalerFilter* designScalerFilterCentred(int node, int* centreOffset, int sensorId,
                                                        int numberOfTaps, int maxPhaseNumber,
                                                        bool isFixCenterPhase) override;
  void applyMonitorColorSpace(int branch, const ColorSpaceInfo* colorSpace) override;
  void applyViewingGamma(int branch, double gamma) override;
  void applyViewingSaturation(int branch, double saturation) override;
  void builtInDisplayCalibration(int evfType, const DisplayCalibration** out) override;
  void applyDisplayCalibration(const DisplayCalibration* record, int branch) override;
  const DisplayCalibration* displayCalibrationOf(int branch) override;
  void applyFalseColorMode(int mode) override;
  MonitorOutput* monitorOutput(int branch) override;
  void setBranchBypassed(int branch, bool bypassed) override;

};

}  // namespace CameraImageCore
