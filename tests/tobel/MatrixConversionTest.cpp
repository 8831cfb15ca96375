/*
 * Checks copying between matrices of different element types: plain, offset, limited, scaled to a
 * range and rounded. Most tests build one-line matrices from vectors, run the copy and read the
 * elements back. The plain conversions are compared with results that a Python script computes
 * from the same input files, so the inputs must be written before the script runs and its results
 * read afterwards. Cases whose result numpy leaves to the platform are pinned down separately,
 * with fixed expectations. Destinations come first in the calls, and differing sizes throw.
 */
#include <gtest/gtest.h>

#include <Imath/half.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/matcopy.h"

using Imath::half;
using Tobel::Alignment;
using Tobel::AOI;
using Tobel::matrix;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a matrix of a single line. The bytes are copied unconverted, so NaNs and negative zeros
// arrive unchanged, and with one line the padding at its end doesn't matter.
template <class T>
matrix<T> lineOf(const std::vector<T>& values) {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<T> m(1, static_cast<int32_t>(values.size()), Alignment(), allocator);
  std::memcpy(m.line(0), values.data(), values.size() * sizeof(T));
  return m;
}

// Reads line by line because the elements of a matrix aren't contiguous: the stride may include
// padding, which has to stay out of the result.
template <class T>
std::vector<T> valuesOf(const matrix<T>& m) {
  std::vector<T> out;
  for (int32_t y = 0; y < m.m_aoi.dy; ++y) out.insert(out.end(), m.line(y), m.line(y) + m.m_aoi.dx);
  return out;
}

// Both matrices get the same size from the same count, so the size check in matcopy passes. The
// destination starts with value-initialized elements.
template <class D, class S>
std::vector<D> converted(const std::vector<S>& values) {
  matrix<S> src = lineOf(values);
  matrix<D> dst = lineOf(std::vector<D>(values.size()));
  Tobel::matcopy(dst, src);
  return valuesOf(dst);
}

// Comparing bits tells -0.0 from 0.0 and lets equal NaNs match, which == on the values would not.
// It also lets half values be compared with the raw 16-bit numbers read from a file.
template <class T>
std::vector<uint64_t> bitsOf(const std::vector<T>& values) {
  std::vector<uint64_t> bits;
  for (const T& v : values) {
    // Cleared first, since the copy below fills only sizeof(T) of the eight bytes.
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof(T));
    bits.push_back(b);
  }
  return bits;
}

}  // namespace

