// The ProRes encoder's slice layer: codeword rule, bit writer, component
// coder, size model, alpha codes, macroblock readers and row preparation.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <random>

#include "prores/ProResAlphaEncoder.h"
#include "prores/ProResBitReader.h"
#include "prores/ProResBitWriter.h"
#include "prores/ProResCodeword.h"
#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResEncoderSlice.h"
#include "prores/ProResMacroblockReader.h"
#include "prores/ProResRowPreparation.h"
#include "prores/ProResSizeModel.h"
#include "prores/ProResSliceCoder.h"
#include "support/GuardedBuffer.h"

namespace {

constexpr uint8_t kBooks[10] = {0x04, 0x28, 0x4C, 0x70, 0xB8, 0x05, 0x29, 0x4D, 0x06, 0x0A};

// Bits of a byte string, most significant first, as '0' and '1'.
std::string bitString(const uint8_t* bytes, int32_t count) {
  std::string out;
  for (int32_t i = 0; i < count; ++i)
    for (int b = 7; b >= 0; --b) out += ((bytes[i] >> b) & 1) ? '1' : '0';
  return out;
}

// Random quantised blocks (2 x magnitude + sign), sparse towards high frequencies.
std::vector<int16_t> randomBlocks(int32_t blocks, uint32_t seed, int32_t scale) {
  std::mt19937 random(seed);
  std::vector<int16_t> out(size_t(64 * blocks), 0);
  for (int32_t b = 0; b < blocks; ++b)
    for (int32_t i = 0; i < 64; ++i) {
      const int32_t limit = scale * 64 / (1 + 4 * i);
      if (limit == 0 || random() % 3 != 0) continue;
      const int32_t m = int32_t(random() % uint32_t(limit + 1));
      out[size_t(64 * b + i)] = int16_t(m == 0 ? 0 : 2 * m + int32_t(random() & 1));
    }
  return out;
}

// What the decoder makes of a coded component.
std::vector<int16_t> decodeComponent(const uint8_t* bytes, int32_t count, int32_t blocks) {
  ProResBitReader reader;
  proResBitReaderInit(&reader, bytes, uint64_t(count));
  std::vector<int16_t> out(size_t(64 * blocks), 0);
  int32_t log2 = 0;
  while ((1 << log2) < blocks) ++log2;
  proResDecodeCoefficients(&reader, out.data(), log2, 64, 6, proResSelectScanTable(0, 0));
  return out;
}

int16_t signedOf(int16_t coded) { return int16_t((coded & 1) ? -(uint16_t(coded) >> 1) : uint16_t(coded) >> 1); }

}  // namespace

TEST(ProResEncoderSlice, CodewordRuleIsTheDecodersInverse) {
  for (uint8_t book : kBooks)
    for (uint32_t value = 0; value < 32768; value += (value < 2048 ? 1 : 97)) {
      const ProResCodeword code = proResEncodeCodeword(value, book);
      ASSERT_LE(code.length, 32) << int(book) << " " << value;
      int32_t decoded = -1;
      const uint32_t top = uint32_t(code.bits << (32 - code.length));
      ASSERT_EQ(proResDecodeCodeword(top, book, &decoded), code.length) << int(book) << " " << value;
      ASSERT_EQ(decoded, int32_t(value));
    }
  // Rice order 0, one switch bit: 0 -> "1", 1 -> "01"; then exp-Golomb.
  EXPECT_EQ(proResEncodeCodeword(0, 0x04).length, 1);
  EXPECT_EQ(proResEncodeCodeword(1, 0x04).length, 3);
}

