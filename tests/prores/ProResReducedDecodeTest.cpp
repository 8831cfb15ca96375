// Reduced decodes into '2vuy', 'r408' and 'y408' through every decode mode,
// against ffmpeg's full decode averaged over each reduced pixel's area.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ProResFixtures.h"
#include "ProResTestSupport.h"
#include "prores/ProResFrameDecoder.h"

using namespace ProResTest;

namespace {

struct Mode {
  // The shifts are right shifts applied to the frame size, so mode 8 (h 1, v 2) turns a 64x64
  // frame into 32x16.
  int mode, h, v;
};
// The shifts of each private decode mode over the whole frame.
constexpr Mode kModes[] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1}, {6, 1, 1},
                           {7, 1, 1}, {8, 1, 2}, {9, 2, 2}, {10, 2, 3}, {11, 3, 3}};

FixtureRecipe reducedRecipe(const std::string& name, const std::string& pixelFormat, const std::string& filter,
                        bool interlaced) {
  FixtureRecipe s;
  s.name = name;
  s.width = 64;
  s.height = 64;
  s.pixelFormat = pixelFormat;
  s.profile = pixelFormat == "yuv422p10le" ? 3 : 4;
  s.filter = filter;
  if (interlaced) {
    // The comma goes in only behind an existing filter; an empty chain must not begin with a
    // separator.
    s.filter += s.filter.empty() ? "setfield=tff" : ",setfield=tff";
    s.options = {"-flags", "+ildct"};
  }
  return s;
}

struct Reduced {
  int32_t status = 0;
  int32_t rowBytes = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
};

// Each call creates and destroys its own decoder, so nothing carries over from one mode to the
// next. A failed decode still returns a full-sized buffer, so callers check the status before
// comparing pixels.
Reduced decodeMode(const Fixture& f, uint32_t format, const Mode& m) {
  Reduced r;
  r.width = f.width >> m.h;
  r.height = f.height >> m.v;
  const int bytesPerPixel = format == k2vuy ? 2 : 4;
  // The width is rounded up to 16 pixels before the shift and the row to 16 bytes after it. A
  // width of 70 at h 2 in '2vuy' gives 80 >> 2 = 20 pixels, 40 bytes, and so 48 bytes per row.
  r.rowBytes = ((((f.width + 15) & ~15) >> m.h) * bytesPerPixel + 15) & ~15;
  // The nonzero fill keeps pixels that the decoder leaves unwritten from passing as decoded black.
  r.bytes.assign(size_t(r.rowBytes) * size_t(r.height), 0xA5);
  ProResDecoder* decoder = proResCreateDecoder(3, nullptr);
  const ProResDecodeTarget target{r.bytes.data(), r.rowBytes, format, r.width, r.height};
  const ProResBufferChain chain{f.frame.data(), f.frame.size(), nullptr};
  r.status = proResDecodeFramePrivate(decoder, chain, target, m.mode, 0, nullptr);
  proResDestroyDecoder(decoder);
  return r;
}

// ffmpeg's plane averaged over the frame rows and columns a reduced pixel
// stands for; an interlaced frame's reduced picture is one field.
struct Area {
  const Fixture& f;
  Mode m;
  bool interlaced;
  bool bottomField;
  // x0 and columns count full-size luma columns. Dividing by columnScale maps them to the plane's
  // own columns, so with a scale of 2 each 4:2:2 chroma sample enters the sum twice and the mean
  // is unchanged.
  double mean(const std::vector<uint16_t>& plane, int planeWidth, int columnScale, int x0, int columns, int y) const {
    // A field already has half the frame's rows, which uses up one step of the vertical shift. An
    // interlaced area therefore needs m.v of at least 1, or this shift would be negative.
    const int fieldShift = interlaced ? m.v - 1 : m.v;
    double sum = 0;
    int count = 0;
    for (int i = 0; i < (1 << fieldShift); ++i) {
      // With v 2 and y 3, a progressive area covers rows 12 to 15, the top field rows 12 and 14,
      // and the bottom field rows 13 and 15.
      const int row = interlaced ? 2 * ((y << fieldShift) + i) + (bottomField ? 1 : 0) : (y << fieldShift) + i;
      for (int c = 0; c < columns; ++c) {
        sum += plane[size_t(row) * size_t(planeWidth) + size_t((x0 + c) / columnScale)];
        ++count;
      }
    }
    // Dividing by 16 for 12-bit planes or by 4 otherwise brings the mean to the 8-bit scale of the
    // decoded bytes, keeping its fraction.
    return sum / count / (f.bits == 12 ? 16.0 : 4.0);
  }
};

