// Inverse transforms, kernel selection, store kernels, converters and the
// 'v210' packer on hand-made samples.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <random>

#include "ProResTestSupport.h"
#include "prores/ProResDecoder.h"
#include "prores/ProResKernelSelection.h"
#include "prores/ProResRgb444Kernels.h"
#include "prores/ProResTransform.h"
#include "prores/ProResV216Converters.h"
#include "prores/ProResY416R4flKernels.h"
#include "prores/ProResYcbcr16Kernels.h"

using namespace ProResTest;

namespace {

std::vector<int16_t> flatWeights(int16_t weight) { return std::vector<int16_t>(64, weight); }

// The orthonormal 2-D inverse DCT, in double precision.
std::vector<double> referenceIdct(const int16_t* coefficients, const int16_t* weights) {
  std::vector<double> out(64, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      double sum = 0;
      for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
          // The constant term is scaled by the root of 1/8 and the others by 1/2, which makes the
          // transform orthonormal.
          const double cu = u == 0 ? std::sqrt(0.125) : 0.5;
          const double cv = v == 0 ? std::sqrt(0.125) : 0.5;
          // The routines halve the product of coefficient and weight, dropping its lowest bit.
          // Doing the same here and doubling afterwards keeps that loss out of the measured error:
          // 3 x 5 = 15 becomes 7, then 14.
          sum += cu * cv * 2 * ((coefficients[v * 8 + u] * weights[v * 8 + u]) >> 1) * std::cos((2 * x + 1) * u * M_PI / 16) *
                 std::cos((2 * y + 1) * v * M_PI / 16);
        }
      out[size_t(y * 8 + x)] = sum;
    }
  return out;
}

// 4:4:4 macroblock with the given luma and per-pair chroma.
void fill444(int16_t* block, int16_t luma, const int16_t (&cb)[4], const int16_t (&cr)[4]) {
  for (int i = 0; i < 4 * 64; ++i) block[i] = luma;
  for (int pair = 0; pair < 4; ++pair)
    for (int i = 0; i < 64; ++i) {
      block[(4 + 2 * pair) * 64 + i] = cb[pair];
      block[(5 + 2 * pair) * 64 + i] = cr[pair];
    }
}

}  // namespace

TEST(ProResTransform, DcExampleAndAgreementWithTheOrthonormalTransform) {
  alignas(16) int16_t coefficients[64] = {};
  alignas(16) int16_t samples[64];
  // 64 x 2 halved gives 64, which at precision 13 should be a flat 32.
  coefficients[0] = 64;
  const std::vector<int16_t> weights = flatWeights(2);
  proResSelectInverseTransform(0, 0)(coefficients, samples, 13, weights.data());
  // The exact answer is 32 throughout. The 33s in row 0 and the 31s in rows 3 and 4 come from the
  // routine's own rounding, and are pinned so that a change in the order of its steps shows.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(samples[x], 33);
  for (int y = 1; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int expected = (y == 3 || y == 4) && (x + y) % 2 ? 31 : 32;
      EXPECT_EQ(samples[y * 8 + x], expected) << x << "," << y;
    }

  // The seed is fixed, so a failure comes back on the next run.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> level(-60, 60);
  std::uniform_int_distribution<int> weight(2, 40);
  int worst = 0;
  for (int trial = 0; trial < 300; ++trial) {
    alignas(16) int16_t c[64];
    alignas(16) int16_t w[64];
    for (int i = 0; i < 64; ++i) {
      // Every third trial fills the whole block; the others fill only the first 20 coefficients
      // and so leave the lower rows empty.
      c[i] = int16_t(i < 20 || trial % 3 == 0 ? level(random) : 0);
      w[i] = int16_t(weight(random));
    }
    proResSelectInverseTransform(0, 0)(c, samples, 13, w);
    const std::vector<double> reference = referenceIdct(c, w);
    // At precision 13 the samples are twice the orthonormal values, hence the factor 2. The worst
    // error is kept over all trials and may reach 3 units.
    for (int i = 0; i < 64; ++i) worst = std::max(worst, int(std::lround(std::abs(samples[i] - reference[size_t(i)] * 2))));
  }
  EXPECT_LE(worst, 3);
}