TEST(MatrixConversion, AgreesWithNumpy) {
  // A fixed seed repeats the same inputs on every run, so a failure can be reproduced.
  std::mt19937_64 random(20261214);
  // These sit on the rounding borders of half. 65504 is its largest finite value and 65520 the
  // first to round to infinity. 2049 and 2051 are ties that go to the even neighbours 2048 and
  // 2052. 1.0004882812500002 lies just above the tie between 1.0 and 1.0009765625: going through
  // float would lose the excess and give 1.0, so the conversion from double has to be direct.
  std::vector<double> toHalf = {0.0, -0.0, 1e-8, 5.96e-8, 2.98e-8, 6.1e-5, 2049.0, 2051.0, 65504.0, 65519.99,
                                65520.0, -65520.0, 1e300, 1.0 / 3.0, 0.1, 1.0009765625, 1.00048828125,
                                1.0004882812500002, std::numeric_limits<double>::infinity()};
  std::uniform_real_distribution<double> wide(-70000.0, 70000.0);
  std::uniform_real_distribution<double> unit(-2.0, 2.0);
  // Alternates between the wide range, which reaches beyond the limits of half, and small values,
  // where half is finely spaced.
  for (int i = 0; i < 2000; ++i) toHalf.push_back(i % 2 ? wide(random) : unit(random));

  // Holds fractions on both sides of zero and values just past the ranges of 8, 16 and 32 bits.
  std::vector<double> toTrunc = {300.7, -1.5, -0.9, 65535.9, 65536.0, -65536.5, 255.99, 1e12, -1e12, 4294967296.5};
  std::uniform_real_distribution<double> large(-1e6, 1e6);
  for (int i = 0; i < 2000; ++i) toTrunc.push_back(large(random));

  // 16777217 again needs rounding in float, here with both signs, and the limits of int32_t have
  // to survive narrowing.
  std::vector<int32_t> ints = {0, -1, 70000, INT32_MIN, INT32_MAX, 16777217, -16777217};
  // 4294967040 is the largest float below 2^32. Together with UINT32_MAX, which rounds up to 2^32,
  // it tests conversion above the signed range.
  std::vector<uint32_t> uints = {0, 255, 256, 65535, 65536, UINT32_MAX, 16777217, 4294967040u};
  for (int i = 0; i < 2000; ++i) {
    ints.push_back(static_cast<int32_t>(random()));
    uints.push_back(static_cast<uint32_t>(random()));
  }

  const TestSupport::TemporaryFolder temporary("lumora-tobel-conversion");
  const std::filesystem::path folder = temporary.path();
  Fixtures::writeRaw(folder / "to_half.f64", toHalf);
  Fixtures::writeRaw(folder / "to_trunc.f64", toTrunc);
  Fixtures::writeRaw(folder / "ints.i32", ints);
  Fixtures::writeRaw(folder / "uints.u32", uints);
  // Stops the test here on failure, because the comparisons below read files that the script
  // writes.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), LUMORA_TEST_DATA_DIR "/conversion_oracle.py", folder.string()}),
            0);

  EXPECT_EQ(bitsOf(converted<half>(toHalf)), bitsOf(Fixtures::readRaw<uint16_t>(folder / "half_from_f64.u16")));
  EXPECT_EQ(converted<unsigned char>(toTrunc), Fixtures::readRaw<unsigned char>(folder / "u8_from_f64.u8"));
  EXPECT_EQ(converted<unsigned short>(toTrunc), Fixtures::readRaw<unsigned short>(folder / "u16_from_f64.u16"));
  // Converts to float before the matrix is built, so this run starts from float elements and has
  // its own expected file.
  std::vector<float> toTruncFloat(toTrunc.begin(), toTrunc.end());
  EXPECT_EQ(converted<unsigned short>(toTruncFloat), Fixtures::readRaw<unsigned short>(folder / "u16_from_f32.u16"));
  EXPECT_EQ(converted<unsigned short>(ints), Fixtures::readRaw<unsigned short>(folder / "u16_from_i32.u16"));
  EXPECT_EQ(converted<unsigned char>(ints), Fixtures::readRaw<unsigned char>(folder / "u8_from_i32.u8"));
  EXPECT_EQ(converted<float>(ints), Fixtures::readRaw<float>(folder / "f32_from_i32.f32"));
  EXPECT_EQ(converted<float>(uints), Fixtures::readRaw<float>(folder / "f32_from_u32.f32"));
  EXPECT_EQ(converted<unsigned char>(uints), Fixtures::readRaw<unsigned char>(folder / "u8_from_u32.u8"));
  EXPECT_EQ(converted<unsigned short>(uints), Fixtures::readRaw<unsigned short>(folder / "u16_from_u32.u16"));
  std::filesystem::remove_all(folder);
}

TEST(MatrixConversion, ValuesNumpyLeavesToThePlatform) {
  // NaN and magnitudes beyond 2^63 give 0 in the narrow unsigned types.
  const std::vector<double> outside = {kNaN, -kNaN, 9.3e18, -9.3e18, 1e300, -std::numeric_limits<double>::infinity()};
  EXPECT_EQ(converted<unsigned char>(outside), std::vector<unsigned char>(outside.size(), 0));
  EXPECT_EQ(converted<unsigned short>(std::vector<float>(outside.begin(), outside.end())),
            std::vector<unsigned short>(outside.size(), 0));
  EXPECT_EQ(converted<short>(std::vector<signed char>{-1, -128, 127}), (std::vector<short>{-1, -128, 127}));
  // A double holds the largest 32-bit value exactly, but a float rounds it up to 4294967296.
  EXPECT_EQ(converted<double>(std::vector<unsigned int>{UINT32_MAX}), std::vector<double>{4294967295.0});
  EXPECT_EQ(converted<float>(std::vector<unsigned int>{UINT32_MAX}), std::vector<float>{4294967296.0f});
}

