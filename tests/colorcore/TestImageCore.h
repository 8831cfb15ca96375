#pragma once

#include <utility>
#include <vector>

#include "colorcore/cores/cicCameraImageCore.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/curves/cicLutFuncTriple.h"
#include "colorcore/functions3d/cicMatrixLut.h"

namespace cic = CameraImageCore;

// A small concrete image core for the frame's tests: one node of each colour
// kind, a scaler node in the chain, white-balance parameters, a read-only
// parameter and two optical configurations (the second one's reaction fails).
//   node 5 LUT (16) <- node 8 RGB LUT (32) <- node 9 matrix (49)
//   <- node 12 scaler (272) <- node 10 3D LUT (48) <- node 11 gain/offset (35)
class TestImageCore : public cic::CameraImageCore {
 public:
  explicit TestImageCore(int configurationCount = 2);

  // What the core's reactions saw, in order.
  std::vector<std::pair<int, double>> changes;  // id, old value
  std::vector<int> configurations;
  std::vector<int> modeChanges;

 protected:
  void computeMatrix(int node, double m[9]) override;
  const cic::LutFunc* lutFunc(int node) override;
  const cic::LutFuncRgb* rgbLutFunc(int node) override;
  const cic::LutFunc3D* lut3DFunc(int node) override;
  void computeGainOffset(int node, cic::GainOffset* out) override;
  void updateParameter(int id) override;
  void onParameterChanged(cic::Parameter& p, double oldValue) override;
  void onModeChanged(cic::ModeInfo& m) override;
  void onConfigurationChanged(int index) override;
  void splitNodeId(int& id, int& branch) override;
  void buildNodes() override;
  void build3DLutNodes() override;
  void buildParameters() override;
  void buildModes() override;
  void balanceFromGains(double gainR, double gainB) override;

 private:
  cic::LutFuncCdl curve_{1.0, 0.0, 2.0};  // the square on [0, 1]
  cic::LutFuncCdl red_{0.5, 0.0, 1.0};
  cic::LutFuncTriple triple_;
  cic::MatrixLut saturation_;
};
