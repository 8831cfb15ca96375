// The 8-bit Y'CbCr, 'y416' and 'r4fl' store kernels and the 4:2:2 chroma
// seam passes on hand-made macroblocks.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ProResTestSupport.h"
#include "prores/ProResDecoder.h"
#include "prores/ProResY416R4flKernels.h"
#include "prores/ProResYcbcr8Kernels.h"

using namespace ProResTest;

namespace {

int clampTo(int value, int low, int high) { return std::min(std::max(value, low), high); }

// What one pixel of an 8-bit Y'CbCr format must hold, from the macroblock
// layout: blocks bw x bh, luma row-wise, chroma pairs top/bottom (4:2:2) or
// top-left, bottom-left, top-right, bottom-right (4:4:4).
struct Expected8 {
  // Raw macroblock samples, signed around zero, before any bias or clamp, so the 8-bit and the
  // 'y416' tests can each apply their own scale.
  int y, cb, cr;
};

// h and v are right shifts: blocks shrink to (8 >> h) x (8 >> v) samples and stay packed back to
// back, while x and y count pixels of the reduced macroblock. With h 1 and v 2 a block is 4 x 2,
// so pixel 5,3 has lower 1 and inRow 4, and its luma is src[8 * 3 + 4 + 1] = src[29].
Expected8 expectedSamples(const int16_t* src, bool is444, int h, int v, int x, int y) {
  const int bw = 8 >> h;
  const int bh = 8 >> v;
  const int block = bw * bh;
  const int lower = y >= bh;
  const int inRow = (y % bh) * bw;
  const int luma = src[block * (2 * lower + (x >= bw)) + inRow + x % bw];
  if (is444) {
    // '2vuy' takes the even pixel's chroma; the others each pixel's own.
    const int cbBlock = 4 + 2 * (2 * (x >= bw) + lower);
    // 4:4:4 chroma blocks run down the columns, unlike luma: Cb sits in blocks 4, 6, 8 and 10 for
    // top-left, bottom-left, top-right and bottom-right, with Cr in the block right after each.
    return {luma, src[block * cbBlock + inRow + x % bw], src[block * (cbBlock + 1) + inRow + x % bw]};
  }
  // One chroma block spans both luma blocks of its half, so the column is x / 2 with no left or
  // right choice: pixel 13 of a full-size row reads column 6.
  return {luma, src[block * (4 + 2 * lower) + inRow + x / 2], src[block * (5 + 2 * lower) + inRow + x / 2]};
}

// Bytes of pixel x of a row in the format, by the layouts and clamps of the formats.
void expectedPixel(uint32_t format, const int16_t* src, bool is444, int h, int v, int x, int y, const uint8_t* alpha,
                   int alphaPitch, std::vector<uint8_t>& out) {
  if (format == k2vuy) {
    // The even pixel has already pushed all four bytes of the pair, so the odd one adds nothing.
    // Callers must therefore visit x in order and over an even width.
    if (x % 2 == 1) return;
    const Expected8 even = expectedSamples(src, is444, h, v, x, y);
    const Expected8 odd = expectedSamples(src, is444, h, v, x + 1, y);
    for (int value : {even.cb, even.y, even.cr, odd.y}) out.push_back(uint8_t(clampTo(value + 128, 1, 254)));
    return;
  }
  const Expected8 s = expectedSamples(src, is444, h, v, x, y);
  // Alpha stays at full resolution while the picture shrinks, so a reduced pixel takes the alpha
  // at its top-left source position. With h 1, v 2 and pitch 32, pixel 3,1 reads alpha[4 * 32 +
  // 6]. The byte is expected unchanged in every format; only the opaque default differs for
  // 'v408'.
  const int a = alpha != nullptr ? alpha[(y << v) * alphaPitch + (x << h)] : (format == kV408 ? 235 : 255);
  const int cb = format == kV408 ? clampTo(s.cb + 128, 1, 254) : clampTo(s.cb + 128, 0, 255);
  const int cr = format == kV408 ? clampTo(s.cr + 128, 1, 254) : clampTo(s.cr + 128, 0, 255);
  // 'r408' luma is biased by 112 instead of 128, so sample -112 becomes 0 and 127 becomes 239,
  // which is why the upper clamp is 239.
  if (format == kR408) out.insert(out.end(), {uint8_t(a), uint8_t(clampTo(s.y + 112, 0, 239)), uint8_t(cb), uint8_t(cr)});
  if (format == kY408) out.insert(out.end(), {uint8_t(a), uint8_t(clampTo(s.y + 128, 0, 255)), uint8_t(cb), uint8_t(cr)});
  if (format == kV408) out.insert(out.end(), {uint8_t(cb), uint8_t(clampTo(s.y + 128, 1, 254)), uint8_t(cr), uint8_t(a)});
}

struct Shift {
  int h, v;
};
// Every pair from 0 to 3 whose two shifts differ by at most one, so the macroblock ranges from 16
// x 16 down to 2 x 2 pixels.
constexpr Shift kShiftPairs[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}};

}  // namespace

