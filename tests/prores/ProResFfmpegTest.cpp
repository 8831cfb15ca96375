// Frames made by ffmpeg's ProRes encoders, decoded by us and compared with
// ffmpeg's own decoded planes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ProResFixtures.h"
#include "ProResTestSupport.h"

using namespace ProResTest;

namespace {

// ffmpeg's reference sample as a 10-bit code, limited as the 'w216' writer limits it.
int referenceCode(const Fixture& f, uint16_t value) {
  // 12-bit samples are rounded to the nearest 10-bit code, so 2050 becomes 2052 >> 2 = 513. The
  // top 12-bit value 4091 gives 1023, which the clamp below then lowers to 1019.
  const int code = f.bits == 12 ? (value + 2) >> 2 : value;
  return std::clamp(code, 4, 1019);
}

// Collects absolute differences between our samples and the reference. The tests judge only max,
// while the mean is just printed.
struct Gap {
  int max = 0;
  double sum = 0;
  long count = 0;
  void add(int ours, int theirs) {
    const int d = std::abs(ours - theirs);
    max = std::max(max, d);
    sum += d;
    ++count;
  }
  // An empty Gap gives 0 instead of dividing by zero. This happens for alpha in formats that carry
  // none.
  double mean() const { return count ? sum / double(count) : 0; }
};

// Compares our 'w216' picture with the reference planes: luma of every pixel,
// chroma of every even pixel.
void compareW216(const Fixture& f, const Decoded& d, const char* name, int maxAllowed = 1) {
  Gap luma;
  Gap chroma;
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* row = d.bytes.data() + size_t(y) * size_t(d.rowBytes);
    for (int x = 0; x < f.width; ++x) {
      // Two pixels share eight bytes: Cb at 0, the even pixel's luma at 2, Cr at 4, the odd
      // pixel's luma at 6. Pixel 5 therefore uses the group at byte 16 and its luma is at byte 22.
      const uint8_t* group = row + 8 * (x / 2);
      // The 10-bit code sits in the top bits of each 16-bit word, so the low six bits are dropped
      // before comparing.
      luma.add(int(little16(group + 2 + 4 * (x & 1)) >> 6), referenceCode(f, f.y[size_t(y) * size_t(f.width) + size_t(x)]));
      if (x % 2 == 0) {
        // 4:4:4 planes have a chroma sample for each pixel, so the index is x itself; 4:2:2 planes
        // have one for each pair. Pixel 6 reads sample 6 or sample 3.
        const size_t c = size_t(y) * size_t(f.chromaWidth()) + size_t(f.is444 ? x : x / 2);
        chroma.add(int(little16(group) >> 6), referenceCode(f, f.cb[c]));
        chroma.add(int(little16(group + 4) >> 6), referenceCode(f, f.cr[c]));
      }
    }
  }
  std::printf("%-28s luma max %d mean %.4f, chroma max %d mean %.4f\n", name, luma.max, luma.mean(), chroma.max,
              chroma.mean());
  // EXPECT rather than ASSERT, so a luma failure still lets chroma be checked.
  EXPECT_LE(luma.max, maxAllowed) << name;
  EXPECT_LE(chroma.max, maxAllowed) << name;
}

FixtureRecipe recipe(const std::string& name, const std::string& encoder, int profile, int width, int height,
                 const std::string& pixelFormat = "yuv422p10le", const std::string& filter = "",
                 const std::vector<std::string>& options = {}) {
  FixtureRecipe s;
  s.name = name;
  s.encoder = encoder;
  s.profile = profile;
  s.width = width;
  s.height = height;
  s.pixelFormat = pixelFormat;
  s.filter = filter;
  s.options = options;
  return s;
}

