/*
 * Runs integer pixels through single processing nodes and compares the results with hand-computed
 * codes. A node starts out neutral or is filled by update, which pulls the values for its node id
 * from a core; after that process works on the node's own tables or coefficients. The tests cover
 * rounding, clamping at both ends of the code range and the input shifts of the table nodes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ReportCapture.h"
#include "TestImageCore.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/processing/cicProcess3DLutNode.h"
#include "colorcore/processing/cicProcessLutNode.h"
#include "colorcore/processing/cicProcessRgbGainNode.h"
#include "colorcore/processing/cicProcessRgbGainOffsetNode.h"
#include "colorcore/processing/cicProcessRgbLutNode.h"
#include "colorcore/processing/cicProcessRgbMatrixNode.h"
#include "colorcore/processing/cicProcessRgbOffsetNode.h"

using namespace CameraImageCore;

namespace {

struct Triple {
  int32_t r, g, b;
};

// The output starts at zero, so a channel the node fails to write does not show a random value.
Triple run(const ProcessNode& node, Triple in) {
  Triple out{};
  node.process(in.r, in.g, in.b, out.r, out.g, out.b);
  return out;
}

// The gains and offsets of the test core are only the gains of red and blue:
// offsets come in through this node's own members.
class OffsetNode : public ProcessRgbOffsetNode {
 public:
  OffsetNode(double offset, int32_t maxValue) : ProcessRgbOffsetNode(11, maxValue) {
    for (double& o : offset_) o = offset;
  }
};

TEST(ProcessNode, GainAroundTheBlackCode) {
  TestImageCore core;
  ProcessRgbGainNode node(11, 4095);
  // Before the first update the gain is 1, and codes within range pass unchanged.
  for (int32_t v : {0, 256, 1000, 4095}) {
    Triple out = run(node, {v, v, v});
    EXPECT_EQ(out.r, v);
    EXPECT_EQ(out.g, v);
  }
  EXPECT_EQ(run(node, {5000, 5000, 5000}).r, 4095);
  // The test core's red gain is 2.
  ASSERT_EQ(node.update(core), 0);
  EXPECT_EQ(run(node, {256, 256, 256}).r, 256);
  // The gain pivots on code 256, which stays put: (1 - 2) x 256 + 2 x 1256 = 2256.
  EXPECT_EQ(run(node, {1256, 1256, 1256}).r, 2256);
  // (1 - 2) x 256 + 2 x 100 is below zero.
  EXPECT_EQ(run(node, {100, 100, 100}).r, 0);
  EXPECT_EQ(run(node, {1256, 1256, 1256}).g, 1256);
  EXPECT_EQ(node.reset(), 0);
  EXPECT_EQ(run(node, {1256, 1256, 1256}).r, 1256);
}

TEST(ProcessNode, OffsetsAreFractionsOfFullScale) {
  OffsetNode up(0.1, 4095);
  // 409.5 rounded.
  EXPECT_EQ(run(up, {0, 100, 4000}).r, 410);
  // The sum is rounded after adding: 100 + 409.5 gives 510. Blue would reach 4409.5 and stops at
  // 4095.
  EXPECT_EQ(run(up, {0, 100, 4000}).g, 510);
  EXPECT_EQ(run(up, {0, 100, 4000}).b, 4095);
  OffsetNode down(-0.1, 4095);
  EXPECT_EQ(run(down, {100, 409, 411}).r, 0);
  // 411 - 409.5 = 1.5, which rounds up to 2.
  EXPECT_EQ(run(down, {100, 409, 411}).b, 2);
}

TEST(ProcessNode, MatrixInFixedPoint) {
  NoCamImageCore look(1, 3);
  ProcessRgbMatrixNode identity(NodeId::kCdlSaturation, 13, 65535);
  ASSERT_EQ(identity.update(look), 0);
  for (int32_t v : {0, 1, 4095, 32768, 65534, 65535}) {
    Triple out = run(identity, {v, 65535 - v, v / 2});
    EXPECT_EQ(out.r, v);
    EXPECT_EQ(out.g, 65535 - v);
    EXPECT_EQ(out.b, v / 2);
  }
  TestImageCore core;
  ProcessRgbMatrixNode matrix(9, 13, 4095);
  ASSERT_EQ(matrix.update(core), 0);
  // Row 0 is (0.6, 0.5, -0.1): a negative sum gives 0, a large one the maximum.
  EXPECT_EQ(run(matrix, {0, 0, 1000}).r, 0);
  EXPECT_EQ(run(matrix, {4095, 4095, 0}).r, 4095);
  // The row adds up to 1, so equal inputs come back unchanged.
  EXPECT_EQ(run(matrix, {1000, 1000, 1000}).r, 1000);
  // Even coefficients far beyond 1 and inputs beyond the maximum stay defined.
  EXPECT_EQ(run(matrix, {INT32_MAX, INT32_MAX, 0}).r, 4095);
}

TEST(ProcessNode, LutNodeShiftsAndClampsItsInput) {
  TestImageCore core;
  ProcessLutNode node(5, 1024, 65535, 6);
  ASSERT_EQ(node.update(core), 0);
  // The test core's node 5 squares its input.
  EXPECT_EQ(run(node, {0, 0, 0}).r, 0);
  EXPECT_EQ(run(node, {65535, 65535, 65535}).r, 65535);
  // The node drops the low six bits, so this input reads entry 512 of 1024, about 16416. Adding 63
  // stays on that entry, since the node does not interpolate.
  const int32_t half = run(node, {512 << 6, 0, 0}).r;
  EXPECT_NEAR(half, 65535.0 * (512.0 / 1023) * (512.0 / 1023), 1.0);
  EXPECT_EQ(run(node, {(512 << 6) + 63, 0, 0}).r, half);
  // Inputs outside the table read its ends.
  EXPECT_EQ(run(node, {70000, -5, 1 << 30}).r, 65535);
  EXPECT_EQ(run(node, {70000, -5, 1 << 30}).g, 0);
  EXPECT_EQ(run(node, {70000, -5, 1 << 30}).b, 65535);
}

TEST(ProcessNode, RgbLutNodeReadsEitherLayout) {
  TestImageCore core;
  ProcessRgbLutNode interleaved(8, 4096, 0, 4095, 0);
  ProcessRgbLutNode planar(8, 4096, 1, 4095, 0);
  // Table values run to 255 and are shifted up by eight bits, which makes the outputs multiples of
  // 256.
  ProcessRgbLutNode shifted(8, 4096, 1, 255, 8);
  ASSERT_EQ(interleaved.update(core), 0);
  ASSERT_EQ(planar.update(core), 0);
  ASSERT_EQ(shifted.update(core), 0);
  for (int32_t v : {0, 1, 1000, 2048, 4095}) {
    Triple a = run(interleaved, {v, v, v});
    Triple b = run(planar, {v, v, v});
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.g, b.g);
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(run(shifted, {v, v, v}).g % 256, 0);
  }
  EXPECT_NEAR(run(planar, {4095, 0, 0}).r, 2048, 1);
  EXPECT_EQ(run(planar, {99999, -1, 0}).r, run(planar, {4095, 0, 0}).r);
}

TEST(ProcessNode, LatticeNodeOfAnIdentityFunction) {
  TestImageCore core;
  Process3DLutNode node(10, 17, 0, 4095);
  ASSERT_EQ(node.update(core), 0);
  // 4095 is 13 x 315, so the loop ends exactly on full scale.
  for (int32_t v = 0; v <= 4095; v += 13) {
    Triple out = run(node, {v, 4095 - v, v / 3});
    EXPECT_NEAR(out.r, v, 1);
    EXPECT_NEAR(out.g, 4095 - v, 1);
    EXPECT_NEAR(out.b, v / 3, 1);
  }
  // A refused sampling keeps the lattice it had.
  ReportCapture reports;
  Process3DLutNode unknown(77, 17, 0, 4095);
  // Node 77 is unknown to the core. The lattice from construction is an identity, so green still
  // comes back as 200.
  EXPECT_NE(unknown.update(core), 0);
  EXPECT_EQ(run(unknown, {100, 200, 300}).g, 200);
}

TEST(ProcessNode, TriplesInPlace) {
  TestImageCore core;
  ProcessRgbGainOffsetNode node(11, 4095);
  ASSERT_EQ(core.setParameter(2011, 1.0), 0);
  ASSERT_EQ(core.setParameter(2012, 0.5), 0);
  ASSERT_EQ(node.update(core), 0);
  std::vector<int32_t> values = {100, 200, 300, 4000, 4000, 4000};
  // The count is in triples, not values. Input and output are the same buffer, so a triple has to
  // be read in full before it is written. This node scales from zero, without the pivot at 256:
  // 300 x 0.5 = 150.
  node.processTriples(values.data(), values.data(), 2);
  EXPECT_EQ(values, (std::vector<int32_t>{100, 200, 150, 4000, 4000, 2000}));
}

}  // namespace
