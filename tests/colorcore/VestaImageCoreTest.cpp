/*
 * Tests the Vesta core through its public calls, and its process branch directly. The core returns
 * a status, 0 for success, 3 for a bad value and 4 for an id it does not accept, whereas the
 * branch throws CicSignal. Several tests take a curve or counter first, change a setting, then
 * compare. The last test sends one complete look both to the core and to a Python reference
 * program and compares the two lattices value by value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicVestaImageCore.h"
#include "colorcore/cores/cicVestaProcessBranch.h"
#include "colorcore/curves/cicFalseColorLut.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/curves/cicLutFuncRgb.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/errors/cicSignal.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

using namespace CameraImageCore;

namespace {

// Returns -1 when no node has the id. A "count went up" check on a missing node therefore fails,
// since -1 is not greater than -1.
int changeCount(const VestaImageCore& core, int id) {
  for (const NodeInfo& n : core.nodes()) {
    if (n.id == id) return n.changeCount;
  }
  return -1;
}

TEST(VestaImageCore, TablesPerPipelineType) {
  const struct {
    int type;
    int parameters;
    size_t nodes;
    size_t modes;
  } cases[] = {{3, 19, 4, 2}, {2, 24, 9, 2}, {1, 60, 17, 9}};
  for (const auto& c : cases) {
    VestaImageCore core(0, c.type);
    ASSERT_TRUE(core.isInitialised()) << c.type;
    EXPECT_EQ(core.getParameterCount(), c.parameters) << c.type;
    EXPECT_EQ(core.nodes().size(), c.nodes) << c.type;
    EXPECT_EQ(core.modes().size(), c.modes) << c.type;
  }
  ReportCapture reports;
  VestaImageCore look(0, 3);
  double value = 0;
  // A type 3 core has no colour temperature to give and answers with code 4.
  EXPECT_EQ(look.getParameter(ParameterId::kColorTemperature, value), 4);
  // Three channels on a grid of 33 points per axis make 107811 values.
  std::vector<uint16_t> lattice(3 * 33 * 33 * 33);
  EXPECT_EQ(look.get3DLut16(11, 33, lattice.data(), 0, 65535), 0);
  EXPECT_EQ(look.get3DLut16(10, 33, lattice.data(), 0, 65535), 4);
  // The high byte of an id selects the branch. This asks for node 11 of branch 1, which this core
  // does not have.
  EXPECT_EQ(look.get3DLut16(0x1000000 + 11, 33, lattice.data(), 0, 65535), 4);
}

TEST(VestaImageCore, UserToneTable) {
  ReportCapture reports;
  VestaImageCore core(0, 3);
  const std::vector<uint16_t> table = {0, 1000, 3000, 4095};
  // Starts as true so that the first query must really write false. The return value is only the
  // status; the answer comes back through the reference.
  bool set = true;
  // Node 9 takes no user table, and the refusal must leave node 8 untouched as well.
  EXPECT_EQ(core.setUserLut(9, table.data(), 4, 4095), 4);
  EXPECT_EQ(core.isUserLutSet(8, set), 0);
  EXPECT_FALSE(set);
  std::vector<uint16_t> computed(4096), user(4096);
  // The computed curve is sampled before the user table goes in, as the reference for both the
  // change and the reset.
  ASSERT_EQ(core.getLut16(8, 4096, computed.data(), 65535), 0);
  EXPECT_EQ(core.setUserLut(8, table.data(), 4, 4095), 0);
  EXPECT_EQ(core.isUserLutSet(8, set), 0);
  EXPECT_TRUE(set);
  ASSERT_EQ(core.getLut16(8, 4096, user.data(), 65535), 0);
  EXPECT_NE(user, computed);
  EXPECT_EQ(core.resetUserLut(8), 0);
  EXPECT_EQ(core.isUserLutSet(8, set), 0);
  EXPECT_FALSE(set);
  ASSERT_EQ(core.getLut16(8, 4096, user.data(), 65535), 0);
  // Every one of the 4096 entries must match, so nothing of the user table may remain after the
  // reset.
  EXPECT_EQ(user, computed);
  // A table a curve cannot interpolate is refused.
  EXPECT_EQ(core.setUserLut(8, table.data(), 1, 4095), 3);
  // A null table and a maximum code of 0, which leaves nothing to scale by, are bad values too.
  EXPECT_EQ(core.setUserLut(8, nullptr, 4, 4095), 3);
  EXPECT_EQ(core.setUserLut(8, table.data(), 4, 0), 3);
}

TEST(VestaImageCore, ChangesMarkTheirNodes) {
  VestaImageCore look(0, 3);
  int before = changeCount(look, 7);
  // 3002 is the green printer light. It ends up as the offset at index 1 of node 7, and the gain
  // stays 1.
  ASSERT_EQ(look.setParameter(3002, 0.25), 0);
  EXPECT_GT(changeCount(look, 7), before);
  GainOffset printer;
  ASSERT_EQ(look.getGainOffset(7, &printer), 0);
  EXPECT_DOUBLE_EQ(printer.offset[1], 0.25);
  EXPECT_DOUBLE_EQ(printer.gain[1], 1.0);

  VestaImageCore camera(1, 1);
  before = changeCount(camera, 0x1000007);
  const int main = changeCount(camera, 7);
  // Parameter ids carry the branch in their high byte just as node ids do. Only the branch's own
  // node 7 may count a change, not the main one.
  ASSERT_EQ(camera.setParameter(0x1000000 + 3002, 0.25), 0);
  EXPECT_GT(changeCount(camera, 0x1000007), before);
  EXPECT_EQ(changeCount(camera, 7), main);

  // Taken before the mode switch, because the switch must raise each of these three counters by
  // exactly one.
  const int counts[] = {changeCount(look, 8), changeCount(look, 9), changeCount(look, 10)};
  ASSERT_EQ(look.setMode(1, false), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(changeCount(look, 8 + k), counts[k] + 1);
  // Setting a mode to the value it already has is no change, so the counters stay where they are.
  ASSERT_EQ(look.setMode(1, false), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(changeCount(look, 8 + k), counts[k] + 1);
  // With the look off, the tone and video nodes are identities.
  std::vector<double> tone(256);
  ASSERT_EQ(look.getLut(8, 256, tone.data()), 0);
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(tone[i], i / 255.0, 1e-12);
  double m[9];
  ASSERT_EQ(look.getMatrix(9, m), 0);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], identity[k], 1e-12);
}

TEST(VestaProcessBranch, SaturationAndFalseColour) {
  VestaProcessBranch branch;
  // With false colour on, this saturation must not show: three equal rows give the same value in
  // all channels, whatever the input.
  branch.setSaturation(1.7);
  branch.setFalseColour(true);
  double m[9];
  branch.saturationMatrix(m);
  // Three equal rows, each the luma-weighted sum of matrix A's rows.
  for (int col = 0; col < 3; ++col) {
    EXPECT_DOUBLE_EQ(m[col], m[3 + col]);
    EXPECT_DOUBLE_EQ(m[col], m[6 + col]);
  }
  // Column 0 of matrix A weighted by luma, about 0.3158 - 0.0241 + 0.0008 = 0.2924.
  EXPECT_NEAR(m[0], 0.212639 * 1.485007 + 0.715169 * -0.033732 + 0.072192 * 0.010776, 1e-12);
  branch.setLookOn(false);
  branch.saturationMatrix(m);
  // With the look off, matrix A drops out and the bare luma weights remain, one per column.
  EXPECT_DOUBLE_EQ(m[0], 0.212639);
  EXPECT_DOUBLE_EQ(m[4], 0.715169);
  EXPECT_DOUBLE_EQ(m[8], 0.072192);
}

TEST(VestaProcessBranch, FalseColourBandsInDisplayLight) {
  VestaProcessBranch branch;
  branch.setNacre(Nacre(nacreParametersA(), 800));
  branch.setFalseColour(true);
  const LutFuncRgb* video = branch.rgbFunction();
  const FalseColorEntry* bands = builtInFalseColorTable();
  // Linear display values are compared with the bands after both were encoded.
  const struct {
    double light;
    int band;
  } cases[] = {{0.0, 0}, {0.0018, 0}, {0.002, 1}, {0.11, 2}, {0.22, 3}, {0.95, 4}, {1.0, 5}};
  for (const auto& c : cases) {
    double r = 0, g = 0, b = 0;
    video->eval(c.light, r, g, b);
    // Exact comparison: inside a band the colour is the table entry itself, with no blending.
    EXPECT_EQ(r, bands[c.band].red) << c.light;
    EXPECT_EQ(g, bands[c.band].green) << c.light;
    EXPECT_EQ(b, bands[c.band].blue) << c.light;
  }
  // Outside every band the encoded signal stays grey.
  double r = 0, g = 0, b = 0;
  video->eval(0.5, r, g, b);
  EXPECT_EQ(r, g);
  // The inverse of the display curve turns linear light into the encoded signal, which all three
  // channels then share.
  EXPECT_NEAR(r, pfwlGamma2725()->inverse(0.5), 1e-12);
}

TEST(VestaProcessBranch, VideoCurveExponentAndToneReset) {
  VestaProcessBranch branch;
  branch.setNacre(Nacre(nacreParametersA(), 800));
  // 5021 is the red exponent, so red becomes the square of the encoded signal and green must stay
  // as it was.
  branch.setVideoCurve(5021, 2.0);
  const LutFuncRgb* video = branch.rgbFunction();
  const Pfwl* display = pfwlGamma2725();
  for (double x : {0.05, 0.2, 0.5, 0.9}) {
    double r = 0, g = 0, b = 0;
    video->eval(x, r, g, b);
    const double encoded = display->inverse(x);
    EXPECT_NEAR(r, encoded * encoded, 1e-12) << x;
    EXPECT_NEAR(g, encoded, 1e-12) << x;
  }
  ReportCapture reports;
  // Neither id is one these setters accept: 3004, for example, is just past the three printer
  // lights.
  EXPECT_THROW(branch.setVideoCurve(5041, 1.0), CicSignal);
  EXPECT_THROW(branch.setPrinterLight(3004, 1.0), CicSignal);

  const double computed = branch.toneFunction()->eval(0.4);
  // Two points, 0 and full scale, interpolate to a straight line, which differs from the computed
  // tone curve at 0.4.
  const std::vector<uint16_t> table = {0, 4095};
  branch.setUserLut(table.data(), 2, 4095);
  EXPECT_TRUE(branch.hasUserLut());
  EXPECT_NE(branch.toneFunction()->eval(0.4), computed);
  branch.resetUserLut();
  EXPECT_FALSE(branch.hasUserLut());
  EXPECT_DOUBLE_EQ(branch.toneFunction()->eval(0.4), computed);
}

// An XML camera look as the look model applies it: exposure index,
// saturation, printer lights, slope, offset and power, the look's tone table
// at maximum code 4095; node 11 on 33 points, against numpy.
TEST(VestaImageCore, XmlLookBecomesA33PointLut) {
  VestaImageCore core(0, 3);
  ASSERT_TRUE(core.isInitialised());
  const struct {
    int id;
    double value;
  } values[] = {{ParameterId::kExposureIndex, 1280}, {5040, 1.3},  {3001, 0.02}, {3002, -0.01},
                {3003, 0.03},                        {5001, 1.1},  {5002, 0.95}, {5003, 1.05},
                {5011, 0.01},                        {5012, 0.0},  {5013, -0.02}, {5021, 1.2},
                {5022, 0.9},                         {5023, 1.0}};
  // These values are repeated in the command for the reference program below, so a change here
  // needs the same change there.
  for (const auto& v : values) ASSERT_EQ(core.setParameter(v.id, v.value), 0) << v.id;
  std::vector<uint16_t> table(4096);
  for (size_t i = 0; i < table.size(); ++i) {
    const double x = i / 4095.0;
    // A blend of 70 percent S-curve and 30 percent straight line. It rises from 0 to 0.7 + 0.3 =
    // 1, so the codes stay within 0 to 4095.
    table[i] = static_cast<uint16_t>(std::lround(4095.0 * (x * x * (3.0 - 2.0 * x) * 0.7 + 0.3 * x)));
  }
  ASSERT_EQ(core.setUserLut(8, table.data(), static_cast<int>(table.size()), 4095), 0);
  std::vector<uint16_t> lattice(3 * 33 * 33 * 33);
  ASSERT_EQ(core.get3DLut16(11, 33, lattice.data(), 0, 65535), 0);

  TestSupport::TemporaryFolder folder("lumora-vesta");
  const std::string tablePath = folder.file("table.bin");
  const std::string outPath = folder.file("expected.bin");
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the program reads it. The codes are written in the machine's own byte order.
  std::ofstream(tablePath, std::ios::binary)
      .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(2 * table.size()));
  // Must use the same exposure index as the core, because the input range handed to the program is
  // derived from it.
  const Nacre nacre(nacreParametersA(), 1280);
  auto arg = [](const char* key, double v) {
    char text[96];
    // Seventeen significant digits let a double survive the trip through text unchanged.
    std::snprintf(text, sizeof text, "%s=%.17g", key, v);
    return std::string(text);
  };
  const std::vector<std::string> command = {TestSupport::pythonInterpreter(),
                                            LUMORA_TEST_DATA_DIR "/vesta_reference.py",
                                            outPath,
                                            tablePath,
                                            arg("max_value", 4095),
                                            arg("in_low", nacre.parameters().encodingBlack),
                                            arg("in_high", std::min(1.0, nacre.maxValue())),
                                            arg("printer_r", 0.02),
                                            arg("printer_g", -0.01),
                                            arg("printer_b", 0.03),
                                            arg("saturation", 1.3),
                                            arg("gain_r", 1.1),
                                            arg("gain_g", 0.95),
                                            arg("gain_b", 1.05),
                                            arg("offset_r", 0.01),
                                            arg("offset_g", 0.0),
                                            arg("offset_b", -0.02),
                                            arg("gamma_r", 1.2),
                                            arg("gamma_g", 0.9),
                                            arg("gamma_b", 1.0)};
  // Stops the test on a non-zero result, before any output is read.
  ASSERT_EQ(TestSupport::runProgram(command), 0);
  std::ifstream in(outPath, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Two bytes per value. A missing or short output file is caught here, before the loop indexes
  // into it.
  ASSERT_EQ(bytes.size(), 2 * lattice.size());
  int worst = 0;
  for (size_t i = 0; i < lattice.size(); ++i) {
    // The low byte comes first. The casts to uint8_t matter where char is signed: byte 0xFF would
    // otherwise count as -1.
    const int expected = static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8;
    worst = std::max(worst, std::abs(expected - lattice[i]));
  }
  // One code out of 65535 is allowed for differences in rounding.
  EXPECT_LE(worst, 1);
}

}  // namespace