TEST(ProResEncoderSlice, BitWriterWindowsAndCapacity) {
  // Five bytes: a first window of 40 bits, nothing stored beyond them.
  TestSupport::GuardedBuffer out(5, true);
  ProResBitWriter writer;
  proResBitWriterInit(&writer, out.data(), 5);
  EXPECT_EQ(writer.window, 40);
  EXPECT_EQ(writer.remaining, 0);
  EXPECT_TRUE(proResBitWriterPut(&writer, 0x5, 3));
  EXPECT_TRUE(proResBitWriterPut(&writer, 0xABCDE, 20));
  EXPECT_TRUE(proResBitWriterPut(&writer, 0x1FFFF, 17));
  EXPECT_FALSE(proResBitWriterPut(&writer, 1, 1));
  EXPECT_FALSE(proResBitWriterPut(&writer, 1, 1));
  EXPECT_EQ(proResBitWriterBytes(&writer), 5);
  EXPECT_EQ(bitString(out.data(), 5), "101" "10101011110011011110" "11111111111111111");

  // Across whole words and a short last word, with the tail exactly at the capacity.
  for (int32_t capacity : {0, 1, 8, 9, 15, 16, 17, 23}) {
    TestSupport::GuardedBuffer area(size_t(std::max(capacity, 1)), true);
    uint8_t* at = area.data() + area.size() - size_t(capacity);
    proResBitWriterInit(&writer, at, capacity);
    std::string expected;
    int32_t n = 1;
    uint32_t value = 1;
    while (proResBitWriterPut(&writer, value & ((1u << n) - 1), n)) {
      for (int b = n - 1; b >= 0; --b) expected += ((value >> b) & 1) ? '1' : '0';
      n = n % 31 + 1;
      value = value * 2654435761u + 7;
    }
    ASSERT_LE(expected.size(), size_t(8 * capacity));
    // The put that failed would not have fitted.
    EXPECT_GT(expected.size() + size_t(n), size_t(8 * capacity));
    const int32_t bytes = proResBitWriterBytes(&writer);
    EXPECT_EQ(bytes, int32_t((expected.size() + 7) / 8)) << capacity;
    expected.resize(size_t(8 * bytes), '0');
    EXPECT_EQ(bitString(at, bytes), expected) << capacity;
  }
}

TEST(ProResEncoderSlice, ComponentCoding) {
  const uint8_t* scan = proResSelectScanTable(0, 0);
  ProResComponentStats stats;
  // All zero: only DC codes (6 bits for the first, 4 after a difference of 3, then 1), every count 0.
  std::vector<int16_t> zeros(64 * 4, 0);
  EXPECT_EQ(proResCountComponent(&stats, zeros.data(), 64, 4, scan), 6 + 4 + 1 + 1);
  EXPECT_EQ(stats.dcBits, 12);
  EXPECT_EQ(stats.runBits, 0);
  for (uint32_t count : stats.counts) EXPECT_EQ(count, 0u);

  for (int32_t blocks : {1, 2, 4, 8, 16, 32}) {
    const std::vector<int16_t> coefficients = randomBlocks(blocks, uint32_t(blocks * 31), 40);
    ProResComponentStats measured;
    const int64_t bits = proResCountComponent(&measured, coefficients.data(), 64, blocks, scan);
    std::vector<uint8_t> out(size_t(bits / 8 + 16), 0xEE);
    ProResBitWriter writer;
    proResBitWriterInit(&writer, out.data(), int64_t(out.size()));
    proResCodeComponent(&stats, coefficients.data(), 64, blocks, scan, &writer);
    const int32_t bytes = proResBitWriterBytes(&writer);
    EXPECT_EQ(bytes, int32_t((bits + 7) / 8)) << blocks;
    EXPECT_EQ(stats.dcBits, measured.dcBits);
    EXPECT_EQ(stats.runBits, measured.runBits);
    EXPECT_EQ(std::memcmp(stats.counts, measured.counts, sizeof stats.counts), 0);
    const std::vector<int16_t> decoded = decodeComponent(out.data(), bytes, blocks);
    for (size_t i = 0; i < coefficients.size(); ++i) ASSERT_EQ(decoded[i], signedOf(coefficients[i])) << blocks << " " << i;

    // A cut component decodes to the same coefficients up to the cut, zeros after.
    for (int32_t budget : {0, 1, bytes / 3, bytes - 1}) {
      TestSupport::GuardedBuffer cut(size_t(std::max(budget, 1)), true);
      uint8_t* at = cut.data() + cut.size() - size_t(budget);
      proResBitWriterInit(&writer, at, budget);
      proResCodeComponent(&stats, coefficients.data(), 64, blocks, scan, &writer);
      const int32_t written = proResBitWriterBytes(&writer);
      ASSERT_LE(written, budget);
      const std::vector<int16_t> partial = decodeComponent(at, written, blocks);
      // Position order: scan position major, block minor.
      bool ended = false;
      for (int32_t s = 0; s < 64; ++s)
        for (int32_t b = 0; b < blocks; ++b) {
          const size_t i = size_t(64 * b + scan[s]);
          if (!ended && partial[i] != signedOf(coefficients[i])) ended = true;
          if (ended) {
            ASSERT_EQ(partial[i], 0) << blocks << " budget " << budget << " s " << s << " b " << b;
          }
        }
    }
  }
}

