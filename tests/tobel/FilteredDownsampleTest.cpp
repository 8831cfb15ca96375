// The filtered reductions of planes and images: kernels built from a sampled
// filter, run by every kernel set, against numpy; their refusals; the
// nearest-neighbour reduction and the three-colour forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "tobel/DownsampleFilter.h"
#include "tobel/VendiRGBImg.h"
#include "tobel/img.h"
#include "tobel/kernels/LibManager.h"
#include "tobel/reductions/VendiMatrixIP_downsample.h"

using Fixtures::makeMatrix;
using Fixtures::readRaw;
using Fixtures::writeRaw;
using Plane = Tobel::matrix<unsigned short>;

namespace {

// Outputs are filled with this value beforehand, so any other value outside the expected block
// reveals a write.
constexpr unsigned short kCanary = 0xA5A5;
// This number only steers query() and run() to the 8:8 functions and never reaches downsample_N_3.
// Cycle 81 does reach it, and is turned into 8 for the size query alone.
constexpr int kFilter88 = 88;  // the 8:8 filter among the cycles

// The chosen library is global state, so this guard also resets it when an ASSERT leaves the test
// early. It goes back to LibPureC, not to the previous choice, so an inner guard that ends undoes
// the choice of an outer one.
struct LibraryReset {
  explicit LibraryReset(uint32_t id) { LibManager::setLib(id); }
  ~LibraryReset() { LibManager::setLib(LibManager::LibPureC); }
};

// A windowed sinc of n taps around the middle, at three times unit gain (the
// front-ends normalise their kernels).
Tobel::DownsampleFilter lowPass(int n, double cutoff, double shiftX, double shiftY) {
  Tobel::DownsampleFilter f;
  // n may be 0. The filter then has no taps, which the refusal test uses.
  f.taps.resize(n);
  for (int i = 0; i < n; ++i) {
    // Positions count from the middle. For an even n the middle lies between two taps: with 24
    // taps and a cutoff of 0.75, tap 11 sits at -0.375. Only an odd n has a tap at exactly 0.
    const double t = cutoff * (i - (n - 1) / 2.0);
    // The limit of the sinc at 0 is 1, and computing it there would divide 0 by 0.
    const double sinc = t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
    // Dividing i + 1 by n + 1 keeps the outer taps above zero: for 16 taps the first window value
    // is about 0.034, and the last is the same. The factor 3 makes the sum about 3, so a front-end
    // that skipped normalising would give results far too bright.
    f.taps[i] = 3.0 * cutoff * sinc * (0.5 - 0.5 * std::cos(2 * M_PI * (i + 1) / (n + 1)));
  }
  f.shiftX = shiftX;
  f.shiftY = shiftY;
  return f;
}

// A view of lines x columns at (top, left) of a larger plane filled with
// canaries: padRight columns and extraLines lines of it follow the view.
struct FramedPlane {
  // The parent must exist before the view is cut from it, hence the assignment in the body.
  // FramedPlane(23, 37, 2, 3, 5, 2) makes a parent of 27 lines and 45 columns.
  FramedPlane(int32_t lines, int32_t columns, int32_t top, int32_t left, int32_t padRight, int32_t extraLines)
      : parent(makeMatrix<unsigned short>(top + lines + extraLines, left + columns + padRight)),
        top(top),
        left(left) {
    // The view's own samples become canaries too, so a row the kernel leaves out shows as well.
    parent.fill(kCanary);
    view = parent.view(top, lines, left, columns);
  }
  // True when nothing outside the block of the view's first columns x lines changed.
  bool untouchedOutside(int32_t columns, int32_t lines) const {
    for (int32_t y = 0; y < parent.m_aoi.dy; ++y)
      for (int32_t x = 0; x < parent.m_aoi.dx; ++x) {
        // The test is in parent coordinates. columns may exceed the view's width, as a vector set
        // may also write into the padding: 42 columns from a left edge of 3 allow columns 3 to 44.
        const bool inside = y >= top && y < top + lines && x >= left && x < left + columns;
        if (!inside && parent.line(y)[x] != kCanary) return false;
      }
    return true;
  }
  // Reads the first columns of each line through the view. Callers limit columns to the 37 of the
  // view so that padding isn't compared.
  std::vector<unsigned short> block(int32_t columns, int32_t lines) const {
    std::vector<unsigned short> out;
    for (int32_t y = 0; y < lines; ++y) out.insert(out.end(), view.line(y), view.line(y) + columns);
    return out;
  }
  // Writes through view are seen in parent, which is what the canary check relies on.
  Plane parent;
  Plane view;
  int32_t top, left;
};

// Lines and columns a kernel set needs for one reduction. The min values of X include padding,
// while inValidX is the part of an input line that holds samples.
struct Sizes {
  size_t outMinX = 0, outMinY = 0, tempSize = 0, inValidX = 0, inValidY = 0, inMinX = 0, inMinY = 0;
};

// The answer depends on the library in force, so the caller has to hold a LibraryReset for the
// right set.
Sizes query(int cycle, int taps, size_t x, size_t y) {
  Sizes s;
  const int32_t r =
      cycle == kFilter88
          ? LibManager::GetInputSize0808(x, y, &s.outMinX, &s.outMinY, &s.tempSize, &s.inValidX, &s.inValidY,
                                         &s.inMinX, &s.inMinY, taps)
          : LibManager::GetInputSize0N03(cycle == 81 ? 8 : cycle, x, y, &s.outMinX, &s.outMinY, &s.tempSize,
                                         &s.inValidX, &s.inValidY, &s.inMinX, &s.inMinY, taps);
  // EXPECT is used because ASSERT can't leave a function that returns a value. After a failure the
  // sizes may still be zero.
  EXPECT_EQ(r, 0);
  return s;
}

ErrorValue run(int cycle, Plane& out, const Plane& in, const Tobel::DownsampleFilter& filter) {
  return cycle == kFilter88 ? Tobel::Filter_8_8(out, in, filter) : Tobel::downsample_N_3(cycle, out, in, filter);
}

// One reduction of a 37-column output: by the reference arithmetic an
// output of 23 lines, by a vector set the lines and padding its size query
// asks for; the input is a view 8 columns into its plane.
struct Reduction {
  // Chooses the frame sizes so that a kernel has just enough room and any write beyond it hits a
  // canary.
  Reduction(uint32_t library, int cycle, int taps) : library(library), cycle(cycle), taps(taps) {
    // A group is the number of input samples behind three output samples, and maxStart the
    // furthest a kernel row begins inside its group.
    const int group = cycle == 4 ? 4 : 8, maxStart = cycle == 4 ? 2 : 5;
    if (library == LibManager::LibPureC) {
      // The reference arithmetic writes whole groups of three, so of 37 columns and 23 lines it
      // fills 36 and 21 and must leave the rest alone.
      written = {36, 21};
      out.emplace(23, 37, 2, 3, 5, 2);
      // 21 lines are 7 groups, so the last begins 6 groups in. For 4:3 with 24 taps that needs 24
      // + 2 + 4 * 6 = 50 lines, plus 3 spare. In the same way 36 columns need 24 + 2 + 4 * 11 =
      // 70, plus 5 spare.
      in.emplace(taps + maxStart + group * 6 + 3, taps + maxStart + group * 11 + 5, 1, 8, 8, 1);
      return;
    }
    // This guard ends with the constructor and leaves LibPureC in force, so a test has to choose
    // its library after building the Reduction.
    const LibraryReset set(library);
    // The first query only tells how many lines the set produces for 23, for example 24. The
    // second asks again with that number, so the input sizes belong to the lines really written.
    const Sizes lines = query(cycle, taps, 37, 23);
    const Sizes s = query(cycle, taps, 37, lines.outMinY);
    written = {int32_t(s.outMinX), int32_t(s.outMinY)};
    // The view stays 37 columns wide and the padding takes what the set writes beyond it, plus 4
    // columns that must stay untouched. For 42 columns the padding is 42 - 37 + 4 = 9.
    out.emplace(int32_t(s.outMinY), 37, 2, 3, int32_t(s.outMinX) - 37 + 4, 3);
    // The view covers the valid samples only, and the padding brings the line to the length the
    // set asks for, with 8 columns to spare.
    in.emplace(int32_t(s.inMinY), int32_t(s.inValidX), 1, 8, int32_t(s.inMinX - s.inValidX) + 8, 1);
  }
  std::string name() const {
    return "lib" + std::to_string(library) + "_cycle" + std::to_string(cycle) + "_" + std::to_string(taps);
  }
  uint32_t library;
  int cycle, taps;
  std::pair<int32_t, int32_t> written;  // columns, lines
  // FramedPlane has no default constructor, so the optionals let each branch of the constructor
  // build them with its own sizes.
  std::optional<FramedPlane> out, in;
};

// All reductions run first and leave their inputs and filters as files, then one oracle run
// computes every expected plane, and a second loop compares. The results are kept in runs in
// between.
TEST(FilteredDownsample, EveryKernelSetAgreesWithNumpyOnRampAndRandomPlanes) {
  struct Case {
    uint32_t library;
    int cycle, taps;
  };
  std::vector<Case> cases;
  // This gives 14 cases, as library 0 has no 8:8 filter. With the one for library 2 below there
  // are 15, each run on a ramp and on noise.
  for (const uint32_t library : {0u, 1u, 3u})
    for (const auto& [cycle, taps] : std::vector<std::pair<int, int>>{{4, 16}, {4, 24}, {8, 24}, {81, 24}, {kFilter88, 24}})
      if (library != 0 || cycle != kFilter88) cases.push_back({library, cycle, taps});
  cases.push_back({2, 4, 24});
  const TestSupport::TemporaryFolder temporary("lumora-filtered-downsample");
  const std::filesystem::path folder = temporary.path();
  std::mt19937_64 random(109);
  std::vector<Reduction> runs;
  for (const bool ramp : {true, false})
    for (const Case& c : cases) {
      // The cutoff follows the reduction: 3/4 for 4:3 and 3/8 for both 8:3 cycles.
      const double cutoff = c.cycle == kFilter88 ? 0.8 : (c.cycle == 4 ? 0.75 : 0.375);
      const Tobel::DownsampleFilter filter = lowPass(c.taps, cutoff, 0.25, -0.3);
      // The reference lasts only until the next emplace_back, which may move the elements, so it
      // is not used beyond this pass of the loop.
      Reduction& r = runs.emplace_back(c.library, c.cycle, c.taps);
      Plane& in = r.in->view;
      // The ramp must stay below 65536 or the cast would turn it into steps. The largest input of
      // the reference arithmetic, 122 columns by 80 lines, peaks at 121 * 300 + 79 * 170 = 49730.
      for (int32_t y = 0; y < in.m_aoi.dy; ++y)
        for (int32_t x = 0; x < in.m_aoi.dx; ++x)
          in.line(y)[x] = ramp ? static_cast<unsigned short>(x * 300 + y * 170) : static_cast<unsigned short>(random());
      // This has to come after the Reduction is built, since the guard in its constructor resets
      // the library when it ends.
      const LibraryReset set(c.library);
      const ErrorValue e = run(c.cycle, r.out->view, in, filter);
      ASSERT_FALSE(e.isError) << r.name() << ": " << e.message;
      EXPECT_TRUE(r.out->untouchedOutside(r.written.first, r.written.second)) << r.name();
      // The first run is case_101, matching i + 101 in the comparing loop. The two formulas have
      // to change together.
      const std::string stem = "case_" + std::to_string(runs.size() + 100);
      // The header is library, cycle, input lines and columns, output lines and columns, and the
      // two shifts, followed by the taps. Output sizes are limited to the view, as the set may
      // write further into the padding.
      std::vector<double> head = {double(c.library), double(c.cycle), double(in.m_aoi.dy), double(in.m_aoi.dx),
                                  double(std::min(r.written.second, r.out->view.m_aoi.dy)), double(std::min(r.written.first, 37)),
                                  filter.shiftX, filter.shiftY};
      for (int i = 0; i < c.taps; ++i) head.push_back(filter.taps[i]);
      writeRaw(folder / (stem + ".f64"), head);
      writeRaw(folder / (stem + ".u16"), Fixtures::elements(in));
    }
  ASSERT_TRUE(KernelFixtures::runKernelOracle("front_end", folder));
  for (size_t i = 0; i < runs.size(); ++i) {
    const Reduction& r = runs[i];
    // The ramp pass fills the first half of runs.
    const bool ramp = i < runs.size() / 2;
    const std::string stem = "case_" + std::to_string(i + 101);
    // The limits are the same as in the header written above, so the block has the size the oracle
    // was told.
    const std::vector<unsigned short> got =
        r.out->block(std::min(r.written.first, 37), std::min(r.written.second, r.out->view.m_aoi.dy));
    // The first file follows the fixed-point arithmetic of the kernel set and is held to 1 code,
    // while the second is the double-precision result with wider limits.
    const std::vector<unsigned short> modelled = readRaw<unsigned short>(folder / (stem + ".expected"));
    const std::vector<unsigned short> exact = readRaw<unsigned short>(folder / (stem + ".float"));
    // The loop below indexes all three vectors by the size of got, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(got.size(), modelled.size()) << r.name();
    int worstModelled = 0, worstExact = 0;
    // Only the largest difference is kept, so a bad run gives one message instead of one per
    // sample.
    for (size_t k = 0; k < got.size(); ++k) {
      worstModelled = std::max(worstModelled, std::abs(int(got[k]) - int(modelled[k])));
      worstExact = std::max(worstExact, std::abs(int(got[k]) - int(exact[k])));
    }
    EXPECT_LE(worstModelled, 1) << r.name() << (ramp ? " ramp" : " random");
    // Against double precision. On a ramp the vector sets' 14-bit taps and
    // halved samples cost up to 2 codes (3 through the SSE 8:8 filter's
    // half-scale plane), the reference arithmetic's 13-bit taps, rounded so
    // that every row keeps its unit gain, up to 2. On full-range noise every
    // tap's rounding meets samples up to 65535 apart: up to 12 codes for the
    // 13-bit taps, 13 for the 14-bit taps with the mapping's remainder on the
    // largest tap.
    const bool halfScale = r.library == LibManager::LibSSE && r.cycle == kFilter88;
    EXPECT_LE(worstExact, ramp ? (halfScale ? 3 : 2) : (r.library == LibManager::LibPureC ? 12 : 13))
        << r.name() << (ramp ? " ramp" : " random");
  }
}

// A flat plane stays flat: every kernel row has unit gain in its fixed-point
// taps. The vector sets halve their samples, so an odd value loses its lowest
// bit; the reference arithmetic keeps it.
TEST(FilteredDownsample, FlatPlanesKeepTheirValueInEverySet) {
  struct Case {
    uint32_t library;
    int cycle, taps;
  };
  const Case cases[] = {{0, 4, 16}, {0, 4, 24}, {0, 8, 24}, {0, 81, 24}, {1, 4, 24}, {3, 8, 24}, {3, 81, 24}};
  // Two of the values are odd. A vector set turns 60001 into 60000 and 3 into 2, while 40000
  // passes unchanged.
  for (const unsigned short value : {60001, 40000, 3}) {
    for (const Case& c : cases) {
      Reduction r(c.library, c.cycle, c.taps);
      // Only the view is filled and the frame keeps its canaries, so a tap that reads outside the
      // view pulls the result away from the flat value.
      r.in->view.fill(value);
      const LibraryReset set(c.library);
      const Tobel::DownsampleFilter filter = lowPass(c.taps, c.cycle == 4 ? 0.75 : 0.375, 0.25, -0.3);
      const ErrorValue e = run(c.cycle, r.out->view, r.in->view, filter);
      ASSERT_FALSE(e.isError) << r.name() << ": " << e.message;
      const unsigned short kept = c.library == LibManager::LibPureC ? value : (value & ~1);
      const std::vector<unsigned short> block =
          r.out->block(std::min(r.written.first, 37), std::min(r.written.second, r.out->view.m_aoi.dy));
      EXPECT_EQ(block, std::vector<unsigned short>(block.size(), kept)) << r.name() << " value " << value;
    }
  }
}

Tobel::DownsampleFilter filterOf(int taps) { return lowPass(taps, 0.75, 0.25, -0.3); }

Plane canaryPlane(int32_t lines, int32_t columns) {
  Plane p = makeMatrix<unsigned short>(lines, columns);
  p.fill(kCanary);
  return p;
}

// Looks only at the samples of the plane it is given, so padding is covered only if the parent is
// passed, not the view.
bool allCanary(const Plane& p) {
  for (unsigned short v : Fixtures::elements(p))
    if (v != kCanary) return false;
  return true;
}

// The cast wraps on wide planes: at x = 999, y = 2 the sum 100914 becomes 35378. Tests therefore
// compare with samples of the plane, not with the formula.
Plane rampPlane(int32_t lines, int32_t columns) {
  Plane p = makeMatrix<unsigned short>(lines, columns);
  for (int32_t y = 0; y < lines; ++y)
    for (int32_t x = 0; x < columns; ++x) p.line(y)[x] = static_cast<unsigned short>(1000 + 100 * x + 7 * y);
  return p;
}

// Each row is one call that must fail, with the exact message, the number of its error kind and an
// untouched output.
TEST(FilteredDownsample, RefusalsReturnTheirKindAndTextAndWriteNothing) {
  struct Refusal {
    uint32_t library;
    int cycle, taps;
    // A negative outColumns stands for the same width in 40-sample lines instead of 48.
    int32_t outLines, outColumns, inLines, inColumns;
    const char* text;
    // The number goes with the kind named in the text: 2 for DataErr, 4 for ParamErr, 6 for
    // InternErr, and 0 when the text names none.
    int code;
  };
  const double nan = std::nan("");
  // Outputs are views of the first columns of 48-pixel lines (padding for
  // 11 more), or of 40-pixel lines where the padding is to be too narrow.
  const std::vector<Refusal> refusals = {
      {0, 4, 20, 21, 36, 60, 80, "Failed: <ParamErr>  unsupported filter length 20 (only 16 and 24 are implemented)", 4},
      {0, 3, 24, 21, 36, 60, 80,
       "Failed: <DataErr>  unsupported downsample cycle 3:3, only 4:3 and 8:3 are implemented", 2},
      {0, 4, 0, 21, 36, 60, 80, "Failed: <ParamErr>  unsupported filter length 0 (only 16 and 24 are implemented)", 4},
      {0, 4, 16, 21, 36, 40, 60, "Failed: <DataErr>  4:3 downsample failed", 2},
      {3, 8, 16, 24, 37, 60, 120, "Failed: <DataErr>  failed to get input size for filter size 16", 2},
      {3, 4, 24, 23, 37, 56, 78,
       "Failed: <DataErr>  SIMD unit needs extra dummy lines in the output data (out image = 37x23, required=42x24", 2},
      {3, 4, 24, 24, -37, 56, 78,
       "Failed: <DataErr>  SIMD unit needs extra pad bytes in the output data  (out image = 37x24, required=42x24", 2},
      {3, 4, 24, 24, 37, 53, 78,
       "Failed: <DataErr>  SIMD unit needs extra dummy lines in the input data (in image = 78x53, required=128x56", 2},
      {1, 4, 24, 24, 37, 56, 78,
       "Failed: <DataErr>  SIMD unit need extra pad bytes in the input data (in image=78x56, required=96x56", 2},
      {1, kFilter88, 24, 23, 37, 56, 56,
       "Failed: <DataErr>  SIMD unit needs extra dummy lines in the output data (out image = 37x23, required=40x24)", 2},
      {0, kFilter88, 24, 24, 40, 56, 56, "Filter_8_8() not yet implemented for LibPureC", 0},
      // The vector sets filter 8:8 with 24 taps only.
      {3, kFilter88, 16, 24, 40, 56, 56,
       "Failed: <InternErr>  Filter_8_8(): the kernel library filters 8:8 with 24 taps only, not 16", 6},
  };
  for (const Refusal& r : refusals) {
    const LibraryReset set(r.library);
    // The kernel set in the row with -37 columns needs 42, so lines of 40 are too short, while
    // lines of 48 leave enough padding.
    const Plane parent = canaryPlane(r.outLines, r.outColumns < 0 ? 40 : 48);
    Plane out = parent.view(0, r.outLines, 0, std::abs(r.outColumns));
    const Plane in = rampPlane(r.inLines, r.inColumns);
    TestSupport::LogCapture log;
    const ErrorValue e = run(r.cycle, out, in, filterOf(r.taps));
    EXPECT_TRUE(e.isError) << r.text;
    EXPECT_EQ(e.message, r.text);
    EXPECT_EQ(e.code, r.code) << r.text;
    // The parent is checked rather than the view, so writes into the padding are caught as well.
    EXPECT_TRUE(allCanary(parent)) << r.text;
  }
  // Kernel rows that sum to 0 or to no number cannot be normalised.
  for (const double tap : {0.0, nan}) {
    // 16 taps is an accepted length, so the call gets past the length check and reaches the
    // normalising step.
    Tobel::DownsampleFilter filter = filterOf(16);
    filter.taps.fill(tap);
    Plane out = canaryPlane(21, 36);
    // The library is LibPureC here, as the last guard of the loop above has reset it.
    const ErrorValue e = Tobel::downsample_4_3(out, rampPlane(60, 80), filter);
    EXPECT_EQ(e.code, ParamErr);
    // rfind with position 0 tests for a prefix, so whatever follows the colon of the call line is
    // left open. Comparing NaN with 0.0 is false, which selects the text "nan".
    EXPECT_EQ(e.message.rfind(std::string("Failed: <ParamErr>  horizontal kernel row 0 sums to ") +
                                  (tap == 0.0 ? "0" : "nan") + " and cannot be normalised\n  (called by "
                                  "VendiMatrixIP_downsample:",
                              0),
              0u)
        << e.message;
    EXPECT_TRUE(allCanary(out));
  }
}

TEST(FilteredDownsample, NearestNeighbourKeepsTheCornersAndRefusesToGrow) {
  const Plane in = rampPlane(5, 5);
  struct Case {
    int32_t lines, columns;
    // These are the source lines and columns expected for each output position. Four columns out
    // of five lie at 0, 1.33, 2.67 and 4 and take 0, 1, 2 and 4, so positions are cut off, not
    // rounded.
    std::vector<int> rows, cols;
  };
  // A single output line or column takes the first one.
  const std::vector<Case> cases = {{3, 3, {0, 2, 4}, {0, 2, 4}},
                                   {5, 5, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
                                   {1, 4, {0}, {0, 1, 2, 4}},
                                   {2, 1, {0, 4}, {0}}};
  for (const Case& c : cases) {
    Plane out = canaryPlane(c.lines, c.columns);
    ASSERT_FALSE(Tobel::downsample_NN(out, in).isError);
    for (int32_t y = 0; y < c.lines; ++y)
      for (int32_t x = 0; x < c.columns; ++x)
        EXPECT_EQ(out.line(y)[x], in.line(c.rows[size_t(y)])[c.cols[size_t(x)]]) << c.lines << "x" << c.columns;
  }
  // Seven columns out of 1000 are 166.5 apart, and the last must still land on column 999.
  const Plane wide = rampPlane(3, 1000);
  Plane seven = canaryPlane(3, 7);
  ASSERT_FALSE(Tobel::downsample_NN(seven, wide).isError);
  EXPECT_EQ(seven.line(2)[6], wide.line(2)[999]);
  // Fewer lines but more columns than the input: one axis that grows is enough for a refusal.
  Plane larger = canaryPlane(4, 6);
  const ErrorValue e = Tobel::downsample_NN(larger, in);
  EXPECT_EQ(e.message,
            "Failed: <DataErr>  can't downsample since output image size [4][6] is larger than input image size [5][5]");
  EXPECT_TRUE(allCanary(larger));
}

// Writes through the image are later read back from planes, so the image has to refer to their
// samples and the vector should outlive it.
Tobel::img<unsigned short> imageOf(std::vector<Plane>& planes) {
  std::vector<const Plane*> p;
  for (const Plane& m : planes) p.push_back(&m);
  return Tobel::img<unsigned short>(p.data(), int32_t(p.size()));
}

TEST(FilteredDownsample, ThreeColourFormsRunPlaneByPlaneAndStopAtTheFirstFailure) {
  // The filters differ in length, cutoff or shift. The three inputs are equal ramps, so the filter
  // alone tells one plane's result from another's.
  const Tobel::DownsampleFilter filters[3] = {filterOf(24), lowPass(24, 0.6, 0.0, 0.0), filterOf(16)};
  std::vector<Plane> inPlanes = {rampPlane(60, 80), rampPlane(60, 80), rampPlane(60, 80)};
  std::vector<Plane> twoPlanes = {canaryPlane(21, 36), canaryPlane(21, 36)};
  Tobel::img<unsigned short> two = imageOf(twoPlanes);
  const Tobel::img<unsigned short> in = imageOf(inPlanes);
  // The five calls run while this list is built. All are given the same two-plane output, which is
  // checked once after the loop.
  const std::vector<std::pair<ErrorValue, const char*>> missing = {
      {Tobel::FilterRGB_8_8(two, in, filters), "FilterRGB_8_8() need images with at least 3 color channels"},
      {Tobel::downsampleRGB_4_3(two, in, filters), "downsampleRGB_4_3 needs images with at least 3 color channels"},
      {Tobel::downsampleRGB_8_3(two, in, filters), "downsampleRGB_8_3() need images with at least 3 color channels"},
      {Tobel::downsampleRGB_NN(two, in), "downsampleRGB_NN needs images with a least 3 color channels"},
      {Tobel::downsampleRGB_Proxy(two, in, filters), "downsampleRGB_Proxy needs images with at least 3 color channels"},
  };
  for (const auto& [e, text] : missing) {
    EXPECT_TRUE(e.isError);
    EXPECT_EQ(e.message, text);
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(allCanary(twoPlanes[0]) && allCanary(twoPlanes[1]));

  // Each plane with its own filter, as the single-plane reduction gives it.
  std::vector<Plane> outPlanes = {canaryPlane(21, 36), canaryPlane(21, 36), canaryPlane(21, 36)};
  Tobel::img<unsigned short> out = imageOf(outPlanes);
  TestSupport::LogCapture log;
  ASSERT_FALSE(Tobel::downsampleRGB_4_3(out, in, filters).isError);
  // One timing line covers all three planes, and it appears without raising the debug level.
  EXPECT_EQ(log.count("DOWNSAMPLE BENCH: downsampleRGB_4_3() : "), 1);
  // Running each plane alone with filters[c] shows that no channel received another one's filter.
  for (int c = 0; c < 3; ++c) {
    Plane single = canaryPlane(21, 36);
    ASSERT_FALSE(Tobel::downsample_4_3(single, inPlanes[size_t(c)], filters[c]).isError);
    EXPECT_EQ(Fixtures::elements(single), Fixtures::elements(outPlanes[size_t(c)])) << c;
  }
  // The RGB image form gives the same planes.
  Tobel::VendiRGBImg<unsigned short> rgbOut(21, 36, Tobel::Alignment()), rgbIn;
  // The image refers to the existing planes as its red, green and blue input.
  rgbIn.map(inPlanes[0], inPlanes[1], inPlanes[2]);
  ASSERT_FALSE(Tobel::downsampleRGB_4_3(rgbOut, rgbIn, filters).isError);
  EXPECT_EQ(Fixtures::elements(rgbOut.B), Fixtures::elements(outPlanes[2]));

  // A green filter of 20 taps: red is reduced, blue untouched, and the
  // message carries the plane wrapper's and the image form's call lines.
  std::vector<Plane> failing = {canaryPlane(21, 36), canaryPlane(21, 36), canaryPlane(21, 36)};
  Tobel::img<unsigned short> failingOut = imageOf(failing);
  const Tobel::DownsampleFilter badGreen[3] = {filterOf(24), filterOf(20), filterOf(24)};
  const ErrorValue e = Tobel::downsampleRGB_4_3(failingOut, in, badGreen);
  EXPECT_EQ(e.code, ParamErr);
  EXPECT_EQ(e.message.find("Failed: <ParamErr>  unsupported filter length 20 (only 16 and 24 are implemented)\n"
                           "  (called by VendiMatrixIP_downsample:"),
            0u);
  // Counts the call lines by searching on from one character past the last match.
  size_t lines = 0;
  for (size_t at = e.message.find("(called by"); at != std::string::npos; at = e.message.find("(called by", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << e.message;
  // Planes reduced before the failure keep their new samples, as nothing is rolled back.
  EXPECT_FALSE(allCanary(failing[0]));
  EXPECT_TRUE(allCanary(failing[1]) && allCanary(failing[2]));

  // The 8:3 kernels need the line length that pixels and padding give.
  std::vector<Plane> skewed = {rampPlane(60, 80), rampPlane(60, 80), rampPlane(60, 80)};
  Tobel::img<unsigned short> skewedIn = imageOf(skewed);
  // Only the view's offset changes, not the samples. The length the check derives grows by 2 while
  // m_aoi_memlinelen stays, which gives the two numbers in the message.
  skewedIn[0].m_aoi_offs += 2;
  const ErrorValue pitch = Tobel::downsampleRGB_8_3(out, skewedIn, filters);
  EXPECT_EQ(pitch.message, "downsampleRGB_8_3() input pitch not consistent : " +
                               std::to_string(skewedIn[0].m_aoi_memlinelen) + " != " +
                               std::to_string(skewedIn[0].m_aoi_memlinelen + 2));
}

TEST(FilteredDownsample, TimingLinesFollowTheLibraryDebugLevel) {
  // The debug level is global like the library, so it is put back to 0 even when an ASSERT ends
  // the test early.
  struct DebugReset {
    ~DebugReset() { LibManager::setDebugLevel(0); }
  } reset;
  const Plane in = rampPlane(60, 80);
  for (const int32_t level : {0, 1}) {
    LibManager::setDebugLevel(level);
    Plane out = canaryPlane(21, 36);
    TestSupport::LogCapture log;
    ASSERT_FALSE(Tobel::downsample_4_3(out, in, filterOf(24)).isError);
    // The level doubles as the expected count, none at 0 and one line at 1. A further level in the
    // list would need its own number here.
    EXPECT_EQ(log.count("BENCH: Tobel::downsample_N_3() : downsampling itself "), level);
  }
  // The vector sets' kernels print their arguments at that level too.
  const LibraryReset set(LibManager::LibAltivec);
  LibManager::setDebugLevel(1);
  // 24 lines of 40 columns is the output size that the refusal table names for the 8:8 filter of
  // library 1.
  Plane out = canaryPlane(24, 40);
  TestSupport::LogCapture log;
  testing::internal::CaptureStdout();
  const ErrorValue e = Tobel::Filter_8_8(out, rampPlane(56, 56), filterOf(24));
  // The capture is read before the ASSERT below, so it is closed even if the call failed. The
  // kernel's arguments go to stdout, while the timing line goes to the log.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Filter0808_24:"), std::string::npos);
  ASSERT_FALSE(e.isError) << e.message;
  EXPECT_EQ(log.count("Tobel::Filter_8_8()="), 1);
}

}  // namespace
