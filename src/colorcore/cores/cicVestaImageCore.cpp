/*
 * Runs an image core whose look is computed by VestaProcessBranch objects, three for pipeline type
 * 1 and one otherwise. Node, parameter and mode ids carry the branch in their high bits; branchOf
 * turns these into an index and leaves the plain number for the caller to test. Look parameters
 * and modes are pushed into the branch at once and its nodes marked, while curves and matrices are
 * fetched on request. White balance works differently: a change only records which side is stale,
 * and updateParameter converts between gains and temperature later.
 */
#include "colorcore/cores/cicVestaImageCore.h"

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicCoreLayout.h"
#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicVestaProcessBranch.h"
#include "colorcore/curves/cicInverseLutFunc.h"
#include "colorcore/curves/cicLutComposite.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "colorcore/curves/cicQMapper.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

#define VESTA_WHERE CIC_WHERE("cicVestaImageCore", __LINE__)

// Moves the branch bits down to an index: 0x2000000 >> 24 is 2.
constexpr int kBranchShift = 24;
// Numbers within a branch, added to the branch bits to form a node id: the tone node of branch 1
// is 0x1000008.
constexpr int kPrinterLightNode = 7;
constexpr int kToneNode = 8;
constexpr int kSaturationNode = 9;
constexpr int kVideoNode = 10;
constexpr int kFullNode = 11;
// A pipeline type, not a count: type 1 is the one with three branches.
constexpr int kThreeBranches = 1;

// Added to the branch bits like the node numbers, so 0x1000003 is false colour on branch 1.
enum ModeNumber { kLookMode = 1, kSecondVariantMode = 2, kFalseColourMode = 3, kToneBypassMode = 4 };

}  // namespace

// The log curve and the branches must exist before setExposureIndex, which updates the curve and
// hands it to each branch. An exception does not leave the constructor; it is reported and the
// object is marked as not initialised.
VestaImageCore::VestaImageCore(int configurationCount, int pipelineType)
    : CameraImageCore(configurationCount, pipelineType, nacreParametersA()) {
  if (!isInitialised()) return;
  try {
    nacre_ = std::make_unique<Nacre>(logParameters(), 0.0);
    buildNodes();
    buildParameters();
    buildModes();
    if (pipelineType != kThreeBranches) build3DLutNodes();
    const int count = pipelineType == kThreeBranches ? 3 : 1;
    for (int i = 0; i < count; ++i) branches_.push_back(std::make_unique<VestaProcessBranch>());
    setExposureIndex(800.0);
    logEncoding_ = nacre_.get();
    // logEncoding_ owns nothing and points either to the plain log curve or, behind a quantiser,
    // to the composite with the quantiser's inverse. The composite and the inverse hold plain
    // pointers too, so the curves they refer to must live as long as they do.
    if (pipelineType == kThreeBranches) {
      quantiser_ = std::make_unique<QMapper>();
      inverseQuantiser_ = std::make_unique<InverseLutFunc>(quantiser_.get());
      composite_ = std::make_unique<LutComposite>(nacre_.get(), inverseQuantiser_.get());
      logEncoding_ = composite_.get();
    }
  } catch (...) {
    cicReport(VESTA_WHERE, "initialization of VestaImageCore failed");
    setInitialised(false);
  }
}

VestaImageCore::~VestaImageCore() = default;

