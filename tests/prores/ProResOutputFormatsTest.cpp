// Whole frames into 'y416', 'r4fl' and the alpha formats, checked against
// our own 'v216' of the same frame and against ffmpeg's alpha.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

#include "ProResFixtures.h"
#include "ProResTestSupport.h"
#include "support/GuardedBuffer.h"

using namespace ProResTest;

namespace {

FixtureRecipe sizedRecipe(const std::string& name, int width, int height, const std::string& pixelFormat = "yuv422p10le",
                      int profile = 3) {
  FixtureRecipe s;
  s.name = name;
  s.width = width;
  s.height = height;
  s.pixelFormat = pixelFormat;
  s.profile = profile;
  return s;
}

uint32_t bitsAt(const uint8_t* p) {
  uint32_t bits;
  std::memcpy(&bits, p, 4);
  return bits;
}

// The decoded 13-bit sample a 'v216' value stands for.
int sampleOf(uint32_t v216) { return (int(v216) - 32768) / 8; }

float r4flLuma(int s) { return float(std::clamp(s, -4096, 4064) + 3584) * (1.0f / 8160.0f); }
float r4flChroma(int s) { return float(std::clamp(s, -4096, 4064) + 4096) * (1.0f / 8160.0f); }

}  // namespace

// 4:2:2 'y416' and 'r4fl' follow from 'v216': even pixels co-sited, odd ones
// the mean of their neighbours, also across macroblocks inside the width; the
// last pixel of a row's last macroblock repeats its left neighbour.
TEST(ProResOutputFormats, Y416AndR4flOf422FramesFollowFromV216) {
  for (const FixtureRecipe& recipe : {sizedRecipe("width40", 40, 34), sizedRecipe("width16", 16, 18),
                                  sizedRecipe("width17", 17, 16)}) {
    const Fixture& f = fixture(recipe);
    ASSERT_FALSE(f.frame.empty());
    const Decoded v216 = decodeFrame(f.frame, kV216, f.width, f.height);
    const Decoded y416 = decodeFrame(f.frame, kY416, f.width, f.height);
    const Decoded r4fl = decodeFrame(f.frame, kR4fl, f.width, f.height);
    ASSERT_GT(v216.status, 0);
    ASSERT_GT(y416.status, 0);
    ASSERT_GT(r4fl.status, 0);
    const int padded = (f.width + 15) & ~15;
    int mismatches = 0;
    for (int y = 0; y < f.height; ++y) {
      const uint8_t* source = v216.bytes.data() + size_t(y) * size_t(v216.rowBytes);
      const auto chroma = [&](int pair, int c) { return little16(source + 8 * pair + 2 * c); };
      for (int x = 0; x < padded; ++x) {
        const uint8_t* p16 = y416.bytes.data() + size_t(y) * size_t(y416.rowBytes) + 8 * size_t(x);
        const uint8_t* pf = r4fl.bytes.data() + size_t(y) * size_t(r4fl.rowBytes) + 16 * size_t(x);
        const uint32_t luma = little16(source + 8 * (x / 2) + 2 + 4 * (x & 1));
        if (little16(p16 + 2) != luma || little16(p16) != 65535) ++mismatches;
        if (bitsAt(pf + 4) != bitsOf(r4flLuma(sampleOf(luma))) || floatAt(pf) != 1.0f) ++mismatches;
        const int k = x / 2;
        // The right neighbour: inside the macroblock, or across a seam inside the width.
        const bool averaged = x % 2 == 1 && (x % 16 != 15 || x + 1 < f.width);
        for (int c = 0; c < 2; ++c) {
          const uint32_t a = chroma(k, 2 * c);
          const uint32_t b = averaged ? chroma(k + 1, 2 * c) : a;
          const uint32_t want16 = averaged ? (a + b + 1) >> 1 : a;
          const float fa = r4flChroma(sampleOf(a));
          const float wantF = averaged ? (fa + r4flChroma(sampleOf(b))) * 0.5f : fa;
          if (little16(p16 + 4 + 2 * c) != want16 && ++mismatches < 5)
            ADD_FAILURE() << recipe.name << " y416 pixel " << x << "," << y << " component " << c;
          if (bitsAt(pf + 8 + 4 * c) != bitsOf(wantF) && ++mismatches < 5)
            ADD_FAILURE() << recipe.name << " r4fl pixel " << x << "," << y << " component " << c;
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << recipe.name;
  }
}

// Alpha kept: every alpha format within one 8-bit step of ffmpeg's alpha.
// Discarded: the opaque constant of each format.
TEST(ProResOutputFormats, AlphaOfEveryAlphaFormatKeptAndDiscarded) {
  FixtureRecipe recipe = sizedRecipe("alpha_formats", 48, 32, "yuva444p10le", 4);
  recipe.options = {"-alpha_bits", "16"};
  const Fixture& f = fixture(recipe);
  ASSERT_FALSE(f.frame.empty());
  ASSERT_TRUE(f.hasAlpha);
  struct Format {
    const char* name;
    uint32_t format;
    int bytes;
    int alphaAt;
    double opaque;
    double (*read)(const uint8_t*);  // alpha on the 8-bit scale
  };
  const auto byte = [](const uint8_t* p) { return double(*p); };
  const Format formats[] = {
      {"r408", proResFourCC("r408"), 4, 0, 255, byte},
      {"y408", proResFourCC("y408"), 4, 0, 255, byte},
      {"v408", proResFourCC("v408"), 4, 3, 235, [](const uint8_t* p) { return (*p - 16) * 255.0 / 219.0; }},
      {"32", 32, 4, 0, 255, byte},
      {"BGRA", proResFourCC("BGRA"), 4, 3, 255, byte},
      {"y416", kY416, 8, 0, 65535, [](const uint8_t* p) { return little16(p) / 257.0; }},
      {"r4fl", kR4fl, 16, 0, 1.0, [](const uint8_t* p) { return double(floatAt(p)) * 255.0; }},
  };
  for (const Format& format : formats) {
    const Decoded kept = decodeFrame(f.frame, format.format, f.width, f.height);
    const Decoded discarded = decodeFrame(f.frame, format.format, f.width, f.height, 0, true);
    ASSERT_GT(kept.status, 0) << format.name;
    ASSERT_GT(discarded.status, 0) << format.name;
    double worst = 0;
    int notOpaque = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const size_t at = size_t(y) * size_t(kept.rowBytes) + size_t(format.bytes * x + format.alphaAt);
        const double theirs = f.a[size_t(y * f.width + x)] / 16.0;  // 12-bit planes
        worst = std::max(worst, std::abs(format.read(kept.bytes.data() + at) - theirs));
        const uint8_t* opaque = discarded.bytes.data() + at;
        const double value = format.bytes == 8 ? little16(opaque) : (format.bytes == 16 ? floatAt(opaque) : *opaque);
        if (value != format.opaque) ++notOpaque;
      }
    std::printf("%s alpha: max |delta| %.3f 8-bit steps\n", format.name, worst);
    EXPECT_LE(worst, 1.0 + 1e-9) << format.name;
    EXPECT_EQ(notOpaque, 0) << format.name;
  }
}

// Workers start in the opening thread's rounding mode and a start hook may
// change it; the float writers still give the default mode's results.
TEST(ProResOutputFormats, R4flIsTheSameWhateverTheOpeningThreadsRoundingMode) {
  const Fixture& f = fixture(sizedRecipe("width40", 40, 34));
  const Decoded normal = decodeFrame(f.frame, kR4fl, f.width, f.height);
  ASSERT_GT(normal.status, 0);
  const unsigned saved = _mm_getcsr();
  const int savedRounding = std::fegetround();
  std::fesetround(FE_UPWARD);
  std::vector<uint8_t> pixels(normal.bytes.size());
  ProResPixelBuffer buffer{pixels.data(), normal.rowBytes, kR4fl, f.width, f.height};
  ProResDecoderHandle decoder = proResOpenDecoder(2, [] { std::fesetround(FE_TOWARDZERO); });
  const int32_t status = proResDecodeFrame(decoder, f.frame.data(), int32_t(f.frame.size()), &buffer, 0, 0);
  proResCloseDecoder(decoder);
  std::fesetround(savedRounding);
  _mm_setcsr(saved);
  ASSERT_GT(status, 0);
  EXPECT_EQ(pixels, normal.bytes);
}

// Cut and damaged frames into every new format and reduction, the destination
// between guard pages both at its end and at an unaligned start: a status or
// success, never a write outside.
TEST(ProResOutputFormats, DamagedFramesIntoEveryFormatAndReductionStayInside) {
  FixtureRecipe alpha = sizedRecipe("alpha_formats", 48, 32, "yuva444p10le", 4);
  alpha.options = {"-alpha_bits", "16"};
  FixtureRecipe interlaced = sizedRecipe("damaged_tff", 40, 36);
  interlaced.filter = "setfield=tff";
  interlaced.options = {"-flags", "+ildct"};
  const uint32_t formats[] = {proResFourCC("2vuy"), proResFourCC("r408"), proResFourCC("y408"), proResFourCC("v408"),
                              32, proResFourCC("BGRA"), kY416, kR4fl};
  for (const FixtureRecipe& recipe : {alpha, interlaced, sizedRecipe("width40", 40, 34)}) {
    const Fixture& f = fixture(recipe);
    ASSERT_FALSE(f.frame.empty());
    std::vector<std::vector<uint8_t>> frames;
    for (size_t cut : {size_t(40), f.frame.size() / 3, f.frame.size() - 5}) {
      std::vector<uint8_t> frame(f.frame.begin(), f.frame.begin() + std::ptrdiff_t(cut));
      for (int i = 0; i < 4; ++i) frame[size_t(i)] = uint8_t(cut >> (24 - 8 * i));
      frames.push_back(frame);
    }
    std::vector<uint8_t> scrambled = f.frame;
    for (size_t i = 200; i < scrambled.size(); i += 37) scrambled[i] = uint8_t(scrambled[i] * 13 + 7);
    frames.push_back(scrambled);
    for (const std::vector<uint8_t>& frame : frames)
      for (uint32_t format : formats)
        for (int downscale : {0, 1, 2}) {
          const int32_t rowBytes = proResBytesPerRow(f.width, format, downscale);
          const int32_t height = downscale == 0 ? f.height : f.height / 2;
          for (size_t offset : {size_t(0), size_t(4)}) {
            // offset 0: ends at the back guard page; 4: starts 4 bytes after the front one.
            TestSupport::GuardedBuffer destination(size_t(rowBytes) * size_t(height), offset == 0, offset);
            ProResPixelBuffer buffer{destination.data(), rowBytes, format, f.width, height};
            ProResDecoderHandle decoder = proResOpenDecoder(2, nullptr);
            const int32_t status =
                proResDecodeFrame(decoder, frame.data(), int32_t(frame.size()), &buffer, downscale, 0);
            proResCloseDecoder(decoder);
            EXPECT_TRUE(status == int32_t(frame.size()) || status == kProResMalformedFrame ||
                        (status == kProResNoOutputKernel && downscale != 0))
                << recipe.name << " format " << format << " downscale " << downscale << " status " << status;
          }
        }
  }
}