TEST(ProResTransform, EveryReductionKeepsTheDcLevelAndSaturates) {
  // The two shifts never differ by more than one. These ten pairs have a routine, and other pairs
  // such as 0,2 give null, which a caller has to check for.
  const std::pair<int, int> shifts[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}};
  for (const auto& [h, v] : shifts) {
    const ProResInverseTransform transform = proResSelectInverseTransform(h, v);
    ASSERT_NE(transform, nullptr) << h << "," << v;
    // Each shift halves one side of the block. For 1,2 that is 4 x 2, so 8 samples, stored one
    // after another from the start.
    const int count = 64 >> (h + v);
    for (int precision : {8, 10, 13}) {
      alignas(16) int16_t coefficients[64] = {};
      alignas(16) int16_t samples[64];
      const std::vector<int16_t> weights = flatWeights(2);
      coefficients[0] = 64;  // d = 64: about 64 x 2^(P - 14)
      transform(coefficients, samples, precision, weights.data());
      // Each further bit of precision doubles the samples: 32 at precision 13, 4 at 10 and 1 at 8.
      const double expected = 64 * std::ldexp(1.0, precision - 14);
      for (int i = 0; i < count; ++i) EXPECT_NEAR(samples[i], expected, 1.0) << h << "," << v << " P " << precision;
      // Saturating extremes stay within the precision's range in the fixed-point routines.
      if (h + v <= 4 && !(h == 2 && v == 2)) {
        const std::vector<int16_t> big = flatWeights(127);
        // 255 x 127 = 32385 still fits 16 bits, so the input does not wrap and the limit is
        // reached by the transform itself. Only the first count coefficients are set.
        for (int i = 0; i < count; ++i) coefficients[i] = int16_t(i % 2 ? -255 : 255);
        transform(coefficients, samples, precision, big.data());
        // Samples are signed around 0. At precision 13 they lie from -16384 to 16383.
        const int limit = 1 << (precision + 1);
        for (int i = 0; i < count; ++i) {
          EXPECT_GE(samples[i], -limit) << h << "," << v;
          EXPECT_LT(samples[i], limit) << h << "," << v;
        }
      }
    }
  }
  EXPECT_EQ(proResSelectInverseTransform(0, 2), nullptr);
  EXPECT_EQ(proResSelectInverseTransform(3, 1), nullptr);

  // 1000 x 100 leaves 16 bits: it wraps in the fixed-point routines, not in the double ones.
  alignas(16) int16_t coefficients[64] = {1000};
  alignas(16) int16_t samples[64];
  const std::vector<int16_t> weights = flatWeights(100);
  proResSelectInverseTransform(3, 3)(coefficients, samples, 13, weights.data());
  // 1000 x 100 = 100000, halved to 50000, and at 1 x 1 the sample is half of that.
  EXPECT_EQ(samples[0], 25000);
  proResSelectInverseTransform(1, 1)(coefficients, samples, 13, weights.data());
  // In 16 bits 100000 turns into 100000 - 131072 = -31072, so the sample comes out negative.
  EXPECT_LT(samples[0], 0);
}

TEST(ProResTransform, ForwardDctAndQuantiser) {
  alignas(16) int16_t flat[64];
  alignas(16) int16_t coefficients[64];
  for (int16_t& s : flat) s = -300;
  proResForwardDct(flat, coefficients);
  // The orthonormal constant term of a flat block is 8 x -300 = -2400; this transform gives half
  // of it. A flat block has nothing at other frequencies.
  EXPECT_EQ(coefficients[0], -1200);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(coefficients[i], 0);

  alignas(16) int16_t ramp[64];
  // A rise with a small ripple of period 3 on top, so that many frequencies are present at once.
  for (int i = 0; i < 64; ++i) ramp[i] = int16_t(i * 7 - 200 + (i % 3) * 11);
  proResForwardDct(ramp, coefficients);
  // Within one unit of the orthonormal DCT divided by 2.
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          sum += (u == 0 ? std::sqrt(0.125) : 0.5) * (v == 0 ? std::sqrt(0.125) : 0.5) * ramp[y * 8 + x] *
                 std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
      EXPECT_NEAR(coefficients[v * 8 + u], sum / 2, 1.0) << u << "," << v;
    }

  // The codes carry the sign in the lowest bit: 2m for a positive value of magnitude m and 2m + 1
  // for a negative one. With the reciprocal 16384 magnitudes stay as they are, so 8 gives 16 and
  // -8 gives 17, while 0 stays 0.
  alignas(16) int16_t in[64] = {1, -1, 0, 8, -8, 2000};
  alignas(16) int16_t reciprocals[64];
  for (int16_t& r : reciprocals) r = 16384;
  alignas(16) int16_t out[64];
  proResQuantise(in, reciprocals, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 16);
  EXPECT_EQ(out[4], 17);
  EXPECT_EQ(out[5], 4000);
}

