// The ProRes encoder's rate control: frames fitted to a target, every slice
// coded whole at its header's quantiser, and the fixed quantiser's measured
// and written sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "ProResEncodeSupport.h"
#include "ProResFixtures.h"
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
  const ProResEncodeSource source{
      picture.bytes.data(), picture.rowBytes, picture.format, picture.width, picture.height, 0, nullptr};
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

ProResEncodeParams rateParams(int32_t chroma, int32_t target, int32_t interlace = 0, int32_t profile = 1) {
  ProResEncodeParams params = encodeParams(chroma, profile, 1);
  params.rateControl = 4;
  params.targetBytes = target;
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
  const Case cases[] = {{"smooth", 192, 128, 2, 0, 0.6},  {"texture", 192, 128, 2, 0, 0.3},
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
    const KeptRun run = encodeKeeping(picture, rateParams(c.chroma, target, c.interlace));
    ASSERT_EQ(run.frame.status, 0);
    const int32_t size = int32_t(run.frame.frame.size());
    std::printf(
        "%-8s %3dx%-3d chroma %d interlace %d: quantiser 1 %7zu, 224 %6zu, target %7d -> %7d "
        "(%+.1f%% of target)\n",
        c.kind, c.width, c.height, c.chroma, c.interlace, finest.frame.size(), coarsest.frame.size(), target, size,
        100.0 * (size - target) / target);
    // Close below the target wherever the coarsest index reaches it; else at that index.
    if (int32_t(coarsest.frame.size()) <= target) {
      EXPECT_LE(size, target);
      EXPECT_LE(target - size, target / 5 + 200);
    } else {
      EXPECT_EQ(size, int32_t(coarsest.frame.size()));
    }
    const Decoded d = decodeFrame(run.frame.frame, kY416, c.width, c.height);
    EXPECT_EQ(d.status, size);
  }
}

