// Bit reader, slice header, coefficient and alpha decoding on bitstreams
// written by a small writer of the test's own.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "prores/ProResAlphaDecoder.h"
#include "prores/ProResBitReader.h"
#include "prores/ProResCodeword.h"
#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResDecoder.h"

namespace {

// Bits go out most significant first. count is the number of bits so far, so count % 8 is the
// place in the last byte, and a new zero byte opens whenever it is 0. Bits never written in the
// last byte stay zero.
class BitWriter {
 public:
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) putBit((value >> i) & 1);
  }
  void putBit(uint32_t bit) {
    if (count % 8 == 0) bytes.push_back(0);
    if (bit) bytes.back() |= uint8_t(0x80 >> (count % 8));
    ++count;
  }
  // One codeword of the adaptive Rice / exponential-Golomb code.
  void codeword(uint32_t value, uint8_t codebook) {
    // The codebook byte packs three fields: bits 0-1 are switchBits, bits 2-4 expOrder and bits
    // 5-7 riceOrder. 0xB8 gives 0, 6 and 5.
    const uint32_t switchBits = codebook & 3;
    const uint32_t expOrder = (codebook >> 2) & 7;
    const uint32_t riceOrder = codebook >> 5;
    // Small values take the Rice form: the quotient in zeros, a 1, then the low riceOrder bits.
    // With 0xB8, 10 is below 32, so it becomes 1 and 01010. The quotient is at most switchBits.
    if (value < ((switchBits + 1) << riceOrder)) {
      const uint32_t q = value >> riceOrder;
      put(0, int(q));
      putBit(1);
      put(value & ((1u << riceOrder) - 1), int(riceOrder));
      return;
    }
    // Larger values take the exponential-Golomb form, where the leading 1 of shifted ends the
    // zeros. With 0xB8, 40 gives 40 - 32 + 64 = 72, seven bits long, after one zero. As shifted is
    // at least 1 << expOrder, there are at least switchBits + 1 zeros, more than a Rice code has,
    // so the zero count alone tells the two forms apart.
    const uint32_t shifted = value - ((switchBits + 1) << riceOrder) + (1u << expOrder);
    const int length = 32 - __builtin_clz(shifted);
    const int zeros = length - int(expOrder) + int(switchBits);
    put(0, zeros);
    put(shifted, length);
  }
  std::vector<uint8_t> bytes;
  int count = 0;
};

// The magnitude of the last DC difference, capped at 3, picks the codebook for the next one. The
// writer and decodeByCodewords both start from 3, that is from 0x70.
uint8_t dcCodebook(int difference) {
  const int magnitude = std::min(std::abs(difference), 3);
  return uint8_t(std::vector<int>{0x04, 0x28, 0x4D, 0x70}[size_t(magnitude)]);
}
uint8_t runCodebook(int run) {
  if (run <= 1) return 0x06;
  if (run <= 3) return 0x05;
  if (run == 4) return 0x04;
  if (run <= 8) return 0x29;
  if (run <= 14) return 0x28;
  return 0x4C;
}
uint8_t levelCodebook(int magnitude) {
  const uint8_t books[] = {0x0A, 0x0A, 0x05, 0x06, 0x04, 0x28, 0x28, 0x28, 0x28, 0x4C};
  return books[std::min(magnitude, 9)];
}