TEST(ProResKernelSelection, Table) {
  struct Case {
    const char* format;
    int32_t chroma;
    int32_t hshift;
    int32_t vshift;
    uint32_t storeFormat;
    uint8_t direct;
    int32_t bytesPer16;
    int32_t streaming;
    bool hasKernel;
  };
  const uint32_t v216 = proResFourCC("v216");
  const uint32_t w216 = proResFourCC("w216");
  // 4:2:2 into an RGB format is stored as 'v216' first and converted afterwards, so direct is 0;
  // 'v210' goes through 'w216' in the same way. 4:4:4 into 'b64a' is stored directly, at 16 x 8 =
  // 128 bytes. Halving the width halves the stored bytes from 64 to 32. The entries without a
  // kernel still fill in the other fields, so a caller has to look at kernelA itself.
  const Case cases[] = {
      {"b64a", 2, 0, 0, v216, 0, 64, 0, true},     {"b64a", 3, 0, 0, kB64a, 1, 128, 1, true},
      {"R10k", 2, 0, 0, v216, 0, 64, 0, true},     {"R10k", 3, 0, 0, proResFourCC("R10k"), 1, 64, 1, true},
      {"BGRA", 2, 0, 0, v216, 0, 64, 0, true},     {"v210", 2, 0, 0, w216, 0, 64, 0, true},
      {"v210", 3, 0, 0, w216, 0, 64, 0, true},     {"v216", 3, 0, 0, v216, 1, 64, 1, true},
      {"w216", 2, 0, 0, w216, 1, 64, 0, true},     {"l302", 2, 0, 0, v216, 0, 64, 0, false},
      {"l302", 3, 0, 0, proResFourCC("l302"), 1, 64, 0, false},
      {"yuvs", 2, 0, 0, proResFourCC("yuvs"), 1, 32, 0, false},
      {"b64a", 2, 1, 1, v216, 0, 32, 0, false},    {"b64a", 1, 0, 0, kB64a, 1, 128, 0, false},
      {"v216", 0, 0, 0, v216, 1, 64, 0, false},
  };
  for (const Case& c : cases) {
    const ProResDecodeTarget target{nullptr, 0, proResFourCC(reinterpret_cast<const char(&)[5]>(*c.format)), 0, 0};
    ProResKernelSelection selection;
    proResSelectOutputKernel(&selection, &target, c.chroma, c.hshift, c.vshift, 0);
    EXPECT_EQ(selection.storeFormat, c.storeFormat) << c.format << " " << c.chroma;
    EXPECT_EQ(selection.directStore, c.direct) << c.format << " " << c.chroma;
    EXPECT_EQ(selection.bytesPer16Pixels, c.bytesPer16) << c.format << " " << c.chroma;
    EXPECT_EQ(selection.kernelA != nullptr, c.hasKernel) << c.format << " " << c.chroma;
    // The streaming flag is compared only where there is a kernel for it to describe.
    if (c.hasKernel) {
      EXPECT_EQ(selection.streamingStores, c.streaming) << c.format;
    }
  }
  const ProResDecodeTarget alphaTarget{nullptr, 0, kB64a, 0, 0};
  ProResKernelSelection withAlpha;
  // The last argument asks for alpha, which swaps in the kernel that reads an alpha plane.
  proResSelectOutputKernel(&withAlpha, &alphaTarget, 3, 0, 0, 1);
  EXPECT_EQ(withAlpha.kernelA, proResStore444ToB64aAlpha.general);
}

// Every kernel pair: both members write the same bytes, only the macroblock's
// 16 pixels of each of the rows asked for.
TEST(ProResStoreKernels, GeneralAndAlignedWriteTheSameBytesAndNothingElse) {
  struct Pair {
    const char* name;
    const ProResKernelPair* pair;
    int32_t bytesPer16;
    int blocks;
  };
  // The columns are the bytes 16 pixels take in the output and the blocks in a source macroblock:
  // 8 for 4:2:2, 12 for 4:4:4.
  const Pair pairs[] = {
      {"444 b64a", &proResStore444ToB64a, 128, 12},      {"444 b64a alpha", &proResStore444ToB64aAlpha, 128, 12},
      {"444 R10k", &proResStore444ToR10k, 64, 12},       {"444 r210", &proResStore444ToR210, 64, 12},
      {"444 n302", &proResStore444ToN302, 64, 12},       {"422 v216", &proResStore422ToV216, 64, 8},
      {"444 v216", &proResStore444ToV216, 64, 12},       {"422 w216", &proResStore422ToW216, 64, 8},
      {"444 w216", &proResStore444ToW216, 64, 12},       {"intermediate", &proResStore422ToV216Intermediate, 64, 8},
      {"444 32", &proResStore444ToArgb, 64, 12},         {"444 32 alpha", &proResStore444ToArgbAlpha, 64, 12},
      {"444 BGRA", &proResStore444ToBgra, 64, 12},       {"444 BGRA alpha", &proResStore444ToBgraAlpha, 64, 12},
      {"422 y416", &proResStore422ToY416, 128, 8},       {"422 y416 alpha", &proResStore422ToY416Alpha, 128, 8},
      {"444 y416", &proResStore444ToY416, 128, 12},      {"444 y416 alpha", &proResStore444ToY416Alpha, 128, 12},
      {"422 r4fl", &proResStore422ToR4fl, 256, 8},       {"422 r4fl alpha", &proResStore422ToR4flAlpha, 256, 8},
      {"444 r4fl", &proResStore444ToR4fl, 256, 12},      {"444 r4fl alpha", &proResStore444ToR4flAlpha, 256, 12},
  };
  std::mt19937 random(3);
  // This is the whole range of samples at precision 13, so the clamping paths run as well.
  std::uniform_int_distribution<int> sample(-16384, 16383);
  alignas(16) int16_t src[12 * 64];
  for (int16_t& s : src) s = int16_t(sample(random));
  // Alpha rows 64 bytes apart: room for the float alpha of 'r4fl'.
  alignas(16) uint16_t alpha[16 * 32];
  for (uint16_t& a : alpha) a = uint16_t(random());
  for (const Pair& p : pairs) {
    // Rows of 1, 6, 11 and 16: odd and even counts, on both sides of the 8-line block edge and up
    // to a full macroblock.
    for (int rows = 1; rows <= 16; rows += 5) {
      // The widest output, 'r4fl', takes 256 bytes. The other 16 are a guard and keep each row
      // aligned to 16.
      constexpr int32_t kPitch = 256 + 16;
      // Row 17 is never asked for and guards the bottom. The spare 32 bytes give the shifted copy
      // room.
      alignas(16) uint8_t aligned[17 * kPitch + 32];
      alignas(16) uint8_t general[17 * kPitch + 32];
      std::memset(aligned, 0xA5, sizeof aligned);
      std::memset(general, 0xA5, sizeof general);
      p.pair->aligned(aligned, src, kPitch, rows, reinterpret_cast<uint8_t*>(alpha), 64, 1);
      // The general kernel at an odd address and the same pitch.
      p.pair->general(general + 3, src, kPitch, rows, reinterpret_cast<uint8_t*>(alpha), 64, 1);
      // Streaming stores may still sit in write-combining buffers; the fence drains them before
      // the bytes are compared.
      _mm_sfence();
      for (int y = 0; y < 17; ++y)
        for (int x = 0; x < kPitch; ++x) {
          const bool inside = y < rows && x < p.bytesPer16;
          // The 3 accounts for the shifted start. The comparison covers the guard bytes too, so a
          // stray write by the general kernel is caught against the aligned one.
          ASSERT_EQ(general[y * kPitch + x + 3], aligned[y * kPitch + x]) << p.name << " " << x << "," << y;
          if (!inside) {
            ASSERT_EQ(aligned[y * kPitch + x], 0xA5) << p.name << " wrote outside at " << x << "," << y;
          }
        }
      // The bytes in front of the shifted start must survive as well.
      ASSERT_EQ(general[0], 0xA5);
      ASSERT_EQ(general[2], 0xA5);
    }
  }
}

