/*
 * Runs a camera's colour pipeline from tables of parameters, nodes and modes, leaving each node's
 * colour maths to virtual hooks. Operations that return codes call the raising helpers inside
 * cicGuard, which turns a CicSignal into an int. Setting a value stores it first and then calls
 * the matching hook, so a concrete core reacts to the new state. An export checks its arguments,
 * asks a hook for the node's function and samples that into the caller's buffer. The white-balance
 * conversions need a selected configuration and read the borrowed calibration tables.
 */
#include "colorcore/cores/cicCameraImageCore.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/LogFrontEnds.h"
#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/functions3d/cicLutFunc3D.h"
#include "colorcore/curves/cicLutFuncRgb.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/errors/cicReport.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/parallel/cicParallelRows.h"

// A macro and not a constant, so that __LINE__ is the line of each use. Inside a shared helper
// such as checkLutSize it names the helper's line, not the export that called it.
#define CORE_WHERE CIC_WHERE("cicCameraImageCore", __LINE__)

namespace CameraImageCore {

namespace {

// "Unknown node 3e9": the ids are written in lower-case hexadecimal.
[[noreturn]] void raiseUnknown(const char* where, const char* what, int id) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%x", what, static_cast<unsigned>(id));
  throw CicSignal(4, where, text);
}

void checkLutSize(int size) {
  if (size < CameraImageCore::kMinLutSize || size > CameraImageCore::kMaxLutSize) {
    throw CicSignal(3, CORE_WHERE, "illegal size for LUT");
  }
}

// Turns a null answer from a core's hook into signal 4, so the exports can call through the result
// directly.
template <class T>
T* require(T* p, const char* message) {
  if (p == nullptr) throw CicSignal(4, CORE_WHERE, message);
  return p;
}

void requireBuffer(const void* out) {
  if (out == nullptr) throw CicSignal(3, CORE_WHERE, "missing output buffer");
}

bool typeMatches(int nodeType, int requested) {
  // Request 0 accepts any type, and a request with its low four bits clear accepts its whole
  // family: type 0x12 matches 0x12, 0x10 and 0, but not 0x11.
  return requested == 0 || nodeType == requested || (nodeType & ~0xF) == requested;
}

// The white-balance part of either calibration table, as doubles.
struct BalancePoint {
  double cct;
  double gainR;
  double gainB;
  double slope;
};

template <class Entry>
std::vector<BalancePoint> balancePoints(const std::vector<Entry>& entries) {
  std::vector<BalancePoint> points;
  points.reserve(entries.size());
  // Iterating by the base type lets one template read both kinds of table; the matrix of a
  // CalibrationEntry is not copied.
  for (const WhiteBalanceEntry& e : entries) {
    points.push_back({static_cast<double>(e.cct), e.gainR, e.gainB, e.tintSlope});
  }
  return points;
}

// Weight of cct between two entries, linear in reciprocal temperature.
double reciprocalWeight(double cct, double low, double high) {
  // Gives 0 at low and 1 at high. Between 3000 and 6000, a cct of 4000 gives 0.5, although it lies
  // only a third of the way in kelvin. The two ends must differ and none of the values may be 0;
  // the callers' test low <= cct < high rules out equal ends.
  return (1.0 / cct - 1.0 / low) / (1.0 / high - 1.0 / low);
}

double mix(double a, double b, double t) { return (1.0 - t) * a + t * b; }

}  // namespace

// Neither a negative count nor a failed allocation escapes as an exception: both are reported and
// leave initialised_ false, which setInitialised cannot raise again. The table-building hooks are
// not called here, since a derived class's overrides are not in effect while its base is being
// constructed.
CameraImageCore::CameraImageCore(int configurationCount, int pipelineType,
                                 const NacreParameters& logParameters)
    : configurationCount_(configurationCount < 0 ? 0 : configurationCount),
      logParameters_(logParameters),
      pipelineType_(pipelineType) {
  if (configurationCount < 0) {
    cicReport(CORE_WHERE, "initialization of CameraImageCore failed");
    return;
  }
  try {
    calibrations_.assign(configurationCount_, nullptr);
    alternativeCalibrations_.assign(configurationCount_, nullptr);
    initialised_ = true;
  } catch (const std::exception&) {
    cicReport(CORE_WHERE, "initialization of CameraImageCore failed");
  }
}

