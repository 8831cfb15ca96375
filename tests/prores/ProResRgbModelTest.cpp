// The RGB writers against an independent numpy float32 model of the
// conversion rule, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ProResFixtures.h"
#include "ProResTestSupport.h"
#include "prores/ProResRgb444Kernels.h"
#include "prores/ProResRgbConversion.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

using namespace ProResTest;

namespace {

const std::string kModel = std::string(LUMORA_SOURCE_DIR) + "/tests/prores/rgb_model.py";

using ModelJob = std::vector<std::string>;

// All jobs in one run of the model: starting Python and numpy costs far more
// than any job.
bool runModel(const std::vector<ModelJob>& jobs) {
  std::vector<std::string> command = {TestSupport::pythonInterpreter(), kModel};
  for (const ModelJob& job : jobs) {
    // The interpreter and script are the first two entries, so a longer list means that a job is
    // already there and needs a separator.
    if (command.size() > 2) command.push_back("+");
    command.insert(command.end(), job.begin(), job.end());
  }
  return TestSupport::runProgram(command) == 0;
}

// Reads little-endian 16-bit values, which the tests index as R, G, B per pixel without row
// padding. Callers check the count before indexing.
std::vector<uint16_t> readModel(const std::string& path) {
  const std::vector<uint8_t> raw = readBytes(path);
  std::vector<uint16_t> values(raw.size() / 2);
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint16_t(little16(raw.data() + 2 * i));
  return values;
}

struct PixelLayout {
  uint32_t format;
  // The largest code of a channel. It also selects the model output to compare with, so formats
  // with the same full scale share one file.
  int32_t fullScale;
  int32_t bytes;
  // Unpacks one pixel to R, G, B.
  void (*unpack)(const uint8_t* p, uint16_t* rgb);
};

// Channels are big-endian 16-bit words, and the first word of the pixel is skipped because it is
// not a colour channel.
void unpackB64a(const uint8_t* p, uint16_t* rgb) {
  for (int c = 0; c < 3; ++c) rgb[c] = uint16_t(big16(p + 2 + 2 * c));
}
uint32_t big32(const uint8_t* p) { return (big16(p) << 16) | big16(p + 2); }
uint32_t little32(const uint8_t* p) { return little16(p) | (little16(p + 2) << 16); }
// Red takes the top ten bits of a big-endian word, so it needs no mask. The two lowest bits are
// ignored.
void unpackR10k(const uint8_t* p, uint16_t* rgb) {
  const uint32_t w = big32(p);
  rgb[0] = uint16_t(w >> 22);
  rgb[1] = uint16_t((w >> 12) & 1023);
  rgb[2] = uint16_t((w >> 2) & 1023);
}
// Here the two unused bits are at the top, so red must be masked as well and blue ends at bit 0.
void unpackR210(const uint8_t* p, uint16_t* rgb) {
  const uint32_t w = big32(p);
  rgb[0] = uint16_t((w >> 20) & 1023);
  rgb[1] = uint16_t((w >> 10) & 1023);
  rgb[2] = uint16_t(w & 1023);
}
// The same bit positions as in 'R10k', but the word is little-endian.
void unpackN302(const uint8_t* p, uint16_t* rgb) {
  const uint32_t w = little32(p);
  rgb[0] = uint16_t(w >> 22);
  rgb[1] = uint16_t((w >> 12) & 1023);
  rgb[2] = uint16_t((w >> 2) & 1023);
}
void unpackArgb(const uint8_t* p, uint16_t* rgb) {
  for (int c = 0; c < 3; ++c) rgb[c] = p[1 + c];
}
// Colour bytes are stored blue first, so the index runs backwards to give R, G, B.
void unpackBgra(const uint8_t* p, uint16_t* rgb) {
  for (int c = 0; c < 3; ++c) rgb[c] = p[2 - c];
}

// The order matters: tests pick entries by index, pairing 0 to 5 with the 4:4:4 kernels and taking
// 4 and 5 as the 8-bit formats. A new entry belongs at the end.
const PixelLayout kPixelLayouts[] = {
    {proResFourCC("b64a"), 65535, 8, unpackB64a}, {proResFourCC("R10k"), 1023, 4, unpackR10k},
    {proResFourCC("r210"), 1023, 4, unpackR210},  {proResFourCC("n302"), 1023, 4, unpackN302},
    {32, 255, 4, unpackArgb},                      {proResFourCC("BGRA"), 255, 4, unpackBgra},
};

FixtureRecipe matrixRecipe(const std::string& name, const std::string& colorspace) {
  FixtureRecipe s;
  s.name = name;
  // Neither dimension is a multiple of 16: 70 is four macroblocks and 6 columns, 34 is two
  // macroblocks and 2 rows. Whole-frame comparisons therefore cover cropped macroblocks at the
  // right and bottom edges too.
  s.width = 70;
  s.height = 34;
  s.filter = "setparams=colorspace=" + colorspace;
  return s;
}

// Gives the matrix the model must use for this frame. Codes 1, 6 and 9 are taken as they are; any
// other falls back by height, so the 34-row fixtures get 6 when their matrix is unspecified.
int frameMatrix(const Fixture& f) {
  // The frame header starts after the 4-byte size and the 'icpf' tag, and its matrix code is at
  // offset 16.
  const int code = f.frame[8 + 16];
  if (code == 1 || code == 6 || code == 9) return code;
  return f.height >= 720 ? 1 : 6;
}

}  // namespace

