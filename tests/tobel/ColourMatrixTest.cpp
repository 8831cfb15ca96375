// Colour matrices with shading or offsets on three 16-bit planes, and 16-bit
// lookup tables, compared with numpy.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MatrixFixtures.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "tobel/kernels/ColourMatrix.h"
#include "tobel/kernels/Lut16.h"
#include "tobel/kernels/SseColourMatrix.h"
#include "tobel/matrix.h"
#include "tobel/vec.h"

using Fixtures::elements;
using Fixtures::makeMatrix;
using Fixtures::readRaw;
using Fixtures::writeRaw;
using KernelFixtures::PlaneSet;

namespace {

const double kMatrix[9] = {1.2, -0.15, -0.05, -0.1, 1.3, -0.2, 0.02, -0.4, 1.38};
// Offsets are added in output codes after the matrix. Fractions and a negative value bring
// rounding and the lower clip into play.
const double kOffsets[3] = {512.25, -300.5, 77.0};
// With this matrix a result shows the shading gain or the offset alone.
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Shading then matrix, over the whole blocks of the three plane sets.
int32_t shade(const PlaneSet& in, const PlaneSet* shd, PlaneSet& out, size_t validX, size_t validY,
              const double* m = kMatrix) {
  // These stay null when no shading set is passed, and the kernel then applies no gain.
  const uint16_t* s[3] = {nullptr, nullptr, nullptr};
  // Without buffers the shading block describes a pitch and size that pass.
  size_t shdPitch = (2 * validX + 15) / 16 * 16, shdMaxX = validX, shdMaxY = validY;
  // The last line counts only its samples, not its padding. For 37 x 17 the pitch is (74 + 15) /
  // 16 * 16 = 80 and the size 74 + 80 * 16 = 1354 bytes. validY has to be at least 1, because
  // validY - 1 is unsigned.
  size_t shdSize = 2 * validX + shdPitch * (validY - 1);
  // A real shading set brings its own pitch, size and limits, which the kernel checks against
  // validX and validY.
  if (shd) {
    for (int p = 0; p < 3; ++p) s[p] = shd->plane(p);
    shdSize = shd->size();
    shdPitch = shd->pitch;
    shdMaxX = shd->maxX;
    shdMaxY = shd->maxY;
  }
  // The argument order is input, shading, output. LibPureC_MatShade takes its outputs first, so
  // the two calls can't be swapped by pattern.
  return LibAltivec_Mat33Shade(in.plane(0), in.plane(1), in.plane(2), in.size(), in.pitch, in.maxX, in.maxY, s[0],
                               s[1], s[2], shdSize, shdPitch, shdMaxX, shdMaxY, out.plane(0), out.plane(1),
                               out.plane(2), out.size(), out.pitch, out.maxX, out.maxY, validX, validY, m, 0, 0);
}

// Runs the offset kernel on the same plane layout. It has no shading block, so its refusals are a
// subset of those of the shading kernel.
int32_t offs(const PlaneSet& in, PlaneSet& out, size_t validX, size_t validY, const double* m = kMatrix,
             const double* o = kOffsets) {
  return LibAltivec_MatOffs(in.plane(0), in.plane(1), in.plane(2), in.size(), in.pitch, in.maxX, in.maxY,
                            out.plane(0), out.plane(1), out.plane(2), out.size(), out.pitch, out.maxX, out.maxY,
                            validX, validY, m, o, 0, 0);
}

// The validX x validY block of every plane of expected (lines of pitch samples).
std::vector<uint16_t> block(const std::vector<uint16_t>& all, size_t lines, size_t pitchSamples, size_t validX,
                            size_t validY) {
  // The result holds validX * validY samples for each of the three planes with no padding between
  // rows, so two buffers compare equal whatever lies in their padding.
  std::vector<uint16_t> out;
  // lines is the allocated height, not validY, since planes follow each other at full height. With
  // 19 lines of 56 samples, plane 1 starts at sample 1064.
  for (size_t p = 0; p < 3; ++p)
    for (size_t y = 0; y < validY; ++y)
      for (size_t x = 0; x < validX; ++x) out.push_back(all[(p * lines + y) * pitchSamples + x]);
  return out;
}

// A PlaneSet counts its pitch in bytes, so it is halved here to get samples.
std::vector<uint16_t> block(const PlaneSet& set, size_t validX, size_t validY) {
  return block(set.samples(), set.maxY, set.pitch / 2, validX, validY);
}

// Inputs and parameters go to raw files, the oracle turns them into one expected file per kernel,
// and then each kernel runs on the same planes into the same output set.
TEST(ColourMatrix, BufferKernelsAndDoubleFrontEndAgreeWithNumpy) {
  // 37 samples are 74 bytes, four 16-byte units and 10 bytes more, so each row ends inside a unit.
  // The pitch of 112 bytes is 56 samples, and 19 lines leave two below the block where a stray
  // write would show.
  constexpr size_t kMaxX = 45, kMaxY = 19, kPitch = 112, kValidX = 37, kValidY = 17;
  // The engine gives the same sequence for a given seed, so a failing run can be repeated.
  std::mt19937_64 random(213);
  PlaneSet in(kMaxX, kMaxY, kPitch), shd(kMaxX, kMaxY, kPitch);
  in.fill(random);
  shd.fill(random);
  const TestSupport::TemporaryFolder temporary("lumora-colour-matrix");
  const std::filesystem::path folder = temporary.path();
  writeRaw(folder / "in.u16", in.samples());
  writeRaw(folder / "shd.u16", shd.samples());
  writeRaw(folder / "matrix.f64", std::vector<double>(kMatrix, kMatrix + 9));
  writeRaw(folder / "offsets.f64", std::vector<double>(kOffsets, kOffsets + 3));
  // The shape is lines and samples per line (19 and 56), not bytes, because the plane files hold
  // 16-bit samples.
  writeRaw(folder / "shape.i64", std::vector<int64_t>{kMaxY, kPitch / 2});
  // The expected files read below come from this run, so the test stops here if it fails.
  ASSERT_TRUE(KernelFixtures::runKernelOracle("colour_matrix", folder));

  PlaneSet out(kMaxX, kMaxY, kPitch);
  // A refusal leaves the output unwritten, so comparing samples only makes sense after code 0.
  ASSERT_EQ(shade(in, &shd, out, kValidX, kValidY), 0);
  // The expected file covers the full padded planes, so both sides are cut to the valid block.
  EXPECT_EQ(block(out, kValidX, kValidY), block(readRaw<uint16_t>(folder / "shade.expected"), kMaxY, kPitch / 2,
                                               kValidX, kValidY));
  // This relies on a new PlaneSet already holding the canaries that the later sections put back
  // with fillCanary().
  EXPECT_TRUE(out.untouchedOutside(kValidX, kValidY));

  // Without the refill, samples left by the previous kernel could pass for this one's output and
  // hide a row it skipped.
  out.fillCanary();
  ASSERT_EQ(offs(in, out, kValidX, kValidY), 0);
  EXPECT_EQ(block(out, kValidX, kValidY), block(readRaw<uint16_t>(folder / "offs.expected"), kMaxY, kPitch / 2,
                                               kValidX, kValidY));
  EXPECT_TRUE(out.untouchedOutside(kValidX, kValidY));

  // The SSE members, checked with an output view that starts and ends inside
  // 16-byte units: only ValidX samples of a row may change.
  out.fillCanary();
  // This set has its own expected files, so its results are not required to equal those of the
  // LibAltivec kernels bit for bit.
  ASSERT_EQ(LibSSE_MatShade(in.plane(0), in.plane(1), in.plane(2), in.size(), kPitch, kMaxX, kMaxY, shd.plane(0),
                            shd.plane(1), shd.plane(2), shd.size(), kPitch, kMaxX, kMaxY, out.plane(0), out.plane(1),
                            out.plane(2), out.size(), kPitch, kMaxX, kMaxY, kValidX, kValidY, kMatrix, 0, 0),
            0);
  EXPECT_EQ(block(out, kValidX, kValidY), block(readRaw<uint16_t>(folder / "sse_shade.expected"), kMaxY,
                                               kPitch / 2, kValidX, kValidY));
  EXPECT_TRUE(out.untouchedOutside(kValidX, kValidY));
  out.fillCanary();
  ASSERT_EQ(LibSEE_MatOffs(in.plane(0), in.plane(1), in.plane(2), in.size(), kPitch, kMaxX, kMaxY, out.plane(0),
                           out.plane(1), out.plane(2), out.size(), kPitch, kMaxX, kMaxY, kValidX, kValidY, kMatrix,
                           kOffsets, 0, 0),
            0);
  EXPECT_EQ(block(out, kValidX, kValidY), block(readRaw<uint16_t>(folder / "sse_offs.expected"), kMaxY, kPitch / 2,
                                               kValidX, kValidY));
  EXPECT_TRUE(out.untouchedOutside(kValidX, kValidY));

  // The matrix front-end works on whole matrices in double precision.
  const std::vector<uint16_t> inAll = in.samples(), shdAll = shd.samples();
  // The padding samples become ordinary columns here, 56 in all, since this front-end takes no
  // valid block.
  const int32_t columns = kPitch / 2;
  const size_t planeSamples = kMaxY * static_cast<size_t>(columns);
  // Copies plane p out of the joined samples. With 1064 samples a plane, p = 2 takes samples 2128
  // up to 3192.
  auto planeOf = [&](const std::vector<uint16_t>& all, int p) {
    return makeMatrix<unsigned short>(kMaxY, columns,
                                      std::vector<unsigned short>(all.begin() + static_cast<long>(p * planeSamples),
                                                                  all.begin() + static_cast<long>((p + 1) * planeSamples)));
  };
  // The order matters for the call below: 0 to 2 are inputs, 3 to 5 shading, 6 to 8 outputs.
  std::vector<Tobel::matrix<unsigned short>> planes;
  for (int p = 0; p < 3; ++p) planes.push_back(planeOf(inAll, p));
  for (int p = 0; p < 3; ++p) planes.push_back(planeOf(shdAll, p));
  for (int p = 0; p < 3; ++p) planes.push_back(makeMatrix<unsigned short>(kMaxY, columns));
  // The outputs come first in this signature, then the inputs, then the shading planes.
  ASSERT_EQ(LibPureC_MatShade(planes[6], planes[7], planes[8], planes[0], planes[1], planes[2], planes[3], planes[4],
                              planes[5], kMatrix),
            0);
  // The three outputs are joined in plane order to match the layout of the expected file. All 3192
  // samples count, so there is no cut to a block and no canary check.
  std::vector<uint16_t> pure;
  for (int p = 6; p < 9; ++p) {
    const std::vector<unsigned short> e = elements(planes[static_cast<size_t>(p)]);
    pure.insert(pure.end(), e.begin(), e.end());
  }
  EXPECT_EQ(pure, readRaw<uint16_t>(folder / "pure.expected"));
}

TEST(ColourMatrix, ShadingGainsAndClipping) {
  // Eight samples fill the 16-byte pitch exactly, so one row is one aligned unit without padding.
  PlaneSet in(8, 1, 16), shd(8, 1, 16), out(8, 1, 16);
  // Odd values give halves under a gain of 0.5, and the large ones reach the upper clip under a
  // gain near 2.
  const uint16_t inputs[8] = {0, 1, 3, 1000, 30001, 40000, 60000, 65535};
  for (int p = 0; p < 3; ++p)
    for (size_t x = 0; x < 8; ++x) in.at(p, 0, x) = inputs[x];
  struct Case {
    // A stored gain of 32768 means 1, so 16384 halves and 65535 falls just short of doubling.
    // Halves round up: 30001 * 0.5 = 15000.5 gives 15001. With 65535, 30001 becomes 60001.08 and
    // gives 60001, while 40000 would reach about 79999 and clips.
    uint16_t gain;
    std::vector<uint16_t> expected;
  };
  const std::vector<Case> cases = {
      {32768, {0, 1, 3, 1000, 30001, 40000, 60000, 65535}},
      {16384, {0, 1, 2, 500, 15001, 20000, 30000, 65535 / 2 + 1}},
      {65535, {0, 2, 6, 2000, 60001, 65535, 65535, 65535}},
  };
  for (const Case& c : cases) {
    for (int p = 0; p < 3; ++p)
      for (size_t x = 0; x < 8; ++x) shd.at(p, 0, x) = c.gain;
    ASSERT_EQ(shade(in, &shd, out, 8, 1, kIdentity), 0);
    for (int p = 0; p < 3; ++p)
      for (size_t x = 0; x < 8; ++x) EXPECT_EQ(out.at(p, 0, x), c.expected[x]) << c.gain << " at " << x;
  }
  // Without shading buffers no gain applies; a gain of 1.2 clips, negative terms give 0.
  const double m[9] = {1.2, 0, 0, 0, 1, 0, 0, -2, 1};
  // The rows of m act on the unshaded inputs. At x = 6 the first plane gets 60000 * 1.2 = 72000,
  // clipped to 65535; at x = 3 the third gets 1000 - 2 * 1000 = -1000, clipped to 0.
  ASSERT_EQ(shade(in, nullptr, out, 8, 1, m), 0);
  EXPECT_EQ(out.at(0, 0, 6), 65535);
  EXPECT_EQ(out.at(0, 0, 3), 1200);
  EXPECT_EQ(out.at(1, 0, 4), 30001);
  EXPECT_EQ(out.at(2, 0, 3), 0);

  // Both clips are met again through the offsets: 65535 + 100 stays at 65535 and 1 - 100 becomes
  // 0, while 1000 - 100 gives 900.
  const double offsets[3] = {100, 0, -100};
  ASSERT_EQ(offs(in, out, 8, 1, kIdentity, offsets), 0);
  EXPECT_EQ(out.at(0, 0, 0), 100);
  EXPECT_EQ(out.at(0, 0, 7), 65535);
  EXPECT_EQ(out.at(2, 0, 1), 0);
  EXPECT_EQ(out.at(2, 0, 3), 900);
}

// Each table row spoils an otherwise accepted set of arguments and is run through the shading
// kernels of both sets and, where the check applies, through the offset kernels.
TEST(ColourMatrix, BufferKernelsRefuseBadArgumentsWithoutWriting) {
  // 16 samples fill the 32-byte pitch, so a buffer needs 2 * 16 + 32 * 3 = 128 bytes and one byte
  // less has to be refused.
  constexpr size_t kX = 16, kY = 4, kPitch = 32;
  PlaneSet in(kX, kY, kPitch), shd(kX, kY, kPitch), out(kX, kY, kPitch);
  struct Refusal {
    const char* what;
    int code;
    int offsCode;  // the code of the offset kernel, 0 where it makes no such check
    // Changes the arguments: pointers may be moved by a sample, numbers changed.
    size_t inShift, outShift, shdShift, inPitch, outPitch, shdPitch, inSize, outSize, shdSize, validX, validY, shdMaxX;
    // This is the full text of LibAltivec_Mat33Shade, spacing and newline included. The texts of
    // the SSE members are derived from it.
    std::string line;
  };
  const size_t inSize = in.size(), outSize = out.size(), shdSize = shd.size();
  // The first row breaks two rules at once and expects only the alignment message, which pins down
  // that alignment is checked before ValidX. A pitch of 16 is aligned but below 2 * 16, so it
  // reaches the later check. The size in pixels is 16 + 32 * 3 = 112, below the 128 bytes needed.
  const std::vector<Refusal> refusals = {
      {"InBuffR misaligned and ValidX too large", -1, -1, 1, 0, 0, kPitch, kPitch, kPitch, inSize, outSize, shdSize, 99, kY, kX, "LibAltivec_Mat33Shade:  InBuffR not aligned to 16 bytes\n"},
      {"OutBuffR misaligned", -4, -4, 0, 1, 0, kPitch, kPitch, kPitch, inSize, outSize, shdSize, kX, kY, kX, "LibAltivec_Mat33Shade: OutBuffR not aligned to 16 bytes\n"},
      {"ShdBuffR misaligned", -7, 0, 0, 0, 1, kPitch, kPitch, kPitch, inSize, outSize, shdSize, kX, kY, kX, "LibAltivec_Mat33Shade: ShdBuffR not aligned to 16 bytes\n"},
      {"InPitch unaligned", -10, -10, 0, 0, 0, kPitch + 2, kPitch, kPitch, inSize, outSize, shdSize, kX, kY, kX, "LibAltivec_Mat33Shade:  InPitch not aligned to 16 bytes\n"},
      {"ShdPitch unaligned", -12, 0, 0, 0, 0, kPitch, kPitch, kPitch + 8, inSize, outSize, shdSize, kX, kY, kX, "LibAltivec_Mat33Shade: ShdPitch not aligned to 16 bytes\n"},
      {"ValidX beyond ShdMaxX", -15, 0, 0, 0, 0, kPitch, kPitch, kPitch, inSize, outSize, shdSize, kX, kY, kX - 1, "LibAltivec_Mat33Shade: ValidX > ShdMaxX\n"},
      {"ValidY beyond InMaxY", -16, -16, 0, 0, 0, kPitch, kPitch, kPitch, inSize, outSize, shdSize, kX, kY + 1, kX, "LibAltivec_Mat33Shade: ValidY >  InMaxY\n"},
      {"InPitch below 2 x ValidX", -19, -19, 0, 0, 0, 16, kPitch, kPitch, inSize, outSize, shdSize, kX, kY, kX, "LibAltivec_Mat33Shade:  InPitch < ValidX*2\n"},
      // Sizes count bytes: a buffer of MaxX + pitch x (MaxY - 1) bytes is too short.
      {"InSize short by one", -22, -22, 0, 0, 0, kPitch, kPitch, kPitch, inSize - 1, outSize, shdSize, kX, kY, kX, "LibAltivec_Mat33Shade:  InSize invalid\n"},
      {"OutSize in pixels", -23, -23, 0, 0, 0, kPitch, kPitch, kPitch, inSize, kX + kPitch * (kY - 1), shdSize, kX, kY, kX, "LibAltivec_Mat33Shade: OutSize invalid\n"},
      {"ShdSize short", -24, 0, 0, 0, 0, kPitch, kPitch, kPitch, inSize, outSize, shdSize - 2, kX, kY, kX, "LibAltivec_Mat33Shade: ShdSize invalid\n"},
  };
  for (const Refusal& r : refusals) {
    out.fillCanary();
    // The shift counts bytes, as the pointer is moved as const char*. A shift of 1 gives an odd
    // address, which the kernel has to refuse before it reads through it.
    auto moved = [](const uint16_t* p, size_t shift) {
      return reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(p) + shift);
    };
    auto movedOut = [](uint16_t* p, size_t shift) {
      return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(p) + shift);
    };
    // GoogleTest allows one stdout capture at a time, so each capture is closed by
    // GetCapturedStdout() before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(LibAltivec_Mat33Shade(moved(in.plane(0), r.inShift), in.plane(1), in.plane(2), r.inSize, r.inPitch, kX,
                                    kY, moved(shd.plane(0), r.shdShift), shd.plane(1), shd.plane(2), r.shdSize,
                                    r.shdPitch, r.shdMaxX, kY, movedOut(out.plane(0), r.outShift), out.plane(1),
                                    out.plane(2), r.outSize, r.outPitch, kX, kY, r.validX, r.validY, kMatrix, 0, 0),
              r.code)
        << r.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), r.line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(LibSSE_MatShade(moved(in.plane(0), r.inShift), in.plane(1), in.plane(2), r.inSize, r.inPitch, kX, kY,
                              moved(shd.plane(0), r.shdShift), shd.plane(1), shd.plane(2), r.shdSize, r.shdPitch,
                              r.shdMaxX, kY, movedOut(out.plane(0), r.outShift), out.plane(1), out.plane(2),
                              r.outSize, r.outPitch, kX, kY, r.validX, r.validY, kMatrix, 0, 0),
              r.code)
        << r.what;
    // The text from the colon on is shared, so only the function name in front is replaced.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LibSSE_MatShade" + r.line.substr(r.line.find(':')));
    // A code of 0 marks a rule about shading, which the offset kernels have no arguments for.
    if (r.offsCode != 0) {
      testing::internal::CaptureStdout();
      EXPECT_EQ(LibSEE_MatOffs(moved(in.plane(0), r.inShift), in.plane(1), in.plane(2), r.inSize, r.inPitch, kX, kY,
                               movedOut(out.plane(0), r.outShift), out.plane(1), out.plane(2), r.outSize, r.outPitch,
                               kX, kY, r.validX, r.validY, kMatrix, kOffsets, 0, 0),
                r.offsCode)
          << r.what;
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "LibSEE_MatOffs" + r.line.substr(r.line.find(':')));
      // Only the code of this kernel is compared, not the text it prints.
      EXPECT_EQ(LibAltivec_MatOffs(moved(in.plane(0), r.inShift), in.plane(1), in.plane(2), r.inSize, r.inPitch, kX, kY,
                                   movedOut(out.plane(0), r.outShift), out.plane(1), out.plane(2), r.outSize,
                                   r.outPitch, kX, kY, r.validX, r.validY, kMatrix, kOffsets, 0, 0),
                r.offsCode)
          << r.what;
    }
    // An empty block makes every sample count as outside, so this covers the whole output after
    // all the calls.
    EXPECT_TRUE(out.untouchedOutside(0, 0)) << r.what;
  }
  // Null shading buffers pass their alignment checks, but their sizes are still checked.
  EXPECT_EQ(LibAltivec_Mat33Shade(in.plane(0), in.plane(1), in.plane(2), inSize, kPitch, kX, kY, nullptr, nullptr,
                                  nullptr, 0, kPitch, kX - 1, kY, out.plane(0), out.plane(1), out.plane(2), outSize,
                                  kPitch, kX, kY, kX, kY, kMatrix, 1, 0),
            -15);
}