TEST(MatrixConversion, SizeCheckAndSharedMemory) {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<double> a(2, 3, Alignment(), allocator);
  matrix<float> b(3, 2, Alignment(), allocator);
  try {
    Tobel::matcopy(a, b);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "matcopy: matrices differ in size: [2][3] != [3][2]");
  }
  // Two empty matrices agree in size, so copying them does nothing and must not throw.
  matrix<float> empty1, empty2;
  Tobel::matcopy(empty1, empty2);

  // Two views of one buffer with the same start and padding: nothing is converted.
  std::vector<unsigned int> storage(8, 7u);
  matrix<unsigned int> asInts(2, 4, Tobel::MemBuffer{storage.data(), 32, 0});
  matrix<float> asFloats(2, 4, Tobel::MemBuffer{storage.data(), 32, 0});
  // A real conversion would replace each 7u with the bit pattern of 7.0f. The unchanged storage
  // shows that the copy was skipped, so after such a call asFloats reads the integer bits as
  // floats.
  Tobel::matcopy(asFloats, asInts);
  EXPECT_EQ(storage, std::vector<unsigned int>(8, 7u));
}

TEST(MatrixConversion, OffsetCopyClipsOnEverySide) {
  struct Case {
    int row, column;
    std::vector<int> expected;  // 3 x 3 destination, source 2 x 2 = {1 2 / 3 4}, destination starts at 0
  };
  const Case cases[] = {
      {1, 1, {0, 0, 0, 0, 1, 2, 0, 3, 4}}, {2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 1}}, {3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, {1, 2, 0, 3, 4, 0, 0, 0, 0}}, {-1, 0, {3, 4, 0, 0, 0, 0, 0, 0, 0}}, {0, -1, {2, 0, 0, 4, 0, 0, 0, 0, 0}},
      {-1, 2, {0, 0, 3, 0, 0, 0, 0, 0, 0}}, {-2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}}, {INT_MAX, INT_MAX, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {INT_MIN, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  Kova::Memory::StandardMemAllocator allocator;
  matrix<unsigned char> source(2, 2, Alignment(), allocator);
  source.line(0)[0] = 1;
  source.line(0)[1] = 2;
  source.line(1)[0] = 3;
  source.line(1)[1] = 4;
  for (const Case& c : cases) {
    matrix<int> destination(3, 3, Alignment(), allocator);
    // The copy writes just the overlap, so the rest needs a known value to compare with.
    destination.fill(0);
    Tobel::matcopy(destination, source, c.row, c.column);
    std::vector<int> values = valuesOf(destination);
    EXPECT_EQ(values, c.expected) << c.row << "," << c.column;
  }
}

TEST(MatrixConversion, ThreeByThreeArrays) {
  Kova::Memory::StandardMemAllocator allocator;
  matrix<double> m(3, 3, Alignment(), allocator);
  // The NaN is the reason for comparing bytes below, as it would be unequal to itself.
  const double in[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, kNaN}};
  Tobel::matcopy(m, in);
  double out[3][3] = {};
  Tobel::matcopy(out, m);
  EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
  matrix<double> wrong(2, 3, Alignment(), allocator);
  try {
    Tobel::matcopy(wrong, in);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "matcopy: matrices differ in size: [2][3] != [3][3]");
  }
}

TEST(MatrixConversion, LimitedCopy) {
  EXPECT_EQ(valuesOf([] {
              matrix<unsigned short> d = lineOf(std::vector<unsigned short>(4));
              // Both limits are values the result may take: 50 rises to 100, 250 falls to 200, and
              // 150 and 100 pass unchanged.
              Tobel::matcopy_limited(d, lineOf(std::vector<unsigned short>{50, 250, 150, 100}), 100, 200);
              return d;
            }()),
            (std::vector<unsigned short>{100, 200, 150, 100}));
  matrix<unsigned short> d = lineOf(std::vector<unsigned short>(3));
  // The limits apply before narrowing. If -5 wrapped to 65531 first, it would end at 200 instead
  // of 100.
  Tobel::matcopy_limited(d, lineOf(std::vector<int>{-5, 70000, 150}), 100, 200);
  EXPECT_EQ(valuesOf(d), (std::vector<unsigned short>{100, 200, 150}));
  // Fractions are cut off, so 150.9 gives 150. A NaN fails both comparisons, escapes the limits
  // and becomes 0, which is below the lower one.
  Tobel::matcopy_limited(d, lineOf(std::vector<float>{150.9f, static_cast<float>(kNaN), 99.0f}), 100, 200);
  EXPECT_EQ(valuesOf(d), (std::vector<unsigned short>{150, 0, 100}));
  // With the limits swapped the lower one is tested first: 150 is below 200 and becomes 200, while
  // 250 passes that test, exceeds 100 and becomes 100.
  Tobel::matcopy_limited(d, lineOf(std::vector<unsigned int>{150, 250, 4000000000u}), 200, 100);
  EXPECT_EQ(valuesOf(d), (std::vector<unsigned short>{200, 100, 100}));
  // The limits may lie outside the source type. Cut to a byte, 300 would be 44, and 255 would not
  // be raised to 300.
  Tobel::matcopy_limited(d, lineOf(std::vector<unsigned char>{0, 255, 10}), 300, 400);
  EXPECT_EQ(valuesOf(d), (std::vector<unsigned short>{300, 300, 300}));
  try {
    Tobel::matcopy_limited(d, lineOf(std::vector<double>{1.0}), 0, 1);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "matcopy_limited: matrices differ in size: [1][3] != [1][1]");
  }
}

