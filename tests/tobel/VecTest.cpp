/*
 * Pins down the exact element values that vec and its arithmetic give at the edges: wrapping,
 * truncation, float rounding, empty vectors and unequal lengths. Two helpers carry data in from a
 * std::vector and back out, so one expectation can compare length and contents together. Refused
 * calls run through thrownMessage, which yields the text to compare, and most of those tests then
 * check the operand's state afterwards. Every test builds its own vectors, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "base/ErrorValue.h"
#include "support/ThrownMessage.h"
#include "tobel/vec.h"
#include "tobel/vecarith.h"
#include "tobel/vecscalar.h"

using TestSupport::thrownMessage;
using Tobel::vec;

namespace {

// A braced list gives no type to deduce, so callers name T, as in makeVec<short>({1, 2, 3}); a
// std::vector variable deduces it. The result is filled through assignment from std::vector, so
// the tests lean on that operator too.
template <class T>
vec<T> makeVec(std::vector<T> values) {
  vec<T> v;
  v = values;
  return v;
}

template <class T>
std::vector<T> values(const vec<T>& v) {
  return v.toStdVector();
}

}  // namespace

TEST(Vec, LengthConstructorAndResize) {
  EXPECT_EQ(vec<int>(0).data(), nullptr);
  EXPECT_EQ(vec<int>(-3).length(), 0);
  vec<double> five(5);
  EXPECT_EQ(values(five), std::vector<double>(5, 0.0));
  EXPECT_TRUE(five.m_owns);

  vec<short> v = makeVec<short>({1, 2, 3});
  const short* before = v.data();
  v.resize(3);
  EXPECT_EQ(v.data(), before);
  EXPECT_EQ(values(v), (std::vector<short>{1, 2, 3}));
  // A new length clears the contents instead of keeping them: {1, 2, 3} resized to 4 reads back as
  // four zeros, whereas the equal length above kept buffer and values.
  v.resize(4);
  EXPECT_EQ(values(v), std::vector<short>(4, 0));
  v.resize(0);
  EXPECT_EQ(v.data(), nullptr);
  EXPECT_FALSE(v.m_owns);
}

TEST(Vec, MapRefusesInvalidArgumentsAndNeverFreesForeignMemory) {
  int foreign[4] = {1, 2, 3, 4};
  vec<int> v(6);
  // A refused map() still drops what the vector held: the six elements are gone and the length is
  // 0.
  EXPECT_NE(thrownMessage([&] { v.map(nullptr, 4); }).find("failed: invalid parameters."), std::string::npos);
  EXPECT_EQ(v.length(), 0);
  EXPECT_EQ(thrownMessage([&] { v.map(foreign, 0); }).find("vec<T>::map("), 0u);
  EXPECT_EQ(v.data(), nullptr);
  {
    // The view writes straight into the stack array, so its destructor at the end of this block
    // must not free that memory.
    vec<int> view(foreign, 4);
    EXPECT_FALSE(view.m_owns);
    view[1] = 20;
  }
  EXPECT_EQ(foreign[1], 20);
}

TEST(Vec, AssignmentCopiesDeeplyAndFillsMappedMemoryOfEqualLength) {
  vec<float> source = makeVec<float>({1, 2, 3, 4});
  float four[4] = {};
  float three[3] = {7, 8, 9};
  vec<float> sameLength(four, 4);
  // Equal lengths copy into the mapped array and the vector stays a view. With 3 against 4 below,
  // the vector takes storage of its own and the array keeps its 7.
  sameLength = source;
  EXPECT_EQ(four[3], 4.0f);
  EXPECT_FALSE(sameLength.m_owns);
  vec<float> shorter(three, 3);
  shorter = source;
  EXPECT_EQ(three[0], 7.0f);
  EXPECT_TRUE(shorter.m_owns);
  EXPECT_EQ(values(shorter), values(source));

  vec<float> copy(source);
  copy[0] = 100;
  EXPECT_EQ(source[0], 1.0f);
  // An assignment that released its buffer before reading the source would lose the 100 here.
  copy = copy;
  EXPECT_EQ(copy[0], 100.0f);
  copy = std::vector<float>{};
  EXPECT_EQ(copy.length(), 0);
  EXPECT_TRUE(copy.toStdVector().empty());
}

TEST(VecScalar, WrapsAndTruncatesLikeThirtyTwoBitArithmetic) {
  auto u8 = makeVec<unsigned char>({250});
  Tobel::add(u8, static_cast<unsigned char>(10));
  EXPECT_EQ(u8[0], 4);
  auto s16 = makeVec<short>({300});
  // 300 * 300 is 90000, and 90000 - 65536 leaves 24464.
  Tobel::mul(s16, static_cast<short>(300));
  EXPECT_EQ(s16[0], 24464);
  auto s8 = makeVec<signed char>({-128});
  Tobel::div(s8, static_cast<signed char>(-1));
  EXPECT_EQ(s8[0], -128);
  auto i32 = makeVec<int>({-7, 3, -3, std::numeric_limits<int>::min()});
  Tobel::div(i32, 2);
  EXPECT_EQ(i32[0], -3);
  auto minimum = makeVec<int>({std::numeric_limits<int>::min()});
  // The quotient 2147483648 is one above the largest int, and the built-in division is undefined
  // there, so div has to give the wrapped value without relying on it.
  Tobel::div(minimum, -1);
  EXPECT_EQ(minimum[0], std::numeric_limits<int>::min());

  auto fromFloat = makeVec<int>({3, -3});
  // The difference is formed in floating point and then cut toward zero: 2.5 gives 2 and -3.5
  // gives -3.
  Tobel::sub(fromFloat, 0.5f);
  EXPECT_EQ(values(fromFloat), (std::vector<int>{2, -3}));
  auto wraps = makeVec<unsigned char>({0});
  // -1.5 is cut to -1 first, which wraps to 255 in eight bits.
  Tobel::sub(wraps, 1.5f);
  EXPECT_EQ(wraps[0], 255);
  auto large = makeVec<unsigned int>({4294967295u});
  // In double the sum 4294967295.9 is cut back to the old value; float could not hold this operand
  // exactly.
  Tobel::add(large, 0.9);
  EXPECT_EQ(large[0], 4294967295u);
  auto f = makeVec<float>({1, 0});
  Tobel::div(f, 0.0f);
  EXPECT_TRUE(std::isinf(f[0]));
  EXPECT_TRUE(std::isnan(f[1]));
  auto d = makeVec<double>({1.5});
  Tobel::mul(d, 2);
  EXPECT_EQ(d[0], 3.0);
}

TEST(VecScalar, IntegerDivisionByZeroThrowsBeforeAnyElementChanges) {
  auto v = makeVec<unsigned short>({10, 20});
  EXPECT_EQ(thrownMessage([&] { Tobel::div(v, static_cast<unsigned short>(0)); }), "vec<T>::div : division by zero");
  EXPECT_EQ(values(v), (std::vector<unsigned short>{10, 20}));
  vec<int> empty;
  // With no element to divide, a zero divisor is no error; an exception here would fail the test.
  Tobel::div(empty, 0);
}

TEST(VecArith, PairsFollowTheirWidthAndSignedness) {
  auto a = makeVec<unsigned char>({250});
  Tobel::vecadd(a, makeVec<unsigned char>({10}));
  EXPECT_EQ(a[0], 4);
  auto b = makeVec<unsigned short>({100});
  // The signed divisor keeps its sign: 100 / -3 is -33, stored as 65536 - 33 = 65503.
  Tobel::vecdiv(b, makeVec<short>({-3}));
  EXPECT_EQ(b[0], 65503);
  auto c = makeVec<int>({7});
  Tobel::vecdiv(c, makeVec<int>({-2}));
  EXPECT_EQ(c[0], -3);
  auto d = makeVec<unsigned char>({200});
  Tobel::vecadd(d, makeVec<float>({100.5f}));
  EXPECT_EQ(d[0], 44);
  auto e = makeVec<signed char>({100});
  Tobel::vecadd(e, makeVec<float>({100}));
  EXPECT_EQ(e[0], -56);
  auto f = makeVec<unsigned short>({10});
  Tobel::vecsub(f, makeVec<float>({20.5f}));
  EXPECT_EQ(f[0], 65526);
  auto g = makeVec<unsigned int>({10, 3000000000u});
  // 10 - 20.5 is cut to -10 and wraps to 4294967286, while 3000000000, beyond the int range, has
  // to survive the conversion back from float.
  Tobel::vecsub(g, makeVec<float>({20.5f, -0.0f}));
  EXPECT_EQ(values(g), (std::vector<unsigned int>{4294967286u, 3000000000u}));
  // 16777217 is 2^24 + 1, which float rounds to 16777216, so even adding zero changes it. The
  // double operand below keeps it exact.
  auto h = makeVec<int>({16777217, 16777217});
  Tobel::vecadd(h, makeVec<float>({0, 0}));
  EXPECT_EQ(h[0], 16777216);
  auto k = makeVec<int>({16777217});
  Tobel::vecadd(k, makeVec<double>({0}));
  EXPECT_EQ(k[0], 16777217);
  auto s = makeVec<short>({0});
  Tobel::vecadd(s, makeVec<float>({70000}));
  EXPECT_EQ(s[0], 4464);

  auto copied = makeVec<int>({0, 0});
  Tobel::veccopy(copied, makeVec<float>({-2.9f, 2.9f}));
  EXPECT_EQ(values(copied), (std::vector<int>{-2, 2}));
  auto narrowed = makeVec<unsigned short>({0, 0, 0});
  Tobel::veccopy(narrowed, makeVec<float>({-1.5f, 0, 0}));
  EXPECT_EQ(narrowed[0], 65535);
  Tobel::veccopy(narrowed, makeVec<int>({70000, 1, 2}));
  EXPECT_EQ(narrowed[0], 4464);
  Tobel::veccopy(narrowed, makeVec<double>({65536.7, 0, 0}));
  EXPECT_EQ(narrowed[0], 0);
}

TEST(VecArith, OneVectorAsBothOperandsAndZeroDivisors) {
  auto v = makeVec<int>({1, -2, 3});
  Tobel::vecadd(v, v);
  EXPECT_EQ(values(v), (std::vector<int>{2, -4, 6}));
  Tobel::vecsub(v, v);
  EXPECT_EQ(values(v), (std::vector<int>{0, 0, 0}));

  auto dividend = makeVec<int>({9, std::numeric_limits<int>::min(), 8});
  // Unlike the scalar div, an integer zero divisor does not throw here: the 9 stays as it was, and
  // the other pairs are still divided.
  Tobel::vecdiv(dividend, makeVec<int>({0, -1, 2}));
  EXPECT_EQ(values(dividend), (std::vector<int>{9, std::numeric_limits<int>::min(), 4}));
  auto f = makeVec<float>({1});
  Tobel::vecdiv(f, makeVec<float>({0}));
  EXPECT_EQ(f[0], std::numeric_limits<float>::infinity());
}

TEST(VecArith, LengthMismatchThrowsBeforeAnyElementChanges) {
  vec<double> empty;
  Tobel::vecadd(empty, vec<double>());
  EXPECT_EQ(thrownMessage([&] { Tobel::vecmul(empty, vec<double>(3)); }), "vecmul: vectors differ in size: 0 != 3");
  auto five = makeVec<int>({1, 2, 3, 4, 5});
  EXPECT_EQ(thrownMessage([&] {
              Tobel::vecdiv(five, makeVec<short>({1, 1, 1, 1}));
            }),
            "vecdiv: vectors differ in size: 5 != 4");
  EXPECT_EQ(five[0], 1);
}

TEST(VecMembers, SwapFillAndZero) {
  auto u16 = makeVec<unsigned short>({0x1234});
  u16.swapBytes();
  EXPECT_EQ(u16[0], 0x3412);
  auto s16 = makeVec<short>({0x00FF});
  s16.swapBytes();
  EXPECT_EQ(s16[0], -256);
  auto bytes = makeVec<unsigned char>({1, 2});
  bytes.swapBytes();
  EXPECT_EQ(values(bytes), (std::vector<unsigned char>{1, 2}));
  vec<int> empty;
  // The element type decides this, not the length, so even an empty vector of int throws.
  EXPECT_EQ(thrownMessage([&] { empty.swapBytes(); }), "vec<T>::swapBytes() : not implemented for that data type");

  vec<float> f(2);
  // Filling with negative zero has to store positive zero; a plain comparison could not tell them
  // apart, hence signbit.
  f.fill(-0.0f);
  EXPECT_FALSE(std::signbit(f[0]));
  f.fill(std::nanf(""));
  EXPECT_TRUE(std::isnan(f[1]));
}

TEST(VecMembers, RampsAndGauss) {
  vec<unsigned char> bytes(256);
  bytes.ramp();
  EXPECT_EQ(bytes[255], 255);
  // Index 256 does not fit a byte, so the whole ramp becomes zeros instead of wrapping, which
  // would leave 1 in element 1.
  vec<unsigned char> tooLong(257);
  tooLong.fill(7);
  tooLong.ramp();
  EXPECT_EQ(tooLong[256], 0);
  EXPECT_EQ(tooLong[1], 0);
  vec<short> shorts(32769);
  shorts.ramp();
  EXPECT_EQ(shorts[32768], 0);

  vec<int> five(5);
  // The end value is excluded: the step is 10 / 5 = 2, so the last element is 8.
  five.rampFromTo(0, 10);
  EXPECT_EQ(values(five), (std::vector<int>{0, 2, 4, 6, 8}));
  vec<unsigned char> down(4);
  // The step is -2.5, and 7.5 and 2.5 are cut to 7 and 2.
  down.rampFromTo(10, 0);
  EXPECT_EQ(values(down), (std::vector<unsigned char>{10, 7, 5, 2}));
  vec<int> one(1);
  one.rampFromTo(9, 0);
  EXPECT_EQ(one[0], 9);
  vec<int> steps(4);
  steps.rampStep(1, 0.5);
  EXPECT_EQ(values(steps), (std::vector<int>{1, 1, 2, 2}));

  vec<double> density(5);
  density.gauss(2, 1);
  EXPECT_DOUBLE_EQ(density[2], 1.0 / std::sqrt(2.0 * M_PI));
  EXPECT_EQ(density[1], density[3]);
  vec<int> peak(5);
  // A third argument sets the peak height in place of the unit-area scale: 1000 * exp(-0.5) =
  // 606.5 gives 606, and 1000 * exp(-2) = 135.3 gives 135.
  peak.gauss(2, 1, 1000);
  EXPECT_EQ(values(peak), (std::vector<int>{135, 606, 1000, 606, 135}));
}

TEST(VecMembers, ReductionsAreSequential) {
  const float nan = std::nanf("");
  // Comparisons with NaN are false, so a NaN in the middle is passed over, but one in first place
  // stays the result.
  EXPECT_EQ(makeVec<float>({3, nan, 5}).max(), 5.0f);
  EXPECT_TRUE(std::isnan(makeVec<float>({nan, 5}).max()));
  EXPECT_EQ(makeVec<unsigned int>({1, 4294967295u}).max(), 4294967295u);
  EXPECT_EQ(makeVec<int>({1, -1}).max(), 1);
  EXPECT_EQ(makeVec<int>({1, -1}).min(), -1);
  EXPECT_EQ(vec<int>().max(), 0);
  EXPECT_EQ(vec<int>().sum(), 0.0);
  EXPECT_EQ(makeVec<unsigned int>({4294967295u, 1}).sum(), 4294967296.0);

  std::vector<float> many(100003);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<float>(std::sin(i * 0.37) * 1e4 + 1e-3 * i);
  const vec<float> v = makeVec(many);
  EXPECT_EQ(v.max(), *std::max_element(many.begin(), many.end()));
  EXPECT_EQ(v.min(), *std::min_element(many.begin(), many.end()));
  // Exact equality holds only if sum() adds in double and in index order, since another grouping
  // could round differently.
  EXPECT_EQ(v.sum(), std::accumulate(many.begin(), many.end(), 0.0, [](double s, float x) { return s + x; }));
}
