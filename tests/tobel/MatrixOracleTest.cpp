// Statistics, transforms and scalar operators of matrices compared with
// numpy, over one element type of every arithmetic class, on random planes
// of odd sizes with an AOI inside padded lines.

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "MatrixFixtures.h"
#include "support/TemporaryFolder.h"
#include "tobel/matrix.h"
#include "tobel/vec.h"

using Fixtures::elements;
using Fixtures::readRaw;
using Fixtures::writeRaw;
using Imath::half;
using Tobel::AOI;
using Tobel::matrix;

namespace {

constexpr int32_t kLines = 37;
constexpr int32_t kColumns = 53;
const AOI kAoi{3, 29, 5, 41};

// Integers take the low bits of a 64-bit draw and so span their whole range, negative values
// included. Halves stay within 100 in size, so that a product with the scalar is at most 10000 and
// does not overflow. half needs its own branch because std::is_floating_point is false for it.
template <class T>
std::vector<T> randomValues(std::mt19937_64& random, size_t n) {
  std::vector<T> values(n);
  for (T& v : values) {
    if constexpr (std::is_same_v<T, half>)
      v = half(std::uniform_real_distribution<float>(-100.0f, 100.0f)(random));
    else if constexpr (std::is_floating_point_v<T>)
      v = static_cast<T>(std::uniform_real_distribution<double>(-1000.0, 1000.0)(random));
    else
      v = static_cast<T>(random());
  }
  return values;
}

template <class T>
T randomScalar(std::mt19937_64& random) {
  return randomValues<T>(random, 1)[0];
}

// The scalar as text that numpy reads back exactly.
template <class T>
std::string exactText(T v) {
  // Seventeen significant digits are enough to restore any double, and float and half widen to
  // double without loss.
  char text[64];
  if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  else if constexpr (std::is_integral_v<T>)
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(v));
  else
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(v));
  return text;
}

// Two NaNs count as equal whatever their bits. Otherwise halves are compared bit by bit, which
// tells 0 from -0, while float and double use == and do not.
template <class T>
bool sameValue(T a, T b) {
  if constexpr (std::is_same_v<T, half>)
    return a.bits() == b.bits() || (a.isNan() && b.isNan());
  else if constexpr (std::is_floating_point_v<T>)
    return a == b || (std::isnan(a) && std::isnan(b));
  else
    return a == b;
}

// Stops at the first difference and names its index. The message goes through double and may round
// 64-bit integers, but the comparison itself does not.
template <class T>
::testing::AssertionResult sameElements(const std::vector<T>& ours, const std::vector<T>& theirs) {
  if (ours.size() != theirs.size())
    return ::testing::AssertionFailure() << "sizes " << ours.size() << " and " << theirs.size();
  for (size_t i = 0; i < ours.size(); ++i)
    if (!sameValue(ours[i], theirs[i]))
      return ::testing::AssertionFailure()
             << "element " << i << ": " << static_cast<double>(ours[i]) << " != " << static_cast<double>(theirs[i]);
  return ::testing::AssertionSuccess();
}

