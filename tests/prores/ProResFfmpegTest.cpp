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

constexpr uint32_t kW216 = proResFourCC("w216");

// ffmpeg's reference sample as a 10-bit code, limited as the 'w216' writer limits it.
int referenceCode(const Fixture& f, uint16_t value) {
  const int code = f.bits == 12 ? (value + 2) >> 2 : value;
  return std::clamp(code, 4, 1019);
}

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
      const uint8_t* group = row + 8 * (x / 2);
      luma.add(int(little16(group + 2 + 4 * (x & 1)) >> 6), referenceCode(f, f.y[size_t(y) * size_t(f.width) + size_t(x)]));
      if (x % 2 == 0) {
        const size_t c = size_t(y) * size_t(f.chromaWidth()) + size_t(f.is444 ? x : x / 2);
        chroma.add(int(little16(group) >> 6), referenceCode(f, f.cb[c]));
        chroma.add(int(little16(group + 4) >> 6), referenceCode(f, f.cr[c]));
      }
    }
  }
  std::printf("%-28s luma max %d mean %.4f, chroma max %d mean %.4f\n", name, luma.max, luma.mean(), chroma.max,
              chroma.mean());
  EXPECT_LE(luma.max, maxAllowed) << name;
  EXPECT_LE(chroma.max, maxAllowed) << name;
}

FixtureSpec spec(const std::string& name, const std::string& encoder, int profile, int width, int height,
                 const std::string& pixelFormat = "yuv422p10le", const std::string& filter = "",
                 const std::vector<std::string>& options = {}) {
  FixtureSpec s;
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

std::vector<FixtureSpec> profileTable() {
  return {
      spec("ks_proxy", "prores_ks", 0, 96, 64),
      spec("ks_lt", "prores_ks", 1, 96, 64),
      spec("ks_standard", "prores_ks", 2, 96, 64),
      spec("ks_hq", "prores_ks", 3, 96, 64),
      spec("ks_4444", "prores_ks", 4, 96, 64, "yuv444p10le"),
      spec("ks_4444xq", "prores_ks", 5, 96, 64, "yuv444p10le"),
      spec("ks_4444_alpha8", "prores_ks", 4, 96, 64, "yuva444p10le", "", {"-alpha_bits", "8"}),
      spec("ks_4444_alpha16", "prores_ks", 4, 96, 64, "yuva444p10le", "", {"-alpha_bits", "16"}),
      spec("aw_proxy", "prores_aw", 0, 96, 64),
      spec("aw_lt", "prores_aw", 1, 96, 64),
      spec("aw_standard", "prores_aw", 2, 96, 64),
      spec("aw_hq", "prores_aw", 3, 96, 64),
      spec("aw_4444", "prores_aw", 4, 96, 64, "yuv444p10le"),
      spec("aw_4444xq", "prores_aw", 5, 96, 64, "yuv444p10le"),
      spec("ks_odd_size", "prores_ks", 3, 71, 37),
      spec("aw_odd_size", "prores_aw", 3, 70, 37),
      spec("ks_444_odd_size", "prores_ks", 4, 45, 19, "yuv444p10le"),
      spec("ks_mbs1", "prores_ks", 3, 80, 32, "yuv422p10le", "", {"-mbs_per_slice", "1"}),
      spec("ks_mbs2", "prores_ks", 3, 80, 32, "yuv422p10le", "", {"-mbs_per_slice", "2"}),
      spec("ks_mbs4", "prores_ks", 3, 80, 32, "yuv422p10le", "", {"-mbs_per_slice", "4"}),
      spec("ks_quant_default", "prores_ks", 2, 64, 48, "yuv422p10le", "", {"-quant_mat", "default"}),
      spec("ks_tff", "prores_ks", 3, 64, 486, "yuv422p10le", "setfield=tff", {"-flags", "+ildct"}),
      spec("ks_bff", "prores_ks", 3, 64, 486, "yuv422p10le", "setfield=bff", {"-flags", "+ildct"}),
      spec("aw_tff", "prores_aw", 3, 64, 486, "yuv422p10le", "setfield=tff", {"-flags", "+ildct"}),
      spec("ks_tff_small", "prores_ks", 3, 16, 32, "yuv422p10le", "setfield=tff", {"-flags", "+ildct"}),
      spec("ks_444_tff_alpha", "prores_ks", 4, 48, 486, "yuva444p10le", "setfield=tff", {"-flags", "+ildct"}),
  };
}

class FfmpegFrames : public ::testing::TestWithParam<FixtureSpec> {};

}  // namespace

TEST_P(FfmpegFrames, W216MatchesFfmpegPlanesWithinOneCode) {
  const FixtureSpec& s = GetParam();
  const Fixture& f = fixture(s);
  ASSERT_FALSE(f.frame.empty());
  const Decoded d = decodeFrame(f.frame, kW216, f.width, f.height);
  ASSERT_EQ(d.status, int32_t(f.frame.size()));
  compareW216(f, d, s.name.c_str());
}

INSTANTIATE_TEST_SUITE_P(Profiles, FfmpegFrames, ::testing::ValuesIn(profileTable()),
                         [](const ::testing::TestParamInfo<FixtureSpec>& info) { return info.param.name; });