// The gain rows are written out here because their range is 0.9 to 4, narrower than the 0.43 to 27
// of the shared white balance rows. Look parameters are repeated for each branch, with the branch
// bits added to the id.
void VestaImageCore::buildParameters() {
  const int type = getPipelineType();
  std::vector<Parameter> p;
  p.push_back(parameterRow(ParameterId::kExposureIndex, 800, 50, 3200, Parameter::kSetting));
  if (type != kLookPipeline) {
    p.push_back(parameterRow(ParameterId::kColorTemperature, 3200, 2000, 11000, Parameter::kInternal));
    p.push_back(parameterRow(ParameterId::kFoundColorTemperature, 3200, 2000, 11000, Parameter::kInternal, true));
    p.push_back(parameterRow(ParameterId::kTint, 0, -16, 16, Parameter::kInternal));
    p.push_back(parameterRow(ParameterId::kGainRed, 1, 0.9, 4, Parameter::kSetting));
    p.push_back(parameterRow(ParameterId::kGainBlue, 1, 0.9, 4, Parameter::kSetting));
  }
  const int branches[] = {0, 0x1000000, 0x2000000};
  for (int i = 0; i < (type == kThreeBranches ? 3 : 1); ++i) {
    const int b = branches[i];
    // Red, green and blue of one setting follow each other from the red id.
    const auto addRgb = [&p, b](int redId, double byDefault, double lowest, double highest) {
      // Needs consecutive ids for red, green and blue. computeGainOffset counts up from the red id
      // in the same way.
      for (int c = 0; c < 3; ++c)
        p.push_back(parameterRow(b + redId + c, byDefault, lowest, highest, Parameter::kLook));
    };
    addRgb(ParameterId::kCdlOffsetRed, 0, -1, 1);
    p.push_back(parameterRow(b + ParameterId::kKnee, 0.5, 0, 1, Parameter::kLook));
    p.push_back(parameterRow(b + ParameterId::kBlackGamma, 0.5, 0, 1, Parameter::kLook));
    addRgb(ParameterId::kVideoCurveSlopeRed, 1, 0.5, 2);
    addRgb(ParameterId::kVideoCurveOffsetRed, 0, -0.5, 0.5);
    addRgb(ParameterId::kVideoCurvePowerRed, 1, 0.5, 2);
    addRgb(ParameterId::kVideoCurvePedestalRed, 0, -0.3, 0.3);
    p.push_back(parameterRow(b + ParameterId::kVideoSaturation, 1, 0, 2, Parameter::kLook));
  }
  setParameters(std::move(p));
}

// Without camera nodes lookParent stays 0, which makes the printer light the first node. Otherwise
// every branch hangs on the scaler, so the three looks of type 1 run side by side from the same
// picture. Type 2 has one more non-colour node in front of the gains.
void VestaImageCore::buildNodes() {
  const int type = getPipelineType();
  std::vector<NodeInfo> nodes;
  int lookParent = 0;
  if (type == 2) {
    nodes.push_back({1, 0, NodeInfo::kOtherNonColour});
    nodes.push_back({NodeId::kWhiteBalanceGains, 1, NodeInfo::kRgbGain});
  } else if (type == kThreeBranches) {
    nodes.push_back({NodeId::kWhiteBalanceGains, 0, NodeInfo::kRgbGain});
  }
  if (type != kLookPipeline) {
    nodes.push_back({NodeId::kCameraMatrix, NodeId::kWhiteBalanceGains, NodeInfo::kRgbMatrix});
    if (type == kThreeBranches) {
      nodes.push_back({kQuantiserNode, NodeId::kCameraMatrix, NodeInfo::kLut});
      nodes.push_back({NodeId::kLogEncoding, kQuantiserNode, NodeInfo::kLut});
    } else {
      nodes.push_back({NodeId::kLogEncoding, NodeId::kCameraMatrix, NodeInfo::kLut});
    }
    nodes.push_back({NodeId::kScaler, NodeId::kLogEncoding, NodeInfo::kScaler});
    lookParent = NodeId::kScaler;
  }
  const int branches[] = {0, 0x1000000, 0x2000000};
  for (int i = 0; i < (type == kThreeBranches ? 3 : 1); ++i) {
    const int b = branches[i];
    // Each branch is a fixed chain of nodes 7, 8, 9 and 10; for branch 1 these are 0x1000007 to
    // 0x100000A.
    nodes.push_back({b + kPrinterLightNode, lookParent, NodeInfo::kRgbOffset});
    nodes.push_back({b + kToneNode, b + kPrinterLightNode, NodeInfo::kLut});
    nodes.push_back({b + kSaturationNode, b + kToneNode, NodeInfo::kRgbMatrix});
    nodes.push_back({b + kVideoNode, b + kSaturationNode, NodeInfo::kRgbLut});
  }
  setNodes(std::move(nodes));
}

// The constructor calls this only for a pipeline with a single branch, so type 1 lists no 3D LUT
// node.
void VestaImageCore::build3DLutNodes() {
  set3DLutNodes({NodeInfo{kFullNode, NodeId::kLogEncoding, NodeInfo::k3DLut}});
}

