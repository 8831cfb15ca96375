#include <gtest/gtest.h>

#include <OpenColorIO/OpenColorIO.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "colorcore/functions3d/cicLut3D.h"
#include "colorcore/errors/cicSignal.h"
#include "support/TemporaryFolder.h"

namespace OCIO = OCIO_NAMESPACE;
using namespace CameraImageCore;

namespace {

// A lattice of random 16-bit entries, interleaved, red index slowest.
std::vector<uint16_t> randomLattice(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, 65535);
  std::vector<uint16_t> table(3 * n * n * n);
  for (uint16_t& v : table) v = static_cast<uint16_t>(value(random));
  return table;
}

std::vector<uint16_t> identityLattice(int n, int planar, int scale) {
  LutFunc3D identity;
  std::vector<uint16_t> table(3 * n * n * n);
  identity.sample16(n, table.data(), planar, scale, false);
  return table;
}

// The same lattice with all red, then all green, then all blue.
std::vector<uint16_t> toPlanar(const std::vector<uint16_t>& interleaved, int n) {
  size_t count = static_cast<size_t>(n) * n * n;
  std::vector<uint16_t> planar(3 * count);
  for (size_t e = 0; e < count; ++e) {
    for (int c = 0; c < 3; ++c) planar[c * count + e] = interleaved[3 * e + c];
  }
  return planar;
}

// A .cube file lists red fastest, so the lattice is walked in the other order.
void writeCube(const std::string& path, const std::vector<uint16_t>& table, int n) {
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr) << path;
  std::fprintf(file, "LUT_3D_SIZE %d\n", n);
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) {
        const uint16_t* e = &table[3 * ((r * n + g) * n + b)];
        std::fprintf(file, "%.9g %.9g %.9g\n", e[0] / 65535.0, e[1] / 65535.0, e[2] / 65535.0);
      }
    }
  }
  std::fclose(file);
}

int signalCode(Lut3D& lut, int n, const uint16_t* table, int scale) {
  try {
    lut.setTable(n, table, 0, scale);
  } catch (const CicSignal& signal) {
    return signal.code();
  }
  return 0;
}

// OpenColorIO reads the lattice from a .cube file and interpolates it
// tetrahedrally in float32; the two must agree to float32 precision (values
// are near 1, so 2e-6 allows a few float rounding steps).
TEST(Lut3D, TetrahedralAgreesWithOpenColorIO) {
  const int n = 17;
  std::vector<uint16_t> table = randomLattice(n, 1234);
  TestSupport::TemporaryFolder folder("lumora-lut3d");
  const std::string cube = folder.file("reference.cube");
  writeCube(cube, table, n);
  auto file = OCIO::FileTransform::Create();
  file->setSrc(cube.c_str());
  file->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
  auto cpu = OCIO::Config::CreateRaw()->getProcessor(file)->getOptimizedCPUProcessor(
      OCIO::BIT_DEPTH_F32, OCIO::BIT_DEPTH_F32, OCIO::OPTIMIZATION_NONE);

  Lut3D lut(n, table.data(), 0, 65535);
  std::mt19937 random(99);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 2000; ++i) {
    float rgb[3] = {unit(random), unit(random), unit(random)};
    double r, g, b;
    lut.eval(rgb[0], rgb[1], rgb[2], r, g, b);
    cpu->applyRGB(rgb);
    ASSERT_NEAR(r, rgb[0], 2e-6) << i;
    ASSERT_NEAR(g, rgb[1], 2e-6) << i;
    ASSERT_NEAR(b, rgb[2], 2e-6) << i;
  }
}

TEST(Lut3D, WithoutTableIsTheIdentity) {
  Lut3D lut;
  double r, g, b;
  lut.eval(-0.5, 0.25, 7.0, r, g, b);
  EXPECT_EQ(r, -0.5);
  EXPECT_EQ(g, 0.25);
  EXPECT_EQ(b, 7.0);
}