TEST(ProResEncoderSlice, SizeModelTables) {
  const ProResSizeModelTables& t = proResSizeModelTables();
  EXPECT_EQ(t.pow3[0], 65536);
  EXPECT_EQ(t.pow3[512], 113512);
  EXPECT_EQ(t.pow3[1023], 196397);
  EXPECT_EQ(t.sqrtT[256], 32768);
  EXPECT_EQ(t.sqrtT[717], 54839);
  EXPECT_EQ(t.log3T[512], -41349);
  EXPECT_EQ(t.log3T[1], -413486);
  EXPECT_EQ(t.log3T[0], 0);
  // Above the low size the scale stays at the low one; at 3 qLow the size is the high one.
  EXPECT_EQ(proResInterpolateScale(500, 10, 400, 30, 200), 10 * 65536);
  EXPECT_EQ(proResInterpolateScale(200, 10, 400, 30, 200), 10 * 196397);
  EXPECT_EQ(proResInterpolateScale(300, 10, 400, 30, 400), 30 * 65536);
  EXPECT_EQ(proResInterpolateSize(30, 10, 400, 200), 200);
  EXPECT_EQ(proResInterpolateSize(10, 10, 400, 200), 400);
  EXPECT_EQ(proResInterpolateSize(0, 10, 400, 200), 400);
  const int64_t middle = proResInterpolateSize(17, 10, 400, 200);
  EXPECT_NEAR(double(middle), 400 - 200 * std::log(1.7) / std::log(3.0), 1.0);
}

TEST(ProResEncoderSlice, SizeEstimates) {
  ProResEncoderSlice slice{};
  slice.log2Mbs = 0;
  slice.chromaShift = 0;
  // Ten AC coefficients of magnitude 1: at three times the scale they vanish.
  slice.stats[kProResLuma] = {9, 30, 12, 2, {10, 0, 0, 0, 0, 0, 0, 0}};
  slice.stats[kProResCb] = {3, 8, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}};
  slice.stats[kProResCr] = {3, 8, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}};
  const ProResSizeEstimate& e = proResEstimateSliceSize(&slice, 1);
  // DC part alone: max(30 - 2 x 1 x 2, min(8, 30)) = 26 bits -> 4 bytes.
  EXPECT_EQ(e.luma, 4);
  EXPECT_EQ(e.cb, 1);
  EXPECT_EQ(e.total, e.luma + e.cb + e.cr);
  // Never more than the last coding's bytes.
  slice.stats[kProResLuma].bytes = 2;
  EXPECT_EQ(proResEstimateSliceSize(&slice, 1).luma, 2);
  // d = 6 weighs the counts above 364 and 1093 with W[0] and W[1].
  slice.stats[kProResLuma] = {100, 0, 0, 0, {50, 50, 50, 50, 50, 50, 2, 1}};
  const int32_t levels = int32_t((2 * int64_t(kProResLevelWeights[0]) + int64_t(kProResLevelWeights[1]) + 32768) >> 16);
  EXPECT_EQ(proResEstimateSliceSize(&slice, 6).luma, (levels + 7) / 8);
}