// One table over formats, chroma formats, shift pairs, alpha and row counts:
// every byte as the layout says, both members alike, nothing outside written.
TEST(ProResYcbcr8Kernels, EveryFormatShiftAndAlphaWritesItsLayoutAndNothingElse) {
  std::mt19937 random(38);
  // Mostly in range, a share far outside it to reach every clamp.
  std::uniform_int_distribution<int> wide(-400, 400);
  // Twelve blocks are what 4:4:4 needs; 4:2:2 reads the first eight, and reduced sizes only the
  // front of the buffer.
  alignas(16) int16_t src[12 * 64];
  // About a third of the samples keep the full range of 400 either way; the rest are divided by 4
  // and stay within 100, where no format clamps.
  for (int16_t& s : src) s = int16_t(wide(random) / (random() % 3 == 0 ? 1 : 4));
  alignas(16) uint8_t alpha[16 * 32];
  for (uint8_t& a : alpha) a = uint8_t(random());
  // Pins both alpha extremes instead of leaving them to the random data. Pixel 0,0 reads alpha[0]
  // at every shift.
  alpha[0] = 0;
  alpha[1] = 255;
  for (uint32_t format : {k2vuy, kR408, kY408, kV408}) {
    const int bytesPerPixel = format == k2vuy ? 2 : 4;
    for (bool is444 : {false, true})
      for (bool withAlpha : {false, true}) {
        // '2vuy' has no alpha byte, so there is no such combination to select.
        if (format == k2vuy && withAlpha) continue;
        for (const Shift& s : kShiftPairs) {
          const ProResKernelPair pair = proResSelectYcbcr8Pair(format, is444 ? 3 : 2, s.h, s.v, withAlpha);
          if (format == kV408 && (s.h != 0 || s.v != 0)) {
            EXPECT_EQ(pair.general, nullptr) << "v408 has no reduced writer";
            continue;
          }
          ASSERT_NE(pair.general, nullptr);
          const int width = 16 >> s.h;
          const int height = 16 >> s.v;
          const int rowBytes = width * bytesPerPixel;
          // A full macroblock, then the shorter counts of a picture that ends inside one. With 0
          // rows the whole buffer must keep its fill.
          for (int rows : {height, height - 1, 1, 0}) {
            // The widest row is 64 bytes, so at least 32 bytes of fill follow each row to show
            // writes past its end. As a multiple of 16, the pitch also keeps every row of the
            // aligned buffer aligned.
            constexpr int kPitch = 96;
            alignas(16) uint8_t aligned[17 * kPitch];
            alignas(16) uint8_t general[17 * kPitch + 8];
            std::memset(aligned, 0xA5, sizeof aligned);
            std::memset(general, 0xA5, sizeof general);
            const uint8_t* alphaIn = withAlpha ? alpha : nullptr;
            pair.aligned(aligned, src, kPitch, rows, alphaIn, 32, 1);
            // Starting 5 bytes in puts every row off 16-byte alignment, as the pitch does not
            // change the offset.
            pair.general(general + 5, src, kPitch, rows, alphaIn, 32, 1);
            const std::string what = std::string(reinterpret_cast<const char*>(&format), 4) + (is444 ? " 444" : " 422") +
                                     (withAlpha ? " alpha" : "") + " h" + std::to_string(s.h) + " v" +
                                     std::to_string(s.v) + " rows " + std::to_string(rows);
            for (int y = 0; y < 17; ++y) {
              // Stays empty for rows at or past the count, which makes the comparison below demand
              // the fill value across the whole pitch, including the seventeenth row.
              std::vector<uint8_t> expected;
              if (y < rows) {
                for (int x = 0; x < width; ++x)
                  expectedPixel(format, src, is444, s.h, s.v, x, y, alphaIn, 32, expected);
              }
              for (int x = 0; x < kPitch; ++x) {
                const uint8_t want = x < int(expected.size()) ? expected[size_t(x)] : 0xA5;
                ASSERT_EQ(aligned[y * kPitch + x], want) << what << " byte " << x << " row " << y;
                ASSERT_EQ(general[y * kPitch + x + 5], want) << what << " general, byte " << x << " row " << y;
              }
              if (y < rows) {
                // Guards the expectation itself: if expectedPixel pushed too few bytes, the rest
                // of the row would be compared with the fill instead of with pixels.
                ASSERT_EQ(int(expected.size()), rowBytes);
              }
            }
            for (int i = 0; i < 5; ++i) ASSERT_EQ(general[i], 0xA5);
          }
        }
      }
  }
}

