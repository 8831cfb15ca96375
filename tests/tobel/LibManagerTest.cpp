// The kernel library frame: set selection, the cached temporary buffer,
// refusals of the entry points and the colour matrices on AOI views.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "MatrixFixtures.h"
#include "support/LogCapture.h"
#include "tobel/kernels/LibManager.h"
#include "tobel/kernels/PolyphaseDownsample.h"
#include "tobel/matrix.h"

using Fixtures::elements;
using Fixtures::makeMatrix;

namespace {

// Leaves the process-wide frame as the program starts with it.
struct FrameReset {
  // Runs also when a failed assertion leaves the test early, so later tests still find set 0
  // active.
  ~FrameReset() {
    LibManager::setLib(LibManager::LibPureC);
    LibManager::setDebugLevel(0);
  }
};

TEST(LibManager, SelectsSetsByIdAndLogsOnlyChanges) {
  FrameReset reset;
  TestSupport::LogCapture log;
  // Selecting the set that is already active logs nothing. This relies on the frame being in its
  // starting state.
  LibManager::setLib(LibManager::LibPureC);
  EXPECT_TRUE(log.entries().empty());
  LibManager::setLib(LibManager::LibAltivec);
  // A copy, since the later setLib() calls change what table() returns.
  const LibManager::FunctionTable plain = LibManager::table();
  EXPECT_EQ(plain.downsample0403_24, &Downsample0403_24);
  EXPECT_EQ(LibManager::altiCode(), 1);
  LibManager::setLib(LibManager::LibAltivecInC);
  EXPECT_EQ(LibManager::altiCode(), 0);
  // The two sets share these functions and differ in altiCode().
  EXPECT_EQ(LibManager::table().downsample0808_24, plain.downsample0808_24);
  EXPECT_EQ(LibManager::table().getInputSize0403_16, plain.getInputSize0403_16);
  EXPECT_TRUE(log.contains("Using LibAltivecInC functions."));
  LibManager::setLib(LibManager::LibSSE);
  EXPECT_NE(LibManager::table().downsample0403_16, nullptr);
  EXPECT_NE(LibManager::table().downsample0403_16, plain.downsample0403_16);

  log.clear();
  // An unknown id is logged but still becomes the current one, with empty slots, so later calls
  // fail instead of quietly using the previous set.
  LibManager::setLib(5);
  EXPECT_EQ(LibManager::libraryId(), 5u);
  EXPECT_TRUE(log.contains("LibManager::setLib(): internal error: invalid library ID 5"));
  EXPECT_EQ(LibManager::table().downsample0403_16, nullptr);
  // A valid filter, 3 rows of 24 taps, so the missing function is the only reason for the refusal.
  const auto f = makeMatrix<double>(3, 24, std::vector<double>(72, 1.0 / 24));
  uint16_t sample = 0;
  // The buffers hold a single sample: the call has to return before it reads or writes any picture
  // data.
  EXPECT_EQ(LibManager::downsample0803(&sample, 2, 16, 1, 1, 1, 1, &sample, 2, 16, 1, 1, 1, 1, nullptr, 0, f, f), -1);
  EXPECT_TRUE(log.contains("LibManager::downsample0803_24() : library function is NULL for LibID 5"));
  const auto p = makeMatrix<unsigned short>(2, 2, {1, 2, 3, 4});
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(LibManager::MatShade(p, p, p, p, p, p, p, p, p, identity), -1);
  EXPECT_TRUE(log.contains("LibManager::MatShade() : library function is NULL for LibID 5"));
}

TEST(LibManager, EntryPointsRefuseBadFiltersAndEmptySlots) {
  FrameReset reset;
  TestSupport::LogCapture log;
  // This set has its functions filled in, so the refusals below come from the argument checks.
  LibManager::setLib(LibManager::LibAltivec);
  uint16_t sample = 0;
  struct Refusal {
    int rows, hTaps, vTaps, cycle;
    const char* line;
  };
  // Each case breaks one rule: an unknown length, two different lengths, a wrong number of rows, a
  // length that 4:3 accepts but 8:3 does not, and a ratio without any implementation.
  const std::vector<Refusal> refusals = {
      {3, 20, 20, 4, "LibManager::downsample0403(): unsupported filter length 20"},
      {3, 16, 24, 4, "LibManager::downsample0403(): kernel size mismatch"},
      {4, 24, 24, 4, "LibManager::downsample0403(): kernel size must be 3xN"},
      {3, 16, 16, 8, "LibManager::downsample0803(): unsupported filter length 16"},
      {3, 24, 24, 6, "LibManager::downsample0N03() : no implementation of 6:3 downsampling"},
  };
  for (const Refusal& r : refusals) {
    // The weights do not matter here, only the shape of the matrices.
    const auto h = makeMatrix<double>(r.rows, r.hTaps, std::vector<double>(size_t(r.rows * r.hTaps), 0.1));
    const auto v = makeMatrix<double>(r.rows, r.vTaps, std::vector<double>(size_t(r.rows * r.vTaps), 0.1));
    log.clear();
    EXPECT_EQ(LibManager::downsample0N03(r.cycle, &sample, 2, 16, 1, 1, 1, 1, &sample, 2, 16, 1, 1, 1, 1, nullptr, 0,
                                         h, v),
              -1);
    EXPECT_TRUE(log.contains(r.line)) << r.line;
  }
  const auto f16 = makeMatrix<double>(8, 16, std::vector<double>(128, 0.1));
  EXPECT_EQ(LibManager::downsample0808(&sample, 2, 16, 1, 1, 1, 1, &sample, 2, 16, 1, 1, 1, 1, nullptr, 0, f16, f16),
            -1);
  EXPECT_TRUE(log.contains("LibManager::downsample0808(): unsupported filter length 16"));

  size_t a, b, c, d, e, g, h;
  EXPECT_EQ(LibManager::GetInputSize0403(6, 6, &a, &b, &c, &d, &e, &g, &h, 20), -1);
  EXPECT_TRUE(log.contains("LibManager::GetInputSize0403(): no SIMD implementation for kernel size 20"));
  // The general entry point accepts a cycle of 8 with 24 taps and hands back the requested size of
  // 6 in the first output.
  EXPECT_EQ(LibManager::GetInputSize0N03(8, 6, 6, &a, &b, &c, &d, &e, &g, &h, 24), 0);
  EXPECT_EQ(a, 6u);
  // The same length of 24 is refused once the active set has no function for it.
  LibManager::setLib(LibManager::LibPureC);
  EXPECT_EQ(LibManager::GetInputSize0808(6, 6, &a, &b, &c, &d, &e, &g, &h, 24), -1);
  EXPECT_TRUE(log.contains("LibManager::GetInputSize0808(): not implemented for LibID 0 and kernel size 24"));
}

TEST(LibManager, TemporaryBufferIsCachedPerSize) {
  void* first = LibManager::GetDownSampleTemp(10000, 0);
  ASSERT_NE(first, nullptr);
  // The buffer starts on a 4096-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 4096, 0u);
  static_cast<unsigned char*>(first)[9999] = 7;
  // The same size again returns the same memory with its contents kept, so callers cannot expect a
  // cleared buffer on a repeated request.
  EXPECT_EQ(LibManager::GetDownSampleTemp(10000, 0), first);
  EXPECT_EQ(static_cast<unsigned char*>(first)[9999], 7);
  // A different size has to deliver memory that is zero over its whole length.
  unsigned char* smaller = static_cast<unsigned char*>(LibManager::GetDownSampleTemp(5000, 0));
  ASSERT_NE(smaller, nullptr);
  for (size_t i = 0; i < 5000; ++i) ASSERT_EQ(smaller[i], 0);
}

TEST(LibManager, ColourMatricesOnAoiViewsLeaveTheirSurroundings) {
  FrameReset reset;
  std::mt19937_64 random(210);
  // Builds a plane of 17 lines and 29 columns, larger than the area under test on all sides,
  // either flat or random.
  auto plane = [&](uint16_t fill, bool randomValues) {
    std::vector<unsigned short> v(17 * 29, fill);
    if (randomValues)
      for (auto& x : v) x = static_cast<unsigned short>(random() % 65536);
    return makeMatrix<unsigned short>(17, 29, v);
  };
  const double m[9] = {0.9, 0.1, 0.05, 0.02, 1.1, -0.1, 0.0, -0.2, 1.25};
  const double offsets[3] = {10.5, -3.0, 200.0};
  // The buffer members need 16-byte aligned rows: the view starts at column 8
  // and ends inside a 16-byte unit.
  const Tobel::AOI aoi{2, 11, 8, 13};
  std::vector<Tobel::matrix<unsigned short>> in, shd;
  for (int c = 0; c < 3; ++c) in.push_back(plane(0, true));
  for (int c = 0; c < 3; ++c) shd.push_back(plane(0, true));
  for (const uint32_t id : {0u, 1u, 2u, 3u}) {
    LibManager::setLib(id);
    // New output planes for each set, so that no earlier set's writes can be mistaken for this
    // one's.
    std::vector<Tobel::matrix<unsigned short>> out;
    for (int c = 0; c < 3; ++c) out.push_back(plane(0xBEEF, false));
    auto view = [&](const Tobel::matrix<unsigned short>& mm) { return mm.view(aoi); };
    ASSERT_EQ(LibManager::MatShade(view(out[0]), view(out[1]), view(out[2]), view(in[0]), view(in[1]), view(in[2]),
                                   view(shd[0]), view(shd[1]), view(shd[2]), m),
              0)
        << id;
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 29; ++x) {
          const bool inside = y >= aoi.y && y < aoi.y + aoi.dy && x >= aoi.x && x < aoi.x + aoi.dx;
          if (!inside) {
            ASSERT_EQ(out[size_t(c)].line(y)[x], 0xBEEF) << id << " " << y << "," << x;
          }
        }
    ASSERT_EQ(LibManager::MatOffs(view(out[0]), view(out[1]), view(out[2]), view(in[0]), view(in[1]), view(in[2]), m,
                                  offsets),
              0)
        << id;
    EXPECT_EQ(out[0].line(aoi.y)[aoi.x + aoi.dx], 0xBEEF) << id;
  }
}

}  // namespace
