/*
 * Builds the node graph of a camera body and supplies the matrices, curves and LUTs behind its
 * nodes. The main chain runs from the camera nodes through the look to the normalisation and then
 * splits into five output branches, each backed by a MonitorOutput and its display LUT. A node id
 * carries its branch in the high bits, so a lookup finds the branch's LUT first and then checks
 * the offset 0, 1 or 2 within the branch. Changes of parameters, modes or colour space end in
 * nodes being marked as changed or bypassed.
 */
#include "colorcore/cores/cicTarvoImageCore.h"

#include <exception>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/cores/cicSharedParameterRows.h"
#include "colorcore/cores/cicCoreLayout.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/curves/cicInverseLutFunc.h"
#include "colorcore/curves/cicLutComposite.h"
#include "colorcore/curves/cicQMapper.h"
#include "colorcore/display/cicBuiltInDisplayCalibrations.h"
#include "colorcore/display/cicCalibratedDisplayLut.h"
#include "colorcore/display/cicMonitorOutput.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace CameraImageCore {

namespace {

// A macro, not a function, so that __LINE__ gives the line of the throw or report.
#define TARVO_WHERE CIC_WHERE("srcPrivate/cicTarvoImageCore", __LINE__)

}  // namespace

// Does not let an exception out: a failure is reported and leaves the object marked as not
// initialised. The second viewfinder's LUT must exist before the grey function, false colour bands
// and calibrations are set, since those steps use it.
TarvoImageCore::TarvoImageCore(int configurationCount, int pipelineType)
    : Kova2CameraImageCore(configurationCount, pipelineType, nacreParametersB()) {
  if (!isInitialised()) return;
  try {
    buildNodes();
    buildParameters();
    buildModes();
    build3DLutNodes();
    secondViewfinderLut_ = std::make_unique<CalibratedDisplayLut>(colorSpace(ColorSpaceIndex::kRec1886));
    secondViewfinder_ = std::make_unique<MonitorOutput>(secondViewfinderLut_.get());
    secondViewfinderLut_->setGreyFunction(greyFunction());
    // The base's version is called by name; the two extra steps of this class's override follow as
    // separate lines.
    Kova2CameraImageCore::setExposureIndex(800.0);
    secondViewfinderLut_->updateFalseColorBands(colorLuts().nacre());
    updateVideoNormalisation();
    loadDefaultDisplayCalibrations();
    // The monitor branches start with all three nodes bypassed; the viewfinders are not touched
    // here.
    for (int branch : {kMonitor1, kMonitor2, kMonitor3}) {
      for (int k = 0; k < 3; ++k) setNodeBypassed(branch + k, true);
    }
    // With a quantiser in front of the log encoding, the log curve has to be combined with the
    // quantiser's inverse. The inverse and the composite hold plain pointers to the other curves.
    // Moving the unique_ptrs leaves the objects where they are, so those pointers stay valid after
    // the hand-over.
    if (pipelineType == 1) {
      auto quantiser = std::make_unique<QMapper>();
      auto inverse = std::make_unique<InverseLutFunc>(quantiser.get());
      auto encoding = std::make_unique<LutComposite>(&colorLuts().nacre(), inverse.get());
      colorLuts().setLogEncodingFunctions(std::move(quantiser), std::move(inverse), std::move(encoding));
    }
  } catch (const CicSignal& signal) {
    cicReportSignal(signal);
    cicReport(TARVO_WHERE, "initialization of TarvoImageCore failed");
    setInitialised(false);
  } catch (...) {
    cicReport(TARVO_WHERE, "initialization of TarvoImageCore failed");
    setInitialised(false);
  }
}

// Defined here because the header only forward-declares CalibratedDisplayLut, and unique_ptr needs
// the complete type to delete it.
TarvoImageCore::~TarvoImageCore() = default;

bool TarvoImageCore::isMonitor(int branch) {
  return branch == kMonitor1 || branch == kMonitor2 || branch == kMonitor3;
}