TEST(ProResEncoderSlice, AlphaCodes) {
  struct Case {
    uint32_t format;
    std::vector<uint8_t> pixel;  // one pixel of the format
    std::string bits;            // value code and run code of a 1 x 1 slice
    int32_t opaque;
  };
  auto float4 = [](float a) {
    std::vector<uint8_t> p(16, 0);
    std::memcpy(p.data(), &a, 4);
    return p;
  };
  const Case cases[] = {
      {32, {255, 1, 2, 3}, "100000000" "1", 1},
      {32, {7, 0, 0, 0}, "01110" "1", 0},
      {32, {8, 0, 0, 0}, "100001001" "1", 0},
      {32, {0, 0, 0, 0}, "00000" "1", 0},
      {proResFourCC("v408"), {0, 0, 0, 16}, "00000" "1", 0},
      {proResFourCC("v408"), {0, 0, 0, 235}, "100000000" "1", 1},
      {proResFourCC("r4fl"), float4(1.0f), "10000000000000000" "1", 1},
      {proResFourCC("r4fl"), float4(0.5f), "11000000000000001" "1", 0},
      {proResFourCC("r4fl"), float4(-0.2f), "00000000" "1", 0},
      {proResFourCC("y416"), {0x3F, 0, 0, 0, 0, 0, 0, 0}, "01111110" "1", 0},
      {proResFourCC("b64a"), {0, 0x3F, 0, 0, 0, 0, 0, 0}, "01111110" "1", 0},
  };
  for (const Case& c : cases) {
    const ProResAlphaEncoder alpha = proResSelectAlphaEncoder(1, c.format);
    ASSERT_NE(alpha.routine, nullptr);
    uint8_t out[16] = {};
    int32_t opaque = -1;
    const int32_t bytes = alpha.routine(c.pixel.data(), 0, out, 16, 1, 0, 1, &opaque, alpha.alphaOffset);
    EXPECT_EQ(bytes, int32_t((c.bits.size() + 7) / 8)) << c.bits;
    std::string expected = c.bits;
    expected.resize(size_t(8 * bytes), '0');
    EXPECT_EQ(bitString(out, bytes), expected);
    EXPECT_EQ(opaque, c.opaque) << c.bits;
  }
  // Padding columns repeat the row's last value; a bottom row of 8 rows codes 8 rows.
  const ProResAlphaEncoder alpha = proResSelectAlphaEncoder(1, 32);
  std::vector<uint8_t> rows(4 * 3 * 8, 0);
  for (int i = 0; i < 3 * 8; ++i) rows[size_t(4 * i)] = 200;
  uint8_t out[64] = {};
  int32_t opaque = -1;
  const int32_t bytes = alpha.routine(rows.data(), 12, out, 64, 3, 16, 8, &opaque, 0);
  // One value (200: d = 201, long form) and one run of (3 + 16) x 8 - 1 = 151.
  EXPECT_EQ(bitString(out, bytes).substr(0, 9 + 16), "1" "11001001" "00000" "00010010111");
  EXPECT_EQ(opaque, 0);
}

