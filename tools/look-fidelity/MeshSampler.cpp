/*
 * Holds a cubic mesh of RGB nodes and interpolates it tetrahedrally. For each colour, locate finds
 * the cell and the position inside it, and evaluate walks four of that cell's corners. The inputs
 * must rise strictly, since locate searches them as sorted and divides by their gaps.
 */
#include "MeshSampler.h"

#include <algorithm>
#include <utility>

#include "base/ErrorValue.h"

namespace LookFidelity {

MeshSampler::MeshSampler(int n, std::vector<double> lattice, std::vector<double> inputs)
    : mSize(n), mLattice(std::move(lattice)), mInputs(std::move(inputs)) {
  if (n < 2 || mLattice.size() != 3 * static_cast<size_t>(n) * n * n || mInputs.size() != static_cast<size_t>(n))
    throw ErrorValue("A mesh of %d needs %d nodes and %d inputs.", n, 3 * n * n * n, n);
}

std::vector<double> MeshSampler::evenInputs(int n) {
  std::vector<double> inputs(n);
  for (int i = 0; i < n; ++i) inputs[i] = static_cast<double>(i) / (n - 1);
  return inputs;
}

const double* MeshSampler::node(int r, int g, int b) const {
  return mLattice.data() + 3 * ((static_cast<size_t>(r) * mSize + g) * mSize + b);
}

void MeshSampler::locate(const double in[3], int cell[3], double fraction[3]) const {
  for (int c = 0; c < 3; ++c) {
    const double v = std::clamp(in[c], mInputs.front(), mInputs.back());
    const auto above = std::upper_bound(mInputs.begin(), mInputs.end(), v);
    // The top input belongs to the last cell: with 33 even inputs, 1.0 gives index 32, held at 31
    // with fraction 1, so the next node always exists.
    cell[c] = std::clamp(static_cast<int>(above - mInputs.begin()) - 1, 0, mSize - 2);
    fraction[c] = (v - mInputs[cell[c]]) / (mInputs[cell[c] + 1] - mInputs[cell[c]]);
  }
}

void MeshSampler::evaluate(const double in[3], double out[3]) const {
  int cell[3];
  double fraction[3];
  locate(in, cell, fraction);
  // From the cell's black corner to its white one, a step along each axis
  // in the order of falling fractions: the tetrahedron holding the input.
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int a, int b) { return fraction[a] > fraction[b]; });
  int at[3] = {cell[0], cell[1], cell[2]};
  const double* previous = node(at[0], at[1], at[2]);
  for (int c = 0; c < 3; ++c) out[c] = previous[c];
  for (const int axis : order) {
    ++at[axis];
    const double* next = node(at[0], at[1], at[2]);
    // Fractions 0.2, 0.7, 0.5 step green, blue, red and weight the four corners 0.3, 0.2, 0.3,
    // 0.2, which sum to 1.
    for (int c = 0; c < 3; ++c) out[c] += fraction[axis] * (next[c] - previous[c]);
    previous = next;
  }
}

}  // namespace LookFidelity