TEST(ProResStoreKernels, ConversionEdgeValues) {
  struct Case {
    const char* what;
    int16_t luma;
    int16_t cb;
    int16_t cr;
    int32_t matrix;
    uint16_t b64a[3];
    uint16_t r10k[3];
  };
  // A 10-bit code c goes in as 8 x (c - 512): black 64 is -3584 and white 940 is 3424. Code 210
  // lies (210 - 64) / 876 = 1/6 of the way up, which is 10922.5 at 16 bits and 170.5 at 10 bits;
  // both ties go to the even neighbour. Values beyond black and white are clamped.
  const Case cases[] = {
      {"black", -3584, 0, 0, 1, {0, 0, 0}, {0, 0, 0}},
      {"white", 3424, 0, 0, 1, {65535, 65535, 65535}, {1023, 1023, 1023}},
      {"tie to even, code 210", -2416, 0, 0, 1, {10922, 10922, 10922}, {170, 170, 170}},
      {"tie to even, code 502", -80, 0, 0, 6, {32768, 32768, 32768}, {511, 511, 511}},
      {"super-white", 8 * (1019 - 512), 0, 0, 9, {65535, 65535, 65535}, {1023, 1023, 1023}},
      {"BT.709 red", 8 * (250 - 512), 8 * (409 - 512), 8 * (960 - 512), 1, {65517, 0, 0}, {1023, 0, 0}},
      {"extremes", -16384, 16383, -16384, 6, {0, 0, 65535}, {0, 0, 1023}},
  };
  for (const Case& c : cases) {
    alignas(16) int16_t block[12 * 64];
    fill444(block, c.luma, {c.cb, c.cb, c.cb, c.cb}, {c.cr, c.cr, c.cr, c.cr});
    alignas(16) uint8_t b64a[16 * 128];
    alignas(16) uint8_t r10k[16 * 64];
    proResStore444ToB64a.aligned(b64a, block, 128, 16, nullptr, 0, c.matrix);
    proResStore444ToR10k.aligned(r10k, block, 64, 16, nullptr, 0, c.matrix);
    _mm_sfence();
    // 'R10k' is a big-endian word with red at bit 22, green at 12 and blue at 2; the two lowest
    // bits are left over.
    const uint32_t word = (uint32_t(r10k[0]) << 24) | (uint32_t(r10k[1]) << 16) | (uint32_t(r10k[2]) << 8) | r10k[3];
    for (int ch = 0; ch < 3; ++ch) {
      // 'b64a' is big-endian with alpha first, so red starts at byte 2.
      EXPECT_EQ((b64a[2 + 2 * ch] << 8) | b64a[3 + 2 * ch], c.b64a[ch]) << c.what << " channel " << ch;
      EXPECT_EQ((word >> (22 - 10 * ch)) & 1023, c.r10k[ch]) << c.what << " channel " << ch;
    }
    // Without an alpha plane the pixel has to come out opaque.
    EXPECT_EQ(b64a[0], 0xFF);
    EXPECT_EQ(b64a[1], 0xFF);
  }
}

