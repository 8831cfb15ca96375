// Polyphase 4:3, 8:3 and 8:8 kernels of the portable set against a numpy
// reference in double precision built from the same sampled filters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MatrixFixtures.h"
#include "support/TemporaryFolder.h"
#include "tobel/kernels/PolyphaseDownsample.h"
#include "tobel/kernels/SseDownsample.h"
#include "tobel/kernels/SseTrace.h"

using Fixtures::readRaw;
using Fixtures::writeRaw;
using KernelFixtures::PlaneSet;

namespace {

using Kernel = int32_t (*)(const uint16_t*, size_t, size_t, size_t, size_t, size_t, size_t, uint16_t*, size_t,
                           size_t, size_t, size_t, size_t, size_t, void*, size_t, const double*, const double*,
                           unsigned char, int32_t);
using InputSize = int32_t (*)(size_t, size_t, size_t*, size_t*, size_t*, size_t*, size_t*, size_t*, size_t*, int32_t);

// Ties a kernel to the query that tells its buffer sizes, so one test body can run every variant.
// A filter set holds phases * taps coefficients, one row of taps per phase.
struct Member {
  const char* name;
  Kernel kernel;
  InputSize query;
  int phases, taps;
};

// The order matters: tests pair this table with kSseMembers by index and treat index 3 as the 8:8
// filter.
const Member kMembers[] = {
    {"0403_16", Downsample0403, LibAltivec_GetInputSize0403_16, 3, 16},
    {"0403_24", Downsample0403_24, GetInputSize0403_24, 3, 24},
    {"0803_24", Downsample0803_24, GetInputSize0803_24, 3, 24},
    {"0808_24", Filter0808_24, GetInputSize0808_24, 8, 24},
};

// The names equal those of the portable table because they select the filter and reference files,
// which both sets share.
const Member kSseMembers[] = {
    {"0403_16", LibSSE_Downsample0403, LibSSE_GetInputSize0403_16, 3, 16},
    {"0403_24", LibSSE_Downsample0403_24, LibSSE_GetInputSize0403_24, 3, 24},
    {"0803_24", LibSSE_Downsample0803_24, LibSSE_GetInputSize0803_24, 3, 24},
    {"0808_24", LibSSE_Filter0808_24, SSE_GetInputSize0808_24, 8, 24},
};

// Results of a size query in the order of its pointer arguments. tempSize is in bytes, the other
// values are in samples or lines.
struct Sizes {
  size_t outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY;
};

// Asks for the buffers needed to produce outX x outY samples. It uses EXPECT because a function
// that returns a value cannot use ASSERT.
Sizes querySizes(const Member& m, size_t outX, size_t outY) {
  Sizes s{};
  EXPECT_EQ(m.query(outX, outY, &s.outMinX, &s.outMinY, &s.tempSize, &s.inValidX, &s.inValidY, &s.inMinX, &s.inMinY,
                    0),
            0);
  return s;
}

// Gives the line pitch in bytes, rounded up to a multiple of 16: 42 samples take 84 bytes and get
// a pitch of 96. The kernels refuse an unaligned pitch.
size_t pitchFor(size_t samples) { return (2 * samples + 15) / 16 * 16; }

// One reduction with the sizes the query asks for; the output canaries are checked.
struct Reduction {
  // The output pitch is 16 bytes larger than needed, which leaves room behind each line where a
  // stray write shows up. temp holds 16-bit values, so tempSize is halved, with one element added
  // to cover an odd size.
  Reduction(const Member& m, size_t outX, size_t outY)
      : sizes(querySizes(m, outX, outY)),
        in(sizes.inMinX, sizes.inMinY, pitchFor(sizes.inMinX), 1),
        out(sizes.outMinX, sizes.outMinY, pitchFor(sizes.outMinX) + 16, 1),
        temp(sizes.tempSize / 2 + 1) {}

  // Runs the kernel with the same filter set for both directions and returns its status, 0 on
  // success and -1 on refusal.
  int32_t operator()(const Member& m, size_t outX, size_t outY, const std::vector<double>& filters) {
    return m.kernel(in.plane(0), in.size(), in.pitch, sizes.inValidX, sizes.inValidY, in.maxX, in.maxY, out.plane(0),
                    out.size(), out.pitch, out.maxX, out.maxY, outX, outY, temp.data(), sizes.tempSize,
                    filters.data(), filters.data(), 0, 0);
  }

