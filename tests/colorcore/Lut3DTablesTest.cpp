/*
 * Runs the core's table operations on identity lattices, where the right answer is known without a
 * reference file, and checks tablePosition against positions worked out by hand. The core tests
 * fill their input with identity() and read the returned code: 0 for success, 3 for a refused
 * table size, 5 for a refused full scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "colorcore/cicIds.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/functions3d/cicLut3DTables.h"
#include "colorcore/cores/cicNoCamImageCore.h"

using namespace CameraImageCore;

namespace {

// The identity lattice in either layout.
std::vector<uint16_t> identity(int n, bool planar) {
  const size_t points = static_cast<size_t>(n) * n * n;
  std::vector<uint16_t> t(3 * points);
  for (int r = 0; r < n; ++r)
    for (int g = 0; g < n; ++g)
      for (int b = 0; b < n; ++b) {
        size_t p = (static_cast<size_t>(r) * n + g) * n + b;
        int v[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
          // Rounded to nearest: with 17 points the step is 4095.94, so index 1 stores 4096.
          t[planar ? c * points + p : 3 * p + c] = static_cast<uint16_t>(std::lround(v[c] * 65535.0 / (n - 1)));
        }
      }
  return t;
}

}  // namespace

TEST(Lut3DTables, ReduceSwapAndGreyCurve) {
  ReportCapture reports;
  NoCamImageCore core(1, 3);
  for (bool planar : {false, true}) {
    std::vector<uint16_t> in = identity(33, planar);
    std::vector<uint16_t> out(3 * 17 * 17 * 17);
    ASSERT_EQ(core.reduce3DLut33To17(33, in.data(), planar, out.data()), 0);
    // Equality can be exact because every 17-point coordinate is also a 33-point one: index 1 of
    // 17 and index 2 of 33 both store 4096.
    EXPECT_EQ(out, identity(17, planar)) << planar;
  }
  std::vector<uint16_t> small = identity(17, false);
  std::vector<uint16_t> out(small.size());
  EXPECT_EQ(core.reduce3DLut33To17(17, small.data(), 0, out.data()), 3);
  EXPECT_NE(reports.lines().back().find("illegal value for number of mesh points"), std::string::npos);

  ASSERT_EQ(core.swap3DLut16(17, small.data(), out.data()), 0);
  // Entry 5, the blue value of the second point, is the first that is not zero: 0x1000 must become
  // 0x0010.
  EXPECT_EQ(out[5], static_cast<uint16_t>((small[5] >> 8) | (small[5] << 8)));
  EXPECT_EQ(core.swap3DLut16(2, small.data(), out.data()), 3);

  std::vector<uint16_t> curve(1024);
  ASSERT_EQ(core.greyLuminanceCurve16(17, small.data(), 0, 65535.0, 1024, curve.data(), 1023.0), 0);
  for (int i = 0; i < 1024; i += 97) EXPECT_NEAR(curve[i], i, 1) << i;
  // The stride of 97 stops at 970, so the full-scale end is checked apart, without the tolerance.
  EXPECT_EQ(curve[1023], 1023);
}

TEST(Lut3DTables, ConversionToRec709) {
  ReportCapture reports;
  NoCamImageCore core(1, 3);
  std::vector<uint16_t> in = identity(9, false);
  std::vector<uint16_t> out(in.size());
  ASSERT_EQ(core.convert3DLut16ToRec709(9, in.data(), 0, 65535, out.data()), 0);
  EXPECT_EQ(out, in);
  // A wider gamut than Rec. 709.
  ASSERT_EQ(core.lookFile().setTargetColorSpace(ColorSpaceIndex::kRec2020Gamma24), 0);
  ASSERT_EQ(core.convert3DLut16ToRec709(9, in.data(), 0, 65535, out.data()), 0);
  EXPECT_NE(out, in);
  std::vector<uint16_t> planarIn = identity(9, true);
  std::vector<uint16_t> planarOut(in.size());
  ASSERT_EQ(core.convert3DLut16ToRec709(9, planarIn.data(), 1, 65535, planarOut.data()), 0);
  const size_t points = 9 * 9 * 9;
  // The stride of 13 ends on 728, the last of the 729 points.
  for (size_t p = 0; p < points; p += 13) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(planarOut[c * points + p], out[3 * p + c]);
  }
  EXPECT_EQ(core.convert3DLut16ToRec709(9, in.data(), 0, 0, out.data()), 5);
}

TEST(Lut3DTables, TablePositionInterpolatesBetweenEntries) {
  const uint16_t table[] = {0, 1000, 3000, 4000};
  EXPECT_DOUBLE_EQ(tablePosition(2000, 4, table), 0.5);
  // 1500 lies a quarter of the way from entry 1 to entry 2, hence 1.25 of 3 intervals.
  EXPECT_DOUBLE_EQ(tablePosition(1500, 4, table), (1.0 + 0.25) / 3);
  EXPECT_DOUBLE_EQ(tablePosition(0, 4, table), 0.0);
  EXPECT_DOUBLE_EQ(tablePosition(5000, 4, table), 1.0);
  EXPECT_DOUBLE_EQ(tablePosition(4000, 4, table), 1.0);
  const uint16_t flat[] = {0, 100, 100, 200};
  // Entries 1 and 2 are equal; the lower index wins.
  EXPECT_DOUBLE_EQ(tablePosition(100, 4, flat), 1.0 / 3);
}
