#include "colorcore/cores/cicNoCamImageCore.h"

#include <cfloat>
#include <cmath>

#include "colorcore/scaler/cicFilterCalculator.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

#define NOCAM_WHERE CIC_WHERE("cicNoCamImageCore", __LINE__)

constexpr int kLookOnly = 3;
constexpr int kWithWhiteBalance = 2;
constexpr double kTintStep = 0.10000000149011612;  // 0.1 in single precision

Parameter row(int id, double value, double minValue, double maxValue, int group,
              bool readOnly = false) {
  return Parameter{id, value, value, minValue, maxValue, group, readOnly};
}

}  // namespace

NoCamImageCore::NoCamImageCore(int configurationCount, int pipelineType)
    : Kova2CameraImageCore(configurationCount, pipelineType, nacreParametersA()) {
  try {
    if (pipelineType == 1) throw CicSignal(3, NOCAM_WHERE, "No pipeline of type processCamera allowed!");
    if (!isInitialised()) return;
    buildNodes();
    buildParameters();
    build3DLutNodes();
    Kova2CameraImageCore::setExposureIndex(800.0);
    updateVideoNormalisation();
    updateColorLuts(kLookLutNode);
  } catch (const CicSignal& signal) {
    cicReportSignal(signal);
    cicReport(NOCAM_WHERE, "initialization of NoCamImageCore failed");
    setInitialised(false);
  } catch (...) {
    cicReport(NOCAM_WHERE, "initialization of NoCamImageCore failed");
    setInitialised(false);
  }
}

NoCamImageCore::~NoCamImageCore() = default;

void NoCamImageCore::buildParameters() {
  const bool white = getPipelineType() == kWithWhiteBalance;
  std::vector<Parameter> p;
  p.push_back(row(1001, 800, 50, 3200, Parameter::kSetting));
  if (white) {
    p.push_back(row(2001, 3200, 2000, 11000, Parameter::kInternal));
    p.push_back(row(2002, 3200, 2000, 11000, Parameter::kInternal, true));
    p.push_back(row(2003, 0, -16, 16, Parameter::kInternal));
    p.push_back(row(2004, 1, 0.43, 27, Parameter::kSetting));
    p.push_back(row(2005, 1, 0.43, 27, Parameter::kSetting));
  }
  p.push_back(row(7004, 1, 1, 8000, Parameter::kSetting));
  p.push_back(row(7005, 1, 1, 8000, Parameter::kSetting));
  p.push_back(row(7002, 0.5, 0, 1, Parameter::kSetting));
  p.push_back(row(7003, 0.5, 0, 1, Parameter::kSetting));
  for (int id : {3011, 3012, 3013}) p.push_back(row(id, 1, 0.5, 2, Parameter::kLook));
  for (int id : {3001, 3002, 3003}) p.push_back(row(id, 0, -0.5, 0.5, Parameter::kLook));
  for (int id : {3021, 3022, 3023}) p.push_back(row(id, 1, 0.5, 2, Parameter::kLook));
  p.push_back(row(3040, 1, 0, 2, Parameter::kLook));
  p.push_back(row(4002, 0.5, 0, 1, Parameter::kLook));
  p.push_back(row(4001, 0.5, 0, 1, Parameter::kLook));
  p.push_back(row(5040, 1, 0, 2, Parameter::kLook));
  p.push_back(row(5051, 1, 0.5, 2, Parameter::kLook));
  for (int id = 5061; id <= 5066; ++id) p.push_back(row(id, 1, 0, 2, Parameter::kLook));
  p.push_back(row(6001, 1, DBL_MIN, DBL_MAX, Parameter::kInternal, true));
  p.push_back(row(6002, 0, DBL_MIN, DBL_MAX, Parameter::kInternal, true));
  for (int id = 5067; id <= 5072; ++id) p.push_back(row(id, 1, 0.5, 2, Parameter::kLook));
  for (int id = 5073; id <= 5075; ++id) p.push_back(row(id, 0, -0.3, 0.3, Parameter::kLook));
  setParameters(std::move(p));
}

void NoCamImageCore::buildNodes() {
  const bool white = getPipelineType() == kWithWhiteBalance;
  std::vector<NodeInfo> nodes;
  if (white) {
    nodes.push_back({2, 0, NodeInfo::kRgbGain});
    nodes.push_back({3, 2, NodeInfo::kRgbMatrix});
    nodes.push_back({5, 3, NodeInfo::kLut});
  }
  nodes.push_back({kScalerNode, white ? 5 : 0, NodeInfo::kScaler});
  nodes.push_back({8, kScalerNode, NodeInfo::kRgbLut});
  nodes.push_back({9, 8, NodeInfo::kRgbMatrix});
  nodes.push_back({kLookLutNode, 9, NodeInfo::k3DLut});
  nodes.push_back({kNormalisationNode, kLookLutNode, NodeInfo::kRgbGainOffset});
  setNodes(std::move(nodes));
}

