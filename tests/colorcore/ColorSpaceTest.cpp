/*
 * Checks a registry of display colour spaces, single spaces built by hand and two special views
 * against stored reference matrices, published Rec. 709 numbers and expected errors. Reference
 * rows are parsed from a text file into a map, and the matrices computed for the registry's
 * entries are compared with the map's rows. Exact comparison is used where a shortcut or a shared
 * function object must be returned unchanged, and a tolerance where two computing routes may round
 * differently. The tests share only constants and helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "ReferenceData.h"
#include "colorcore/cicIds.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/curves/cicLutFuncInv.h"
#include "colorcore/curves/cicLutInverse.h"
#include "colorcore/spaces/cicNacreView.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/spaces/cicVestaLegacyView.h"

using namespace CameraImageCore;

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Matrices of data/colorspaces.txt keyed by their leading words.
std::map<std::string, std::vector<double>> referenceMatrices() {
  std::map<std::string, std::vector<double>> matrices;
  // A row is a few identifying words followed by matrix entries. Rows that begin with "rgb" carry
  // two indices, source and target, so three words form the key; other rows carry one index.
  for (const auto& row : readReferenceRows("colorspaces.txt")) {
    size_t words = row[0] == "rgb" ? 3 : 2;
    std::string key;
    // Each word is followed by a space, so source 0 and target 2 give the key "rgb 0 2 " with a
    // trailing space. Lookups must build their keys the same way or they find nothing.
    for (size_t i = 0; i < words; ++i) key += row[i] + " ";
    std::vector<double> values;
    // std::stod throws on text that is not a number, so a damaged row stops the test instead of
    // giving a wrong reference.
    for (size_t i = words; i < row.size(); ++i) values.push_back(std::stod(row[i]));
    matrices[key] = values;
  }
  return matrices;
}

// A key missing from the reference map yields an empty vector through operator[], and the size
// check turns that into a named failure before any entry is read. ASSERT_EQ leaves only this
// helper, so the caller goes on to its next matrix.
void expectMatrixNear(const double* actual, const std::vector<double>& expected,
                      double tolerance, const std::string& what) {
  ASSERT_EQ(expected.size(), 9u) << what;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

// The reference is numpy's solve/inverse of the same published primaries and
// CAT02; the two routes differ only by rounding (well under 1e-12).
TEST(ColorSpaces, MatricesMatchTheReference) {
  auto reference = referenceMatrices();
  ColorSpaces registry;
  for (int i = 0; i < ColorSpaces::kCount; ++i) {
    double m[9];
    registry.colorSpace(i)->rgbToXyz(m);
    expectMatrixNear(m, reference["npm " + std::to_string(i) + " "], 1e-12, "npm " + std::to_string(i));
    // The argument 4 asks for coefficients rounded to four decimals, which is why the tolerance
    // can be as tight as 1e-15.
    registry.colorSpace(i)->ycbcrMatrix(m, 4);
    expectMatrixNear(m, reference["ycbcr4 " + std::to_string(i) + " "], 1e-15,
                     "ycbcr " + std::to_string(i));
    for (int j = 0; j < ColorSpaces::kCount; ++j) {
      std::string key = "rgb " + std::to_string(i) + " " + std::to_string(j) + " ";
      // The object is the source and the argument the target, in the same order as the indices in
      // the key. The case i == j is covered too.
      registry.colorSpace(i)->rgbToRgb(*registry.colorSpace(j), m);
      expectMatrixNear(m, reference[key], 1e-12, key);
      // Full adaptation: white stays white.
      for (int row = 0; row < 3; ++row) {
        // A row sum is that row's output for the input (1, 1, 1), so a sum of 1 in all three rows
        // maps white to white.
        EXPECT_NEAR(m[3 * row] + m[3 * row + 1] + m[3 * row + 2], 1.0, 1e-12) << key;
      }
    }
  }
}

TEST(ColorSpaces, PublishedValuesOfRec709) {
  ColorSpaces registry;
  const DisplayColorSpace& rec709 = *registry.colorSpace(ColorSpaceIndex::kRec1886);
  double m[9];
  rec709.lumaMatrix(m);
  const double luma[3] = {0.212639, 0.7151687, 0.0721923};
  // The three rows of the luma matrix are the same weights, so i % 3 picks the expected column
  // whatever the row.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], luma[i % 3], 5e-8);
  rec709.ycbcrMatrix(m, 4);
  const double ycbcr[9] = {0.2126, 0.7152, 0.0722, -0.1146, -0.3854, 0.5, 0.5, -0.4542, -0.0458};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], ycbcr[i], 1e-15) << i;
  rec709.ycbcrMatrix(m, 0);
  // With 0 the weights stay unrounded: 0.7151687 / 1.8556154 is about 0.3854078. The rounded
  // -0.3854 is about 8e-6 away, far outside the tolerance, so this tells the two modes apart.
  EXPECT_NEAR(m[4], -0.7151687 / (2 * (1 - 0.0721923)), 1e-7);

  rec709.rgbToRgb(*registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24), m);
  const double to2020[9] = {0.6274039, 0.329283,  0.0433131, 0.0690973, 0.9195404,
                            0.0113623, 0.0163914, 0.0880133, 0.8955953};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], to2020[i], 5e-8) << i;

  // Same name: exactly the identity.
  auto copy = ColorSpaces::createEntry(ColorSpaceIndex::kRec1886);
  rec709.rgbToRgb(*copy, m);
  // No tolerance here: multiplying a matrix by its computed inverse would usually leave rounding
  // residue, so equality shows that the identity was written directly.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], kIdentity[i]);

  // The area is that of the triangle of primaries in the xy plane: 0.5 * (0.34 * 0.27 + 0.49 *
  // 0.27) = 0.11205.
  EXPECT_NEAR(rec709.gamutArea(), 0.11205, 1e-12);
  EXPECT_NEAR(registry.colorSpace(ColorSpaceIndex::kP3D65Gamma26)->gamutArea(), 0.152, 1e-12);
  EXPECT_NEAR(registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24)->gamutArea(), 0.2118665, 1e-12);
  double x, z;
  rec709.whiteXZ(x, z);
  // The white point is scaled to Y = 1, so X = x / y, about 0.9505, and Z = (1 - x - y) / y, about
  // 1.0891.
  EXPECT_DOUBLE_EQ(x, 0.3127 / 0.329);
  EXPECT_DOUBLE_EQ(z, (1 - 0.3127 - 0.329) / 0.329);
}

TEST(ColorSpaces, NamesAndLookUp) {
  ColorSpaces registry;
  // An entry can be found under more than one name: both spellings of the P3 name lead to the same
  // object. An unknown name, a null name and an index out of range give nullptr rather than an
  // error.
  EXPECT_EQ(registry.find("com.apple.proapps.colorspace.dci.p3.gamma26"),
            registry.colorSpace(ColorSpaceIndex::kDciP3Gamma26));
  EXPECT_EQ(registry.find("com.apple.proapps.colorspace.p3.dci.gamma26"),
            registry.colorSpace(ColorSpaceIndex::kDciP3Gamma26));
  EXPECT_EQ(registry.find("com.apple.proapps.colorspace.dci.d60.gamma26"),
            registry.colorSpace(ColorSpaceIndex::kP3D60Gamma26));
  EXPECT_EQ(registry.find("com.apple.proapps.colorspace.aces.acesproxy"),
            registry.colorSpace(ColorSpaceIndex::kAcesProxy));
  EXPECT_EQ(registry.find("com.apple.proapps.colorspace.rec709"), nullptr);
  EXPECT_EQ(registry.find(nullptr), nullptr);
  EXPECT_EQ(registry.colorSpace(8), nullptr);
  EXPECT_EQ(registry.colorSpace(-1), nullptr);

  const DisplayColorSpace& rec709 = *registry.colorSpace(ColorSpaceIndex::kRec1886);
  // The number is an offset into the space's own name. "com.apple.proapps.colorspace." is 29
  // characters long, so the comparison starts at "rec1886"; those 7 characters bring the full
  // length to 36.
  EXPECT_TRUE(rec709.hasName("rec1886", 29));
  // hasName needs the whole remainder to match, so a shortened name fails. matchesPrefix accepts
  // text that goes on after the name, such as ".extra" or a trailing space.
  EXPECT_FALSE(rec709.hasName("rec188", 29));
  EXPECT_TRUE(rec709.matchesPrefix("rec1886.extra", 29));
  // An offset beyond the end of the name matches nothing, not even the empty string.
  EXPECT_FALSE(rec709.hasName("", 1000));
  EXPECT_EQ(rec709.nameLength(), 36);
  EXPECT_TRUE(registry.colorSpace(ColorSpaceIndex::kP3D65Gamma26)
                  ->matchesPrefix("com.apple.proapps.colorspace.dci.d65.gamma26 ", 0));
  EXPECT_TRUE(rec709.isDifferent(*registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24)));
  EXPECT_FALSE(rec709.isSame(*registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24)));

  for (int i = 0; i < ColorSpaces::kCount; ++i) {
    EXPECT_EQ(registry.colorSpace(i)->isHdr(), i == 5 || i == 6) << i;
  }
}

TEST(DisplayColorSpace, TransferFunctionsByType) {
  ColorSpaces registry;
  const DisplayColorSpace& rec709 = *registry.colorSpace(ColorSpaceIndex::kRec1886);
  // This is the float 2.4f widened to double. Writing 2.4 here would fail the exact comparison,
  // and the powers below need the same widened value.
  EXPECT_EQ(rec709.gamma(), 2.4000000953674316);
  // The flag selects the curve: false returns the shared object for this gamma, compared by
  // address, and true returns the pure power. The inverse functions follow the same flag.
  EXPECT_EQ(rec709.eotf(false), pfwlGamma2725());
  EXPECT_EQ(rec709.eotf(true)->eval(0.5), std::pow(0.5, 2.4000000953674316));
  EXPECT_EQ(rec709.inverseEotf(false)->eval(0.3), pfwlGamma2725()->inverse(0.3));
  EXPECT_EQ(rec709.inverseEotf(true)->eval(0.3), std::pow(0.3, 1 / 2.4000000953674316));
  EXPECT_EQ(registry.colorSpace(ColorSpaceIndex::kDciP3Gamma26)->eotf(false), pfwlGamma3());
  EXPECT_EQ(registry.colorSpace(ColorSpaceIndex::kDciP3Gamma26)->gamma(), 2.5999999046325684);
  // For the two HDR entries the flag makes no difference; both settings return the same shared
  // curve.
  for (int hdr : {5, 6}) {
    EXPECT_EQ(registry.colorSpace(hdr)->eotf(false), pfwlGamma36());
    EXPECT_EQ(registry.colorSpace(hdr)->eotf(true), pfwlGamma36());
    EXPECT_EQ(registry.colorSpace(hdr)->inverseEotf(true)->eval(0.2), pfwlGamma36()->inverse(0.2));
  }
  EXPECT_EQ(registry.colorSpace(ColorSpaceIndex::kAcesProxy)->eotf(true)->eval(0.37), 0.37);
  EXPECT_EQ(registry.colorSpace(ColorSpaceIndex::kAcesProxy)->inverseEotf(false)->eval(0.37), 0.37);

  // Any other gamma: the pure power serves both directions.
  DisplayColorSpace custom({0.3127, 0.329}, {0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06},
                           DisplayColorSpace::kPowerLaw, 2.2, "custom", nullptr);
  EXPECT_EQ(custom.eotf(false)->eval(0.5), std::pow(0.5, 2.2));
  EXPECT_EQ(custom.inverseEotf(false), custom.inverseEotf(true));

  // A display profile's tone curves.
  const uint16_t forward[3] = {0, 16384, 65535};
  const uint16_t backward[3] = {0, 49151, 65535};
  // The tables hold samples scaled by 65535. The input 0.5 falls on the middle of three samples,
  // so the inverse gives 49151 / 65535, about 0.75, without interpolation.
  LutInverse curves(forward, backward, 3, 65535);
  DisplayColorSpace profile({0.3127, 0.329}, {0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}, &curves,
                            "display", nullptr);
  EXPECT_EQ(profile.eotfType(), DisplayColorSpace::kGammaTable);
  // The profile hands back the caller's own curve object rather than a copy, so the curves must
  // outlive the profile.
  EXPECT_EQ(profile.eotf(true), &curves);
  EXPECT_DOUBLE_EQ(profile.inverseEotf(false)->eval(0.5), 49151.0 / 65535);
}

TEST(DisplayColorSpace, ConstructionErrors) {
  struct Case {
    int code;
    const char* message;
    const char* where;
  };
  // Runs a construction that must throw and compares code, message and location text. Returning
  // normally is recorded as a failure, while an exception of another type is not caught here and
  // fails the test through the framework.
  auto expectSignal = [](auto construct, Case expected) {
    try {
      construct();
      ADD_FAILURE() << expected.message;
    } catch (const CicSignal& s) {
      EXPECT_EQ(s.code(), expected.code);
      EXPECT_STREQ(s.message(), expected.message);
      EXPECT_STREQ(s.where(), expected.where);
    }
  };
  const DoublePair r{0.64, 0.33}, g{0.3, 0.6}, b{0.15, 0.06};
  // NaN is tried because ordinary comparisons with it are false: a test for x <= 0 alone would let
  // it through.
  for (DoublePair white : {DoublePair{0, 0.33}, DoublePair{0.31, 0}, DoublePair{std::nan(""), 0.3}}) {
    // The white is checked first, even with an unknown type.
    expectSignal([&] { DisplayColorSpace(white, r, g, b, 9, 0, "x", nullptr); },
                 {3, "Illegal white chromaticity", "../../src/cicSrcColorSpaceInfo.cpp:17 ERROR"});
  }
  const DoublePair d65{0.3127, 0.329};
  // Type 3 is recognised but needs the constructor that takes a curve, so it has its own code 18.
  // The values 0, 6 and -2 are unknown types and give code 3.
  expectSignal([&] { DisplayColorSpace(d65, r, g, b, 3, 0, "x", nullptr); },
               {18, "Use other constructor for this EOTF type",
                "../../src/cicDisplayColorSpace.cpp:56 ERROR"});
  for (int type : {0, 6, -2}) {
    expectSignal([&] { DisplayColorSpace(d65, r, g, b, type, 0, "x", nullptr); },
                 {3, "Unknown EOTF type", "../../src/cicDisplayColorSpace.cpp:76 ERROR"});
  }
  expectSignal([&] { DisplayColorSpace(d65, r, g, b, static_cast<const LutFuncInv*>(nullptr), "x", nullptr); },
               {3, "Unhandled gamma lut", "../../src/cicDisplayColorSpace.cpp:85 ERROR"});
}

TEST(NacreView, ConvertsNothing) {
  ColorSpaces registry;
  NacreView view;
  double m[9];
  for (int i = 0; i < ColorSpaces::kCount; ++i) {
    // The target is ignored: the matrix is the exact identity for all registry entries, and the
    // transfer functions below return their input unchanged.
    view.rgbToRgb(*registry.colorSpace(i), m);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], kIdentity[k]);
  }
  EXPECT_TRUE(NacreView::isNacreView(view));
  EXPECT_FALSE(NacreView::isNacreView(*registry.colorSpace(ColorSpaceIndex::kRec1886)));
  EXPECT_EQ(view.eotf(true)->eval(0.42), 0.42);
  EXPECT_EQ(view.inverseEotf(false)->eval(0.42), 0.42);
  view.lumaMatrix(m);
  // Luma weights are still available, here the green weight in the last row, held to six decimals
  // rather than derived from primaries.
  EXPECT_EQ(m[7], 0.715169);
  EXPECT_FALSE(view.isHdr());
}

TEST(VestaLegacyView, FixedMatrixThenTheTarget) {
  ColorSpaces registry;
  VestaLegacyView view;
  // Each row sums to 1, for example 1.485007 - 0.401216 - 0.083791, so neutral colours stay
  // neutral.
  const double legacy[9] = {1.485007,  -0.401216, -0.083791, -0.033732, 1.282887,
                            -0.249155, 0.010776,  -0.122018, 1.111242};
  double m[9];
  view.rgbToRgb(*registry.colorSpace(ColorSpaceIndex::kRec1886), m);
  // For Rec. 1886 the stored matrix comes back bit for bit, with no multiplication that could
  // round it.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], legacy[i]);

  double to2020[9];
  registry.colorSpace(ColorSpaceIndex::kRec1886)
      ->rgbToRgb(*registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24), to2020);
  view.rgbToRgb(*registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24), m);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      double expected = 0;
      // The stored matrix is applied first and the conversion from Rec. 1886 to the target second,
      // so it stands on the right of the product. Swapping the factors gives another result.
      for (int k = 0; k < 3; ++k) expected += to2020[3 * row + k] * legacy[3 * k + col];
      EXPECT_NEAR(m[3 * row + col], expected, 1e-15);
    }
  }
  view.lumaMatrix(m);
  EXPECT_EQ(m[0], 0.212639);

  // The transfer function is the normalised tone map onto [5/4095, 1].
  const LutFunc* eotf = view.eotf(false);
  EXPECT_EQ(eotf->eval(0.0), 0.0012210012646391988);
  EXPECT_NEAR(eotf->eval(1.0), 1.0, 1e-15);
  // The pointer fetched before this call is used again after it, so the range changes the existing
  // function in place. The new ends 0.0928 and 0.9 then map to the same outputs as 0 and 1 did
  // before.
  view.setInputRange(0.0928, 0.9);
  EXPECT_NEAR(eotf->eval(0.9), 1.0, 1e-15);
  EXPECT_NEAR(eotf->eval(0.0928), 0.0012210012646391988, 1e-15);
}

}  // namespace