  // Must stay the first member: members are initialised in order of declaration, and the buffers
  // below take their dimensions from it.
  Sizes sizes;
  PlaneSet in, out;
  std::vector<uint16_t> temp;
};

// Copies the upper left x by y samples line by line without padding, the form in which the
// reference files are compared.
std::vector<uint16_t> block(PlaneSet& set, size_t x, size_t y) {
  std::vector<uint16_t> values;
  for (size_t j = 0; j < y; ++j)
    for (size_t i = 0; i < x; ++i) values.push_back(set.at(0, j, i));
  return values;
}

// Both sets compute exactly their own arithmetic (halved samples, 14-bit taps, 16-bit intermediate planes), which
// numpy models. Against numpy's reduction with the same taps in double precision, ramps reproduce within one code;
// on random planes the halved samples cost up to the kernel's absolute tap sum in each pass, so codes differ by up
// to 3.
TEST(PolyphaseDownsample, RampAndRandomPlanesAgreeWithNumpy) {
  const TestSupport::TemporaryFolder temporary("lumora-polyphase");
  const std::filesystem::path folder = temporary.path();
  // Writes the .f64 filter files that the loop reads, so it has to come first.
  ASSERT_TRUE(KernelFixtures::runKernelOracle("filters", folder));
  // Neither size fills whole output blocks, so the kernels produce more than is wanted, for
  // instance 42 x 24 samples for the first member.
  constexpr size_t kOutX = 37, kOutY = 23;
  std::mt19937_64 random(211);
  for (const int set : {0, 1})
  for (const bool ramp : {true, false}) {
    const Member* members = set == 0 ? kMembers : kSseMembers;
    // The outputs are kept until the oracle has processed the inputs of all four members.
    std::vector<Reduction> runs;
    for (size_t i = 0; i < 4; ++i) {
      const Member& m = members[i];
      const std::string name = m.name;
      const std::vector<double> filters = readRaw<double>(folder / (name + ".f64"));
      // A shorter file would make the kernel read past the end of the filters, so the test stops
      // here.
      ASSERT_EQ(filters.size(), static_cast<size_t>(m.phases * m.taps));
      // The reference holds for this iteration only, since the next emplace_back may move the
      // elements.
      Reduction& run = runs.emplace_back(m, kOutX, kOutY);
      // The padding is filled as well, because the oracle receives whole lines of pitch / 2
      // samples. The ramp stays within 16 bits for a 144 x 88 input: 143 * 300 + 87 * 170 = 57690.
      for (size_t y = 0; y < run.in.maxY; ++y)
        for (size_t x = 0; x < run.in.pitch / 2; ++x)
          run.in.at(0, y, x) = ramp ? static_cast<uint16_t>(x * 300 + y * 170) : static_cast<uint16_t>(random());
      ASSERT_EQ(run(m, kOutX, kOutY, filters), 0) << name;
      // Samples between the wanted size and the minimum output size may be written; everything
      // beyond must still hold its canary.
      EXPECT_TRUE(run.out.untouchedOutside(run.sizes.outMinX, run.sizes.outMinY)) << name;
      writeRaw(folder / (name + ".u16"), run.in.samples());
      writeRaw(folder / (name + ".shape"),
               std::vector<int64_t>{static_cast<int64_t>(run.in.maxY), static_cast<int64_t>(run.in.pitch / 2),
                                    static_cast<int64_t>(kOutX), static_cast<int64_t>(kOutY)});
    }
    // One call covers all four members. The input files have the same names in each round, so
    // their results must be read before the next round replaces them.
    ASSERT_TRUE(KernelFixtures::runKernelOracle("polyphase", folder));
    for (size_t i = 0; i < runs.size(); ++i) {
      // The SSE 8:8 filter keeps negative values of its first pass.
      const char* reference = set == 1 && i == 3 ? ".signed" : ".expected";
      const std::vector<uint16_t> expected = readRaw<uint16_t>(folder / (std::string(kMembers[i].name) + reference));
      const std::vector<uint16_t> got = block(runs[i].out, kOutX, kOutY);
      ASSERT_EQ(got.size(), expected.size());
      int worst = 0;
      for (size_t k = 0; k < got.size(); ++k) worst = std::max(worst, std::abs(int(got[k]) - int(expected[k])));
      // The SSE 8:8 filter's half-scale intermediate and even results cost one code more.
      const int tolerance = ramp ? 1 : (set == 1 && i == 3 ? 4 : 3);
      EXPECT_LE(worst, tolerance) << kMembers[i].name << (ramp ? " ramp" : " random") << " set " << set;
      // This second reference models the integer arithmetic of the set under test, which is why
      // one code of difference is the limit even on random planes.
      const std::vector<uint16_t> modelled =
          readRaw<uint16_t>(folder / (std::string(kMembers[i].name) + (set == 0 ? ".plain" : ".sse")));
      int worstModelled = 0;
      for (size_t k = 0; k < got.size(); ++k)
        worstModelled = std::max(worstModelled, std::abs(int(got[k]) - int(modelled[k])));
      EXPECT_LE(worstModelled, 1) << kMembers[i].name << (ramp ? " ramp" : " random") << " set " << set;
    }
  }
}

// Flat phase filters of one tap at the window's centre.
std::vector<double> centreTaps(const Member& m) {
  std::vector<double> f(static_cast<size_t>(m.phases * m.taps), 0.0);
  // With 24 taps the ones are at indices 12, 36 and 60, one per phase. Each row sums to 1, so a
  // flat plane passes through both directions unscaled.
  for (int k = 0; k < m.phases; ++k) f[static_cast<size_t>(k * m.taps + m.taps / 2)] = 1.0;
  return f;
}

TEST(PolyphaseDownsample, FlatPlanesKeepTheirValueUpToTheHalvedBit) {
  for (const Member& m : kMembers) {
    // Covers both ends of the range and odd values: 4001 is halved to 2000 and returns as 4000,
    // and 65535 returns as 65534.
    for (const uint16_t v : {uint16_t(0), uint16_t(1), uint16_t(1000), uint16_t(4001), uint16_t(65534), uint16_t(65535)}) {
      Reduction run(m, 6, 6);
      for (size_t y = 0; y < run.in.maxY; ++y)
        for (size_t x = 0; x < run.in.pitch / 2; ++x) run.in.at(0, y, x) = v;
      ASSERT_EQ(run(m, 6, 6, centreTaps(m)), 0);
      // Every member rounds to nearest: only the halved sample's lowest bit is lost.
      const int expected = v & ~1;
      for (size_t y = 0; y < 6; ++y)
        for (size_t x = 0; x < 6; ++x)
          ASSERT_EQ(run.out.at(0, y, x), expected) << m.name << " " << v;
      EXPECT_TRUE(run.out.untouchedOutside(run.sizes.outMinX, run.sizes.outMinY));
    }
  }
}

TEST(PolyphaseDownsample, SizeQueriesGiveTheBlockGeometry) {
  // The first two rows can be followed by hand: 42 outputs at 4:3 span 42 * 4 / 3 = 56 inputs, to
  // which 16 taps add 14 and 24 taps add 22, giving 70 and 78. The 24 lines span 32 and give 46
  // and 54 in the same way.
  struct Expected {
    size_t outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY;
  };
  // Wanted output 37 x 23.
  const Expected expected[] = {
      {42, 24, 2 * 64 * 44, 70, 46, 80, 48},
      {42, 24, 2 * 64 * 42, 78, 54, 96, 56},
      {40, 24, 2 * 96 * 40, 126, 86, 144, 88},
      {40, 24, 2 * 48 * 40, 56, 40, 64, 40},
  };
  for (size_t i = 0; i < 4; ++i) {
    const Sizes s = querySizes(kMembers[i], 37, 23);
    const Expected& e = expected[i];
    EXPECT_EQ(s.outMinX, e.outMinX) << kMembers[i].name;
    EXPECT_EQ(s.outMinY, e.outMinY) << kMembers[i].name;
    EXPECT_EQ(s.tempSize, e.tempSize) << kMembers[i].name;
    EXPECT_EQ(s.inValidX, e.inValidX) << kMembers[i].name;
    EXPECT_EQ(s.inValidY, e.inValidY) << kMembers[i].name;
    EXPECT_EQ(s.inMinX, e.inMinX) << kMembers[i].name;
    EXPECT_EQ(s.inMinY, e.inMinY) << kMembers[i].name;
  }
  size_t a, b, c, d, e, f, g;
  testing::internal::CaptureStdout();
  // Each query has one output dimension of 0; it must return -1 and name that dimension on
  // standard output.
  EXPECT_EQ(GetInputSize0803_24(0, 5, &a, &b, &c, &d, &e, &f, &g, 0), -1);
  EXPECT_EQ(LibAltivec_GetInputSize0403_16(5, 0, &a, &b, &c, &d, &e, &f, &g, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "GetInputSize0803_24: OutValidX < 1\nLibAltivec_GetInputSize0403_16: OutValidY < 1\n");
}

TEST(PolyphaseDownsample, RefusalsPrintTheirLineAndWriteNothing) {
  const Member& m = kMembers[1];
  const std::vector<double> good = centreTaps(m);
  std::vector<double> weak = good;
  weak[0] = -0.1;  // a row summing to 0.9
  // Each number is a deviation from a call that would succeed, so a row with a single non-zero
  // entry isolates one check.
  struct Refusal {
    const char* line;
    size_t inShift, inPitchAdd, inSizeCut, validXAdd, tempCut, outMaxXCut, outSizeCut;
    bool weakFilter;
  };
  // The first row breaks both the buffer and the pitch alignment, yet only the buffer is reported:
  // it is checked first and the kernel stops at the first refusal. The last row, with the weak
  // filter, is refused without any output.
  const std::vector<Refusal> refusals = {
      {"Downsample0403_24: InBuffer not aligned\n", 2, 8, 0, 0, 0, 0, 0, false},
      {"Downsample0403_24: InPitch not aligned\n", 0, 8, 0, 0, 0, 0, 0, false},
      {"Downsample0403_24: InSize invalid\n", 0, 0, 1, 0, 0, 0, 0, false},
      {"Downsample0403_24: InValidX to small\n", 0, 0, 0, 1, 0, 0, 0, false},
      {"Downsample0403_24: TempSize to small\n", 0, 0, 0, 0, 1, 0, 0, false},
      {"Downsample0403_24: OutMaxX to small\n", 0, 0, 0, 0, 0, 1, 0, false},
      {"Downsample0403_24: OutSize invalid\n", 0, 0, 0, 0, 0, 0, 1, false},
      {"", 0, 0, 0, 0, 0, 0, 0, true},
  };
  for (const Refusal& r : refusals) {
    Reduction run(m, 7, 5);
    const Sizes& s = run.sizes;
    testing::internal::CaptureStdout();
    // The cast to char* makes inShift count bytes: a shift of 2 keeps the samples aligned but
    // breaks the alignment that the kernel demands.
    const int32_t result = m.kernel(
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(run.in.plane(0)) + r.inShift),
        run.in.size() - r.inSizeCut, run.in.pitch + r.inPitchAdd, s.inValidX - r.validXAdd, s.inValidY, run.in.maxX,
        run.in.maxY, run.out.plane(0), run.out.size() - r.outSizeCut, run.out.pitch, run.out.maxX - r.outMaxXCut,
        run.out.maxY, 7, 5, run.temp.data(), s.tempSize - r.tempCut, r.weakFilter ? weak.data() : good.data(),
        good.data(), 0, 0);
    EXPECT_EQ(result, -1) << r.line;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), r.line);
    // With an allowed area of 0 x 0 the whole output counts as canary, so a single written sample
    // would be found.
    EXPECT_TRUE(run.out.untouchedOutside(0, 0)) << r.line;
  }
  // A pitch holding InValidX samples but not InValidX x 2 bytes is refused.
  Reduction run(m, 7, 5);
  testing::internal::CaptureStdout();
  // A pitch of 48 bytes is a multiple of 16 and passes the alignment check, so the call gets as
  // far as the comparison with the line width.
  EXPECT_EQ(m.kernel(run.in.plane(0), run.in.size(), 48, run.sizes.inValidX, run.sizes.inValidY, run.sizes.inValidX,
                     run.in.maxY, run.out.plane(0), run.out.size(), run.out.pitch, run.out.maxX, run.out.maxY, 7, 5,
                     run.temp.data(), run.sizes.tempSize, good.data(), good.data(), 0, 0),
            -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Downsample0403_24: InPitch < InValidX\n");
}