// Expects bare branch bits: 0x4000000 gives output 1, but 0x4000001, a node within that branch,
// gives null. Callers holding a node id go through branchLut, which masks it first. The base's
// outputs serve four branches, and the second viewfinder has its own object.
MonitorOutput* TarvoImageCore::outputOf(int branch) const {
  switch (branch) {
    case kViewfinder1: return output(0);
    case kViewfinder2: return secondViewfinder_.get();
    case kMonitor1: return output(1);
    case kMonitor2: return output(2);
    case kMonitor3: return output(3);
    default: return nullptr;
  }
}

DisplayLut* TarvoImageCore::branchLut(int id) const {
  MonitorOutput* out = outputOf(id & kBranchMask);
  return out != nullptr ? out->lut() : nullptr;
}

// The static_cast is not checked at run time, so output 0 must keep holding a
// CalibratedDisplayLut.
CalibratedDisplayLut* TarvoImageCore::viewfinderLut(int branch) const {
  if (branch == kViewfinder2) return secondViewfinderLut_.get();
  // The first viewfinder is the base's calibrated monitor output 0.
  if (branch == kViewfinder1) return static_cast<CalibratedDisplayLut*>(output(0)->lut());
  return nullptr;
}

// The look pipeline has no camera nodes in front, so it gets no white balance rows.
void TarvoImageCore::buildParameters() {
  std::vector<Parameter> p;
  p.push_back(parameterRow(ParameterId::kExposureIndex, 800, 160, 3200, Parameter::kSetting));
  if (getPipelineType() != kLookPipeline) {
    appendWhiteBalanceRows(p);
  }
  appendScalerRows(p);
  appendLookParameterRows(p);
  p.push_back(parameterRow(kLuminanceLevel, 0, 0, 3, Parameter::kSetting));
  setParameters(std::move(p));
}

// Each node names its parent, which is how the chain is formed. In the look pipeline the scaler is
// the first node, with parent 0. Otherwise it follows the log encoding, which has the quantiser in
// front of it for type 1 only.
void TarvoImageCore::buildNodes() {
  const int type = getPipelineType();
  std::vector<NodeInfo> nodes;
  if (type != kLookPipeline) {
    nodes.push_back({NodeId::kWhiteBalanceGains, 0, NodeInfo::kRgbGain});
    nodes.push_back({NodeId::kCameraMatrix, NodeId::kWhiteBalanceGains, NodeInfo::kRgbMatrix});
    if (type == 1) {
      nodes.push_back({kQuantiserNode, NodeId::kCameraMatrix, NodeInfo::kLut});
      nodes.push_back({NodeId::kLogEncoding, kQuantiserNode, NodeInfo::kLut});
    } else {
      nodes.push_back({NodeId::kLogEncoding, NodeId::kCameraMatrix, NodeInfo::kLut});
    }
  }
  nodes.push_back({NodeId::kScaler, type == kLookPipeline ? 0 : NodeId::kLogEncoding, NodeInfo::kScaler});
  nodes.push_back({NodeId::kCdlPreLuts, NodeId::kScaler, NodeInfo::kRgbLut});
  nodes.push_back({NodeId::kCdlSaturation, NodeId::kCdlPreLuts, NodeInfo::kRgbMatrix});
  nodes.push_back({NodeId::kLookLut, NodeId::kCdlSaturation, NodeInfo::k3DLut});
  nodes.push_back({NodeId::kNormalisation, NodeId::kLookLut, NodeInfo::kRgbGainOffset});
  // Lays out a branch as offsets 0, 1 and 2, for example 0x4000000, 0x4000001 and 0x4000002 for
  // the first monitor. lutFunc, computeMatrix and rgbLutFunc rely on exactly these offsets.
  auto addBranch = [&nodes](int branch, int parent) {
    nodes.push_back({branch, parent, NodeInfo::kLut});
    nodes.push_back({branch + 1, branch, NodeInfo::kRgbMatrix});
    nodes.push_back({branch + 2, branch + 1, NodeInfo::kRgbLut});
  };
  for (int branch : {kMonitor1, kMonitor2, kMonitor3}) addBranch(branch, NodeId::kNormalisation);
  constexpr int kViewfinderScaler = 7;
  // The viewfinders share a second scaler, while the monitors take the normalised picture
  // directly.
  nodes.push_back({kViewfinderScaler, NodeId::kNormalisation, NodeInfo::kScaler});
  for (int branch : {kViewfinder1, kViewfinder2}) addBranch(branch, kViewfinderScaler);
  setNodes(std::move(nodes));
}

