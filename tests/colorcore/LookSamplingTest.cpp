#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/curves/cicHueCurve.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/functions3d/cicLutAdapter.h"
#include "colorcore/functions3d/cicLutComposite3D.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/functions3d/cicMatrixLut.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/curves/cicPowerFunc.h"

using namespace CameraImageCore;

namespace {

// The looks the sampling tests run: 0 the default look, 1 a graded look
// (video and CDL parameters, hue knots, tone map), 2 the graded look over a
// 17-point user table with the look transform on top.
class Look {
 public:
  Look(int look, int target) : luts_(nacreParametersA(), registry_) {
    luts_.setTargetColorSpace(registry_.colorSpace(target));
    if (look >= 1) grade();
    if (look == 2) {
      userTable_.resize(3 * 17 * 17 * 17);
      luts_.lut3DFunc(NodeId::kLookLut)->sample16(17, userTable_.data(), 0, 65535, false);
      luts_.setUser3DLut(17, userTable_.data(), 0, 65535);
      luts_.setVideoParameter(ParameterId::kVideoGamma, 0.9);
      luts_.setToneMap(0.6, 0.4);
    }
  }

  const LutFunc3D* node(int id) { return luts_.lut3DFunc(id); }

 private:
  void grade() {
    const struct {
      int id;
      double value;
    } video[] = {{ParameterId::kVideoSaturation, 1.3},   {ParameterId::kVideoGamma, 1.2},
                 {ParameterId::kSaturationRed, 0.7},     {ParameterId::kSaturationCyan, 1.4},
                 {ParameterId::kVideoSlopeRed, 1.1},     {ParameterId::kVideoGammaGreen, 0.9},
                 {ParameterId::kVideoPedestalRed, 0.05}, {ParameterId::kVideoPedestalBlue, -0.03}};
    for (const auto& p : video) luts_.setVideoParameter(p.id, p.value);
    luts_.setToneMap(0.3, 0.7);
    luts_.setCdlParameter(ParameterId::kCdlSlopeRed, 1.2);
    luts_.setCdlParameter(ParameterId::kCdlOffsetGreen, 0.05);
    luts_.setCdlParameter(ParameterId::kCdlPowerBlue, 0.8);
    luts_.setCdlSaturation(1.2);
  }