TEST(ProResYcbcr8Kernels, ClampsOfEachFormat) {
  // Luma -200 and chroma 300 everywhere; then luma 200 and chroma -300.
  struct Case {
    uint32_t format;
    int16_t luma, chroma;
    uint8_t bytes[4];
  };
  // Bytes are in memory order, so 'v408' reads Cb, Y, Cr, alpha and 'r408' alpha, Y, Cb, Cr. For
  // 'r408' with luma 200, 200 + 112 = 312 clamps to 239. The '2vuy' rows land exactly on 1 and
  // 254, the outermost values that pass unclamped.
  const Case cases[] = {
      {kV408, -200, 300, {254, 1, 254, 235}}, {kV408, 200, -300, {1, 254, 1, 235}},
      {kR408, -200, 300, {255, 0, 255, 255}}, {kR408, 200, -300, {255, 239, 0, 0}},
      {kY408, 200, -300, {255, 255, 0, 0}},   {k2vuy, -127, 126, {254, 1, 254, 1}},
      {k2vuy, 126, -127, {1, 254, 1, 254}},   {kR408, 0, 0, {255, 112, 128, 128}},
  };
  for (const Case& c : cases) {
    alignas(16) int16_t src[12 * 64];
    std::fill(src, src + 4 * 64, c.luma);
    std::fill(src + 4 * 64, src + 12 * 64, c.chroma);
    for (bool is444 : {false, true}) {
      // The last four bytes of the macroblock.
      const int rowBytes = c.format == k2vuy ? 32 : 64;
      alignas(16) uint8_t out[16 * 64];
      proResSelectYcbcr8Pair(c.format, is444 ? 3 : 2, 0, 0, false).aligned(out, src, rowBytes, 16, nullptr, 0, 1);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(out[16 * rowBytes - 4 + i], c.bytes[i]) << c.format << " byte " << i;
    }
  }
}

namespace {

float fromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}
uint32_t u16At(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

}  // namespace

