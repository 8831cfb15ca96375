#pragma once

#include <vector>

namespace LookFidelity {

// A 3D LUT's lattice as a grading system applies it: n nodes a side at the
// inputs the format places them (evenly, or at its labels), interpolated
// tetrahedrally, the diagonal from black to white shared by the six
// tetrahedra of a cell.
class MeshSampler {
 public:
  // lattice: 3 n^3 values, RGB per node, red slowest and blue fastest;
  // inputs: each node's input on every axis, n ascending values in 0..1.
  MeshSampler(int n, std::vector<double> lattice, std::vector<double> inputs);
  // n inputs evenly from 0 to 1.
  static std::vector<double> evenInputs(int n);

  // The lattice's output at an input in 0..1 on each channel.
  void evaluate(const double in[3], double out[3]) const;

 private:
  // The cell holding an input and the input's place in it, 0..1 per axis.
  void locate(const double in[3], int cell[3], double fraction[3]) const;
  const double* node(int r, int g, int b) const;

  int mSize;
  std::vector<double> mLattice;
  std::vector<double> mInputs;
};

}  // namespace LookFidelity