TEST(ProResRgbFactors, BitPatternsOfEveryMatrixAndFullScale) {
  struct Row {
    int32_t matrix;
    int32_t fullScale;
    uint32_t bits[5];
  };
  // The first factor is the same in all rows of one full scale, since luma's weight does not
  // depend on the matrix. Codes 0 and 2 are listed beside 1, 6 and 9 to pin the factors of codes
  // outside those three.
  const Row rows[] = {
      {1, 65535, {0x41159F90, 0x41665E03, 0xC088F52C, 0xBFDB3836, 0x4187B8C9}},
      {9, 65535, {0x41159F90, 0x4157B5AA, 0xC0A728B7, 0xBFC0923C, 0x41899BDF}},
      {6, 65535, {0x41159F90, 0x414D16E6, 0xC0D0EEC4, 0xC0495DA6, 0x41819B6F}},
      {1, 1023, {0x3E157ABD, 0x3E662551, 0xBD88D377, 0xBCDB0243, 0x3E879762}},
      {9, 1023, {0x3E157ABD, 0x3E578094, 0xBDA6FF94, 0xBCC062D8, 0x3E897A02}},
      {0, 1023, {0x3E157ABD, 0x3E4CE46D, 0xBDD0BB5A, 0xBD492C18, 0x3E817B8A}},
      {1, 255, {0x3D150A85, 0x3D65788A, 0xBC886CBF, 0xBBDA5DD8, 0x3D873197}},
      {9, 255, {0x3D150A85, 0x3D56DECB, 0xBCA68235, 0xBBBFD26A, 0x3D8912CC}},
      {2, 255, {0x3D150A85, 0x3D4C4A9B, 0xBCD01EA6, 0xBC489511, 0x3D811A55}},
  };
  for (const Row& row : rows) {
    const ProResRgbCoefficients k = proResRgbCoefficients(row.matrix, row.fullScale, 8);
    const float values[5] = {k.kY, k.kR, k.kGr, k.kGb, k.kB};
    for (int i = 0; i < 5; ++i) {
      uint32_t bits;
      // Comparing the copied bits makes a difference in the last place fail, which a
      // floating-point tolerance would hide.
      std::memcpy(&bits, &values[i], 4);
      EXPECT_EQ(bits, row.bits[i]) << "matrix " << row.matrix << " F " << row.fullScale << " factor " << i;
    }
  }
}