TEST(ProResFloatKernels, ScaleClampsAndOpaqueAlpha) {
  // The float nearest to 1/8160, given by its bits so that expected values can be compared bit for
  // bit.
  const float k = fromBits(0x39008081);
  struct Case {
    int16_t luma, chroma;
    float y, c;
  };
  // Samples clamp to -4096..4064 before the bias of 3584 for luma or 4096 for chroma. Luma 16383
  // thus gives 4064 + 3584 = 7648 and chroma 8160, exactly 1.0, while the lowest luma stays
  // negative at -512. The 10-bit luma codes 940 and 64 become 7008 and 0.
  const Case cases[] = {
      {-16384, -16384, -512 * k, 0.0f},
      {16383, 16383, 7648 * k, 1.0f},
      {8 * (940 - 512), 0, 7008 * k, 4096 * k},
      {8 * (64 - 512), 0, 0.0f, 4096 * k},
  };
  for (const Case& c : cases) {
    alignas(16) int16_t src[12 * 64];
    std::fill(src, src + 4 * 64, c.luma);
    std::fill(src + 4 * 64, src + 12 * 64, c.chroma);
    // Chroma is constant, so the mean of two neighbours equals either one and both chroma formats
    // share the same expectation.
    for (const ProResKernelPair* pair : {&proResStore444ToR4fl, &proResStore422ToR4fl}) {
      alignas(16) uint8_t out[16 * 256];
      pair->aligned(out, src, 256, 16, nullptr, 0, 1);
      // Orders any streaming stores of the kernel before the buffer is read back.
      _mm_sfence();
      // The first pixel, the last of row 0, which has no right neighbour in the macroblock, and
      // the last of the macroblock.
      for (int p : {0, 15, 255}) {
        const uint8_t* pixel = out + 16 * p;
        EXPECT_EQ(floatAt(pixel), 1.0f);
        EXPECT_EQ(bitsOf(floatAt(pixel + 4)), bitsOf(c.y)) << c.luma;
        EXPECT_EQ(bitsOf(floatAt(pixel + 8)), bitsOf(c.c)) << c.chroma;
        EXPECT_EQ(bitsOf(floatAt(pixel + 12)), bitsOf(c.c)) << c.chroma;
      }
    }
  }
  EXPECT_FLOAT_EQ(7008 * k, 0.858823597f);
  EXPECT_FLOAT_EQ(4096 * k, 0.501960814f);
}

// 4:2:2 chroma: even pixels co-sited, odd ones the mean of their neighbours,
// pixel 15 that of pixel 14 until the seam pass; alpha copied bit for bit.
TEST(ProResFloatKernels, UpsampledChromaAndAlphaOfBothFormats) {
  alignas(16) int16_t src[8 * 64] = {};
  for (int j = 0; j < 8; ++j) {
    // The ramp runs from -3197 to 2403, inside the clamps, so the expectations below need none.
    // The added 3 keeps samples off multiples of 8.
    src[4 * 64 + j] = int16_t(8 * (100 * j - 400) + 3);  // Cb top, row 0
    src[5 * 64 + j] = int16_t(-8 * j * 50);              // Cr top, row 0
  }
  alignas(16) float alphaF[16 * 16];
  alignas(16) uint16_t alpha16[16 * 16];
  for (int i = 0; i < 256; ++i) {
    // The negative alpha at pixel 3 must come through as it is, showing that 'r4fl' alpha is not
    // clamped at zero.
    alphaF[i] = i == 3 ? -0.25f : float(i) / 100.0f;
    // i * 257 has two equal bytes; adding 1 makes them differ, so swapped bytes would show.
    alpha16[i] = uint16_t(i * 257 + 1);
  }
  alignas(16) uint8_t r4fl[16 * 256];
  alignas(16) uint8_t y416[16 * 128];
  proResStore422ToR4flAlpha.aligned(r4fl, src, 256, 16, reinterpret_cast<uint8_t*>(alphaF), 64, 1);
  proResStore422ToY416Alpha.aligned(y416, src, 128, 16, reinterpret_cast<uint8_t*>(alpha16), 32, 1);
  _mm_sfence();
  const float k = fromBits(0x39008081);
  for (int x = 0; x < 16; ++x) {
    const int left = std::min(x / 2, 7);
    // Pixel 5 averages chroma samples 2 and 3. Pixel 15 would need sample 8 of an 8-sample row, so
    // it keeps sample 7.
    const int right = x % 2 == 1 && x < 15 ? left + 1 : left;
    for (int c = 0; c < 2; ++c) {
      const int a = src[(4 + c) * 64 + left];
      const int b = src[(4 + c) * 64 + right];
      const float fa = float(a + 4096) * k;
      const float fb = float(b + 4096) * k;
      EXPECT_EQ(bitsOf(floatAt(r4fl + 16 * x + 8 + 4 * c)), bitsOf(left == right ? fa : (fa + fb) * 0.5f)) << x;
      const uint32_t va = uint32_t(a * 8 + 32768);
      const uint32_t vb = uint32_t(b * 8 + 32768);
      // Needs no special case for even pixels, since (v + v + 1) >> 1 is v again. For Cb at pixel
      // 5, 19992 and 26392 give 23192.
      EXPECT_EQ(u16At(y416 + 8 * x + 4 + 2 * c), (va + vb + 1) >> 1) << x;
    }
    EXPECT_EQ(bitsOf(floatAt(r4fl + 16 * x)), bitsOf(alphaF[x]));
    EXPECT_EQ(u16At(y416 + 8 * x), alpha16[x]);
  }
  // Row 3's alpha, pixel 0, lies in row 3 of the alpha rows.
  EXPECT_EQ(u16At(y416 + 3 * 128), alpha16[3 * 16]);
}

