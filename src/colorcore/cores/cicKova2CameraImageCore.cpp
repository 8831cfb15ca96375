#include "colorcore/cores/cicKova2CameraImageCore.h"

#include "colorcore/cicIds.h"
#include "colorcore/display/cicCalibratedDisplayLut.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/scaler/cicFilterCalculator.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/display/cicMonitorOutput.h"
#include "colorcore/spaces/cicNacreView.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/spaces/cicVestaLegacyView.h"

namespace CameraImageCore {

namespace {

#define K2C_WHERE CIC_WHERE("cicKova2CameraImageCore", __LINE__)

}  // namespace

Kova2CameraImageCore::Kova2CameraImageCore(int configurationCount, int pipelineType,
                                           const NacreParameters& logParameters)
    : Kova2ImageCore(configurationCount, pipelineType, logParameters) {
  if (!isInitialised()) return;
  try {
    filterCalculator_ = std::make_unique<FilterCalculator>();
    const DisplayColorSpace* c0 = colorSpace(ColorSpaceIndex::kRec1886);
    calibratedDisplay_ = std::make_unique<CalibratedDisplayLut>(c0);
    monitorOutputs_[0] = std::make_unique<MonitorOutput>(calibratedDisplay_.get());
    for (int i = 1; i < kMonitorOutputs; ++i) monitorOutputs_[i] = std::make_unique<MonitorOutput>(c0, c0);
    for (const auto& output : monitorOutputs_) output->lut()->setGreyFunction(greyFunction());
    displayCalibration_ = std::make_unique<DisplayCalibrationV3>();
  } catch (...) {
    cicReport(K2C_WHERE, "initialization of Kova2CameraImageCore failed");
    setInitialised(false);
  }
}

Kova2CameraImageCore::~Kova2CameraImageCore() = default;

MonitorOutput* Kova2CameraImageCore::output(int index) const {
  return index >= 0 && index < kMonitorOutputs ? monitorOutputs_[index].get() : nullptr;
}

bool Kova2CameraImageCore::setExposureIndex(double exposureIndex) {
  bool changed = Kova2ImageCore::setExposureIndex(exposureIndex);
  for (const auto& output : monitorOutputs_) {
    if (output != nullptr) output->lut()->updateFalseColorBands(colorLuts().nacre());
  }
  return changed;
}

int Kova2CameraImageCore::getScalerFilter(int node, const FloatingScalerFilter** out,
                                          int sensorId, int numberOfTaps, int maxPhaseNumber,
                                          int scalerFormat) {
  return cicGuard(K2C_WHERE, [&] {
    findNode(node, NodeInfo::kScaler);
    auto* result = designScalerFilter(node, sensorId, numberOfTaps, maxPhaseNumber, scalerFormat);
    if (out != nullptr) *out = result;
  });
}

int Kova2CameraImageCore::getScalerFilterFixed(int node, const FixedScalerFilter** out,
                                               int precision, int sensorId, int numberOfTaps,
                                               int maxPhaseNumber, int scalerFormat) {
  return cicGuard(K2C_WHERE, [&] {
    findNode(node, NodeInfo::kScaler);
    auto* result = designScalerFilterFixed(node, precision, sensorId, numberOfTaps, maxPhaseNumber,
                                   scalerFormat);
    if (out != nullptr) *out = result;
  });
}

int Kova2CameraImageCore::getScalerFilterCentred(int node, const FloatingScalerFilter** out,
                                                 int* centreOffset, int sensorId,
                                                 int numberOfTaps, int maxPhaseNumber,
                                                 bool isFixCenterPhase) {
  return cicGuard(K2C_WHERE, [&] {
    findNode(node, NodeInfo::kScaler);
    auto* result = designScalerFilterCentred(node, centreOffset, sensorId, numberOfTaps, maxPhaseNumber,
                                     isFixCenterPhase);
    if (out != nullptr) *out = result;
  });
}

int Kova2CameraImageCore::getScalerFilterFixedCentred(int node, const FixedScalerFilter** out,
                                                      int* centreOffset, int precision,
                                                      int sensorId, int numberOfTaps,
                                                      int maxPhaseNumber, bool isFixCenterPhase) {
  return cicGuard(K2C_WHERE, [&] {
    findNode(node, NodeInfo::kScaler);
    auto* result = designScalerFilterFixedCentred(node, centreOffset, precision, sensorId, numberOfTaps,
                                          maxPhaseNumber, isFixCenterPhase);
    if (out != nullptr) *out = result;
  });
}

int Kova2CameraImageCore::setMonitorColorSpaceByIndex(int branch, int index) {
  return cicGuard(K2C_WHERE, [&] {
    const DisplayColorSpace* space = colorSpace(index);
    if (space == nullptr) throw CicSignal(3, K2C_WHERE, "Illegal color space index!");
    applyMonitorColorSpace(branch, space);
  });
}

int Kova2CameraImageCore::setMonitorColorSpace(int branch, const ColorSpaceInfo* colorSpace) {
  return cicGuard(K2C_WHERE, [&] { applyMonitorColorSpace(branch, colorSpace); });
}

int Kova2CameraImageCore::setLookMode(int branch, int mode) {
  return cicGuard(K2C_WHERE, [&] {
    MonitorOutput* out = monitorOutput(branch);
    if (out == nullptr) throw CicSignal(3, K2C_WHERE, "No monitor output for this branch!");
    bool changed = false;
    switch (mode) {
      case MonitorOutput::kVideoLook: changed = out->useVideoLook(targetColorSpace()); break;
      case MonitorOutput::kLogView: changed = out->useLogView(&nacreView()); break;
      case MonitorOutput::kLegacyView: changed = out->useLegacyView(&legacyView()); break;
      default: throw CicSignal(3, K2C_WHERE, "Unknown look mode!");
    }
    if (changed) setBranchBypassed(branch, out->lut()->isBypassed());
  });
}

int Kova2CameraImageCore::setViewingGamma(int branch, double gamma) {
  return cicGuard(K2C_WHERE, [&] { applyViewingGamma(branch, gamma); });
}

int Kova2CameraImageCore::setViewingSaturation(int branch, double saturation) {
  return cicGuard(K2C_WHERE, [&] { applyViewingSaturation(branch, saturation); });
}

int Kova2CameraImageCore::getBuiltInDisplayCalibration(int evfType, const DisplayCalibration** out) {
  return cicGuard(K2C_WHERE, [&] { builtInDisplayCalibration(evfType, out); });
}

int Kova2CameraImageCore::setDisplayCalibration(const DisplayCalibration* record, int branch) {
  return cicGuard(K2C_WHERE, [&] { applyDisplayCalibration(record, branch); });
}

int Kova2CameraImageCore::readDisplayCalibration(const unsigned char* buffer, size_t size,
                                                 int expectedSize, int branch) {
  return cicGuard(K2C_WHERE, [&] {
    displayCalibration_->read(buffer, size, expectedSize);
    applyDisplayCalibration(displayCalibration_.get(), branch);
  });
}

const DisplayCalibration* Kova2CameraImageCore::getDisplayCalibration(int branch) {
  const DisplayCalibration* record = nullptr;
  cicGuard(K2C_WHERE, [&] { record = displayCalibrationOf(branch); });
  return record;
}

int Kova2CameraImageCore::setFalseColorMode(int mode) {
  return cicGuard(K2C_WHERE, [&] { applyFalseColorMode(mode); });
}

}  // namespace CameraImageCore
