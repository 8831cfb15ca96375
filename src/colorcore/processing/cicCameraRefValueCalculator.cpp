/*
 * Computes in integers what a camera image core does to RGB values between two nodes of its graph.
 * An init call binds a core, borrowed or built here from calibration files, collects the path
 * between the two ids and turns it into a forward chain of process nodes. refresh then updates
 * each node from the core, and the process calls send colours through the chain, singly or in
 * bands. The try forms run the same calls inside a guard and return 0 or 1.
 */
#include "colorcore/processing/cicCameraRefValueCalculator.h"

#include <algorithm>
#include <exception>

#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/cores/cicCameraCalibrationReader.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/cores/cicNodeInfo.h"
#include "colorcore/cores/cicTarvoImageCore.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "colorcore/processing/cicProcess3DLutNode.h"
#include "colorcore/processing/cicProcessLutNode.h"
#include "colorcore/processing/cicProcessRgbGainNode.h"
#include "colorcore/processing/cicProcessRgbGainOffsetNode.h"
#include "colorcore/processing/cicProcessRgbLutNode.h"
#include "colorcore/processing/cicProcessRgbMatrixNode.h"
#include "colorcore/processing/cicProcessRgbOffsetNode.h"

namespace CameraImageCore {

namespace {

// A macro, so that __LINE__ is the line of the throw and not that of a helper.
#define CALC_WHERE CIC_WHERE("cicCameraRefValueCalculator", __LINE__)

// The camera's internal depths: its first curve maps 16-bit values to 12
// bits, the branches work at 12 bits, their output tables deliver 8-bit
// (viewfinder) or 10-bit (monitor) values.
constexpr int32_t k12BitMax = 4095;
// One entry for each 16-bit input value.
constexpr int kQuantiserEntries = 65536;
constexpr int32_t k16BitMax = 65535;
constexpr int kLogEntries = 4096;
// The distance from 16 bits to the branch's end depth: 16 - 8 here, 16 - 10 for the monitor.
constexpr int kViewfinderShift = 8;
constexpr int kMonitorShift = 6;
constexpr int kViewfinderEntries = 256;
constexpr int32_t kViewfinderMax = 255;
constexpr int kMonitorEntries = 1024;
constexpr int32_t kMonitorMax = 1023;
constexpr int kBranchEntries = 4096;

constexpr int kQuantiserNode = 4;
constexpr int kLogNode = 5;
// Five branch flags, one bit each. Masking an id leaves its branch, or 0 when it belongs to none.
constexpr int kBranchMask = 0x1F000000;

// 876/1023 and 64/1023: the 10-bit legal range 64..940 at any depth.
constexpr double kLegalScale = 0.8563049853372434;
constexpr double kLegalOffset = 0.06256109481915934;

// Pixels per band: small enough to stay in the cache between the nodes,
// large enough that handing bands out to threads costs nothing.
constexpr int kBandPixels = 4096;

// The comparison is with single flags, so 0 or a combination of flags is neither viewfinder nor
// monitor.
bool isViewfinder(int branch) { return branch == 0x1000000 || branch == 0x2000000; }
bool isMonitor(int branch) { return branch == 0x4000000 || branch == 0x8000000 || branch == 0x10000000; }

}  // namespace

// Only stores the settings; createNode uses them for nodes that have no fixed camera depth.
CameraRefValueCalculator::CameraRefValueCalculator(int32_t maxValue, int32_t lutSize, int32_t planar,
                                                   int32_t lut3DSize, int32_t fractionBits)
    : maxValue_(maxValue),
      lutSize_(lutSize),
      planar_(planar),
      lut3DSize_(lut3DSize),
      fractionBits_(fractionBits) {}

CameraRefValueCalculator::~CameraRefValueCalculator() { release(); }

// Goes from user to used: nodes and path first, then the core, and last the calibrations, to which
// the core was given raw pointers. With core_ null, process calls throw until the next init.
void CameraRefValueCalculator::release() {
  clearNodes(chain_);
  path_.clear();
  core_ = nullptr;
  ownedCore_.reset();
  calibrations_.clear();
}

void CameraRefValueCalculator::clearNodes(std::vector<std::unique_ptr<ProcessNode>>& nodes) { nodes.clear(); }

void CameraRefValueCalculator::init(CameraImageCore* core, int id1, int id2, const void* lookBuffer,
                                    unsigned lookSize) {
  release();
  if (core == nullptr) throw CicSignal(3, CALC_WHERE, "Illegal image core!");
  // The core is borrowed and must stay alive until release or the next init, since refresh reads
  // from it.
  core_ = core;
  bind(id1, id2, lookBuffer, lookSize);
}

void CameraRefValueCalculator::initFromCalibration(int cameraType, const std::vector<const char*>& files,
                                                   int configuration, int id1, int id2,
                                                   const void* lookBuffer, unsigned lookSize) {
  release();
  try {
    const int count = static_cast<int>(files.size());
    ownedCore_ = createCameraCore(cameraType, count);
    // An unsupported camera type ends here too, because createCameraCore returns null for it.
    if (ownedCore_ == nullptr) throw CicSignal(999, CALC_WHERE, "Memory allocation failed");
    core_ = ownedCore_.get();
    for (int i = 0; i < count; ++i) {
      int code = 0;
      std::unique_ptr<CameraCalibration> record = readCameraCalibration(files[static_cast<size_t>(i)], &code);
      // A missing record whose code is still 0 is reported as 999, so that the signal does not
      // carry the success code.
      if (record == nullptr) throw CicSignal(code != 0 ? code : 999, CALC_WHERE, "Calibration file error");
      // Stored before it is handed over: the core gets a raw pointer, which stays valid when the
      // vector grows because only the owning pointers move.
      calibrations_.push_back(std::move(record));
      code = core_->setCalibration(i, calibrations_.back().get());
      if (code != 0) throw CicSignal(code, CALC_WHERE, "Calibration error");
    }
    // Chosen after the loop, when every calibration has been set.
    const int code = core_->selectConfiguration(configuration);
    if (code != 0) throw CicSignal(code, CALC_WHERE, "Configuration error");
    bind(id1, id2, lookBuffer, lookSize);
  } catch (...) {
    // A failure at any step empties the calculator before the exception goes on, so no
    // half-configured core stays bound.
    release();
    throw;
  }
}

std::unique_ptr<CameraImageCore> CameraRefValueCalculator::createCameraCore(int cameraType, int configurations) {
  if (cameraType != kTarvoCamera) return nullptr;
  return std::make_unique<TarvoImageCore>(configurations, 1);
}

void CameraRefValueCalculator::bind(int id1, int id2, const void* lookBuffer, unsigned lookSize) {
  // Equal ids are accepted.
  if (id2 < id1) throw CicSignal(3, CALC_WHERE, "Illegal id's: id2 < id1");
  if (lookBuffer != nullptr) {
    // The look is read before the chain is refreshed, so that the nodes are updated from a core
    // that already holds it. A core that is not a Kova2ImageCore gives code 3.
    auto* lookCore = dynamic_cast<Kova2ImageCore*>(core_);
    const int code = lookCore != nullptr ? lookCore->readLookFile(lookBuffer, lookSize) : 3;
    if (code != 0) throw CicSignal(code, CALC_WHERE, "Look file error");
  }
  path_.clear();
  core_->collectNodePath(path_, id1, id2);
  buildChain();
  refresh();
}

void CameraRefValueCalculator::buildChain() {
  clearNodes(chain_);
  // The path runs from id2 back to id1; the chain runs forwards.
  for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
    // Null means that this position adds no step, and the values go straight on to the next node.
    std::unique_ptr<ProcessNode> node = createNode(**it);
    if (node != nullptr) chain_.push_back(std::move(node));
  }
}

