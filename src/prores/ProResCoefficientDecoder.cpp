#include "prores/ProResCoefficientDecoder.h"

#include "prores/ProResBitReader.h"
#include "prores/ProResCodeword.h"

namespace {

constexpr uint8_t kProgressiveScan[64] = {0,  1,  8,  9,  2,  3,  10, 11, 16, 17, 24, 25, 18, 19, 26, 27,
                                          4,  5,  12, 20, 13, 6,  7,  14, 21, 28, 29, 22, 15, 23, 30, 31,
                                          32, 33, 40, 48, 41, 34, 35, 42, 49, 56, 57, 50, 43, 36, 37, 44,
                                          51, 58, 59, 52, 45, 38, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
constexpr uint8_t kInterlacedScan[64] = {0,  8,  1,  9,  16, 24, 17, 25, 2,  10, 3,  11, 18, 26, 19, 27,
                                         32, 40, 33, 34, 41, 48, 56, 49, 42, 35, 43, 50, 57, 58, 51, 59,
                                         4,  12, 5,  6,  13, 20, 28, 21, 14, 7,  15, 22, 29, 36, 44, 37,
                                         30, 23, 31, 38, 45, 52, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};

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

constexpr ReducedScan kProgressiveReduced[3] = {
    {kProgressiveScan, 1, 4}, {kProgressiveScan, 2, 2}, {kProgressiveScan, 3, 1}};
constexpr ReducedScan kInterlacedReduced[3] = {
    {kInterlacedScan, 1, 8}, {kInterlacedScan, 2, 4}, {kInterlacedScan, 3, 2}};

// Decodes one codeword from the reader; false when it ends the component.
inline bool readCodeword(ProResBitReader* reader, uint8_t codebook, int32_t* value) {
  const int32_t length = proResDecodeCodeword(proResBitReaderPeek(reader), codebook, value);
  if (length == 0) return false;
  proResBitReaderSkip(reader, length);
  return true;
}

// A codebook's parameters, unpacked once, for decoding without branches on
// the data: run and level codewords are as often short as long, so a branch
// on their kind is mispredicted about as often as it is taken.
struct CodewordRule {
  int32_t switchBits;
  int32_t riceOrder;
  int32_t expOrder;
  int32_t expOffset;  // added to an exponential-Golomb codeword's bits
};

constexpr CodewordRule ruleOf(uint8_t codebook) {
  const int32_t switchBits = codebook & 3;
  const int32_t expOrder = (codebook >> 2) & 7;
  const int32_t riceOrder = codebook >> 5;
  return {switchBits, riceOrder, expOrder, ((switchBits + 1) << riceOrder) - (1 << expOrder)};
}

// The codeword at the top of window, as proResDecodeCodeword reads it; its
// length is above 32 when proResDecodeCodeword would refuse it, and its value
// is then of no use.
[[gnu::always_inline]] constexpr int64_t decodeWithRule(uint64_t window, const CodewordRule& rule, int32_t* length) {
  const int32_t q = __builtin_clzll(window | 1);
  const int32_t riceBits = q + 1 + rule.riceOrder;
  const int32_t expBits = 2 * q - rule.switchBits + rule.expOrder;
  // A Rice codeword's top bits are its stop bit and remainder.
  const int64_t riceOffset = int64_t(q - 1) << rule.riceOrder;
  // Selected by mask: written as conditions, the compiler branches on them.
  const int32_t rice = -int32_t(q <= rule.switchBits);
  const int32_t bits = expBits ^ ((expBits ^ riceBits) & rice);
  const int64_t offset = rule.expOffset ^ ((rule.expOffset ^ riceOffset) & int64_t(rice));
  *length = bits;
  return int64_t(window >> ((64 - bits) & 63)) + offset;
}

// The codebooks in force between two coefficients: the run's (by the
// previous run) and the level's (by the previous magnitude), 6 x 6 states.
constexpr int32_t kBooks = 6;
constexpr int32_t kStates = kBooks * kBooks;

struct StateRules {
  CodewordRule run;
  CodewordRule level;
};

// The rules of each state, and the state's parts by the previous run capped
// at 15 and by the previous magnitude capped at 9, as tables: the codebook
// choices written as conditions are branches on the data.
struct AllStateRules {
  StateRules of[kStates];
  int32_t runPart[16];
  int32_t magnitudePart[10];
  constexpr AllStateRules() : of{}, runPart{}, magnitudePart{} {
    for (int32_t state = 0; state < kStates; ++state)
      of[state] = {ruleOf(ProResCodebook::kRun[state / kBooks]), ruleOf(ProResCodebook::kLevel[state % kBooks])};
    for (int32_t run = 0; run < 16; ++run) runPart[run] = ProResCodebook::runBook(run) * kBooks;
    for (int32_t magnitude = 0; magnitude < 10; ++magnitude)
      magnitudePart[magnitude] = ProResCodebook::levelBook(magnitude);
  }
};

constexpr AllStateRules kRules;

constexpr int32_t stateAfter(int64_t run, int64_t magnitude) {
  return kRules.runPart[run < 15 ? run : 15] + kRules.magnitudePart[magnitude < 9 ? magnitude : 9];
}

// Grainy pictures code most coefficients in a few bits: a short run, a small
// level and the sign. For every state and every value of the next kShortBits
// bits an entry gives the whole coefficient when its three codewords fit in
// those bits, so that one look-up stands for two codeword decodes.
// An entry: bits 0-15 the next state times 2^kShortBits plus the length (0:
// longer, decode the codewords one by one), 16-20 the run, 21-31 the signed
// level.
constexpr int32_t kShortBits = 10;
static_assert(kShortBits >= 4 && (kStates << kShortBits) <= 0x10000);

constexpr uint32_t shortEntry(int32_t state, uint32_t bits) {
  const uint64_t window = uint64_t(bits) << (64 - kShortBits);
  int32_t runLength = 0;
  const int64_t run = decodeWithRule(window, kRules.of[state].run, &runLength);
  if (runLength >= kShortBits) return 0;
  int32_t levelLength = 0;
  const int64_t magnitude = decodeWithRule(window << runLength, kRules.of[state].level, &levelLength) + 1;
  const int32_t length = runLength + levelLength + 1;
  if (length > kShortBits || run > 31 || magnitude > 1023) return 0;
  const bool negative = ((window << (length - 1)) >> 63) != 0;
  const int32_t level = negative ? -int32_t(magnitude) : int32_t(magnitude);
  const uint32_t next = uint32_t(stateAfter(run, magnitude)) << kShortBits;
  return (next | uint32_t(length)) | (uint32_t(run) << 16) | (uint32_t(level) << 21);
}

struct ShortCoefficients {
  uint32_t entries[kStates << kShortBits];
  constexpr ShortCoefficients() : entries{} {
    for (int32_t state = 0; state < kStates; ++state)
      for (uint32_t bits = 0; bits < (1u << kShortBits); ++bits)
        entries[(state << kShortBits) + bits] = shortEntry(state, bits);
  }
};

constexpr ShortCoefficients kShort;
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
  uint32_t state = uint32_t(stateAfter(4, 2)) << kShortBits;
  while (proResBitReaderPeek(reader) != 0) {
    const uint32_t entry = kShort.entries[state + uint32_t(reader->cache >> (64 - kShortBits))];
    int32_t run;
    int32_t level;
    if ((entry & 15) != 0) [[likely]] {
      proResBitReaderSkip(reader, int32_t(entry & 15));
      run = int32_t((entry >> 16) & 31);
      level = int32_t(entry) >> 21;
      state = entry & (0xFFFF & ~((1u << kShortBits) - 1));
    } else {
      const StateRules& rules = kRules.of[state >> kShortBits];
      int32_t runLength = 0;
      const int64_t longRun = decodeWithRule(reader->cache, rules.run, &runLength);
      if (runLength > 32) return;
      proResBitReaderSkip(reader, runLength);
      int32_t levelLength = 0;
      const int64_t magnitude = decodeWithRule(reader->cache, rules.level, &levelLength) + 1;
      if (levelLength > 32) return;
      bool negative;
      if (levelLength < 32) [[likely]] {
        // The sign bit is among the 32 or more bits the reader holds: one skip for both.
        negative = ((reader->cache << levelLength) >> 63) != 0;
        proResBitReaderSkip(reader, levelLength + 1);
      } else {
        proResBitReaderSkip(reader, levelLength);
        negative = proResBitReaderGet(reader, 1) != 0;
      }
      if (longRun > 2015 || magnitude > 16383) return;
      run = int32_t(longRun);
      level = negative ? -int32_t(magnitude) : int32_t(magnitude);
      state = uint32_t(stateAfter(longRun, magnitude)) << kShortBits;
    }
    position += run;
    if (position >= end) return;
    const int32_t index = ((position & blockMask) << log2Stride) + scan[position >> log2Blocks];
    out[index] = int16_t(level);
    ++position;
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
