/*
 * Checks the storage rules of a cubic colour lattice kept as one block of entries, m_data, plus a
 * table of row pointers into it, m_rows. The tests resize, copy and rescale lattices, then read
 * the public members directly, so stale pointers or leftover values show up.
 */
#include <gtest/gtest.h>

#include <new>

#include "luts/CLUT.h"

TEST(CLUT, ResizeKeepsValuesOnlyAtTheSameSize) {
  CLUT<RgbTriple<int>> lattice;
  EXPECT_EQ(lattice.m_data, nullptr);
  lattice.fill({1, 2, 3});  // no storage: nothing happens
  lattice.resize(4);
  // Row 11 of a lattice of size 4 starts at entry 11 * 4 = 44.
  EXPECT_EQ(lattice.m_rows[2 * 4 + 3], lattice.m_data + (2 * 4 + 3) * 4);
  lattice.fill({1, 2, 3});
  lattice.resize(4);
  EXPECT_EQ(lattice.m_rows[15][3].b, 3);
  lattice.resize(5);
  // A changed size zeroes all 5 * 5 * 5 = 125 entries.
  for (int point = 0; point < 125; ++point) {
    EXPECT_EQ(lattice.m_data[point].r, 0);
    EXPECT_EQ(lattice.m_data[point].b, 0);
  }
  lattice.resize(0);
  EXPECT_EQ(lattice.m_data, nullptr);
  EXPECT_EQ(lattice.m_rows, nullptr);
}

TEST(CLUT, FailedResizeLeavesAnEmptyLattice) {
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(3);
  EXPECT_THROW(lattice.resize(-1), std::bad_alloc);
  EXPECT_EQ(lattice.m_size, 0);
  EXPECT_EQ(lattice.m_data, nullptr);
  // 5000 cubed is 125,000,000,000 entries, and the failure must again leave size 0.
  EXPECT_THROW(lattice.resize(5000), std::bad_alloc);
  EXPECT_EQ(lattice.m_size, 0);
}

TEST(CLUT, CopiesDoNotShareStorage) {
  CLUT<RgbTriple<int>> source;
  source.resize(2);
  source.fill({4, 5, 6});
  source.m_bits = 12;
  CLUT<RgbTriple<int>> copy(source);
  source.m_data[0].r = 9;
  EXPECT_EQ(copy.m_data[0].r, 4);
  EXPECT_EQ(copy.m_bits, 12);
  CLUT<RgbTriple<int>> assigned;
  assigned = copy;
  EXPECT_NE(assigned.m_data, copy.m_data);
  // Row 3, column 1 is entry 3 * 2 + 1 = 7, the last, reached through the assigned lattice's own
  // row table.
  EXPECT_EQ(assigned.m_rows[3][1].b, 6);
}

TEST(CLUT, SetBitDepthRescalesEveryComponent) {
  CLUT<RgbTriple<double>> real;
  real.resize(2);
  real.fill({1023.0, 512.0, 1.0});
  real.m_bits = 10;
  real.setBitDepth(16);
  EXPECT_EQ(real.m_bits, 16);
  // The factor is the ratio of the largest codes, (2^16 - 1) / (2^10 - 1).
  EXPECT_DOUBLE_EQ(real.m_rows[3][1].r, 1023.0 * 65535.0 / 1023.0);
  EXPECT_DOUBLE_EQ(real.m_rows[3][1].g, 512.0 * 65535.0 / 1023.0);

  CLUT<RgbTriple<int>> whole;
  whole.resize(2);
  whole.fill({1023, 512, 0});
  whole.m_bits = 10;
  whole.setBitDepth(16);
  EXPECT_EQ(whole.m_data[7].r, 65535);
  EXPECT_EQ(whole.m_data[7].g, 32799);  // 512 * 65535 / 1023 = 32799.53, truncated

  // Without a known depth there is no factor: the depth is recorded, values stay.
  CLUT<RgbTriple<int>> unknown;
  unknown.resize(2);
  unknown.fill({100, 200, 300});
  unknown.setBitDepth(12);
  EXPECT_EQ(unknown.m_bits, 12);
  EXPECT_EQ(unknown.m_data[0].g, 200);
}