// Both interpolators, both layouts: the lattice points come back exactly and
// the unit corner gives the last entry.
TEST(Lut3D, ReproducesTheLatticePoints) {
  const int n = 5;
  std::vector<uint16_t> interleaved = randomLattice(n, 7);
  std::vector<uint16_t> planar = toPlanar(interleaved, n);
  for (bool tricubic : {false, true}) {
    Lut3D fromInterleaved(n, interleaved.data(), 0, 65535, tricubic);
    Lut3D fromPlanar(n, planar.data(), 1, 65535, tricubic);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
          const uint16_t* e = &interleaved[3 * ((i * n + j) * n + k)];
          double x = i / 4.0, y = j / 4.0, z = k / 4.0;
          for (const Lut3D* lut : {&fromInterleaved, &fromPlanar}) {
            double r, g, b;
            lut->eval(x, y, z, r, g, b);
            ASSERT_NEAR(r * 65535, e[0], 1e-7) << tricubic << " " << i << j << k;
            ASSERT_NEAR(g * 65535, e[1], 1e-7);
            ASSERT_NEAR(b * 65535, e[2], 1e-7);
          }
        }
      }
    }
  }
}

// Outside [0, 1] the edge cells continue: a lattice of a linear function
// gives that function back beyond its ends, unclamped.
TEST(Lut3D, ExtrapolatesTheEdgeCellsLinearly) {
  const int n = 5;
  // Full scale 4 makes the 5-point lattice exact.
  std::vector<uint16_t> table = identityLattice(n, 0, 4);
  Lut3D lut(n, table.data(), 0, 4);
  double r, g, b;
  lut.eval(-0.1, 0.0, 0.0, r, g, b);
  EXPECT_NEAR(r, -0.1, 1e-12);
  lut.eval(1.2, 1.2, 1.2, r, g, b);
  EXPECT_NEAR(g, 1.2, 1e-12);
  lut.eval(0.3, -0.25, 1.5, r, g, b);
  EXPECT_NEAR(r, 0.3, 1e-12);
  EXPECT_NEAR(g, -0.25, 1e-12);
  EXPECT_NEAR(b, 1.5, 1e-12);
}

TEST(Lut3D, EqualFractionsFollowTheCellDiagonal) {
  const int n = 3;
  std::vector<uint16_t> table = randomLattice(n, 5);
  Lut3D lut(n, table.data(), 0, 1000);
  double r, g, b;
  lut.eval(0.15, 0.15, 0.15, r, g, b);  // cell 0, fractions 0.3
  const int far = 3 * ((1 * n + 1) * n + 1);
  EXPECT_NEAR(b * 1000, table[2] + 0.3 * (table[far + 2] - table[2]), 1e-9);
}

// The six tetrahedra written out as nested strict comparisons, one channel of
// an interleaved lattice, for inputs inside [0, 1].
double tetrahedralReference(const std::vector<uint16_t>& t, int n, int ch, double r, double g,
                            double b) {
  auto cell = [n](double x, int& i, double& f) {
    i = std::min(static_cast<int>(x * (n - 1)), n - 2);
    f = x * (n - 1) - i;
  };
  int i, j, k;
  double fr, fg, fb;
  cell(r, i, fr);
  cell(g, j, fg);
  cell(b, k, fb);
  auto at = [&](int corner) -> int {
    return t[3 * (((i + (corner >> 2)) * n + j + ((corner >> 1) & 1)) * n + k + (corner & 1)) +
             ch];
  };
  auto path = [&](int a, int c, double f1, double f2, double f3) {
    return at(0) + (at(a) - at(0)) * f1 + (at(c) - at(a)) * f2 + (at(7) - at(c)) * f3;
  };
  if (fr > fg) {
    if (fg > fb) return path(4, 6, fr, fg, fb);
    if (fb > fr) return path(1, 5, fb, fr, fg);
    return path(4, 5, fr, fb, fg);
  }
  if (fr > fb) return path(2, 6, fg, fr, fb);
  if (fb > fg) return path(1, 3, fb, fg, fr);
  return path(2, 3, fg, fb, fr);
}

