// The ProRes encoder's rate control: frames fitted to a target within a
// limit, and the fixed quantiser's measured and written sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "ProResEncodeSupport.h"
#include "ProResTestSupport.h"
#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResPictureEncoder.h"
#include "prores/ProResSliceCoder.h"
#include "prores/ProResSliceQuantiser.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace ProResTest;

namespace {

// 'y416' content: smooth, textured or noise, with alpha a gentle ramp.
Picture content(const std::string& kind, int32_t width, int32_t height) {
  Picture p{kY416, width, height, 8 * width, {}};
  p.bytes.resize(size_t(p.rowBytes) * size_t(height));
  std::mt19937 random(11);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      double luma = 0.5 + 0.4 * std::sin(x * 0.05) * std::cos(y * 0.04);
      if (kind == "texture") luma += 0.2 * std::sin(x * 1.3 + y * 0.7);
      if (kind == "noise") luma = double(random() % 1000) / 1000;
      const uint16_t v[4] = {uint16_t(65535 - x), uint16_t(4096 + 56064 * std::clamp(luma, 0.0, 1.0)),
                             uint16_t(32768 + 9000 * std::sin(y * 0.2)), uint16_t(32768 + 9000 * std::cos(x * 0.3))};
      std::memcpy(p.bytes.data() + size_t(y) * p.rowBytes + 8 * x, v, 8);
    }
  return p;
}

// 'y416' content whose macroblocks are all alike: a 16 x 16 tile of noise of
// the given amplitude.
Picture uniformContent(int32_t width, int32_t height, int32_t amplitude) {
  Picture p{kY416, width, height, 8 * width, {}};
  p.bytes.resize(size_t(p.rowBytes) * size_t(height));
  std::mt19937 random(5);
  uint16_t tile[16][16][3];
  for (auto& row : tile)
    for (auto& pixel : row)
      for (int c = 0; c < 3; ++c)
        pixel[c] = uint16_t(c == 0 ? 8192 + random() % amplitude : 32768 - amplitude / 8 + random() % (amplitude / 4));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t* t = tile[y % 16][x % 16];
      const uint16_t v[4] = {65535, t[0], t[1], t[2]};
      std::memcpy(p.bytes.data() + size_t(y) * p.rowBytes + 8 * x, v, 8);
    }
  return p;
}

struct KeptRun {
  Encoded frame;
  std::vector<ProResEncoderSlice> slices;
  int32_t headerSize = 0;
};

// Encodes and keeps a copy of the slice records of the (last) picture; only
// their numbers are read afterwards, never what they point at.
KeptRun encodeKeeping(const Picture& picture, const ProResEncodeParams& params) {
  KeptRun run;
  ProResEncoder encoder;
  proResEncoderCreate(&encoder, 4, nullptr);
  run.frame.frame.assign(size_t(64 * picture.width * picture.height + 100000), 0);
  const ProResEncodeSource source{picture.bytes.data(), picture.rowBytes, picture.format, picture.width,
                                  picture.height, 0, nullptr};
  run.frame.status = proResEncodeFrame(&encoder, &source, &params, run.frame.frame.data(),
                                       int32_t(run.frame.frame.size()), &run.frame.frameSize, &run.frame.opaque);
  if (run.frame.status == 0) run.frame.frame.resize(size_t(run.frame.frameSize));
  const ProResPictureEncoder& pictures = *encoder.pictureEncoder;
  run.slices.assign(pictures.slices.begin(), pictures.slices.begin() + pictures.slicesPerRow * pictures.mbHeight);
  run.headerSize = encoder.sliceHeaderSize;
  proResEncoderDestroy(&encoder);
  return run;
}

// What the rate control counts of a frame: the slices' bytes without their headers.
int64_t payloadOf(const KeptRun& run) {
  int64_t sum = 0;
  for (const ProResEncoderSlice& s : run.slices) sum += s.codedSize - run.headerSize;
  return sum;
}

