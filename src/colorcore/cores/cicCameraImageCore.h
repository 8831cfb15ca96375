#pragma once

#include <cstdint>
#include <vector>

#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicModeInfo.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "colorcore/cores/cicNodeInfo.h"
#include "colorcore/cores/cicParameter.h"

class ThreadPool;

namespace CameraImageCore {

struct AlternativeCalibration;
struct CameraCalibration;
class LutFunc;
class LutFunc3D;
class LutFuncRgb;
class ParallelRows;

// The frame of every image core: one colour pipeline of a camera as numbered
// parameters, processing nodes with change counters, on/off modes and optical
// configurations with their calibrations. Concrete cores build the tables and
// give the nodes their functions; users read the nodes' data through the
// public operations, which return an int code (0 success) and never throw.
// A core has no locks: one thread uses it at a time.
class CameraImageCore {
 public:
  // White-balance state: which side of the gains/temperature pair is stale.
  static constexpr int kBalanceGainsStale = 2;
  static constexpr int kBalanceTemperatureStale = 1;
  static constexpr int kBalanceConsistent = 3;

  // LUT export limits.
  static constexpr int kMinLutSize = 256;
  static constexpr int kMaxLutSize = 65536;

  virtual ~CameraImageCore();
  CameraImageCore(const CameraImageCore&) = delete;
  CameraImageCore& operator=(const CameraImageCore&) = delete;

  // Parameters. A read-only parameter gives 7, a value outside the inclusive
  // range (or NaN) gives 3, an unknown id 4; nothing changes on a failure.
  bool hasParameter(int id) const;
  int getParameterRange(int id, double& minValue, double& maxValue);
  virtual int setParameter(int id, double value);
  int resetParameter(int id);
  // Clamps into the range; 3 when it had to, 7 (without a report) when read only.
  int setParameterClamped(int id, double value);
  int getParameter(int id, double& value);

  int setMode(int id, bool on);
  // An id without mode leaves on as it was and returns 0.
  int getMode(int id, bool& on);

  // Exports. LUT sizes 256..65536 (3), 3D grids 3..65 (3), full scales
  // 1..65535 (5), checked in that order before the node is looked up.
  int getLut(int node, int size, double* out);
  int getLut16(int node, int size, uint16_t* out, int maxValue);
  int getRgbLut(int node, int size, double* out, bool planar);
  int getRgbLut16(int node, int size, uint16_t* out, bool planar, int maxValue);
  int getMatrix(int node, double m[9]);
  // Each element times scale, rounded half away from zero.
  int getMatrixFixed(int node, int m[9], int scale);
  int get3DLut(int node, int n, double* out, int planar);
  int get3DLut16(int node, int n, uint16_t* out, int planar, int maxValue);
  int getGainOffset(int node, GainOffset* out);

  // Calibrations are borrowed: they must outlive the core or be replaced.
  int setCalibration(int index, const CameraCalibration* calibration);
  int setAlternativeCalibration(int index, const AlternativeCalibration* calibration);
  int selectConfiguration(int index);

  // The pool (borrowed: it must outlive the core or be replaced; null for
  // none) and how many of its tasks may help one sampling of the LUT, RGB
  // LUT and 3D-LUT exports.
  void setThreadPool(ThreadPool* pool, int helpers);
  // The row splitting of the exports: serial without a pool.
  ParallelRows parallelRows() const;

  // The change counter of the first node with the id; -1 when there is none.
  int getNodeChangeCount(int node) const;

  // For the cores and their neighbours inside the colour core: these raise
  // CicSignal instead of returning codes.
  Parameter& findParameter(int id);
  NodeInfo& findNode(int id, int type);
  ModeInfo& findMode(int id);
  void markNodeChanged(int id);
  void setNodeBypassed(int id, bool bypassed);
  void setParameters(std::vector<Parameter> parameters);
  void setNodes(std::vector<NodeInfo> nodes);
  void set3DLutNodes(std::vector<NodeInfo> nodes);
  void setModes(std::vector<ModeInfo> modes);
  // Becomes true only when it was true and the argument is true.
  void setInitialised(bool initialised);
  bool isInitialised() const { return initialised_; }
  int getPipelineType() const { return pipelineType_; }
  const NacreParameters& logParameters() const { return logParameters_; }
  int getParameterCount() const { return static_cast<int>(parameters_.size()); }
  // Parameters of group 1, or of every group but 0 with settings.
  int countStoredParameters(bool withSettings) const;
  // Brings every parameter up to date in table order and returns the table.
  const std::vector<Parameter>& updateAllParameters();
  const std::vector<NodeInfo>& nodes() const { return nodes_; }
  const std::vector<NodeInfo>& lut3DNodes() const { return lut3DNodes_; }
  const std::vector<ModeInfo>& modes() const { return modes_; }
  // The colour nodes from startId towards stopId along the parents.
  void collectNodePath(std::vector<const NodeInfo*>& out, int stopId, int startId) const;
  int currentConfiguration() const { return currentConfiguration_; }
  int configurationCount() const { return configurationCount_; }
  int whiteBalanceState() const { return whiteBalanceState_; }
  void setWhiteBalanceState(int state) { whiteBalanceState_ = state; }

  // White balance from the selected configuration's calibration.
  void gainsFromTemperature(double cct, double tint, double& gainR, double& gainB) const;
  // Leaves cct and tint as they were when no pair of entries brackets the gains.
  void temperatureFromGains(double gainR, double gainB, double& cct, double& tint) const;
  void matrixForTemperature(double cct, double m[9]) const;

 protected:
  CameraImageCore(int configurationCount, int pipelineType, const NacreParameters& logParameters);

  virtual void computeMatrix(int node, double m[9]) = 0;
  virtual const LutFunc* lutFunc(int node) = 0;
  virtual void sampleLut16(int node, const LutFunc* f, int size, uint16_t* out, int maxValue);
  virtual const LutFuncRgb* rgbLutFunc(int node) = 0;
  virtual const LutFunc3D* lut3DFunc(int node) = 0;
  virtual void computeGainOffset(int node, GainOffset* out) = 0;
  // The white balance node's gains: red and blue from their parameters, made
  // current first, green 1.
  void whiteBalanceGains(GainOffset* out);
  virtual void updateParameter(int id) = 0;
  virtual void onParameterChanged(Parameter& p, double oldValue) = 0;
  virtual void onModeChanged(ModeInfo& m) = 0;
  virtual void onConfigurationChanged(int index) = 0;
  virtual void splitNodeId(int& id, int& branch) = 0;
  virtual void buildNodes() = 0;
  virtual void build3DLutNodes() = 0;
  virtual void buildParameters() = 0;
  virtual void buildModes() = 0;
  virtual void balanceFromGains(double gainR, double gainB) = 0;

 private:
  void storeAndNotify(Parameter& p, double value);
  Parameter* lookUpParameter(int id);
  const CameraCalibration* selectedCalibration() const;

  std::vector<Parameter> parameters_;
  bool initialised_ = false;
  std::vector<NodeInfo> nodes_;
  std::vector<NodeInfo> lut3DNodes_;
  std::vector<ModeInfo> modes_;
  int configurationCount_;
  int currentConfiguration_ = -1;
  std::vector<const CameraCalibration*> calibrations_;
  std::vector<const AlternativeCalibration*> alternativeCalibrations_;
  int whiteBalanceState_ = kBalanceConsistent;
  NacreParameters logParameters_;
  int pipelineType_;
  ThreadPool* pool_ = nullptr;
  int helpers_ = 0;
};

}  // namespace CameraImageCore