// The type picks the node class; the id picks table size and depth. Fixed camera positions get the
// camera's own depths, other ids the constructor's settings. Within a branch the offset from the
// flag tells the position: +0 a single curve, +1 the matrix, +2 the output tables. For example,
// 0x4000002 masks to 0x4000000, a monitor branch, so as an RGB table it gets 4096 entries and a
// maximum of 1023.
std::unique_ptr<ProcessNode> CameraRefValueCalculator::createNode(const NodeInfo& info) const {
  const int id = info.id;
  const int branch = id & kBranchMask;
  switch (info.type) {
    case NodeInfo::kLut:
      if (id == kQuantiserNode) return std::make_unique<ProcessLutNode>(id, kQuantiserEntries, k12BitMax, 0);
      if (id == kLogNode) {
        // This table takes part only with pipeline type 1; for other types the step drops out of
        // the chain.
        if (core_->getPipelineType() != 1) return nullptr;
        return std::make_unique<ProcessLutNode>(id, kLogEntries, k16BitMax, 0);
      }
      if (id == branch && isMonitor(branch)) {
        return std::make_unique<ProcessLutNode>(id, kMonitorEntries, k12BitMax, kMonitorShift);
      }
      if (id == branch && isViewfinder(branch)) {
        return std::make_unique<ProcessLutNode>(id, kViewfinderEntries, k12BitMax, kViewfinderShift);
      }
      // Any other single curve follows the caller's table size and depth.
      return std::make_unique<ProcessLutNode>(id, lutSize_, maxValue_, 0);
    case NodeInfo::kRgbLut:
      if (id == branch + 2 && isViewfinder(branch)) {
        return std::make_unique<ProcessRgbLutNode>(id, kBranchEntries, planar_, kViewfinderMax, kViewfinderShift);
      }
      if (id == branch + 2 && isMonitor(branch)) {
        return std::make_unique<ProcessRgbLutNode>(id, kBranchEntries, planar_, kMonitorMax, kMonitorShift);
      }
      return std::make_unique<ProcessRgbLutNode>(id, lutSize_, planar_, maxValue_, 0);
    case NodeInfo::kRgbGain:
      return std::make_unique<ProcessRgbGainNode>(id, maxValue_);
    case NodeInfo::kRgbOffset:
      return std::make_unique<ProcessRgbOffsetNode>(id, maxValue_);
    case NodeInfo::kRgbGainOffset:
      return std::make_unique<ProcessRgbGainOffsetNode>(id, maxValue_);
    case NodeInfo::k3DLut:
      return std::make_unique<Process3DLutNode>(id, lut3DSize_, planar_, maxValue_);
    case NodeInfo::kRgbMatrix:
      // Inside a branch the matrix works at 12 bits, whatever maxValue_ is.
      if (id == branch + 1 && (isViewfinder(branch) || isMonitor(branch))) {
        return std::make_unique<ProcessRgbMatrixNode>(id, fractionBits_, k12BitMax);
      }
      return std::make_unique<ProcessRgbMatrixNode>(id, fractionBits_, maxValue_);
    default:
      return nullptr;
  }
}