void NoCamImageCore::build3DLutNodes() {
  std::vector<NodeInfo> nodes;
  for (int id : {12, 13, kLookLutNode, 14, kUserLutNode}) nodes.push_back({id, 5, NodeInfo::k3DLut});
  set3DLutNodes(std::move(nodes));
}

void NoCamImageCore::buildModes() {}
void NoCamImageCore::onModeChanged(ModeInfo&) {}
void NoCamImageCore::splitNodeId(int&, int&) {}
void NoCamImageCore::loadDefaultDisplayCalibrations() {}

void NoCamImageCore::computeMatrix(int node, double m[9]) {
  if (node == 3) {
    updateParameter(2001);
    matrixForTemperature(findParameter(2001).value, m);
  } else if (node == 9) {
    const double* s = colorLuts().saturationMatrix();
    std::copy(s, s + 9, m);
  } else {
    throw CicSignal(4, NOCAM_WHERE, "Unknown matrix node");
  }
}

const LutFunc* NoCamImageCore::lutFunc(int node) {
  if (node == 5) return &colorLuts().nacre();
  if (node == kNormalisationNode) return &colorLuts().normalisation();
  throw CicSignal(4, NOCAM_WHERE, "Unknown lut node");
}

const LutFuncRgb* NoCamImageCore::rgbLutFunc(int node) {
  if (node == 8) return &colorLuts().cdlCurves();
  throw CicSignal(4, NOCAM_WHERE, "Unknown rgb lut node");
}

bool NoCamImageCore::setExposureIndex(double exposureIndex) {
  bool changed = Kova2CameraImageCore::setExposureIndex(exposureIndex);
  updateVideoNormalisation();
  return changed;
}

void NoCamImageCore::onParameterChanged(Parameter& p, double) {
  const int id = p.id;
  const double v = p.value;
  if (id == 1001) {
    setExposureIndex(v);
    markNodeChanged(5);
  } else if (id == 2001 || id == 2003) {
    setWhiteBalanceState(kBalanceGainsStale);
    markNodeChanged(2);
    markNodeChanged(3);
  } else if (id == 2004 || id == 2005) {
    setWhiteBalanceState(kBalanceTemperatureStale);
    markNodeChanged(2);
    markNodeChanged(3);
  } else if ((id >= 3001 && id <= 3003) || (id >= 3011 && id <= 3013) || (id >= 3021 && id <= 3023)) {
    colorLuts().setCdlParameter(id, v);
    markNodeChanged(8);
  } else if (id == 3040) {
    colorLuts().setCdlSaturation(v);
    markNodeChanged(9);
  } else if (id == 4001 || id == 4002) {
    colorLuts().setToneMap(findParameter(4001).value, findParameter(4002).value);
    markNodeChanged(kLookLutNode);
    updateVideoNormalisation();
  } else if (id >= 7002 && id <= 7005) {
    markNodeChanged(kScalerNode);
  } else {
    colorLuts().setVideoParameter(id, v);
    markNodeChanged(kLookLutNode);
    updateVideoNormalisation();
  }
}

void NoCamImageCore::updateParameter(int id) {
  if (id != 2001 && id != 2003 && id != 2004 && id != 2005) return;
  if (whiteBalanceState() == kBalanceGainsStale) {
    setTemperatureGains(findParameter(2001).value, findParameter(2003).value);
  } else if (whiteBalanceState() == kBalanceTemperatureStale) {
    balanceFromGains(findParameter(2004).value, findParameter(2005).value);
  }
  setWhiteBalanceState(kBalanceConsistent);
}

void NoCamImageCore::balanceFromGains(double gainR, double gainB) {
  double temperature = 0.0;
  double tint = 0.0;
  temperatureFromGains(gainR, gainB, temperature, tint);
  if (temperature == 0.0 || !inRange(temperature, 2000, 11000) || !inRange(tint, -16, 16)) {
    temperature = gainR > gainB ? 2000.0 : 11000.0;
    tint = clampValue(std::isnan(tint) ? 0.0 : tint, -16.0, 16.0);
    storeParameter(2002, 0.0);
    storeParameter(2003, tint);
    storeParameter(2001, temperature);
    return;
  }
  temperature = 10.0 * roundHalfAway(static_cast<float>(temperature / 10.0));
  tint = kTintStep * roundHalfAway(static_cast<float>(tint / kTintStep));
  storeParameter(2003, tint);
  setTemperatureGains(temperature, tint);
}

