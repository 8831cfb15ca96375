// Edge cases of the matrix statistics, transforms, scalar operators and
// outlines that the numpy comparison does not reach.

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "support/ThrownMessage.h"
#include "tobel/matrix.h"
#include "tobel/sincInterpolate.h"
#include "tobel/vec.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using Imath::half;
using TestSupport::thrownMessage;
using Tobel::AOI;
using Tobel::matrix;
using Tobel::vec;

TEST(MatrixStatistics, FlatSixteenBitPlaneHasItsTrueVariance) {
  // Alternating 60000 and 60001 gives a mean of 60000.5, so each element deviates by 0.5 and the
  // squares add up to 0.25 * n. Dividing by n - 1 gives the sample variance. The plain sum of
  // squares would be about 3.2e16, above 2^53, where a double no longer holds every integer, so a
  // method that subtracts two such sums could not meet this tolerance.
  matrix<unsigned short> plane = makeMatrix<unsigned short>(2160, 4096);
  for (int32_t y = 0; y < 2160; ++y)
    for (int32_t x = 0; x < 4096; ++x) plane.line(y)[x] = static_cast<unsigned short>(60000 + ((x + y) & 1));
  const double n = 4096.0 * 2160.0;
  EXPECT_NEAR(plane.VarianceOf_d(), 0.25 * n / (n - 1), 1e-12);
  EXPECT_NEAR(plane.StdDevOf_d(), std::sqrt(0.25 * n / (n - 1)), 1e-12);
}

