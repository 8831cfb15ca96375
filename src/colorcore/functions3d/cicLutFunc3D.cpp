#include "colorcore/functions3d/cicLutFunc3D.h"

#include <cstddef>

#include "colorcore/maths/cicMath.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/parallel/cicParallelRows.h"

namespace CameraImageCore {

namespace {

// Where channel c of grid point (i, j, k) lives in a planar or interleaved
// table of an n x n x n grid.
class GridLayout {
 public:
  GridLayout(int n, int planar)
      : n_(n),
        stride_(planar != 0 ? 1 : 3),
        channelOffset_(planar != 0 ? static_cast<size_t>(n) * n * n : 1) {}

  size_t at(int i, int j, int k, int c) const {
    return ((static_cast<size_t>(i) * n_ + j) * n_ + k) * stride_ + c * channelOffset_;
  }

 private:
  size_t n_;
  size_t stride_;
  size_t channelOffset_;
};

// Calls store(i, j, k, r, g, b) for every point of a count^3 grid with the
// given step, red slowest, coordinates added up so the last one is the sum of
// the steps. Each blue row goes to the function in one call; leading
// per-channel curves are applied to the axis values once. The blue rows are
// what is shared out (many small rows keep the threads evenly loaded); every
// point is computed as in the serial order.
template <class Store>
void walkGrid(const LutFunc3D& f, int count, double step, const ParallelRows& rows,
              Store&& store) {
  constexpr int kMax = LutFunc3D::kMaxGridSize;
  double axis[3][kMax];
  double x = 0.0;
  for (int k = 0; k < count; ++k, x += step) {
    axis[0][k] = axis[1][k] = axis[2][k] = x;
  }
  const LutFunc3D* curves = f.leadingCurves();
  if (curves != nullptr) curves->evalMany(count, axis[0], axis[1], axis[2]);
  rows.run(count * count, [&](int row) {
    const int i = row / count;
    const int j = row % count;
    double r[kMax], g[kMax], b[kMax];
    for (int k = 0; k < count; ++k) {
      r[k] = axis[0][i];
      g[k] = axis[1][j];
      b[k] = axis[2][k];
    }
    if (curves != nullptr) {
      f.evalManyAfterCurves(count, r, g, b);
    } else {
      f.evalMany(count, r, g, b);
    }
    for (int k = 0; k < count; ++k) store(i, j, k, r[k], g[k], b[k]);
  });
}

}  // namespace

LutFunc3D::~LutFunc3D() = default;

void LutFunc3D::eval(double r, double g, double b, double& outR, double& outG,
                     double& outB) const {
  outR = r;
  outG = g;
  outB = b;
}

void LutFunc3D::prepare() {}

void LutFunc3D::evalMany(int count, double* r, double* g, double* b) const {
  for (int k = 0; k < count; ++k) eval(r[k], g[k], b[k], r[k], g[k], b[k]);
}

const LutFunc3D* LutFunc3D::leadingCurves() const { return nullptr; }

// Without leading curves what follows them is the whole function.
void LutFunc3D::evalManyAfterCurves(int count, double* r, double* g, double* b) const {
  evalMany(count, r, g, b);
}

void LutFunc3D::checkGridSize(int n) {
  if (n < kMinGridSize || n > kMaxGridSize) {
    throw CicSignal(3, CIC_WHERE("cicLutFunc3D", __LINE__), "illegal size for 3DLUT");
  }
}

void LutFunc3D::checkFullScale(int scale) {
  if (scale < 1 || scale > kMaxFullScale) {
    throw CicSignal(5, CIC_WHERE("cicLutFunc3D", __LINE__), "illegal value for scaling factor");
  }
}

void LutFunc3D::sample(int n, double* data, int planar) const {
  sample(n, data, planar, ParallelRows());
}

void LutFunc3D::sample(int n, double* data, int planar, const ParallelRows& rows) const {
  checkGridSize(n);
  GridLayout layout(n, planar);
  walkGrid(*this, n, 1.0 / (n - 1), rows, [&](int i, int j, int k, double r, double g, double b) {
    data[layout.at(i, j, k, 0)] = r;
    data[layout.at(i, j, k, 1)] = g;
    data[layout.at(i, j, k, 2)] = b;
  });
}

void LutFunc3D::sample16(int n, uint16_t* out, int planar, int scale,
                         bool halfResolution) const {
  sample16(n, out, planar, scale, halfResolution, ParallelRows());
}

void LutFunc3D::sample16(int n, uint16_t* out, int planar, int scale, bool halfResolution,
                         const ParallelRows& rows) const {
  checkGridSize(n);
  checkFullScale(scale);
  if (halfResolution) {
    // The midpoint fill needs a grid point at both ends of every axis.
    if (n % 2 == 0) {
      throw CicSignal(3, CIC_WHERE("cicLutFunc3D", __LINE__), "illegal size for 3DLUT");
    }
    sampleHalf16(n, out, planar, scale, rows);
  } else {
    sampleFull16(n, out, planar, scale, rows);
  }
}

void LutFunc3D::sampleFull16(int n, uint16_t* out, int planar, int scale,
                             const ParallelRows& rows) const {
  GridLayout layout(n, planar);
  walkGrid(*this, n, 1.0 / (n - 1), rows, [&](int i, int j, int k, double r, double g, double b) {
    out[layout.at(i, j, k, 0)] = toUnsigned16(r, scale);
    out[layout.at(i, j, k, 1)] = toUnsigned16(g, scale);
    out[layout.at(i, j, k, 2)] = toUnsigned16(b, scale);
  });
}

void LutFunc3D::sampleHalf16(int n, uint16_t* out, int planar, int scale,
                             const ParallelRows& rows) const {
  GridLayout layout(n, planar);
  int coarse = (n - 1) / 2 + 1;
  walkGrid(*this, coarse, 1.0 / (coarse - 1), rows,
           [&](int i, int j, int k, double r, double g, double b) {
             out[layout.at(2 * i, 2 * j, 2 * k, 0)] = toUnsigned16(r, scale);
             out[layout.at(2 * i, 2 * j, 2 * k, 1)] = toUnsigned16(g, scale);
             out[layout.at(2 * i, 2 * j, 2 * k, 2)] = toUnsigned16(b, scale);
           });
  // Every point with an odd index lies halfway between two evaluated points:
  // A lowers each odd index by one, B raises it. The signed difference is
  // halved with truncation, so the result leans towards A. Only evaluated
  // points are read, so the red planes are filled side by side.
  rows.run(n, [&](int i) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        int oi = i & 1, oj = j & 1, ok = k & 1;
        if ((oi | oj | ok) == 0) continue;
        for (int c = 0; c < 3; ++c) {
          int a = out[layout.at(i - oi, j - oj, k - ok, c)];
          int b = out[layout.at(i + oi, j + oj, k + ok, c)];
          out[layout.at(i, j, k, c)] = static_cast<uint16_t>(a + (b - a) / 2);
        }
      }
    }
  });
}

}  // namespace CameraImageCore
