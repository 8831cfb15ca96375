/*
 * Checks two display lookup-table classes, one converting between colour spaces and one driven by
 * calibration records, along with the false-colour bands. The tests change a setting such as
 * gamma, mode, calibration or target, then fetch the function, matrix or bands and compare them
 * with values worked out from the inputs. Refused settings are checked by signal code, and in
 * several cases by reading the object again to see which state it kept. A fixture supplies a
 * colour space registry and two spaces from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colorcore/cicIds.h"
#include "colorcore/display/cicCalibratedDisplayLut.h"
#include "colorcore/display/cicColorConversionLut.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/display/cicDisplayCalibrationV2.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

// Turns a thrown signal into its code, with 0 meaning that the call returned normally. Exceptions
// of other types pass through and fail the test.
template <class Call>
int codeOf(Call&& call) {
  try {
    call();
  } catch (const CicSignal& s) {
    return s.code();
  }
  return 0;
}

class DisplayLutTest : public testing::Test {
 protected:
  // The registry must be declared before the two pointers, because members are initialised in
  // order of declaration and the pointers are looked up in it. The framework builds a new fixture
  // for each test.
  ColorSpaces registry;
  const DisplayColorSpace* rec709 = registry.colorSpace(ColorSpaceIndex::kRec1886);
  const DisplayColorSpace* p3 = registry.colorSpace(ColorSpaceIndex::kP3D65Gamma26);
};

}  // namespace

TEST_F(DisplayLutTest, ConversionToItselfIsBypassed) {
  ColorConversionLut lut(rec709, rec709);
  EXPECT_TRUE(lut.isBypassed());
  EXPECT_EQ(lut.lutFunc(), identityLutFunc());
  EXPECT_EQ(lut.rgbLutFunc(), identityLutFuncRgb());
  // setFalseColor returns the previous setting, so this first call gives false and the later
  // switch-off gives true. Turning it on ends the bypass even when source and target are the same.
  EXPECT_FALSE(lut.setFalseColor(true));
  EXPECT_FALSE(lut.isBypassed());
  EXPECT_NE(lut.rgbLutFunc(), identityLutFuncRgb());
  EXPECT_TRUE(lut.setFalseColor(false));
  EXPECT_EQ(codeOf([&] { lut.setTarget(nullptr); }), 3);
  EXPECT_EQ(codeOf([&] { ColorConversionLut(rec709, nullptr); }), 3);
}

TEST_F(DisplayLutTest, ViewingGammaAndSaturation) {
  ColorConversionLut lut(rec709, p3);
  ASSERT_FALSE(lut.isBypassed());
  const LutFunc* encode = p3->inverseEotf(false);
  // Gammas 0 and 1 both leave the signal as it is, while 2 takes the square root before the
  // target's encoding: 0.1 becomes about 0.316 and is then encoded.
  for (double gamma : {0.0, 1.0, 2.0}) {
    lut.setViewingGamma(gamma);
    const LutFuncRgb* out = lut.rgbLutFunc();
    for (double x : {0.0, 0.1, 0.5, 0.9, 1.0}) {
      double r, g, b;
      out->eval(x, r, g, b);
      double expected = encode->eval(gamma == 2.0 ? std::sqrt(x) : x);
      EXPECT_NEAR(r, expected, 1e-12) << gamma << " " << x;
      EXPECT_NEAR(b, expected, 1e-12);
    }
  }
  EXPECT_EQ(codeOf([&] { lut.setViewingSaturation(0.0); }), 3);
  // A saturation of 0 is refused, but 0.5 is accepted. The matrix is bit for bit the same at 0.5
  // and 1, so matrix() does not depend on this setting.
  EXPECT_EQ(codeOf([&] { lut.setViewingSaturation(0.5); }), 0);
  double a[9], b[9];
  lut.matrix(a);
  lut.setViewingSaturation(1.0);
  lut.matrix(b);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], b[i]);
}

TEST_F(DisplayLutTest, FalseColorBands) {
  FalseColorEntry bands[6] = {{0, 0.2, 0, 0, 0},     {0.1, 0.3, 0, 0, 0},  {0.4, 0.4005, 0, 0, 0},
                              {0.5, 0.6, 0, 0, 0},   {0.7, 0.8, 0, 0, 0},  {0.9, 1.0, 0, 0, 0}};
  // Three rules show in the results. Band 0 is cut from 0.2 to the start of band 1 at 0.1. Band 2
  // is only 0.0005 wide, so its low end moves down to reach the minimum width of 1/1023. The last
  // band is extended to 1.001, so an input of exactly 1 lies below its upper end.
  DisplayLut::normaliseBands(bands, 1.0 / 1023);
  EXPECT_EQ(bands[0].high, 0.1);
  EXPECT_NEAR(bands[2].low, 0.4005 - 1.0 / 1023, 1e-15);
  EXPECT_EQ(bands[5].high, 1.001);
  EXPECT_EQ(bands[0].low, 0.0);

  ColorConversionLut lut(rec709, p3);
  Nacre curve(nacreParametersA(), 800);
  lut.updateFalseColorBands(curve);
  for (int band : {2, 3}) {
    // The exposure bands 2 and 3 start where the log bands do but have a set width of 0.0208. Band
    // 2 is centred on the curve's encoding offset, hence half that width, 0.0104, below.
    EXPECT_EQ(lut.exposureBands()[band].low, lut.logBands()[band].low);
    EXPECT_NEAR(lut.exposureBands()[band].high - lut.exposureBands()[band].low, 0.0208, 1e-12);
  }
  EXPECT_NEAR(lut.exposureBands()[2].low, curve.encodingOffset() - 0.0104, 1e-15);
  lut.setFalseColor(true);
  for (int mode : {0, 1, 2}) {
    lut.setFalseColorMode(mode);
    // The returned function is not needed; the call is made so that the bands are read after the
    // table has been requested for the new mode.
    lut.rgbLutFunc();
    const FalseColorEntry* used = lut.falseColorBands();
    EXPECT_EQ(used[0].low, 0.0);
    EXPECT_EQ(used[5].high, 1.001);
    // In all three modes the bands must stay in order without overlap and be at least 1/1023 wide.
    for (int i = 0; i + 1 < 6; ++i) EXPECT_LE(used[i].high, used[i + 1].low + 1e-12) << mode;
    for (int i = 0; i < 6; ++i) EXPECT_GE(used[i].high - used[i].low, 1.0 / 1023 - 1e-12) << mode;
  }
}

TEST_F(DisplayLutTest, CalibratedMatrixRecords) {
  CalibratedDisplayLut lut(rec709);
  EXPECT_FALSE(lut.isBypassed());
  EXPECT_EQ(lut.calibration(), nullptr);
  const double matrix[9] = {0.4, 0.35, 0.2, 0.2, 0.7, 0.1, 0.02, 0.1, 0.95};
  const double gains[3] = {1.0, 0.9, 0.8};
  const double gammas[3] = {2.2, 2.4, 2.6};
  DisplayCalibrationV2 power(2, 4, matrix, gains, 101, gammas);
  // The return value tells the kind of record: 1 for a matrix record as here, 2 for the level
  // records tested further down.
  EXPECT_EQ(lut.setCalibration(&power), 1);
  // The table keeps the caller's pointer, so the record must stay alive while it is set.
  EXPECT_EQ(lut.calibration(), &power);
  // The gain is applied before the power: channel 1 gives (0.9 * 0.5)^(1/2.4), about 0.717.
  EXPECT_NEAR(lut.channelFunction(1)->eval(0.5), std::pow(0.9 * 0.5, 1 / 2.4), 1e-12);
  EXPECT_NEAR(lut.channelFunction(2)->eval(0.5), std::pow(0.8 * 0.5, 1 / 2.6), 1e-12);

  DisplayCalibrationV2 odd(2, 4, matrix, gains, 23, gammas);
  EXPECT_EQ(codeOf([&] { lut.setCalibration(&odd); }), 7);
  // The refused record has not disturbed the curves of the one set before.
  EXPECT_NEAR(lut.channelFunction(1)->eval(0.5), std::pow(0.9 * 0.5, 1 / 2.4), 1e-12);
  DisplayCalibrationV2 old(1, 4, matrix, gains, 101, gammas);
  EXPECT_EQ(codeOf([&] { lut.setCalibration(&old); }), 7);

  // Saturation 0: every row is a multiple of the source's luminance row.
  double m[9], n[9];
  lut.conversionMatrix(0.0, m);
  // Entries 3 to 5 are the Y row of the RGB to XYZ matrix. Constant ratios to it within a row mean
  // that the output depends on luminance alone.
  rec709->rgbToXyz(n);
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(m[3 * r] / n[3], m[3 * r + 1] / n[4], 1e-12);
    EXPECT_NEAR(m[3 * r] / n[3], m[3 * r + 2] / n[5], 1e-12);
  }
  // A row sum is the output for source white, so no channel is driven above full scale.
  for (int r = 0; r < 3; ++r) EXPECT_LE(m[3 * r] + m[3 * r + 1] + m[3 * r + 2], 1.0 + 1e-12);

  // The second row is twice the first, so the determinant is zero.
  const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
  DisplayCalibrationV2 flat(2, 4, singular, gains, 22, gammas);
  EXPECT_EQ(codeOf([&] { lut.setCalibration(&flat); }), 3);

  lut.setTarget(rec709);
  EXPECT_TRUE(lut.isBypassed());
  lut.clearTarget();
  EXPECT_FALSE(lut.isBypassed());
}

// A calibration buffer passes its CRC with any float in its matrices; one
// that cannot be inverted to finite values is refused like a singular one.
TEST_F(DisplayLutTest, NonFiniteCalibrationMatricesAreNotInvertible) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double gains[3] = {1.0, 1.0, 1.0};
  const double gammas[3] = {2.2, 2.2, 2.2};
  const struct {
    const char* what;
    double matrix[9];
  } cases[] = {
      {"NaN entry", {0.4, nan, 0.2, 0.2, 0.7, 0.1, 0.02, 0.1, 0.95}},
      {"infinite entry", {inf, 0.35, 0.2, 0.2, 0.7, 0.1, 0.02, 0.1, 0.95}},
      {"inverse overflows", {1e-310, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    CalibratedDisplayLut lut(rec709);
    DisplayCalibrationV2 record(2, 4, c.matrix, gains, 22, gammas);
    EXPECT_EQ(codeOf([&] { lut.setCalibration(&record); }), 3) << c.what;
    double m[9];
    lut.conversionMatrix(1.0, m);
    // After a refusal the conversion must still be usable, with nothing of the bad matrix left in
    // it.
    for (double v : m) EXPECT_TRUE(std::isfinite(v)) << c.what;
  }
}

TEST_F(DisplayLutTest, CalibratedLevelRecords) {
  CalibratedDisplayLut lut(rec709);
  // Levels need a level record; without one the call is refused with code 6, while an index out of
  // range with such a record gives 3.
  EXPECT_EQ(codeOf([&] { lut.setLuminanceLevel(1); }), 6);
  DisplayLevelCalibration levels[4];
  for (int l = 0; l < 4; ++l) {
    levels[l].level = 100 * (l + 1);
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 21; ++k) {
        levels[l].curves[c].x[k] = static_cast<uint16_t>(k * 4095 / 20);
        // The last knot is 20 * (9 + l), so level 0 ends at 180 and level 3 at 240, both within a
        // byte. The curve ends therefore show which level is active.
        levels[l].curves[c].y[k] = static_cast<uint8_t>(k * (9 + l));
      }
    }
  }
  DisplayCalibrationV3 record(7, levels);
  EXPECT_EQ(lut.setCalibration(&record), 2);
  EXPECT_NEAR(lut.channelFunction(0)->eval(1.0), 180.0 / 255, 1e-12);
  lut.setLuminanceLevel(3);
  EXPECT_NEAR(lut.channelFunction(0)->eval(1.0), 240.0 / 255, 1e-12);
  EXPECT_EQ(codeOf([&] { lut.setLuminanceLevel(4); }), 3);
  EXPECT_EQ(lut.luminanceLevel(), 3);

  DisplayCalibration unknown(1, 1, 5);
  EXPECT_EQ(codeOf([&] { lut.setCalibration(&unknown); }), 3);
  // A record of unknown type also clears the current calibration, unlike the refused matrix
  // records above, which left the earlier curves working.
  EXPECT_EQ(lut.calibrationType(), CalibratedDisplayLut::kNoCalibration);
}
