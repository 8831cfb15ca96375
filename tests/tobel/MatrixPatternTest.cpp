/*
 * Checks the methods that draw test patterns into a matrix: Gaussian spots, zone plates, ramps,
 * circles and dots. One test lets the Python oracle compute the expected planes into a temporary
 * folder, draws the same patterns here and compares them within a tolerance suited to the element
 * type. The remaining tests use small matrices whose values can be worked out by hand, and cover
 * rounding, clipping at the border and refused arguments.
 */
#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/TemporaryFolder.h"
#include "tobel/matrix.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using Fixtures::readRaw;
using Imath::half;
using Tobel::matrix;

namespace {

// A difference equal to the tolerance still passes, so a tolerance of 0 demands exact equality. A
// result file that is missing reads as an empty vector and fails the size check.
template <class T>
::testing::AssertionResult within(const std::vector<T>& ours, const std::vector<double>& theirs, double tolerance) {
  if (ours.size() != theirs.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < ours.size(); ++i)
    if (std::fabs(static_cast<double>(ours[i]) - theirs[i]) > tolerance)
      return ::testing::AssertionFailure()
             << "element " << i << ": " << static_cast<double>(ours[i]) << " vs " << theirs[i];
  return ::testing::AssertionSuccess();
}

}  // namespace

// The pattern formulas evaluated by numpy (see tobel_oracle.py for the same
// parameters) on AOIs inside padded matrices.
TEST(MatrixPattern, FormulasAgreeWithNumpy) {
  const TestSupport::TemporaryFolder folder("lumora-tobel-patterns");
  // The oracle writes the expected files, so it has to succeed before any of them is read.
  ASSERT_TRUE(Fixtures::runOracle("patterns", folder.path()));

  // The full matrix is a temporary that ends with this statement, so the view has to keep the
  // buffer alive on its own.
  matrix<unsigned short> spot = makeMatrix<unsigned short>(33, 47).view(1, 31, 2, 43);
  spot.gaussSpot(10.3, 20.7, 3.5, 5.2, 1000.0);
  // Integer planes may be off by 1 because the formula's value is converted to a whole number; the
  // double plane below has to agree within 1e-9.
  EXPECT_TRUE(within(elements(spot), readRaw<double>(folder.file("gauss.expected")), 1.0));
  matrix<double> spotD = makeMatrix<double>(31, 43);
  spotD.gaussSpot(10.3, 20.7, 3.5, 5.2, 1000.0);
  EXPECT_TRUE(within(elements(spotD), readRaw<double>(folder.file("gauss_f64.expected")), 1e-9));

  matrix<unsigned char> plate = makeMatrix<unsigned char>(61, 67);
  plate.zonePlate(30.0, 33.5, 127.5, 0.9, 6.0);
  EXPECT_TRUE(within(elements(plate), readRaw<double>(folder.file("zone.expected")), 1.0));
  matrix<float> plateF = makeMatrix<float>(61, 67);
  plateF.zonePlate(30.0, 33.5, 1.0, 0.9, 6.0);
  EXPECT_TRUE(within(elements(plateF), readRaw<double>(folder.file("zone_f32.expected")), 1e-6));

  matrix<unsigned short> ramp = makeMatrix<unsigned short>(3, 37);
  ramp.horizontalRamp(100, 60000);
  // The ramp is compared exactly, although its step of 59900 / 36 is not a whole number, so the
  // rounding has to match as well.
  EXPECT_TRUE(within(elements(ramp), readRaw<double>(folder.file("ramp.expected")), 0.0));

  // The background of -1 makes elements that were not drawn recognisable. The centre lies in
  // column 42, the last one, so the right half of the spot falls outside the matrix.
  matrix<short> thresholded = makeMatrix<short>(31, 43, std::vector<short>(31 * 43, -1));
  thresholded.gaussSpotThresholded(15.0, 42.0, 4.0, 6.0, 1000.0, 200.0);
  EXPECT_TRUE(within(elements(thresholded), readRaw<double>(folder.file("threshold.expected")), 1.0));
}