// Our own 'v216' of a 4:2:2 frame, run through the model, gives every RGB
// format's values exactly.
TEST(ProResRgbModel, RgbFormatsOf422FramesEqualTheModelOfOurV216) {
  TestSupport::TemporaryFolder folder("prores-model");
  const std::vector<FixtureRecipe> recipes = {matrixRecipe("matrix709", "bt709"), matrixRecipe("matrix601", "smpte170m"),
                                              matrixRecipe("matrix2020", "bt2020nc"),
                                              matrixRecipe("matrix_unspecified", "unknown")};
  // The model's answer depends on the frame and the full scale only.
  const auto modelPath = [&folder](const FixtureRecipe& recipe, int32_t fullScale) {
    return folder.file(recipe.name + "." + std::to_string(fullScale) + ".model");
  };
  std::vector<ModelJob> jobs;
  for (const FixtureRecipe& recipe : recipes) {
    const Fixture& f = fixture(recipe);
    ASSERT_FALSE(f.frame.empty());
    // Starting from our own decoded samples keeps any difference between decoders out of the test,
    // so an exact match can be demanded of the RGB conversion alone.
    const Decoded v216 = decodeFrame(f.frame, proResFourCC("v216"), f.width, f.height);
    ASSERT_GT(v216.status, 0);
    const std::string v216Path = folder.file(recipe.name + ".v216");
    writeBytes(v216Path, v216.bytes);
    // Four recipes at three full scales make 12 jobs, which serve 24 comparisons because the three
    // 10-bit formats share one result and the two 8-bit formats another.
    for (int32_t fullScale : {65535, 1023, 255}) {
      jobs.push_back({"v216", v216Path, std::to_string(f.width), std::to_string(f.height), std::to_string(v216.rowBytes),
                      std::to_string(frameMatrix(f)), std::to_string(fullScale), modelPath(recipe, fullScale)});
    }
  }
  // All input files must be written before this point, as the single run handles every job
  // collected above.
  ASSERT_TRUE(runModel(jobs));
  for (const FixtureRecipe& recipe : recipes) {
    const Fixture& f = fixture(recipe);
    for (const PixelLayout& layout : kPixelLayouts) {
      const Decoded rgb = decodeFrame(f.frame, layout.format, f.width, f.height);
      ASSERT_GT(rgb.status, 0) << recipe.name;
      const std::vector<uint16_t> expected = readModel(modelPath(recipe, layout.fullScale));
      ASSERT_EQ(expected.size(), size_t(f.width) * size_t(f.height) * 3);
      int mismatches = 0;
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          uint16_t ours[3];
          layout.unpack(rgb.bytes.data() + size_t(y) * size_t(rgb.rowBytes) + size_t(x) * size_t(layout.bytes), ours);
          for (int c = 0; c < 3; ++c)
            if (ours[c] != expected[(size_t(y) * size_t(f.width) + size_t(x)) * 3 + size_t(c)] && ++mismatches < 5)
              ADD_FAILURE() << recipe.name << " format " << layout.format << " pixel " << x << "," << y << " channel " << c;
        }
      EXPECT_EQ(mismatches, 0) << recipe.name << " format " << layout.format;
    }
  }
}