namespace {

struct ReaderCase {
  const char* name;
  uint32_t format;
  int32_t chroma;
  std::vector<uint8_t> pixel;  // bytes of one pixel (a pair for the paired layouts), repeated
  int32_t luma;
  int32_t cb;
  int32_t cr;
  int32_t matrix = 1;
};

std::vector<uint8_t> le16(std::initializer_list<uint16_t> values) {
  std::vector<uint8_t> out;
  for (uint16_t v : values) out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
  return out;
}

std::vector<uint8_t> floats(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float v : values) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// Blocks of a macroblock filled with one repeated pixel.
std::vector<int16_t> readFlat(const ReaderCase& c, int32_t rows = 16, int32_t columns = 16) {
  const size_t unit = c.pixel.size();
  const bool paired = c.format == proResFourCC("2vuy") || c.format == proResFourCC("v216");
  const int32_t rowBytes = int32_t(unit) * (paired ? 8 : 16);
  std::vector<uint8_t> source(size_t(rowBytes) * 16);
  for (size_t i = 0; i < source.size(); i += unit) std::memcpy(&source[i], c.pixel.data(), unit);
  alignas(16) int16_t blocks[12 * 64];
  proResSelectMacroblockReader(c.format, c.chroma)(source.data(), blocks, rows, columns, rowBytes, c.matrix, nullptr);
  return std::vector<int16_t>(blocks, blocks + 64 * (c.chroma == 2 ? 8 : 12));
}

}  // namespace

TEST(ProResEncoderSlice, ReaderSamples) {
  const uint32_t v216 = proResFourCC("v216");
  const uint32_t y416 = proResFourCC("y416");
  const uint32_t r4fl = proResFourCC("r4fl");
  const ReaderCase cases[] = {
      {"2vuy black", proResFourCC("2vuy"), 2, {128, 16, 128, 16}, -1792, 0, 0},
      {"r408 0", proResFourCC("r408"), 3, {255, 0, 128, 128}, -1792, 0, 0},
      {"r408 239", proResFourCC("r408"), 3, {255, 239, 128, 128}, 2032, 0, 0},
      {"r408 250", proResFourCC("r408"), 2, {255, 250, 0, 255}, 2032, -2048, 2032},
      {"y408 255", proResFourCC("y408"), 3, {0, 255, 128, 128}, 2032, 0, 0},
      {"v408", proResFourCC("v408"), 3, {64, 235, 192, 0}, 1712, -1024, 1024},
      {"v216 65535", v216, 2, le16({65535, 65535, 32768, 65535}), 2047, 2047, 0},
      {"v216 4096", v216, 2, le16({4096, 4096, 4096, 4096}), -1792, -1792, -1792},
      {"y416", y416, 3, le16({0, 65535, 32768, 4096}), 2047, 0, -1792},
      {"r4fl 0", r4fl, 3, floats({1, 0.0f, 0.5f, 0.5f}), -1792, -8, -8},
      {"r4fl 1", r4fl, 2, floats({1, 1.0f, 0.0f, 1.0f}), 2032, -2048, 2032},
      {"32 white 709", 32, 3, {255, 255, 255, 255}, 1712, 0, 0, 1},
      {"32 white 601", 32, 2, {255, 255, 255, 255}, 1712, 0, 0, 6},
      {"32 white 2020", 32, 3, {255, 255, 255, 255}, 1712, 0, 0, 9},
      {"32 black", 32, 3, {255, 0, 0, 0}, -1792, 0, 0},
      {"b64a white", proResFourCC("b64a"), 3, {255, 255, 255, 255, 255, 255, 255, 255}, 1712, 0, 0},
      {"R10k white", proResFourCC("R10k"), 3, {0xFF, 0xFF, 0xFF, 0xFC}, 1712, 0, 0},
      {"r210 white", proResFourCC("r210"), 3, {0x3F, 0xFF, 0xFF, 0xFF}, 1712, 0, 0},
      {"n302 white", proResFourCC("n302"), 3, {0xFC, 0xFF, 0xFF, 0xFF}, 1712, 0, 0},
  };
  for (const ReaderCase& c : cases) {
    const std::vector<int16_t> blocks = readFlat(c);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(blocks[size_t(i)], c.luma) << c.name;
    const int chromaBlocks = c.chroma == 2 ? 2 : 4;
    for (int b = 0; b < chromaBlocks; ++b)
      for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(blocks[size_t(64 * (4 + 2 * b) + i)], c.cb) << c.name;
        ASSERT_EQ(blocks[size_t(64 * (5 + 2 * b) + i)], c.cr) << c.name;
      }
  }
  // The caller's rounding mode does not change the conversion and comes back as it was.
  std::fesetround(FE_UPWARD);
  const std::vector<int16_t> upward = readFlat({"odd grey", 32, 2, {255, 101, 99, 97}, 0, 0, 0, 1}, 15, 13);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(upward, readFlat({"odd grey", 32, 2, {255, 101, 99, 97}, 0, 0, 0, 1}, 15, 13));
  // One RGB pixel: three matrices, three chroma pairs; red's chroma by the 709 factors.
  int16_t cb[3];
  for (int m = 0; m < 3; ++m) cb[m] = readFlat({"red", 32, 3, {255, 200, 30, 60}, 0, 0, 0, (int[]){1, 6, 9}[m]})[256];
  EXPECT_NE(cb[0], cb[1]);
  EXPECT_NE(cb[1], cb[2]);
  EXPECT_EQ(cb[0], int16_t(std::nearbyint(7.027451f * 60 + (-5.417151f * 30 + -1.610300f * 200))));
  for (const uint32_t format : {proResFourCC("R10k"), proResFourCC("r210"), proResFourCC("n302")})
    EXPECT_EQ(proResSelectMacroblockReader(format, 2), nullptr);
  for (const uint32_t format : {proResFourCC("BGRA"), proResFourCC("l302"), proResFourCC("v210")})
    for (int32_t chroma : {2, 3}) EXPECT_EQ(proResSelectMacroblockReader(format, chroma), nullptr);
}

