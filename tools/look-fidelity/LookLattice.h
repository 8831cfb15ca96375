#pragma once

#include "MeshSampler.h"

namespace LMR {
class LookModel;
}

namespace LookFidelity {

// What an exact n-point table of the look gives: the look's 3D function
// (the stage after the CDL) evaluated in double precision at the nodes
// i / (n - 1), each clamped to the signal range as a table of codes holds
// it, and read between them tetrahedrally. It is built from the look itself
// and from nothing the product samples, so that how far a table of the look
// may stray is known before any table of the product is looked at.
class LookLattice {
 public:
  LookLattice(LMR::LookModel& model, int n);

  // The lattice at a colour, 0..1 per channel.
  void evaluate(const double in[3], double out[3]) const { mMesh.evaluate(in, out); }

 private:
  static MeshSampler exactNodes(LMR::LookModel& model, int n);

  MeshSampler mMesh;
};

}  // namespace LookFidelity