NoCamImageCore::ScalerRequest NoCamImageCore::scalerRequest(int node) {
  if (node != kScalerNode) throw CicSignal(4, NOCAM_WHERE, "Unknown scaler node");
  return {truncateToInt32(findParameter(7004).value), truncateToInt32(findParameter(7005).value),
          findParameter(7002).value, findParameter(7003).value};
}

void NoCamImageCore::checkPrecision(int precision) {
  if (precision != 12 && precision != 16) throw CicSignal(3, NOCAM_WHERE, "Illegal precision value!");
}

const FixedScalerFilter* NoCamImageCore::designScalerFilterFixedCentred(
    int node, int* centreOffset, int precision, int sensorId, int numberOfTaps,
    int maxPhaseNumber, bool isFixCenterPhase) {
  ScalerRequest r = scalerRequest(node);
  checkPrecision(precision);
  return filterCalculator().designFilterFixedCentred(
      nullptr, centreOffset, r.in, r.out, r.sharpening, r.frequency, 0.0, sensorId, numberOfTaps,
      static_cast<unsigned>(maxPhaseNumber), static_cast<unsigned>(precision), isFixCenterPhase);
}

const FloatingScalerFilter* NoCamImageCore::designScalerFilterCentred(
    int node, int* centreOffset, int sensorId, int numberOfTaps, int maxPhaseNumber,
    bool isFixCenterPhase) {
  ScalerRequest r = scalerRequest(node);
  return filterCalculator().designFilterCentred(nullptr, centreOffset, r.in, r.out, r.sharpening,
                                                r.frequency, 0.0, sensorId, numberOfTaps,
                                                static_cast<unsigned>(maxPhaseNumber), 0,
                                                isFixCenterPhase);
}

const FixedScalerFilter* NoCamImageCore::designScalerFilterFixed(int node, int precision,
                                                                 int sensorId, int numberOfTaps,
                                                                 int maxPhaseNumber,
                                                                 int scalerFormat) {
  ScalerRequest r = scalerRequest(node);
  checkPrecision(precision);
  return filterCalculator().designFilterFixed(nullptr, r.in, r.out, r.sharpening, r.frequency,
                                              0.0, sensorId, numberOfTaps,
                                              static_cast<unsigned>(maxPhaseNumber),
                                              static_cast<unsigned>(precision), scalerFormat);
}

const FloatingScalerFilter* NoCamImageCore::designScalerFilter(int node, int sensorId,
                                                               int numberOfTaps,
                                                               int maxPhaseNumber,
                                                               int scalerFormat) {
  ScalerRequest r = scalerRequest(node);
  return filterCalculator().designFilter(nullptr, r.in, r.out, r.sharpening, r.frequency, 0.0,
                                         sensorId, numberOfTaps,
                                         static_cast<unsigned>(maxPhaseNumber), 0, scalerFormat);
}

int NoCamImageCore::recommendedTaps(int node, int& taps) {
  return cicGuard(NOCAM_WHERE, [&] {
    ScalerRequest r = scalerRequest(node);
    taps = filterCalculator().recommendedTaps(r.in, r.out, r.frequency);
  });
}

int NoCamImageCore::frequencyRange(int node, unsigned maxPhaseNumber, double& minimum,
                                   double& maximum) {
  return cicGuard(NOCAM_WHERE, [&] {
    ScalerRequest r = scalerRequest(node);
    filterCalculator().frequencyRange(r.in, r.out, maxPhaseNumber, &minimum, &maximum);
  });
}

int NoCamImageCore::sharpnessRange(int node, double& minimum, double& maximum) {
  return cicGuard(NOCAM_WHERE, [&] {
    ScalerRequest r = scalerRequest(node);
    filterCalculator().sharpnessRange(r.in, r.out, &minimum, &maximum);
  });
}

// The look editor has no monitor: these slots have nothing to work on.
void NoCamImageCore::applyMonitorColorSpace(int, const ColorSpaceInfo*) {}
void NoCamImageCore::applyViewingGamma(int, double) {}
void NoCamImageCore::applyViewingSaturation(int, double) {}
void NoCamImageCore::builtInDisplayCalibration(int, const DisplayCalibration**) {}
void NoCamImageCore::applyDisplayCalibration(const DisplayCalibration*, int) {}
const DisplayCalibration* NoCamImageCore::displayCalibrationOf(int) { return nullptr; }
void NoCamImageCore::applyFalseColorMode(int) {}
MonitorOutput* NoCamImageCore::monitorOutput(int) { return nullptr; }
void NoCamImageCore::setBranchBypassed(int, bool) {}

}  // namespace CameraImageCore
