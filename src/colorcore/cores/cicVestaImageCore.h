#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "colorcore/cores/cicCameraImageCore.h"

namespace CameraImageCore {

class InverseLutFunc;
class LutComposite;
class Nacre;
class QMapper;
class VestaProcessBranch;

// The older camera pipeline on the image-core frame: the log encoding, then
// one process branch (three for pipeline type 1) with printer lights, a tone
// map or user tone table, a saturation matrix and video curves. A branch's
// nodes are 7 to 10, its complete function node 11; node and parameter ids
// carry the branch (0x1000000, 0x2000000) in their top byte. XML camera
// looks become 3D LUTs through it (pipeline type 3, node 11).
class VestaImageCore : public CameraImageCore {
 public:
  VestaImageCore(int configurationCount, int pipelineType);
  ~VestaImageCore() override;

  // The tone table of a branch's node 8, count entries at maxValue, used in
  // place: it must outlive its use. 4 "Unknown lut node" for other nodes.
  int setUserLut(int node, const uint16_t* table, int count, int maxValue);
  int resetUserLut(int node);
  int isUserLutSet(int node, bool& set);
  // White-balance gains for a temperature and tint, stored into 2004, 2005.
  int setGainsFromTemperature(double cct, double tint);

 protected:
  void computeMatrix(int node, double m[9]) override;
  const LutFunc* lutFunc(int node) override;
  const LutFuncRgb* rgbLutFunc(int node) override;
  const LutFunc3D* lut3DFunc(int node) override;
  void computeGainOffset(int node, GainOffset* out) override;
  void updateParameter(int id) override;
  void onParameterChanged(Parameter& p, double oldValue) override;
  void onModeChanged(ModeInfo& m) override;
  void onConfigurationChanged(int index) override;
  void splitNodeId(int& id, int& branch) override;
  void buildNodes() override;
  void build3DLutNodes() override;
  void buildParameters() override;
  void buildModes() override;
  void balanceFromGains(double gainR, double gainB) override;

 private:
  // The branch of an id and the number left after its branch bits; CicSignal
  // `code` with `message` for an id on no branch of this core.
  VestaProcessBranch& branchOf(int id, int& number, const char* message);
  // The branch of a tone-curve node, the one that takes a user LUT; CicSignal
  // 4 "Unknown lut node" for any other node.
  VestaProcessBranch& toneBranchOf(int node);
  void setExposureIndex(double value);

  std::vector<std::unique_ptr<VestaProcessBranch>> branches_;
  std::unique_ptr<Nacre> nacre_;
  std::unique_ptr<QMapper> quantiser_;
  std::unique_ptr<InverseLutFunc> inverseQuantiser_;
  std::unique_ptr<LutComposite> composite_;
  const LutFunc* logEncoding_ = nullptr;
};

}  // namespace CameraImageCore
