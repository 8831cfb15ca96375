/*
 * Implements a small image core with fixed tables and simple curves, so that the base class can be
 * tested against known numbers. The constructor builds the tables; each compute or lut function
 * then answers for one node id and throws a signal with code 4 for the rest. The reactions log
 * what they saw in public vectors and note which side of the white balance is out of date. No
 * conversion happens at that moment: updateParameter does it later.
 */
#include "TestImageCore.h"

#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

// The build functions are virtual, but inside this constructor they resolve to this class's
// versions, which the base constructor could not have reached.
TestImageCore::TestImageCore(int configurationCount)
    : cic::CameraImageCore(configurationCount, 3, nacreParametersA()) {
  buildNodes();
  build3DLutNodes();
  buildParameters();
  buildModes();
  triple_.set(0, &red_);
  setInitialised(true);
}

void TestImageCore::buildParameters() {
  auto p = [](int id, double value, double lo, double hi, int group, bool readOnly) {
    Parameter parameter;
    parameter.id = id;
    parameter.value = parameter.defaultValue = value;
    parameter.minValue = lo;
    parameter.maxValue = hi;
    parameter.group = group;
    parameter.readOnly = readOnly;
    return parameter;
  };
  // Parameter 6001 bypasses the helper, so its limits, group and read-only flag stay as Parameter
  // itself initialises them.
  Parameter unbounded;
  unbounded.id = 6001;
  unbounded.value = unbounded.defaultValue = 1.0;
  setParameters({p(1001, 800, 50, 3200, Parameter::kLook, false),
                 p(2001, 5600, 2000, 11000, Parameter::kInternal, false),
                 p(2002, 0, -100, 100, Parameter::kInternal, false),
                 p(2011, 2.0, 0.1, 10, Parameter::kInternal, false),
                 p(2012, 1.5, 0.1, 10, Parameter::kInternal, false),
                 p(3011, 1.0, 0, 4, Parameter::kLook, false),
                 p(4001, 0.5, 0, 1, Parameter::kSetting, false),
                 p(9001, 5.0, 0, 10, Parameter::kLook, true), unbounded});
}

void TestImageCore::buildNodes() {
  auto n = [](int id, int parent, int type) {
    NodeInfo node;
    node.id = id;
    node.parentId = parent;
    node.type = type;
    return node;
  };
  // The second number is the parent, so ids do not follow the chain: 12 sits between 9 and 10.
  setNodes({n(5, 0, NodeInfo::kLut), n(8, 5, NodeInfo::kRgbLut), n(9, 8, NodeInfo::kRgbMatrix),
            n(12, 9, NodeInfo::kScaler), n(10, 12, NodeInfo::k3DLut),
            n(11, 10, NodeInfo::kRgbGainOffset)});
}

void TestImageCore::build3DLutNodes() {
  NodeInfo node;
  node.id = 10;
  node.type = NodeInfo::k3DLut;
  set3DLutNodes({node});
}

void TestImageCore::buildModes() { setModes({{1, false}, {2, true}}); }

void TestImageCore::computeMatrix(int node, double m[9]) {
  if (node != 9) throw CicSignal(4, "TestImageCore", "Unknown matrix node");
  // Each row sums to 1, so grey stays grey: 0.6 + 0.5 - 0.1 = 1.
  const double values[9] = {0.6, 0.5, -0.1, -0.25, 1.5, -0.25, -0.0004, 0.0, 1.0004};
  for (int k = 0; k < 9; ++k) m[k] = values[k];
}

const LutFunc* TestImageCore::lutFunc(int node) {
  if (node != 5) throw CicSignal(4, "TestImageCore", "Unknown lut node");
  return &curve_;
}

const LutFuncRgb* TestImageCore::rgbLutFunc(int node) {
  if (node != 8) throw CicSignal(4, "TestImageCore", "Unknown rgb lut node");
  return &triple_;
}

const LutFunc3D* TestImageCore::lut3DFunc(int node) {
  if (node != 10) throw CicSignal(4, "TestImageCore", "Unknown 3dlut node");
  return &saturation_;
}

void TestImageCore::computeGainOffset(int node, GainOffset* out) {
  if (node != 11) throw CicSignal(4, "TestImageCore", "Unknown gain offset node");
  // Only the red and blue gains are written; all else in the struct keeps what the caller put
  // there.
  out->gain[0] = findParameter(2011).value;
  out->gain[2] = findParameter(2012).value;
}

// White balance: the stale side is brought up to date before it is read.
void TestImageCore::updateParameter(int id) {
  // Integer division selects ids 2000 to 2999: 2011 / 1000 is 2, 3011 / 1000 is 3.
  if (id / 1000 != 2) return;
  if (whiteBalanceState() == kBalanceGainsStale) {
    double gainR, gainB;
    gainsFromTemperature(findParameter(2001).value, findParameter(2002).value, gainR, gainB);
    findParameter(2011).value = gainR;
    findParameter(2012).value = gainB;
  } else if (whiteBalanceState() == kBalanceTemperatureStale) {
    balanceFromGains(findParameter(2011).value, findParameter(2012).value);
  }
  setWhiteBalanceState(kBalanceConsistent);
}

void TestImageCore::onParameterChanged(Parameter& p, double oldValue) {
  changes.emplace_back(p.id, oldValue);
  // The state holds a single value, so the latest write decides which side is recomputed.
  if (p.id == 2001 || p.id == 2002) setWhiteBalanceState(kBalanceGainsStale);
  if (p.id == 2011 || p.id == 2012) setWhiteBalanceState(kBalanceTemperatureStale);
  if (p.id == 3011) {
    red_.setSlope(p.value);
    markNodeChanged(8);
  }
}

void TestImageCore::onModeChanged(ModeInfo& m) { modeChanges.push_back(m.id); }

void TestImageCore::onConfigurationChanged(int index) {
  // Logged before the throw, so a test can see that the failing reaction did run.
  configurations.push_back(index);
  if (index == 1) throw CicSignal(4, "TestImageCore", "Unknown parameter");
}

void TestImageCore::splitNodeId(int& id, int& branch) {
  // The branch must be read before the mask removes it: 0x1000007 gives branch 1 and id 7.
  branch = (id >> 24) & 0xFF;
  id &= 0xFFFFFF;
}

void TestImageCore::balanceFromGains(double gainR, double gainB) {
  double cct = 0.0, tint = 0.0;
  temperatureFromGains(gainR, gainB, cct, tint);
  // A temperature still at 0 means there is no usable result, so the old temperature and tint
  // stay.
  if (cct == 0.0) return;
  findParameter(2001).value = cct;
  findParameter(2002).value = tint;
}
