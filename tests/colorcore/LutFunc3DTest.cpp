/*
 * Checks the samplers of LutFunc3D and the functions built on its eval: chains, per-channel
 * curves, matrices and colour conversions. Small local functions with easily computed results
 * stand in for real looks, and a plain LutFunc3D serves as the identity. The sampler tests read
 * the grid entries back by index, while the others call eval directly. Refused arguments surface
 * as a CicSignal, which signalCode turns into a number to compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/functions3d/cicColorConversionFunc.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/functions3d/cicLutAdapter.h"
#include "colorcore/functions3d/cicLutComposite3D.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/curves/cicLutFuncTriple.h"
#include "colorcore/functions3d/cicMatrixLut.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

// A function that tags each channel so the layout of a sampled grid shows.
class Tagged : public LutFunc3D {
 public:
  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override {
    // The offsets are larger than the 0 to 1 span of the grid, so one value names both channel and
    // coordinate: 20.5 can only be green at 0.5.
    outR = r + 10.0;
    outG = g + 20.0;
    outB = b + 30.0;
  }
};

// Ignores its input, so every grid entry holds the same value and out-of-range numbers or NaN
// reach the rounding step of sample16 directly.
class Constant : public LutFunc3D {
 public:
  explicit Constant(double v) : v_(v) {}
  void eval(double, double, double, double& r, double& g, double& b) const override {
    r = g = b = v_;
  }

 private:
  double v_;
};

// Treats red and green differently, so that swapping those channels before or after it gives
// different results and the order of a chain shows.
class AddTenth : public LutFunc3D {
 public:
  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override {
    outR = r + 0.1;
    outG = g * 2.0;
    outB = b - 0.1;
  }
};

class Square : public LutFunc {
 public:
  double eval(double x) const override { return x * x; }
};

// Returns the code of the CicSignal the call raises, or 0 if it completes. Any other exception
// passes through and fails the test.
int signalCode(const std::function<void()>& call) {
  try {
    call();
  } catch (const CicSignal& signal) {
    return signal.code();
  }
  return 0;
}

TEST(LutFunc3D, SampleWalksRedSlowestInBothLayouts) {
  Tagged f;
  const int n = 3;
  std::vector<double> planar(3 * n * n * n), interleaved(3 * n * n * n);
  f.sample(n, planar.data(), 1);
  f.sample(n, interleaved.data(), 0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        // Blue moves by one point, green by n and red by n * n; planar storage adds n * n * n per
        // channel.
        int e = (i * n + j) * n + k;
        const double expected[3] = {i * 0.5 + 10, j * 0.5 + 20, k * 0.5 + 30};
        for (int c = 0; c < 3; ++c) {
          EXPECT_DOUBLE_EQ(planar[c * n * n * n + e], expected[c]) << e;
          EXPECT_DOUBLE_EQ(interleaved[3 * e + c], expected[c]) << e;
        }
      }
    }
  }
}

TEST(LutFunc3D, Sample16RoundsClampsAndHonoursScale) {
  LutFunc3D identity;
  const int n = 5;
  std::vector<uint16_t> grid(3 * n * n * n);
  for (int scale : {65535, 4095}) {
    identity.sample16(n, grid.data(), 0, scale, false);
    EXPECT_EQ(grid[0], 0);
    EXPECT_EQ(grid[3 * (n - 1) + 2], scale);                  // blue index n - 1
    EXPECT_EQ(grid[3 * (n - 1) * n * n], scale);              // red index n - 1
    // Tells rounding from truncation: at scale 4095 the product is 1023.75, which must be stored
    // as 1024.
    EXPECT_EQ(grid[3 * 1 + 2], static_cast<int>(0.25 * scale + 0.5));
  }
  for (double v : {-0.2, 1.7, std::nan("")}) {
    Constant c(v);
    c.sample16(3, grid.data(), 1, 1000, false);
    // NaN fails the comparison with 1, so it is expected to become 0, like a negative value.
    EXPECT_EQ(grid[13], v > 1 ? 1000 : 0) << v;
  }
}

TEST(LutFunc3D, SamplersRefuseSizesAndScalesOutsideTheirBounds) {
  LutFunc3D f;
  // Both buffers have room for 66 points, so even an accepted oversized call would stay inside
  // them. The fill values -1 and 7 show below that the first entry was not written by a refused
  // call.
  std::vector<double> d(3 * 66 * 66 * 66, -1.0);
  std::vector<uint16_t> u(3 * 66 * 66 * 66, 7);
  for (int n : {-1, 0, 1, 2, 66}) {
    EXPECT_EQ(signalCode([&] { f.sample(n, d.data(), 1); }), 3) << n;
    EXPECT_EQ(signalCode([&] { f.sample16(n, u.data(), 1, 65535, false); }), 3) << n;
  }
  for (int scale : {-5, 0, 65536}) {
    EXPECT_EQ(signalCode([&] { f.sample16(3, u.data(), 1, scale, false); }), 5) << scale;
  }
  // Half resolution needs an odd size: with 4 points the even ones are 0 and 2, and point 3 has no
  // evaluated neighbour after it.
  EXPECT_EQ(signalCode([&] { f.sample16(4, u.data(), 1, 65535, true); }), 3);
  EXPECT_EQ(d[0], -1.0);
  EXPECT_EQ(u[0], 7);
  // 65 is the largest size accepted, and the last entry is blue at 1.
  EXPECT_EQ(signalCode([&] { f.sample(65, d.data(), 0); }), 0);
  EXPECT_DOUBLE_EQ(d[3 * (65 * 65 * 65) - 1], 1.0);
}

// Half resolution evaluates the even points and fills the rest with the
// truncated integer midpoint of two evaluated neighbours.
TEST(LutFunc3D, HalfResolutionFillsTruncatedMidpoints) {
  class Coarse : public LutFunc3D {
   public:
    // Values 100 and 103 (scale 1000) alternate between even points along blue.
    void eval(double r, double g, double b, double& outR, double& outG,
              double& outB) const override {
      // At the odd points, b = 0.25 and 0.75, both comparisons are false and direct evaluation
      // would give red 103. The expected 101 and 102 therefore prove that these points were filled
      // in, not evaluated.
      outR = (b < 0.25 || b > 0.75) ? 0.100 : 0.103;
      outG = (b < 0.25 || b > 0.75) ? 0.103 : 0.100;
      outB = r + g;
    }
  } f;
  const int n = 5;
  std::vector<uint16_t> half(3 * n * n * n), full(3 * n * n * n);
  f.sample16(n, half.data(), 0, 1000, true);
  // The expected numbers follow first + (second - first) / 2 in integers, which truncates towards
  // the first neighbour: 100 + 1 = 101, but 103 - 1 = 102.
  EXPECT_EQ(half[3 * 1 + 0], 101);  // between 100 and 103
  EXPECT_EQ(half[3 * 1 + 1], 102);  // between 103 and 100
  EXPECT_EQ(half[3 * 3 + 0], 102);  // between 103 and 100
  // The blue channel is linear in red and green, so the midpoints of a cell's
  // centre, faces and edges agree with full evaluation up to truncation.
  LutFunc3D identity;
  identity.sample16(n, half.data(), 1, 1000, true);
  identity.sample16(n, full.data(), 1, 1000, false);
  for (size_t i = 0; i < full.size(); ++i) EXPECT_NEAR(half[i], full[i], 1) << i;
}

TEST(LutFunc3D, ChainsRunInOrderAndEmptyChainsAreIdentity) {
  LutComposite3D chain;
  LutComposite3DSmall small;
  double r, g, b;
  chain.eval(0.2, 0.3, 0.4, r, g, b);
  // The comparison is exact, so an empty chain may not disturb even the last bit.
  EXPECT_EQ(r + g + b, 0.2 + 0.3 + 0.4);
  small.eval(0.2, 0.3, 0.4, r, g, b);
  EXPECT_DOUBLE_EQ(g, 0.3);

  AddTenth add;
  double m[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};  // swaps red and green
  MatrixLut swap(m);
  chain.add(&add);
  chain.add(&swap);
  small.add(&add);
  small.add(&swap);
  for (const LutFunc3D* f : {static_cast<const LutFunc3D*>(&chain),
                             static_cast<const LutFunc3D*>(&small)}) {
    // The input becomes (0.3, 0.6, 0.3) after the addition and (0.6, 0.3, 0.3) after the swap. In
    // the reverse order red and green would both be 0.4.
    f->eval(0.2, 0.3, 0.4, r, g, b);
    EXPECT_DOUBLE_EQ(r, 0.6);
    EXPECT_DOUBLE_EQ(g, 0.3);
    EXPECT_DOUBLE_EQ(b, 0.3);
  }
}

TEST(LutFunc3D, SmallChainHoldsTenFunctions) {
  LutComposite3DSmall small;
  AddTenth add;
  LutFunc3D identity;
  for (int i = 0; i < 10; ++i) small.add(&identity);
  // The eleventh function is refused with code 5, and the ten already held stay in place.
  EXPECT_EQ(signalCode([&] { small.add(&add); }), 5);
  EXPECT_EQ(small.count(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(small.function(i), &identity);
  small.clear();
  EXPECT_EQ(small.count(), 0);
  for (int i = 0; i < 10; ++i) small.add(&add);
  double r, g, b;
  // Red collects ten rounded additions of 0.1 and needs a tolerance; green doubles ten times to
  // 1024, which also shows that nothing is clamped between steps.
  small.eval(0.0, 1.0, 2.0, r, g, b);
  EXPECT_NEAR(r, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(g, 1024.0);
}

TEST(LutFunc3D, AdapterAppliesOneCurvePerChannel) {
  Square square;
  LutAdapter adapter;
  double r, g, b;
  adapter.eval(0.5, 0.6, 0.7, r, g, b);
  EXPECT_DOUBLE_EQ(g, 0.6);
  // Channel 1 is green; red and blue have no curve yet and must pass unchanged.
  EXPECT_EQ(adapter.setFunction(1, &square), 1);
  adapter.eval(0.5, 0.6, 0.7, r, g, b);
  EXPECT_DOUBLE_EQ(r, 0.5);
  EXPECT_DOUBLE_EQ(g, 0.36);
  EXPECT_DOUBLE_EQ(b, 0.7);

  LutFuncTriple triple;
  triple.setAll(&square, identityLutFunc(), &square);
  LutAdapter fromTriple(triple);
  fromTriple.eval(0.5, 0.6, 0.7, r, g, b);
  EXPECT_DOUBLE_EQ(r, 0.25);
  EXPECT_DOUBLE_EQ(g, 0.6);
  EXPECT_DOUBLE_EQ(b, 0.49);
}

TEST(LutFunc3D, MatrixClipsEachChannelToTheUnitRange) {
  const double m[9] = {0.8, 0.3, 0.1, -0.5, 0.2, 0.1, 0.5, 0.5, 0.5};
  MatrixLut matrix(m);
  double r, g, b;
  // The row sums are 1.2, -0.2 and 1.5, so both ends of the clipping are reached.
  matrix.eval(1.0, 1.0, 1.0, r, g, b);
  EXPECT_EQ(r, 1.0);
  EXPECT_EQ(g, 0.0);
  EXPECT_EQ(b, 1.0);
  matrix.eval(0.5, 0.5, 0.5, r, g, b);
  EXPECT_DOUBLE_EQ(r, 0.6);
  EXPECT_DOUBLE_EQ(b, 0.75);
}

TEST(LutFunc3D, ColorConversionDecodesConvertsAndEncodes) {
  ColorSpaces registry;
  const DisplayColorSpace* rec709 = registry.colorSpace(ColorSpaceIndex::kRec1886);
  const DisplayColorSpace* rec2020 = registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24);
  ColorConversionFunc same(rec709, rec709);
  EXPECT_TRUE(same.isSameColorSpace());
  // Here prepare comes before the first eval of a conversion, even between equal spaces.
  same.prepare(false);
  double r, g, b;
  same.eval(0.3, 0.5, 0.7, r, g, b);
  EXPECT_NEAR(r, 0.3, 1e-9);
  EXPECT_NEAR(b, 0.7, 1e-9);

  ColorConversionFunc convert(rec2020, rec709);
  EXPECT_FALSE(convert.isSameColorSpace());
  convert.prepare(false);
  // White stays white; a Rec. 2020 primary lies outside Rec. 709 and clips.
  convert.eval(1.0, 1.0, 1.0, r, g, b);
  EXPECT_NEAR(r, 1.0, 1e-6);
  EXPECT_NEAR(g, 1.0, 1e-6);
  EXPECT_NEAR(b, 1.0, 1e-6);
  convert.eval(0.0, 1.0, 0.0, r, g, b);
  // Linear red is negative here and clamps to 0. The expected value is the encoded 0, so the check
  // does not depend on what the curve returns there.
  EXPECT_EQ(r, rec709->inverseEotf(false)->eval(0.0));
  EXPECT_NEAR(g, 1.0, 1e-6);

  // By hand: decode, matrix, clamp, encode.
  double m[9];
  rec2020->rgbToRgb(*rec709, m);
  const LutFunc* decode = rec2020->eotf(false);
  const LutFunc* encode = rec709->inverseEotf(false);
  // These muted values keep the converted light inside 0 to 1, so the sums below can leave out the
  // clamp. The matrix is read by rows: m[0] to m[2] make red, m[6] to m[8] blue.
  double lr = decode->eval(0.6), lg = decode->eval(0.5), lb = decode->eval(0.4);
  convert.eval(0.6, 0.5, 0.4, r, g, b);
  EXPECT_NEAR(r, encode->eval(m[0] * lr + m[1] * lg + m[2] * lb), 1e-12);
  EXPECT_NEAR(b, encode->eval(m[6] * lr + m[7] * lg + m[8] * lb), 1e-12);
}

}  // namespace