// Each recipe runs through every TEST_P of FfmpegFrames. Besides the profiles it covers widths and
// heights that don't fill whole 16-pixel macroblocks, different slice sizes, both alpha depths and
// both field orders. At height 486 each field has 243 lines, so fields end inside a macroblock
// too.
std::vector<FixtureRecipe> profileTable() {
  return {
      recipe("ks_proxy", "prores_ks", 0, 96, 64),
      recipe("ks_lt", "prores_ks", 1, 96, 64),
      recipe("ks_standard", "prores_ks", 2, 96, 64),
      recipe("ks_hq", "prores_ks", 3, 96, 64),
      recipe("ks_4444", "prores_ks", 4, 96, 64, "yuv444p10le"),
      recipe("ks_4444xq", "prores_ks", 5, 96, 64, "yuv444p10le"),
      recipe("ks_4444_alpha8", "prores_ks", 4, 96, 64, "yuva444p10le", "", {"-alpha_bits", "8"}),
      recipe("ks_4444_alpha16", "prores_ks", 4, 96, 64, "yuva444p10le", "", {"-alpha_bits", "16"}),
      recipe("aw_proxy", "prores_aw", 0, 96, 64),
      recipe("aw_lt", "prores_aw", 1, 96, 64),
      recipe("aw_standard", "prores_aw", 2, 96, 64),
      recipe("aw_hq", "prores_aw", 3, 96, 64),
      recipe("aw_4444", "prores_aw", 4, 96, 64, "yuv444p10le"),
      recipe("aw_4444xq", "prores_aw", 5, 96, 64, "yuv444p10le"),
      recipe("ks_odd_size", "prores_ks", 3, 71, 37),
      recipe("aw_odd_size", "prores_aw", 3, 70, 37),
      recipe("ks_444_odd_size", "prores_ks", 4, 45, 19, "yuv444p10le"),
      recipe("ks_mbs1", "prores_ks", 3, 80, 32, "yuv422p10le", "", {"-mbs_per_slice", "1"}),
      recipe("ks_mbs2", "prores_ks", 3, 80, 32, "yuv422p10le", "", {"-mbs_per_slice", "2"}),
      recipe("ks_mbs4", "prores_ks", 3, 80, 32, "yuv422p10le", "", {"-mbs_per_slice", "4"}),
      recipe("ks_quant_default", "prores_ks", 2, 64, 48, "yuv422p10le", "", {"-quant_mat", "default"}),
      recipe("ks_tff", "prores_ks", 3, 64, 486, "yuv422p10le", "setfield=tff", {"-flags", "+ildct"}),
      recipe("ks_bff", "prores_ks", 3, 64, 486, "yuv422p10le", "setfield=bff", {"-flags", "+ildct"}),
      recipe("aw_tff", "prores_aw", 3, 64, 486, "yuv422p10le", "setfield=tff", {"-flags", "+ildct"}),
      recipe("ks_tff_small", "prores_ks", 3, 16, 32, "yuv422p10le", "setfield=tff", {"-flags", "+ildct"}),
      recipe("ks_444_tff_alpha", "prores_ks", 4, 48, 486, "yuva444p10le", "setfield=tff", {"-flags", "+ildct"}),
  };
}

class FfmpegFrames : public ::testing::TestWithParam<FixtureRecipe> {};

}  // namespace

TEST_P(FfmpegFrames, W216MatchesFfmpegPlanesWithinOneCode) {
  const FixtureRecipe& s = GetParam();
  const Fixture& f = fixture(s);
  ASSERT_FALSE(f.frame.empty());
  const Decoded d = decodeFrame(f.frame, kW216, f.width, f.height);
  // A successful decode reports the frame's full byte count. This has to hold before comparing,
  // because compareW216 indexes the output without bounds checks.
  ASSERT_EQ(d.status, int32_t(f.frame.size()));
  compareW216(f, d, s.name.c_str());
}

namespace {

// ffmpeg's reference sample rounded to 8 bits.
int reference8(const Fixture& f, uint16_t value) { return f.bits == 12 ? (value + 8) >> 4 : (value + 2) >> 2; }

// Describes how one 8-bit format is laid out and limited, so a single loop can check them all. An
// expected luma is the 8-bit reference plus lumaOffset, then clamped; chroma is clamped without an
// offset.
struct Format8 {
  const char* name;
  uint32_t format;
  // Bytes per pixel. A value of 2 means that two pixels share a four-byte group, and the chroma
  // offsets then count from the start of that group.
  int bytes;
  int lumaOffset, lumaLow, lumaHigh, chromaLow, chromaHigh;
  int lumaAt, cbAt, crAt, alphaAt;  // byte offsets in a pixel (or pair), -1 for none
};

// With 'r408' a reference luma of 16 is expected as 0 and 255 as 239, hence its upper limit. In
// '2vuy' and 'v408' the codes 0 and 255 are kept out of luma and chroma.
constexpr Format8 kFormats8[] = {
    {"2vuy", proResFourCC("2vuy"), 2, 0, 1, 254, 1, 254, 1, 0, 2, -1},
    {"r408", proResFourCC("r408"), 4, -16, 0, 239, 0, 255, 1, 2, 3, 0},
    {"y408", proResFourCC("y408"), 4, 0, 0, 255, 0, 255, 1, 2, 3, 0},
    {"v408", proResFourCC("v408"), 4, 0, 1, 254, 1, 254, 1, 0, 2, 3},
};

}  // namespace