TEST(ColourMatrix, DoubleFrontEndRefusesDifferentSizes) {
  auto plane = [] { return makeMatrix<unsigned short>(3, 5, std::vector<unsigned short>(15, 1000)); };
  Tobel::matrix<unsigned short> inR = plane(), inG = plane(), inB = plane(), sR = plane(), sG = plane(),
                                sB = plane(), oR = plane(), oG = plane();
  // The values differ from the 1000 of the other planes, and only the third output has the wrong
  // width.
  Tobel::matrix<unsigned short> narrow = makeMatrix<unsigned short>(3, 4, std::vector<unsigned short>(12, 7));
  TestSupport::LogCapture log;
  EXPECT_EQ(LibPureC_MatShade(oR, oG, narrow, inR, inG, inB, sR, sG, sB, kIdentity), -1);
  EXPECT_TRUE(log.contains("LibPureC_MatShade() failed: "));
  EXPECT_TRUE(log.contains("images differ in size"));
  // An output of the right size must stay as it was too, so the sizes have to be compared before
  // the first plane is written.
  EXPECT_EQ(elements(oR), std::vector<unsigned short>(15, 1000));
  EXPECT_EQ(elements(narrow), std::vector<unsigned short>(12, 7));
}

// Both table types run through SlowLut16 and are compared with numpy, then FastLut16 is checked
// for falling back to it, and last come the refusals.
TEST(Lut16, AppliesTablesAsNumpyTakeAndRefusesBadShapes) {
  std::mt19937_64 random(214);
  std::uniform_int_distribution<int> code(0, 65535);
  std::vector<unsigned short> source(23 * 31);
  for (auto& v : source) v = static_cast<unsigned short>(code(random));
  // Both ends of the table are forced into the source, as random codes need not hit them.
  source[0] = 0;
  source[1] = 65535;
  Tobel::vec<unsigned short> table(65536);
  Tobel::vec<float> floatTable(65536);
  // The tables are kept twice, since the kernels take Tobel::vec and writeRaw is given a
  // std::vector.
  std::vector<unsigned short> tableValues(65536);
  std::vector<float> floatValues(65536);
  // The counter is wider than 16 bits, since an unsigned short would wrap to 0 before reaching
  // 65536. The chained assignments keep both copies equal.
  for (int32_t i = 0; i < 65536; ++i) {
    table[i] = tableValues[static_cast<size_t>(i)] = static_cast<unsigned short>(code(random));
    // The values run from -100 to about 24148 with fractions, so a detour through integers would
    // show.
    floatTable[i] = floatValues[static_cast<size_t>(i)] = static_cast<float>(i) * 0.37f - 100.0f;
  }
  const TestSupport::TemporaryFolder temporary("lumora-lut16");
  const std::filesystem::path folder = temporary.path();
  writeRaw(folder / "src.u16", source);
  writeRaw(folder / "lut.u16", tableValues);
  writeRaw(folder / "lut.f32", floatValues);
  ASSERT_TRUE(KernelFixtures::runKernelOracle("lut", folder));

  // Source and destinations as AOI views inside larger matrices.
  const Tobel::matrix<unsigned short> src = makeMatrix<unsigned short>(23, 31, source);
  Tobel::matrix<unsigned short> big = makeMatrix<unsigned short>(27, 40, std::vector<unsigned short>(27 * 40, 0));
  // view() takes top, lines, left and columns. This leaves two lines above and below, five columns
  // to the left and four to the right.
  const Tobel::matrix<unsigned short> dst = big.view(2, 23, 5, 31);
  Tobel::matrix<float> bigFloat = makeMatrix<float>(25, 33);
  const Tobel::matrix<float> dstFloat = bigFloat.view(1, 23, 1, 31);
  ASSERT_EQ(SlowLut16(dst, src, table), 0);
  EXPECT_EQ(elements(dst), readRaw<unsigned short>(folder / "lut16.expected"));
  // These two samples lie directly above and directly left of the first sample of the view.
  EXPECT_EQ(big.line(1)[5], 0);
  EXPECT_EQ(big.line(2)[4], 0);
  ASSERT_EQ(SlowLut16(dstFloat, src, floatTable), 0);
  // Exact equality holds for floats here because entries are copied from the table without
  // arithmetic.
  EXPECT_EQ(elements(dstFloat), readRaw<float>(folder / "lutf.expected"));

  TestSupport::LogCapture log;
  Tobel::matrix<unsigned short> fast = makeMatrix<unsigned short>(23, 31);
  // The last argument selects which fallback message appears: 3 reports a library that is not
  // Altivec, 1 a missing compile-time macro. The results are the same either way.
  ASSERT_EQ(FastLut16(fast, src, table, 3), 0);
  EXPECT_EQ(elements(fast), elements(dst));
  EXPECT_EQ(log.count("FastLut16<U16>: Library is not Altivec, using SlowLut16."), 1);
  ASSERT_EQ(FastLut16(fast, src, table, 1), 0);
  EXPECT_EQ(log.count("FastLut16() __ATIVEC__ not defined: will use SlowLut16."), 1);
  ASSERT_EQ(FastLut16(dstFloat, src, floatTable), 0);
  EXPECT_EQ(log.count("FastLut16<U16> for float image : not implemented, using SlowLut16."), 1);

  Tobel::matrix<unsigned short> untouched = makeMatrix<unsigned short>(23, 31, std::vector<unsigned short>(23 * 31, 9));
  // A table of 4096 entries can't serve 16-bit codes, so its length is checked before any lookup.
  EXPECT_EQ(SlowLut16(untouched, src, Tobel::vec<unsigned short>(4096)), -1);
  EXPECT_TRUE(log.contains("SlowLut16() failed: "));
  EXPECT_TRUE(log.contains("Lut vector has wrong size=4096, must be 65536"));
  // One line less than the source is enough for a refusal. The message gives columns before lines,
  // 31x23 against 31x22.
  const Tobel::matrix<unsigned short> shorter = makeMatrix<unsigned short>(22, 31);
  EXPECT_EQ(SlowLut16(shorter, src, table), -1);
  EXPECT_TRUE(log.contains("images differ in size (src=31x23  dst=31x22)"));
  EXPECT_EQ(elements(untouched), std::vector<unsigned short>(23 * 31, 9));
}

}  // namespace