  ColorSpaces registry_;
  Kova2ColorLuts luts_;
  std::vector<uint16_t> userTable_;
};

std::vector<uint16_t> sampled16(const LutFunc3D* f, int n, int planar, int scale) {
  std::vector<uint16_t> table(3 * n * n * n);
  f->sample16(n, table.data(), planar, scale, false);
  return table;
}

uint64_t checksum(const std::vector<uint16_t>& table) {
  uint64_t h = 1469598103934665603ull;
  for (uint16_t v : table) {
    h = (h ^ v) * 1099511628211ull;
    h = (h ^ (v >> 8)) * 1099511628211ull;
  }
  return h;
}

// The grid one point at a time through eval, as the sampling is defined.
void referenceGrid(const LutFunc3D* f, int n, std::vector<double>& out) {
  out.assign(3 * n * n * n, 0.0);
  const double step = 1.0 / (n - 1);
  size_t e = 0;
  double r = 0.0;
  for (int i = 0; i < n; ++i, r += step) {
    double g = 0.0;
    for (int j = 0; j < n; ++j, g += step) {
      double b = 0.0;
      for (int k = 0; k < n; ++k, b += step, e += 3) {
        f->eval(r, g, b, out[e], out[e + 1], out[e + 2]);
      }
    }
  }
}

uint16_t reference16(double v, int scale) {
  double clamped = v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
  return static_cast<uint16_t>(static_cast<int>(clamped * scale + 0.5));
}

// The look's 16-bit tables as recorded from the plain point-by-point
// sampling (33 points, interleaved, full scale 65535). Faster sampling must
// not move a single entry; a deliberate change of a look re-records them.
TEST(LookSampling, LookTablesKeepTheirRecordedChecksums) {
  const struct {
    int look, target, node;
    uint64_t checksum;
  } cases[] = {
      {0, 0, 10, 0xd351d07c531bfbabull}, {0, 1, 10, 0x3cc029ba3f29aacaull},
      {0, 1, 13, 0xbf6143d5b8cf4701ull}, {0, 1, 14, 0x3cc029ba3f29aacaull},
      {0, 2, 10, 0x80068d47e7891028ull}, {0, 2, 13, 0x54fa1ad10cc49554ull},
      {0, 2, 14, 0x80068d47e7891028ull}, {0, 3, 10, 0xb8af573ba12ee177ull},
      {0, 4, 10, 0x6082e3797a9fbdd7ull}, {0, 5, 10, 0x6c806d7ba3c8c33cull},
      {0, 6, 10, 0xb475ae500365c50bull}, {0, 7, 10, 0x707d9c778ac4aff7ull},
      {1, 0, 10, 0xac62e42bc00bf0bcull}, {1, 1, 10, 0x485c1a26ead13111ull},
      {1, 1, 13, 0x4061ec1b150fdd42ull}, {1, 1, 14, 0xc939185510823f66ull},
      {1, 2, 10, 0xf229ab941bd296fdull}, {1, 2, 13, 0x853ef8250f0d54ddull},
      {1, 2, 14, 0x0db40aa7df93bd26ull}, {1, 3, 10, 0x3f50cd635d33cfdbull},
      {1, 4, 10, 0xac7534d5259e8029ull}, {1, 5, 10, 0x8d15c83c471f75feull},
      {1, 6, 10, 0x75741ad7b5ad2192ull}, {1, 7, 10, 0x784411cd38bcd595ull},
      {2, 0, 10, 0x168155d5ea3894e0ull}, {2, 1, 10, 0x05d1ed9090991b4full},
      {2, 1, 13, 0xbff43d152010bee8ull}, {2, 1, 14, 0xdfa79ef3d33bcd1aull},
      {2, 2, 10, 0x40455ba285e3e081ull}, {2, 2, 13, 0xb3f22d15f87cf255ull},
      {2, 2, 14, 0x3b0b385a21373548ull}, {2, 3, 10, 0xcdfa0a6ffa1fa373ull},
      {2, 4, 10, 0x80c94f06de81ffedull}, {2, 5, 10, 0xd5426cac65173214ull},
      {2, 6, 10, 0xe5f828233ba7fc1dull}, {2, 7, 10, 0x7928fbea926932bcull},
  };
  for (const auto& c : cases) {
    Look look(c.look, c.target);
    EXPECT_EQ(checksum(sampled16(look.node(c.node), 33, 0, 65535)), c.checksum)
        << "look " << c.look << ", target " << c.target << ", node " << c.node;
  }
}

// Both samplers give exactly what evaluating each grid point on its own
// gives, for chains with and without per-channel steps, every layout, other
// sizes and full scales.
TEST(LookSampling, SamplersMatchPointByPointEvaluation) {
  const struct {
    int look, target, node, n, planar, scale;
  } cases[] = {
      {1, 0, 10, 33, 0, 65535}, {1, 1, 13, 33, 1, 65535}, {1, 2, 14, 17, 0, 4095},
      {2, 0, 13, 33, 0, 65535}, {2, 7, 14, 9, 1, 1000},   {0, 3, 10, 65, 0, 65535},
      {1, 5, 10, 5, 0, 65535},  {1, 6, 15, 3, 1, 65535},
  };
  for (const auto& c : cases) {
    Look look(c.look, c.target);
    const LutFunc3D* f = look.node(c.node);
    std::vector<double> reference;
    referenceGrid(f, c.n, reference);
    std::vector<double> doubles(reference.size());
    f->sample(c.n, doubles.data(), c.planar);
    std::vector<uint16_t> table = sampled16(f, c.n, c.planar, c.scale);
    const size_t points = reference.size() / 3;
    for (size_t p = 0; p < points; ++p) {
      for (int ch = 0; ch < 3; ++ch) {
        size_t at = c.planar != 0 ? ch * points + p : 3 * p + ch;
        ASSERT_EQ(doubles[at], reference[3 * p + ch]) << "point " << p << ", case node " << c.node;
        ASSERT_EQ(table[at], reference16(reference[3 * p + ch], c.scale))
            << "point " << p << ", case node " << c.node;
      }
    }
  }
}

// Per-channel curves at the head of a chain, of a chain inside a chain, or on
// their own are applied to the grid's axes; the tables stay exactly those of
// point-by-point evaluation, also at half resolution.
TEST(LookSampling, LeadingCurvesGiveThePointByPointTables) {
  PowerFunc red(2.2), green(0.45), blue(1.7);
  LutAdapter curves(&red, &green, &blue);
  const double m[9] = {0.8, 0.3, -0.1, 0.05, 0.9, 0.05, -0.2, 0.1, 1.1};
  MatrixLut matrix(m);
  LutComposite3D inner;
  inner.add(&curves);
  inner.add(&matrix);
  LutComposite3DSmall outer;
  outer.add(&inner);
  outer.add(&curves);
  const int n = 9;
  for (const LutFunc3D* f : {static_cast<const LutFunc3D*>(&curves),
                             static_cast<const LutFunc3D*>(&inner),
                             static_cast<const LutFunc3D*>(&outer)}) {
    std::vector<double> reference;
    referenceGrid(f, n, reference);
    std::vector<uint16_t> table = sampled16(f, n, 0, 65535);
    for (size_t e = 0; e < reference.size(); ++e) {
      ASSERT_EQ(table[e], reference16(reference[e], 65535)) << e;
    }
    // At half resolution the even points are evaluated on the same grid.
    std::vector<uint16_t> half(table.size());
    f->sample16(n, half.data(), 0, 65535, true);
    for (int i = 0; i < n; i += 2) {
      for (int j = 0; j < n; j += 2) {
        for (int k = 0; k < n; k += 2) {
          size_t e = 3 * ((i * n + j) * n + k);
          ASSERT_EQ(half[e], table[e]);
          ASSERT_EQ(half[e + 2], table[e + 2]);
        }
      }
    }
  }
}

// The built-in curves against their formulas, bit for bit, on both sides of
// the break and at the ends of the range.
TEST(LookSampling, PowerCurvesMatchTheirFormulasExactly) {
  for (const Pfwl* f : {pfwlGamma238(), pfwlGamma2725(), pfwlGamma3(), pfwlGamma36()}) {
    const double g = f->gamma(), a = f->offset();
    for (double v : {0.0, 0.01, f->breakPoint(), 0.0625, 0.3, 0.77, 0.999999, 1.0, 1.25}) {
      double decoded = v > f->breakPoint() ? std::pow((v + a) / (1.0 + a), g) : v / f->slope();
      EXPECT_EQ(f->eval(v), decoded) << g << " " << v;
      double light = v;
      double encoded = light > f->breakPoint() / f->slope()
                           ? (1.0 + a) * std::pow(light, 1.0 / g) - a
                           : f->slope() * light;
      EXPECT_EQ(f->inverse(light), encoded) << g << " " << v;
    }
  }
}

// A hue curve whose knots all return to 1 is flat again; while a knot
// differs, the factor follows the curve at the vector's angle.
TEST(LookSampling, HueFactorFollowsTheKnots) {
  HueCurve hue;
  const double directions[][2] = {{0.3, 0.1}, {-0.2, 0.05}, {1.0, -0.17}, {-0.1, -0.1}, {0, 0}};
  auto expectCurve = [&](const char* state) {
    for (const auto& d : directions) {
      EXPECT_EQ(hue.evalDirection(d[0], d[1]), hue.eval(std::atan2(d[1], d[0]))) << state;
    }
  };
  expectCurve("neutral");
  hue.setSaturation(2, 0.5);
  EXPECT_NE(hue.evalDirection(1.0, -0.17), 1.0);
  expectCurve("one knot at 0.5");
  hue.setSaturation(0, 1.7);
  hue.setSaturation(2, 1.0);
  expectCurve("first knot at 1.7");
  hue.setSaturation(0, 1.0);
  expectCurve("back to neutral");
  EXPECT_EQ(hue.evalDirection(1.0, -0.17), 1.0);
}

}  // namespace