// The 8-bit Y'CbCr formats hold ffmpeg's planes rounded to 8 bits within one
// code after each format's clamp, alpha within one step; 'y416' holds them at
// 16 bits within one 10-bit code (4:2:2) or two 12-bit codes (4:4:4).
TEST_P(FfmpegFrames, EightBitYcbcrAndY416MatchFfmpegPlanes) {
  const FixtureRecipe& s = GetParam();
  const Fixture& f = fixture(s);
  ASSERT_FALSE(f.frame.empty());
  for (const Format8& format : kFormats8) {
    const Decoded d = decodeFrame(f.frame, format.format, f.width, f.height);
    ASSERT_EQ(d.status, int32_t(f.frame.size())) << format.name;
    Gap luma, chroma, alpha;
    for (int y = 0; y < f.height; ++y) {
      const uint8_t* row = d.bytes.data() + size_t(y) * size_t(d.rowBytes);
      for (int x = 0; x < f.width; ++x) {
        const size_t at = size_t(y) * size_t(f.width) + size_t(x);
        const uint8_t* pixel = format.bytes == 2 ? row + 4 * (x / 2) : row + 4 * x;
        // In a '2vuy' pair luma lies at bytes 1 and 3, so it depends on x and lumaAt is not used.
        // Pixel 5 is read from byte 8 + 3 = 11 of the row.
        const int lumaByte = format.bytes == 2 ? 1 + 2 * (x & 1) : format.lumaAt;
        // The clamp matters even where the range is 0 to 255: a 12-bit 4091 rounds to 4099 >> 4 =
        // 256.
        luma.add(pixel[lumaByte], std::clamp(reference8(f, f.y[at]) + format.lumaOffset, format.lumaLow, format.lumaHigh));
        // '2vuy' from 4:4:4 carries the even pixel's chroma.
        const int chromaX = format.bytes == 2 ? x & ~1 : x;
        // For 4:2:2 sources, pixels 4 and 5 both expect sample 2, so the four-byte formats must
        // repeat chroma across the pair, not interpolate it.
        const size_t c = size_t(y) * size_t(f.chromaWidth()) + size_t(f.is444 ? chromaX : chromaX / 2);
        chroma.add(pixel[format.cbAt], std::clamp(reference8(f, f.cb[c]), format.chromaLow, format.chromaHigh));
        chroma.add(pixel[format.crAt], std::clamp(reference8(f, f.cr[c]), format.chromaLow, format.chromaHigh));
        if (format.alphaAt >= 0) {
          // Frames without alpha are expected to come out opaque.
          const int a8 = f.hasAlpha ? reference8(f, f.a[at]) : 255;
          // 'v408' scales alpha to 16 to 235 with rounding: 0 gives 16, 128 gives 16 + 28159 / 255
          // = 126, and 255 gives 235, the same value expected below for an opaque picture.
          const int expected = format.format == proResFourCC("v408") ? 16 + (a8 * 219 + 127) / 255 : a8;
          alpha.add(pixel[format.alphaAt], f.hasAlpha || format.format != proResFourCC("v408") ? expected : 235);
        }
      }
    }
    std::printf("%-28s %s luma max %d mean %.4f, chroma max %d mean %.4f, alpha max %d\n", s.name.c_str(), format.name,
                luma.max, luma.mean(), chroma.max, chroma.mean(), alpha.max);
    EXPECT_LE(luma.max, 1) << format.name;
    EXPECT_LE(chroma.max, 1) << format.name;
    EXPECT_LE(alpha.max, 1) << format.name;
  }
  const Decoded y416 = decodeFrame(f.frame, proResFourCC("y416"), f.width, f.height);
  ASSERT_EQ(y416.status, int32_t(f.frame.size()));
  const int shift = f.bits == 12 ? 4 : 6;
  // ffmpeg keeps its 10-bit samples within 4 to 1019 and its 12-bit ones within 4 to 4091.
  const auto code = [&](const uint8_t* p) {
    // Adds half a step before shifting, so the 16-bit value is rounded to the reference's depth.
    // For 10 bits, 32800 becomes 32832 >> 6 = 513, while 65535 would become 1024 and needs the
    // clamp.
    return std::clamp(int(little16(p) + (1u << (shift - 1))) >> shift, 4, f.bits == 12 ? 4091 : 1019);
  };
  Gap luma, chroma, alpha;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      // Each pixel takes eight bytes: alpha, luma, Cb and Cr as 16-bit words in that order.
      const uint8_t* pixel = y416.bytes.data() + size_t(y) * size_t(y416.rowBytes) + 8 * size_t(x);
      const size_t at = size_t(y) * size_t(f.width) + size_t(x);
      luma.add(code(pixel + 2), f.y[at]);
      // With 4:2:2, odd pixels have no chroma sample of their own in the reference, so only even
      // ones are compared.
      if (f.is444 || x % 2 == 0) {
        const size_t c = size_t(y) * size_t(f.chromaWidth()) + size_t(f.is444 ? x : x / 2);
        chroma.add(code(pixel + 4), f.cb[c]);
        chroma.add(code(pixel + 6), f.cr[c]);
      }
      // Our alpha is cut to its top eight bits while the reference is rounded, a difference that
      // the limit of one step absorbs.
      alpha.add(int(little16(pixel)) >> 8, f.hasAlpha ? reference8(f, f.a[at]) : 255);
    }
  std::printf("%-28s y416 luma max %d mean %.4f, chroma max %d mean %.4f, alpha max %d\n", s.name.c_str(), luma.max,
              luma.mean(), chroma.max, chroma.mean(), alpha.max);
  EXPECT_LE(luma.max, f.bits == 12 ? 2 : 1);
  EXPECT_LE(chroma.max, f.bits == 12 ? 2 : 1);
  EXPECT_LE(alpha.max, 1);
}

