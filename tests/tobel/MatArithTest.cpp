/*
 * Checks the element-wise matrix operations: sums, differences, products, quotients, extremes,
 * thresholds and the largest absolute difference. The first matrix given to the mat... functions
 * is the destination and is changed in place, so several steps below start from the result of the
 * step before and can't be reordered. Element types are mixed on purpose, because the results
 * depend on where a value is widened, narrowed or wrapped. Mismatched sizes are expected to throw,
 * and the exact message text is part of the check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/ThrownMessage.h"
#include "tobel/matarith.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using TestSupport::thrownMessage;
using Tobel::matrix;

TEST(MatArith, IntegerDestinationsWrap) {
  // 65535 + 1 wraps to 0 in 16 bits. The next sum starts from {0, 2}: 0x12345 keeps its low 16
  // bits, 0x2345, and 2 - 1 gives 1.
  matrix<unsigned short> words = makeMatrix<unsigned short>(1, 2, {65535, 1});
  Tobel::matadd(words, makeMatrix<unsigned short>(1, 2, {1, 1}));
  EXPECT_EQ(elements(words), (std::vector<unsigned short>{0, 2}));
  Tobel::matadd(words, makeMatrix<int>(1, 2, {0x12345, -1}));
  EXPECT_EQ(elements(words), (std::vector<unsigned short>{0x2345, 1}));
  matrix<int> ints = makeMatrix<int>(1, 2, {5, std::numeric_limits<int>::max()});
  Tobel::matadd(ints, makeMatrix<short>(1, 2, {-1, 1}));
  EXPECT_EQ(elements(ints), (std::vector<int>{4, std::numeric_limits<int>::min()}));
  // The same matrix serves as destination and operand, so the operation must tolerate full
  // overlap.
  Tobel::matsub(ints, ints);
  EXPECT_EQ(elements(ints), (std::vector<int>{0, 0}));
}

TEST(MatArith, FloatingDestinations) {
  matrix<float> f = makeMatrix<float>(1, 3, {0, 0, 0});
  // 16777217 is 2^24 + 1, the first whole number a float can't hold. It rounds to the even
  // neighbour 16777216.
  Tobel::matadd(f, makeMatrix<int>(1, 3, {16777217, 1, -1}));
  EXPECT_EQ(f.line(0)[0], 16777216.0f);
  matrix<float> q = makeMatrix<float>(1, 3, {1, 0, -1});
  // Floating division by zero must not throw: 1/0, 0/0 and -1/0 give infinity, NaN and minus
  // infinity.
  Tobel::matdiv(q, makeMatrix<float>(1, 3, {0, 0, 0}));
  EXPECT_EQ(q.line(0)[0], std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(q.line(0)[1]));
  EXPECT_EQ(q.line(0)[2], -std::numeric_limits<float>::infinity());
  matrix<double> d = makeMatrix<double>(1, 2, {1.5, 2});
  Tobel::matmul(d, makeMatrix<unsigned short>(1, 2, {2, 65535}));
  EXPECT_EQ(elements(d), (std::vector<double>{3.0, 131070.0}));
  Tobel::matsub(d, makeMatrix<short>(1, 2, {-1, 0}));
  EXPECT_EQ(d.line(0)[0], 4.0);
}

TEST(MatArith, ExtremesThresholdsAndLargestDifference) {
  matrix<unsigned char> a = makeMatrix<unsigned char>(1, 3, {1, 200, 7});
  Tobel::matmax(a, makeMatrix<unsigned char>(1, 3, {5, 100, 7}));
  EXPECT_EQ(elements(a), (std::vector<unsigned char>{5, 200, 7}));
  Tobel::matmin(a, makeMatrix<unsigned char>(1, 3, {0, 255, 6}));
  EXPECT_EQ(elements(a), (std::vector<unsigned char>{0, 200, 6}));

  matrix<unsigned char> t = makeMatrix<unsigned char>(1, 3, {0, 254, 255});
  // The threshold itself counts as reached: 255 becomes 9, while 254 becomes 0.
  Tobel::matthresholdQE(t, static_cast<unsigned char>(255), static_cast<unsigned char>(9));
  EXPECT_EQ(elements(t), (std::vector<unsigned char>{0, 0, 9}));
  matrix<unsigned char> fromWords = makeMatrix<unsigned char>(1, 3);
  // The comparison has to happen in the source type. Cut to a byte, 1000 would be 232 and 999
  // would be 231, and the threshold would no longer mean the same.
  Tobel::matthresholdQE(fromWords, makeMatrix<unsigned short>(1, 3, {0, 1000, 999}), static_cast<unsigned short>(1000),
                        static_cast<unsigned char>(1));
  EXPECT_EQ(elements(fromWords), (std::vector<unsigned char>{0, 1, 0}));
  EXPECT_EQ(thrownMessage([&] {
              Tobel::matthresholdQE(fromWords, makeMatrix<unsigned char>(2, 3), static_cast<unsigned char>(0),
                                    static_cast<unsigned char>(1));
            }),
            "matthresholdQE() : matthresholdQE: matrices differ in size: [1][3] != [2][3]");

  const float nan = std::nanf("");
  // The pair with a NaN is passed over, which leaves |1 - 3| = 2 as the largest difference.
  EXPECT_EQ(Tobel::MaxAbsDiff(makeMatrix<float>(1, 3, {1, nan, 4}), makeMatrix<float>(1, 3, {3, 100, 4})), 2.0f);
  // The difference needs a type wider than the elements: 0 - 65535 in unsigned short would wrap to
  // 1.
  EXPECT_EQ(Tobel::MaxAbsDiff(makeMatrix<unsigned short>(1, 1, {0}), makeMatrix<unsigned short>(1, 1, {65535})), 65535);
  EXPECT_EQ(Tobel::MaxAbsDiff(matrix<int>(), matrix<int>()), 0);
  EXPECT_EQ(thrownMessage([] { Tobel::MaxAbsDiff(makeMatrix<int>(1, 2), makeMatrix<int>(2, 1)); }),
            "MaxAbsDiff: size of matrices differ");
}

TEST(MatArith, SizeMismatchLeavesTheDestination) {
  matrix<double> d = makeMatrix<double>(2, 3, std::vector<double>(6, 1.0));
  // Both matrices hold six elements, so comparing element counts would miss this. The size check
  // runs before the first write, which is why the destination still holds its ones.
  EXPECT_EQ(thrownMessage([&] { Tobel::matadd(d, makeMatrix<int>(3, 2)); }),
            "matadd: matrices differ in size: [2][3] != [3][2]");
  EXPECT_EQ(elements(d), std::vector<double>(6, 1.0));
  matrix<int> none;
  Tobel::matadd(none, matrix<int>());
}