struct Worst {
  double max = 0;
  double squares = 0;
  long count = 0;
  void add(int ours, double theirs) {
    const double d = ours - theirs;
    max = std::max(max, std::abs(d));
    squares += d * d;
    ++count;
  }
  // Identical pictures would divide by zero, so they report a fixed 99 dB. A constant error of one
  // code gives about 48.1 dB.
  double psnr() const { return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (squares / double(count))); }
};

// Compares one reduced decode; returns the worst luma and chroma distances.
void compare(const Fixture& f, const Reduced& r, uint32_t format, const Area& area, Worst& luma, Worst& chroma) {
  const int scale = 1 << area.m.h;
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* row = r.bytes.data() + size_t(y) * size_t(r.rowBytes);
    for (int x = 0; x < r.width; ++x) {
      const double theirsY = area.mean(f.y, f.width, 1, x * scale, scale, y);
      if (format == k2vuy) {
        // Luma sits in the odd bytes of each four-byte pair: x 5 reads byte 4 * 2 + 1 + 2 = 11.
        // The expected mean is clamped to 1..254, the range this format's codes are held to here.
        luma.add(row[4 * (x / 2) + 1 + 2 * (x & 1)], std::clamp(theirsY, 1.0, 254.0));
        if (x % 2 == 1) continue;
        // The pair's chroma: the even pixel's area of a 4:4:4 plane, both pixels' of a 4:2:2 one.
        const int columnScale = f.is444 ? 1 : 2;
        const int columns = f.is444 ? scale : 2 * scale;
        for (int c = 0; c < 2; ++c)
          chroma.add(row[4 * (x / 2) + 2 * c],
                     std::clamp(area.mean(c == 0 ? f.cb : f.cr, f.chromaWidth(), columnScale, x * scale, columns, y), 1.0,
                                254.0));
        continue;
      }
      const uint8_t* pixel = row + 4 * x;
      // 'r408' luma is stored 16 codes lower than in 'y408', so the expected mean is shifted and
      // clamped to match.
      luma.add(pixel[1], format == kR408 ? std::clamp(theirsY - 16, 0.0, 239.0) : theirsY);
      // 4:2:2 chroma repeats on the pixels of a pair.
      const int x0 = f.is444 ? x * scale : (x & ~1) * scale;
      const int columns = f.is444 ? scale : 2 * scale;
      for (int c = 0; c < 2; ++c)
        chroma.add(pixel[2 + c], area.mean(c == 0 ? f.cb : f.cr, f.chromaWidth(), f.is444 ? 1 : 2, x0, columns, y));
    }
  }
}

}  // namespace

