#include "prores/ProResCoefficientDecoder.h"

#include <algorithm>

#include "prores/ProResBitReader.h"
#include "prores/ProResCodeword.h"

namespace {

constexpr uint8_t kProgressiveScan[64] = {
    0,  1,  8,  9,  2,  3,  10, 11, 16, 17, 24, 25, 18, 19, 26, 27, 4,  5,  12, 20, 13, 6,
    7,  14, 21, 28, 29, 22, 15, 23, 30, 31, 32, 33, 40, 48, 41, 34, 35, 42, 49, 56, 57, 50,
    43, 36, 37, 44, 51, 58, 59, 52, 45, 38, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
constexpr uint8_t kInterlacedScan[64] = {
    0,  8,  1,  9,  16, 24, 17, 25, 2,  10, 3,  11, 18, 26, 19, 27, 32, 40, 33, 34, 41, 48,
    56, 49, 42, 35, 43, 50, 57, 58, 51, 59, 4,  12, 5,  6,  13, 20, 28, 21, 14, 7,  15, 22,
    29, 36, 44, 37, 30, 23, 31, 38, 45, 52, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};

// A full scan reduced to the top-left block of (8 >> h) columns and
// (rows) rows, renumbered within that block, in the full scan's order.
struct ReducedScan {
  uint8_t entries[64];
  constexpr ReducedScan(const uint8_t (&full)[64], int h, int rows) : entries{} {
    const int columns = 8 >> h;
    int n = 0;
    for (int i = 0; i < 64; ++i) {
      const int row = full[i] / 8;
      const int column = full[i] % 8;
      if (row < rows && column < columns) entries[n++] = uint8_t(row * columns + column);
    }
  }
};

constexpr ReducedScan kProgressiveReduced[3] = {{kProgressiveScan, 1, 4}, {kProgressiveScan, 2, 2},
                                                {kProgressiveScan, 3, 1}};
constexpr ReducedScan kInterlacedReduced[3] = {{kInterlacedScan, 1, 8}, {kInterlacedScan, 2, 4},
                                               {kInterlacedScan, 3, 2}};

// Decodes one codeword from the reader; false when it ends the component.
inline bool readCodeword(ProResBitReader* reader, uint8_t codebook, int32_t* value) {
  const int32_t length = proResDecodeCodeword(proResBitReaderPeek(reader), codebook, value);
  if (length == 0) return false;
  proResBitReaderSkip(reader, length);
  return true;
}

// Run and level codewords that fit together in the next 10 bits, for every
// pair of codebooks: one lookup instead of two decodes, with the same results.
struct PairEntry {
  uint8_t length;  // bits of both codewords, the sign not included; 0: they do not fit
  uint8_t run;
  uint8_t level;
};

struct PairTables {
  PairEntry entries[6][6][1024];
  PairTables() : entries{} {
    for (int32_t r = 0; r < 6; ++r)
      for (int32_t l = 0; l < 6; ++l)
        for (uint32_t prefix = 0; prefix < 1024; ++prefix) {
          const uint32_t bits = prefix << 22;
          int32_t run = 0;
          int32_t level = 0;
          const int32_t runLength = proResDecodeCodeword(bits, ProResCodebook::kRun[r], &run);
          if (runLength == 0 || runLength >= 10) continue;
          const int32_t levelLength = proResDecodeCodeword(bits << runLength, ProResCodebook::kLevel[l], &level);
          if (levelLength == 0 || runLength + levelLength > 10) continue;
          entries[r][l][prefix] = PairEntry{uint8_t(runLength + levelLength), uint8_t(run), uint8_t(level)};
        }
  }
};

// The codebook choices as lookups, by the previous run capped at 15 and the
// previous magnitude capped at 9: the comparisons they replace branch on the
// data and are often mispredicted.
struct BookIndices {
  uint8_t run[16];
  uint8_t level[10];
  constexpr BookIndices() : run{}, level{} {
    for (int32_t i = 0; i < 16; ++i) run[i] = uint8_t(ProResCodebook::runBook(i));
    for (int32_t i = 0; i < 10; ++i) level[i] = uint8_t(ProResCodebook::levelBook(i));
  }
};

constexpr BookIndices kBookIndices;

const PairTables& pairTables() {
  static const PairTables tables;
  return tables;
}

}  // namespace

int32_t proResQuantScale(int32_t index) {
  if (index < 1) index = 1;
  if (index > 224) index = 224;
  return index <= 128 ? index : 4 * index - 384;
}

int32_t proResParseSliceHeader(const uint8_t* bytes, uint32_t codedSize, bool hasAlpha, ProResSliceHeader* header) {
  auto byteAt = [&](uint32_t i) -> int32_t { return i < codedSize ? bytes[i] : 0; };
  const int32_t first = byteAt(0);
  const int32_t size = first == 0x7F ? 8 : first >> 3;
  if (size == 0 || uint32_t(size) >= codedSize) return 0;
  header->headerSize = size;
  header->quantScale = proResQuantScale(byteAt(1));
  header->lumaSize = (byteAt(2) << 8) | byteAt(3);
  header->cbSize = (byteAt(4) << 8) | byteAt(5);
  const int32_t payload = int32_t(codedSize) - size;
  if (hasAlpha)
    header->crSize = (byteAt(6) << 8) | byteAt(7);
  else
    header->crSize = payload - header->lumaSize - header->cbSize;
  header->alphaSize = payload - header->lumaSize - header->cbSize - header->crSize;
  if (header->crSize < 0 || header->alphaSize < 0) return 0;
  return size;
}

namespace {

// The body of proResDecodeCoefficients, inlined on a reader of its own so that
// the reader's fields stay in registers instead of going through memory on
// every codeword.
[[gnu::always_inline]] inline void decodeCoefficients(ProResBitReader* reader, int16_t* out, int32_t log2Blocks,
                                                      int32_t limit, int32_t log2Stride, const uint8_t* scan) {
  const int32_t blocks = 1 << log2Blocks;
  if (proResBitReaderPeek(reader) == 0) return;
  int32_t value = 0;
  if (!readCodeword(reader, ProResCodebook::kFirstDc, &value)) return;
  int32_t dc = (value & 1) ? -((value + 1) >> 1) : value >> 1;
  out[0] = int16_t(dc);
  int32_t difference = 3;
  for (int32_t block = 1; block < blocks; ++block) {
    if (proResBitReaderPeek(reader) == 0) return;
    if (!readCodeword(reader, ProResCodebook::kDc[ProResCodebook::dcBook(difference)], &value)) return;
    int32_t next = (value + 1) >> 1;
    const bool negative = (value & 1) != (difference < 0);
    if (negative) next = -next;
    dc = int16_t(uint16_t(dc + next));
    out[block << log2Stride] = int16_t(dc);
    difference = next;
  }
  const int32_t end = limit * blocks;
  const int32_t blockMask = blocks - 1;
  int32_t position = blocks;
  int32_t previousRun = 4;
  int32_t previousLevel = 2;
  const PairTables& tables = pairTables();
  while (proResBitReaderPeek(reader) != 0) {
    const int32_t runIndex = kBookIndices.run[std::min(previousRun, 15)];
    const int32_t levelIndex = kBookIndices.level[std::min(previousLevel, 9)];
    const PairEntry& pair = tables.entries[runIndex][levelIndex][proResBitReaderPeek(reader) >> 22];
    int32_t run = 0;
    int32_t level = 0;
    bool negative = false;
    if (pair.length != 0) {
      run = pair.run;
      level = pair.level;
      // The sign bit follows within the bits already peeked: one skip for all three.
      negative = ((proResBitReaderPeek(reader) << pair.length) >> 31) != 0;
      proResBitReaderSkip(reader, pair.length + 1);
    } else {
      if (!readCodeword(reader, ProResCodebook::kRun[runIndex], &run)) return;
      if (proResBitReaderPeek(reader) == 0) return;
      if (!readCodeword(reader, ProResCodebook::kLevel[levelIndex], &level)) return;
      negative = proResBitReaderGet(reader, 1) != 0;
    }
    const int32_t magnitude = level + 1;
    if (run > 2015 || magnitude > 16383) return;
    position += run;
    if (position >= end) return;
    const int32_t index = ((position & blockMask) << log2Stride) + scan[position >> log2Blocks];
    out[index] = int16_t(negative ? -magnitude : magnitude);
    ++position;
    previousRun = run;
    previousLevel = magnitude;
  }
}

}  // namespace

void proResDecodeCoefficients(ProResBitReader* reader, int16_t* out, int32_t log2Blocks, int32_t limit,
                              int32_t log2Stride, const uint8_t* scan) {
  ProResBitReader local = *reader;
  decodeCoefficients(&local, out, log2Blocks, limit, log2Stride, scan);
  *reader = local;
}

const uint8_t* proResSelectScanTable(int32_t interlaceMode, int32_t hshift) {
  if (hshift < 0 || hshift > 3) return nullptr;
  if (interlaceMode == 0) return hshift == 0 ? kProgressiveScan : kProgressiveReduced[hshift - 1].entries;
  if (interlaceMode == 1 || interlaceMode == 2)
    return hshift == 0 ? kInterlacedScan : kInterlacedReduced[hshift - 1].entries;
  return nullptr;
}