// Every row of random macroblocks of both chroma formats, with and without
// alpha, through the general and the aligned 'y416' kernels: each pixel holds
// its alpha, luma and chroma in the 'v216' scale; 4:2:2 odd pixels the
// rounded-up mean with the next sample, pixel 15 pixel 14's until the seam pass.
TEST(ProResY416Kernels, EveryRowAndPixelOfRandomMacroblocks) {
  std::mt19937 random(416);
  std::uniform_int_distribution<int> sample(-4600, 4600);  // past both clamps
  alignas(16) int16_t src[12 * 64];
  alignas(16) uint16_t alpha[16 * 16];
  for (int16_t& s : src) s = int16_t(sample(random));
  for (uint16_t& a : alpha) a = uint16_t(random());
  // Maps the clamped sample to 0..65528 with zero at 32768. The upper limit is 4095 here, against
  // 4064 for 'r4fl'.
  const auto v216 = [](int s) { return uint32_t(clampTo(s, -4096, 4095) * 8 + 32768); };
  struct Kernel {
    const char* name;
    const ProResKernelPair* pair;
    bool is444;
    bool alpha;
  };
  const Kernel kernels[] = {{"422", &proResStore422ToY416, false, false},
                            {"422 alpha", &proResStore422ToY416Alpha, false, true},
                            {"444", &proResStore444ToY416, true, false},
                            {"444 alpha", &proResStore444ToY416Alpha, true, true}};
  for (const Kernel& kernel : kernels)
    for (const bool aligned : {false, true}) {
      alignas(16) uint8_t out[16 * 128 + 4];
      uint8_t* dst = aligned ? out : out + 4;
      (aligned ? kernel.pair->aligned : kernel.pair->general)(
          dst, src, 128, 16, kernel.alpha ? reinterpret_cast<const uint8_t*>(alpha) : nullptr, 32, 1);
      _mm_sfence();
      int mismatches = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          const Expected8 here = expectedSamples(src, kernel.is444, 0, 0, x, y);
          uint32_t cb = v216(here.cb);
          uint32_t cr = v216(here.cr);
          if (!kernel.is444 && x % 2 == 1 && x < 15) {
            const Expected8 next = expectedSamples(src, false, 0, 0, x + 1, y);
            // Each sample is clamped before the mean. Samples 4600 and 0 give (65528 + 32768 + 1)
            // >> 1 = 49148; averaging first would give 51168.
            cb = (cb + v216(next.cb) + 1) >> 1;
            cr = (cr + v216(next.cr) + 1) >> 1;
          }
          const uint32_t want[4] = {kernel.alpha ? alpha[16 * y + x] : 65535u, v216(here.y), cb, cr};
          // Mismatches are all counted, but only the first four are reported one by one.
          for (int c = 0; c < 4; ++c)
            if (u16At(dst + 128 * y + 8 * x + 2 * c) != want[c] && ++mismatches <= 4)
              ADD_FAILURE() << kernel.name << (aligned ? " aligned" : " general") << " pixel " << x << "," << y
                            << " component " << c;
        }
      EXPECT_EQ(mismatches, 0) << kernel.name;
    }
}