TEST(ProResEncoderRate, UnreachableTargetEndsAtTheCoarsestIndex) {
  const Picture picture = content("noise", 128, 64);
  // A target above the fixed frame: the slices keep the index and the bytes are those of the fixed frame.
  const Encoded fixed = encodePicture(picture, encodeParams(2, 1, 6));
  ProResEncodeParams generous = rateParams(2, 10000000);
  generous.quantIndex = 6;
  EXPECT_EQ(encodePicture(picture, generous).frame, fixed.frame);
  // A target no index reaches: every slice at 224.
  const KeptRun tight = encodeKeeping(picture, rateParams(2, 1500));
  ASSERT_EQ(tight.frame.status, 0);
  for (const ProResEncoderSlice& s : tight.slices) EXPECT_EQ(s.quantIndex, 224);
  // A target below the headers: no endless search, still a frame.
  for (const int32_t target : {0, 100, -50}) {
    const Encoded e = encodePicture(picture, rateParams(2, target));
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

// Every slice takes the finest quantiser whose whole frame fits, and the
// bytes left over move some slices one index finer.
TEST(ProResEncoderRate, UniformContentTakesTheFinestQuantiserThatFits) {
  const TestSupport::TemporaryFolder folder;
  const std::pair<int32_t, int32_t> cases[] = {{400, 9400}, {400, 18800}, {10000, 9400}};  // amplitude, target
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto [amplitude, target] = cases[i];
    SCOPED_TRACE("amplitude " + std::to_string(amplitude) + ", target " + std::to_string(target));
    const Picture picture = uniformContent(512, 272, amplitude);
    const KeptRun run = encodeKeeping(picture, rateParams(2, target));
    ASSERT_EQ(run.frame.status, 0);
    int32_t index = 0;
    for (const ProResEncoderSlice& s : run.slices) index = std::max(index, s.quantIndex);
    for (const ProResEncoderSlice& s : run.slices) ASSERT_GE(s.quantIndex, index - 1);
    // The budget the rate control shares: up to the last end of the pictures
    // that leaves the padding (at least 50 bytes, to 2 short of a multiple of
    // 16) within the target, less the frame header, the picture header and 8
    // bytes a slice.
    const int64_t budget = ((target - 48) & ~15) - 2 - 156 - 8 - 8 * int64_t(run.slices.size());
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

namespace {

// ffmpeg's test pattern as 'y416', rendered once into the fixture folder.
Picture testPattern(int32_t width, int32_t height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string path = fixtureFolder() + "/rate_testsrc2_" + size + ".y416";
  if (readBytes(path).size() != size_t(8) * size_t(width) * size_t(height)) {
    EXPECT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=1", "-frames:v", "1", "-pix_fmt",
                           "ayuv64le", "-f", "rawvideo", path}));
  }
  return {kY416, width, height, 8 * width, readBytes(path)};
}

// White noise over the whole video range of every component.
Picture whiteNoise(int32_t width, int32_t height) {
  Picture p{kY416, width, height, 8 * width, {}};
  p.bytes.resize(size_t(p.rowBytes) * size_t(height));
  std::mt19937 random(3);
  for (size_t i = 0; i < p.bytes.size(); i += 8) {
    const uint16_t v[4] = {65535, uint16_t(4096 + random() % 56065), uint16_t(4096 + random() % 57345),
                           uint16_t(4096 + random() % 57345)};
    std::memcpy(p.bytes.data() + i, v, 8);
  }
  return p;
}

// The coded slices of a progressive frame, in slice order.
std::vector<std::vector<uint8_t>> slicesOf(const std::vector<uint8_t>& frame) {
  const size_t picture = 8 + big16(&frame[8]);
  const size_t count = big16(&frame[picture + 5]);
  size_t at = picture + (frame[picture] >> 3) + 2 * count;
  std::vector<std::vector<uint8_t>> slices;
  for (size_t i = 0; i < count; ++i) {
    const size_t size = big16(&frame[picture + (frame[picture] >> 3) + 2 * i]);
    slices.emplace_back(frame.begin() + ptrdiff_t(at), frame.begin() + ptrdiff_t(at + size));
    at += size;
  }
  return slices;
}

// Y', Cb and Cr of a 'v216' decode against the 'y416' source (chroma of the
// even columns), over every sample.
double frameQuality(const Picture& source, const std::vector<uint8_t>& frame) {
  const Decoded d = decodeFrame(frame, kV216, source.width, source.height);
  std::vector<double> ours, theirs;
  for (int32_t y = 0; y < source.height; ++y)
    for (int32_t x = 0; x < source.width; ++x) {
      const uint8_t* in = source.bytes.data() + size_t(y) * size_t(source.rowBytes) + 8 * size_t(x);
      const uint8_t* out = d.bytes.data() + size_t(y) * size_t(d.rowBytes) + 8 * size_t(x / 2);
      ours.push_back(little16(out + 2 + 4 * (x & 1)));
      theirs.push_back(little16(in + 2));
      if (x % 2 == 0) {
        ours.insert(ours.end(), {double(little16(out)), double(little16(out + 4))});
        theirs.insert(theirs.end(), {double(little16(in + 4)), double(little16(in + 6))});
      }
    }
  return psnr(theirs, ours, 65535);
}

// Largest 10-bit difference between ffmpeg's decode of each frame and ours.
std::vector<int> ffmpegDifferences(const std::vector<std::vector<uint8_t>>& frames, int32_t width, int32_t height,
                                   const std::string& name) {
  const TestSupport::TemporaryFolder folder;
  for (size_t i = 0; i < frames.size(); ++i)
    writeBytes(folder.file(name + std::to_string(1000 + i) + ".prores"), frames[i]);
  const std::string raw = folder.file(name + ".yuv");
  EXPECT_TRUE(runFfmpeg({"-f", "image2", "-start_number", "1000", "-c:v", "prores", "-i",
                         folder.file(name + "%04d.prores"), "-f", "rawvideo", "-pix_fmt", "yuv422p10le", raw}));
  const std::vector<uint8_t> decoded = readBytes(raw);
  const size_t plane = size_t(width) * size_t(height), frameBytes = 2 * (plane + plane);
  std::vector<int> worst(frames.size(), 9999);
  for (size_t f = 0; f < frames.size() && (f + 1) * frameBytes <= decoded.size(); ++f) {
    const uint8_t* theirs = decoded.data() + f * frameBytes;
    const Decoded ours = decodeFrame(frames[f], kV216, width, height);
    worst[f] = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* pair = ours.bytes.data() + size_t(y) * size_t(ours.rowBytes) + 8 * size_t(x / 2);
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        const size_t chroma = size_t(y) * size_t(width / 2) + size_t(x / 2);
        const int codes[3][2] = {{int(little16(pair + 2 + 4 * (x & 1))), int(little16(theirs + 2 * at))},
                                 {int(little16(pair)), int(little16(theirs + 2 * (plane + chroma)))},
                                 {int(little16(pair + 4)), int(little16(theirs + 2 * (plane + plane / 2 + chroma)))}};
        for (const auto& c : codes) worst[f] = std::max(worst[f], std::abs(std::clamp(c[0] >> 6, 4, 1019) - c[1]));
      }
  }
  return worst;
}