TEST(MatrixPattern, SmallCasesOfTheFormulas) {
  matrix<unsigned short> spot = makeMatrix<unsigned short>(9, 9);
  spot.gaussSpot(4, 4, 2, 2, 1000);
  EXPECT_EQ(spot.line(4)[4], 1000);
  // Two elements from the centre is one sigma, so the value is 1000 * exp(-0.5) = 606.53, which is
  // truncated to 606. Columns and lines are checked separately because each has its own sigma.
  EXPECT_EQ(spot.line(4)[6], 606);
  EXPECT_EQ(spot.line(2)[4], 606);

  matrix<unsigned char> plate = makeMatrix<unsigned char>(5, 5);
  plate.zonePlate(2, 2, 127.5, 1, 2);
  // The fraction of 127.5 is dropped here too.
  EXPECT_EQ(plate.line(2)[2], 127);

  matrix<unsigned char> ramp = makeMatrix<unsigned char>(2, 256);
  ramp.horizontalRamp(0, 255);
  EXPECT_EQ(ramp.line(1)[200], 200);
  matrix<int> five = makeMatrix<int>(1, 5);
  five.horizontalRamp(0, 10);
  // The step is 10 / 4 = 2.5. The values 2.5 and 7.5 become 3 and 8, so the ramp rounds halves up
  // where the spot truncates.
  EXPECT_EQ(elements(five), (std::vector<int>{0, 3, 5, 8, 10}));
  matrix<int> single = makeMatrix<int>(2, 1);
  // A single column leaves no interval to divide the range by; it takes the start value.
  single.horizontalRamp(7, 10);
  EXPECT_EQ(elements(single), (std::vector<int>{7, 7}));

  // The box's last column is drawn; nothing is drawn when the spot never
  // reaches the threshold, and an amplitude of 0 draws nothing.
  matrix<float> box = makeMatrix<float>(9, 9, std::vector<float>(81, -1.0f));
  box.gaussSpotThresholded(4, 8, 2, 2, 1000, 500);
  EXPECT_GT(box.line(4)[8], 500.0f);
  matrix<float> unchanged = makeMatrix<float>(3, 3, std::vector<float>(9, -1.0f));
  // A peak that merely equals the threshold draws nothing. The last call has amplitude and
  // threshold both 0, where their ratio is undefined.
  unchanged.gaussSpotThresholded(1, 1, 1, 1, 1000, 1000);
  unchanged.gaussSpotThresholded(1, 1, 1, 1, 0, 10);
  unchanged.gaussSpotThresholded(1, 1, 1, 1, 0, 0);
  EXPECT_EQ(elements(unchanged), std::vector<float>(9, -1.0f));
}

TEST(MatrixPattern, FillCircle) {
  matrix<unsigned char> m = makeMatrix<unsigned char>(9, 9, std::vector<unsigned char>(81, 0));
  // Radius 0 still sets the centre, and the sum of 1 over all 81 elements shows that nothing else
  // was written.
  m.fillCircle(4, 5, 0, 1);
  EXPECT_EQ(m.line(4)[5], 1);
  EXPECT_EQ(m.AverageOf_d() * 81, 1.0);
  // Circles completely outside must be clipped away; the maximum would be 2 if either had left a
  // mark.
  m.fillCircle(-100, -100, 3, 2);
  m.fillCircle(100, 100, 3, 2);
  EXPECT_EQ(m.MaxOf(), 1);
  m.fillCircle(4, 4, 2, 3);
  int inside = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) inside += m.line(y)[x] == 3;
  // Elements with dy^2 + dx^2 <= 4 are inside, the rim included: 1 + 3 + 5 + 3 + 1 = 13.
  EXPECT_EQ(inside, 13);
}

TEST(MatrixPattern, DrawDotChecksItsPlacementAndBackground) {
  matrix<unsigned short> m = makeMatrix<unsigned short>(100, 100, std::vector<unsigned short>(10000, 0));
  // The radius is checked first against the size of the matrix, then against a lower limit, and
  // the dot's edges must keep a margin to the border: 1 - 1 = 0 is below the minimum of 1, and
  // 98.5 + 1 = 99.5 is above the maximum of 99.
  EXPECT_EQ(m.drawDot(50, 50, 51, true, nullptr, nullptr).message, "Failed: <ParamErr>  radius=51.000000 to large");
  EXPECT_EQ(m.drawDot(50, 50, 0.5, true, nullptr, nullptr).code, ParamErr);
  EXPECT_NE(m.drawDot(50, 1, 1, true, nullptr, nullptr).message.find("left=0.000000, min=1"), std::string::npos);
  EXPECT_NE(m.drawDot(50, 98.5, 1, true, nullptr, nullptr).message.find("right=99.500000, max=99"), std::string::npos);
  unsigned short sum = 0;
  int count = 0;
  const ErrorValue drawn = m.drawDot(10, 10, 3, true, &sum, &count);
  EXPECT_FALSE(drawn.isError) << drawn.message;
  // Elements count when their squared distance is below 9. That leaves out the four at distance 3
  // and gives the full 5 x 5 square from [8][8] to [12][12].
  EXPECT_EQ(count, 25);
  EXPECT_EQ(m.line(10)[10], 65535);
  const ErrorValue again = m.drawDot(10, 10, 3, true, nullptr, nullptr);
  EXPECT_EQ(again.code, DataErr);
  // The second dot finds the first one in its place. The error names the first element that is not
  // 0 in line order, the square's upper left corner.
  EXPECT_NE(again.message.find("image is not 0 at dot position: this[8][8]="), std::string::npos);

  // With false the dot is dark on a bright background. That background has to be 65535 in float,
  // while bytes filled with their own maximum of 255 are refused with DataErr.
  matrix<float> dark = makeMatrix<float>(20, 20, std::vector<float>(400, 65535.0f));
  EXPECT_FALSE(dark.drawDot(10, 10, 3, false, nullptr, nullptr).isError);
  EXPECT_EQ(dark.line(10)[10], 0.0f);
  matrix<unsigned char> bytes = makeMatrix<unsigned char>(20, 20, std::vector<unsigned char>(400, 255));
  EXPECT_EQ(bytes.drawDot(10, 10, 3, false, nullptr, nullptr).code, DataErr);
}
