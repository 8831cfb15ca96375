/*
 * Multiplies a colour by a 3x3 matrix that setMatrix copies in, so the caller's array need not
 * outlive the call. eval only passes the stored matrix to the static applyClamped.
 */
#include "colorcore/functions3d/cicMatrixLut.h"

#include <algorithm>

namespace CameraImageCore {

namespace {

// Below 0 gives 0, otherwise the smaller of 1 and v.
double clampUnit(double v) { return v < 0.0 ? 0.0 : std::min(1.0, v); }

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

MatrixLut::MatrixLut() { setMatrix(kIdentity); }

MatrixLut::MatrixLut(const double m[9]) { setMatrix(m); }

MatrixLut::~MatrixLut() = default;

void MatrixLut::setMatrix(const double m[9]) { std::copy(m, m + 9, m_); }

void MatrixLut::applyClamped(const double m[9], double r, double g, double b, double& outR,
                             double& outG, double& outB) {
  // The clamp acts on the finished sum: terms of 1.5 and -0.7 give 0.8, where clamping each term
  // first would give 0.3.
  outR = clampUnit(m[0] * r + m[1] * g + m[2] * b);
  outG = clampUnit(m[3] * r + m[4] * g + m[5] * b);
  outB = clampUnit(m[6] * r + m[7] * g + m[8] * b);
}

void MatrixLut::eval(double r, double g, double b, double& outR, double& outG,
                     double& outB) const {
  applyClamped(m_, r, g, b, outR, outG, outB);
}

}  // namespace CameraImageCore
