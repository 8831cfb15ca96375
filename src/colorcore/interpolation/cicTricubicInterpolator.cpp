/*
 * Evaluates a 64-term polynomial per channel, its coefficients being an integer matrix times 64
 * corner quantities. The constructor estimates seven derivative tables, the mixed ones from those
 * of lower order, and has the shared matrix built ahead of the first lookup. A lookup finds its
 * cell with locate, gathers values and derivatives at the eight corners and sums the terms. The
 * quantities must stand in the same order in the kOrder tables, the Derivative enum and the
 * gathering loop, or coefficients mix up unrelated derivatives.
 */
#include "colorcore/interpolation/cicTricubicInterpolator.h"

#include <array>
#include <cmath>

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

namespace {

constexpr int kTerms = 64;
using CoefficientMatrix = std::array<std::array<int, kTerms>, kTerms>;

// Corner order of the method, red first: (0,0,0), (1,0,0), (0,1,0), ...
constexpr int kCornerX[8] = {0, 1, 0, 1, 0, 1, 0, 1};
constexpr int kCornerY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
constexpr int kCornerZ[8] = {0, 0, 0, 0, 1, 1, 1, 1};
// The same corners in the lattice numbering (bit 2 red, bit 1 green, bit 0 blue).
constexpr int kLatticeCorner[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Derivative orders of the eight quantities: value, d/dx, d/dy, d/dz, d2/dxdy,
// d2/dxdz, d2/dydz, d3/dxdydz.
constexpr int kOrderX[8] = {0, 1, 0, 0, 1, 1, 0, 1};
constexpr int kOrderY[8] = {0, 0, 1, 0, 1, 0, 1, 1};
constexpr int kOrderZ[8] = {0, 0, 0, 1, 0, 1, 1, 1};

// d^order/dt^order of t^p at t = corner (0 or 1).
double monomialTerm(int p, int order, int corner) {
  if (order == 1) {
    if (p == 0) return 0.0;
    // For p = 3 the slope is 3 at corner 1 and 0 at corner 0; at corner 0 only p = 1 has a slope.
    return corner == 0 ? (p == 1 ? 1.0 : 0.0) : p;
  }
  return corner == 0 ? (p == 0 ? 1.0 : 0.0) : 1.0;
}

// The method's integer matrix, derived here as the inverse of the map from the
// 64 polynomial coefficients a[p + 4q + 16w] to the 64 corner quantities.
CoefficientMatrix buildCoefficientMatrix() {
  // The left half holds the map, the right half starts as the identity. Row operations that turn
  // the left half into the identity leave the inverse in the right half.
  std::array<std::array<double, 2 * kTerms>, kTerms> work{};
  for (int quantity = 0; quantity < 8; ++quantity) {
    for (int corner = 0; corner < 8; ++corner) {
      int row = quantity * 8 + corner;
      for (int term = 0; term < kTerms; ++term) {
        // Term 27 is p = 3, q = 2, w = 1, since 3 + 4 * 2 + 16 * 1 = 27.
        int p = term % 4, q = (term / 4) % 4, w = term / 16;
        work[row][term] = monomialTerm(p, kOrderX[quantity], kCornerX[corner]) *
                          monomialTerm(q, kOrderY[quantity], kCornerY[corner]) *
                          monomialTerm(w, kOrderZ[quantity], kCornerZ[corner]);
      }
      work[row][kTerms + row] = 1.0;
    }
  }
  // Gauss-Jordan elimination with partial pivoting; the map is invertible.
  for (int col = 0; col < kTerms; ++col) {
    int pivot = col;
    for (int row = col + 1; row < kTerms; ++row) {
      if (std::fabs(work[row][col]) > std::fabs(work[pivot][col])) pivot = row;
    }
    // Without the swap a zero on the diagonal would make the scale below infinite. Both halves of
    // the row move together.
    std::swap(work[col], work[pivot]);
    double scale = 1.0 / work[col][col];
    for (double& v : work[col]) v *= scale;
    for (int row = 0; row < kTerms; ++row) {
      if (row == col || work[row][col] == 0.0) continue;
      // Copied first, because the loop below sets work[row][col] itself to zero on its way.
      double factor = work[row][col];
      for (int k = 0; k < 2 * kTerms; ++k) work[row][k] -= factor * work[col][k];
    }
  }
  CoefficientMatrix result{};
  for (int row = 0; row < kTerms; ++row) {
    for (int col = 0; col < kTerms; ++col) {
      // Rounded rather than cast, as elimination can leave 2.9999999 where the exact entry is 3.
      result[row][col] = static_cast<int>(std::lround(work[row][kTerms + col]));
    }
  }
  return result;
}

const CoefficientMatrix& coefficientMatrix() {
  // Built once, on the first call, and shared by all instances; the language makes this
  // initialisation safe between threads.
  static const CoefficientMatrix matrix = buildCoefficientMatrix();
  return matrix;
}

// Half the difference, rounded by adding 0.5 and truncating toward zero.
int32_t halfDifference(int32_t next, int32_t previous) {
  return truncateToInt32((next - previous) * 0.5 + 0.5);
}

}  // namespace

TricubicInterpolator::TricubicInterpolator(const uint16_t* table, int n, int planar)
    : Interpolator3d(table, n, planar) {
  // The order matters: a mixed table is the difference of a finished table, so kDR must exist
  // before kDRG and kDRB, and kDRG before kDRGB.
  estimate(table, 0, derivatives_[kDR]);
  estimate(table, 1, derivatives_[kDG]);
  estimate(table, 2, derivatives_[kDB]);
  estimate(derivatives_[kDR].data(), 1, derivatives_[kDRG]);
  estimate(derivatives_[kDR].data(), 2, derivatives_[kDRB]);
  estimate(derivatives_[kDG].data(), 2, derivatives_[kDGB]);
  estimate(derivatives_[kDRG].data(), 2, derivatives_[kDRGB]);
  coefficientMatrix();
}

TricubicInterpolator::~TricubicInterpolator() = default;

template <class T>
void TricubicInterpolator::estimate(const T* source, int axis, std::vector<int32_t>& out) const {
  const int strides[3] = {redStride_, greenStride_, blueStride_};
  const int stride = strides[axis];
  // Sized for all three channels in the lattice's own layout, so one element offset serves both
  // the lattice and the derivatives. The source must not be this vector, which is overwritten
  // here.
  out.assign(static_cast<size_t>(size_) * size_ * size_ * 3, 0);
  for (int i = 0; i < size_; ++i) {
    for (int j = 0; j < size_; ++j) {
      for (int k = 0; k < size_; ++k) {
        const int index[3] = {i, j, k};
        const int along = index[axis];
        const int entry = i * redStride_ + j * greenStride_ + k * blueStride_;
        for (int c = 0; c < 3; ++c) {
          const int at = entry + c * channelOffset_;
          const int32_t here = static_cast<int32_t>(source[at]);
          int32_t d;
          // The ends have one neighbour each, so n must be at least 2. With n = 2 both ends get
          // the same difference.
          if (along == 0) {
            d = static_cast<int32_t>(source[at + stride]) - here;
          } else if (along == size_ - 1) {
            d = here - static_cast<int32_t>(source[at - stride]);
          } else {
            d = halfDifference(static_cast<int32_t>(source[at + stride]),
                               static_cast<int32_t>(source[at - stride]));
          }
          out[at] = d;
        }
      }
    }
  }
}

double TricubicInterpolator::interpolateChannel(int channel, int base, double fr, double fg,
                                                double fb) const {
  // The channel pointers already include this offset; the derivative tables start at red and need
  // it added.
  const int offset = channel * channelOffset_;
  double values[kTerms];
  for (int k = 0; k < 8; ++k) {
    const int at = base + cornerStep_[kLatticeCorner[k]];
    values[k] = channels_[channel][at];
    // Slots 0 to 7 hold the corner values and each derivative fills the next eight: kDG is d = 1,
    // so its corner 3 goes to slot 19.
    for (int d = 0; d < kDerivativeCount; ++d) values[8 * (d + 1) + k] = derivatives_[d][at + offset];
  }
  const CoefficientMatrix& matrix = coefficientMatrix();
  // Outside the lattice a fraction leaves 0 to 1 and the edge cell's cubic is continued, growing
  // with the third power.
  double powR[4] = {1.0, fr, fr * fr, fr * fr * fr};
  double powG[4] = {1.0, fg, fg * fg, fg * fg * fg};
  double powB[4] = {1.0, fb, fb * fb, fb * fb * fb};
  double result = 0.0;
  for (int term = 0; term < kTerms; ++term) {
    double a = 0.0;
    for (int k = 0; k < kTerms; ++k) a += matrix[term][k] * values[k];
    result += a * powR[term % 4] * powG[(term / 4) % 4] * powB[term / 16];
  }
  return result;
}

void TricubicInterpolator::interpolate(double r, double g, double b, double out[3]) const {
  double fr, fg, fb;
  const int base = locate(r, g, b, fr, fg, fb);
  for (int c = 0; c < 3; ++c) out[c] = interpolateChannel(c, base, fr, fg, fb);
}

}  // namespace CameraImageCore