TEST(ProResStoreKernels, FourFourFourChromaQuadrantsAndPackings) {
  alignas(16) int16_t block[12 * 64];
  // Pair order: top-left, bottom-left, top-right, bottom-right.
  fill444(block, 0, {-800, -400, 400, 800}, {0, 0, 0, 0});
  alignas(16) uint8_t out[16 * 64];
  proResStore444ToR210.aligned(out, block, 64, 16, nullptr, 0, 1);
  _mm_sfence();
  // Blue is in the low 10 bits of the big-endian 'r210' word. Luma and Cr are constant here, so
  // blue follows Cb alone.
  auto blueAt = [&](int x, int y) {
    const uint8_t* p = out + y * 64 + x * 4;
    return ((uint32_t(p[2]) << 8) | p[3]) & 1023;
  };
  EXPECT_LT(blueAt(0, 0), blueAt(0, 8));   // -800 above -400
  EXPECT_LT(blueAt(0, 8), blueAt(15, 0));  // -400 left of the bottom, 400 right of the top
  EXPECT_LT(blueAt(15, 0), blueAt(15, 8));
  // Byte layouts of one pixel with red 1023 only.
  fill444(block, -3584, {0, 0, 0, 0}, {0, 0, 0, 0});
  // i steps over the Cb blocks 4, 6, 8 and 10, and adding 64 reaches the Cr block behind each.
  for (int i = 4 * 64; i < 12 * 64; i += 128)
    for (int j = 0; j < 64; ++j) block[i + 64 + j] = 16383;  // strong Cr: red saturates, green and blue 0
  alignas(16) uint8_t r10k[16 * 64];
  alignas(16) uint8_t r210[16 * 64];
  alignas(16) uint8_t n302[16 * 64];
  proResStore444ToR10k.aligned(r10k, block, 64, 1, nullptr, 0, 1);
  proResStore444ToR210.aligned(r210, block, 64, 1, nullptr, 0, 1);
  proResStore444ToN302.aligned(n302, block, 64, 1, nullptr, 0, 1);
  _mm_sfence();
  // Ten set bits from bit 22 give FF C0 00 00. 'r210' has red two bits lower, at bit 20, and
  // 'n302' is the 'R10k' word with its bytes reversed.
  const uint8_t expectR10k[4] = {0xFF, 0xC0, 0x00, 0x00};
  const uint8_t expectR210[4] = {0x3F, 0xF0, 0x00, 0x00};
  const uint8_t expectN302[4] = {0x00, 0x00, 0xC0, 0xFF};
  EXPECT_EQ(std::memcmp(r10k, expectR10k, 4), 0);
  EXPECT_EQ(std::memcmp(r210, expectR210, 4), 0);
  EXPECT_EQ(std::memcmp(n302, expectN302, 4), 0);
}

TEST(ProResStoreKernels, YcbcrSampleLimits) {
  alignas(16) int16_t block[12 * 64] = {};
  // 'v216' takes (s + 4096) x 8 and clamps it: 3424 gives 60160, 4200 would give 66368 and stops
  // at 65528, and -5000 stops at 0.
  block[0] = 3424;
  block[1] = 4200;
  block[2] = -5000;
  alignas(16) uint8_t out[16 * 64];
  proResStore422ToV216.aligned(out, block, 64, 1, nullptr, 0, 1);
  _mm_sfence();
  // Groups run Cb, Y, Cr, Y in 16-bit little-endian, so the lumas are at bytes 2, 6 and 10. The
  // chroma at byte 0 is 0 in the block and 32768 in the output.
  EXPECT_EQ(out[2] | (out[3] << 8), 60160);
  EXPECT_EQ(out[6] | (out[7] << 8), 65528);
  EXPECT_EQ(out[10] | (out[11] << 8), 0);
  EXPECT_EQ(out[0] | (out[1] << 8), 32768);
  // At 10 bits: codes 1023 and 0 become 1019 and 4.
  block[0] = 511;
  block[1] = -512;
  proResStore422ToW216.aligned(out, block, 64, 1, nullptr, 0, 1);
  EXPECT_EQ(out[2] | (out[3] << 8), 1019 * 64);
  EXPECT_EQ(out[6] | (out[7] << 8), 4 * 64);
  // 4:4:4 to 'v216' keeps the even pixels' chroma: odd pixels' chroma does not matter.
  alignas(16) int16_t a[12 * 64];
  alignas(16) int16_t b[12 * 64];
  std::mt19937 random(9);
  for (int i = 0; i < 12 * 64; ++i) a[i] = b[i] = int16_t(int(random() % 8000) - 4000);
  // b differs from a only in the chroma of odd columns, where the sign is flipped. Luma stays
  // equal, so a difference in the output would mean that dropped chroma was used.
  for (int blockIndex = 4; blockIndex < 12; ++blockIndex)
    for (int i = 1; i < 64; i += 2) b[blockIndex * 64 + i] = int16_t(-a[blockIndex * 64 + i]);
  alignas(16) uint8_t outA[16 * 64];
  alignas(16) uint8_t outB[16 * 64];
  proResStore444ToV216.aligned(outA, a, 64, 16, nullptr, 0, 1);
  proResStore444ToV216.aligned(outB, b, 64, 16, nullptr, 0, 1);
  _mm_sfence();
  EXPECT_EQ(std::memcmp(outA, outB, sizeof outA), 0);
}