TEST(SseDownsample, AgreesWithThePortableSetWhereTheArithmeticIsShared) {
  std::mt19937_64 random(221);
  const TestSupport::TemporaryFolder temporary("lumora-sse-polyphase");
  ASSERT_TRUE(KernelFixtures::runKernelOracle("filters", temporary.path()));
  for (size_t i = 0; i < 4; ++i) {
    const std::vector<double> filters =
        readRaw<double>(std::filesystem::path(temporary.path()) / (std::string(kMembers[i].name) + ".f64"));
    // Each kernel gets buffers sized by its own query, and the two inputs need not be equally
    // large.
    Reduction plain(kMembers[i], 29, 31), sse(kSseMembers[i], 29, 31);
    // Smooth random planes: no sum saturates, no first pass goes negative.
    for (size_t y = 0; y < sse.in.maxY; ++y)
      for (size_t x = 0; x < sse.in.pitch / 2; ++x) {
        // The random number is drawn once per sample and shared, so both inputs agree wherever
        // they overlap. The base of 20000 outweighs the noise of at most 511.
        const uint16_t v = static_cast<uint16_t>(20000 + x * 150 + y * 90 + random() % 512);
        sse.in.at(0, y, x) = v;
        // The bounds are needed because the portable input may end before the SSE one.
        if (y < plain.in.maxY && x < plain.in.pitch / 2) plain.in.at(0, y, x) = v;
      }
    ASSERT_EQ(plain(kMembers[i], 29, 31, filters), 0);
    ASSERT_EQ(sse(kSseMembers[i], 29, 31, filters), 0);
    EXPECT_TRUE(sse.out.untouchedOutside(sse.sizes.outMinX, sse.sizes.outMinY));
    int worst = 0;
    for (size_t y = 0; y < 31; ++y)
      for (size_t x = 0; x < 29; ++x) {
        // Only the wanted 29 x 31 samples are compared, not the rest of the last blocks.
        const int d = int(sse.out.at(0, y, x)) - int(plain.out.at(0, y, x));
        worst = std::max(worst, std::abs(d));
      }
    // Same sums and rounding for the N:3 members. The 8:8 filter's half-scale
    // plane costs a code; a first-pass difference grows by the taps in the second.
    EXPECT_LE(worst, i == 3 ? 2 : 0) << kMembers[i].name;
  }
}