TEST(MatrixConversion, RangeCopyAndRounding) {
  matrix<unsigned char> bytes = lineOf(std::vector<unsigned char>(3));
  // The destination range comes first, then the source range. 32768 / 65535 * 255 is about
  // 127.502, and the fraction is cut off, not rounded.
  Tobel::matrcopy(bytes, lineOf(std::vector<unsigned short>{65535, 32768, 0}), {0.0, 255.0}, {0.0, 65535.0});
  EXPECT_EQ(valuesOf(bytes), (std::vector<unsigned char>{255, 127, 0}));
  Tobel::matrcopy(bytes, lineOf(std::vector<unsigned short>{300, 5, 255}), {0.0, 255.0}, {0.0, 255.0});
  EXPECT_EQ(valuesOf(bytes), (std::vector<unsigned char>{44, 5, 255}));  // equal ranges: a plain copy
  // A source range of zero width offers no scale. The bytes become 0, the ints below INT_MIN and
  // the float NaN, matching what a NaN turns into when rounded at the end of this test.
  Tobel::matrcopy(bytes, lineOf(std::vector<double>{1.0, 2.0, 3.0}), {0.0, 255.0}, {5.0, 5.0});
  EXPECT_EQ(valuesOf(bytes), (std::vector<unsigned char>{0, 0, 0}));
  matrix<int> ints = lineOf(std::vector<int>(2));
  Tobel::matrcopy(ints, lineOf(std::vector<int>{1, 2}), {0.0, 10.0}, {3.0, 3.0});
  EXPECT_EQ(valuesOf(ints), (std::vector<int>{INT_MIN, INT_MIN}));
  // Values outside the source range are held at its ends, so -100 gives 0. Inside it, 50 of 200 is
  // a quarter, hence 25 of 100.
  Tobel::matrcopy(ints, lineOf(std::vector<int>{-100, 50}), {0.0, 100.0}, {0.0, 200.0});
  EXPECT_EQ(valuesOf(ints), (std::vector<int>{0, 25}));
  matrix<float> floats = lineOf(std::vector<float>(1));
  Tobel::matrcopy(floats, lineOf(std::vector<float>{1.0f}), {0.0, 1.0}, {2.0, 2.0});
  EXPECT_TRUE(std::isnan(valuesOf(floats)[0]));
  try {
    Tobel::matrcopy(bytes, lineOf(std::vector<double>{1.0}), {0.0, 1.0}, {0.0, 1.0});
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "matcopy: matrices differ in size: [1][3] != [1][1]");
  }

  matrix<int> rounded = lineOf(std::vector<int>(4));
  // Halves are rounded away from zero, 2.5 to 3 and -2.5 to -3, and a NaN gives INT_MIN.
  Tobel::matround(rounded, lineOf(std::vector<double>{2.5, -2.5, -0.4, kNaN}));
  EXPECT_EQ(valuesOf(rounded), (std::vector<int>{3, -3, 0, INT_MIN}));
  matrix<unsigned short> shorts = lineOf(std::vector<unsigned short>(2));
  // -1.2 rounds to -1 and then wraps to 65535. A NaN becomes 0 here, unlike in the int destination
  // above.
  Tobel::matround(shorts, lineOf(std::vector<float>{-1.2f, static_cast<float>(kNaN)}));
  EXPECT_EQ(valuesOf(shorts), (std::vector<unsigned short>{65535, 0}));
}