// Returns the number of nodes updated, 0 without a core. The process calls do not update nodes, so
// run this again after changing the core.
int CameraRefValueCalculator::refresh() {
  if (core_ == nullptr) return 0;
  for (const auto& node : chain_) node->update(*core_);
  return static_cast<int>(chain_.size());
}

void CameraRefValueCalculator::requireCore() const {
  if (core_ == nullptr) throw CicSignal(3, CALC_WHERE, "Call initializer first!");
}

int32_t CameraRefValueCalculator::toLegalRange(int32_t v) const {
  // The cast avoids an integer division, and the 0.5 rounds before the truncation. With maxValue_
  // 1023, 0 becomes 64 and 1023 becomes 940.
  return truncateToInt32((v / static_cast<double>(maxValue_) * kLegalScale + kLegalOffset) * maxValue_ + 0.5);
}

void CameraRefValueCalculator::process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                                       int32_t& outB, bool legalRange) const {
  requireCore();
  // The parameters serve as working values, each node taking the result of the one before. The
  // outputs are assigned only at the end, so they keep their old values if a node throws.
  for (const auto& node : chain_) node->process(r, g, b, r, g, b);
  if (legalRange) {
    r = toLegalRange(r);
    g = toLegalRange(g);
    b = toLegalRange(b);
  }
  outR = r;
  outG = g;
  outB = b;
}