// A macroblock of 13 rows and 5 columns reads exactly those pixels (a
// guard page after the last) and repeats the last row and column.
TEST(ProResEncoderSlice, ReaderEdgePadding) {
  const int32_t rowBytes = 4 * 5;
  TestSupport::GuardedBuffer source(size_t(rowBytes) * 13, true);
  for (int32_t y = 0; y < 13; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      uint8_t* p = source.data() + y * rowBytes + 4 * x;
      p[0] = 255;
      p[1] = uint8_t(16 + 10 * y + x);
      p[2] = uint8_t(100 + x);
      p[3] = uint8_t(100 + y);
    }
  alignas(16) int16_t blocks[12 * 64];
  proResSelectMacroblockReader(proResFourCC("y408"), 3)(source.data(), blocks, 13, 5, rowBytes, 1, nullptr);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const int32_t sy = std::min(y, 12);
      const int32_t sx = std::min(x, 4);
      const int16_t luma = blocks[64 * (2 * (y >> 3) + (x >> 3)) + (y & 7) * 8 + (x & 7)];
      ASSERT_EQ(luma, (16 + 10 * sy + sx - 128) * 16) << x << "," << y;
      const int quadrant = 2 * (x >> 3) + (y >> 3);
      ASSERT_EQ(blocks[64 * (4 + 2 * quadrant) + (y & 7) * 8 + (x & 7)], (100 + sx - 128) * 16);
      ASSERT_EQ(blocks[64 * (5 + 2 * quadrant) + (y & 7) * 8 + (x & 7)], (100 + sy - 128) * 16);
    }
  // An odd count of '2vuy' columns ends on a half pair: its Cb stands in for Cr, its luma twice.
  const uint8_t pairs[] = {10, 20, 30, 40, 50, 60, 70, 80};
  proResSelectMacroblockReader(proResFourCC("2vuy"), 2)(pairs, blocks, 1, 3, 8, 1, nullptr);
  EXPECT_EQ(blocks[2], (60 - 128) * 16);
  EXPECT_EQ(blocks[3], (60 - 128) * 16);
  EXPECT_EQ(blocks[64 * 4 + 1], (50 - 128) * 16);
  EXPECT_EQ(blocks[64 * 5 + 1], (50 - 128) * 16);
  EXPECT_EQ(blocks[64 * 5 + 0], (30 - 128) * 16);
}