// Codes blocks of coefficients given in scan order (block b, scan index i).
std::vector<uint8_t> encodeComponent(const std::vector<std::vector<int>>& blocks) {
  BitWriter w;
  const int n = int(blocks.size());
  int previous = 0;
  // This start of the adaptive state, and the 4 and 2 for run and level below, must equal those in
  // decodeByCodewords; otherwise the first codewords could be read with another codebook than they
  // were written with.
  int difference = 3;
  for (int b = 0; b < n; ++b) {
    const int dc = blocks[size_t(b)][0];
    if (b == 0) {
      w.codeword(uint32_t(dc >= 0 ? 2 * dc : -2 * dc - 1), 0xB8);
    } else {
      const int d = dc - previous;
      const int magnitude = std::abs(d);
      // Odd codes flip the sign of the previous difference.
      const bool flip = d != 0 && ((d < 0) != (difference < 0));
      // The step from -120 to -118 follows the starting difference 3, keeps its sign and codes as
      // 4. The step of -2300 after 295 flips the sign and codes as 2 * 2300 - 1 = 4599. A previous
      // difference of zero counts as positive.
      const uint32_t code = magnitude == 0 ? 0 : uint32_t(2 * magnitude - (flip ? 1 : 0));
      w.codeword(code, dcCodebook(difference));
      difference = d;
    }
    previous = dc;
  }
  int run = 0;
  int previousRun = 4;
  int previousLevel = 2;
  // All blocks are visited at one scan position before the next, so a run of zeros crosses from
  // block to block. Zeros after the last coefficient are not written; the decoded buffer already
  // holds them.
  for (int i = 1; i < 64; ++i)
    for (int b = 0; b < n; ++b) {
      const int value = blocks[size_t(b)][size_t(i)];
      if (value == 0) {
        ++run;
        continue;
      }
      w.codeword(uint32_t(run), runCodebook(previousRun));
      const int magnitude = std::abs(value);
      w.codeword(uint32_t(magnitude - 1), levelCodebook(previousLevel));
      w.putBit(value < 0);
      previousRun = run;
      previousLevel = magnitude;
      run = 0;
    }
  return w.bytes;
}

std::vector<int16_t> decode(const std::vector<uint8_t>& bytes, int log2Blocks, int limit, const uint8_t* scan) {
  std::vector<int16_t> out(size_t(64) << log2Blocks, 0);
  ProResBitReader reader;
  proResBitReaderInit(&reader, bytes.data(), bytes.size());
  proResDecodeCoefficients(&reader, out.data(), log2Blocks, limit, 6, scan);
  return out;
}

// The component read one codeword at a time with the shared codeword rule,
// the plainest reading there is, for comparison with the decoder's own.
std::vector<int16_t> decodeByCodewords(const std::vector<uint8_t>& bytes, int log2Blocks, int limit,
                                       const uint8_t* scan) {
  std::vector<int16_t> out(size_t(64) << log2Blocks, 0);
  ProResBitReader reader;
  proResBitReaderInit(&reader, bytes.data(), bytes.size());
  auto read = [&](uint8_t codebook, int32_t* value) {
    const int32_t length = proResDecodeCodeword(proResBitReaderPeek(&reader), codebook, value);
    if (length != 0) proResBitReaderSkip(&reader, length);
    return length != 0;
  };
  const int blocks = 1 << log2Blocks;
  int32_t value = 0;
  if (proResBitReaderPeek(&reader) == 0 || !read(0xB8, &value)) return out;
  int dc = (value & 1) ? -((value + 1) >> 1) : value >> 1;
  out[0] = int16_t(dc);
  int difference = 3;
  for (int b = 1; b < blocks; ++b) {
    if (proResBitReaderPeek(&reader) == 0 || !read(dcCodebook(difference), &value)) return out;
    // Undoes the writer's folding: 4599 after 295 gives 2300, and the odd code turns the positive
    // sign into -2300. An even code after a negative difference also comes out negative, as it
    // keeps that sign.
    int next = (value + 1) >> 1;
    if ((value & 1) != (difference < 0)) next = -next;
    // The sum wraps modulo 65536, so damaged differences still give a 16-bit DC: 32767 + 1 becomes
    // -32768.
    dc = int16_t(uint16_t(dc + next));
    out[size_t(b * 64)] = int16_t(dc);
    difference = next;
  }
  int position = blocks;
  int previousRun = 4;
  int previousLevel = 2;
  while (proResBitReaderPeek(&reader) != 0) {
    int32_t run = 0;
    int32_t level = 0;
    if (!read(runCodebook(previousRun), &run)) return out;
    if (proResBitReaderPeek(&reader) == 0 || !read(levelCodebook(previousLevel), &level)) return out;
    const bool negative = proResBitReaderGet(&reader, 1) != 0;
    if (run > 2015 || level + 1 > 16383) return out;
    position += run;
    if (position >= limit * blocks) return out;
    // The low log2Blocks bits of the position name the block and the rest the scan index: with 8
    // blocks, position 20 is block 4 at scan index 2.
    out[size_t((position & (blocks - 1)) * 64 + scan[position >> log2Blocks])] =
        int16_t(negative ? -(level + 1) : level + 1);
    ++position;
    previousRun = run;
    previousLevel = level + 1;
  }
  return out;
}

}  // namespace

