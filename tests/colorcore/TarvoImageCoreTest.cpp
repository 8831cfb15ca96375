/*
 * Checks an image core built as a chain of nodes with integer ids that ends in several viewfinder
 * and monitor branches. A branch id is the base for three nodes: the curve at the id itself, the
 * matrix at +1 and the RGB table at +2. Calls on the core return 0 on success and a non-zero code
 * on refusal instead of throwing. The effect of a setting is read back through matrices, bypass
 * flags and change counts, and the last test sends pixel values through a chain built from a
 * calibration file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicTarvoImageCore.h"
#include "colorcore/curves/cicInverseLutFunc.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "colorcore/curves/cicQMapper.h"
#include "colorcore/display/cicBuiltInDisplayCalibrations.h"
#include "colorcore/display/cicCalibratedDisplayLut.h"
#include "colorcore/display/cicDisplayCalibrationV2.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/display/cicMonitorOutput.h"
#include "colorcore/processing/cicCameraRefValueCalculator.h"
#include "colorcore/processing/cicProcessNode.h"
#include "support/TemporaryFolder.h"

using namespace CameraImageCore;

namespace {

// Searches the list in order and returns null for an unknown id. The pointer leads into the list
// handed out by the core, so callers read it at once and do not keep it across changes.
const NodeInfo* node(const TarvoImageCore& core, int id) {
  for (const NodeInfo& n : core.nodes()) {
    if (n.id == id) return &n;
  }
  return nullptr;
}

TEST(BuiltInDisplayCalibrations, RecordsAndCurves) {
  // Comparing addresses shows that the lookup returns the shared records themselves. A type
  // without a record, such as 4, gives null.
  EXPECT_EQ(BuiltInDisplayCalibrations::forEvfType(2), &BuiltInDisplayCalibrations::matrixRecord(0));
  EXPECT_EQ(BuiltInDisplayCalibrations::forEvfType(3), &BuiltInDisplayCalibrations::matrixRecord(1));
  EXPECT_EQ(BuiltInDisplayCalibrations::forEvfType(7), &BuiltInDisplayCalibrations::levelRecord());
  EXPECT_EQ(BuiltInDisplayCalibrations::forEvfType(4), nullptr);
  const DisplayCalibrationV2& first = BuiltInDisplayCalibrations::matrixRecord(0);
  EXPECT_EQ(first.type, 2);
  EXPECT_EQ(first.gammaType, 22);
  // The gains come from float values: 0.8049f widened to double is not equal to the double 0.8049,
  // so the cast is needed for an exact match.
  EXPECT_EQ(first.gains[0], static_cast<double>(0.8049f));
  EXPECT_EQ(first.gains[1], static_cast<double>(0.7558f));
  EXPECT_EQ(BuiltInDisplayCalibrations::matrixRecord(3).matrix[4], 0.7151687);
  const DisplayCalibrationV3& levels = BuiltInDisplayCalibrations::levelRecord();
  EXPECT_EQ(levels.version, 10);
  EXPECT_EQ(levels.type, 7);
  const int expectedLevels[] = {100, 180, 300, 500};
  for (int i = 0; i < DisplayCalibrationV3::kLevels; ++i) {
    EXPECT_EQ(levels.levels[i].level, expectedLevels[i]);
    for (const auto& curve : levels.levels[i].curves) {
      EXPECT_EQ(curve.x[0], 0);
      EXPECT_EQ(curve.y[0], 0);
      EXPECT_EQ(curve.x[20], 4095);
      EXPECT_EQ(curve.y[20], 255);
      // Inputs have to rise strictly so that each segment between knots has a width to divide by.
      // Outputs may stay level, which keeps the curve monotonic.
      for (int k = 1; k < DisplayLevelCalibration::kKnots; ++k) {
        EXPECT_LT(curve.x[k - 1], curve.x[k]);
        EXPECT_LE(curve.y[k - 1], curve.y[k]);
      }
    }
  }
}

TEST(TarvoImageCore, TablesPerPipelineType) {
  ReportCapture reports;
  const struct {
    int type;
    int parameters;
    size_t nodes;
  } cases[] = {{1, 42, 25}, {2, 42, 24}, {3, 37, 21}};
  for (const auto& c : cases) {
    TarvoImageCore core(1, c.type);
    ASSERT_TRUE(core.isInitialised()) << c.type;
    EXPECT_EQ(core.getParameterCount(), c.parameters) << c.type;
    EXPECT_EQ(core.nodes().size(), c.nodes) << c.type;
    for (int branch : TarvoImageCore::kBranches) {
      ASSERT_NE(node(core, branch + 2), nullptr);
      // Viewfinder branches start active and monitor branches bypassed. The test tells them apart
      // by number, so it relies on the monitor ids being the larger ones.
      EXPECT_EQ(node(core, branch + 2)->bypassed, branch >= TarvoImageCore::kMonitor1) << branch;
    }
  }
  TarvoImageCore look(1, 3);
  std::vector<uint16_t> table(4096);
  // Type 3 has 21 nodes against the 25 of type 1, and asking it for the log encoding has to fail
  // instead of filling the table.
  EXPECT_NE(look.getLut16(NodeId::kLogEncoding, 4096, table.data(), 65535), 0);
  EXPECT_NE(look.getLut16(4, 4096, table.data(), 65535), 0);
}

TEST(TarvoImageCore, QuantiserBeforeTheLogEncoding) {
  TarvoImageCore core(1, 1);
  std::vector<double> encoded(4096);
  ASSERT_EQ(core.getLut(NodeId::kLogEncoding, 4096, encoded.data()), 0);
  QMapper quantiser;
  InverseLutFunc inverse(&quantiser);
  const Nacre nacre(nacreParametersB(), 800);
  for (int i = 0; i < 4096; i += 45) {
    // The table is indexed by quantised codes: the inverse turns i / 4095 back into the value
    // before the quantiser, and the log curve is applied to that. The step of 45 divides 4095, so
    // both end points are among the 92 checked.
    EXPECT_NEAR(encoded[i], nacre.eval(inverse.eval(i / 4095.0)), 1e-9) << i;
  }
}

TEST(TarvoImageCore, BranchesWithTheBuiltInCalibrations) {
  TarvoImageCore core(1, 1);
  double first[9], second[9];
  ASSERT_EQ(core.getMatrix(TarvoImageCore::kViewfinder1 + 1, first), 0);
  ASSERT_EQ(core.getMatrix(TarvoImageCore::kViewfinder2 + 1, second), 0);
  // The two viewfinders use different built-in records by default, so equal matrices would mean
  // that both got the same one.
  EXPECT_NE(first[0], second[0]);
  for (int branch : TarvoImageCore::kBranches) {
    std::vector<uint16_t> curve(256);
    std::vector<uint16_t> rgb(3 * 4096);
    double m[9];
    EXPECT_EQ(core.getLut16(branch, 256, curve.data(), 4095), 0) << branch;
    EXPECT_EQ(core.getMatrix(branch + 1, m), 0) << branch;
    EXPECT_EQ(core.getRgbLut16(branch + 2, 4096, rgb.data(), true, 255), 0) << branch;
    for (double v : m) EXPECT_TRUE(std::isfinite(v)) << branch;
    // In the planar layout the first 4096 entries are the red channel, so this compares the red of
    // the lowest and the highest input.
    EXPECT_LE(rgb[0], rgb[4095]) << branch;
  }
  // The level record serves the first viewfinder: 8001 picks its level.
  const DisplayCalibration* record = nullptr;
  ASSERT_EQ(core.getBuiltInDisplayCalibration(7, &record), 0);
  EXPECT_EQ(core.getDisplayCalibration(TarvoImageCore::kViewfinder1), record);
  ASSERT_EQ(core.getBuiltInDisplayCalibration(3, &record), 0);
  EXPECT_EQ(core.getDisplayCalibration(TarvoImageCore::kViewfinder2), record);
  // The count is taken before the change so that the later comparison can show it has grown, which
  // is how a user of the table learns to fetch it again.
  const int before = node(core, TarvoImageCore::kViewfinder1 + 2)->changeCount;
  ASSERT_EQ(core.setParameter(TarvoImageCore::kLuminanceLevel, 2), 0);
  // The cast is unchecked and holds only while this viewfinder is served by a calibrated display
  // table.
  auto* lut = static_cast<CalibratedDisplayLut*>(core.getMonitorOutput(TarvoImageCore::kViewfinder1)->lut());
  EXPECT_EQ(lut->luminanceLevel(), 2);
  // The parameter is an index into the record's levels and not a brightness: 2 stands for the
  // entry with level 300.
  EXPECT_EQ(BuiltInDisplayCalibrations::levelRecord().levels[2].level, 300);
  EXPECT_GT(node(core, TarvoImageCore::kViewfinder1 + 2)->changeCount, before);
  // second is reused and now holds the first viewfinder's matrix at the new level, to be compared
  // with the one it had before.
  ASSERT_EQ(core.getMatrix(TarvoImageCore::kViewfinder1 + 1, second), 0);
  EXPECT_NE(first[0], second[0]);
}

TEST(TarvoImageCore, RefusedBranchOperations) {
  ReportCapture reports;
  TarvoImageCore core(1, 3);
  // The second viewfinder refuses a viewing gamma altogether, as 1.2 is accepted on the first.
  // There 0.4 is refused for its value.
  EXPECT_EQ(core.setViewingGamma(TarvoImageCore::kViewfinder2, 1.2), 3);
  EXPECT_EQ(core.setViewingGamma(TarvoImageCore::kViewfinder1, 0.4), 3);
  EXPECT_EQ(core.setViewingGamma(TarvoImageCore::kViewfinder1, 1.2), 0);
  EXPECT_EQ(core.setDisplayCalibration(BuiltInDisplayCalibrations::forEvfType(2), TarvoImageCore::kMonitor1), 3);
  EXPECT_EQ(core.setDisplayCalibration(BuiltInDisplayCalibrations::forEvfType(2), 0x3000000), 3);
  const DisplayCalibration* record = nullptr;
  // An unknown record type has its own code, 4, apart from the 3 of the refused branch settings
  // around it.
  EXPECT_EQ(core.getBuiltInDisplayCalibration(5, &record), 4);
  EXPECT_EQ(core.setMonitorColorSpaceByIndex(TarvoImageCore::kViewfinder1, 3), 3);
  EXPECT_EQ(core.setMonitorColorSpaceByIndex(TarvoImageCore::kMonitor2, 3), 0);
  EXPECT_EQ(core.setMonitorColorSpaceByIndex(0x20000000, 3), 3);
  std::vector<int> scaler(4);
  EXPECT_EQ(core.getScalerFilterFixedCentred(NodeId::kScaler, nullptr, scaler.data(), 12, 0, 4, 32, true), 18);
  bool found = false;
  // The reports of all the refusals above are collected, so the text is searched for anywhere in
  // the lines instead of at a fixed position.
  for (const std::string& line : reports.lines()) found |= line.find("No calibration for monitor branch!") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST(TarvoImageCore, FalseColourIsNeverBypassed) {
  TarvoImageCore core(1, 3);
  ASSERT_EQ(core.setMode(TarvoImageCore::kMonitor1 + TarvoImageCore::kFalseColorMode, true), 0);
  // Turning the mode on lifts the bypass from all three nodes of this monitor, while the second
  // monitor keeps its own.
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(node(core, TarvoImageCore::kMonitor1 + k)->bypassed);
  EXPECT_TRUE(node(core, TarvoImageCore::kMonitor2)->bypassed);
  EXPECT_EQ(core.selectGraySignal(true), 0);
  EXPECT_EQ(core.selectGraySignal(false), 0);
}

TEST(TarvoImageCore, CalculatorFromCalibrationFiles) {
  TestSupport::TemporaryFolder folder("lumora-tarvo");
  const std::string path = folder.file("calibration.txt");
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // written and closed before the calculator opens it. Each entry has a colour temperature, nine
  // matrix values and three gains; the matrix rows sum to 1, as in 1.5 - 0.3 - 0.2.
  std::ofstream(path) << "Date 12 Mar 2024\nVersion 2\nHeader 7\nEntries 2\nCCT m00 m01 ...\n"
                      << "3200 1.5 -0.3 -0.2 -0.1 1.4 -0.3 0.0 -0.5 1.5 0.55 1.9 1.25\n"
                      << "5600 1.6 -0.4 -0.2 -0.2 1.5 -0.3 0.1 -0.6 1.5 0.7 1.4 0.9\n";
  CameraRefValueCalculator calculator(65535, 65536, 0, 33, 13);
  ASSERT_EQ(calculator.tryInitFromCalibration(CameraRefValueCalculator::kTarvoCamera, {path.c_str()}, 0,
                                              NodeId::kWhiteBalanceGains, TarvoImageCore::kViewfinder1 + 2,
                                              nullptr, 0),
            0);
  // Gains, matrix, quantiser, log encoding, the look's four nodes and the
  // viewfinder's three.
  ASSERT_EQ(calculator.nodes().size(), 11u);
  int32_t out[3];
  calculator.process(20000, 30000, 40000, out[0], out[1], out[2], false);
  // The viewfinder delivers 8-bit values moved up into the 16-bit range.
  for (int32_t v : out) {
    // An 8-bit value times 256 has an empty low byte, and the largest is 255 * 256 = 65280, not
    // 65535.
    EXPECT_EQ(v % 256, 0);
    EXPECT_LE(v, 65280);
  }
  ReportCapture reports;
  EXPECT_EQ(calculator.tryInitFromCalibration(CameraRefValueCalculator::kTarvoCamera, {"/nonexistent/cal.txt"}, 0,
                                              NodeId::kWhiteBalanceGains, NodeId::kNormalisation, nullptr, 0),
            1);
  // A failed initialisation also drops the core set up by the successful one before, so the
  // calculator does not go on with old calibration data.
  EXPECT_EQ(calculator.core(), nullptr);
}

}  // namespace
