/*
 * Gives the camera operations their int-coded entry points and turns parameter changes into LUT
 * updates and node marks. A public call runs its work inside cicGuard and reaches a virtual slot,
 * which a concrete core fills or, for two scaler designs, this class does. A changed parameter
 * goes through reactToParameter, which hands the value to the colour LUT set or flags one side of
 * the white-balance pair as stale. The stale side is computed later, when updateParameter asks for
 * it. The monitor outputs, calibration record and filter designer exist only after a constructor
 * run that did not fail.
 */
#include "colorcore/cores/cicKova2CameraImageCore.h"

#include <algorithm>
#include <cmath>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/display/cicCalibratedDisplayLut.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/display/cicMonitorOutput.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/scaler/cicFilterCalculator.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/spaces/cicNacreView.h"
#include "colorcore/spaces/cicVestaLegacyView.h"

namespace CameraImageCore {

namespace {

#define K2C_WHERE CIC_WHERE("cicKova2CameraImageCore", __LINE__)

// Tints found from gains are stored as multiples of this widened value: three steps give about
// 0.3000000045, not 0.3, so an exact comparison with a decimal tint fails.
constexpr double kTintStep = 0.10000000149011612;  // 0.1 in single precision

// What the look table says a parameter does; kNone for the camera's own.
LookEffect effectOf(int id) {
  const LookParameterRow* row = LookParameterTable::find(id);
  return row != nullptr ? row->effect : LookEffect::kNone;
}

// Saturation is a CDL effect too but is left out here, because it feeds a matrix with its own node
// instead of the per-channel curves.
bool isCdlCurve(int id) {
  const LookEffect effect = effectOf(id);
  return effect == LookEffect::kCdlSlope || effect == LookEffect::kCdlOffset || effect == LookEffect::kCdlPower;
}

// The effect column cannot tell the tone map from other video values, so the row's video effect is
// tested.
bool isToneMap(int id) {
  const LookParameterRow* row = LookParameterTable::find(id);
  return row != nullptr && row->videoEffect == VideoEffect::kToneMap;
}

}  // namespace

// If the base constructor failed, nothing is built and every pointer stays null. The monitor
// outputs need the colour spaces and the grey function of the base, so they can only be made after
// it.
Kova2CameraImageCore::Kova2CameraImageCore(int configurationCount, int pipelineType,
                                           const NacreParameters& logParameters)
    : Kova2ImageCore(configurationCount, pipelineType, logParameters) {
  if (!isInitialised()) return;
  try {
    filterCalculator_ = std::make_unique<FilterCalculator>();
    const DisplayColorSpace* c0 = colorSpace(ColorSpaceIndex::kRec1886);
    calibratedDisplay_ = std::make_unique<CalibratedDisplayLut>(c0);
    // Only output 0 is built on the calibrated LUT, which it gets as a raw pointer. In the class
    // calibratedDisplay_ is declared before the outputs and is therefore destroyed after them;
    // keep that order.
    monitorOutputs_[0] = std::make_unique<MonitorOutput>(calibratedDisplay_.get());
    for (int i = 1; i < kMonitorOutputs; ++i) monitorOutputs_[i] = std::make_unique<MonitorOutput>(c0, c0);
    for (const auto& output : monitorOutputs_) output->lut()->setGreyFunction(greyFunction());
    displayCalibration_ = std::make_unique<DisplayCalibrationV3>();
  } catch (...) {
    // The exception ends here, so the object still exists, with whatever was built before the
    // failure. The cleared flag is how callers learn of it.
    cicReport(K2C_WHERE, "initialization of Kova2CameraImageCore failed");
    setInitialised(false);
  }
}

// Defaulted here and not in the header, because unique_ptr needs the complete member types to
// delete them and the header only declares them forward.
Kova2CameraImageCore::~Kova2CameraImageCore() = default;

// Null stands both for an index outside 0 to 3 and for an output the constructor did not get to
// build.
MonitorOutput* Kova2CameraImageCore::output(int index) const {
  return index >= 0 && index < kMonitorOutputs ? monitorOutputs_[index].get() : nullptr;
}

// The base goes first so that the bands are worked out from the log curve after the change. They
// are refreshed even when the base reports no change. The null test covers a core whose
// construction stopped early.
bool Kova2CameraImageCore::setExposureIndex(double exposureIndex) {
  bool changed = Kova2ImageCore::setExposureIndex(exposureIndex);
  for (const auto& output : monitorOutputs_) {
    if (output != nullptr) output->lut()->updateFalseColorBands(colorLuts().nacre());
  }
  return changed;
}

// The result is written only after the design has returned, so a call that throws leaves the
// caller's pointer as it was. A null out is accepted; the design still runs.
int Kova2CameraImageCore::getScalerFilter(int node, const FloatingScalerFilter** out,
                                          int sensorId, int numberOfTaps, int maxPhaseNumber,
                                          int scalerFormat) {
  return cicGuard(K2C_WHERE, [&] {
    findNode(node, NodeInfo::kScaler);
    auto* result = designScalerFilter(node, sensorId, numberOfTaps, maxPhaseNumber, scalerFormat);
    if (out != nullptr) *out = result;
  });
}

// The precision is not tested here but in the design slot, where the default implementation
// accepts 12 or 16.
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

// The centred designs have no default in this class: the slot is pure virtual and gets
// centreOffset exactly as the caller passed it.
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

// Turns the index into a colour space and then takes the same slot as setMonitorColorSpace, so
// both entry points behave alike once the index is known to be good.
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

// The branch is checked before the mode, and both failures raise signal 3 before the output is
// touched. Each look needs a different source: the target colour space, the log view or the legacy
// view.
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
    // The bypass state belongs to the LUT and may differ after a switch, so it is copied to the
    // branch. Without a change the branch keeps its state.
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

// The core has a single record for all branches, so each successful read replaces the previous
// contents. If the read throws, the branch is not reached and keeps what it had.
int Kova2CameraImageCore::readDisplayCalibration(const unsigned char* buffer, size_t size,
                                                 int expectedSize, int branch) {
  return cicGuard(K2C_WHERE, [&] {
    displayCalibration_->read(buffer, size, expectedSize);
    applyDisplayCalibration(displayCalibration_.get(), branch);
  });
}

// The code from the guard is dropped, so a failure shows only as null: the record is still unset
// when the slot throws.
const DisplayCalibration* Kova2CameraImageCore::getDisplayCalibration(int branch) {
  const DisplayCalibration* record = nullptr;
  cicGuard(K2C_WHERE, [&] { record = displayCalibrationOf(branch); });
  return record;
}

int Kova2CameraImageCore::setFalseColorMode(int mode) {
  return cicGuard(K2C_WHERE, [&] { applyFalseColorMode(mode); });
}

// On true all nine elements of m have been handed over for writing; on false m is untouched and
// the caller has to find the matrix elsewhere.
bool Kova2CameraImageCore::lookMatrix(int node, double m[9]) {
  if (node == NodeId::kCameraMatrix) {
    // After a gain change the stored temperature is out of date. It has to be brought in line with
    // the gains before the matrix is derived from it.
    updateParameter(ParameterId::kColorTemperature);
    matrixForTemperature(findParameter(ParameterId::kColorTemperature).value, m);
    return true;
  }
  if (node == NodeId::kCdlSaturation) {
    const double* s = colorLuts().saturationMatrix();
    std::copy(s, s + 9, m);
    return true;
  }
  return false;
}

// The order of the tests matters, because the last branch takes every id that no earlier one
// claimed. A new kind of parameter needs its own test above it.
void Kova2CameraImageCore::reactToParameter(Parameter& p) {
  const int id = p.id;
  const double v = p.value;
  if (id == ParameterId::kExposureIndex) {
    setExposureIndex(v);
    markNodeChanged(NodeId::kLogEncoding);
  } else if (id == ParameterId::kColorTemperature || id == ParameterId::kTint) {
    // Nothing is computed yet. The state holds one value, so the side changed last decides which
    // way the next updateParameter converts.
    setWhiteBalanceState(kBalanceGainsStale);
    markNodeChanged(NodeId::kWhiteBalanceGains);
    markNodeChanged(NodeId::kCameraMatrix);
  } else if (id == ParameterId::kGainRed || id == ParameterId::kGainBlue) {
    setWhiteBalanceState(kBalanceTemperatureStale);
    markNodeChanged(NodeId::kWhiteBalanceGains);
    markNodeChanged(NodeId::kCameraMatrix);
  } else if (isCdlCurve(id)) {
    colorLuts().setCdlParameter(id, v);
    markNodeChanged(NodeId::kCdlPreLuts);
  } else if (effectOf(id) == LookEffect::kCdlSaturation) {
    colorLuts().setCdlSaturation(v);
    markNodeChanged(NodeId::kCdlSaturation);
  } else if (isToneMap(id)) {
    // setToneMap takes both values together, so they are read back from the parameters and v is
    // not used. The new value must therefore be stored before this method runs.
    colorLuts().setToneMap(findParameter(ParameterId::kBlackGamma).value,
                           findParameter(ParameterId::kKnee).value);
    markNodeChanged(NodeId::kLookLut);
    updateVideoNormalisation();
  } else if (id >= ParameterId::kScalerSharpness && id <= ParameterId::kScalerOutputSize) {
    // The range test relies on the scaler ids being contiguous: an unrelated id placed between the
    // sharpness and the output size would end up here.
    markNodeChanged(NodeId::kScaler);
  } else {
    // An id that is no video value either makes this call throw signal 4, before any node is
    // marked.
    colorLuts().setVideoParameter(id, v);
    markNodeChanged(NodeId::kLookLut);
    updateVideoNormalisation();
  }
}

// Converts lazily: several changes to one side cost a single conversion. Ids outside the
// white-balance group return at once and leave the state alone.
void Kova2CameraImageCore::updateParameter(int id) {
  if (id != ParameterId::kColorTemperature && id != ParameterId::kTint &&
      id != ParameterId::kGainRed && id != ParameterId::kGainBlue) {
    return;
  }
  if (whiteBalanceState() == kBalanceGainsStale) {
    setTemperatureGains(findParameter(ParameterId::kColorTemperature).value,
                        findParameter(ParameterId::kTint).value);
  } else if (whiteBalanceState() == kBalanceTemperatureStale) {
    balanceFromGains(findParameter(ParameterId::kGainRed).value,
                     findParameter(ParameterId::kGainBlue).value);
  }
  // Set last, after the conversion. When the pair was already consistent, this changes nothing.
  setWhiteBalanceState(kBalanceConsistent);
}

// Finds temperature and tint for a pair of gains. A usable result is rounded and passed on through
// setTemperatureGains; an unusable one is replaced by an end of the range, and then
// setTemperatureGains is not called.
void Kova2CameraImageCore::balanceFromGains(double gainR, double gainB) {
  double temperature = 0.0;
  double tint = 0.0;
  temperatureFromGains(gainR, gainB, temperature, tint);
  // A temperature of exactly 0 counts as not found, and so does a pair outside 2000 to 11000 or a
  // tint beyond 16 either way.
  if (temperature == 0.0 || !inRange(temperature, 2000, 11000) || !inRange(tint, -16, 16)) {
    // More red gain than blue means 2000: gains of 1.2 and 2.5 give 11000, and so do equal gains.
    temperature = gainR > gainB ? 2000.0 : 11000.0;
    // The NaN test comes before the clamp, since NaN has no order and could not be brought into
    // the range by comparisons.
    tint = clampValue(std::isnan(tint) ? 0.0 : tint, -16.0, 16.0);
    storeParameter(ParameterId::kFoundColorTemperature, 0.0);
    storeParameter(ParameterId::kTint, tint);
    storeParameter(ParameterId::kColorTemperature, temperature);
    return;
  }
  // Rounds to steps of ten: 5603 becomes 560.3, then 560, then 5600. The cast to float comes
  // before the rounding, so a near half is decided in single precision.
  temperature = 10.0 * roundHalfAway(static_cast<float>(temperature / 10.0));
  // A tint of 0.26 is about 2.6 steps, rounds to 3 and is stored as about 0.3.
  tint = kTintStep * roundHalfAway(static_cast<float>(tint / kTintStep));
  storeParameter(ParameterId::kTint, tint);
  setTemperatureGains(temperature, tint);
}

// Collects the scaler parameters for the designs. The sizes are stored as doubles and cut towards
// zero, so 1919.9 becomes 1919.
Kova2CameraImageCore::ScalerRequest Kova2CameraImageCore::scalerRequest(int node) {
  if (node != NodeId::kScaler) throw CicSignal(4, K2C_WHERE, "Unknown scaler node");
  return {truncateToInt32(findParameter(ParameterId::kScalerInputSize).value),
          truncateToInt32(findParameter(ParameterId::kScalerOutputSize).value),
          findParameter(ParameterId::kScalerSharpness).value,
          findParameter(ParameterId::kScalerFrequency).value};
}

void Kova2CameraImageCore::checkPrecision(int precision) {
  if (precision != 12 && precision != 16) throw CicSignal(3, K2C_WHERE, "Illegal precision value!");
}

// The node is checked before the precision, so a call with both wrong raises signal 4, not 3.
const FixedScalerFilter* Kova2CameraImageCore::designScalerFilterFixed(int node, int precision,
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

// Takes the same request as the fixed design but checks no precision, and passes 0 in the argument
// where the fixed one passes its bit count.
const FloatingScalerFilter* Kova2CameraImageCore::designScalerFilter(int node, int sensorId,
                                                               int numberOfTaps,
                                                               int maxPhaseNumber,
                                                               int scalerFormat) {
  ScalerRequest r = scalerRequest(node);
  return filterCalculator().designFilter(nullptr, r.in, r.out, r.sharpening, r.frequency, 0.0,
                                         sensorId, numberOfTaps,
                                         static_cast<unsigned>(maxPhaseNumber), 0, scalerFormat);
}

}  // namespace CameraImageCore