TEST(ProResBitReader, ShortComponentsUnalignedStartsAndZerosPastTheEnd) {
  alignas(16) uint8_t storage[64];
  // The bytes after a component still hold this pattern, so a reader that ran beyond length would
  // pick up pattern bits where zeros are expected.
  for (int i = 0; i < 64; ++i) storage[i] = uint8_t(0x35 + 29 * i);
  for (int length = 0; length <= 11; ++length) {
    for (int offset = 0; offset < 4; ++offset) {
      const uint8_t* data = storage + offset;
      ProResBitReader reader;
      proResBitReaderInit(&reader, data, uint64_t(length));
      // Read 5, 3, 32, 1, ... bits at a time and compare with the bytes.
      int bit = 0;
      const int steps[] = {5, 3, 32, 1, 17, 32, 7, 32, 32};
      for (int step : steps) {
        uint32_t expected = 0;
        for (int i = 0; i < step; ++i, ++bit) {
          const uint32_t value = bit / 8 < length ? (data[bit / 8] >> (7 - bit % 8)) & 1 : 0;
          expected = (expected << 1) | value;
        }
        ASSERT_EQ(proResBitReaderGet(&reader, step), expected) << "length " << length << " offset " << offset;
      }
      // Far past the last byte: zeros.
      ASSERT_EQ(proResBitReaderPeek(&reader), 0u);
    }
  }
}

TEST(ProResSliceHeader, SizesAndQuantisation) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t codedSize;
    bool alpha;
    int32_t headerSize;
    int32_t scale;
    int32_t crSize;
    int32_t alphaSize;
  };
  // Without alpha, the Cr size is what remains: 60 - 6 - 10 - 20 = 24. With alpha, the Cr size is
  // stored and alpha takes the rest: 60 - 8 - 10 - 20 - 5 = 17. Scale byte 129 gives 132, that is
  // 128 + 4 * 1; 224 reaches 512, and 250 stays there. A headerSize of 0 marks a refused header.
  const Case cases[] = {
      {{0x30, 4, 0, 10, 0, 20}, 60, false, 6, 4, 24, 0},
      {{0x7F, 0, 0, 10, 0, 20, 0, 5}, 60, true, 8, 1, 5, 17},
      {{0x30, 129, 0, 10, 0, 20}, 60, false, 6, 132, 24, 0},
      {{0x30, 224, 0, 10, 0, 20}, 60, false, 6, 512, 24, 0},
      {{0x30, 250, 0, 10, 0, 20}, 60, false, 6, 512, 24, 0},
      {{0x30, 1, 0, 40, 0, 20}, 60, false, 0, 0, 0, 0},           // luma and Cb exceed the slice
      {{0x40, 1, 0, 10, 0, 20, 0, 30}, 60, true, 0, 0, 0, 0},     // with Cr too
      {{0x00, 1, 0, 0, 0, 0}, 60, false, 0, 0, 0, 0},             // header size 0
      {{0x30, 1, 0, 0, 0, 0}, 6, false, 0, 0, 0, 0},              // header as large as the slice
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    bytes.resize(c.codedSize, 0);
    ProResSliceHeader header{};
    const int32_t size = proResParseSliceHeader(bytes.data(), c.codedSize, c.alpha, &header);
    EXPECT_EQ(size, c.headerSize) << int(c.bytes[0]) << " " << int(c.bytes[1]);
    if (size == 0) continue;
    EXPECT_EQ(header.quantScale, c.scale);
    EXPECT_EQ(header.crSize, c.crSize);
    EXPECT_EQ(header.alphaSize, c.alphaSize);
  }
}

