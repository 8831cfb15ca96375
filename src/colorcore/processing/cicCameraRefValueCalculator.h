#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace CameraImageCore {

struct CameraCalibration;
class CameraImageCore;
struct NodeInfo;
class ParallelRows;
class ProcessNode;

// Runs RGB code values through a stretch of an image core's processing chain
// on the CPU: the core's nodes between two ids become integer processing
// nodes, filled from the core, which map triples with table look-ups,
// fixed-point matrices and one 3D interpolation. The node data are a
// snapshot of the core at initialisation or at the last refresh. Several
// threads may process with one calculator at once; initialising and
// refreshing need it to themselves, and the core must not change meanwhile.
class CameraRefValueCalculator {
 public:
  // Camera type of initFromCalibration that builds a Tarvo core.
  static constexpr int kTarvoCamera = 2;

  CameraRefValueCalculator(int32_t maxValue, int32_t lutSize, int32_t planar, int32_t lut3DSize,
                           int32_t fractionBits);
  ~CameraRefValueCalculator();
  CameraRefValueCalculator(const CameraRefValueCalculator&) = delete;
  CameraRefValueCalculator& operator=(const CameraRefValueCalculator&) = delete;

  // Binds to a core the calculator does not own. A look buffer, when given,
  // is read into that core first (a second-generation core: any other
  // refuses it). Throws CicSignal.
  void init(CameraImageCore* core, int id1, int id2, const void* lookBuffer, unsigned lookSize);
  // Builds its own camera core from one calibration file per configuration,
  // then binds to it as init does. Throws CicSignal.
  void initFromCalibration(int cameraType, const std::vector<const char*>& files, int configuration,
                           int id1, int id2, const void* lookBuffer, unsigned lookSize);
  // Throw CicSignal 3 before a successful initialisation.
  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG, int32_t& outB,
               bool legalRange) const;
  void processArray(const int32_t* in, int32_t* out, int count, bool legalRange) const;
  // The same in bands of pixels shared out over rows (one call at a time
  // still, but its bands run on the pool together); the result is the
  // serial one.
  void processArray(const int32_t* in, int32_t* out, int count, bool legalRange, const ParallelRows& rows) const;
  // The nodes follow the core's current parameters; the node count.
  int refresh();
  // One value into the 10-bit legal range 64..940 at the maximum value.
  int32_t toLegalRange(int32_t v) const;
  static void clearNodes(std::vector<std::unique_ptr<ProcessNode>>& nodes);

  // The same, catching everything: 0 on success, 1 after reporting a failure.
  int tryInit(CameraImageCore* core, int id1, int id2, const void* lookBuffer, unsigned lookSize);
  int tryInitFromCalibration(int cameraType, const std::vector<const char*>& files,
                             int configuration, int id1, int id2, const void* lookBuffer,
                             unsigned lookSize);
  int tryProcess(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG, int32_t& outB,
                 bool legalRange) const;
  int tryProcessArray(const int32_t* in, int32_t* out, int count, bool legalRange) const;

  const std::vector<std::unique_ptr<ProcessNode>>& nodes() const { return chain_; }
  CameraImageCore* core() const { return core_; }

 private:
  // A camera core of the type with `configurations` calibrations; null for
  // a type that has none.
  static std::unique_ptr<CameraImageCore> createCameraCore(int cameraType, int configurations);
  void release();
  void bind(int id1, int id2, const void* lookBuffer, unsigned lookSize);
  void buildChain();
  std::unique_ptr<ProcessNode> createNode(const NodeInfo& info) const;
  void requireCore() const;
  void processBand(const int32_t* in, int32_t* out, int count, bool legalRange) const;

  // The owned core borrows the calibrations: it goes first.
  std::vector<std::unique_ptr<CameraCalibration>> calibrations_;
  std::unique_ptr<CameraImageCore> ownedCore_;
  CameraImageCore* core_ = nullptr;
  int32_t maxValue_;
  int32_t lutSize_;
  int32_t planar_;
  int32_t lut3DSize_;
  int32_t fractionBits_;
  std::vector<const NodeInfo*> path_;
  std::vector<std::unique_ptr<ProcessNode>> chain_;
};

}  // namespace CameraImageCore