// The recipe name becomes the test name suffix, so names in the table must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, FfmpegFrames, ::testing::ValuesIn(profileTable()),
                         [](const ::testing::TestParamInfo<FixtureRecipe>& info) { return info.param.name; });

namespace {

// Decodes ffmpeg's reading of our packed bytes (a 64-pixel-wide picture has
// exactly rgba's row size in every one of these formats) into 16-bit planes.
std::vector<uint16_t> ffmpegReads(const std::string& codec, const std::vector<uint8_t>& bytes, int width, int height,
                                  const std::string& outputFormat, const std::string& folder) {
  // Files are named by codec alone, so the passes for both profiles use the same paths and must
  // not overlap in time.
  const std::string in = folder + "/" + codec + ".packed";
  const std::string out = folder + "/" + codec + ".planes";
  writeBytes(in, bytes);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // Options before -i describe the input: rawvideo cuts the file into rgba-sized pictures, and
  // -c:v makes the chosen codec decode those bytes instead. If ffmpeg fails, the empty result
  // trips the caller's size check.
  if (!runFfmpeg({"-f", "rawvideo", "-pixel_format", "rgba", "-video_size", size, "-c:v", codec, "-i", in, "-f",
                  "rawvideo", "-pix_fmt", outputFormat, out}))
    return {};
  const std::vector<uint8_t> raw = readBytes(out);
  std::vector<uint16_t> planes(raw.size() / 2);
  // The output formats used here store each sample as a little-endian 16-bit word, with the planes
  // one after another.
  for (size_t i = 0; i < planes.size(); ++i) planes[i] = uint16_t(little16(raw.data() + 2 * i));
  return planes;
}

}  // namespace