// These nodes form a list of their own, all fed by the log encoding. The look LUT is therefore in
// both lists: here with the log encoding as parent, in buildNodes with the CDL saturation.
void TarvoImageCore::build3DLutNodes() {
  std::vector<NodeInfo> nodes;
  for (int id : {NodeId::kLookLutRec709, NodeId::kFullLookLutRec709, NodeId::kLookLut,
                 NodeId::kFullLookLut, NodeId::kUserLut}) {
    nodes.push_back({id, NodeId::kLogEncoding, NodeInfo::k3DLut});
  }
  set3DLutNodes(std::move(nodes));
}

void TarvoImageCore::buildModes() {
  std::vector<ModeInfo> modes;
  for (int branch : kBranches) modes.push_back({branch + kFalseColorMode, false});
  setModes(std::move(modes));
}

// The branch has to be taken before the id is overwritten: 0x4000002 becomes branch 0x4000000 and
// id 2.
void TarvoImageCore::splitNodeId(int& id, int& branch) {
  branch = id & kBranchMask;
  id &= ~kBranchMask;
}

// The look's own matrices get the first try through lookMatrix. What remains must be offset 1 of a
// branch, or code 4 is raised.
void TarvoImageCore::computeMatrix(int node, double m[9]) {
  if (lookMatrix(node, m)) return;
  const int branch = node & kBranchMask;
  DisplayLut* lut = branchLut(node);
  if (lut == nullptr || node != branch + 1) throw CicSignal(4, TARVO_WHERE, "Unknown matrix node");
  lut->matrix(m);
}

// Main chain nodes are tested first, since branchLut returns null for them. On a branch only
// offset 0 has a 1D curve, so the id must equal its own branch bits.
const LutFunc* TarvoImageCore::lutFunc(int node) {
  if (node == kQuantiserNode && colorLuts().quantiser() != nullptr) return colorLuts().quantiser();
  if (node == NodeId::kLogEncoding) return colorLuts().nodeFunction();
  if (node == NodeId::kNormalisation) return &colorLuts().normalisation();
  DisplayLut* lut = branchLut(node);
  if (lut == nullptr || node != (node & kBranchMask)) throw CicSignal(4, TARVO_WHERE, "Unknown lut node");
  return lut->lutFunc();
}

void TarvoImageCore::sampleLut16(int node, const LutFunc* f, int size, uint16_t* out, int maxValue) {
  // The branches' output curves are sampled as their tables are stepped.
  if (branchLut(node) != nullptr) {
    f->sample16Stepped(size, out, maxValue);
  } else {
    Kova2CameraImageCore::sampleLut16(node, f, size, out, maxValue);
  }
}

const LutFuncRgb* TarvoImageCore::rgbLutFunc(int node) {
  if (node == NodeId::kCdlPreLuts) return &colorLuts().cdlCurves();
  const int branch = node & kBranchMask;
  DisplayLut* lut = branchLut(node);
  if (lut == nullptr || node != branch + 2) throw CicSignal(4, TARVO_WHERE, "Unknown rgb lut node");
  return lut->rgbLutFunc();
}

// The camera-only test uses id ranges, so a new parameter numbered inside one of them would also
// skip the look update at the end.
void TarvoImageCore::onParameterChanged(Parameter& p, double) {
  const int id = p.id;
  const bool cameraOnly = (id >= ParameterId::kColorTemperature && id <= ParameterId::kGainBlue) ||
                          (id >= ParameterId::kScalerSharpness && id <= ParameterId::kScalerOutputSize);
  // The luminance level belongs to the first viewfinder alone and affects its matrix and RGB LUT;
  // its 1D LUT node is not marked.
  if (id == kLuminanceLevel) {
    viewfinderLut(kViewfinder1)->setLuminanceLevel(truncateToInt32(p.value));
    markNodeChanged(kViewfinder1 + 2);
    markNodeChanged(kViewfinder1 + 1);
  } else {
    reactToParameter(p);
  }
  // The bare branch id is the 1D LUT node of that branch.
  if (id == ParameterId::kExposureIndex) {
    for (int branch : kBranches) markNodeChanged(branch);
  }
  if (!cameraOnly) updateColorLuts(NodeId::kLookLut);
}