TEST(ProResReducedDecode, FlatFieldsAndGradientsEqualTheAveragedFullDecode) {
  const std::string flat = "format=yuv444p,geq=lum=140:cb=90:cr=170";
  // Over 64x64, luma runs from 40 to 229, Cb from 60 to 186 and Cr from 200 down to 74, so no ramp
  // reaches the 8-bit limits.
  const std::string gradient = "format=yuv444p,geq=lum='40+2*X+Y':cb='60+2*Y':cr='200-2*X'";
  for (const char* pixelFormat : {"yuv422p10le", "yuv444p10le"})
    for (bool interlaced : {false, true})
      for (const auto& [kind, filter] : {std::pair{"flat", flat}, std::pair{"gradient", gradient}}) {
        const std::string name = std::string("reduced_") + kind + "_" + pixelFormat + (interlaced ? "_tff" : "");
        const Fixture& f = fixture(reducedRecipe(name, pixelFormat, filter, interlaced));
        ASSERT_FALSE(f.frame.empty());
        if (std::string(kind) == "gradient") {
          // Opposite corners must differ, or a gradient that came out flat would test no more than
          // the flat fixture does.
          ASSERT_NE(f.y[0], f.y[size_t(f.width * f.height - 1)]);
        }
        for (const Mode& m : kModes) {
          for (uint32_t format : {k2vuy, kR408, kY408}) {
            const Reduced r = decodeMode(f, format, m);
            // These three modes are accepted for interlaced frames only; a progressive frame has
            // to be refused with this status.
            if (!interlaced && m.mode >= 3 && m.mode <= 5) {
              EXPECT_EQ(r.status, kProResUnsupportedMode) << name << " mode " << m.mode;
              continue;
            }
            // A successful decode returns the number of bytes in the frame.
            ASSERT_EQ(r.status, int32_t(f.frame.size())) << name << " mode " << m.mode;
            // Mode 1 gives the whole frame even when interlaced, so it is compared with frame
            // rows. Mode 4 is compared with the bottom field, the other modes with the top one.
            const Area area{f, m, interlaced && m.mode != 1, m.mode == 4};
            Worst luma, chroma;
            compare(f, r, format, area, luma, chroma);
            EXPECT_LE(luma.max, 2.0) << name << " mode " << m.mode << " format " << format;
            EXPECT_LE(chroma.max, 2.0) << name << " mode " << m.mode << " format " << format;
          }
        }
      }
}

// testsrc2's detail: the PSNR of each reduced size against the averaged full
// decode, for the record; alpha is point-sampled.
TEST(ProResReducedDecode, TestPatternPsnrAndPointSampledAlpha) {
  FixtureRecipe recipe = reducedRecipe("reduced_pattern_alpha", "yuva444p10le", "", false);
  recipe.options = {"-alpha_bits", "16"};
  const Fixture& f = fixture(recipe);
  ASSERT_FALSE(f.frame.empty());
  for (const Mode& m : kModes) {
    if (m.mode >= 3 && m.mode <= 5) continue;
    const Reduced r = decodeMode(f, kR408, m);
    ASSERT_EQ(r.status, int32_t(f.frame.size())) << "mode " << m.mode;
    Worst luma, chroma;
    compare(f, r, kR408, Area{f, m, false, false}, luma, chroma);
    std::printf("testsrc2 4444 mode %2d (h %d, v %d): r408 luma PSNR %.1f dB, chroma PSNR %.1f dB\n", m.mode, m.h, m.v,
                luma.psnr(), chroma.psnr());
    // 20 dB corresponds to an RMS error of about 25 codes, a loose floor for detailed content.
    // Chroma is printed but not checked.
    EXPECT_GT(luma.psnr(), 20.0) << "mode " << m.mode;
    int alphaGap = 0;
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        // Alpha is compared with the one source sample at the area's top left: in mode 11, pixel
        // (1, 2) reads column 8, row 16. Rounding takes 4095 to 256, which the one-code tolerance
        // allows against a stored 255.
        const int theirs = (f.a[size_t(y << m.v) * size_t(f.width) + size_t(x << m.h)] + 8) >> 4;
        alphaGap = std::max(alphaGap, std::abs(r.bytes[size_t(y) * size_t(r.rowBytes) + 4 * size_t(x)] - theirs));
      }
    EXPECT_LE(alphaGap, 1) << "mode " << m.mode;
  }
}