TEST(ProResCoefficients, DecodeWhatTheWriterCoded) {
  const uint8_t* scan = proResSelectScanTable(0, 0);
  std::vector<std::vector<int>> blocks(8, std::vector<int>(64, 0));
  const int dcs[8] = {-120, -118, 5, 5, 300, -2000, 16383, -16383};
  for (int b = 0; b < 8; ++b) {
    blocks[size_t(b)][0] = dcs[b];
    blocks[size_t(b)][size_t(1 + b)] = b % 2 ? -(b + 1) : 40 * b + 1;
    // Block 7 at scan 63 is position 511, the very last, so a long run leads up to it. 16383 is
    // also the largest level that decodeByCodewords accepts.
    blocks[size_t(b)][63] = b == 7 ? 16383 : 0;
    blocks[size_t(b)][20] = b == 2 ? -9 : 0;
  }
  const std::vector<uint8_t> bytes = encodeComponent(blocks);
  const std::vector<int16_t> out = decode(bytes, 3, 64, scan);
  for (int b = 0; b < 8; ++b)
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(out[size_t(b * 64 + scan[i])], blocks[size_t(b)][size_t(i)]) << "block " << b << " scan " << i;

  // The limit keeps only the first scan positions; the rest is not read.
  const std::vector<int16_t> limited = decode(bytes, 3, 16, scan);
  for (int b = 0; b < 8; ++b)
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(limited[size_t(b * 64 + scan[i])], i < 16 ? blocks[size_t(b)][size_t(i)] : 0) << b << " " << i;

  // No bytes: all zero.
  for (int16_t v : decode({}, 3, 64, scan)) ASSERT_EQ(v, 0);
}

TEST(ProResCoefficients, DamagedDataEndsTheComponent) {
  const uint8_t* scan = proResSelectScanTable(0, 0);
  // A run above 2015 after a good coefficient: the first is kept, nothing after.
  BitWriter w;
  w.codeword(10, 0xB8);         // DC 5
  w.codeword(0, runCodebook(4));
  w.codeword(2, levelCodebook(2));
  w.putBit(0);                  // +3 at scan 1
  w.codeword(3000, runCodebook(0));
  w.codeword(0, levelCodebook(3));
  w.putBit(0);
  w.put(0xFFFFFFFF, 32);
  std::vector<int16_t> out = decode(w.bytes, 0, 64, scan);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[scan[1]], 3);
  for (int i = 2; i < 64; ++i) EXPECT_EQ(out[scan[i]], 0);

  // A codeword of more than 32 bits (a long run of zeros then ones) stops safely.
  std::vector<uint8_t> longCode = {0x20, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  out = decode(longCode, 2, 64, scan);
  // Starts at 1 because the first codeword is whole: the leading 0x20 reads as 96 under 0xB8, a DC
  // of 48. The long code comes only after it.
  for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i], 0);
}

TEST(ProResCoefficients, RandomStreamsDecodeAsTheCodewordRuleReads) {
  // Dense bytes give short codewords; mostly zero bytes give long ones, codes
  // of exactly 32 bits and codes too long to read.
  const uint8_t* scan = proResSelectScanTable(0, 0);
  std::mt19937 random(5);
  for (int trial = 0; trial < 3000; ++trial) {
    // A byte is zeroed with odds of 1 in zeroOneIn + 1, so about 1 in 1001, 4, 3 or 2 bytes is.
    // trial % 4 also sets log2Blocks, so each density is tried with one block count only.
    const uint32_t zeroOneIn = std::vector<uint32_t>{1000, 3, 2, 1}[size_t(trial % 4)];
    std::vector<uint8_t> bytes(size_t(1 + random() % 300));
    for (uint8_t& byte : bytes) byte = random() % (zeroOneIn + 1) == 0 ? 0 : uint8_t(random());
    const int log2Blocks = trial % 4;
    const int limit = trial % 3 == 0 ? 16 : 64;
    ASSERT_EQ(decode(bytes, log2Blocks, limit, scan), decodeByCodewords(bytes, log2Blocks, limit, scan))
        << "trial " << trial;
  }
}

