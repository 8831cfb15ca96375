/*
 * Checks the calculator that builds a chain of integer nodes from a core and runs pixels through
 * it. The yardstick for accuracy is a floating-point model of the same chain; batch and banded
 * runs are held to the single-pixel result exactly. The calculator fills its nodes at init, so the
 * core has to be edited first, or refresh called afterwards. The remaining tests cover which nodes
 * a path yields, the legal range, refused calls and a look passed in as a buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "ReportCapture.h"
#include "base/ThreadPool.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/functions3d/cicLut3D.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "colorcore/processing/cicCameraRefValueCalculator.h"
#include "colorcore/processing/cicProcessNode.h"

using namespace CameraImageCore;

namespace {

// How the viewer shows a look, in floating point: the CDL pre-LUTs as 16-bit
// tables, the saturation matrix, the look's 33-point lattice interpolated
// tetrahedrally, the normalisation.
class ViewerChain {
 public:
  // The tables are sampled once, so the model shows the look the core has at this moment; later
  // edits do not reach it.
  explicit ViewerChain(NoCamImageCore& core) : preLuts_(3 * 65536), lattice_(3 * 33 * 33 * 33) {
    EXPECT_EQ(core.getRgbLut16(NodeId::kCdlPreLuts, 65536, preLuts_.data(), false, 65535), 0);
    EXPECT_EQ(core.getMatrix(NodeId::kCdlSaturation, matrix_), 0);
    EXPECT_EQ(core.get3DLut16(NodeId::kLookLut, 33, lattice_.data(), 0, 65535), 0);
    EXPECT_EQ(core.getGainOffset(NodeId::kNormalisation, &normalisation_), 0);
    lut_.setTable(33, lattice_.data(), 0, 65535);
  }

  void apply(const int32_t in[3], double out[3]) const {
    double a[3];
    // The code indexes the interleaved table directly and is not clamped, so callers must keep
    // inputs within 0 to 65535.
    for (int c = 0; c < 3; ++c) a[c] = preLuts_[3 * static_cast<size_t>(in[c]) + c] / 65535.0;
    double b[3];
    for (int k = 0; k < 3; ++k) {
      // The clamp comes before the lattice, whose inputs run from 0 to 1; a saturated colour can
      // leave that range after the matrix.
      b[k] = std::clamp(matrix_[3 * k] * a[0] + matrix_[3 * k + 1] * a[1] + matrix_[3 * k + 2] * a[2], 0.0, 1.0);
    }
    lut_.eval(b[0], b[1], b[2], out[0], out[1], out[2]);
    for (int c = 0; c < 3; ++c) {
      // Normalisation works on the 0 to 1 scale and only then is the result scaled to codes. It is
      // clamped but not rounded, so rounding in the calculator counts towards the measured error.
      out[c] = std::clamp((out[c] * normalisation_.gain[c] + normalisation_.offset[c]) * 65535.0, 0.0, 65535.0);
    }
  }

 private:
  std::vector<uint16_t> preLuts_;
  double matrix_[9];
  std::vector<uint16_t> lattice_;
  GainOffset normalisation_;
  Lut3D lut_;
};

// The previews' configuration: 16-bit, full tables, interleaved, 33 points,
// 13 fraction bits.
CameraRefValueCalculator previewCalculator() { return CameraRefValueCalculator(65535, 65536, 0, 33, 13); }

std::vector<int32_t> testPixels() {
  // A fixed seed, so a failing pixel turns up again on the next run.
  std::mt19937 random(23);
  std::uniform_int_distribution<int32_t> code(0, 65535);
  std::vector<int32_t> pixels;
  for (int i = 0; i < 3 * 4096; ++i) pixels.push_back(code(random));
  // Adds 256 greys, since 65535 = 255 x 257, with both ends of the range included.
  for (int32_t v = 0; v <= 65535; v += 257) pixels.insert(pixels.end(), {v, v, v});
  return pixels;
}

// A lattice with red slowest and blue fastest that puts out blue, red, green. An identity could
// hide output channels in the wrong order, and this cannot. It needs at least two points per axis
// because of the division by n - 1.
std::vector<uint16_t> swapLattice(int n) {
  std::vector<uint16_t> t;
  for (int r = 0; r < n; ++r)
    for (int g = 0; g < n; ++g)
      for (int b = 0; b < n; ++b)
        for (int v : {b, r, g}) t.push_back(static_cast<uint16_t>(v * 65535 / (n - 1)));
  return t;
}

TEST(CameraRefValueCalculator, AgreesWithTheViewerChain) {
  const std::vector<uint16_t> userLut = swapLattice(17);
  struct Look {
    const char* name;
    std::vector<std::pair<int, double>> parameters;
    bool withUserLut;
  } looks[] = {
      {"default", {}, false},
      {"CDL",
       {{ParameterId::kCdlSlopeRed, 1.3}, {ParameterId::kCdlOffsetBlue, -0.05}, {ParameterId::kCdlPowerGreen, 0.8}},
       false},
      {"saturation", {{ParameterId::kVideoSaturation, 1.6}, {ParameterId::kSaturationRed, 0.5}}, false},
      {"user LUT", {{ParameterId::kCdlSlopeGreen, 1.1}}, true},
  };
  const std::vector<int32_t> pixels = testPixels();
  for (const Look& look : looks) {
    // A new core for each look, so that no edit carries over to the next one.
    NoCamImageCore core(1, 3);
    for (const auto& [id, value] : look.parameters) ASSERT_EQ(core.setParameter(id, value), 0) << look.name;
    if (look.withUserLut) {
      ASSERT_EQ(core.setUser3DLut(NodeId::kLookLut, 17, userLut.data(), 0, 65535), 0);
    }
    CameraRefValueCalculator calculator = previewCalculator();
    ASSERT_EQ(calculator.tryInit(&core, NodeId::kCdlPreLuts, NodeId::kNormalisation, nullptr, 0), 0);
    // Pre-LUTs, saturation, look LUT and normalisation.
    ASSERT_EQ(calculator.nodes().size(), 4u);
    const ViewerChain viewer(core);
    std::vector<int32_t> batch(pixels.size());
    calculator.processArray(pixels.data(), batch.data(), static_cast<int>(pixels.size() / 3), false);
    double worst = 0.0;
    for (size_t i = 0; i < pixels.size(); i += 3) {
      int32_t out[3];
      calculator.process(pixels[i], pixels[i + 1], pixels[i + 2], out[0], out[1], out[2], false);
      double expected[3];
      viewer.apply(&pixels[i], expected);
      for (int c = 0; c < 3; ++c) {
        worst = std::max(worst, std::abs(out[c] - expected[c]));
        ASSERT_EQ(batch[i + c], out[c]);
      }
    }
    // At most two codes of 65535 between the integer chain and the floating-point model.
    EXPECT_LE(worst, 2.0) << look.name;
  }
}

// Bands on a pool, a last band cut short, codes past both ends of the range
// and the legal range: every value as one serial pass gives it.
TEST(CameraRefValueCalculator, BandsOnAPoolGiveTheSerialResult) {
  NoCamImageCore core(1, 3);
  ASSERT_EQ(core.setParameter(ParameterId::kCdlSlopeRed, 1.7), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kCdlOffsetGreen, -0.1), 0);
  ASSERT_EQ(core.setParameter(ParameterId::kVideoSaturation, 1.8), 0);
  CameraRefValueCalculator calculator = previewCalculator();
  calculator.init(&core, NodeId::kCdlPreLuts, NodeId::kNormalisation, nullptr, 0);
  std::mt19937 random(7);
  // Codes from -3000 to 70000 make sure that clamping is the same in both runs.
  std::uniform_int_distribution<int32_t> code(-3000, 70000);
  std::vector<int32_t> pixels(3 * (3 * 4096 + 123));
  for (int32_t& v : pixels) v = code(random);
  // Counts pixels, a third of the number of values.
  const int count = static_cast<int>(pixels.size() / 3);
  ThreadPool pool("calculator", 3);
  const ParallelRows rows(&pool, 3);
  for (bool legalRange : {false, true}) {
    std::vector<int32_t> serial(pixels.size());
    for (size_t i = 0; i < pixels.size(); i += 3) {
      calculator.process(pixels[i], pixels[i + 1], pixels[i + 2], serial[i], serial[i + 1], serial[i + 2], legalRange);
    }
    // Filled with -1, so a pixel that no band wrote stands out.
    std::vector<int32_t> banded(pixels.size(), -1);
    calculator.processArray(pixels.data(), banded.data(), count, legalRange, rows);
    EXPECT_EQ(banded, serial) << "legal range " << legalRange;
    // Guards against a chain that hands its input through, for which the comparison above would
    // also succeed.
    EXPECT_NE(serial, pixels);
  }
}

TEST(CameraRefValueCalculator, ChainsFollowTheNodePath) {
  ReportCapture reports;
  NoCamImageCore look(1, 3);
  CameraRefValueCalculator calculator = previewCalculator();
  // The same node at both ends: that node alone.
  calculator.init(&look, NodeId::kCdlSaturation, NodeId::kCdlSaturation, nullptr, 0);
  ASSERT_EQ(calculator.nodes().size(), 1u);
  EXPECT_EQ(calculator.nodes()[0]->nodeId(), NodeId::kCdlSaturation);
  // A path of the scaler alone leaves no node: inputs pass unchanged.
  calculator.init(&look, NodeId::kScaler, NodeId::kScaler, nullptr, 0);
  // With no node in the chain even process succeeds and copies its input.
  EXPECT_TRUE(calculator.nodes().empty());
  int32_t r = 0, g = 0, b = 0;
  calculator.process(12, 345, 6789, r, g, b, false);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(b, 6789);
  // The log encoding of a pipeline other than 1 creates no node.
  NoCamImageCore camera(1, 2);
  calculator.init(&camera, NodeId::kLogEncoding, NodeId::kCdlPreLuts, nullptr, 0);
  ASSERT_EQ(calculator.nodes().size(), 1u);
  EXPECT_EQ(calculator.nodes()[0]->nodeId(), NodeId::kCdlPreLuts);
  calculator.init(&camera, NodeId::kWhiteBalanceGains, NodeId::kNormalisation, nullptr, 0);
  // This core has eight nodes. The scaler and the log encoding give none to the chain, which
  // leaves six, and refresh returns that same number.
  EXPECT_EQ(calculator.nodes().size(), 6u);
  EXPECT_EQ(calculator.refresh(), 6);
}

TEST(CameraRefValueCalculator, LegalRange) {
  NoCamImageCore look(1, 3);
  CameraRefValueCalculator calculator(1023, 1024, 0, 17, 13);
  // The empty chain leaves the range mapping as the only thing that changes the values.
  calculator.init(&look, NodeId::kScaler, NodeId::kScaler, nullptr, 0);
  int32_t out[3];
  calculator.process(0, 1023, 512, out[0], out[1], out[2], true);
  // Codes 0 to 1023 are squeezed into 64 to 940: 512 becomes 64 + 512 x 876 / 1023 = 502.4, which
  // gives 502.
  EXPECT_EQ(out[0], 64);
  EXPECT_EQ(out[1], 940);
  EXPECT_EQ(out[2], 502);
  std::vector<int32_t> in = {0, 1023, 512};
  std::vector<int32_t> batch(3);
  calculator.processArray(in.data(), batch.data(), 1, true);
  EXPECT_EQ(batch, (std::vector<int32_t>{64, 940, 502}));
}

TEST(CameraRefValueCalculator, Failures) {
  ReportCapture reports;
  NoCamImageCore look(1, 3);
  CameraRefValueCalculator calculator = previewCalculator();
  int32_t out[3];
  // Nothing has been initialised yet. The try calls report this as status 1, the same value as for
  // the bad arguments below.
  EXPECT_EQ(calculator.tryProcess(1, 2, 3, out[0], out[1], out[2], false), 1);
  EXPECT_EQ(calculator.tryProcessArray(out, out, 1, false), 1);
  // The ends are in the wrong order: the path runs from the pre-LUTs to the normalisation.
  EXPECT_EQ(calculator.tryInit(&look, NodeId::kNormalisation, NodeId::kCdlPreLuts, nullptr, 0), 1);
  EXPECT_EQ(calculator.tryInit(nullptr, 8, 11, nullptr, 0), 1);
  // id1 off the path of id2.
  EXPECT_EQ(calculator.tryInit(&look, 7, NodeId::kNormalisation, nullptr, 0), 1);
  const char junk[300] = "not a look";
  EXPECT_EQ(calculator.tryInit(&look, 8, 11, junk, sizeof junk), 1);
  EXPECT_EQ(calculator.tryInitFromCalibration(5, {}, 0, 8, 11, nullptr, 0), 1);
  EXPECT_FALSE(reports.lines().empty());
}

TEST(CameraRefValueCalculator, LookBufferReplacesTheCoresLook) {
  NoCamImageCore source(1, 3);
  ASSERT_EQ(source.setParameter(ParameterId::kCdlSlopeRed, 1.5), 0);
  unsigned size = 0;
  // The size and the write below it take the same flag, so that the buffer fits what is written.
  ASSERT_EQ(source.getLookDataSize(false, size), 0);
  std::vector<uint8_t> file(size);
  ASSERT_EQ(source.writeLookFile(file.data(), false), 0);

  NoCamImageCore target(1, 3);
  CameraRefValueCalculator calculator = previewCalculator();
  calculator.init(&target, 8, 11, file.data(), size);
  double slope = 0;
  // The look goes into the core itself, not just into the calculator's nodes, so init changes the
  // core it is given.
  ASSERT_EQ(target.getParameter(ParameterId::kCdlSlopeRed, slope), 0);
  EXPECT_DOUBLE_EQ(slope, 1.5);

  // Later edits reach the nodes through refresh.
  int32_t before[3], after[3];
  calculator.process(30000, 30000, 30000, before[0], before[1], before[2], false);
  ASSERT_EQ(target.setParameter(ParameterId::kCdlSlopeRed, 1.0), 0);
  calculator.process(30000, 30000, 30000, after[0], after[1], after[2], false);
  // The nodes still hold the slope of 1.5; only refresh brings in the new value, and red then
  // comes out lower.
  EXPECT_EQ(after[0], before[0]);
  calculator.refresh();
  calculator.process(30000, 30000, 30000, after[0], after[1], after[2], false);
  EXPECT_LT(after[0], before[0]);
}

}  // namespace