ProResEncodeParams rateParams(int32_t chroma, int32_t target, int32_t limit, int32_t interlace = 0) {
  ProResEncodeParams params = encodeParams(chroma, 1, 1);
  params.rateControl = 4;
  params.targetBytes = target;
  params.limitBytes = limit;
  params.interlaceMode = interlace;
  return params;
}

}  // namespace

TEST(ProResEncoderRate, FramesFitTheirTargets) {
  struct Case {
    const char* kind;
    int32_t width, height, chroma, interlace;
    double share;  // of the fixed-quantiser-1 frame the target asks for
  };
  const Case cases[] = {{"smooth", 192, 128, 2, 0, 0.6}, {"texture", 192, 128, 2, 0, 0.3},
                        {"texture", 256, 96, 3, 0, 0.15}, {"noise", 160, 112, 2, 0, 0.4},
                        {"noise", 160, 112, 3, 1, 0.2},   {"texture", 200, 81, 2, 2, 0.5},
                        {"smooth", 640, 360, 2, 0, 0.08}, {"noise", 320, 176, 3, 0, 0.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const Picture picture = content(c.kind, c.width, c.height);
    ProResEncodeParams fixed = encodeParams(c.chroma, 1, 1);
    fixed.interlaceMode = c.interlace;
    const Encoded finest = encodePicture(picture, fixed);
    fixed.quantIndex = 224;
    const Encoded coarsest = encodePicture(picture, fixed);
    ASSERT_EQ(finest.status, 0);
    const int32_t target = int32_t(double(finest.frame.size()) * c.share);
    const int32_t limit = target + target / 10;
    const KeptRun run = encodeKeeping(picture, rateParams(c.chroma, target, limit, c.interlace));
    ASSERT_EQ(run.frame.status, 0);
    const int32_t size = int32_t(run.frame.frame.size());
    const bool reachable = int32_t(coarsest.frame.size()) <= limit;
    std::printf("%-8s %3dx%-3d chroma %d interlace %d: quantiser 1 %7zu, 224 %6zu, target %7d limit %7d -> %7d "
                "(%+.1f%% of target)\n",
                c.kind, c.width, c.height, c.chroma, c.interlace, finest.frame.size(), coarsest.frame.size(), target,
                limit, size, 100.0 * (size - target) / target);
    // Within the limit (up to the padding's last 15 bytes) wherever the coarsest index reaches it.
    if (reachable) {
      EXPECT_LE(size, limit + 15);
    }
    EXPECT_LE(std::abs(size - target), target / 5 + 200);
    for (const ProResEncoderSlice& s : run.slices)
      if (s.rcMode == 4) {
        EXPECT_LE(s.codedSize, s.target + run.headerSize);
      }
    const Decoded d = decodeFrame(run.frame.frame, kY416, c.width, c.height);
    EXPECT_EQ(d.status, size);
  }
}

TEST(ProResEncoderRate, UnreachableLimitEndsAtTheCoarsestIndex) {
  const Picture picture = content("noise", 128, 64);
  // A target above the fixed frame: the slices keep the index and the bytes are those of the fixed frame.
  const Encoded fixed = encodePicture(picture, encodeParams(2, 1, 6));
  ProResEncodeParams generous = rateParams(2, 10000000, 10000000);
  generous.quantIndex = 6;
  EXPECT_EQ(encodePicture(picture, generous).frame, fixed.frame);
  // A limit no index reaches: every open slice at 224.
  const KeptRun tight = encodeKeeping(picture, rateParams(2, 1500, 1600));
  ASSERT_EQ(tight.frame.status, 0);
  for (const ProResEncoderSlice& s : tight.slices) EXPECT_EQ(s.quantIndex, 224);
  // A limit below the header and allowances: no endless redistribution, still a frame.
  for (const int32_t limit : {0, 100, -50}) {
    const Encoded e = encodePicture(picture, rateParams(2, limit, limit));
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(decodeFrame(e.frame, kY416, 128, 64).status, int32_t(e.frame.size()));
  }
}

// With a fixed quantiser the measured size of every slice is the size written.
TEST(ProResEncoderRate, MeasuredEqualsWritten) {
  for (int32_t chroma : {2, 3}) {
    const Picture picture = content("texture", 150, 40);
    ProResEncodeParams params = encodeParams(chroma, 0, 3);
    params.encodeAlpha = 1;
    ProResEncoder encoder;
    proResEncoderCreate(&encoder, 2, nullptr);
    std::vector<uint8_t> out(1 << 20);
    const ProResEncodeSource source{picture.bytes.data(), picture.rowBytes, kY416, 150, 40, 0, nullptr};
    int32_t size = 0;
    ASSERT_EQ(proResEncodeFrame(&encoder, &source, &params, out.data(), int32_t(out.size()), &size, nullptr), 0);
    alignas(16) ProResReciprocalMatrices matrices{};
    matrices.profile = -1;
    ProResPictureEncoder& pictures = *encoder.pictureEncoder;
    for (int32_t i = 0; i < pictures.slicesPerRow * pictures.mbHeight; ++i) {
      ProResEncoderSlice slice = pictures.slices[size_t(i)];
      alignas(16) int16_t buffer[kProResSliceCoefficients];
      proResSetReciprocalMatrices(&matrices, proResQuantScale(slice.quantIndex), slice.profile);
      proResQuantiseSlice(&matrices, &slice, buffer);
      EXPECT_EQ(proResMeasureSlice(&slice, buffer, slice.quantIndex), pictures.slices[size_t(i)].codedSize) << i;
    }
    proResEncoderDestroy(&encoder);
  }
}

// The size model predicts only coarser scales, so its choice can leave a
// frame far under the target; the finest quantiser whose frame fits is taken.
TEST(ProResEncoderRate, UniformContentTakesTheFinestQuantiserThatFits) {
  const TestSupport::TemporaryFolder folder;
  const std::pair<int32_t, int32_t> cases[] = {{400, 9400}, {400, 18800}, {10000, 9400}};  // amplitude, target
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto [amplitude, target] = cases[i];
    SCOPED_TRACE("amplitude " + std::to_string(amplitude) + ", target " + std::to_string(target));
    const Picture picture = uniformContent(512, 272, amplitude);
    const KeptRun run = encodeKeeping(picture, rateParams(2, target, target + target / 10));
    ASSERT_EQ(run.frame.status, 0);
    const int32_t index = run.slices.front().quantIndex;
    for (const ProResEncoderSlice& s : run.slices) ASSERT_EQ(s.quantIndex, index);
    // The budget the rate control shares: the target less the picture header and 8 bytes a slice.
    const int64_t budget = target - 8 - 8 * int64_t(run.slices.size());
    EXPECT_LE(payloadOf(run), budget);
    ASSERT_GT(index, 1);
    const KeptRun finer = encodeKeeping(picture, encodeParams(2, 1, index - 1));
    std::printf("amplitude %5d target %6d: quantiser %3d frame %6zu, quantiser %3d frame %6zu\n", amplitude, target,
                index, run.frame.frame.size(), index - 1, finer.frame.frame.size());
    EXPECT_GT(payloadOf(finer), budget);
    EXPECT_EQ(decodeFrame(run.frame.frame, kY416, 512, 272).status, int32_t(run.frame.frame.size()));
    // Another decoder reads a frame the finer quantiser made (once: it is slow to start).
    if (i > 0) continue;
    const std::string frame = folder.file("uniform.prores"), raw = folder.file("uniform.yuv");
    TestSupport::writeFile(frame, std::string(run.frame.frame.begin(), run.frame.frame.end()));
    ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "image2", "-c:v", "prores", "-i", frame,
                                       "-f", "rawvideo", "-pix_fmt", "yuv422p10le", raw}),
              0);
    EXPECT_EQ(TestSupport::readFile(raw).size(), size_t(512 * 272 * 2 * 2));
  }
}