TEST(ProResScanTables, ReducedTablesAndRefusals) {
  const uint8_t progressive4[16] = {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15};
  const uint8_t interlaced4[32] = {0,  4,  1,  5,  8,  12, 9,  13, 2,  6,  3,  7,  10, 14, 11, 15,
                                   16, 20, 17, 18, 21, 24, 28, 25, 22, 19, 23, 26, 29, 30, 27, 31};
  const uint8_t interlaced2[8] = {0, 2, 1, 3, 4, 6, 5, 7};
  EXPECT_EQ(std::memcmp(proResSelectScanTable(0, 1), progressive4, 16), 0);
  EXPECT_EQ(std::memcmp(proResSelectScanTable(1, 1), interlaced4, 32), 0);
  EXPECT_EQ(std::memcmp(proResSelectScanTable(2, 2), interlaced2, 8), 0);
  EXPECT_EQ(proResSelectScanTable(2, 3)[1], 1);
  EXPECT_EQ(proResSelectScanTable(0, 2)[3], 3);
  EXPECT_EQ(proResSelectScanTable(3, 0), nullptr);
  EXPECT_EQ(proResSelectScanTable(0, 4), nullptr);
  // Every full scan is a permutation.
  for (int mode : {0, 1}) {
    std::vector<int> seen(64, 0);
    for (int i = 0; i < 64; ++i) ++seen[proResSelectScanTable(mode, 0)[i]];
    for (int count : seen) EXPECT_EQ(count, 1);
  }
}

TEST(ProResAlpha, RunsRowsAndDamagedData) {
  const uint32_t b64a = proResFourCC("b64a");
  const ProResAlphaDecoder to16 = proResSelectAlphaDecoder(1, b64a, false);
  ASSERT_NE(to16.routine, nullptr);
  EXPECT_EQ(to16.bytesPerSample, 2);

  // No data: each sample is one more than the previous, from (255 + 1) mod 256.
  const ProResAlphaDecoder to8 = proResSelectAlphaDecoder(1, 32, false);
  uint8_t area8[4][16];
  ProResBitReader empty;
  proResBitReaderInit(&empty, nullptr, 0);
  EXPECT_FALSE(to8.routine(&empty, &area8[0][0], 16, 5, 3));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(area8[i / 5][i % 5], i) << i;

  // Difference 0 from the maximum, a run of 20 over rows of 16, then an explicit 7 once.
  BitWriter w;
  // A 1 leads an explicit difference. The 0 after it leads a run, whose 4-bit field of 0 moves the
  // length into 11 bits. One sample plus 19 repeats make the 20.
  w.putBit(1);
  w.put(0, 8);
  w.putBit(0);
  w.put(0, 4);
  w.put(19, 11);
  w.putBit(1);
  // 7 - 255 is 8 modulo 256, and 255 + 8 wraps to 7. The closing 1 stands where a run would start
  // with 0, so the 7 is not repeated.
  w.put(uint32_t(7 - 255) & 0xFF, 8);
  w.putBit(1);
  uint16_t area16[2][16];
  ProResBitReader reader;
  proResBitReaderInit(&reader, w.bytes.data(), w.bytes.size());
  EXPECT_FALSE(to16.routine(&reader, reinterpret_cast<uint8_t*>(area16), 32, 16, 2));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(area16[i / 16][i % 16], 65535) << i;
  // Eight-bit alpha widens by a factor of 257, which repeats the byte: 7 becomes 0x0707 and 255
  // becomes 65535.
  EXPECT_EQ(area16[1][4], 7 * 257);
  EXPECT_EQ(area16[1][5], 8 * 257);  // data ended: +1 per sample

  // All at the maximum: fully opaque; a run longer than the area stops at its end.
  BitWriter opaque;
  opaque.putBit(1);
  opaque.put(0, 16);
  opaque.putBit(0);
  opaque.put(0, 4);
  opaque.put(2047, 11);
  const ProResAlphaDecoder from16 = proResSelectAlphaDecoder(2, b64a, false);
  proResBitReaderInit(&reader, opaque.bytes.data(), opaque.bytes.size());
  EXPECT_TRUE(from16.routine(&reader, reinterpret_cast<uint8_t*>(area16), 32, 16, 2));
  for (auto& row : area16)
    for (uint16_t v : row) EXPECT_EQ(v, 65535);
}