void VestaImageCore::buildModes() {
  // The second variant is offered only with a single branch; false colour and tone bypass only on
  // branches 1 and 2 of type 1.
  if (getPipelineType() != kThreeBranches) {
    setModes({{kLookMode, true}, {kSecondVariantMode, false}});
    return;
  }
  // The camera lists mode 1 of branches 1 and 2 twice where their mode 2
  // would stand; the first entry of an id is the one found.
  setModes({{kLookMode, true},
            {0x1000000 + kLookMode, true},
            {0x2000000 + kLookMode, true},
            {0x1000000 + kFalseColourMode, false},
            {0x2000000 + kFalseColourMode, false},
            {0x1000000 + kLookMode, true},
            {0x2000000 + kLookMode, true},
            {0x1000000 + kToneBypassMode, false},
            {0x2000000 + kToneBypassMode, false}});
}

void VestaImageCore::splitNodeId(int& id, int& branch) {
  branch = id & kBranchMask;
  id &= ~kBranchMask;
}

// Splits an id into the branch object and the plain number: 0x2000009 gives branch 2 and number 9,
// or code 4 when there is just one branch. The cast to unsigned makes a negative id a large index,
// which the size test refuses. The message comes from the caller so that the error tells which
// kind of lookup failed.
VestaProcessBranch& VestaImageCore::branchOf(int id, int& number, const char* message) {
  int branch = 0;
  number = id;
  splitNodeId(number, branch);
  const auto index = static_cast<size_t>(static_cast<unsigned>(branch) >> kBranchShift);
  if (index >= branches_.size()) throw CicSignal(4, VESTA_WHERE, message);
  return *branches_[index];
}

// The curve is updated before the branches receive it, otherwise they would be set up with the
// previous exposure index.
void VestaImageCore::setExposureIndex(double value) {
  nacre_->setExposureIndex(value);
  for (const auto& branch : branches_) branch->setNacre(*nacre_);
}

void VestaImageCore::computeMatrix(int node, double m[9]) {
  if (node == NodeId::kCameraMatrix) {
    // After a change of gains the stored temperature is stale, so it has to be brought up to date
    // before the matrix is derived from it.
    updateParameter(ParameterId::kColorTemperature);
    matrixForTemperature(findParameter(ParameterId::kColorTemperature).value, m);
    return;
  }
  int number = 0;
  VestaProcessBranch& branch = branchOf(node, number, "Unknown matrix node");
  if (number != kSaturationNode) throw CicSignal(4, VESTA_WHERE, "Unknown matrix node");
  branch.saturationMatrix(m);
}

// Shared by lutFunc and the user LUT methods, which limits a user LUT to the tone nodes, number 8
// of an existing branch.
VestaProcessBranch& VestaImageCore::toneBranchOf(int node) {
  int number = 0;
  VestaProcessBranch& branch = branchOf(node, number, "Unknown lut node");
  if (number != kToneNode) throw CicSignal(4, VESTA_WHERE, "Unknown lut node");
  return branch;
}

const LutFunc* VestaImageCore::lutFunc(int node) {
  if (node == NodeId::kLogEncoding) return logEncoding_;
  if (node == kQuantiserNode && quantiser_ != nullptr) return quantiser_.get();
  return toneBranchOf(node).toneFunction();
}

// The printer light is listed as an offset node but can also be read as RGB curves here;
// computeGainOffset gives it as plain offsets.
const LutFuncRgb* VestaImageCore::rgbLutFunc(int node) {
  int number = 0;
  VestaProcessBranch& branch = branchOf(node, number, "Unknown rgb lut node");
  if (number == kVideoNode) return branch.rgbFunction();
  if (number == kPrinterLightNode) return &branch.printerLightFunction();
  throw CicSignal(4, VESTA_WHERE, "Unknown rgb lut node");
}

const LutFunc3D* VestaImageCore::lut3DFunc(int node) {
  int number = 0;
  VestaProcessBranch& branch = branchOf(node, number, "Unknown 3dlut node");
  if (number != kFullNode) throw CicSignal(4, VESTA_WHERE, "Unknown 3dlut node");
  return branch.fullFunction();
}

// For the printer light only the offsets are written and the gains stay as the caller set them.
// Any other node leaves out unchanged and raises nothing.
void VestaImageCore::computeGainOffset(int node, GainOffset* out) {
  if (node == NodeId::kWhiteBalanceGains) {
    whiteBalanceGains(out);
    return;
  }
  int number = 0;
  int branch = 0;
  number = node;
  splitNodeId(number, branch);
  if (number != kPrinterLightNode) return;
  for (int c = 0; c < 3; ++c) out->offset[c] = findParameter(branch + ParameterId::kCdlOffsetRed + c).value;
}