void CameraRefValueCalculator::processArray(const int32_t* in, int32_t* out, int count,
                                            bool legalRange) const {
  requireCore();
  if (count <= 0) return;
  // A band at a time through every node, so that the values stay in the
  // cache from one node to the next.
  for (int first = 0; first < count; first += kBandPixels) {
    // Three values per pixel, widened before multiplying so that a large count does not overflow
    // int.
    const size_t at = 3 * static_cast<size_t>(first);
    processBand(in + at, out + at, std::min(kBandPixels, count - first), legalRange);
  }
}

void CameraRefValueCalculator::processBand(const int32_t* in, int32_t* out, int count, bool legalRange) const {
  const size_t values = 3 * static_cast<size_t>(count);
  // The nodes then work in place on out, so in is only read; with an empty chain the copy is
  // already the result.
  std::copy(in, in + values, out);
  for (const auto& node : chain_) node->processTriples(out, out, count);
  if (legalRange) {
    for (size_t i = 0; i < values; ++i) out[i] = toLegalRange(out[i]);
  }
}

void CameraRefValueCalculator::processArray(const int32_t* in, int32_t* out, int count, bool legalRange,
                                            const ParallelRows& rows) const {
  requireCore();
  if (count <= 0) return;
  // Rounded up: 10000 pixels make 3 bands, the last with 1808 pixels.
  const int bands = (count + kBandPixels - 1) / kBandPixels;
  // Each band writes its own slice of out, so their order does not matter. The bands share the
  // nodes, so processTriples must not change a node's state.
  rows.run(bands, [&](int band) {
    const size_t first = 3 * static_cast<size_t>(band) * kBandPixels;
    processBand(in + first, out + first, std::min(kBandPixels, count - band * kBandPixels), legalRange);
  });
}

int CameraRefValueCalculator::tryInit(CameraImageCore* core, int id1, int id2, const void* lookBuffer,
                                      unsigned lookSize) {
  // Folds the guard's result into 0 for success and 1 for failure; the signal's own code is not
  // returned.
  return cicGuard(CALC_WHERE, [&] { init(core, id1, id2, lookBuffer, lookSize); }) == 0 ? 0 : 1;
}

int CameraRefValueCalculator::tryInitFromCalibration(int cameraType, const std::vector<const char*>& files,
                                                     int configuration, int id1, int id2,
                                                     const void* lookBuffer, unsigned lookSize) {
  return cicGuard(CALC_WHERE, [&] {
           initFromCalibration(cameraType, files, configuration, id1, id2, lookBuffer, lookSize);
         }) == 0
             ? 0
             : 1;
}

int CameraRefValueCalculator::tryProcess(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                                         int32_t& outB, bool legalRange) const {
  return cicGuard(CALC_WHERE, [&] { process(r, g, b, outR, outG, outB, legalRange); }) == 0 ? 0 : 1;
}

int CameraRefValueCalculator::tryProcessArray(const int32_t* in, int32_t* out, int count,
                                              bool legalRange) const {
  // After a failure out may be partly written, since the bands are finished one after another.
  return cicGuard(CALC_WHERE, [&] { processArray(in, out, count, legalRange); }) == 0 ? 0 : 1;
}

}  // namespace CameraImageCore