// setFalseColor returns whether the branch is to be bypassed afterwards, and all three nodes
// follow that answer.
void TarvoImageCore::onModeChanged(ModeInfo& m) {
  const int branch = m.id & kBranchMask;
  DisplayLut* lut = branchLut(m.id);
  if (lut == nullptr || m.id != branch + kFalseColorMode) throw CicSignal(4, TARVO_WHERE, "Unknown mode");
  const bool bypassed = lut->setFalseColor(m.on);
  for (int k = 0; k < 3; ++k) setNodeBypassed(branch + k, bypassed);
}

// The base goes first, then each output learns the new source space. Only after that is its bypass
// state read, because the new source may alter it.
void TarvoImageCore::onTargetColorSpaceChanged() {
  Kova2CameraImageCore::onTargetColorSpaceChanged();
  for (int branch : kBranches) {
    MonitorOutput* out = outputOf(branch);
    if (out == nullptr) continue;
    out->setSourceInVideoMode(targetColorSpace());
    const bool bypassed = out->lut()->isBypassed();
    // A viewfinder's output curves stay: they are its calibration.
    const int nodes = isMonitor(branch) ? 3 : 2;
    for (int k = 0; k < nodes; ++k) setNodeBypassed(branch + k, bypassed);
  }
}

void TarvoImageCore::updateAllFalseColorBands() {
  for (int branch : {kViewfinder1, kViewfinder2, kMonitor1, kMonitor2, kMonitor3}) {
    outputOf(branch)->lut()->updateFalseColorBands(colorLuts().nacre());
  }
}

// The bands and the normalisation are refreshed even when the base reports no change. The null
// test covers an object whose constructor returned early, before the second viewfinder's LUT was
// made.
bool TarvoImageCore::setExposureIndex(double exposureIndex) {
  const bool changed = Kova2CameraImageCore::setExposureIndex(exposureIndex);
  if (secondViewfinderLut_ != nullptr) secondViewfinderLut_->updateFalseColorBands(colorLuts().nacre());
  updateVideoNormalisation();
  return changed;
}

// The grey signal goes into the colour LUTs first, because the false colour bands and the
// normalisation are then recomputed from them.
int TarvoImageCore::selectGraySignal(bool alternative) {
  return cicGuard(TARVO_WHERE, [&] {
    graySignal_ = alternative ? kAlternativeGraySignal : kGraySignal;
    colorLuts().setGraySignal(graySignal_);
    updateAllFalseColorBands();
    updateVideoNormalisation();
    markNodeChanged(NodeId::kLogEncoding);
  });
}

// Needs the second viewfinder's LUT, so the constructor calls it only after creating that.
void TarvoImageCore::loadDefaultDisplayCalibrations() {
  secondViewfinderLut_->setCalibration(BuiltInDisplayCalibrations::forEvfType(3));
  CalibratedDisplayLut* first = viewfinderLut(kViewfinder1);
  first->setCalibration(BuiltInDisplayCalibrations::forEvfType(2));
  first->setCalibration(BuiltInDisplayCalibrations::forEvfType(7));
}

// A branch showing false colour has its RGB LUT node marked as well, so that it is fetched again
// after the colour LUTs change.
const LutFunc* TarvoImageCore::updateColorLuts(int node) {
  const LutFunc* grey = Kova2CameraImageCore::updateColorLuts(node);
  for (int branch : kBranches) {
    bool on = false;
    getMode(branch + kFalseColorMode, on);
    if (on) markNodeChanged(branch + 2);
  }
  return grey;
}

// Refuses whatever the arguments, so the caller gets code 18 and no filter.
const FixedScalerFilter* TarvoImageCore::designScalerFilterFixedCentred(int, int*, int, int, int, int, bool) {
  throw CicSignal(18, TARVO_WHERE, "Not available for this image core yet");
}