TEST(ProResEncoderSlice, RowPreparation) {
  // 'v210': seven pixels need two groups; luma code 64 becomes 4096.
  std::vector<uint8_t> v210(32, 0);
  const uint32_t words[8] = {(512u) | (64u << 10) | (512u << 20), 100u | (200u << 10) | (300u << 20),
                             400u | (500u << 10) | (600u << 20), 700u | (800u << 10) | (900u << 20),
                             1u | (2u << 10) | (3u << 20), 4u | (5u << 10) | (6u << 20), 0, 0};
  std::memcpy(v210.data(), words, 32);
  std::vector<uint8_t> out(64, 0xCD);
  proResUnpackV210Rows(v210.data(), 16, out.data(), 64, 7, 1);
  EXPECT_EQ(out, std::vector<uint8_t>(64, 0xCD));
  proResUnpackV210Rows(v210.data(), 32, out.data(), 64, 7, 1);
  const uint16_t expected[14] = {512, 64, 512, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1, 2};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(out[size_t(2 * i)] | (out[size_t(2 * i + 1)] << 8), expected[i] << 6) << i;
  EXPECT_EQ(out[28], 0xCD);

  // '32' grey rows: neutral chroma, luma 4096 + 56064 g / 255.
  for (int g : {0, 77, 128, 255}) {
    std::vector<uint8_t> grey(4 * 5);
    for (int x = 0; x < 5; ++x) grey[size_t(4 * x + 1)] = grey[size_t(4 * x + 2)] = grey[size_t(4 * x + 3)] = uint8_t(g);
    std::vector<uint8_t> row(24, 0);
    proResSelectRowConverter(32)(grey.data(), 20, row.data(), 24, 5, 1, 1, nullptr);
    for (int pair = 0; pair < 3; ++pair) {
      EXPECT_EQ(row[size_t(8 * pair)] | (row[size_t(8 * pair + 1)] << 8), 32768) << g;
      EXPECT_NEAR(row[size_t(8 * pair + 2)] | (row[size_t(8 * pair + 3)] << 8), 4096 + 56064.0 * g / 255, 1) << g;
    }
  }
  // Alternating colours: each even pixel's chroma is the 1-2-1 average.
  std::vector<uint8_t> stripes(4 * 6);
  for (int x = 0; x < 6; ++x) stripes[size_t(4 * x + 3)] = x % 2 ? 255 : 0;
  std::vector<uint8_t> row(24);
  proResSelectRowConverter(32)(stripes.data(), 24, row.data(), 24, 6, 1, 1, nullptr);
  // Pixel 2 is black between two blue ones: 2 x 0 + 7168 + 7168.
  EXPECT_EQ(row[8] | (row[9] << 8), 32768 + 2 * 7168);

  // The filter of a 'y408' row: the example's values, on a copy.
  std::vector<uint8_t> y408 = {0, 0, 10, 0, 0, 0, 30, 0, 0, 0, 20, 0, 0, 0, 50, 0};
  proResSelectChromaFilter(proResFourCC("y408"))(y408.data(), 4, 1, 16);
  EXPECT_EQ(y408[2], 15);
  EXPECT_EQ(y408[6], 30);
  EXPECT_EQ(y408[10], 30);
  EXPECT_EQ(y408[14], 50);
  // An odd width's last pixel takes itself for its right neighbour.
  std::vector<uint8_t> odd = {0, 0, 10, 0, 0, 0, 30, 0, 0, 0, 21, 0};
  proResSelectChromaFilter(proResFourCC("y408"))(odd.data(), 3, 1, 12);
  EXPECT_EQ(odd[10], (30 + 3 * 21 + 2) >> 2);
  std::vector<uint8_t> f = floats({0, 0, 0.2f, 0, 0, 0, 0.6f, 0});
  proResSelectChromaFilter(proResFourCC("r4fl"))(f.data(), 2, 1, 32);
  float first;
  std::memcpy(&first, &f[8], 4);
  EXPECT_FLOAT_EQ(first, float((2 * double(0.2f) + double(0.2f) + double(0.6f)) * 0.25));
}