// Frames of one fixed quantiser each, encoded when first asked for.
class FixedFrames {
 public:
  FixedFrames(const Picture& picture, int32_t profile) : mPicture(picture), mProfile(profile), mFrames(225) {}

  const std::vector<uint8_t>& at(int32_t index) {
    Encoded& e = mFrames[size_t(index)];
    if (e.frame.empty()) e = encodePicture(mPicture, encodeParams(2, mProfile, index), 4);
    return e.frame;
  }

  // The finest index whose frame is no larger than size (224 when none is).
  int32_t finestWithin(size_t size) {
    int32_t over = 0, within = 224;
    while (within - over > 1) {
      const int32_t middle = (over + within) / 2;
      (at(middle).size() <= size ? within : over) = middle;
    }
    return within;
  }

 private:
  const Picture& mPicture;
  int32_t mProfile;
  std::vector<Encoded> mFrames;
};

// Rate control at targets spread over the profile's range, from the frame of
// the coarsest quantiser to that of the finest: every slice is what the fixed
// quantiser of its header writes, ffmpeg decodes the frame to our samples, the
// frame fits its target and is no worse than the fixed-quantiser frame of its
// size.
void sweepTargets(const Picture& picture, const std::string& name, int32_t profile, int32_t steps) {
  FixedFrames fixed(picture, profile);
  const double smallest = double(fixed.at(224).size()), largest = double(fixed.at(1).size());
  std::vector<std::vector<uint8_t>> frames;
  double worstLoss = -99;
  int32_t broken = 0;
  for (int32_t step = 0; step <= steps; ++step) {
    const int32_t target = int32_t(smallest + (largest - smallest) * step / steps);
    SCOPED_TRACE(name + " profile " + std::to_string(profile) + " target " + std::to_string(target));
    const Encoded e = encodePicture(picture, rateParams(2, target, 0, profile), 4);
    ASSERT_EQ(e.status, 0);
    EXPECT_LE(e.frame.size(), size_t(target));
    const std::vector<std::vector<uint8_t>> slices = slicesOf(e.frame);
    for (size_t i = 0; i < slices.size(); ++i)
      if (slices[i] != slicesOf(fixed.at(slices[i][1]))[i]) ++broken;
    const int32_t same = fixed.finestWithin(e.frame.size());
    const double ours = frameQuality(picture, e.frame), theirs = frameQuality(picture, fixed.at(same));
    worstLoss = std::max(worstLoss, theirs - ours);
    EXPECT_GE(ours, theirs - 0.1) << "fixed quantiser " << same << " makes " << fixed.at(same).size()
                                  << " bytes, rate control " << e.frame.size();
    frames.push_back(e.frame);
  }
  EXPECT_EQ(broken, 0);
  // The decoders round alike to within 2 codes, as on any frame of one fixed quantiser.
  const std::vector<int> differences = ffmpegDifferences(frames, picture.width, picture.height, name);
  for (size_t i = 0; i < differences.size(); ++i) EXPECT_LE(differences[i], 2) << name << " frame " << i;
  std::printf(
      "%-8s profile %d, %d targets %.0f..%.0f bytes: %d slices unlike the fixed quantiser's, worst loss "
      "to the fixed quantiser of the same size %.2f dB, worst ffmpeg difference %d codes\n",
      name.c_str(), profile, steps + 1, smallest, largest, broken, worstLoss,
      *std::max_element(differences.begin(), differences.end()));
}

}  // namespace

TEST(ProResEncoderRate, TargetsAcrossEveryProfile) {
  const Picture pattern = testPattern(256, 144), noise = whiteNoise(256, 144);
  for (int32_t profile = 0; profile <= 4; ++profile) {
    sweepTargets(pattern, "pattern", profile, 6);
    sweepTargets(noise, "noise", profile, 6);
  }
}

// Every 2 % of each profile's range, and full-size frames: run by hand.
TEST(ProResEncoderRate, DISABLED_FullSweep) {
  for (const auto& [width, height] : {std::pair{256, 144}, std::pair{1920, 1080}}) {
    const Picture pattern = testPattern(width, height), noise = whiteNoise(width, height);
    for (int32_t profile = 0; profile <= 4; ++profile) {
      sweepTargets(pattern, "pattern", profile, 50);
      sweepTargets(noise, "noise", profile, 50);
    }
  }
}