// The 4:4:4 writers on random macroblocks, extremes included.
TEST(ProResRgbModel, Rgb444WritersEqualTheModelOnRandomMacroblocks) {
  TestSupport::TemporaryFolder folder("prores-model");
  constexpr int kCount = 24;
  // The fixed seed repeats the same samples on each run, so a failure can be reproduced.
  std::mt19937 random(27);
  std::uniform_int_distribution<int> sample(-16384, 16383);
  // A 4:4:4 macroblock holds 12 blocks of 64 samples: 256 for each of the three components.
  std::vector<int16_t> samples(size_t(kCount) * 12 * 64);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Mostly video-range values, with a share of the extremes.
    const int pick = int(i % 7);
    // Of every seven samples, one spans the full range, one is an extreme and five lie within
    // -4096..4095. Bit 3 of the index chooses the extreme: sample 1 is -16384, sample 8 is 16383.
    samples[i] = int16_t(pick == 0 ? sample(random) : (pick == 1 ? (i & 8 ? 16383 : -16384) : sample(random) / 4));
  }
  std::vector<uint8_t> raw(samples.size() * 2);
  // The model's input is the memory image of the samples, so it has the byte order of the host.
  std::memcpy(raw.data(), samples.data(), raw.size());
  const std::string in = folder.file("blocks");
  writeBytes(in, raw);
  struct Kernel {
    const ProResKernelPair* pair;
    PixelLayout layout;
  };
  // Each kernel must stand beside the layout of the format it writes, because the layout supplies
  // both the row size and the unpacker.
  const Kernel kernels[] = {{&proResStore444ToB64a, kPixelLayouts[0]},
                            {&proResStore444ToR10k, kPixelLayouts[1]},
                            {&proResStore444ToR210, kPixelLayouts[2]},
                            {&proResStore444ToN302, kPixelLayouts[3]},
                            {&proResStore444ToArgb, kPixelLayouts[4]},
                            {&proResStore444ToBgra, kPixelLayouts[5]}};
  const auto modelPath = [&folder](int matrix, int32_t fullScale) {
    return folder.file("model." + std::to_string(matrix) + "." + std::to_string(fullScale));
  };
  std::vector<ModelJob> jobs;
  for (int matrix : {1, 6, 9}) {
    for (int32_t fullScale : {65535, 1023, 255}) {
      jobs.push_back({"444", in, std::to_string(kCount), std::to_string(matrix), std::to_string(fullScale),
                      modelPath(matrix, fullScale)});
    }
  }
  ASSERT_TRUE(runModel(jobs));
  for (int matrix : {1, 6, 9}) {
    for (const Kernel& kernel : kernels) {
      const std::vector<uint16_t> expected = readModel(modelPath(matrix, kernel.layout.fullScale));
      // The model's output holds 256 pixels per macroblock, one macroblock after another, which
      // makes 24 * 256 * 3 = 18432 values.
      ASSERT_EQ(expected.size(), size_t(kCount) * 256 * 3);
      const int32_t rowBytes = 16 * kernel.layout.bytes;
      // The buffer fits the widest layout: 16 rows of 16 pixels at 8 bytes each. Narrower formats
      // use a shorter row and leave the end untouched.
      alignas(16) uint8_t pixels[16 * 128];
      int mismatches = 0;
      for (int mb = 0; mb < kCount; ++mb) {
        alignas(16) int16_t block[12 * 64];
        // The kernel gets a 16-byte aligned copy that it may overwrite, so the shared samples stay
        // intact for the other kernels and matrices.
        std::memcpy(block, samples.data() + size_t(mb) * 12 * 64, sizeof block);
        kernel.pair->aligned(pixels, block, rowBytes, 16, nullptr, 0, matrix);
        for (int p = 0; p < 256; ++p) {
          uint16_t ours[3];
          // Pixels are numbered row by row within the macroblock: p 35 is row 2, column 3.
          kernel.layout.unpack(pixels + (p / 16) * rowBytes + (p % 16) * kernel.layout.bytes, ours);
          for (int c = 0; c < 3; ++c)
            if (ours[c] != expected[(size_t(mb) * 256 + size_t(p)) * 3 + size_t(c)]) ++mismatches;
        }
      }
      EXPECT_EQ(mismatches, 0) << "matrix " << matrix << " format " << kernel.layout.format;
    }
  }
}

// The model on ffmpeg's own planes lands within a few 10-bit codes of our
// 'R10k': the two decoders' samples differ by at most one code.
TEST(ProResRgbModel, ModelOfFfmpegPlanesIsCloseToOurRgb) {
  TestSupport::TemporaryFolder folder("prores-model");
  const Fixture& f = fixture(matrixRecipe("matrix709", "bt709"));
  ASSERT_FALSE(f.frame.empty());
  const int32_t rowBytes = proResBytesPerRow(f.width, proResFourCC("v216"), 0);
  // Zeroing gives any padding behind the last pixel of a row a defined value in the file.
  std::vector<uint8_t> v216(size_t(rowBytes) * size_t(f.height), 0);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; x += 2) {
      // A pair takes 8 bytes and x advances by 2, hence the factor of 4.
      uint8_t* group = v216.data() + size_t(y) * size_t(rowBytes) + 4 * size_t(x);
      const size_t c = size_t(y) * size_t(f.chromaWidth()) + size_t(x / 2);
      // The order is Cb, Y, Cr, Y. Shifting by 6 puts a 10-bit code at the top of 16 bits: 940
      // becomes 60160, stored as bytes 0x00 and 0xEB.
      const uint16_t values[4] = {uint16_t(f.cb[c] << 6), uint16_t(f.y[size_t(y * f.width + x)] << 6), uint16_t(f.cr[c] << 6),
                                  uint16_t(f.y[size_t(y * f.width + x + 1)] << 6)};
      for (int i = 0; i < 4; ++i) {
        group[2 * i] = uint8_t(values[i]);
        group[2 * i + 1] = uint8_t(values[i] >> 8);
      }
    }
  const std::string in = folder.file("ffmpeg.v216");
  const std::string out = folder.file("model");
  writeBytes(in, v216);
  // Matrix 1 matches the fixture's bt709 tag, and full scale 1023 matches the 10-bit codes
  // unpacked below.
  ASSERT_TRUE(runModel({{"v216", in, std::to_string(f.width), std::to_string(f.height), std::to_string(rowBytes), "1",
                         "1023", out}}));
  const std::vector<uint16_t> expected = readModel(out);
  const Decoded ours = decodeFrame(f.frame, proResFourCC("R10k"), f.width, f.height);
  ASSERT_GT(ours.status, 0);
  int worst = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      uint16_t rgb[3];
      unpackR10k(ours.bytes.data() + size_t(y) * size_t(ours.rowBytes) + 4 * size_t(x), rgb);
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(int(rgb[c]) - int(expected[(size_t(y) * size_t(f.width) + size_t(x)) * 3 + size_t(c)])));
    }
  std::printf("model on ffmpeg's planes against our R10k: max |delta| %d codes\n", worst);
  // The limit is above one code because the matrix adds up the differences of several samples and
  // can enlarge them.
  EXPECT_LE(worst, 3);
}

