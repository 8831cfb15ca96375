/*
 * Checks that tables sampled from a look don't depend on how the work is spread or cached. Six
 * looks are exported once serially and once on a thread pool and must match exactly. A LookOutputs
 * refreshed after each of a series of edits must equal one filled from nothing, which tests its
 * choice of what to take again. The last test drives the row scheduler alone, with failing rows, a
 * pool whose only worker is busy and a pool that has shut down.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <vector>

#include "base/ThreadPool.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookOutputs.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

using namespace CameraImageCore;

namespace {

// One parameter change, passed to setParameter by both tests that edit a look.
struct Edit {
  int id;
  double value;
};

// The default look (0) and five edited ones: CDL with powers, video chroma,
// tone map with per-channel video curves, a PQ target, a user 3D LUT.
void applyLook(NoCamImageCore& core, int look, std::vector<uint16_t>& userTable) {
  static const std::vector<Edit> edits[] = {
      {},
      {{ParameterId::kCdlSlopeRed, 1.3}, {ParameterId::kCdlOffsetGreen, 0.04},
       {ParameterId::kCdlPowerRed, 0.8}, {ParameterId::kCdlPowerGreen, 1.2},
       {ParameterId::kCdlPowerBlue, 1.7}, {ParameterId::kCdlSaturation, 1.3}},
      {{ParameterId::kVideoSaturation, 1.4}, {ParameterId::kSaturationRed, 0.6},
       {ParameterId::kSaturationCyan, 1.5}, {ParameterId::kVideoGamma, 1.2}},
      {{ParameterId::kKnee, 0.8}, {ParameterId::kBlackGamma, 0.2},
       {ParameterId::kVideoSlopeRed, 1.1}, {ParameterId::kVideoGammaGreen, 0.8},
       {ParameterId::kVideoPedestalBlue, -0.05}},
      {{ParameterId::kVideoSaturation, 0.7}, {ParameterId::kCdlSlopeBlue, 0.8}},
      {{ParameterId::kVideoGamma, 0.9}, {ParameterId::kCdlPowerGreen, 0.6}},
  };
  // ASSERT_EQ needs a void function and on failure leaves only applyLook, not the calling test.
  // look indexes the table above and must be 0 to 5.
  for (const Edit& e : edits[look]) ASSERT_EQ(core.setParameter(e.id, e.value), 0);
  if (look == 4) core.setTargetColorSpaceEntry(core.colorSpace(ColorSpaceIndex::kRec2100Pq));
  if (look == 5) {
    const int n = 17;
    userTable.resize(3 * n * n * n);
    for (int i = 0; i < n * n * n; ++i) {
      // Splits the running index into three lattice positions with the last one fastest: i = 300
      // gives 1, 0 and 11, as 289 + 0 + 11 = 300.
      const int at[3] = {i / (n * n), i / n % n, i % n};
      for (int c = 0; c < 3; ++c) {
        // The offset of 977 per channel makes the three channels differ. At the top position
        // channel 1 gives 65535 + 977 = 66512, which wraps to 976, so the table also has a sharp
        // drop to sample across.
        userTable[3 * i + c] = static_cast<uint16_t>((at[c] * 65535 / (n - 1) + 977 * c) % 65536);
      }
    }
    ASSERT_EQ(core.setUser3DLut(NodeId::kLookLut, n, userTable.data(), 0, 65535), 0);
  }
}

// Every 16-bit table a viewer or an export takes from the look.
std::vector<std::vector<uint16_t>> exports(NoCamImageCore& core) {
  std::vector<std::vector<uint16_t>> tables;
  // Holds 65536 entries for each of three channels. Each table is filled right after it is added,
  // so no pointer into it is needed once the outer vector grows.
  tables.emplace_back(3 * 65536);
  EXPECT_EQ(core.getRgbLut16(NodeId::kCdlPreLuts, 65536, tables.back().data(), true, 65535), 0);
  for (int node : {NodeId::kLookLut, NodeId::kLookLutRec709, NodeId::kFullLookLutRec709,
                   NodeId::kFullLookLut}) {
    for (int n : {33, 65}) {
      tables.emplace_back(3 * n * n * n);
      // The two mesh sizes also pass different values for the fourth argument, so both are
      // exercised for each node.
      EXPECT_EQ(core.get3DLut16(node, n, tables.back().data(), n == 33 ? 0 : 1, 65535), 0);
    }
  }
  tables.emplace_back(3 * 33 * 33 * 33);
  EXPECT_EQ(core.sample3DLutNode16(NodeId::kLookLut, 33, tables.back().data(), 0, 65535, true),
            0);
  return tables;
}

TEST(LookOutputs, PoolSamplingGivesTheSerialTables) {
  // Declared before the cores that get its address, so it is destroyed after them.
  ThreadPool pool("LookTest", 3);
  for (int look = 0; look < 6; ++look) {
    NoCamImageCore core(1, 3);
    std::vector<uint16_t> userTable;
    applyLook(core, look, userTable);
    // No pool has been set on this new core yet, which makes this the serial reference.
    const auto serial = exports(core);
    core.setThreadPool(&pool, 3);
    const auto parallel = exports(core);
    ASSERT_EQ(serial.size(), parallel.size());
    for (size_t t = 0; t < serial.size(); ++t) {
      size_t differing = 0;
      int largest = 0;
      for (size_t i = 0; i < serial[t].size(); ++i) {
        const int d = std::abs(serial[t][i] - parallel[t][i]);
        // Counts the differences instead of stopping at the first, so a failure reports once per
        // table and shows how large the worst one is.
        differing += d != 0;
        largest = std::max(largest, d);
      }
      EXPECT_EQ(differing, 0u) << "look " << look << " table " << t << " largest " << largest;
    }
    // Rounding to 16 bits could hide small differences in the arithmetic, so one node is also
    // compared as doubles, with no tolerance.
    std::vector<double> serialExact(3 * 33 * 33 * 33), parallelExact(serialExact.size());
    core.setThreadPool(nullptr, 0);
    ASSERT_EQ(core.get3DLut(NodeId::kFullLookLut, 33, serialExact.data(), 1), 0);
    core.setThreadPool(&pool, 3);
    ASSERT_EQ(core.get3DLut(NodeId::kFullLookLut, 33, parallelExact.data(), 1), 0);
    EXPECT_EQ(serialExact, parallelExact) << "look " << look;
  }
}

// Compares exactly, because both objects are filled from the same core state and should hold
// identical numbers.
void expectSameOutputs(const LookOutputs& a, const LookOutputs& b, const char* what) {
  EXPECT_EQ(a.preLuts(), b.preLuts()) << what;
  EXPECT_EQ(a.lookLut(), b.lookLut()) << what;
  for (int k = 0; k < 9; ++k) EXPECT_EQ(a.saturationMatrix()[k], b.saturationMatrix()[k]) << what;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(a.normalisation().gain[c], b.normalisation().gain[c]) << what;
    EXPECT_EQ(a.normalisation().offset[c], b.normalisation().offset[c]) << what;
  }
}

// After each edit a refresh takes only the moved nodes, yet what it holds is
// what a full export gives: a counter that failed to move shows here.
TEST(LookOutputs, RefreshTakesOnlyMovedNodesAndStaysCurrent) {
  ThreadPool pool("LookTest", 3);
  NoCamImageCore core(1, 3);
  core.setThreadPool(&pool, 3);
  LookOutputs outputs;
  unsigned taken = 0;
  ASSERT_EQ(outputs.refresh(core, taken), 0);
  EXPECT_EQ(taken, LookOutputs::kPreLuts | LookOutputs::kSaturation | LookOutputs::kLookLut |
                       LookOutputs::kNormalisation);
  ASSERT_EQ(outputs.refresh(core, taken), 0);
  EXPECT_EQ(taken, 0u);

  // The edits add up, as nothing is reset between steps. The first three name the single output
  // that may move; any other bit in the mask fails the step.
  const struct {
    Edit edit;
    unsigned expected;  // 0: whatever moved, checked against a full export
  } steps[] = {
      {{ParameterId::kCdlSlopeRed, 1.2}, LookOutputs::kPreLuts},
      {{ParameterId::kCdlPowerBlue, 0.7}, LookOutputs::kPreLuts},
      {{ParameterId::kCdlSaturation, 0.5}, LookOutputs::kSaturation},
      {{ParameterId::kVideoSaturation, 1.5}, 0},
      {{ParameterId::kKnee, 0.9}, 0},
      {{ParameterId::kVideoPedestalRed, 0.2}, 0},
      {{ParameterId::kExposureIndex, 1600}, 0},
      {{ParameterId::kScalerSharpness, 0.3}, 0},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(core.setParameter(step.edit.id, step.edit.value), 0);
    ASSERT_EQ(outputs.refresh(core, taken), 0);
    if (step.expected != 0) {
      EXPECT_EQ(taken, step.expected) << step.edit.id;
    }
    // A new LookOutputs holds nothing, so its refresh takes all outputs and serves as the
    // reference.
    LookOutputs full;
    unsigned all = 0;
    ASSERT_EQ(full.refresh(core, all), 0);
    expectSameOutputs(outputs, full, "after an edit");
  }

  core.setTargetColorSpaceEntry(core.colorSpace(ColorSpaceIndex::kRec2100Hlg));
  ASSERT_EQ(outputs.refresh(core, taken), 0);
  // Only the look LUT bit is checked, so a target change may move other outputs too.
  EXPECT_NE(taken & LookOutputs::kLookLut, 0u);

  // Another core: everything is taken again.
  NoCamImageCore other(1, 3);
  ASSERT_EQ(outputs.refresh(other, taken), 0);
  EXPECT_EQ(taken, LookOutputs::kPreLuts | LookOutputs::kSaturation | LookOutputs::kLookLut |
                       LookOutputs::kNormalisation);
  // The core is unchanged since the last refresh, so the pre-LUTs can only be taken again because
  // forget dropped the record of them.
  outputs.forget();
  ASSERT_EQ(outputs.refresh(other, taken), 0);
  EXPECT_EQ(taken & LookOutputs::kPreLuts, LookOutputs::kPreLuts);
}

TEST(ParallelRows, EveryRowRunsOnceAndAFailureEndsTheJob) {
  ThreadPool pool("RowsTest", 4);
  for (const ParallelRows& rows : {ParallelRows(), ParallelRows(&pool, 4)}) {
    // The counters are atomic since rows may run on several threads. 257 rows don't divide evenly
    // among 4, so a row lost at the end of a split would show.
    std::vector<std::atomic<int>> runs(257);
    rows.run(257, [&](int row) { ++runs[row]; });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);

    // A failed row ends the job: rows not yet started are dropped.
    std::atomic<int> ran{0};
    EXPECT_THROW(rows.run(64,
                          [&](int row) {
                            ++ran;
                            if (row == 3) throw std::runtime_error("row");
                          }),
                 std::runtime_error);
    // Serially, rows 0 to 3 run and the fourth one throws, which gives exactly 4. On a pool, other
    // rows may already have started, so only the lower bound holds.
    EXPECT_GE(ran.load(), 4);
    if (!rows.isParallel()) {
      EXPECT_EQ(ran.load(), 4);
    }
  }
  // A job started on the pool's only worker: its helper tasks can only run
  // after it, so the caller takes every row and does not wait for them.
  ThreadPool single("RowsSingle", 1);
  std::promise<int> total;
  // If run waited for its helpers here it would block forever, since they need the worker that
  // this job occupies.
  single.post([&] {
    std::atomic<int> sum{0};
    ParallelRows(&single, 3).run(100, [&](int row) { sum += row; });
    total.set_value(sum.load());
  });
  // Blocks until the job has finished. Rows 0 to 99 add up to 99 * 100 / 2 = 4950, so a skipped or
  // repeated row changes the sum, row 0 excepted.
  EXPECT_EQ(total.get_future().get(), 4950);

  // A pool that no longer runs tasks leaves every row to the caller.
  pool.shutdown();
  // Plain ints are enough, because after the shutdown no other thread runs rows.
  std::vector<int> runs(40);
  ParallelRows(&pool, 4).run(40, [&](int row) { ++runs[row]; });
  EXPECT_EQ(runs, std::vector<int>(40, 1));
}

}  // namespace