// Brings gains and temperature with tint back into agreement, in the direction the state asks for.
// Values are written straight into the parameters, so onParameterChanged does not run and cannot
// mark the other side stale again. The state becomes consistent last, so a conversion that throws
// leaves it stale. Other ids return at once.
void VestaImageCore::updateParameter(int id) {
  if (id != ParameterId::kColorTemperature && id != ParameterId::kTint &&
      id != ParameterId::kGainRed && id != ParameterId::kGainBlue) {
    return;
  }
  if (whiteBalanceState() == kBalanceGainsStale) {
    double gainR = 1.0;
    double gainB = 1.0;
    gainsFromTemperature(findParameter(ParameterId::kColorTemperature).value,
                         findParameter(ParameterId::kTint).value, gainR, gainB);
    findParameter(ParameterId::kGainRed).value = gainR;
    findParameter(ParameterId::kGainBlue).value = gainB;
  } else if (whiteBalanceState() == kBalanceTemperatureStale) {
    balanceFromGains(findParameter(ParameterId::kGainRed).value, findParameter(ParameterId::kGainBlue).value);
  }
  setWhiteBalanceState(kBalanceConsistent);
}

void VestaImageCore::balanceFromGains(double gainR, double gainB) {
  double temperature = 0.0;
  double tint = 0.0;
  temperatureFromGains(gainR, gainB, temperature, tint);
  // A temperature of 0 means that none fits the gains. The nearer end of the range is then used,
  // 2000 when red is the larger gain and 11000 otherwise: gains of 3 and 1 give 2000. The found
  // temperature becomes 0, below its own minimum, as the mark onConfigurationChanged tests for.
  if (temperature != 0.0) {
    findParameter(ParameterId::kFoundColorTemperature).value = temperature;
  } else {
    temperature = gainR > gainB ? 2000.0 : 11000.0;
    findParameter(ParameterId::kFoundColorTemperature).value = 0.0;
  }
  findParameter(ParameterId::kTint).value = tint;
  findParameter(ParameterId::kColorTemperature).value = temperature;
}

// A pending change is settled first, so that the found temperature and the tint belong to the
// current gains. New gains are then derived for the new configuration. If no temperature was found
// the gains stay as they are, but the camera matrix is marked in either case.
void VestaImageCore::onConfigurationChanged(int) {
  updateParameter(ParameterId::kTint);
  const double found = findParameter(ParameterId::kFoundColorTemperature).value;
  if (found > 0.0) {
    double gainR = 1.0;
    double gainB = 1.0;
    gainsFromTemperature(found, findParameter(ParameterId::kTint).value, gainR, gainB);
    findParameter(ParameterId::kGainRed).value = gainR;
    findParameter(ParameterId::kGainBlue).value = gainB;
    markNodeChanged(NodeId::kWhiteBalanceGains);
  }
  markNodeChanged(NodeId::kCameraMatrix);
}

// Works on the number without branch bits, so one set of tests serves every branch. Exposure index
// and white balance concern the whole core and return before a branch is looked up.
void VestaImageCore::onParameterChanged(Parameter& p, double) {
  int number = 0;
  int branchBits = 0;
  number = p.id;
  splitNodeId(number, branchBits);
  const double v = p.value;
  if (number == ParameterId::kExposureIndex) {
    setExposureIndex(v);
    for (int id : {NodeId::kLogEncoding, kToneNode, 0x1000000 + kToneNode, 0x2000000 + kToneNode}) {
      markNodeChanged(id);
    }
    // While false colour is on, the video node is switched in again even if the look mode had
    // bypassed it.
    for (int b : {0x1000000, 0x2000000}) {
      bool falseColour = false;
      getMode(b + kFalseColourMode, falseColour);
      if (falseColour) setNodeBypassed(b + kVideoNode, false);
    }
    return;
  }
  if (number == ParameterId::kColorTemperature || number == ParameterId::kTint ||
      number == ParameterId::kGainRed || number == ParameterId::kGainBlue) {
    // The latest edit decides the direction: after a gain the temperature is stale, after a
    // temperature or tint the gains are. The conversion itself waits for updateParameter.
    setWhiteBalanceState(number == ParameterId::kGainRed || number == ParameterId::kGainBlue
                             ? kBalanceTemperatureStale
                             : kBalanceGainsStale);
    markNodeChanged(NodeId::kWhiteBalanceGains);
    markNodeChanged(NodeId::kCameraMatrix);
    return;
  }
  int ignored = 0;
  VestaProcessBranch& branch = branchOf(p.id, ignored, "Unknown parameter");
  if (number >= ParameterId::kCdlOffsetRed && number <= ParameterId::kCdlOffsetBlue) {
    branch.setPrinterLight(number, v);
    markNodeChanged(branchBits + kPrinterLightNode);
  } else if (number == ParameterId::kBlackGamma || number == ParameterId::kKnee) {
    // The tone map takes both values together, so a change of either reads both from the table.
    branch.setToneMap(findParameter(branchBits + ParameterId::kBlackGamma).value,
                      findParameter(branchBits + ParameterId::kKnee).value);
    markNodeChanged(branchBits + kToneNode);
  } else if (number == ParameterId::kVideoSaturation) {
    branch.setSaturation(v);
    markNodeChanged(branchBits + kSaturationNode);
  } else {
    // Takes every number the tests above let through, so a look parameter of another kind needs
    // its own test before this point.
    branch.setVideoCurve(number, v);
    markNodeChanged(branchBits + kVideoNode);
  }
}