// 8-bit RGB of 4:4:4 frames equals the model run on our own 'y416' of the
// same frame (its values stand for the decoded samples where none is clamped).
TEST(ProResRgbModel, EightBitRgbOf444FramesEqualsTheModelOfOurY416) {
  TestSupport::TemporaryFolder folder("prores-model");
  std::vector<FixtureRecipe> recipes;
  for (const char* colorspace : {"bt709", "bt2020nc", "smpte170m"}) {
    FixtureRecipe recipe = matrixRecipe(std::string("matrix444_") + colorspace, colorspace);
    // Profile and pixel format change together, turning the 4:2:2 recipe into a 4:4:4 one with
    // alpha.
    recipe.profile = 4;
    recipe.pixelFormat = "yuva444p10le";
    recipes.push_back(recipe);
  }
  std::vector<ModelJob> jobs;
  for (const FixtureRecipe& recipe : recipes) {
    const Fixture& f = fixture(recipe);
    ASSERT_FALSE(f.frame.empty());
    const Decoded y416 = decodeFrame(f.frame, proResFourCC("y416"), f.width, f.height);
    ASSERT_GT(y416.status, 0);
    const std::string in = folder.file(recipe.name + ".y416");
    writeBytes(in, y416.bytes);
    // One job per recipe is enough, as both 8-bit layouts share full scale 255.
    jobs.push_back({"y416", in, std::to_string(f.width), std::to_string(f.height), std::to_string(y416.rowBytes),
                    std::to_string(frameMatrix(f)), "255", folder.file(recipe.name + ".model")});
  }
  ASSERT_TRUE(runModel(jobs));
  for (const FixtureRecipe& recipe : recipes) {
    const Fixture& f = fixture(recipe);
    const std::vector<uint16_t> expected = readModel(folder.file(recipe.name + ".model"));
    ASSERT_EQ(expected.size(), size_t(f.width) * size_t(f.height) * 3);
    // Both layouts use 4 bytes per pixel, which the fixed step in the unpack call below relies on.
    for (const PixelLayout& layout : {kPixelLayouts[4], kPixelLayouts[5]}) {
      const Decoded rgb = decodeFrame(f.frame, layout.format, f.width, f.height);
      ASSERT_GT(rgb.status, 0) << recipe.name;
      int mismatches = 0;
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          uint16_t ours[3];
          layout.unpack(rgb.bytes.data() + size_t(y) * size_t(rgb.rowBytes) + 4 * size_t(x), ours);
          for (int c = 0; c < 3; ++c)
            if (ours[c] != expected[(size_t(y) * size_t(f.width) + size_t(x)) * 3 + size_t(c)]) ++mismatches;
        }
      EXPECT_EQ(mismatches, 0) << recipe.name << " format " << layout.format;
    }
  }
}
