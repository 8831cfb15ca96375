/*
 * Checks the interleaving of four equally sized planes into one of twice the width and height, the
 * reverse operation, and the regrouping of columns. Random planes go to an external numpy oracle
 * through raw files in a temporary folder, and its results are compared element by element; small
 * matrices with literal values pin down order and rounding. Weaving and deweaving report failure
 * by returning false and logging, whereas resortColumns throws.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "tobel/matrix.h"
#include "tobel/microscanweave.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using Fixtures::readRaw;
using Fixtures::writeRaw;
using TestSupport::thrownMessage;
using Tobel::matrix;

using Plane = matrix<unsigned short>;

TEST(Microscan, WeaveDeweaveAndResortAgreeWithNumpyReshapes) {
  std::mt19937 random(5);
  const int32_t lines = 13, columns = 21;
  // The four planes lie one after the other, plane k starting at element k * 273, which is the
  // order in which the oracle reads them.
  std::vector<unsigned short> all(4 * lines * columns);
  for (auto& v : all) v = static_cast<unsigned short>(random());
  const TestSupport::TemporaryFolder folder("lumora-tobel-microscan");
  writeRaw(folder.file("small.u16"), all);
  // The oracle needs small.u16 to be written first and leaves the .expected files that are read
  // below.
  ASSERT_TRUE(Fixtures::runOracle("microscan", folder.path()));

  std::vector<Plane> small;
  for (int k = 0; k < 4; ++k)
    small.push_back(makeMatrix<unsigned short>(
        lines, columns,
        std::vector<unsigned short>(all.begin() + k * lines * columns, all.begin() + (k + 1) * lines * columns)));
  // The destination is a 26 x 42 view inside a 29 x 47 matrix, so its lines are not contiguous and
  // a weave that ignored the line length would fail.
  Plane large = makeMatrix<unsigned short>(2 * lines + 3, 2 * columns + 5).view(1, 2 * lines, 2, 2 * columns);
  ASSERT_TRUE(Tobel::microscan_weave4(large, small[0], small[1], small[2], small[3]));
  EXPECT_EQ(elements(large), readRaw<unsigned short>(folder.file("woven.expected")));
  std::vector<Plane> back;
  for (int k = 0; k < 4; ++k) back.push_back(makeMatrix<unsigned short>(lines, columns));
  ASSERT_TRUE(Tobel::microscan_deweave4(back[0], back[1], back[2], back[3], large));
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(back[k] == small[k]) << k;

  Plane sorted = makeMatrix<unsigned short>(2 * lines, 2 * columns);
  ASSERT_TRUE(Tobel::resortColumns(sorted, large, 7));
  EXPECT_EQ(elements(sorted), readRaw<unsigned short>(folder.file("resorted.expected")));
  // Transposing twice restores the elements, and resort32 then reorders this matrix in place.
  Plane regrouped = large.transpose().transpose();
  regrouped.resort32(6);
  EXPECT_EQ(elements(regrouped), readRaw<unsigned short>(folder.file("resort32.expected")));
}

TEST(Microscan, SmallWeaveAndBalancing) {
  Plane large = makeMatrix<unsigned short>(2, 2);
  ASSERT_TRUE(Tobel::microscan_weave4(large, makeMatrix<unsigned short>(1, 1, {1}),
                                      makeMatrix<unsigned short>(1, 1, {2}), makeMatrix<unsigned short>(1, 1, {3}),
                                      makeMatrix<unsigned short>(1, 1, {4})));
  // The arguments run clockwise round each 2 x 2 cell: the third plane lands at the lower right
  // and the fourth at the lower left.
  EXPECT_EQ(elements(large), (std::vector<unsigned short>{1, 2, 4, 3}));

  TestSupport::LogCapture log;
  Plane balanced = makeMatrix<unsigned short>(2, 4);
  ASSERT_TRUE(Tobel::microscan_weave4_balanced(
      balanced, makeMatrix<unsigned short>(1, 2, {100, 100}), makeMatrix<unsigned short>(1, 2, {200, 200}),
      makeMatrix<unsigned short>(1, 2, {401, 399}), makeMatrix<unsigned short>(1, 2, {50, 150})));
  // The means are 100, 200, 400 and 100, and each later plane is scaled to the first: 100 / 200,
  // 100 / 400 and 100 / 100.
  EXPECT_TRUE(log.contains("microscan weave: factors 0.5000 0.2500 1.0000"));
  // Scaled values are truncated, not rounded: 401 * 0.25 = 100.25 gives 100 and 399 * 0.25 = 99.75
  // gives 99.
  EXPECT_EQ(elements(balanced), (std::vector<unsigned short>{100, 100, 100, 100, 50, 100, 150, 99}));
}

TEST(Microscan, FailuresAreLoggedAndLeaveTheDestination) {
  TestSupport::LogCapture log;
  Plane large = makeMatrix<unsigned short>(4, 4, std::vector<unsigned short>(16, 9));
  const Plane small = makeMatrix<unsigned short>(2, 3);
  EXPECT_FALSE(Tobel::microscan_weave4(large, small, small, small, small));
  // Doubling 2 lines of 3 columns needs 4 x 6, not 4 x 4. The message gives width before height,
  // hence 3x2.
  EXPECT_TRUE(
      log.contains("microscan_weave4: Failed: <InternErr>  size mismatch of large (4x4) and small (3x2) image"));
  Plane m00 = makeMatrix<unsigned short>(2, 2), m01 = makeMatrix<unsigned short>(2, 2);
  Plane m10 = makeMatrix<unsigned short>(3, 3), m11 = makeMatrix<unsigned short>(2, 2);
  EXPECT_FALSE(Tobel::microscan_deweave4(m00, m01, m10, m11, large));
  EXPECT_TRUE(log.contains("size mismatch of image m00 and m10"));

  const Plane two = makeMatrix<unsigned short>(2, 2, {5, 5, 5, 5});
  const Plane dark = makeMatrix<unsigned short>(2, 2, {0, 0, 0, 0});
  // A plane with mean 0 has no finite factor, so balancing is refused before anything is written.
  EXPECT_FALSE(Tobel::microscan_weave4_balanced(large, two, two, dark, two));
  EXPECT_TRUE(log.contains("microscan_weave4: Failed: <DataErr>  mean of image m10 is 0, cannot balance"));
  // The nines set at the start are still there after both refused weaves.
  EXPECT_EQ(elements(large), std::vector<unsigned short>(16, 9));
}

TEST(Microscan, ResortColumnsChecks) {
  const Plane row = makeMatrix<unsigned short>(1, 6, {0, 10, 1, 11, 2, 12});
  Plane out = makeMatrix<unsigned short>(1, 6, std::vector<unsigned short>(6, 7));
  ASSERT_TRUE(Tobel::resortColumns(out, row, 2));
  // With group size 2, columns 0, 2 and 4 come first, followed by 1, 3 and 5.
  EXPECT_EQ(elements(out), (std::vector<unsigned short>{0, 1, 2, 10, 11, 12}));
  ASSERT_TRUE(Tobel::resortColumns(out, row, 1));
  EXPECT_TRUE(out == row);
  Plane seven = makeMatrix<unsigned short>(1, 7, std::vector<unsigned short>(7, 3));
  EXPECT_EQ(thrownMessage([&] { Tobel::resortColumns(seven, makeMatrix<unsigned short>(1, 7), 3); }),
            "resortColumns() : width of matrix of size [1][7] is not a multiple of 3");
  // The group size needs a check of its own, since a remainder by 0 is undefined.
  EXPECT_EQ(thrownMessage([&] { Tobel::resortColumns(seven, makeMatrix<unsigned short>(1, 7), 0); }),
            "resortColumns() : group size 0 is below 1");
  EXPECT_EQ(thrownMessage([&] { Tobel::resortColumns(seven, row, 1); }),
            "resortColumns: matrices differ in size: [1][7] != [1][6]");
  // All three refusals left the destination alone.
  EXPECT_EQ(elements(seven), std::vector<unsigned short>(7, 3));
}