TEST(ProResConverters, WorkedRowAndEdges) {
  // BT.709 red at codes (250, 409, 960), then grey of the same luma.
  alignas(16) uint8_t row[64] = {};
  // Each number is a 10-bit code times 64, in the order Cb, Y, Cr, Y: 409 x 64 = 26176 and 250 x
  // 64 = 16000. The second group has neutral chroma, 512 x 64 = 32768.
  const uint16_t groups[8] = {26176, 16000, 61440, 16000, 32768, 16000, 32768, 16000};
  for (int i = 0; i < 8; ++i) {
    row[2 * i] = uint8_t(groups[i]);
    row[2 * i + 1] = uint8_t(groups[i] >> 8);
  }
  uint8_t b64a[4 * 8];
  proResConvertV216ToB64a(row, 64, nullptr, 0, b64a, 32, 4, 1, 1);
  // Pixel 1 has no chroma of its own and takes the mean of its neighbours': red is (65517 + 13915)
  // / 2 = 39716. Pixel 3 is the last of the row and keeps its group's chroma; the zeros beyond the
  // width must not leak in.
  const uint16_t expected16[4][3] = {{65517, 0, 0}, {39716, 6951, 6925}, {13915, 13915, 13915}, {13915, 13915, 13915}};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ((b64a[8 * p] << 8) | b64a[8 * p + 1], 65535);
    for (int c = 0; c < 3; ++c) EXPECT_EQ((b64a[8 * p + 2 + 2 * c] << 8) | b64a[8 * p + 3 + 2 * c], expected16[p][c]) << p;
  }
  uint8_t r210[16];
  proResConvertV216ToR210(row, 64, nullptr, 0, r210, 16, 4, 1, 1);
  const uint32_t expected10[4][3] = {{1023, 0, 0}, {620, 109, 108}, {217, 217, 217}, {217, 217, 217}};
  for (int p = 0; p < 4; ++p) {
    const uint32_t word = (uint32_t(r210[4 * p]) << 24) | (uint32_t(r210[4 * p + 1]) << 16) |
                          (uint32_t(r210[4 * p + 2]) << 8) | r210[4 * p + 3];
    // Red is compared without a mask, so the two unused top bits have to be 0 as well.
    EXPECT_EQ(word >> 20, expected10[p][0]);
    EXPECT_EQ((word >> 10) & 1023, expected10[p][1]);
    EXPECT_EQ(word & 1023, expected10[p][2]);
  }
  uint8_t argb[16];
  uint8_t bgra[16];
  proResConvertV216ToArgb(row, 64, nullptr, 0, argb, 16, 4, 1, 1);
  proResConvertV216ToBgra(row, 64, nullptr, 0, bgra, 16, 4, 1, 1);
  const uint8_t expected8[4][3] = {{255, 0, 0}, {155, 27, 27}, {54, 54, 54}, {54, 54, 54}};
  for (int p = 0; p < 4; ++p) {
    // ARGB puts alpha in front, BGRA behind, with the colours in reverse order.
    EXPECT_EQ(argb[4 * p], 255);
    EXPECT_EQ(bgra[4 * p + 3], 255);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(argb[4 * p + 1 + c], expected8[p][c]);
      EXPECT_EQ(bgra[4 * p + 2 - c], expected8[p][c]);
    }
  }
  // Width 1: one pixel with its own chroma, nothing after it.
  uint8_t one[16];
  // One 'b64a' pixel is 8 bytes, so byte 8 is the first that must keep its fill.
  std::memset(one, 0xA5, sizeof one);
  proResConvertV216ToB64a(row, 64, nullptr, 0, one, 8, 1, 1, 1);
  EXPECT_EQ((one[2] << 8) | one[3], 65517);
  EXPECT_EQ(one[8], 0xA5);
  // Odd width 3: the last pixel is even and uses its own chroma (grey).
  uint8_t three[24];
  proResConvertV216ToB64a(row, 64, nullptr, 0, three, 24, 3, 1, 1);
  // Byte 18 is the red of pixel 2: two pixels of 8 bytes and then 2 bytes of alpha.
  EXPECT_EQ((three[18] << 8) | three[19], 13915);
  // Width 0 writes nothing.
  proResConvertV216ToB64a(row, 64, nullptr, 0, nullptr, 0, 0, 1, 1);
  // Alpha is copied as it is.
  const uint16_t alpha[4] = {0, 1, 65535, 4660};
  proResConvertV216ToB64aAlpha(row, 64, reinterpret_cast<const uint8_t*>(alpha), 8, b64a, 32, 4, 1, 1);
  // Only the byte order changes: the 16-bit alpha goes in as stored in memory and comes out
  // big-endian, so 4660 = 0x1234 is written as 0x12, 0x34.
  for (int p = 0; p < 4; ++p) EXPECT_EQ((b64a[8 * p] << 8) | b64a[8 * p + 1], alpha[p]);
}