const FloatingScalerFilter* TarvoImageCore::designScalerFilterCentred(int, int*, int, int, int, bool) {
  throw CicSignal(18, TARVO_WHERE, "Not available for this image core yet");
}

// An unknown branch fails in monitorOutput and a viewfinder fails in the test after it, both with
// code 3. The bypass flags are touched only when setColorSpace returns true.
void TarvoImageCore::applyMonitorColorSpace(int branch, const ColorSpaceInfo* colorSpace) {
  MonitorOutput* out = monitorOutput(branch);
  if (!isMonitor(branch)) throw CicSignal(3, TARVO_WHERE, "Illegal operation!");
  if (out->setColorSpace(colorSpace)) setBranchBypassed(branch, out->lut()->isBypassed());
}

// Only the first viewfinder has a viewing gamma. The bypass state is read after the change, since
// the gamma can decide it.
void TarvoImageCore::applyViewingGamma(int branch, double gamma) {
  MonitorOutput* out = monitorOutput(branch);
  if (branch != kViewfinder1) throw CicSignal(3, TARVO_WHERE, "Illegal operation!");
  out->setViewingGamma(gamma);
  setBranchBypassed(kViewfinder1, out->lut()->isBypassed());
}

void TarvoImageCore::applyViewingSaturation(int branch, double saturation) {
  MonitorOutput* out = monitorOutput(branch);
  if (branch != kViewfinder1) throw CicSignal(3, TARVO_WHERE, "Illegal operation!");
  out->setViewingSaturation(saturation);
  setBranchBypassed(kViewfinder1, out->lut()->isBypassed());
}

// With a null out the call only checks that the type is known.
void TarvoImageCore::builtInDisplayCalibration(int evfType, const DisplayCalibration** out) {
  const DisplayCalibration* record = BuiltInDisplayCalibrations::forEvfType(evfType);
  if (record == nullptr) throw CicSignal(4, TARVO_WHERE, "Unknown evf type");
  if (out != nullptr) *out = record;
}

// Monitors and unknown branches both give code 3 and differ only in the message.
void TarvoImageCore::applyDisplayCalibration(const DisplayCalibration* record, int branch) {
  if (isMonitor(branch)) throw CicSignal(3, TARVO_WHERE, "No calibration for monitor branch!");
  CalibratedDisplayLut* lut = viewfinderLut(branch);
  if (lut == nullptr) throw CicSignal(3, TARVO_WHERE, "Unknown branch!");
  lut->setCalibration(record);
  setBranchBypassed(branch, lut->isBypassed());
}

const DisplayCalibration* TarvoImageCore::displayCalibrationOf(int branch) {
  if (isMonitor(branch)) throw CicSignal(3, TARVO_WHERE, "No calibration for monitor branch!");
  CalibratedDisplayLut* lut = viewfinderLut(branch);
  if (lut == nullptr) throw CicSignal(3, TARVO_WHERE, "Unknown branch!");
  return lut->calibration();
}

// Sets the mode on all five branches at once, whereas onModeChanged switches false colour for a
// single branch.
void TarvoImageCore::applyFalseColorMode(int mode) {
  for (int branch : kBranches) {
    const bool bypassed = outputOf(branch)->lut()->setFalseColorMode(mode);
    for (int k = 0; k < 3; ++k) setNodeBypassed(branch + k, bypassed);
  }
}

// Accepts viewfinder branches as well as monitors and does not return null, so callers use the
// result directly and narrow the branch themselves.
MonitorOutput* TarvoImageCore::monitorOutput(int branch) {
  MonitorOutput* out = outputOf(branch);
  if (out == nullptr) throw CicSignal(3, TARVO_WHERE, "Unknown monitor!");
  return out;
}

// The check refuses an id with a node offset, such as 0x4000001, for which branch + k would reach
// the wrong nodes.
void TarvoImageCore::setBranchBypassed(int branch, bool bypassed) {
  if (outputOf(branch) == nullptr) throw CicSignal(3, TARVO_WHERE, "Unknown monitor!");
  for (int k = 0; k < 3; ++k) setNodeBypassed(branch + k, bypassed);
}

}  // namespace CameraImageCore
