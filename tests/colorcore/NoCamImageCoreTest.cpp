/*
 * Drives the image core without a camera through its public calls and checks status codes, derived
 * values and the change counts of its nodes. An edit of a parameter, a user LUT or the look file
 * has to raise the count of the nodes it affects, and the tests compare counts taken before and
 * after the edit. The second constructor argument picks the pipeline and with it the set of nodes
 * and parameters. Failures come back as nonzero codes, and some also leave a line in the captured
 * reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "ReportCapture.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/maths/cicCrcCalculator.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/cores/cicVideoParameters.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/scaler/cicScalerFilter.h"

using namespace CameraImageCore;

namespace {

// Snapshot of the change counts by node id. It is a copy, so it stays valid as the "before" side
// while the core goes on counting.
std::map<int, int> counters(const NoCamImageCore& core) {
  std::map<int, int> out;
  for (const NodeInfo& n : core.nodes()) out[n.id] = n.changeCount;
  return out;
}

// Applies one edit and returns the ids whose count moved. It uses EXPECT because gtest's fatal
// ASSERT macros need a function that returns void.
std::set<int> changedBy(NoCamImageCore& core, int id, double value) {
  std::map<int, int> before = counters(core);
  EXPECT_EQ(core.setParameter(id, value), 0) << id;
  std::set<int> changed;
  for (const auto& [node, count] : counters(core)) {
    if (count != before[node]) changed.insert(node);
  }
  return changed;
}

}  // namespace

TEST(NoCamImageCore, TablesByPipelineType) {
  // Declared ahead of the cores, so that what their constructors report is captured too.
  ReportCapture reports;
  NoCamImageCore look(1, 3);
  ASSERT_TRUE(look.isInitialised());
  EXPECT_EQ(look.getParameterCount(), 36);
  EXPECT_EQ(look.nodes().size(), 5u);
  double v = 0;
  // Code 4 also covers a parameter that exists in another pipeline but not in this one: the look
  // pipeline has no colour temperature, while the tests with pipeline 2 read it.
  EXPECT_EQ(look.getParameter(ParameterId::kColorTemperature, v), 4);
  EXPECT_EQ(look.setMode(1, true), 4);
  // The normalisation gain can be read but not set; the core works it out from the look, and a
  // write is refused with 7.
  EXPECT_EQ(look.setParameter(ParameterId::kNormalisationGain, 2.0), 7);
  EXPECT_EQ(look.countStoredParameters(false), 29);

  NoCamImageCore balanced(1, 2);
  ASSERT_TRUE(balanced.isInitialised());
  EXPECT_EQ(balanced.getParameterCount(), 41);
  EXPECT_EQ(balanced.nodes().size(), 8u);

  NoCamImageCore camera(1, 1);
  // A failed construction does not throw. It shows in isInitialised and in a report, so callers
  // have to ask before using the core.
  EXPECT_FALSE(camera.isInitialised());
  bool reported = false;
  for (const std::string& line : reports.lines()) {
    reported = reported || line.find("initialization of NoCamImageCore failed") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

TEST(NoCamImageCore, EditsMarkTheirNodes) {
  ReportCapture reports;
  NoCamImageCore core(1, 2);
  struct Case {
    int id;
    double value;
    std::set<int> nodes;
  };
  const Case cases[] = {
      {ParameterId::kCdlSlopeRed, 1.2, {NodeId::kCdlPreLuts}},
      {ParameterId::kCdlOffsetGreen, 0.1, {NodeId::kCdlPreLuts}},
      {ParameterId::kCdlPowerBlue, 0.9, {NodeId::kCdlPreLuts}},
      {ParameterId::kCdlSaturation, 1.4, {NodeId::kCdlSaturation}},
      {ParameterId::kExposureIndex, 1600, {NodeId::kLogEncoding, NodeId::kNormalisation}},
      {ParameterId::kScalerInputSize, 1920, {NodeId::kScaler}},
      {ParameterId::kGainRed, 1.8, {NodeId::kWhiteBalanceGains, NodeId::kCameraMatrix}},
  };
  // The comparison is with the exact set, so a node marked needlessly fails as much as one that is
  // missed. Edits pile up on the one core from case to case.
  for (const Case& c : cases) EXPECT_EQ(changedBy(core, c.id, c.value), c.nodes) << c.id;
  // A video edit changes the look LUT, and the normalisation when it moves.
  std::set<int> video = changedBy(core, ParameterId::kVideoSaturation, 0.5);
  EXPECT_TRUE(video.count(NodeId::kLookLut));
  double gain = 0, offset = 0;
  core.getParameter(ParameterId::kNormalisationGain, gain);
  core.getParameter(ParameterId::kNormalisationOffset, offset);
  const bool identity = gain == 1.0 && offset == 0.0;
  // Whether normalisation is marked depends on the result: it counts as changed exactly when the
  // gain and offset read back are no longer 1 and 0.
  EXPECT_EQ(video.count(NodeId::kNormalisation) == 1, !identity);

  GainOffset g;
  ASSERT_EQ(core.getGainOffset(NodeId::kNormalisation, &g), 0);
  EXPECT_EQ(g.gain[1], gain);
  EXPECT_EQ(g.offset[2], offset);
  double m[9];
  ASSERT_EQ(core.getMatrix(NodeId::kCdlSaturation, m), 0);
  // Asking a node for data of another kind gives 4; the pre-LUT node has no matrix.
  EXPECT_EQ(core.getMatrix(NodeId::kCdlPreLuts, m), 4);
  std::vector<uint16_t> lut(3 * 65536);
  ASSERT_EQ(core.getRgbLut16(NodeId::kCdlPreLuts, 65536, lut.data(), true, 65535), 0);
}

TEST(NoCamImageCore, GainsOutsideTheCalibrationPinTheTemperature) {
  NoCamImageCore core(1, 2);
  CameraCalibration calibration;
  // Three entries from 3200 to 7000 K, with the red gain rising and the blue gain falling along
  // the way.
  for (auto [cct, red, blue, slope] : {std::tuple{3200, 0.55f, 1.9f, 1.2f}, {5600, 0.7f, 1.4f, 0.9f},
                                       {7000, 0.78f, 1.25f, 0.8f}}) {
    CalibrationEntry e;
    e.cct = cct;
    e.gainR = red;
    e.gainB = blue;
    e.tintSlope = slope;
    calibration.entries.push_back(e);
  }
  // The calibration goes into slot 0 first and the slot is selected after that.
  ASSERT_EQ(core.setCalibration(0, &calibration), 0);
  ASSERT_EQ(core.selectConfiguration(0), 0);
  double t = 0, found = -1;
  ASSERT_EQ(core.setParameter(ParameterId::kGainRed, 2.5), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kGainBlue, 0.6), 0);
  ASSERT_EQ(core.getParameter(ParameterId::kColorTemperature, t), 0);
  EXPECT_EQ(t, 2000.0);
  core.getParameter(ParameterId::kFoundColorTemperature, found);
  // The found temperature reads 0 when the gains match nothing in the calibration, while
  // kColorTemperature holds the limit, 2000 or 11000. The two agree only for gains inside the
  // calibration, as checked at the end.
  EXPECT_EQ(found, 0.0);
  ASSERT_EQ(core.setParameter(ParameterId::kGainRed, 0.6), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kGainBlue, 2.5), 0);
  core.getParameter(ParameterId::kColorTemperature, t);
  EXPECT_EQ(t, 11000.0);
  // Inside the calibration the temperature is rounded to 10 K and the gains
  // follow the rounded temperature.
  double red = 0, blue = 0;
  // Gains for 5603 K are fed back in, and the core settles on 5600, the nearest multiple of 10.
  core.gainsFromTemperature(5603, 0, red, blue);
  ASSERT_EQ(core.setParameter(ParameterId::kGainRed, red), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kGainBlue, blue), 0);
  ASSERT_EQ(core.getParameter(ParameterId::kColorTemperature, t), 0);
  EXPECT_EQ(t, 5600.0);
  EXPECT_EQ(std::fmod(t, 10.0), 0.0);
  core.getParameter(ParameterId::kFoundColorTemperature, found);
  EXPECT_EQ(found, t);
}

TEST(NoCamImageCore, ScalerDesignsThroughTheCore) {
  ReportCapture reports;
  NoCamImageCore core(1, 3);
  core.setParameter(ParameterId::kScalerInputSize, 1920);
  core.setParameter(ParameterId::kScalerOutputSize, 1280);
  const FloatingScalerFilter* floating = nullptr;
  ASSERT_EQ(core.getScalerFilter(NodeId::kScaler, &floating, 0, 9, 0, 0), 0);
  // 1920 to 1280 is 3 to 2, so the filter repeats after two outputs, which together advance 2 + 1
  // = 3 inputs.
  EXPECT_EQ(floating->steps, (std::vector<int>{2, 1}));
  EXPECT_EQ(core.getScalerFilter(NodeId::kCdlPreLuts, &floating, 0, 9, 0, 0), 4);
  const FixedScalerFilter* fixed = nullptr;
  // Starts at a value the call does not return, so the later check for 0 proves that it was
  // written.
  int centre = -1;
  EXPECT_EQ(core.getScalerFilterFixedCentred(NodeId::kScaler, &fixed, &centre, 10, 0, 9, 0, false),
            3);
  ASSERT_EQ(core.getScalerFilterFixedCentred(NodeId::kScaler, &fixed, &centre, 12, 0, 9, 0, false),
            0);
  EXPECT_EQ(centre, 0);
  EXPECT_EQ(fixed->phaseOffsets, (std::vector<int>{1024, -1023}));
  // A failed design inside the calculator leaves as a code, never as an exception.
  EXPECT_EQ(core.getScalerFilterFixed(NodeId::kScaler, &fixed, 12, 3, 13, 0, 0), 3);
  int taps = 0;
  ASSERT_EQ(core.recommendedTaps(NodeId::kScaler, taps), 0);
  EXPECT_EQ(taps, 9);
  double low = 0, high = 0;
  EXPECT_EQ(core.frequencyRange(NodeId::kScaler, 0, low, high), 0);
  EXPECT_EQ(core.sharpnessRange(NodeId::kCdlPreLuts, low, high), 4);
}

TEST(NoCamImageCore, MonitorOperationsHaveNothingToWorkOn) {
  ReportCapture reports;
  NoCamImageCore core(1, 3);
  EXPECT_EQ(core.setLookMode(0x1000000, 2), 3);
  EXPECT_EQ(core.setMonitorColorSpaceByIndex(0x1000000, 9), 3);
  // Accepted although there is no monitor: a valid index gives 0 and only a bad one such as 9
  // gives 3.
  EXPECT_EQ(core.setMonitorColorSpaceByIndex(0x1000000, 2), 0);
  EXPECT_EQ(core.setViewingGamma(0x1000000, 0.4), 0);
  EXPECT_EQ(core.setFalseColorMode(1), 0);
  EXPECT_EQ(core.getDisplayCalibration(0x1000000), nullptr);
  const DisplayCalibration* builtIn = nullptr;
  EXPECT_EQ(core.getBuiltInDisplayCalibration(2, &builtIn), 0);
  // Success with a null pointer, so the status alone does not show that there is a calibration to
  // use.
  EXPECT_EQ(builtIn, nullptr);

  std::vector<unsigned char> buffer(927, 0);
  // The first two bytes hold the record's length, low byte first: 0x9F + 3 x 256 = 927. Byte 2 is
  // read back as the version and byte 4 as the type.
  buffer[0] = 0x9F;
  buffer[1] = 0x03;
  buffer[2] = 10;
  buffer[4] = 3;
  buffer[6] = 4;
  // The checksum covers the first 923 bytes and fills the last four, low byte first. It has to be
  // computed after the header bytes are set.
  uint32_t crc = CrcCalculator().compute(buffer.data(), 923);
  for (int i = 0; i < 4; ++i) buffer[923 + i] = static_cast<unsigned char>(crc >> (8 * i));
  EXPECT_EQ(core.readDisplayCalibration(buffer.data(), buffer.size(), 927, 0x1000000), 0);
  EXPECT_EQ(core.displayCalibrationRecord().version, 10);
  EXPECT_EQ(core.displayCalibrationRecord().type, 3);
  // Only 900 bytes are offered for a record of 927, which is refused as a bad argument.
  EXPECT_EQ(core.readDisplayCalibration(buffer.data(), 900, 927, 0x1000000), 3);
}

TEST(NoCamImageCore, UserLutNodesAndTargetChanges) {
  ReportCapture reports;
  NoCamImageCore core(1, 3);
  std::vector<uint16_t> lut(3 * 27, 1000);
  EXPECT_EQ(core.setUser3DLut(NodeId::kCdlSaturation, 3, lut.data(), 0, 65535), 4);
  // Both refusals give 4, so the text of the latest report is what tells the two cases apart.
  EXPECT_NE(reports.lines().back().find("Unknown 3dlut node"), std::string::npos);
  EXPECT_EQ(core.setUser3DLut(NodeId::kLookLutRec709, 3, lut.data(), 0, 65535), 4);
  EXPECT_NE(reports.lines().back().find("Unknown node c"), std::string::npos);
  EXPECT_EQ(core.colorSpace(8), nullptr);
  EXPECT_NE(core.colorSpace(ColorSpaceIndex::kP3D65Gamma26), nullptr);

  int before = core.getNodeChangeCount(NodeId::kLookLut);
  ASSERT_EQ(core.setUser3DLut(NodeId::kLookLut, 3, lut.data(), 0, 65535), 0);
  EXPECT_GT(core.getNodeChangeCount(NodeId::kLookLut), before);
  // Room for 17 points per axis only. The call with 66 points therefore has to be refused before
  // anything is written.
  std::vector<uint16_t> out(3 * 17 * 17 * 17);
  EXPECT_EQ(core.sample3DLutNode16(NodeId::kLookLut, 17, out.data(), 0, 65535, false), 0);
  EXPECT_EQ(core.sample3DLutNode16(NodeId::kLookLut, 66, out.data(), 0, 65535, false), 3);
  // An output range from 0 to 0 is empty and has its own code, 5.
  EXPECT_EQ(core.sample3DLutNode16(NodeId::kLookLut, 17, out.data(), 0, 0, false), 5);
  std::vector<double> exact(3 * 17 * 17 * 17);
  ASSERT_EQ(core.sample3DLutNode(NodeId::kLookLut, 17, exact.data(), 0), 0);
  // A stride of 101 is not a multiple of 3, so the samples take turns among the three channels.
  // The 16-bit values may differ from the exact ones by rounding alone.
  for (size_t i = 0; i < exact.size(); i += 101) {
    EXPECT_NEAR(exact[i] * 65535.0, out[i], 0.5) << i;
  }
  EXPECT_EQ(core.sample3DLutNode(NodeId::kLookLut, 2, exact.data(), 0), 3);
  EXPECT_EQ(core.clearUser3DLut(NodeId::kLookLut), 0);
  EXPECT_FALSE(core.hasUser3DLut());

  before = core.getNodeChangeCount(NodeId::kLookLut);
  // The edit goes to the look file, not through the core's setters, and still has to reach the
  // core's target colour space and the count of its look node.
  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kRec2020Gamma24), 0);
  EXPECT_EQ(core.targetColorSpace(), core.colorSpace(ColorSpaceIndex::kRec2020Gamma24));
  EXPECT_GT(core.getNodeChangeCount(NodeId::kLookLut), before);
}

// The video-parameter record keeps its own layout: it must hold exactly the
// parameters the look table puts in the video look and its curves, the ones a
// user 3D LUT sets back to neutral.
TEST(NoCamImageCore, VideoParameterRecordHoldsTheLookTablesVideoRows) {
  std::set<int> videoRows;
  for (const LookParameterRow& row : LookParameterTable::kRows) {
    if (row.part == LookPart::kVideoLook || row.part == LookPart::kVideoCurve) videoRows.insert(row.id);
  }
  const std::set<int> record(std::begin(VideoParameters::kIds), std::end(VideoParameters::kIds));
  // A set drops duplicates, so an id listed twice in the record would slip past the comparison
  // below; the size check catches it.
  EXPECT_EQ(record.size(), static_cast<size_t>(VideoParameters::kCount));
  EXPECT_EQ(record, videoRows);
}