// Fractions drawn from a few values make equal fractions common, so every
// tie rule is taken, and none of them is a binary fraction, so a wrong choice
// among tied tetrahedra shows in the rounding: the results match the rule
// table to the last bit.
TEST(Lut3D, TetrahedraAndTheirTiesFollowTheRuleTable) {
  const double fractions[] = {0.0, 0.1, 0.35, 0.6, 0.85};
  for (int n : {2, 5}) {
    std::vector<uint16_t> table = randomLattice(n, 11);
    Lut3D lut(n, table.data(), 0, 1);
    std::mt19937 random(8);
    std::uniform_int_distribution<int> cell(0, n - 2), fraction(0, 4);
    for (int s = 0; s < 3000; ++s) {
      double in[3], out[3];
      for (double& v : in) v = (cell(random) + fractions[fraction(random)]) / (n - 1);
      lut.eval(in[0], in[1], in[2], out[0], out[1], out[2]);
      for (int ch = 0; ch < 3; ++ch) {
        ASSERT_EQ(out[ch], tetrahedralReference(table, n, ch, in[0], in[1], in[2]))
            << n << ": " << in[0] << " " << in[1] << " " << in[2] << " channel " << ch;
      }
    }
  }
}

TEST(Lut3D, IdentityTablesGiveBackTheirInput) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int n : {3, 17, 33, 65}) {
    std::vector<uint16_t> table = identityLattice(n, 1, 65535);
    for (bool tricubic : {false, true}) {
      Lut3D lut(n, table.data(), 1, 65535, tricubic);
      for (int i = 0; i < 200; ++i) {
        double x = unit(random), y = unit(random), z = unit(random), r, g, b;
        lut.eval(x, y, z, r, g, b);
        ASSERT_NEAR(r, x, 1.0 / 65535) << n << " " << tricubic;
        ASSERT_NEAR(g, y, 1.0 / 65535);
        ASSERT_NEAR(b, z, 1.0 / 65535);
      }
    }
  }
}

// Tricubic interpolation is smooth where tetrahedral is piecewise linear: on
// a lattice of a smooth curve it lands closer to the curve between points.
TEST(Lut3D, TricubicFollowsASmoothFunctionCloser) {
  const int n = 9;
  class Smooth : public LutFunc3D {
   public:
    void eval(double r, double g, double b, double& outR, double& outG,
              double& outB) const override {
      outR = 0.5 + 0.4 * std::sin(3.0 * r) * std::cos(2.0 * g);
      outG = g * g * b;
      outB = 0.2 + 0.6 * b * b * b;
    }
  } smooth;
  std::vector<uint16_t> table(3 * n * n * n);
  smooth.sample16(n, table.data(), 0, 65535, false);
  Lut3D tetrahedral(n, table.data(), 0, 65535, false), tricubic(n, table.data(), 0, 65535, true);
  double errTetra = 0.0, errTri = 0.0;
  for (double x = 0.03; x < 1.0; x += 0.07) {
    double er, eg, eb, r, g, b;
    smooth.eval(x, 1.0 - x, x * x, er, eg, eb);
    tetrahedral.eval(x, 1.0 - x, x * x, r, g, b);
    errTetra += std::fabs(r - er) + std::fabs(g - eg) + std::fabs(b - eb);
    tricubic.eval(x, 1.0 - x, x * x, r, g, b);
    errTri += std::fabs(r - er) + std::fabs(g - eg) + std::fabs(b - eb);
  }
  EXPECT_LT(errTri, errTetra / 4);
}

TEST(Lut3D, WildInputsStayFiniteAndBadTablesAreRefused) {
  std::vector<uint16_t> table = identityLattice(3, 0, 65535);
  Lut3D lut(3, table.data(), 0, 65535);
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {std::nan(""), inf, -inf, 1e300, -1e300}) {
    double r, g, b;
    lut.eval(v, v, 0.5, r, g, b);
    EXPECT_TRUE(std::isfinite(r) && std::isfinite(g)) << v;
    EXPECT_NEAR(b, 0.5, 1e-4) << v;
    if (std::isnan(v)) {
      EXPECT_EQ(r, 0.0);
    }
  }
  EXPECT_EQ(signalCode(lut, 1, table.data(), 65535), 3);
  EXPECT_EQ(signalCode(lut, 66, table.data(), 65535), 3);
  EXPECT_EQ(signalCode(lut, 3, nullptr, 65535), 3);
  EXPECT_EQ(signalCode(lut, 3, table.data(), 0), 5);
  EXPECT_EQ(signalCode(lut, 3, table.data(), 65536), 5);
  // The refused calls left the table in place.
  double r, g, b;
  lut.eval(0.25, 0.5, 0.75, r, g, b);
  EXPECT_NEAR(r, 0.25, 1e-5);
  EXPECT_EQ(lut.scale(), 65535.0);
}

}  // namespace
