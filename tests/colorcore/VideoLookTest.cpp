/*
 * Checks the video look stage by stage: encodeForTarget against stored numbers, shapeLook for the
 * chroma controls, and eval or sample for the whole path. Apart from the reference rows,
 * expectations are mostly relations, such as a changed look against an untouched one built from
 * the same registry. The registry is declared before the looks that take it and also hands out the
 * targets passed to setColorSpace. The last two tests cover the separate look transform and the
 * legacy look.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ReferenceData.h"
#include "colorcore/cicIds.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/functions3d/cicKova2VideoLookTransform.h"
#include "colorcore/functions3d/cicKova2VideoLut.h"
#include "colorcore/curves/cicPQ2L.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/functions3d/cicVestaLegacyLook.h"

using namespace CameraImageCore;

namespace {

// RGB of a colour given as luma, chroma and hue angle in the look's
// opponent space.
void fromPolar(double y, double chroma, double angle, double rgb[3]) {
  // The matrix is read row by row, one row per output channel, its columns weighting luma and the
  // two opponent axes. With chroma 0 both axis terms vanish and only the luma column counts.
  const double* m = Kova2VideoAdjustments::kFromOpponent;
  double p = chroma * std::cos(angle), q = chroma * std::sin(angle);
  for (int c = 0; c < 3; ++c) rgb[c] = m[3 * c] * y + m[3 * c + 1] * p + m[3 * c + 2] * q;
}

// Taking the LutFunc3D base lets one helper serve both the video lut and the look transform.
void evalLook(const LutFunc3D& f, const double in[3], double out[3]) {
  f.eval(in[0], in[1], in[2], out[0], out[1], out[2]);
}

// data/video_targets.txt holds numpy's result of the published target
// formulas (BT.1886-style power functions with linear segment, ST 2084,
// BT.2100 HLG) for a handful of lattice points.
TEST(VideoLook, TargetStageMatchesThePythonReference) {
  ColorSpaces registry;
  Kova2VideoLut look(registry);
  auto rows = readReferenceRows("video_targets.txt");
  // Without the exact count, an empty or shortened file would pass, because the loop would compare
  // little or nothing. Each row holds the target's index, three inputs, then three expected
  // outputs.
  ASSERT_EQ(rows.size(), 60u);
  for (const auto& row : rows) {
    int entry = std::stoi(row[0]);
    look.setColorSpace(registry.colorSpace(entry));
    double in[3], out[3];
    for (int c = 0; c < 3; ++c) in[c] = std::stod(row[1 + c]);
    look.encodeForTarget(in, out);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(out[c], std::stod(row[4 + c]), 1e-7)
          << "entry " << entry << " at " << row[1] << " " << row[2] << " " << row[3] << " ch " << c;
    }
  }
}

TEST(VideoLook, NeutralInputsStayNeutral) {
  ColorSpaces registry;
  Kova2VideoLut look(registry);
  // A step of 0.125 is exact in binary, so the loop really reaches 1.0 and tests nine greys.
  for (double v = 0.0; v <= 1.0; v += 0.125) {
    double in[3] = {v, v, v}, out[3];
    evalLook(look, in, out);
    EXPECT_NEAR(out[0], out[1], 1e-6) << v;
    EXPECT_NEAR(out[2], out[1], 1e-6) << v;
  }
}

TEST(VideoLook, SaturationZeroRemovesAllChroma) {
  ColorSpaces registry;
  Kova2VideoLut look(registry);
  look.setSaturation(0.0);
  double in[3], shaped[3];
  fromPolar(0.45, 0.2, 2.2, in);
  look.shapeLook(in[0], in[1], in[2], shaped);
  EXPECT_EQ(shaped[0], shaped[1]);
  EXPECT_EQ(shaped[2], shaped[1]);
}

TEST(VideoLook, HueSaturationActsAtItsOwnKnot) {
  ColorSpaces registry;
  Kova2VideoLut plain(registry), boosted(registry), grey(registry);
  boosted.setHueSaturation(4, 2.0);
  grey.setSaturation(0.0);
  // Hue angles in radians, in the order of setHueSaturation's index, so only 1.804, at index 4,
  // should react to the boost.
  const double knots[6] = {-2.371, -1.337, -0.175, 0.77, 1.804, 2.967};
  for (int i = 0; i < 6; ++i) {
    double in[3], a[3], b[3], l[3];
    fromPolar(0.4, 0.03, knots[i], in);
    plain.shapeLook(in[0], in[1], in[2], a);
    boosted.shapeLook(in[0], in[1], in[2], b);
    // With saturation 0 every channel equals the luma, which supplies the zero point for the
    // ratio. If luma were 0.40 and plain red 0.42, a doubled chroma would give 0.44 and a ratio of
    // 2.
    grey.shapeLook(in[0], in[1], in[2], l);
    // The red difference is the red channel's distance from the luma.
    double ratio = (b[0] - l[0]) / (a[0] - l[0]);
    EXPECT_NEAR(ratio, i == 4 ? 2.0 : 1.0, 1e-9) << knots[i];
  }
}

TEST(VideoLook, GammaIsTheMasterTimesTheChannelGamma) {
  ColorSpaces registry;
  Kova2VideoLut plain(registry), graded(registry);
  // Only red gets a channel gamma, so green shows the master alone: a plain 0.25 would become 0.5.
  graded.setChannelGamma(0.5, 0);
  graded.setGamma(2.0);
  double in[3] = {0.3, 0.5, 0.4}, a[3], b[3];
  evalLook(plain, in, a);
  evalLook(graded, in, b);
  EXPECT_DOUBLE_EQ(b[0], a[0]);                  // 2.0 x 0.5 = 1
  EXPECT_NEAR(b[1], std::pow(a[1], 0.5), 1e-12);  // curve gamma 1 / 2
}

TEST(VideoLook, TargetsSwitchBetweenThePaths) {
  ColorSpaces registry;
  Kova2VideoLut fresh(registry), look(registry);
  look.setColorSpace(registry.colorSpace(ColorSpaceIndex::kRec2100Pq));
  EXPECT_TRUE(look.isPqTarget());
  look.setColorSpace(registry.colorSpace(ColorSpaceIndex::kRec2100Hlg));
  EXPECT_TRUE(look.isHlgTarget());
  EXPECT_FALSE(look.isPqTarget());

  // This look never was a PQ target, so exact equality shows that the detour through PQ left
  // nothing behind in the other one.
  Kova2VideoLut hlg(registry);
  hlg.setColorSpace(registry.colorSpace(ColorSpaceIndex::kRec2100Hlg));
  double in[3] = {0.6, 0.4, 0.3}, a[3], b[3];
  evalLook(look, in, a);
  evalLook(hlg, in, b);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(a[c], b[c]);

  look.setColorSpace(registry.colorSpace(ColorSpaceIndex::kRec1886));
  EXPECT_FALSE(look.isPqTarget() || look.isHlgTarget());
  evalLook(look, in, a);
  // No target was ever set on this look, so the match also pins Rec.1886 as the default result.
  evalLook(fresh, in, b);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(a[c], b[c]);
  EXPECT_THROW(look.setColorSpace(nullptr), CicSignal);
}

TEST(VideoLook, PqOutputStaysWithinTheDisplayRange) {
  ColorSpaces registry;
  Kova2VideoLut look(registry);
  look.setColorSpace(registry.colorSpace(ColorSpaceIndex::kRec2100Pq));
  PQ2L pq;
  // The limits are turned into PQ signal first, because the sampled grid holds encoded values.
  const double low = pq.inverse(1e-7), high = pq.inverse(0.1);
  const int n = 9;
  std::vector<double> grid(3 * n * n * n);
  look.sample(n, grid.data(), 0);
  for (double v : grid) {
    ASSERT_GE(v, low - 1e-15);
    ASSERT_LE(v, high + 1e-15);
  }
  // Only levels 100 and 200 are known to the HDR paths.
  look.setLevel(200.0);
  double out[3], in[3] = {0.5, 0.4, 0.3};
  evalLook(look, in, out);
  // The refused level still has an effect: the next evaluation throws too, so catching this signal
  // does not bring back the working 200.
  EXPECT_THROW(look.setLevel(150.0), CicSignal);
  EXPECT_THROW(evalLook(look, in, out), CicSignal);
}

// The compression curve leaves 0 with slope 1, rises steadily and settles
// at c = 0.3333333 for large inputs.
TEST(VideoLook, HdrCompressionRisesSmoothlyToItsCeiling) {
  ColorSpaces registry;
  Kova2VideoLut look(registry);
  EXPECT_NEAR(look.hdrCompression(1e-4) / 1e-4, 1.0, 1e-3);
  double previous = look.hdrCompression(0.0);
  for (double x = 0.01; x < 4.0; x += 0.01) {
    double y = look.hdrCompression(x);
    ASSERT_GE(y, previous - 1e-12) << x;
    // With a slope of at most about 1, a step of 0.01 can raise the curve by about 0.01; the limit
    // leaves a tenth more for rounding.
    ASSERT_LT(y - previous, 0.011) << x;  // no jump
    previous = y;
  }
  EXPECT_DOUBLE_EQ(look.hdrCompression(10.0), 0.3333333);
}

TEST(VideoLook, LookTransformTracksModificationAndRemovesChroma) {
  ColorSpaces registry;
  Kova2VideoLookTransform transform;
  EXPECT_FALSE(transform.isModified());
  transform.setColorSpace(registry.colorSpace(ColorSpaceIndex::kRec2020Gamma24));
  EXPECT_FALSE(transform.isModified());
  // Choosing a target above did not count as a modification, but setting a pedestal does, until
  // reset.
  transform.setChannelPedestal(0.0, 2);
  EXPECT_TRUE(transform.isModified());
  transform.reset();
  EXPECT_FALSE(transform.isModified());

  // At the defaults the tone map is undone and redone: nearly the identity.
  double in[3] = {0.35, 0.5, 0.62}, out[3];
  evalLook(transform, in, out);
  // The round trip is only approximate, hence 0.01 here against 1e-12 for the chroma removal
  // below.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], in[c], 0.01) << c;
  transform.setSaturation(0.0);
  evalLook(transform, in, out);
  EXPECT_NEAR(out[0], out[1], 1e-12);
  EXPECT_NEAR(out[2], out[1], 1e-12);
  EXPECT_THROW(transform.setHueSaturation(0, 2.5), CicSignal);
}

TEST(VideoLook, LegacyLookMapsItsInputRangeOntoTheDisplay) {
  VestaLegacyLook legacy;
  legacy.setInputRange(0.1, 0.9);
  double r, g, b;
  legacy.eval(0.9, 0.9, 0.9, r, g, b);
  EXPECT_NEAR(r, 1.0, 1e-9);
  EXPECT_NEAR(b, 1.0, 1e-9);
  legacy.eval(0.1, 0.1, 0.1, r, g, b);
  // The bottom of the input range lands on the curve's inverse of a small positive value, not on
  // an assumed 0.
  EXPECT_NEAR(g, pfwlGamma2725()->inverse(0.0012210012646391988), 1e-9);
  EXPECT_NEAR(r, g, 1e-6);  // the legacy matrix keeps grey grey
}

}  // namespace
