#pragma once

#include <memory>

#include "colorcore/cores/cicKova2CameraImageCore.h"

namespace CameraImageCore {

class CalibratedDisplayLut;
class DisplayLut;

// The image core of a camera body with two electronic viewfinders and three
// monitor outputs: the camera's own nodes in front of the log encoding
// (white balance, camera matrix, for pipeline type 1 the 16-to-12-bit
// quantiser), the look, then five output branches, each a display LUT seen
// as three nodes (1D LUT, matrix, RGB LUT). Branch ids: 0x1000000 and
// 0x2000000 the viewfinders, 0x4000000, 0x8000000, 0x10000000 the monitors.
class TarvoImageCore : public Kova2CameraImageCore {
 public:
  static constexpr int kViewfinder1 = 0x1000000;
  static constexpr int kViewfinder2 = 0x2000000;
  static constexpr int kMonitor1 = 0x4000000;
  static constexpr int kMonitor2 = 0x8000000;
  static constexpr int kMonitor3 = 0x10000000;
  static constexpr int kBranches[5] = {kViewfinder1, kViewfinder2, kMonitor1, kMonitor2, kMonitor3};
  // Mode 21 of a branch: false colour.
  static constexpr int kFalseColorMode = 0x15;
  // The luminance level of the first viewfinder's calibration.
  static constexpr int kLuminanceLevel = 8001;

  TarvoImageCore(int configurationCount, int pipelineType);
  ~TarvoImageCore() override;

  // The grey signal of the log encoding: 0.01 for the alternative, else
  // 0.013 (single precision). Returns an int code.
  int selectGraySignal(bool alternative);

 protected:
  void computeMatrix(int node, double m[9]) override;
  const LutFunc* lutFunc(int node) override;
  void sampleLut16(int node, const LutFunc* f, int size, uint16_t* out, int maxValue) override;
  const LutFuncRgb* rgbLutFunc(int node) override;
  void onParameterChanged(Parameter& p, double oldValue) override;
  void onModeChanged(ModeInfo& m) override;
  void splitNodeId(int& id, int& branch) override;
  void buildNodes() override;
  void build3DLutNodes() override;
  void buildParameters() override;
  void buildModes() override;
  void onTargetColorSpaceChanged() override;
  bool setExposureIndex(double exposureIndex) override;
  void loadDefaultDisplayCalibrations() override;
  const LutFunc* updateColorLuts(int node) override;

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

 private:
  // The output of a branch; null for any other id.
  MonitorOutput* outputOf(int branch) const;
  // The display LUT of a branch node (the branch bits of the id decide);
  // null when the id is on no branch.
  DisplayLut* branchLut(int id) const;
  // The calibrated LUT of a viewfinder branch; null for any other id.
  CalibratedDisplayLut* viewfinderLut(int branch) const;
  static bool isMonitor(int branch);
  void updateAllFalseColorBands();

  std::unique_ptr<CalibratedDisplayLut> secondViewfinderLut_;
  std::unique_ptr<MonitorOutput> secondViewfinder_;
  float graySignal_ = 0.013f;
  static constexpr float kGraySignal = 0.013f;
  static constexpr float kAlternativeGraySignal = 0.01f;
};

}  // namespace CameraImageCore
