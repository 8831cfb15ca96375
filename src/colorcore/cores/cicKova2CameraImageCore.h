#pragma once

#include <cstddef>
#include <memory>

#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/scaler/cicScalerFilter.h"

namespace CameraImageCore {

class CalibratedDisplayLut;
class DisplayCalibration;
class DisplayCalibrationV3;
class FilterCalculator;
class MonitorOutput;

// The second-generation core with what belongs to a camera body: a scaler
// filter designer and four monitor outputs with display LUTs, look modes,
// viewing gamma and saturation, false colour and display calibrations. The
// concrete cores fill the slots; the public operations wrap them in int codes.
class Kova2CameraImageCore : public Kova2ImageCore {
 public:
  static constexpr int kMonitorOutputs = 4;

  ~Kova2CameraImageCore() override;

  int getScalerFilter(int node, const FloatingScalerFilter** out, int sensorId, int numberOfTaps,
                      int maxPhaseNumber, int scalerFormat);
  int getScalerFilterFixed(int node, const FixedScalerFilter** out, int precision, int sensorId,
                           int numberOfTaps, int maxPhaseNumber, int scalerFormat);
  int getScalerFilterCentred(int node, const FloatingScalerFilter** out, int* centreOffset,
                             int sensorId, int numberOfTaps, int maxPhaseNumber,
                             bool isFixCenterPhase);
  int getScalerFilterFixedCentred(int node, const FixedScalerFilter** out, int* centreOffset,
                                  int precision, int sensorId, int numberOfTaps,
                                  int maxPhaseNumber, bool isFixCenterPhase);

  // An index outside 0 to 7 names no colour space: 3.
  int setMonitorColorSpaceByIndex(int branch, int index);
  int setMonitorColorSpace(int branch, const ColorSpaceInfo* colorSpace);
  // 3 for a mode other than 1, 2, 3 or a branch without monitor output.
  int setLookMode(int branch, int mode);
  int setViewingGamma(int branch, double gamma);
  int setViewingSaturation(int branch, double saturation);
  int getBuiltInDisplayCalibration(int evfType, const DisplayCalibration** out);
  int setDisplayCalibration(const DisplayCalibration* record, int branch);
  // Reads a calibration buffer of `size` bytes into the core's own record
  // (checked whole before anything is stored) and hands it to the branch.
  int readDisplayCalibration(const unsigned char* buffer, size_t size, int expectedSize,
                             int branch);
  const DisplayCalibration* getDisplayCalibration(int branch);
  int setFalseColorMode(int mode);
  MonitorOutput* getMonitorOutput(int branch) { return monitorOutput(branch); }

  const DisplayCalibrationV3& displayCalibrationRecord() const { return *displayCalibration_; }
  FilterCalculator& filterCalculator() { return *filterCalculator_; }
  MonitorOutput* output(int index) const;

 protected:
  Kova2CameraImageCore(int configurationCount, int pipelineType,
                       const NacreParameters& logParameters);

  bool setExposureIndex(double exposureIndex) override;
  void onParameterChanged(Parameter& p, double oldValue) override = 0;

  virtual const FixedScalerFilter* designScalerFilterFixedCentred(int node, int* centreOffset,
                                                                  int precision, int sensorId,
                                                                  int numberOfTaps,
                                                                  int maxPhaseNumber,
                                                                  bool isFixCenterPhase) = 0;
  virtual const FloatingScalerFilter* designScalerFilterCentred(int node, int* centreOffset,
                                                                int sensorId, int numberOfTaps,
                                                                int maxPhaseNumber,
                                                                bool isFixCenterPhase) = 0;
  // The scaler node's designs at 12 or 16 bits from the scaler parameters.
  virtual const FixedScalerFilter* designScalerFilterFixed(int node, int precision, int sensorId,
                                                           int numberOfTaps, int maxPhaseNumber,
                                                           int scalerFormat);
  virtual const FloatingScalerFilter* designScalerFilter(int node, int sensorId, int numberOfTaps,
                                                         int maxPhaseNumber, int scalerFormat);
  virtual void applyMonitorColorSpace(int branch, const ColorSpaceInfo* colorSpace) = 0;
  virtual void applyViewingGamma(int branch, double gamma) = 0;
  virtual void applyViewingSaturation(int branch, double saturation) = 0;
  virtual void builtInDisplayCalibration(int evfType, const DisplayCalibration** out) = 0;
  virtual void applyDisplayCalibration(const DisplayCalibration* record, int branch) = 0;
  virtual const DisplayCalibration* displayCalibrationOf(int branch) = 0;
  virtual void applyFalseColorMode(int mode) = 0;
  virtual MonitorOutput* monitorOutput(int branch) = 0;
  virtual void setBranchBypassed(int branch, bool bypassed) = 0;

  // What the camera cores share. White balance: the stale side of the
  // gains/temperature pair is brought up to date; gains found outside the
  // calibration give the end temperature.
  void updateParameter(int id) override;
  void balanceFromGains(double gainR, double gainB) override;
  // The camera matrix (node 3) and the CDL saturation (node 9); false for
  // any other node.
  bool lookMatrix(int node, double m[9]);
  // The reaction to a changed look, exposure, white-balance or scaler
  // parameter: the colour LUT set takes it and its nodes are marked.
  void reactToParameter(Parameter& p);

  struct ScalerRequest {
    int in;
    int out;
    double sharpening;
    double frequency;
  };
  // CicSignal 4 for a node other than the scaler.
  ScalerRequest scalerRequest(int node);
  static void checkPrecision(int precision);

 private:
  std::unique_ptr<FilterCalculator> filterCalculator_;
  std::unique_ptr<CalibratedDisplayLut> calibratedDisplay_;
  std::unique_ptr<MonitorOutput> monitorOutputs_[kMonitorOutputs];
  std::unique_ptr<DisplayCalibrationV3> displayCalibration_;
};

}  // namespace CameraImageCore
