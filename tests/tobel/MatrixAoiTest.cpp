/*
 * Checks the area of interest (AOI), the rectangle that restricts a matrix to part of its memory,
 * and the operations that work within it. An AOI is written as first line, line count, first
 * column, column count. Setting one moves the start and widens the gap at the line end, while the
 * stride stays that of the whole matrix. A second AOI can be set only after a reset. The later
 * tests cover clearing, filling around a rectangle, subtraction and the centroid.
 */
#include <gtest/gtest.h>

#include <Imath/half.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/matrix.h"

using Tobel::Alignment;
using Tobel::AOI;
using Tobel::matrix;
using Tobel::MemBuffer;

namespace {

// Turns both outcomes into text, so that acceptance and the exact refusal can be compared in the
// same way.
std::string setAoiError(matrix<unsigned char>& m, const AOI& aoi) {
  try {
    m.setAOI(aoi);
  } catch (const ErrorValue& error) {
    return error.message;
  }
  return "accepted";
}

// A 6 x 4 plane of unsigned char inside a buffer with a guard line and
// padding filled with 0xEE, to see every byte written outside the AOI.
struct GuardedPlane {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(10 * 6, 0xEE);
  matrix<unsigned char> whole{6, 8, MemBuffer{bytes.data(), bytes.size(), 2}};
  matrix<unsigned char> aoi{whole, AOI{1, 4, 1, 6}};

  // Draws the whole buffer, padding included, one character per byte: a dot for an untouched byte,
  // otherwise the digit written there.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int32_t y = 0; y < 6; ++y) {
      std::string row;
      for (int32_t x = 0; x < 10; ++x) {
        const unsigned char v = bytes[y * 10 + x];
        row += v == 0xEE ? '.' : static_cast<char>('0' + v);
      }
      out.push_back(row);
    }
    return out;
  }
};

}  // namespace

TEST(MatrixAoi, SetAoiAcceptsOnlyRectanglesInsideTheWholeMatrix) {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<unsigned char> m(480, 640, Alignment(), allocator);
  // A rectangle covering the whole matrix is accepted but doesn't count as a set AOI, so the
  // refusals below aren't masked by the "already set" error.
  EXPECT_EQ(setAoiError(m, AOI{0, 480, 0, 640}), "accepted");
  EXPECT_FALSE(m.isAOISet());
  // Covers rectangles that are too wide, empty, negative or too low. In the last one the sum
  // INT32_MAX + 2 doesn't fit 32 bits, and a wrapped sum would seem to lie inside.
  const AOI refused[] = {{0, 480, 1, 640}, {0, 0, 0, 10}, {0, 10, 0, -1}, {-1, 10, 0, 10},
                         {0, 10, -1, 10},  {1, 480, 0, 10}, {INT32_MAX, 2, 0, 1}};
  for (const AOI& aoi : refused)
    EXPECT_EQ(setAoiError(m, aoi), "Tobel::matrix::setAOI() : AOI " + aoi.toString() +
                                       " is empty or outside of matrix of size 640x480");
  EXPECT_EQ(m.m_aoi, (AOI{0, 480, 0, 640}));

  EXPECT_EQ(setAoiError(m, AOI{2, 100, 0, 640}), "accepted");
  // Even the identical rectangle is refused while an AOI is set.
  EXPECT_EQ(setAoiError(m, AOI{2, 100, 0, 640}), "Tobel::matrix::setAOI() aoi already set");
  m.resetAOI();
  EXPECT_EQ(setAoiError(m, AOI{3, 10, 4, 10}), "accepted");

  matrix<unsigned char> empty;
  EXPECT_EQ(setAoiError(empty, AOI{0, 1, 0, 1}),
            "Tobel::matrix::setAOI() : AOI [0:1][0:1] is empty or outside of matrix of size 0x0");
}

TEST(MatrixAoi, SetAoiGeometryOnAPaddedMatrix) {
  std::vector<unsigned short> storage(16 * 6);
  // 10 shorts and 12 bytes of padding give a stride of 32 bytes, which is 16 shorts of storage a
  // line.
  matrix<unsigned short> m(6, 10, MemBuffer{storage.data(), storage.size() * 2, 12});
  // The start moves by 2 lines * 32 + 4 columns * 2 = 72 bytes. The AOI uses 5 * 2 = 10 bytes of
  // each line, so 22 remain to the next one.
  m.setAOI(AOI{2, 3, 4, 5});
  EXPECT_EQ(m.m_aoi_memlinelen, 32);
  EXPECT_EQ(m.m_aoi_offs, 22);
  EXPECT_EQ(reinterpret_cast<char*>(m.m_aoi_memstart) - reinterpret_cast<char*>(m.m_full_memstart), 72);
  EXPECT_EQ(m.m_aoi_dx, 5);
  EXPECT_EQ(m.m_aoi_dy, 3);
}