CameraImageCore::~CameraImageCore() = default;

void CameraImageCore::whiteBalanceGains(GainOffset* out) {
  // Both parameters are brought up to date before either is read, so the two gains come from the
  // same state even if one update changes the other.
  updateParameter(ParameterId::kGainRed);
  updateParameter(ParameterId::kGainBlue);
  out->gain[0] = findParameter(ParameterId::kGainRed).value;
  out->gain[1] = 1.0;
  out->gain[2] = findParameter(ParameterId::kGainBlue).value;
}

// Returns the first entry with the id. The pointer refers into the table and dies when
// setParameters replaces it.
Parameter* CameraImageCore::lookUpParameter(int id) {
  for (Parameter& p : parameters_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

Parameter& CameraImageCore::findParameter(int id) {
  Parameter* p = lookUpParameter(id);
  if (p == nullptr) raiseUnknown(CORE_WHERE, "Unknown parameter ", id);
  return *p;
}

// The type takes part in the search, so nodes sharing an id but differing in type can be told
// apart. The 3D LUT nodes live in a separate table and are not found here.
NodeInfo& CameraImageCore::findNode(int id, int type) {
  for (NodeInfo& node : nodes_) {
    if (node.id == id && typeMatches(node.type, type)) return node;
  }
  raiseUnknown(CORE_WHERE, "Unknown node ", id);
}

ModeInfo& CameraImageCore::findMode(int id) {
  for (ModeInfo& mode : modes_) {
    if (mode.id == id) return mode;
  }
  raiseUnknown(CORE_WHERE, "Unknown mode ", id);
}

bool CameraImageCore::hasParameter(int id) const {
  for (const Parameter& p : parameters_) {
    if (p.id == id) return true;
  }
  return false;
}

int CameraImageCore::getParameterRange(int id, double& minValue, double& maxValue) {
  return cicGuard(CORE_WHERE, [&] {
    const Parameter& p = findParameter(id);
    minValue = p.minValue;
    maxValue = p.maxValue;
  });
}

// The value is stored before the hook runs, so the hook reads the new value from p and gets the
// previous one as an argument. Setting an equal value calls no hook and so causes no change
// downstream.
void CameraImageCore::storeAndNotify(Parameter& p, double value) {
  // A NaN current value counts as different.
  if (value == p.value) return;
  double old = p.value;
  p.value = value;
  onParameterChanged(p, old);
}

int CameraImageCore::setParameter(int id, double value) {
  return cicGuard(CORE_WHERE, [&] {
    Parameter& p = findParameter(id);
    if (p.readOnly) {
      logDebug("ID %d value %g", id, value);
      cicReport(CORE_WHERE, "parameter is read only");
      return 7;
    }
    if (!inRange(value, p.minValue, p.maxValue)) {
      cicReport(CORE_WHERE, "parameter value %f for id %d out of range [%f, %f]", value, id,
                p.minValue, p.maxValue);
      return 3;
    }
    storeAndNotify(p, value);
    return 0;
  });
}

int CameraImageCore::resetParameter(int id) {
  return cicGuard(CORE_WHERE, [&] {
    Parameter& p = findParameter(id);
    if (p.readOnly) {
      cicReport(CORE_WHERE, "parameter is read only");
      return 7;
    }
    // The default is stored without a range check, so whoever builds the table must keep it within
    // the range.
    storeAndNotify(p, p.defaultValue);
    return 0;
  });
}

// Unlike setParameter it stores something even when it returns 3: with a range of 0 to 10, 12 is
// stored as 10. NaN also returns 3, because it compares unequal to the bound that replaces it.
int CameraImageCore::setParameterClamped(int id, double value) {
  return cicGuard(CORE_WHERE, [&] {
    Parameter& p = findParameter(id);
    if (p.readOnly) return 7;
    // NaN has no place in the range: it is held at the lower bound.
    double clamped = std::isnan(value) ? p.minValue : clampValue(value, p.minValue, p.maxValue);
    storeAndNotify(p, clamped);
    return clamped == value ? 0 : 3;
  });
}

int CameraImageCore::getParameter(int id, double& value) {
  return cicGuard(CORE_WHERE, [&] {
    // The lookup comes first so that an unknown id raises before the hook sees it. The value is
    // read through the same reference after the update, which is why updateParameter must not
    // replace the table.
    Parameter& p = findParameter(id);
    updateParameter(id);
    value = p.value;
  });
}

int CameraImageCore::setMode(int id, bool on) {
  return cicGuard(CORE_WHERE, [&] {
    ModeInfo& mode = findMode(id);
    // Switching to the state a mode already has is silent; otherwise the hook sees the mode with
    // its new state.
    if (mode.on == on) return;
    mode.on = on;
    onModeChanged(mode);
  });
}

int CameraImageCore::getMode(int id, bool& on) {
  for (const ModeInfo& mode : modes_) {
    if (mode.id == id) {
      on = mode.on;
      break;
    }
  }
  return 0;
}

// The default ignores the node id; it is passed so that a concrete core can sample particular
// nodes in its own way.
void CameraImageCore::sampleLut16(int, const LutFunc* f, int size, uint16_t* out,
                                  int maxValue) {
  f->sample16(size, out, maxValue);
}

int CameraImageCore::getLut(int node, int size, double* out) {
  return cicGuard(CORE_WHERE, [&] {
    checkLutSize(size);
    requireBuffer(out);
    // The result is not needed: the call raises for an id that is absent or not a LUT node before
    // the core is asked for its function.
    findNode(node, NodeInfo::kLut);
    require(lutFunc(node), "Unknown lut node")->sample(size, out);
  });
}

int CameraImageCore::getLut16(int node, int size, uint16_t* out, int maxValue) {
  return cicGuard(CORE_WHERE, [&] {
    checkLutSize(size);
    LutFunc3D::checkFullScale(maxValue);
    requireBuffer(out);
    findNode(node, NodeInfo::kLut);
    sampleLut16(node, require(lutFunc(node), "Unknown lut node"), size, out, maxValue);
  });
}

int CameraImageCore::getRgbLut(int node, int size, double* out, bool planar) {
  return cicGuard(CORE_WHERE, [&] {
    checkLutSize(size);
    requireBuffer(out);
    findNode(node, NodeInfo::kRgbLut);
    require(rgbLutFunc(node), "Unknown rgb lut node")->sample(size, out, planar);
  });
}

int CameraImageCore::getRgbLut16(int node, int size, uint16_t* out, bool planar, int maxValue) {
  return cicGuard(CORE_WHERE, [&] {
    checkLutSize(size);
    LutFunc3D::checkFullScale(maxValue);
    requireBuffer(out);
    findNode(node, NodeInfo::kRgbLut);
    require(rgbLutFunc(node), "Unknown rgb lut node")->sample16(size, out, planar, maxValue,
                                                                  parallelRows());
  });
}

// There is no table lookup here, so computeMatrix itself has to deal with a node that has no
// matrix.
int CameraImageCore::getMatrix(int node, double m[9]) {
  return cicGuard(CORE_WHERE, [&] {
    requireBuffer(m);
    computeMatrix(node, m);
  });
}

int CameraImageCore::getMatrixFixed(int node, int m[9], int scale) {
  // Works on a local copy, so m stays untouched when the matrix cannot be had.
  double values[9];
  int code = getMatrix(node, values);
  if (code != 0) return code;
  for (int k = 0; k < 9; ++k) {
    double product = values[k] * scale;
    // The half is added away from zero because the conversion then cuts the fraction: 2.5 becomes
    // 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, and -2.4 becomes -2.9 and gives -2.
    m[k] = truncateToInt32(product >= 0.0 ? product + 0.5 : product - 0.5);
  }
  return 0;
}

int CameraImageCore::get3DLut(int node, int n, double* out, int planar) {
  return cicGuard(CORE_WHERE, [&] {
    LutFunc3D::checkGridSize(n);
    requireBuffer(out);
    // The node is not looked up in a table first; a null function from the core is what marks an
    // unknown 3D LUT node.
    require(lut3DFunc(node), "Unknown 3dlut node")->sample(n, out, planar, parallelRows());
  });
}

int CameraImageCore::get3DLut16(int node, int n, uint16_t* out, int planar, int maxValue) {
  return cicGuard(CORE_WHERE, [&] {
    LutFunc3D::checkGridSize(n);
    LutFunc3D::checkFullScale(maxValue);
    requireBuffer(out);
    require(lut3DFunc(node), "Unknown 3dlut node")->sample16(n, out, planar, maxValue, false,
                                                               parallelRows());
  });
}

int CameraImageCore::getGainOffset(int node, GainOffset* out) {
  return cicGuard(CORE_WHERE, [&] {
    requireBuffer(out);
    computeGainOffset(node, out);
  });
}

int CameraImageCore::setCalibration(int index, const CameraCalibration* calibration) {
  if (index < 0 || index >= configurationCount_) {
    cicReport(CORE_WHERE, "illegal configuration index: %d", index);
    return 1;
  }
  // Stores the pointer without calling a hook, even for the selected configuration; the next
  // white-balance conversion reads the new table. Null is accepted and removes the calibration.
  calibrations_[index] = calibration;
  return 0;
}

int CameraImageCore::setAlternativeCalibration(int index,
                                               const AlternativeCalibration* calibration) {
  if (index < 0 || index >= configurationCount_) {
    cicReport(CORE_WHERE, "illegal configuration index: %d", index);
    return 1;
  }
  // Null takes the alternative away, and the conversions return to the calibration's own table.
  alternativeCalibrations_[index] = calibration;
  return 0;
}

// A failure of the core's reaction comes back as its code like everywhere
// else: callers of this operation expect an int, never an exception.
int CameraImageCore::selectConfiguration(int index) {
  if (index < 0 || index >= configurationCount_) {
    cicReport(CORE_WHERE, "illegal configuration index %d", index);
    return 1;
  }
  // An alternative table alone is not enough to select a configuration, since the camera matrix
  // comes from the calibration proper.
  if (calibrations_[index] == nullptr) {
    cicReport(CORE_WHERE, "calibration data for configuration index %d is missing", index);
    return 6;
  }
  if (index == currentConfiguration_) return 0;
  // Set before the hook runs, because the white-balance conversions a core may call from it read
  // the current index.
  currentConfiguration_ = index;
  return cicGuard(CORE_WHERE, [&] { onConfigurationChanged(index); });
}

void CameraImageCore::setThreadPool(ThreadPool* pool, int helpers) {
  pool_ = pool;
  helpers_ = helpers;
}

ParallelRows CameraImageCore::parallelRows() const { return ParallelRows(pool_, helpers_); }

int CameraImageCore::getNodeChangeCount(int node) const {
  for (const NodeInfo& info : nodes_) {
    if (info.id == node) return info.changeCount;
  }
  return -1;
}

// Counts on every node with the id, while getNodeChangeCount reports the first one.
void CameraImageCore::markNodeChanged(int id) {
  for (NodeInfo& node : nodes_) {
    if (node.id == id) ++node.changeCount;
  }
}

void CameraImageCore::setNodeBypassed(int id, bool bypassed) {
  for (NodeInfo& node : nodes_) {
    if (node.id != id) continue;
    // The one silent case is a bypassed node that stays bypassed. Going in or out of bypass counts
    // as a change, and so does a call that leaves an active node active.
    if (!(node.bypassed && bypassed)) ++node.changeCount;
    node.bypassed = bypassed;
  }
}

// Replaces the whole table, so references obtained from findParameter before this call are no
// longer valid.
void CameraImageCore::setParameters(std::vector<Parameter> parameters) {
  parameters_ = std::move(parameters);
}

void CameraImageCore::setNodes(std::vector<NodeInfo> nodes) { nodes_ = std::move(nodes); }

void CameraImageCore::set3DLutNodes(std::vector<NodeInfo> nodes) {
  lut3DNodes_ = std::move(nodes);
}

void CameraImageCore::setModes(std::vector<ModeInfo> modes) { modes_ = std::move(modes); }

void CameraImageCore::setInitialised(bool initialised) {
  initialised_ = initialised_ && initialised;
}

int CameraImageCore::countStoredParameters(bool withSettings) const {
  int count = 0;
  for (const Parameter& p : parameters_) {
    if (p.isStored(withSettings)) ++count;
  }
  return count;
}

const std::vector<Parameter>& CameraImageCore::updateAllParameters() {
  // The hook may change values of other parameters but must not replace the table that this loop
  // walks.
  for (const Parameter& p : parameters_) updateParameter(p.id);
  return parameters_;
}

// Appends to out without clearing it, in walking order from startId and with the stop node
// included if it is a colour node. Other nodes are walked through but not listed. When the stop
// node cannot be reached it raises, and the nodes appended so far stay in out.
void CameraImageCore::collectNodePath(std::vector<const NodeInfo*>& out, int stopId,
                                      int startId) const {
  int id = startId;
  // A chain of parents is never longer than the table; a longer walk is a loop.
  for (size_t steps = 0; steps <= nodes_.size(); ++steps) {
    const NodeInfo* node = nullptr;
    for (const NodeInfo& info : nodes_) {
      if (info.id == id) {
        node = &info;
        break;
      }
    }
    if (node == nullptr) break;
    if (node->type < NodeInfo::kFirstNonColour) out.push_back(node);
    if (node->id == stopId) return;
    id = node->parentId;
  }
  raiseUnknown(CORE_WHERE, "Unknown node ", id);
}

// Raises when nothing has been selected, but can still return null if the selected calibration was
// removed later, so callers have to handle that.
const CameraCalibration* CameraImageCore::selectedCalibration() const {
  if (currentConfiguration_ < 0) throw CicSignal(6, CORE_WHERE, "No valid optical configuration");
  return calibrations_[currentConfiguration_];
}

namespace {

std::vector<BalancePoint> balanceTable(const CameraCalibration* calibration,
                                       const AlternativeCalibration* alternative) {
  std::vector<BalancePoint> points;
  // An alternative wins as a whole: if it is present but empty the result is signal 6, not a
  // return to the calibration's entries.
  if (alternative != nullptr) {
    points = balancePoints(alternative->entries);
  } else if (calibration != nullptr) {
    points = balancePoints(calibration->entries);
  }
  if (points.empty()) throw CicSignal(6, CORE_WHERE, "Calibration data missing");
  return points;
}

}  // namespace

void CameraImageCore::gainsFromTemperature(double cct, double tint, double& gainR,
                                           double& gainB) const {
  // Must come before the table is built: it rejects the index -1 that would otherwise be used on
  // alternativeCalibrations_.
  const CameraCalibration* calibration = selectedCalibration();
  std::vector<BalancePoint> table =
      balanceTable(calibration, alternativeCalibrations_[currentConfiguration_]);
  // Temperatures outside the table take the nearest end entry unchanged. This also covers a table
  // with a single entry, for which the search below never runs.
  BalancePoint point = table.front();
  if (cct >= table.back().cct) {
    point = table.back();
  } else if (cct > table.front().cct) {
    for (size_t i = 0; i + 1 < table.size(); ++i) {
      const BalancePoint& lo = table[i];
      const BalancePoint& hi = table[i + 1];
      if (lo.cct <= cct && cct < hi.cct) {
        double t = reciprocalWeight(cct, lo.cct, hi.cct);
        point = {cct, mix(lo.gainR, hi.gainR, t), mix(lo.gainB, hi.gainB, t),
                 mix(lo.slope, hi.slope, t)};
        break;
      }
    }
  }
  gainR = point.gainR;
  gainB = point.gainB;
  // Without tint the table's gains are returned as they are, free of rounding from a trip through
  // chromaticity.
  if (tint == 0.0) return;
  double r, b;
  gainsToChromaticity(point.gainR, point.gainB, r, b);
  // The shift follows the line of constant temperature and is 0.005 long per unit of tint; d is
  // its red part. For tint 10 and slope 0.75 the root is 1.25, so red moves by 0.04 and blue by
  // 0.03, a distance of 0.05.
  double d = 0.005 * tint / std::sqrt(point.slope * point.slope + 1.0);
  double r2 = r + d;
  double b2 = b + point.slope * d;
  // The three chromaticities sum to 1 and a gain is green divided by its channel: r2 = 0.25 and b2
  // = 0.25 leave g2 = 0.5 and give two gains of 2.
  double g2 = 1.0 - r2 - b2;
  gainR = g2 / r2;
  gainB = g2 / b2;
}

// Searches for the first neighbouring pair whose lines of constant temperature enclose the point,
// then derives the temperature from its place between them and the tint from its distance to the
// chord joining the entries. Between entries this does not exactly undo gainsFromTemperature,
// which mixes gains and not chromaticities.
void CameraImageCore::temperatureFromGains(double gainR, double gainB, double& cct,
                                           double& tint) const {
  const CameraCalibration* calibration = selectedCalibration();
  std::vector<BalancePoint> table =
      balanceTable(calibration, alternativeCalibrations_[currentConfiguration_]);
  double R, B;
  gainsToChromaticity(gainR, gainB, R, B);
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    const BalancePoint& pi = table[i];
    const BalancePoint& pj = table[i + 1];
    double Ri, Bi, Rj, Bj;
    gainsToChromaticity(pi.gainR, pi.gainB, Ri, Bi);
    gainsToChromaticity(pj.gainR, pj.gainB, Rj, Bj);
    double si = pi.slope, sj = pj.slope;
    double dR = Rj - Ri, dB = Bj - Bi;
    // Signed offsets of the point from the two lines. On entry i's line c is 0, and at entry i
    // itself d is 1; on entry j's line d is 0, and at entry j itself c is -1. Between the lines
    // the signs therefore differ, and equal signs mean that the point lies outside this pair.
    double d = (B - Bj - (R - Rj) * sj) / (dR * sj - dB);
    double c = (B - Bi - (R - Ri) * si) / (dR * si - dB);
    // Degenerate entries (parallel lines) say nothing about this pair.
    if (!std::isfinite(c) || !std::isfinite(d)) continue;
    // A point on an entry's line can get either sign from rounding, and then both neighbouring
    // pairs might reject it. Snapping the tiny offset to 0 makes this pair accept it with a weight
    // of exactly 0 or 1.
    if (std::fabs(d) >= std::fabs(c) && std::fabs(c) < 1e-8) {
      c = 0.0;
      d = 1.0;
    } else if (std::fabs(d) <= std::fabs(c) && std::fabs(d) < 1e-8) {
      c = 1.0;
      d = 0.0;
    } else if ((c < 0.0 && d < 0.0) || (c > 0.0 && d > 0.0)) {
      continue;
    } else if (c == 0.0 && d == 0.0) {
      throw CicSignal(6, CIC_WHERE("cicInterpolateBalance", __LINE__), "Error in calibration data");
    }
    // The share of the way from entry i to entry j: c = -0.25 and d = 0.75 give 0.25.
    double w = std::fabs(c) / (std::fabs(d) + std::fabs(c));
    // Mixes reciprocals to match reciprocalWeight: halfway between 3000 and 6000 the result is
    // 4000.
    cct = 1.0 / ((1.0 - w) / pi.cct + w / pj.cct);
    double s = (1.0 - w) * si + w * sj;
    // Inverts the tint shift of gainsFromTemperature. The quotient before the last division is
    // minus the red distance from the chord along slope s, so a distance of 0.04 with s = 0.75
    // gives 0.04 * 1.25 / 0.005 = 10.
    tint = std::sqrt(s * s + 1.0) * ((B - Bi) * dR - (R - Ri) * dB) / (dB - s * dR) / -0.005;
    return;
  }
}

void CameraImageCore::matrixForTemperature(double cct, double m[9]) const {
  const CameraCalibration* calibration = selectedCalibration();
  if (calibration == nullptr || calibration->entries.empty()) {
    throw CicSignal(6, CORE_WHERE, "Calibration data missing");
  }
  const std::vector<CalibrationEntry>& entries = calibration->entries;
  // Starting from the last matrix covers temperatures at or above the last entry, where no pair
  // below matches. The next line does the same for those under the first.
  const double* chosen = entries.back().matrix;
  if (cct < entries.front().cct) chosen = entries.front().matrix;
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    const CalibrationEntry& lo = entries[i];
    const CalibrationEntry& hi = entries[i + 1];
    if (lo.cct <= cct && cct < hi.cct) {
      double t = reciprocalWeight(cct, lo.cct, hi.cct);
      // Each element is mixed with the same reciprocal weight as the gains, so the matrix passes
      // through the stored one at each entry without a jump.
      for (int k = 0; k < 9; ++k) m[k] = mix(lo.matrix[k], hi.matrix[k], t);
      return;
    }
  }
  for (int k = 0; k < 9; ++k) m[k] = chosen[k];
}

}  // namespace CameraImageCore