// Seam passes on rows of several macroblocks: only pixels 16m - 1 inside the
// width change, to the mean of their neighbours.
TEST(ProResChromaSeams, WidthsAndRoundUp) {
  // Widths 1 and 16 have no seam, 17 has one whose right neighbour is the last visible pixel, and
  // 40 and 48 have seams at 15 and 31.
  for (int width : {1, 16, 17, 40, 48}) {
    const int macroblocks = (width + 15) / 16;
    const int pixels = 16 * macroblocks;
    std::vector<uint8_t> y416(size_t(pixels) * 8 * 2);
    std::vector<uint8_t> r4fl(size_t(pixels) * 16 * 2);
    for (int i = 0; i < 2 * pixels; ++i) {
      for (int c = 0; c < 4; ++c) {
        // On a plain ramp the mean of pixels 14 and 16 would equal pixel 15 and a skipped seam
        // would go unnoticed. The extra 7 on each macroblock's first pixel moves the mean and
        // makes the sum odd, so rounding matters too.
        const uint16_t value = uint16_t(32768 + 7 * i + c + (i % 16 == 0 ? 7 : 0));
        y416[size_t(i) * 8 + 2 * size_t(c)] = uint8_t(value);
        y416[size_t(i) * 8 + 2 * size_t(c) + 1] = uint8_t(value >> 8);
        const float f = float(i) * 0.1f + float(c);
        std::memcpy(&r4fl[size_t(i) * 16 + 4 * size_t(c)], &f, 4);
      }
    }
    const std::vector<uint8_t> y416Before = y416;
    const std::vector<uint8_t> r4flBefore = r4fl;
    proResFixY416ChromaSeams(y416.data(), pixels * 8, width, 2);
    proResFixR4flChromaSeams(r4fl.data(), pixels * 16, width, 2);
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < pixels; ++x) {
        const int i = row * pixels + x;
        // At width 40 pixel 47 is not a seam, because its right neighbour would lie outside the
        // width.
        const bool seam = x % 16 == 15 && x + 1 < width;
        for (int c = 0; c < 4; ++c) {
          const size_t at16 = size_t(i) * 8 + 2 * size_t(c);
          const size_t atF = size_t(i) * 16 + 4 * size_t(c);
          // Components 2 and 3 are chroma; alpha and luma of a seam pixel must stay as they were.
          if (seam && c >= 2) {
            EXPECT_EQ(u16At(&y416[at16]), (u16At(&y416Before[at16 - 8]) + u16At(&y416Before[at16 + 8]) + 1) >> 1);
            EXPECT_EQ(bitsOf(floatAt(&r4fl[atF])),
                      bitsOf((floatAt(&r4flBefore[atF + 16]) + floatAt(&r4flBefore[atF - 16])) * 0.5f));
          } else {
            EXPECT_EQ(u16At(&y416[at16]), u16At(&y416Before[at16])) << "width " << width << " pixel " << x;
            EXPECT_EQ(bitsOf(floatAt(&r4fl[atF])), bitsOf(floatAt(&r4flBefore[atF]))) << "width " << width;
          }
        }
      }
  }
  // Averages round up.
  uint8_t pixels[3 * 8] = {};
  const uint16_t values[3] = {32768, 1, 32775};
  // Stepping by 2 leaves the middle pixel zero, so the result can only come from its neighbours:
  // (32768 + 32775 + 1) >> 1 = 32772, where rounding down would give 32771.
  for (int p = 0; p < 3; p += 2) {
    pixels[8 * p + 4] = uint8_t(values[p]);
    pixels[8 * p + 5] = uint8_t(values[p] >> 8);
  }
  // Pixel 15 and 16 of a row: pass the row starting 14 pixels earlier.
  std::vector<uint8_t> row(17 * 8, 0);
  std::memcpy(&row[14 * 8], pixels, sizeof pixels);
  proResFixY416ChromaSeams(row.data(), int32_t(row.size()), 17, 1);
  EXPECT_EQ(u16At(&row[15 * 8 + 4]), 32772u);
}