TEST(MatrixAoi, ZeroClearsOnlyTheAoi) {
  GuardedPlane plane;
  plane.aoi.zero();
  const std::vector<std::string> expected = {"..........", ".000000...", ".000000...",
                                             ".000000...", ".000000...", ".........."};
  EXPECT_EQ(plane.rows(), expected);
}

TEST(MatrixAoi, FillOutsideAoiFramesTheRectangleAndStaysInside) {
  struct Case {
    AOI rect;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {{1, 2, 2, 3}, {"..........", ".111111...", ".11...1...", ".11...1...", ".111111...", ".........."}},
      {{0, 4, 0, 6}, {"..........", "..........", "..........", "..........", "..........", ".........."}},
      {{1, 0, 2, 3}, {"..........", ".111111...", ".111111...", ".111111...", ".111111...", ".........."}},
      {{-2, 4, -1, 3}, {"..........", "...1111...", "...1111...", ".111111...", ".111111...", ".........."}},
      {{2, 9, 4, 9}, {"..........", ".111111...", ".111111...", ".1111.....", ".1111.....", ".........."}},
      // Starting right of or below the AOI: nothing inside is spared, nothing outside written.
      {{1, 2, 9, 3}, {"..........", ".111111...", ".111111...", ".111111...", ".111111...", ".........."}},
      {{7, 2, 1, 3}, {"..........", ".111111...", ".111111...", ".111111...", ".111111...", ".........."}},
  };
  for (const Case& c : cases) {
    // A fresh plane for each case, since the dots have to stand for bytes that this call left
    // alone.
    GuardedPlane plane;
    plane.aoi.fillOutsideAOI(c.rect, 1);
    EXPECT_EQ(plane.rows(), c.rows) << c.rect.toString();
  }
}

TEST(MatrixAoi, SubtractionWrapsInIntegersAndRoundsInHalf) {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<unsigned char> bytes(1, 1, Alignment(), allocator);
  bytes.fill(0);
  bytes -= 1;
  EXPECT_EQ(bytes.line(0)[0], 255);
  matrix<short> shorts(1, 1, Alignment(), allocator);
  shorts.fill(-32768);
  shorts -= 1;
  EXPECT_EQ(shorts.line(0)[0], 32767);
  matrix<int> ints(1, 1, Alignment(), allocator);
  ints.fill(INT_MIN);
  ints -= 1;
  EXPECT_EQ(ints.line(0)[0], INT_MAX);
  matrix<unsigned long long> wide(1, 1, Alignment(), allocator);
  wide.fill(0);
  wide -= 1;
  EXPECT_EQ(wide.line(0)[0], ~0ull);
  matrix<Imath::half> halves(1, 1, Alignment(), allocator);
  halves.fill(Imath::half(2048.0f));
  // Below 2048 half has a spacing of 1, so 2047 is exact.
  halves -= Imath::half(1.0f);
  EXPECT_EQ(static_cast<float>(halves.line(0)[0]), 2047.0f);
  halves.fill(Imath::half(2048.0f));
  halves -= Imath::half(0.5f);  // 2047.5 rounds to the even 2048 in half
  EXPECT_EQ(static_cast<float>(halves.line(0)[0]), 2048.0f);
}

TEST(MatrixAoi, FillAndCentroid) {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<float> m(3, 4, Alignment(), allocator);
  m.fill(0.0f);
  // With zeros throughout there is no weight to divide by, hence NaN for both coordinates.
  auto [line, column] = m.centroid();
  EXPECT_TRUE(std::isnan(line));
  EXPECT_TRUE(std::isnan(column));
  m.line(2)[3] = 2.0f;
  m.line(0)[1] = 2.0f;
  // Two equal weights at (2, 3) and (0, 1) put the centre at line (2 + 0) / 2 = 1 and column (3 +
  // 1) / 2 = 2.
  auto centre = m.centroid();
  EXPECT_DOUBLE_EQ(centre.first, 1.0);
  EXPECT_DOUBLE_EQ(centre.second, 2.0);
  m.fill(-0.0f);
  EXPECT_FALSE(std::signbit(m.line(1)[1]));  // a zero fill is a byte clear
}
