/*
 * Sets up the look pipeline for editing without a camera and answers the base class's questions
 * about it. The constructor builds the node, parameter and 3D LUT tables, then sets the exposure
 * index and derives the normalisation and look LUT from it. Afterwards the base asks for a node's
 * matrix, curve or scaler filter through the overrides, which draw on the shared colour LUT set
 * and filter calculator and signal an error for a node they do not serve. Mode and monitor hooks
 * are empty.
 */
#include "colorcore/cores/cicNoCamImageCore.h"

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/cores/cicSharedParameterRows.h"
#include "colorcore/scaler/cicFilterCalculator.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

#define NOCAM_WHERE CIC_WHERE("cicNoCamImageCore", __LINE__)

constexpr int kWithWhiteBalance = 2;

}  // namespace

// No exception from the body reaches the caller: a refused pipeline type or a failed build is
// reported and leaves the object constructed but marked uninitialised, so its state has to be
// checked before use. The base constructor has already run by the time type 1 is refused.
NoCamImageCore::NoCamImageCore(int configurationCount, int pipelineType)
    : Kova2CameraImageCore(configurationCount, pipelineType, nacreParametersA()) {
  try {
    if (pipelineType == 1) throw CicSignal(3, NOCAM_WHERE, "No pipeline of type processCamera allowed!");
    if (!isInitialised()) return;
    // Virtual calls made during construction stop at this class, so a further derived class could
    // not supply its own tables through these overrides.
    buildNodes();
    buildParameters();
    build3DLutNodes();
    // The qualified call runs the base step alone; the normalisation follows explicitly, as in
    // this class's override. 800 equals the default in the exposure index row, so table and state
    // start out in agreement.
    Kova2CameraImageCore::setExposureIndex(800.0);
    updateVideoNormalisation();
    updateColorLuts(NodeId::kLookLut);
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

// Rows are appended in table order: exposure index, white balance for type 2 only, scaler, then
// the look rows. The white balance condition is the same one buildNodes uses, so its parameters
// exist exactly when its nodes do.
void NoCamImageCore::buildParameters() {
  const bool white = getPipelineType() == kWithWhiteBalance;
  std::vector<Parameter> p;
  p.push_back(parameterRow(ParameterId::kExposureIndex, 800, 50, 3200, Parameter::kSetting));
  if (white) {
    appendWhiteBalanceRows(p);
  }
  appendScalerRows(p);
  appendLookParameterRows(p);
  setParameters(std::move(p));
}

// Each entry names its own id, then the id of the node feeding it, with 0 for the head of the
// chain. In type 2 the scaler is fed by the log encoding; in type 3 it is the head itself.
void NoCamImageCore::buildNodes() {
  const bool white = getPipelineType() == kWithWhiteBalance;
  std::vector<NodeInfo> nodes;
  if (white) {
    nodes.push_back({NodeId::kWhiteBalanceGains, 0, NodeInfo::kRgbGain});
    nodes.push_back({NodeId::kCameraMatrix, NodeId::kWhiteBalanceGains, NodeInfo::kRgbMatrix});
    nodes.push_back({NodeId::kLogEncoding, NodeId::kCameraMatrix, NodeInfo::kLut});
  }
  nodes.push_back({NodeId::kScaler, white ? NodeId::kLogEncoding : 0, NodeInfo::kScaler});
  nodes.push_back({NodeId::kCdlPreLuts, NodeId::kScaler, NodeInfo::kRgbLut});
  nodes.push_back({NodeId::kCdlSaturation, NodeId::kCdlPreLuts, NodeInfo::kRgbMatrix});
  nodes.push_back({NodeId::kLookLut, NodeId::kCdlSaturation, NodeInfo::k3DLut});
  nodes.push_back({NodeId::kNormalisation, NodeId::kLookLut, NodeInfo::kRgbGainOffset});
  setNodes(std::move(nodes));
}

void NoCamImageCore::build3DLutNodes() {
  std::vector<NodeInfo> nodes;
  for (int id : {NodeId::kLookLutRec709, NodeId::kFullLookLutRec709, NodeId::kLookLut,
                 NodeId::kFullLookLut, NodeId::kUserLut}) {
    nodes.push_back({id, NodeId::kLogEncoding, NodeInfo::k3DLut});
  }
  set3DLutNodes(std::move(nodes));
}

// No modes are registered, and splitNodeId leaves both references as the caller set them, so a
// node id is used whole, without a branch part.
void NoCamImageCore::buildModes() {}
void NoCamImageCore::onModeChanged(ModeInfo&) {}
void NoCamImageCore::splitNodeId(int&, int&) {}
void NoCamImageCore::loadDefaultDisplayCalibrations() {}

// lookMatrix fills m and returns true for the nodes it knows; a false return becomes signal 4
// here, so a caller never goes on with an unfilled matrix.
void NoCamImageCore::computeMatrix(int node, double m[9]) {
  if (!lookMatrix(node, m)) throw CicSignal(4, NOCAM_WHERE, "Unknown matrix node");
}

// Returns the address of a curve held by the colour LUT set, not a copy: the caller must not
// delete it, and it is no longer valid once that set is gone.
const LutFunc* NoCamImageCore::lutFunc(int node) {
  if (node == NodeId::kLogEncoding) return &colorLuts().nacre();
  if (node == NodeId::kNormalisation) return &colorLuts().normalisation();
  throw CicSignal(4, NOCAM_WHERE, "Unknown lut node");
}

const LutFuncRgb* NoCamImageCore::rgbLutFunc(int node) {
  if (node == NodeId::kCdlPreLuts) return &colorLuts().cdlCurves();
  throw CicSignal(4, NOCAM_WHERE, "Unknown rgb lut node");
}

// The normalisation is recomputed even when the base reports no change; the return value still
// tells only whether the exposure index changed.
bool NoCamImageCore::setExposureIndex(double exposureIndex) {
  bool changed = Kova2CameraImageCore::setExposureIndex(exposureIndex);
  updateVideoNormalisation();
  return changed;
}

void NoCamImageCore::onParameterChanged(Parameter& p, double) { reactToParameter(p); }

// Sizes, sharpening and frequency come from the node's current scaler request, not from the
// caller. The precision is checked before any design work starts and before its cast to unsigned.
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

// The lambda may throw, since the guard supplies the returned code. taps is assigned only after
// both calls succeed, so a throw leaves the caller's value as it was.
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
// Leaves the out pointer untouched, so a caller has to initialise it before the call.
void NoCamImageCore::builtInDisplayCalibration(int, const DisplayCalibration**) {}
void NoCamImageCore::applyDisplayCalibration(const DisplayCalibration*, int) {}
// Null is the regular answer here, as it is for monitorOutput, so callers must test the pointer
// before using it.
const DisplayCalibration* NoCamImageCore::displayCalibrationOf(int) { return nullptr; }
void NoCamImageCore::applyFalseColorMode(int) {}
MonitorOutput* NoCamImageCore::monitorOutput(int) { return nullptr; }
void NoCamImageCore::setBranchBypassed(int, bool) {}

}  // namespace CameraImageCore
