/*
 * Samples the look's 3D function on an even n by n by n grid and hands the clamped nodes to a
 * MeshSampler, which answers every later evaluate. The look is read only during construction, so a
 * lattice keeps describing the look the model held then.
 */
#include "LookLattice.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/look/LookModel.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/functions3d/cicLutFunc3D.h"

namespace LookFidelity {

LookLattice::LookLattice(LMR::LookModel& model, int n) : mMesh(exactNodes(model, n)) {}

// Red slowest, blue fastest, as MeshSampler holds its nodes.
MeshSampler LookLattice::exactNodes(LMR::LookModel& model, int n) {
  const std::vector<double> inputs = MeshSampler::evenInputs(n);
  const size_t count = static_cast<size_t>(n) * n * n;
  std::vector<double> r(count), g(count), b(count);
  size_t node = 0;
  for (const double red : inputs) {
    for (const double green : inputs) {
      for (const double blue : inputs) {
        r[node] = red;
        g[node] = green;
        b[node] = blue;
        ++node;
      }
    }
  }
  const CameraImageCore::LutFunc3D* look =
      model.getCameraImageCore()->colorLuts().lut3DFunc(CameraImageCore::NodeId::kLookLut);
  // The inputs are overwritten with the results, so the three arrays hold looked-up colours from
  // here on.
  look->evalMany(static_cast<int>(count), r.data(), g.data(), b.data());
  std::vector<double> lattice(3 * count);
  for (size_t i = 0; i < count; ++i) {
    // Clamping comes before interpolation: halfway between nodes of 0.8 and 1.2 the mesh reads
    // 0.9, not 1.0.
    lattice[3 * i] = std::clamp(r[i], 0.0, 1.0);
    lattice[3 * i + 1] = std::clamp(g[i], 0.0, 1.0);
    lattice[3 * i + 2] = std::clamp(b[i], 0.0, 1.0);
  }
  return MeshSampler(n, std::move(lattice), inputs);
}

}  // namespace LookFidelity