TEST(ProResAlpha, SampleConversionsAndSelection) {
  struct Case {
    int32_t alphaType;
    const char* format;
    int32_t bytes;
    uint32_t streamValue;
    double expected;
  };
  // For v408 the stream's 0 to 255 is squeezed into 16 to 235, while y408 keeps 77 as it is. 32896
  // is 128 * 257, so it narrows to exactly 128.
  const Case cases[] = {
      {1, "b64a", 2, 255, 65535}, {1, "v408", 1, 255, 235}, {1, "v408", 1, 0, 16},  {1, "r4fl", 4, 255, 1.0},
      {2, "BGRA", 1, 65535, 255}, {2, "BGRA", 1, 32896, 128}, {2, "v408", 1, 65535, 235}, {2, "y416", 2, 1234, 1234},
      {1, "y408", 1, 77, 77},     {2, "r4fl", 4, 65535, 1.0},
  };
  for (const Case& c : cases) {
    // proResFourCC takes a reference to an array of five chars, four letters and the terminator,
    // so the pointer is cast back to one. Each format in the table must therefore have four
    // letters.
    const uint32_t format = proResFourCC(reinterpret_cast<const char(&)[5]>(*c.format));
    const ProResAlphaDecoder decoder = proResSelectAlphaDecoder(c.alphaType, format, false);
    ASSERT_NE(decoder.routine, nullptr) << c.format;
    EXPECT_EQ(decoder.bytesPerSample, c.bytes);
    // One explicit difference from the maximum, then a run to the end.
    const int bits = c.alphaType == 1 ? 8 : 16;
    const uint32_t mask = (1u << bits) - 1;
    BitWriter w;
    w.putBit(1);
    // The running value starts at the maximum, so the difference is taken modulo 2^bits: for
    // stream value 0 in 8 bits it is 1, and 255 + 1 wraps to 0.
    w.put((c.streamValue - mask) & mask, bits);
    w.putBit(0);
    // 15 repeats follow the one explicit sample and fill the row, so reading index 15 checks the
    // conversion on the run as well.
    w.put(15, 4);
    ProResBitReader reader;
    proResBitReaderInit(&reader, w.bytes.data(), w.bytes.size());
    alignas(16) uint8_t area[64] = {};
    decoder.routine(&reader, area, 64, 16, 1);
    double value = 0;
    if (c.bytes == 1) value = area[15];
    if (c.bytes == 2) value = reinterpret_cast<uint16_t*>(area)[15];
    if (c.bytes == 4) value = reinterpret_cast<float*>(area)[15];
    EXPECT_DOUBLE_EQ(value, c.expected) << c.format << " " << c.streamValue;
  }
  EXPECT_EQ(proResSelectAlphaDecoder(1, proResFourCC("b64a"), true).routine, nullptr);
  EXPECT_EQ(proResSelectAlphaDecoder(1, proResFourCC("v216"), false).routine, nullptr);
  EXPECT_EQ(proResSelectAlphaDecoder(3, proResFourCC("b64a"), false).routine, nullptr);
}