TEST(SseDownsample, FlatPlanesAndSaturation) {
  for (size_t i = 0; i < 4; ++i) {
    const Member& m = kSseMembers[i];
    const std::vector<double> taps = centreTaps(m);
    // Pairs of input and expected output: even values are kept, while 65535 and 1001 lose their
    // lowest bit, and the high values must not saturate.
    for (const auto& [in, out] : std::vector<std::pair<uint16_t, uint16_t>>{{40000, 40000}, {65535, 65534}, {1001, 1000}}) {
      Reduction run(m, 6, 6);
      for (size_t y = 0; y < run.in.maxY; ++y)
        for (size_t x = 0; x < run.in.pitch / 2; ++x) run.in.at(0, y, x) = in;
      ASSERT_EQ(run(m, 6, 6, taps), 0);
      for (size_t y = 0; y < 6; ++y)
        for (size_t x = 0; x < 6; ++x) ASSERT_EQ(run.out.at(0, y, x), out) << m.name << " " << in;
    }
  }
  // The 16-tap SSE member checks the double sets in single precision first.
  Reduction run(kSseMembers[0], 6, 6);
  std::vector<double> taps = centreTaps(kSseMembers[0]);
  // Index 3 is in the first phase, whose centre tap is 1, so that row now sums to 1.002, just
  // above the limit.
  taps[3] = 0.002;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(kSseMembers[0], 6, 6, taps), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Downsample0403: |sum of coefficient| > 1.001\n");
  // The row sum of 3.5 is over its limit too, but the message shows that the single coefficient is
  // checked first.
  taps[3] = 2.5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(kSseMembers[0], 6, 6, taps), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Downsample0403: coefficient >  2.001\n");
  size_t a, b, c, d, e, f, g;
  testing::internal::CaptureStdout();
  // Both dimensions are 0, but only the first is reported. This message has no line break, so the
  // next one follows directly on the same line.
  EXPECT_EQ(SSE_GetInputSize0808_24(0, 0, &a, &b, &c, &d, &e, &f, &g, 0), -1);
  EXPECT_EQ(LibSSE_GetInputSize0403_24(3, 0, &a, &b, &c, &d, &e, &f, &g, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "GetInputSize0808_24: OutValidX < 1LibSSE_GetInputSize0403_24: OutValidY < 1\n");
}

TEST(SseTrace, RegistersAndArraysInHexadecimalWithBlankRuns) {
  // Lanes are printed from the lowest upwards, which is the argument order of _mm_setr_epi16, with
  // the given number of blanks between them. Negative values appear as their bit pattern, -1 as
  // ffff.
  EXPECT_EQ(SseTrace::lanes16(_mm_setr_epi16(0, 1, 0x7f, -1, 0x1234, 5, 6, static_cast<short>(0xabcd)), 2),
            "0000  0001  007f  ffff  1234  0005  0006  abcd");
  // A width of 0 joins the eight-digit groups without a gap.
  EXPECT_EQ(SseTrace::lanes32(_mm_setr_epi32(1, -1, 0x12345678, 0), 0), "00000001ffffffff1234567800000000");
  const uint16_t small[] = {0xbeef, 3};
  const uint32_t wide[] = {0xdeadbeef, 7};
  // Widths below 0 give no blank, above 100 give 100.
  EXPECT_EQ(SseTrace::array16(small, 2, -4), "beef0003");
  EXPECT_EQ(SseTrace::array32(wide, 2, 500), "deadbeef" + std::string(100, ' ') + "00000007");
  // With no elements there is neither a number nor a blank.
  EXPECT_EQ(SseTrace::array16(small, 0, 1), "");
}

}  // namespace