void VestaImageCore::onModeChanged(ModeInfo& m) {
  int number = 0;
  VestaProcessBranch& branch = branchOf(m.id, number, "Unknown mode");
  const int b = m.id & kBranchMask;
  // Saturation and video nodes are bypassed only when both look and false colour are off. The
  // flags are read from the branch, so its setter must be called first.
  auto bypassColourNodes = [&] {
    const bool off = !branch.lookOn() && !branch.falseColour();
    setNodeBypassed(b + kSaturationNode, off);
    setNodeBypassed(b + kVideoNode, off);
  };
  switch (number) {
    case kLookMode:
      branch.setLookOn(m.on);
      // The printer light node is not in this list and stays active with the look off.
      for (int node : {kToneNode, kSaturationNode, kVideoNode}) setNodeBypassed(b + node, !m.on);
      break;
    case kSecondVariantMode:
      branch.setSecondVariant(m.on);
      markNodeChanged(b + kSaturationNode);
      markNodeChanged(b + kVideoNode);
      break;
    case kFalseColourMode:
      branch.setFalseColour(m.on);
      bypassColourNodes();
      break;
    case kToneBypassMode:
      // The new setting reaches the tone node through the branch alone; the node's bypass flag
      // follows the look mode.
      branch.setToneBypass(m.on);
      setNodeBypassed(b + kToneNode, !branch.lookOn());
      bypassColourNodes();
      break;
    default:
      throw CicSignal(4, VESTA_WHERE, "Unknown mode");
  }
}

// The node is checked before the table, so an unknown node gives code 4 even with a bad table.
// cicGuard turns either exception into the returned code.
int VestaImageCore::setUserLut(int node, const uint16_t* table, int count, int maxValue) {
  return cicGuard(
      VESTA_WHERE,
      [&] {
        VestaProcessBranch& branch = toneBranchOf(node);
        // A table the curve would read past its end or divide by zero with
        // is refused before anything changes.
        if (table == nullptr || count < 2 || maxValue < 1) {
          throw CicSignal(3, VESTA_WHERE, "Illegal user lut!");
        }
        branch.setUserLut(table, count, maxValue);
        markNodeChanged(node);
      },
      CicStdClause::AsUnknown);
}

int VestaImageCore::resetUserLut(int node) {
  return cicGuard(
      VESTA_WHERE,
      [&] {
        VestaProcessBranch& branch = toneBranchOf(node);
        branch.resetUserLut();
        markNodeChanged(node);
      },
      CicStdClause::AsUnknown);
}

// When the node is refused, set keeps the value the caller gave it.
int VestaImageCore::isUserLutSet(int node, bool& set) {
  return cicGuard(
      VESTA_WHERE,
      [&] {
        VestaProcessBranch& branch = toneBranchOf(node);
        set = branch.hasUserLut();
      },
      CicStdClause::AsUnknown);
}

// Writes the gains directly and so does not pass through onParameterChanged: the white balance
// state is not moved, and the stored temperature and tint stay as they are.
int VestaImageCore::setGainsFromTemperature(double cct, double tint) {
  return cicGuard(VESTA_WHERE, [&] {
    double gainR = 1.0;
    double gainB = 1.0;
    gainsFromTemperature(cct, tint, gainR, gainB);
    findParameter(ParameterId::kGainRed).value = gainR;
    findParameter(ParameterId::kGainBlue).value = gainB;
  });
}

}  // namespace CameraImageCore