TEST(MatrixStatistics, SmallCasesAndEmptyAOIs) {
  // The mean is 2.5 and the squared deviations are 2.25 + 0.25 + 0.25 + 2.25 = 5, divided by n - 1
  // = 3.
  const matrix<int> four = makeMatrix<int>(2, 2, {1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(four.VarianceOf_d(), 5.0 / 3.0);
  EXPECT_EQ(makeMatrix<float>(1, 1, {7.5f}).AverageOf_d(), 7.5);
  // With one element n - 1 is 0, yet the result must be 0 and not the NaN of 0 / 0.
  EXPECT_EQ(makeMatrix<float>(1, 1, {7.5f}).VarianceOf_d(), 0.0);
  // 2^63 turns negative when it passes through a signed 64-bit integer, which the sign of the
  // average would show.
  EXPECT_GT(makeMatrix<unsigned long long>(1, 1, {1ull << 63}).AverageOf_d(), 0.0);
  // Extremes must be compared in the element's own type: read as signed, 4294967295 would be -1
  // and lose to 1; read as unsigned, the -1 of the next cases would beat 0.
  EXPECT_EQ(makeMatrix<unsigned int>(1, 2, {4294967295u, 1}).MaxOf(), 4294967295u);
  EXPECT_EQ(makeMatrix<int>(1, 2, {-1, 0}).MaxOf(), 0);
  EXPECT_EQ(makeMatrix<int>(1, 2, {-1, 0}).MinOf(), -1);
  const float nan = std::nanf("");
  // Comparisons with NaN are false, so a NaN in the middle must not hide the larger 5 behind it.
  EXPECT_EQ(makeMatrix<float>(1, 3, {3, nan, 5}).MaxOf(), 5.0f);
  EXPECT_EQ(makeMatrix<half>(1, 2, {half(-2.0f), half(1.5f)}).MinOf(), half(-2.0f));

  // A default-constructed matrix has an empty AOI. The average, deviation and extremes throw on
  // it, with texts compared to the letter, and StdDevOf_d reports the error under the name of
  // VarianceOf_d. The centroid does not throw but returns NaN.
  const matrix<double> empty;
  EXPECT_EQ(thrownMessage([&] { empty.AverageOf_d(); }),
            "Tobel::matrix<T>::AverageOf_d(): failed, since buffer is too empty");
  EXPECT_EQ(thrownMessage([&] { empty.StdDevOf_d(); }),
            "Tobel::matrix<T>::VarianceOf_d(): failed, since buffer is to empty");
  EXPECT_EQ(thrownMessage([&] { empty.MaxOf(); }), "Tobel::matrix<T>::MaxOf(): failed, since buffer is too empty");
  EXPECT_EQ(thrownMessage([&] { empty.MinOf(); }), "Tobel::matrix<T>::MinOf(): failed, since buffer is too empty");
  const auto centre = empty.centroid();
  EXPECT_TRUE(std::isnan(centre.first));
}

TEST(MatrixStatistics, EqualityLooksAtAOIElementsOnly) {
  EXPECT_TRUE(matrix<int>() == matrix<int>());
  // Elements are compared as numbers and not as bytes: equal NaN patterns differ, while 0.0 and
  // -0.0 match although their bits do not.
  const float nan = std::nanf("");
  EXPECT_FALSE(makeMatrix<float>(1, 1, {nan}) == makeMatrix<float>(1, 1, {nan}));
  EXPECT_TRUE(makeMatrix<float>(1, 1, {0.0f}) == makeMatrix<float>(1, 1, {-0.0f}));
  matrix<short> wide = makeMatrix<short>(3, 40, std::vector<short>(120, 5));
  matrix<short> narrow = makeMatrix<short>(2, 3, std::vector<short>(6, 5));
  EXPECT_TRUE(wide.view(1, 2, 10, 3) == narrow);
  EXPECT_FALSE(wide == narrow);
  // Changing the very last AOI element shows that the comparison runs to the end of the last line.
  narrow.line(1)[2] = 6;
  EXPECT_FALSE(wide.view(1, 2, 10, 3) == narrow);
}

TEST(MatrixScalar, WrapTruncationAndShifts) {
  struct Case {
    const char* what;
    long long got;
    long long expected;
  };
  // Applies one operator to a 1 x 1 matrix and widens the result to long long, so that all element
  // types fit one table. An unsigned 64-bit result above 2^63 - 1 therefore appears negative, as
  // in the last row.
  auto one = [](auto value, auto op) {
    auto m = makeMatrix<decltype(value)>(1, 1, {value});
    op(m);
    return static_cast<long long>(m.line(0)[0]);
  };
  using u8 = unsigned char;
  using u16 = unsigned short;
  // Integer results wrap modulo 2^bits: 250 + 10 = 260 becomes 4 in 8 bits. Division truncates
  // towards zero, so -7 / 2 is -3, while shifting a signed value keeps the sign and rounds down.
  // The smallest value divided by -1 has to wrap back to itself, although plain C++ division
  // leaves that undefined for int and long long. Shift counts wrap too: 33 acts like 1 on the
  // 16-bit element and 64 like 0 on the 64-bit one.
  const Case cases[] = {
      {"u8 250 + 10", one(u8(250), [](auto& m) { m.add(10); }), 4},
      {"u16 65535 + 1", one(u16(65535), [](auto& m) { m.add(1); }), 0},
      {"i16 32767 + 1", one(short(32767), [](auto& m) { m.add(1); }), -32768},
      {"u8 0 - 1", one(u8(1), [](auto& m) { m.subtractFrom(0); }), 255},
      {"i32 3 - 5", one(5, [](auto& m) { m.subtractFrom(3); }), -2},
      {"i32 -7 / 2", one(-7, [](auto& m) { m.divide(2); }), -3},
      {"u32 7 / 2", one(7u, [](auto& m) { m.divide(2u); }), 3},
      {"i16 -32768 / -1", one(short(-32768), [](auto& m) { m.divide(-1); }), -32768},
      {"i32 min / -1", one(INT_MIN, [](auto& m) { m.divide(-1); }), INT_MIN},
      {"i64 min / -1", one(LLONG_MIN, [](auto& m) { m.divide(-1); }), LLONG_MIN},
      {"i32 max * 2", one(INT_MAX, [](auto& m) { m.multiply(2); }), -2},
      {"i16 -8 >> 1", one(short(-8), [](auto& m) { m.shiftRight(1); }), -4},
      {"u16 0x8000 >> 1", one(u16(0x8000), [](auto& m) { m.shiftRight(1); }), 0x4000},
      {"u16 0x8000 >> 33", one(u16(0x8000), [](auto& m) { m.shiftRight(33); }), 0x4000},
      {"u8 0xFF >> 8", one(u8(0xFF), [](auto& m) { m.shiftRight(8); }), 0},
      {"i64 -1 >> 63", one(-1ll, [](auto& m) { m.shiftRight(63); }), -1},
      {"u64 top >> 63", one(1ull << 63, [](auto& m) { m.shiftRight(63); }), 1},
      {"u64 top >> 64", one(1ull << 63, [](auto& m) { m.shiftRight(64); }), 1ll << 63},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  matrix<float> f = makeMatrix<float>(1, 2, {6.0f, 1.0f});
  // For float a right shift divides by a power of two. The second element goes from 1 to 2^-1 here
  // and to 2^-31 after the shift by 30.
  f.shiftRight(1);
  EXPECT_EQ(f.line(0)[0], 3.0f);
  f.shiftRight(30);
  EXPECT_EQ(f.line(0)[1], std::ldexp(1.0f, -31));
  matrix<half> h = makeMatrix<half>(1, 2, {half(1.0f), half(65504.0f)});
  // Neighbouring halves above 1 are 2^-10 apart, so adding 2^-11 lands exactly between two of them
  // and rounds to the even one, which is 1.
  h.add(half(std::ldexp(1.0f, -11)));
  EXPECT_EQ(h.line(0)[0], half(1.0f));
  // 65504 is the largest finite half, so doubling it must overflow to infinity and not wrap as
  // integers do.
  h.multiply(half(2.0f));
  EXPECT_TRUE(h.line(0)[1].isInfinity());
  h.shiftRight(16);
  EXPECT_TRUE(h.line(0)[0].isZero());
}

TEST(MatrixScalar, IntegerDivisionByZeroThrowsAndFillZeroClearsSign) {
  matrix<unsigned short> m = makeMatrix<unsigned short>(2, 2, {1, 2, 3, 4});
  EXPECT_EQ(thrownMessage([&] { m.divide(0); }), "matrix<T>::divide : division by zero");
  // The divisor is checked before the first element is written, so a refused division leaves the
  // matrix as it was.
  EXPECT_EQ(elements(m), (std::vector<unsigned short>{1, 2, 3, 4}));
  matrix<float> f = makeMatrix<float>(1, 2, {1.0f, -1.0f});
  // Floating-point types follow IEEE rules instead of throwing. The elements become +infinity and
  // -infinity, which also leaves a sign bit set for the next check to see cleared.
  f.divide(0.0f);
  EXPECT_TRUE(std::isinf(f.line(0)[0]));
  // A fill with negative zero must store positive zero.
  f.fill(-0.0f);
  EXPECT_FALSE(std::signbit(f.line(0)[1]));
  // NaN is stored as given and must not be caught by the special treatment of zero.
  f.fill(std::nanf(""));
  EXPECT_TRUE(std::isnan(f.line(0)[0]));
}

TEST(MatrixScalar, OnlyTheAOIChanges) {
  matrix<int> m = makeMatrix<int>(4, 5, std::vector<int>(20, 1));
  m.setAOI(AOI{1, 2, 1, 3});
  m.add(10);
  m.resetAOI();
  EXPECT_EQ(elements(m), (std::vector<int>{1, 1, 1, 1, 1, 1, 11, 11, 11, 1, 1, 11, 11, 11, 1, 1, 1, 1, 1, 1}));
  matrix<int> none;
  none.add(1);
  // An integer matrix with no elements accepts a zero divisor, unlike the 2 x 2 matrix in the test
  // above; an exception here would fail the test.
  none.divide(0);
}

TEST(MatrixTransform, LUTChecksAndColumnLUTs) {
  matrix<unsigned char> bytes = makeMatrix<unsigned char>(1, 3, {0, 1, 255});
  vec<unsigned char> invert(256);
  for (int i = 0; i < 256; ++i) invert[i] = static_cast<unsigned char>(255 - i);
  bytes.applyLUT(invert);
  EXPECT_EQ(elements(bytes), (std::vector<unsigned char>{255, 254, 0}));
  // A table needs one entry for each value the element type can take. With 255 entries the byte
  // 255 would index past the end.
  EXPECT_EQ(thrownMessage([&] { bytes.applyLUT(vec<unsigned char>(255)); }),
            "matrix<T>::applyLUT : lut has length 255 , must have 256");
  matrix<unsigned short> words = makeMatrix<unsigned short>(1, 1, {7});
  EXPECT_EQ(thrownMessage([&] { words.applyLUT(vec<unsigned short>(256)); }),
            "matrix<T>::applyLUT : lut has length 256 , must have 65536");
  matrix<short> shorts = makeMatrix<short>(1, 1, {7});
  // The table has the full 65536 entries, so the refusal comes from the signed type alone: a
  // negative element cannot serve as an index.
  EXPECT_EQ(thrownMessage([&] { shorts.applyLUT(vec<short>(65536)); }),
            "matrix<T>::applyLUT : not implemented for signed types");
  matrix<half> halves = makeMatrix<half>(1, 1, {half(1.0f)});
  // The type is checked before the tables are touched, so a null pointer is enough here.
  EXPECT_EQ(thrownMessage([&] { halves.applyLUTs32(nullptr); }),
            "matrix<T>::applyLUTs32 : not implemented for non-integer types");
  matrix<unsigned int> wide = makeMatrix<unsigned int>(1, 1, {1});
  // The required length 2^32 does not fit 32 bits, so the check and its message need a wider
  // integer.
  EXPECT_EQ(thrownMessage([&] { wide.applyLUT(vec<unsigned int>(4)); }),
            "matrix<T>::applyLUT : lut has length 4 , must have 4294967296");

  // Table k maps every byte to k + 1, so the result names the table used and does not depend on
  // the elements, which makeMatrix was not asked to fill. Column x uses table x % 32: column 39
  // uses table 7 and gives 8. The count starts again at table 0 on each line.
  std::vector<vec<unsigned char>> luts(32, vec<unsigned char>(256));
  for (int k = 0; k < 32; ++k) luts[static_cast<size_t>(k)].fill(static_cast<unsigned char>(k + 1));
  matrix<unsigned char> columns = makeMatrix<unsigned char>(2, 40);
  columns.applyLUTs32(luts.data());
  EXPECT_EQ(columns.line(0)[31], 32);
  EXPECT_EQ(columns.line(0)[39], 8);
  EXPECT_EQ(columns.line(1)[0], 1);
}

TEST(MatrixTransform, LogarithmsAndTheirRefusal) {
  matrix<float> f = makeMatrix<float>(1, 2, {100.0f, 0.0f});
  f.log10();
  EXPECT_EQ(f.line(0)[0], 2.0f);
  // The logarithm of zero is stored as -infinity and is not reported as an error.
  EXPECT_EQ(f.line(0)[1], -std::numeric_limits<float>::infinity());
  matrix<unsigned short> words = makeMatrix<unsigned short>(1, 2, {5, 6});
  EXPECT_EQ(thrownMessage([&] { words.ln(); }), "matrix<T>::ln() : only implemented for float/double");
  EXPECT_EQ(thrownMessage([&] { words.log10(); }), "matrix<T>::log10() : only implemented for float/double");
  // The refused logarithms must not have touched the integers.
  EXPECT_EQ(elements(words), (std::vector<unsigned short>{5, 6}));
}

TEST(MatrixTransform, ResortSwapRotateAndTranspose) {
  matrix<int> line = makeMatrix<int>(1, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  // Columns are regrouped by their index modulo 3: first 0, 3, 6, then 1, 4, 7, then 2, 5, 8. The
  // width has to be a multiple of the argument, which the 10 columns below are not for 4.
  line.resort32(3);
  EXPECT_EQ(elements(line), (std::vector<int>{0, 3, 6, 1, 4, 7, 2, 5, 8}));
  matrix<int> ten = makeMatrix<int>(2, 10);
  EXPECT_EQ(thrownMessage([&] { ten.resort32(4); }),
            "matrix<T>::resort32() : width of matrix of size [2][10] is not a multiple of 4");
  EXPECT_EQ(thrownMessage([] { makeMatrix<float>(1, 1).swapBytes(); }),
            "matrix<T>::swapBytes() : not implemented for that data type");
  // A half is refused although it is two bytes wide like the 16-bit integers, since the element's
  // type decides and not its size.
  EXPECT_EQ(thrownMessage([] { makeMatrix<half>(1, 1).swapBytes(); }),
            "matrix<T>::swapBytes() : not implemented for that data type");

  const matrix<int> m = makeMatrix<int>(2, 3, {1, 2, 3, 4, 5, 6});
  // The rotation is a quarter turn counter-clockwise: the last column 3, 6 becomes the first line,
  // and 2 x 3 becomes 3 x 2.
  EXPECT_EQ(elements(m.rotate()), (std::vector<int>{3, 6, 2, 5, 1, 4}));
  matrix<int> t = m.transpose();
  EXPECT_EQ(elements(t), (std::vector<int>{1, 4, 2, 5, 3, 6}));
  // The transpose owns its elements, so writing to it must leave the source alone.
  t.line(0)[0] = 99;
  EXPECT_EQ(m.line(0)[0], 1);
  // An empty matrix stays empty in both operations and raises no error.
  EXPECT_EQ(matrix<int>().transpose().m_aoi.dx, 0);
  EXPECT_EQ(matrix<int>().rotate().m_aoi.dy, 0);
}

TEST(MatrixOutline, RingsClampingPatternsAndThickness) {
  matrix<unsigned char> m = makeMatrix<unsigned char>(10, 10, std::vector<unsigned char>(100, 0));
  m.drawRect(AOI{2, 5, 3, 4}, 1, 0xFFFFFFFFu, 1);
  int written = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool outline = ((y == 2 || y == 6) && x >= 3 && x <= 6) || ((x == 3 || x == 6) && y >= 2 && y <= 6);
      EXPECT_EQ(m.line(y)[x], outline ? 1 : 0) << y << "," << x;
      written += m.line(y)[x];
    }
  EXPECT_EQ(written, 14);

  TestSupport::LogCapture log;
  m.zero();
  // Five rings do not fit into a rectangle four columns wide, so the thickness is reduced to 1 and
  // the change is logged. The capture has to exist before this call.
  m.drawRect(AOI{2, 5, 3, 4}, 1, 0xFFFFFFFFu, 5);
  EXPECT_EQ(log.count("new thickness = 1"), 1);
  m.zero();
  m.drawRect(AOI{-5, 100, -5, 100}, 1, 0xFFFFFFFFu, 1);
  EXPECT_EQ(m.line(0)[0], 0);
  EXPECT_EQ(m.line(0)[1], 1);
  EXPECT_EQ(m.line(9)[9], 1);
  m.zero();
  m.drawRect(AOI{0, 1, 0, 10}, 1, 1u, 1);
  EXPECT_EQ(elements(m.view(0, 1, 0, 10)), (std::vector<unsigned char>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
  m.zero();
  // A rectangle wholly to the right of the matrix is pulled onto the last column, and its
  // thickness of 3 must not spread to column 8.
  m.drawRect(AOI{1, 4, 20, 3}, 1, 0xFFFFFFFFu, 3);
  EXPECT_EQ(m.line(2)[9], 1);
  EXPECT_EQ(m.line(2)[8], 0);
  m.zero();
  // The reduced thickness above was logged, so the capture is cleared first. Thickness 0 and a
  // rectangle of height 0 must draw nothing and log nothing.
  log.clear();
  m.drawRect(AOI{2, 5, 3, 4}, 1, 0xFFFFFFFFu, 0);
  m.drawRect(AOI{2, 0, 3, 4}, 1, 0xFFFFFFFFu, 1);
  EXPECT_EQ(m.MaxOf(), 0);
  EXPECT_FALSE(log.contains("new thickness"));
}

TEST(SincInterpolate, SamplesAndBetweenThem) {
  vec<double> samples;
  samples = std::vector<double>{1, 2, 3, 4};
  // At a whole position the sinc weights of the other samples vanish, leaving the sample itself, 3
  // at index 2. The tolerance covers sin(k * pi) not being exactly 0 in floating point.
  EXPECT_NEAR(Tobel::sincInterpolate(2.0, samples), 3.0, 1e-12);
  EXPECT_EQ(Tobel::sincInterpolate(1.5, vec<double>()), 0.0);
  vec<double> one;
  one = std::vector<double>{1};
  // Half a step from the only sample the weight is sin(pi / 2) / (pi / 2) = 2 / pi.
  EXPECT_NEAR(Tobel::sincInterpolate(0.5, one), 2.0 / M_PI, 1e-15);
}

TEST(MatrixStatistics, PrintMatrixVarsOfAnEmptyMatrix) {
  const matrix<int> empty;
  testing::internal::CaptureStdout();
  empty.PrintMatrixVars("title");
  const std::string printed = testing::internal::GetCapturedStdout();
  // The output contains the object's address, which differs between runs, so the fixed parts are
  // searched for separately. The text "(nil)" is how glibc prints a null pointer.
  EXPECT_NE(printed.find(": title)\nm_full_dx=0, m_full_dy=0, m_full_offs=0, m_full_memstart=(nil)\n"),
            std::string::npos);
  EXPECT_NE(printed.find("m_aoi:  y=0, dy=0, x=0, dx=0\n\n"), std::string::npos);
  // Position 0 means that nothing is printed before the heading.
  EXPECT_EQ(printed.find("\n PrintMatrixVars(this="), 0u);
}
