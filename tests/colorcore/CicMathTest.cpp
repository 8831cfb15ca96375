/*
 * Checks the matrix, spline and scalar routines against results worked out by hand. Comparisons
 * are exact where the arithmetic allows it and use a small tolerance elsewhere. The failure cases
 * matter as much as the values: a singular matrix or a bad knot index must leave the target as it
 * was, and conversions to integers must give a defined result for NaN, infinities and values out
 * of range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "colorcore/maths/cicMath.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/maths/cicMatrix3i.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicSpline.h"
#include "colorcore/maths/cicVector3.h"

using namespace CameraImageCore;

namespace {

// A tolerance of 0.0 demands equal values.
void expectMatrixNear(const Matrix3& actual, const Matrix3& expected, double tolerance) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST(Matrix3, MultiplyApplyAndInverse) {
  Matrix3 a(2, 1, 0, 0, 1, 3, 1, 0, 1);
  Matrix3 b(1, 2, 3, 4, 5, 6, 7, 8, 9);
  Matrix3 ab;
  a.multiply(b, ab);
  // The first row is 2*1 + 1*4 = 6, 2*2 + 1*5 = 9 and 2*3 + 1*6 = 12, which also fixes the order
  // of the factors as a times b.
  expectMatrixNear(ab, Matrix3(6, 9, 12, 25, 29, 33, 8, 10, 12), 0.0);

  double r, g, bl;
  a.apply(1, 2, 3, r, g, bl);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(g, 11);
  EXPECT_EQ(bl, 4);

  Matrix3 inv;
  bool ok = false;
  Matrix3::inverse(a, inv, ok);
  ASSERT_TRUE(ok);
  Matrix3 product;
  a.multiply(inv, product);
  // A default Matrix3 is the identity, so it serves as the expected product.
  expectMatrixNear(product, Matrix3(), 1e-15);

  Matrix3::inverse(Matrix3(), inv, ok);
  EXPECT_TRUE(ok);
  expectMatrixNear(inv, Matrix3(), 0.0);
}

TEST(Matrix3, SingularInverseLeavesTargetAlone) {
  Matrix3 twoEqualRows(1, 2, 3, 1, 2, 3, 0, 1, 5);
  // The nines would reveal even a partial write. Two equal rows make the determinant zero, and the
  // caller learns of it only through ok.
  Matrix3 target(9, 9, 9, 9, 9, 9, 9, 9, 9);
  bool ok = true;
  Matrix3::inverse(twoEqualRows, target, ok);
  EXPECT_FALSE(ok);
  expectMatrixNear(target, Matrix3(9, 9, 9, 9, 9, 9, 9, 9, 9), 0.0);
}

TEST(Matrix3, SaturateAboutLumaWeights) {
  Matrix3 m(0.9, 0.1, 0.0, 0.05, 0.9, 0.05, 0.0, 0.2, 0.8);
  Vector3 w{0.2126, 0.7152, 0.0722};
  Matrix3 out;
  m.saturate(w, 1.0, out);
  // Saturation 1 must give back the matrix itself.
  expectMatrixNear(out, m, 0.0);

  // s = 0: every output equals the weighted sum.
  m.saturate(w, 0.0, out);
  double r, g, b;
  out.apply(0.3, 0.6, 0.1, r, g, b);
  double mr, mg, mb;
  m.apply(0.3, 0.6, 0.1, mr, mg, mb);
  double luma = w.x * mr + w.y * mg + w.z * mb;
  EXPECT_NEAR(r, luma, 1e-15);
  EXPECT_NEAR(g, luma, 1e-15);
  EXPECT_NEAR(b, luma, 1e-15);
}

TEST(Matrix3, NormaliseRowsAndDiagonal) {
  Matrix3 m(1, 0.5, 0.5, 0.2, 0.2, 0.2, 0, 0, 1);
  Matrix3 out;
  m.normaliseRows(out);
  // One divisor serves the whole matrix, namely the largest row sum. The sums are 2, 0.6 and 1, so
  // everything is halved and the second row becomes 0.1, not 1/3. This keeps the ratios between
  // the rows.
  expectMatrixNear(out, Matrix3(0.5, 0.25, 0.25, 0.1, 0.1, 0.1, 0, 0, 0.5), 0.0);
  Matrix3 unit(1, 0, 0, 0.5, 0.5, 0, 0, 0, 1);
  unit.normaliseRows(out);
  expectMatrixNear(out, unit, 0.0);
  Matrix3::diagonal({2, 3, 4}, out);
  expectMatrixNear(out, Matrix3(2, 0, 0, 0, 3, 0, 0, 0, 4), 0.0);

  const int values[9] = {2, 0, 0, 0, 1, 1, -1, 0, 3};
  int r, g, b;
  Matrix3i(values).apply(10, 20, 30, r, g, b);
  EXPECT_EQ(r, 20);
  EXPECT_EQ(g, 50);
  EXPECT_EQ(b, 80);
}

// Passing false puts off the recalculation while the knots are incomplete, so computeCoefficients
// must run before the first evaluate.
Spline threeKnots() {
  Spline s(3);
  const double x[3] = {0, 1, 3}, y[3] = {0, 2, 3}, slope[3] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) {
    s.setKnotX(i, x[i], false);
    s.setKnotY(i, y[i], false);
    s.setKnotSlope(i, slope[i], false);
  }
  s.computeCoefficients();
  return s;
}

TEST(Spline, PassesThroughKnotsWithTheirSlopesAndIsConstantOutside) {
  Spline s = threeKnots();
  EXPECT_EQ(s.evaluate(0), 0);
  EXPECT_DOUBLE_EQ(s.evaluate(1), 2);
  EXPECT_EQ(s.evaluate(3), 3);
  EXPECT_EQ(s.evaluate(-5), 0);
  EXPECT_EQ(s.evaluate(7), 3);
  const double h = 1e-6;
  // The end samples lie one h inside the outer knots. The difference reaches only h/2 to either
  // side and so stays clear of the constant part outside.
  for (double x : {h, 1.0, 3.0 - h}) {
    double slope = (s.evaluate(x + h / 2) - s.evaluate(x - h / 2)) / h;
    double expected = x < 0.5 ? 2 : x < 2 ? 1 : 0;
    EXPECT_NEAR(slope, expected, 1e-5) << x;
  }
}

TEST(Spline, SecantSlopesGiveAStraightLine) {
  // Knot 0 keeps its initial position (0, 0). With knot 1 at (2, 1) the secant slope is 0.5, and
  // the cubic shrinks to x/2.
  Spline s(2);
  s.setKnotX(1, 2, false);
  s.setKnotY(1, 1, false);
  s.setKnotSlope(0, 0.5, false);
  s.setKnotSlope(1, 0.5, true);
  for (double x : {0.25, 0.7, 1.9}) EXPECT_NEAR(s.evaluate(x), x / 2, 1e-15);
}

TEST(Spline, BadIndexRaisesCodeOneAndChangesNothing) {
  Spline s = threeKnots();
  // The indices just outside either end of three knots.
  for (int i : {-1, 3}) {
    try {
      s.setKnotY(i, 5, true);
      FAIL() << "no signal for index " << i;
    } catch (const CicSignal& signal) {
      EXPECT_EQ(signal.code(), 1);
      EXPECT_STREQ(signal.message(), "illegal knot index");
    }
    EXPECT_THROW(s.blendKnotSlope(i, 5, 0.5, true), CicSignal);
    EXPECT_THROW(s.clearKnot(i), CicSignal);
  }
  EXPECT_DOUBLE_EQ(s.evaluate(2), threeKnots().evaluate(2));
}

TEST(Spline, BlendKeepsAShareOfTheOldValue) {
  Spline s = threeKnots();
  s.blendKnotY(1, 4, 0.25, true);  // 0.75 * 4 + 0.25 * 2
  EXPECT_DOUBLE_EQ(s.y(1), 3.5);
  EXPECT_DOUBLE_EQ(s.evaluate(1), 3.5);
  s.blendKnotSlope(1, 3, 0.5, true);
  // 0.5 * 3 + 0.5 * 1, the old slope being 1.
  EXPECT_DOUBLE_EQ(s.slope(1), 2);
  s.clearKnot(1);
  EXPECT_DOUBLE_EQ(s.evaluate(2), 3.5);
  s.clearSegment(0);
  // Start value 0 plus start slope 2 times 0.5. The curved terms no longer count, or the segment
  // would bend towards 3.5.
  EXPECT_DOUBLE_EQ(s.evaluate(0.5), 1.0);
}

TEST(CicMath, ScalarRoutines) {
  EXPECT_EQ(roundHalfAway(2.5f), 3.0f);
  EXPECT_EQ(roundHalfAway(-2.5f), -3.0f);
  EXPECT_EQ(roundHalfAway(-2.49f), -2.0f);
  // The difference is one step between neighbouring doubles at 1.0, and the last argument is the
  // number of steps allowed.
  EXPECT_TRUE(nearlyEqual(1.0, 1.0 + 2.220446049250313e-16, 1));
  EXPECT_FALSE(nearlyEqual(1.0, 1.0 + 4 * 2.220446049250313e-16, 2));
  // Qualified to keep it apart from the log2 of the C library.
  EXPECT_DOUBLE_EQ(CameraImageCore::log2(8.0), 3.0);

  double r, b;
  gainsToChromaticity(2.0, 1.0, r, b);
  // Chromaticities come from the reciprocal gains with green at 1: 0.5 + 1 + 1 = 2.5.
  EXPECT_DOUBLE_EQ(r, 0.5 / 2.5);
  EXPECT_DOUBLE_EQ(b, 1.0 / 2.5);

  double h[4];
  hermiteBasis(2.5, 2.0, 4.0, h);  // t = 0.25, width 2
  EXPECT_DOUBLE_EQ(h[0], 1.5 * 0.5625);
  EXPECT_DOUBLE_EQ(h[1], 2.5 * 0.0625);
  // The two slope weights carry the width 2 as a factor, since the slopes are per unit of x and
  // not of t.
  EXPECT_DOUBLE_EQ(h[2], 2 * 0.25 * 0.5625);
  EXPECT_DOUBLE_EQ(h[3], -2 * 0.0625 * 0.75);
}

TEST(CicMath, FloatToIntegerNeverUndefined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Scaling truncates: 0.99999 * 65535 is about 65534.3 and gives 65534. The full scale itself is
  // held to 0..65535, so 70000 acts as 65535 and -5 as 0.
  struct Case {
    double v;
    int fullScale;
    unsigned expected;
  } cases[] = {
      {0.0, 65535, 0},      {1.0, 65535, 65535},   {0.5, 1000, 500},     {1.0 / 3, 1000, 333},
      {-0.1, 65535, 0},     {1.7, 4095, 4095},     {nan, 65535, 0},      {inf, 65535, 65535},
      {-inf, 65535, 0},     {1.0, 70000, 65535},   {1.0, -5, 0},         {0.99999, 65535, 65534},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUnsigned16(c.v, c.fullScale), c.expected) << c.v << " " << c.fullScale;
  }
  EXPECT_EQ(truncateToInt32(nan), INT_MIN);
  EXPECT_EQ(truncateToInt32(1e300), INT_MIN);
  EXPECT_EQ(truncateToInt32(-2.9), -2);
  // The fraction is cut before the range matters, so this still fits, while NaN and 1e300 give
  // INT_MIN.
  EXPECT_EQ(truncateToInt32(2147483647.5), INT_MAX);
}

}  // namespace
