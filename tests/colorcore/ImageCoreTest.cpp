/*
 * Exercises an image-processing core through a small test subclass that records notifications.
 * Parameters and modes go in through setters that return codes, changes are passed to the recorded
 * callbacks, and lookup tables, matrices and gains are exported from numbered nodes. Calibrations
 * must be stored before a configuration is selected, and the white-balance conversions need a
 * selected configuration. Many tests call a setter that should fail and then read the value, the
 * notifications or the captured report lines to see what was left unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "TestImageCore.h"
#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

// Starts from -1 so that a failed read that writes nothing is visible in the result as well as in
// the recorded failure. Reading is not always passive: for white-balance ids it can trigger a
// recomputation.
double valueOf(TestImageCore& core, int id) {
  double v = -1.0;
  EXPECT_EQ(core.getParameter(id, v), 0);
  return v;
}

// Looks for the text anywhere in a captured line, so callers need not know what else the line
// holds. The lines are static and gather over a test, hence the clearing in one test before it
// checks for silence.
bool reported(const std::string& text) {
  for (const std::string& line : ReportCapture::lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Two calibration entries with distinct gains, slopes and matrices.
CameraCalibration twoEntryCalibration() {
  CameraCalibration calibration;
  CalibrationEntry warm, cool;
  warm.cct = 3200;
  warm.gainR = 1.4f;
  warm.gainB = 2.6f;
  warm.tintSlope = 0.8f;
  cool.cct = 6500;
  cool.gainR = 2.1f;
  cool.gainB = 1.5f;
  cool.tintSlope = 1.0f;
  for (int k = 0; k < 9; ++k) {
    // The centre entries become 4 for the warm matrix and 9 for the cool one, the values the
    // interpolation tests look for.
    warm.matrix[k] = k;
    cool.matrix[k] = 2 * k + 1;
  }
  calibration.entries = {warm, cool};
  return calibration;
}

TEST(ImageCore, ParameterRangesAreInclusiveAndFailuresChangeNothing) {
  ReportCapture capture;
  TestImageCore core;
  ASSERT_TRUE(core.isInitialised());
  EXPECT_EQ(core.setParameter(1001, 3200), 0);
  EXPECT_EQ(valueOf(core, 1001), 3200);
  EXPECT_EQ(core.setParameter(1001, 50), 0);
  // The first two values lie just outside the limits, and NaN must be refused although both of its
  // range comparisons are false.
  for (double bad : {3200.0001, 49.9, std::nan("")}) {
    EXPECT_EQ(core.setParameter(1001, bad), 3) << bad;
    EXPECT_EQ(valueOf(core, 1001), 50);
  }
  EXPECT_TRUE(reported("parameter value 3200.000100 for id 1001 out of range [50.000000, 3200.000000]"));
  EXPECT_EQ(core.changes.size(), 2u);

  // The same value again notifies nobody.
  EXPECT_EQ(core.setParameter(1001, 50), 0);
  EXPECT_EQ(core.changes.size(), 2u);
  // A notification carries the id and the value before the change: going from 3200 to 50 reports
  // 3200.
  EXPECT_EQ(core.changes.back(), std::make_pair(1001, 3200.0));

  // Unknown ids are named in hexadecimal.
  EXPECT_EQ(core.setParameter(4095, 1), 4);
  EXPECT_TRUE(reported("Unknown parameter fff"));
  double lo = 0, hi = 0;
  EXPECT_EQ(core.getParameterRange(6001, lo, hi), 0);
  // The lower limit is the smallest normal positive double, not the most negative one, so zero and
  // negative values are out of range.
  EXPECT_EQ(lo, 2.2250738585072014e-308);
  EXPECT_EQ(hi, 1.7976931348623157e+308);
  EXPECT_TRUE(core.hasParameter(3011));
  EXPECT_FALSE(core.hasParameter(3012));
}

TEST(ImageCore, ReadOnlyParametersKeepTheirValue) {
  ReportCapture capture;
  TestImageCore core;
  EXPECT_EQ(core.setParameter(9001, 6), 7);
  EXPECT_TRUE(reported("parameter is read only"));
  EXPECT_EQ(core.resetParameter(9001), 7);
  // Cleared so that the next check sees only the clamped setter, which refuses a read-only
  // parameter with the same code but without a report.
  ReportCapture::lines().clear();
  EXPECT_EQ(core.setParameterClamped(9001, 6), 7);
  EXPECT_TRUE(ReportCapture::lines().empty());
  EXPECT_EQ(valueOf(core, 9001), 5);
  EXPECT_TRUE(core.changes.empty());
}

TEST(ImageCore, ClampedAndResetSettersNotifyOnlyOnChange) {
  TestImageCore core;
  // An out-of-range value stores the nearest limit and still returns 3, so code 3 does not mean
  // that nothing changed, unlike with setParameter.
  EXPECT_EQ(core.setParameterClamped(3011, -2), 3);
  EXPECT_EQ(valueOf(core, 3011), 0);
  EXPECT_EQ(core.setParameterClamped(3011, 9), 3);
  EXPECT_EQ(valueOf(core, 3011), 4);
  EXPECT_EQ(core.setParameterClamped(3011, 4), 0);
  EXPECT_EQ(core.resetParameter(3011), 0);
  EXPECT_EQ(valueOf(core, 3011), 1);
  EXPECT_EQ(core.resetParameter(3011), 0);
  // The value goes from 1 to 0, to 4 and back to 1. Setting 4 again and resetting twice add no
  // notification.
  ASSERT_EQ(core.changes.size(), 3u);
  EXPECT_EQ(core.changes[2], std::make_pair(3011, 4.0));

  EXPECT_EQ(core.countStoredParameters(false), 3);
  EXPECT_EQ(core.countStoredParameters(true), 4);
}

TEST(ImageCore, ModesNotifyOnChangeAndUnknownModesReadAsUnchanged) {
  TestImageCore core;
  EXPECT_EQ(core.setMode(1, false), 0);
  EXPECT_EQ(core.setMode(1, true), 0);
  EXPECT_EQ(core.modeChanges, std::vector<int>{1});
  bool on = false;
  EXPECT_EQ(core.getMode(1, on), 0);
  EXPECT_TRUE(on);
  on = false;
  // An unknown mode returns 0 and leaves the caller's variable alone, so the caller must preset
  // it; setting such a mode is an error.
  EXPECT_EQ(core.getMode(77, on), 0);
  EXPECT_FALSE(on);
  EXPECT_EQ(core.setMode(77, true), 4);
}

// Sizes before scaling factors before nodes, for every export.
TEST(ImageCore, ExportsCheckSizeThenScaleThenNode) {
  ReportCapture capture;
  TestImageCore core;
  // Large enough for a 66-point cube, so a call that wrongly accepted that size would still write
  // within the buffer.
  std::vector<uint16_t> u(3 * 66 * 66 * 66);
  std::vector<double> d(3 * 66 * 66 * 66);
  EXPECT_EQ(core.getLut16(5, 255, u.data(), 65535), 3);
  // Size, scale and node are all wrong here and the size error wins. The next two calls correct
  // one argument at a time and bring out the scale error and then the node error.
  EXPECT_EQ(core.getLut16(77, 255, u.data(), 65536), 3);
  EXPECT_EQ(core.getLut16(77, 256, u.data(), 65536), 5);
  EXPECT_EQ(core.getLut16(5, 65537, u.data(), 65535), 3);
  EXPECT_EQ(core.getLut16(5, 256, u.data(), 0), 5);
  EXPECT_EQ(core.getLut16(77, 256, u.data(), 65535), 4);
  EXPECT_TRUE(reported("Unknown node 4d"));
  EXPECT_EQ(core.getLut(8, 256, d.data()), 4);  // an RGB LUT is not a LUT
  EXPECT_EQ(core.getRgbLut16(8, 256, u.data(), true, 65536), 5);
  EXPECT_EQ(core.getRgbLut(5, 256, d.data(), true), 4);
  // The sizes just outside the accepted range; 65 is accepted below.
  for (int n : {2, 66}) {
    EXPECT_EQ(core.get3DLut(10, n, d.data(), 1), 3) << n;
    EXPECT_EQ(core.get3DLut16(10, n, u.data(), 1, 65535), 3) << n;
  }
  EXPECT_EQ(core.get3DLut16(10, 33, u.data(), 1, 65536), 5);
  EXPECT_EQ(core.get3DLut16(12, 33, u.data(), 1, 65535), 4);
  EXPECT_EQ(core.get3DLut(10, 65, d.data(), 0), 0);
  EXPECT_EQ(core.getLut(5, 256, nullptr), 3);
  EXPECT_EQ(core.getGainOffset(9, nullptr), 3);
}

TEST(ImageCore, ExportsSampleTheNodeFunctions) {
  TestImageCore core;
  std::vector<uint16_t> lut(256);
  ASSERT_EQ(core.getLut16(5, 256, lut.data(), 65535), 0);
  EXPECT_EQ(lut[255], 65535);
  // Node 5 squares its input. Adding 0.5 before truncation rounds to nearest: sample 128 is about
  // 16512.502 and is stored as 16513.
  EXPECT_EQ(lut[128], static_cast<int>((128.0 / 255) * (128.0 / 255) * 65535 + 0.5));
  std::vector<double> curve(256);
  ASSERT_EQ(core.getLut(5, 256, curve.data()), 0);
  EXPECT_NEAR(curve[51], 0.04, 1e-15);

  ASSERT_EQ(core.setParameter(3011, 2.0), 0);
  std::vector<uint16_t> planar(3 * 256), interleaved(3 * 256);
  ASSERT_EQ(core.getRgbLut16(8, 256, planar.data(), true, 4095), 0);
  ASSERT_EQ(core.getRgbLut16(8, 256, interleaved.data(), false, 4095), 0);
  for (int i = 0; i < 256; ++i) {
    // Planar output holds one whole channel after another, while interleaved output holds the
    // three channels of a sample together.
    for (int c = 0; c < 3; ++c) ASSERT_EQ(planar[c * 256 + i], interleaved[3 * i + c]);
  }
  // Parameter 3011 scales red only. Sample 100 gives 2 * 100 / 255 * 4095, about 3211.8, stored as
  // 3212, while green stays at 1606. Red inputs above half are held at 1.
  EXPECT_EQ(planar[100], static_cast<int>(std::min(1.0, 2.0 * 100 / 255) * 4095 + 0.5));
  EXPECT_EQ(planar[256 + 100], static_cast<int>(100.0 / 255 * 4095 + 0.5));

  std::vector<uint16_t> grid(3 * 33 * 33 * 33);
  ASSERT_EQ(core.get3DLut16(10, 33, grid.data(), 0, 65535), 0);
  // The last grid point is white at full scale; doubled red must be limited to 65535 there and not
  // wrap around.
  EXPECT_EQ(grid[3 * 33 * 33 * 33 - 1], 65535);

  GainOffset go;
  ASSERT_EQ(core.getGainOffset(11, &go), 0);
  EXPECT_EQ(go.gain[0], 2.0);
  EXPECT_EQ(go.gain[1], 1.0);
  EXPECT_EQ(go.offset[2], 0.0);
}

TEST(ImageCore, FixedMatrixRoundsHalfAwayFromZero) {
  TestImageCore core;
  int m[9];
  ASSERT_EQ(core.getMatrixFixed(9, m, 8192), 0);
  // 0.6 x 8192 = 4915.2; -0.25 x 8192 = -2048; -0.0004 x 8192 = -3.2768.
  EXPECT_EQ(m[0], 4915);
  EXPECT_EQ(m[3], -2048);
  EXPECT_EQ(m[6], -3);
  ASSERT_EQ(core.getMatrixFixed(9, m, 10), 0);
  EXPECT_EQ(m[1], 5);    // 5.0
  EXPECT_EQ(m[2], -1);   // -1.0
  // The case that tells the rounding rules apart: adding 0.5 and truncating would give -2.
  EXPECT_EQ(m[3], -3);   // -2.5 rounds away from zero
  EXPECT_EQ(m[4], 15);
  EXPECT_EQ(core.getMatrixFixed(10, m, 10), 4);
}

TEST(ImageCore, NodeLookupsMatchTypeFamilies) {
  TestImageCore core;
  // The requested type stands for a family: a matrix node answers to the 3D LUT type and a
  // gain/offset node to the RGB LUT type. Type 0 accepts any node, while a 3D LUT node does not
  // pass as an RGB LUT.
  EXPECT_EQ(core.findNode(9, NodeInfo::k3DLut).type, NodeInfo::kRgbMatrix);
  EXPECT_EQ(core.findNode(11, NodeInfo::kRgbLut).type, NodeInfo::kRgbGainOffset);
  EXPECT_EQ(core.findNode(12, 0).type, NodeInfo::kScaler);
  try {
    core.findNode(10, NodeInfo::kRgbLut);
    FAIL();
  } catch (const CicSignal& signal) {
    EXPECT_EQ(signal.code(), 4);
    EXPECT_STREQ(signal.message(), "Unknown node a");
  }
}

TEST(ImageCore, ChangeCountersGrowWithChangesAndBypassSwitches) {
  TestImageCore core;
  EXPECT_EQ(core.getNodeChangeCount(99), -1);
  EXPECT_EQ(core.getNodeChangeCount(8), 0);
  core.setParameter(3011, 1.5);
  EXPECT_EQ(core.getNodeChangeCount(8), 1);
  // Marking an unknown node is silently ignored, whereas asking for its count gives -1.
  core.markNodeChanged(99);
  core.setNodeBypassed(11, true);   // off -> on: counted
  core.setNodeBypassed(11, true);   // stays bypassed: not counted
  core.setNodeBypassed(11, false);  // on -> off: counted
  core.setNodeBypassed(11, false);  // active and stays active: counted
  EXPECT_EQ(core.getNodeChangeCount(11), 3);
}

TEST(ImageCore, NodePathsFollowParentsAndSkipNonColourNodes) {
  TestImageCore core;
  std::vector<const NodeInfo*> path;
  // The walk starts at node 11 and follows the parents up to node 5, so the list runs from the end
  // node back to the start.
  core.collectNodePath(path, 5, 11);
  std::vector<int> ids;
  for (const NodeInfo* node : path) ids.push_back(node->id);
  EXPECT_EQ(ids, (std::vector<int>{11, 10, 9, 8, 5}));
  path.clear();
  // Going up from 9 never meets 11, so swapped ends give an error rather than an empty path.
  EXPECT_THROW(core.collectNodePath(path, 11, 9), CicSignal);

  // A loop of parents ends with an error, not a hang.
  NodeInfo a, b;
  a.id = 1;
  a.parentId = 2;
  b.id = 2;
  b.parentId = 1;
  core.setNodes({a, b});
  EXPECT_THROW(core.collectNodePath(path, 7, 1), CicSignal);
}

TEST(ImageCore, ConfigurationsNeedCalibrationsAndNeverThrow) {
  ReportCapture capture;
  TestImageCore core;
  CameraCalibration calibration = twoEntryCalibration();
  EXPECT_EQ(core.setCalibration(2, &calibration), 1);
  EXPECT_TRUE(reported("illegal configuration index: 2"));
  EXPECT_EQ(core.selectConfiguration(-1), 1);
  // A valid index without a calibration gives code 6, distinct from code 1 for an index out of
  // range.
  EXPECT_EQ(core.selectConfiguration(0), 6);
  EXPECT_TRUE(reported("calibration data for configuration index 0 is missing"));
  AlternativeCalibration alternative;
  EXPECT_EQ(core.setAlternativeCalibration(0, &alternative), 0);
  EXPECT_EQ(core.selectConfiguration(0), 6);  // an alternative table alone is not enough

  EXPECT_EQ(core.setCalibration(0, &calibration), 0);
  EXPECT_EQ(core.setCalibration(1, &calibration), 0);
  EXPECT_EQ(core.selectConfiguration(0), 0);
  // Selecting the current configuration again succeeds without running the reaction twice, so 0 is
  // recorded once.
  EXPECT_EQ(core.selectConfiguration(0), 0);
  EXPECT_EQ(core.configurations, std::vector<int>{0});
  // The second configuration's reaction fails: its code comes back.
  EXPECT_EQ(core.selectConfiguration(1), 4);
  EXPECT_EQ(core.configurations, (std::vector<int>{0, 1}));

  // A core with no configurations is valid but refuses index 0; a negative count leaves it
  // uninitialised.
  TestImageCore none(0);
  EXPECT_TRUE(none.isInitialised());
  EXPECT_EQ(none.selectConfiguration(0), 1);
  TestImageCore broken(-1);
  EXPECT_FALSE(broken.isInitialised());
}

TEST(ImageCore, WhiteBalanceFollowsTheCalibration) {
  TestImageCore core;
  double gainR = 0, gainB = 0, cct = 0, tint = 0;
  // Without a selected configuration there is no table to interpolate, so the direct conversion
  // throws instead of returning a code.
  EXPECT_THROW(core.gainsFromTemperature(5000, 0, gainR, gainB), CicSignal);
  CameraCalibration calibration = twoEntryCalibration();
  core.setCalibration(0, &calibration);
  ASSERT_EQ(core.selectConfiguration(0), 0);

  // Ends of the table hold; between them the gains move with 1 / cct.
  core.gainsFromTemperature(2000, 0, gainR, gainB);
  EXPECT_FLOAT_EQ(gainR, 1.4f);
  core.gainsFromTemperature(9000, 0, gainR, gainB);
  EXPECT_FLOAT_EQ(gainB, 1.5f);
  core.gainsFromTemperature(4500, 0, gainR, gainB);
  // The weight is linear in 1 / cct: t is about 0.569 for 4500, where a weight linear in cct would
  // be 0.394. The red gain is then about 1.798.
  double t = (1.0 / 4500 - 1.0 / 3200) / (1.0 / 6500 - 1.0 / 3200);
  EXPECT_NEAR(gainR, (1 - t) * 1.4f + t * 2.1f, 1e-12);

  // Gains between the entries give a temperature between theirs. The two
  // directions interpolate in different planes (gains against chromaticity),
  // so the round trip is close, not exact.
  for (double tintIn : {0.0, 12.0, -30.0}) {
    core.gainsFromTemperature(4500, tintIn, gainR, gainB);
    // Reset before each call because a conversion that finds no answer leaves these values as they
    // are, and an old result would then look like a new one.
    cct = tint = 0;
    core.temperatureFromGains(gainR, gainB, cct, tint);
    EXPECT_NEAR(cct, 4500, 150) << tintIn;
    EXPECT_NEAR(tint, tintIn, 3.0) << tintIn;
  }
  // On an entry's own line the entry's temperature comes back exactly.
  core.temperatureFromGains(2.1f, 1.5f, cct, tint);
  EXPECT_NEAR(cct, 6500, 1e-9);
  EXPECT_NEAR(tint, 0.0, 1e-9);
  // Gains far outside the table leave the caller's preset values.
  cct = 0;
  tint = 0;
  core.temperatureFromGains(0.5, 9.0, cct, tint);
  EXPECT_EQ(cct, 0.0);
  EXPECT_EQ(tint, 0.0);

  double m[9];
  // A temperature below the table uses the warm matrix unchanged; 4500 blends the two centre
  // entries to about 4 + 0.569 * 5 = 6.85.
  core.matrixForTemperature(1000, m);
  EXPECT_EQ(m[4], 4.0);
  core.matrixForTemperature(6500, m);
  EXPECT_EQ(m[4], 9.0);
  core.matrixForTemperature(4500, m);
  EXPECT_NEAR(m[4], (1 - t) * 4 + t * 9, 1e-12);
}

// The core's white-balance parameters stay consistent through its reactions.
TEST(ImageCore, StaleWhiteBalanceIsRecomputedOnRead) {
  TestImageCore core;
  CameraCalibration calibration = twoEntryCalibration();
  core.setCalibration(0, &calibration);
  ASSERT_EQ(core.selectConfiguration(0), 0);
  ASSERT_EQ(core.setParameter(2001, 3200), 0);
  // Setting the temperature only marks the gains as out of date. Reading a gain recomputes them
  // and makes the state consistent again.
  EXPECT_EQ(core.whiteBalanceState(), CameraImageCore::CameraImageCore::kBalanceGainsStale);
  EXPECT_FLOAT_EQ(valueOf(core, 2011), 1.4f);
  EXPECT_EQ(core.whiteBalanceState(), CameraImageCore::CameraImageCore::kBalanceConsistent);
  ASSERT_EQ(core.setParameter(2011, 2.1f), 0);
  // Both gains are set before the temperature is read, so it is derived from the complete pair 2.1
  // and 1.5. That pair belongs to the cool entry, hence 6500.
  ASSERT_EQ(core.setParameter(2012, 1.5f), 0);
  EXPECT_NEAR(valueOf(core, 2001), 6500, 1e-9);
}

}  // namespace