TEST(ProResConverters, CallersRoundingModeIsRestored) {
  alignas(16) uint8_t row[64] = {};
  uint8_t out[64];
  const unsigned saved = _mm_getcsr();
  // Bits 13 and 14 of the SSE control register choose the rounding; both set means towards zero. A
  // mode other than the default is needed to see whether the caller's is put back.
  const unsigned towardZero = (saved & ~0x6000u) | 0x6000u;
  _mm_setcsr(towardZero);
  proResConvertV216ToB64a(row, 64, nullptr, 0, out, 64, 8, 1, 1);
  alignas(16) int16_t block[12 * 64] = {};
  alignas(16) uint8_t direct[16 * 128];
  proResStore444ToB64a.general(direct, block, 128, 16, nullptr, 0, 1);
  // The register is read before the test restores it, and compared only after, so a failure does
  // not leave the odd mode to later tests.
  const unsigned after = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(after, towardZero);
}

TEST(ProResV210Packer, BlocksOfSixPixels) {
  // A row of 'w216' groups: chroma codes 100 + k, luma 200 + pixel.
  std::vector<uint8_t> row(64 * 4, 0);
  // 32 groups make 64 pixels. Codes are shifted up by 6 bits as 'w216' holds them, and each of Cb,
  // Y and Cr has its own range, so a misplaced sample can be recognised.
  for (int k = 0; k < 32; ++k) {
    const uint16_t values[4] = {uint16_t((100 + k) << 6), uint16_t((200 + 2 * k) << 6), uint16_t((300 + k) << 6),
                                uint16_t((201 + 2 * k) << 6)};
    for (int i = 0; i < 4; ++i) {
      row[size_t(8 * k + 2 * i)] = uint8_t(values[i]);
      row[size_t(8 * k + 2 * i + 1)] = uint8_t(values[i] >> 8);
    }
  }
  auto word = [](const uint8_t* p, int i) {
    return uint32_t(p[4 * i]) | (uint32_t(p[4 * i + 1]) << 8) | (uint32_t(p[4 * i + 2]) << 16) |
           (uint32_t(p[4 * i + 3]) << 24);
  };
  // A little-endian word holds three 10-bit samples from the low end up; the fourth value is the
  // two spare bits, which must be 0.
  auto fields = [&](const uint8_t* p, int i) {
    const uint32_t w = word(p, i);
    return std::vector<uint32_t>{w & 1023, (w >> 10) & 1023, (w >> 20) & 1023, w >> 30};
  };
  std::vector<uint8_t> out(256, 0xA5);
  // Even one pixel makes a whole 16-byte block. The first group is taken whole, with its second
  // luma 201, and the rest is filled with black: luma 64, chroma 512.
  proResPackW216ToV210(row.data(), 256, out.data(), 256, 1, 1);
  EXPECT_EQ(fields(out.data(), 0), (std::vector<uint32_t>{100, 200, 300, 0}));
  EXPECT_EQ(fields(out.data(), 1), (std::vector<uint32_t>{201, 512, 64, 0}));
  EXPECT_EQ(fields(out.data(), 2), (std::vector<uint32_t>{512, 64, 512, 0}));
  EXPECT_EQ(fields(out.data(), 3), (std::vector<uint32_t>{64, 512, 64, 0}));
  EXPECT_EQ(out[16], 0xA5);

  std::fill(out.begin(), out.end(), 0xA5);
  // 49 pixels need 9 blocks of 6, so 144 bytes: byte 143 is the last one written. The 143 passed
  // as row bytes further down is one too few.
  proResPackW216ToV210(row.data(), 256, out.data(), 256, 49, 1);
  EXPECT_EQ(fields(out.data(), 1), (std::vector<uint32_t>{201, 101, 202, 0}));
  EXPECT_NE(out[143], 0xA5);
  EXPECT_EQ(out[144], 0xA5);

  // Row bytes below the blocks the width needs: nothing is written.
  std::fill(out.begin(), out.end(), 0xA5);
  proResPackW216ToV210(row.data(), 256, out.data(), 143, 49, 1);
  for (uint8_t b : out) EXPECT_EQ(b, 0xA5);
}

TEST(ProResTransform, VectorAndPortableFullSizeRoutinesAgree) {
  const ProResInverseTransform vector = proResSelectInverseTransform(0, 0);
  const ProResInverseTransform portable = proResPortableInverseTransform8x8();
  std::mt19937 random(11);
  for (int trial = 0; trial < 2000; ++trial) {
    alignas(16) int16_t c[64];
    alignas(16) int16_t w[64];
    // A quarter of the trials use the full range, a quarter a middle one and half small values, so
    // both saturation and ordinary levels are covered.
    const int range = trial % 4 == 0 ? 32767 : (trial % 4 == 1 ? 2000 : 100);
    for (int i = 0; i < 64; ++i) {
      c[i] = int16_t(int(random() % uint32_t(2 * range + 1)) - range);
      // Every fifth trial takes weights from all 16 bits, negative ones too. Products then wrap,
      // and both routines have to wrap alike.
      w[i] = int16_t(trial % 5 == 0 ? int(random() % 65536) - 32768 : int(random() % 200));
    }
    // Rows without coefficients, as most high-frequency rows are.
    if (trial % 3 != 2)
      for (int i = 0; i < 64; ++i)
        if ((i / 8 + trial) % 3 != 0) c[i] = 0;
    for (int precision : {8, 10, 13}) {
      alignas(16) int16_t a[64];
      alignas(16) int16_t b[64];
      vector(c, a, precision, w);
      portable(c, b, precision, w);
      // The comparison is exact, with no tolerance, so either routine may stand in for the other.
      ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "trial " << trial << " P " << precision;
    }
  }
}