TEST(FfmpegReadsOurBytes, PackedRgbAndV210GiveOurValuesBack) {
  const std::string folder = fixtureFolder();
  for (const char* profile : {"hq", "4444"}) {
    FixtureRecipe s;
    s.name = std::string("readback_") + profile;
    s.width = 64;
    s.height = 48;
    s.profile = std::string(profile) == "hq" ? 3 : 4;
    s.pixelFormat = s.profile == 3 ? "yuv422p10le" : "yuv444p10le";
    const Fixture& f = fixture(s);
    const size_t pixels = size_t(f.width) * size_t(f.height);
    // R10k, r210 and n302 (ffmpeg's avrp) against our 'b64a'-independent 10-bit values.
    struct Rgb {
      const char* format;
      const char* codec;
      // Position of red's lowest bit in the 32-bit word; green and blue follow at 10 and 20 bits
      // lower. A shift of 22 puts them at 12 and 2, a shift of 20 at 10 and 0.
      int redShift;
      bool bigEndian;
    };
    for (const Rgb& rgb : {Rgb{"R10k", "r10k", 22, true}, Rgb{"r210", "r210", 20, true}, Rgb{"n302", "avrp", 22, false}}) {
      // proResFourCC takes a five-char array, so the pointer is cast back to one. Each format
      // string must therefore be exactly four characters plus its terminator.
      const Decoded d = decodeFrame(f.frame, proResFourCC(reinterpret_cast<const char(&)[5]>(*rgb.format)), f.width, f.height);
      ASSERT_GT(d.status, 0);
      // Rows must have no padding, because ffmpeg reads them as rgba rows and the loop below walks
      // the pixels with one flat index.
      ASSERT_EQ(d.rowBytes, f.width * 4);
      const std::vector<uint16_t> planes = ffmpegReads(rgb.codec, d.bytes, f.width, f.height, "gbrp10le", folder);
      ASSERT_EQ(planes.size(), 3 * pixels) << rgb.codec;
      int mismatches = 0;
      for (size_t p = 0; p < pixels; ++p) {
        const uint8_t* b = d.bytes.data() + 4 * p;
        const uint32_t word = rgb.bigEndian ? (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]
                                            : (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0];
        const int step = rgb.redShift - 10;
        const uint16_t r = uint16_t((word >> rgb.redShift) & 1023);
        const uint16_t g = uint16_t((word >> step) & 1023);
        const uint16_t bl = uint16_t((word >> (step - 10)) & 1023);
        // gbrp10le stores green, blue, then red. With 64 x 48 = 3072 pixels the planes start at 0,
        // 3072 and 6144.
        if (planes[p] != g || planes[pixels + p] != bl || planes[2 * pixels + p] != r) ++mismatches;
      }
      EXPECT_EQ(mismatches, 0) << profile << " " << rgb.format;
    }
    const Decoded v210 = decodeFrame(f.frame, proResFourCC("v210"), f.width, f.height);
    // 'w216' from the same frame supplies the expected values: its top ten bits must equal what
    // ffmpeg unpacks from 'v210', with no tolerance.
    const Decoded w216 = decodeFrame(f.frame, proResFourCC("w216"), f.width, f.height);
    ASSERT_EQ(v210.rowBytes, f.width * 4);
    const std::vector<uint16_t> planes = ffmpegReads("v210", v210.bytes, f.width, f.height, "yuv422p10le", folder);
    // One full luma plane plus two half-width chroma planes make two samples per pixel.
    ASSERT_EQ(planes.size(), 2 * pixels);
    int mismatches = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const uint8_t* group = w216.bytes.data() + size_t(y) * size_t(w216.rowBytes) + 8 * size_t(x / 2);
        if (planes[size_t(y * f.width + x)] != little16(group + 2 + 4 * (x & 1)) >> 6) ++mismatches;
        if (x % 2 == 0) {
          // Chroma rows are half as wide as luma rows: y = 3, x = 10 gives 96 + 5 = 101. Cb starts
          // after the luma plane and Cr half a plane later.
          const size_t c = size_t(y * f.width / 2 + x / 2);
          if (planes[pixels + c] != little16(group) >> 6 || planes[pixels + pixels / 2 + c] != little16(group + 4) >> 6)
            ++mismatches;
        }
      }
    EXPECT_EQ(mismatches, 0) << profile << " v210";
  }
}