// One element type's case: a padded plane with its AOI set, the inputs for
// numpy written beside it, and the comparisons once numpy has run.
template <class T>
class PlaneCase {
 public:
  PlaneCase(const std::string& tag, const std::filesystem::path& folder, std::mt19937_64& random)
      : tag(tag),
        folder(folder),
        plane(Fixtures::makeMatrix<T>(kLines, kColumns, randomValues<T>(random, kLines * kColumns))),
        scalar(randomScalar<T>(random)) {
    // The whole plane has to be written before setAOI below, because elements() returns just the
    // AOI. numpy gets the AOI from the shape file and cuts it out itself.
    writeRaw(file("full"), elements(plane));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before numpy is started.
    std::ofstream(file("shape")) << kLines << " " << kColumns << " " << kAoi.y << " " << kAoi.dy << " " << kAoi.x << " "
                                 << kAoi.dx << " " << exactText(scalar) << "\n";
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
      // One entry for each bit pattern: 256 for 8 bits and 65536 for 16 bits. Wider types are left
      // out, since 32 bits would need 2^32 entries.
      lut.resize(1 << (8 * sizeof(T)));
      for (int32_t i = 0; i < lut.length(); ++i) lut[i] = static_cast<T>(random());
      writeRaw(file("lutdata"), lut.toStdVector());
    }
    plane.setAOI(kAoi);
  }

  // Needs numpy's results in the folder, so it may run only after the oracle. The order of the
  // results in the stats file is mean, variance and the two centroid values.
  void compare() {
    SCOPED_TRACE(tag);
    const std::vector<double> stats = readRaw<double>(file("stats"));
    // A missing file reads as an empty vector, so this stops the case before stats is indexed.
    ASSERT_EQ(stats.size(), 4u);
    // Tolerances are relative, with a small absolute part where the expected value may lie near 0
    // and a purely relative one would become too strict.
    EXPECT_NEAR(plane.AverageOf_d(), stats[0], 1e-12 * std::fabs(stats[0]) + 1e-12);
    EXPECT_NEAR(plane.VarianceOf_d(), stats[1], 1e-10 * stats[1]);
    const auto centre = plane.centroid();
    EXPECT_NEAR(centre.first, stats[2], 1e-9 * std::fabs(stats[2]) + 1e-9);
    EXPECT_NEAR(centre.second, stats[3], 1e-9 * std::fabs(stats[3]) + 1e-9);
    EXPECT_TRUE(sameElements(elements(plane.rotate()), readRaw<T>(file("rot90"))));
    EXPECT_TRUE(sameElements(elements(plane.transpose()), readRaw<T>(file("transpose"))));
    EXPECT_TRUE(plane == plane.transpose().transpose());

    // Transposing twice yields a matrix of the AOI's elements with a buffer of its own. Each
    // operator below starts from such a copy, so that none sees the result of the one before and
    // the plane stays as numpy read it.
    matrix<T> sum = plane.transpose().transpose();
    sum.add(scalar);
    EXPECT_TRUE(sameElements(elements(sum), readRaw<T>(file("add"))));
    matrix<T> difference = plane.transpose().transpose();
    // Computes scalar - element, not element - scalar.
    difference.subtractFrom(scalar);
    EXPECT_TRUE(sameElements(elements(difference), readRaw<T>(file("subtractfrom"))));
    matrix<T> product = plane.transpose().transpose();
    product.multiply(scalar);
    EXPECT_TRUE(sameElements(elements(product), readRaw<T>(file("multiply"))));

    if constexpr (sizeof(T) == 2 && std::is_integral_v<T>) {
      matrix<T> swapped = plane.transpose().transpose();
      swapped.swapBytes();
      EXPECT_TRUE(sameElements(elements(swapped), readRaw<T>(file("byteswap"))));
    }
    // applyLUT throws for signed types, so short is skipped here although a table was made for it.
    if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) <= 2) {
      matrix<T> mapped = plane.transpose().transpose();
      mapped.applyLUT(lut);
      EXPECT_TRUE(sameElements(elements(mapped), readRaw<T>(file("lut"))));
    }
    if constexpr (std::is_floating_point_v<T>) {
      matrix<T> logs = plane.transpose().transpose();
      logs.ln();
      const std::vector<T> ours = elements(logs);
      const std::vector<T> theirs = readRaw<T>(file("log"));
      ASSERT_EQ(ours.size(), theirs.size());
      // Negative elements have no logarithm, and places where numpy gives NaN are skipped. The
      // tolerance of 4 epsilon is one unit in the last place for results from 4 to 8, such as
      // ln(1000) = 6.9.
      for (size_t i = 0; i < ours.size(); ++i)
        if (!std::isnan(theirs[i])) {
          EXPECT_NEAR(ours[i], theirs[i], 4 * std::numeric_limits<T>::epsilon());
        }
    }
  }

 private:
  std::string file(const std::string& what) const { return (folder / (tag + "." + what)).string(); }

  std::string tag;
  std::filesystem::path folder;
  // Members are initialised in this order, so the plane is drawn from the generator before the
  // scalar. Swapping the two would change the values of this case and of those that follow.
  matrix<T> plane;
  T scalar;
  Tobel::vec<T> lut;
};

}  // namespace

TEST(MatrixOracle, StatisticsTransformsAndScalarsAgreeWithNumpy) {
  // The fixed seed makes a failure repeatable. All cases share the generator, so adding or moving
  // one changes the data of those after it.
  std::mt19937_64 random(20261214);
  const TestSupport::TemporaryFolder temporary("lumora-tobel-oracle");
  const std::filesystem::path folder = temporary.path();
  // The constructors write the input files, a single oracle run then handles all of them, and the
  // comparisons come last. A new element type needs a line in both lists, on either side of
  // runOracle.
  PlaneCase<unsigned char> u8("u8", folder, random);
  PlaneCase<short> i16("i16", folder, random);
  PlaneCase<unsigned short> u16("u16", folder, random);
  PlaneCase<int> i32("i32", folder, random);
  PlaneCase<unsigned int> u32("u32", folder, random);
  PlaneCase<float> f32("f32", folder, random);
  PlaneCase<double> f64("f64", folder, random);
  PlaneCase<half> f16("f16", folder, random);
  PlaneCase<long long> i64("i64", folder, random);
  PlaneCase<unsigned long long> u64("u64", folder, random);
  ASSERT_TRUE(Fixtures::runOracle("planes", folder));
  u8.compare();
  i16.compare();
  u16.compare();
  i32.compare();
  u32.compare();
  f32.compare();
  f64.compare();
  f16.compare();
  i64.compare();
  u64.compare();
}