TEST(ProResTransform, PairRoutineGivesTheOneBlockSamplesAndClearsItsCoefficients) {
  const ProResPairTransform pair = proResSelectPairTransform();
  const ProResInverseTransform portable = proResPortableInverseTransform8x8();
  std::mt19937 random(12);
  for (int trial = 0; trial < 2000; ++trial) {
    // Two blocks lie one behind the other and share a single set of weights.
    alignas(32) int16_t c[128];
    alignas(16) int16_t w[64];
    const int range = trial % 4 == 0 ? 32767 : (trial % 4 == 1 ? 2000 : 100);
    for (int i = 0; i < 128; ++i) c[i] = int16_t(int(random() % uint32_t(2 * range + 1)) - range);
    for (int i = 0; i < 64; ++i) w[i] = int16_t(trial % 5 == 0 ? int(random() % 65536) - 32768 : int(random() % 200));
    // Empty rows in one block, the other or both: the pair skips a row only when both are empty.
    for (int i = 0; i < 128; ++i) {
      const int row = (i % 64) / 8;
      const int block = i / 64;
      // When the trial number divides by 3, the same rows are empty in both blocks. At remainder 1
      // the empty rows alternate between the blocks, so skipping on one block alone would lose
      // data. At remainder 2 nothing is cleared.
      if ((trial % 3 == 0 && (row + trial) % 3 != 0) || (trial % 3 == 1 && (row + block) % 2 == 0)) c[i] = 0;
    }
    for (int precision : {8, 10, 13}) {
      alignas(32) int16_t coefficients[128];
      // The pair routine clears what it reads, so each precision needs a fresh copy; c itself
      // stays whole for the portable routine.
      std::memcpy(coefficients, c, sizeof c);
      alignas(32) int16_t a[128];
      alignas(16) int16_t b[128];
      pair(coefficients, a, precision, w);
      portable(c, b, precision, w);
      portable(c + 64, b + 64, precision, w);
      ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "trial " << trial << " P " << precision;
      for (int16_t left : coefficients) ASSERT_EQ(left, 0) << "trial " << trial;
    }
  }
}

TEST(ProResConverters, AlphaVariantCopiesAlphaAndKeepsTheColours) {
  // An odd width that is not a multiple of a vector, so the last pixels take the path for the rest
  // of a row.
  constexpr int kWidth = 37;
  std::mt19937 random(21);
  // 48 pixels of source stand behind the 37 converted, while the destinations are exactly 37 x 8
  // bytes long.
  std::vector<uint8_t> row(4 * 48);
  for (uint8_t& b : row) b = uint8_t(random());
  std::vector<uint16_t> alpha(48);
  for (uint16_t& a : alpha) a = uint16_t(random());
  std::vector<uint8_t> opaque(8 * kWidth);
  std::vector<uint8_t> withAlpha(8 * kWidth);
  proResConvertV216ToB64a(row.data(), int32_t(row.size()), nullptr, 0, opaque.data(), 8 * kWidth, kWidth, 1, 9);
  proResConvertV216ToB64aAlpha(row.data(), int32_t(row.size()), reinterpret_cast<const uint8_t*>(alpha.data()), 96,
                               withAlpha.data(), 8 * kWidth, kWidth, 1, 9);
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_EQ((withAlpha[8 * x] << 8) | withAlpha[8 * x + 1], alpha[size_t(x)]) << x;
    EXPECT_EQ(opaque[8 * x], 0xFF);
    // The 6 colour bytes after alpha have to be the same in both variants.
    EXPECT_EQ(std::memcmp(&withAlpha[8 * x + 2], &opaque[8 * x + 2], 6), 0) << x;
  }
}

TEST(ProResTransform, DoublePrecisionRoutinesRoundTiesToEven) {
  // 1 x 1 at P = 13: sample = d / 2, with d = (coefficient x weight) >> 1.
  const ProResInverseTransform transform = proResSelectInverseTransform(3, 3);
  const std::vector<int16_t> weights = flatWeights(2);
  struct Case {
    int16_t coefficient;
    int16_t expected;
  };
  // With weight 2 the halved product is the coefficient itself. 5 gives 2.5 and goes to 2, 7 gives
  // 3.5 and goes to 4, and the negative ones mirror this; 6 gives 3 with no tie. Rounding halves
  // away from zero would turn 5 into 3.
  for (const Case c : {Case{5, 2}, Case{7, 4}, Case{-5, -2}, Case{-7, -4}, Case{6, 3}}) {
    alignas(16) int16_t coefficients[64] = {c.coefficient};
    alignas(16) int16_t samples[64];
    transform(coefficients, samples, 13, weights.data());
    EXPECT_EQ(samples[0], c.expected) << c.coefficient;
  }
}
