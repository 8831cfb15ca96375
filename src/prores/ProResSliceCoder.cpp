/*
 * Entropy-codes the quantised coefficients of a slice, either into its buffer or merely to count
 * bits. Both uses share codeComponent, which is parameterised by a sink, so measured and written
 * codewords cannot drift apart. It codes the DC values of all blocks first, then the AC values
 * frequency by frequency across the blocks, and gathers the statistics the size model reads.
 * Measuring has no size limit, whereas writing gives each component a byte budget and stops coding
 * once the writer refuses a codeword.
 */
#include "prores/ProResSliceCoder.h"

#include <cstdlib>
#include <cstring>

#include "prores/ProResBitWriter.h"
#include "prores/ProResByteOrder.h"
#include "prores/ProResCodeword.h"
#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResEncoderSlice.h"

namespace {

// Entry k is (3^k - 1) / 2. A magnitude above entry j + d, divided by 3^d and rounded, is above
// entry j, which lets the size model shift counts by d: 5 exceeds 4, and 5 / 3 rounds to 2, which
// exceeds 1.
constexpr int32_t kThresholds[8] = {0, 1, 4, 13, 40, 121, 364, 1093};

// Codewords of values below 1024 for every codebook the coder uses.
struct CodewordTables {
  static constexpr uint8_t kBookBytes[10] = {0x04, 0x28, 0x4C, 0x70, 0xB8, 0x05, 0x29, 0x4D, 0x06, 0x0A};
  // Maps a codebook byte to its table index; -1 marks a book without a table, for which codeword()
  // computes the code directly.
  int8_t slot[256];
  uint16_t bits[10][1024];
  uint8_t lengths[10][1024];
  CodewordTables() : slot{}, bits{}, lengths{} {
    for (int8_t& entry : slot) entry = -1;
    for (int8_t b = 0; b < 10; ++b) {
      slot[kBookBytes[b]] = b;
      for (uint32_t value = 0; value < 1024; ++value) {
        const ProResCodeword code = proResEncodeCodeword(value, kBookBytes[b]);
        bits[b][value] = uint16_t(code.bits);
        lengths[b][value] = uint8_t(code.length);
      }
    }
  }
};

const CodewordTables& codewordTables() {
  static const CodewordTables tables;
  return tables;
}

inline ProResCodeword codeword(uint32_t value, uint8_t book) {
  const CodewordTables& tables = codewordTables();
  const int8_t slot = tables.slot[book];
  if (value < 1024 && slot >= 0) return {tables.bits[slot][value], tables.lengths[slot][value]};
  return proResEncodeCodeword(value, book);
}

// A sink that writes, and one that only counts; the coder is the same.
struct WritingSink {
  ProResBitWriter* writer;
  int64_t position() const { return int64_t(writer->bitsWritten) + writer->window - writer->free; }
  bool put(const ProResCodeword& code) { return proResBitWriterPutLong(writer, code.bits, code.length); }
  // Codes run, level and sign as a unit. Up to 32 bits they are merged into one word, run first
  // and sign last: run 101, level 0010, sign 1 becomes 10100101.
  bool putTriple(const ProResCodeword& run, const ProResCodeword& level, uint32_t sign) {
    const int32_t total = run.length + level.length + 1;
    if (total <= 32)
      return proResBitWriterPut(writer, (((run.bits << level.length) | level.bits) << 1) | sign, total);
    // Room for the whole triple is checked before the split write, since otherwise a run could be
    // written without its level.
    if (!proResBitWriterHasRoom(writer, total)) {
      proResBitWriterFlush(writer);
      return false;
    }
    return proResBitWriterPutLong(writer, run.bits, run.length) &&
           proResBitWriterPutLong(writer, (level.bits << 1) | sign, level.length + 1);
  }
};

struct CountingSink {
  int64_t bits = 0;
  int64_t position() const { return bits; }
  bool put(const ProResCodeword& code) {
    bits += code.length;
    return true;
  }
  bool putTriple(const ProResCodeword& run, const ProResCodeword& level, uint32_t) {
    bits += run.length + level.length + 1;
    return true;
  }
};

// Coefficients are stored as magnitude x 2 plus a sign bit, so 6 is 3 and 7 is -3. The unsigned
// cast keeps large magnitudes from being sign-extended by the shift.
inline int32_t signedLevel(int16_t coded) {
  const int32_t magnitude = uint16_t(coded) >> 1;
  return (coded & 1) ? -magnitude : magnitude;
}

// Interleaves the signs: 0, -1, 1, -2 become 0, 1, 2, 3.
inline uint32_t signedCode(int32_t v) { return v < 0 ? uint32_t(-2 * v - 1) : uint32_t(2 * v); }

template <class Sink>
void codeComponent(Sink& sink, ProResComponentStats* stats, const int16_t* first, int32_t stride, int32_t blocks,
                   const uint8_t* scan) {
  *stats = ProResComponentStats{};
  const int64_t startBits = sink.position();
  int32_t previous = signedLevel(first[0]);
  stats->dcChanges = previous != 0 ? 1 : 0;
  bool open = sink.put(codeword(signedCode(previous), ProResCodebook::kFirstDc));
  // The starting value selects the codebook for the second block and, being positive, leaves its
  // delta's sign unchanged.
  int32_t difference = 3;
  for (int32_t b = 1; b < blocks && open; ++b) {
    const int32_t dc = signedLevel(first[b * stride]);
    if (dc != previous) ++stats->dcChanges;
    const int32_t delta = dc - previous;
    // The delta is coded relative to the sign of the one before, so continuing in the same
    // direction gives a positive value. DCs 10, 13, 11, 8 have deltas 3, -2, -3 and are coded as
    // 3, -2, 3.
    const int32_t coded = difference < 0 ? -delta : delta;
    open = sink.put(codeword(signedCode(coded), ProResCodebook::kDc[ProResCodebook::dcBook(difference)]));
    difference = delta;
    previous = dc;
  }
  stats->dcBits = int32_t(sink.position() - startBits);
  int32_t previousRun = 4;
  int32_t previousMagnitude = 2;
  // The run carries on across blocks and scan positions. Zeros after the last nonzero value are
  // never written.
  int32_t run = 0;
  for (int32_t s = 1; s < 64 && open; ++s) {
    const int16_t* at = first + scan[s];
    for (int32_t b = 0; b < blocks; ++b, at += stride) {
      if (*at == 0) {
        ++run;
        continue;
      }
      // The level is coded as magnitude - 1 because zeros belong to runs. An AC value of 1, a zero
      // magnitude with the sign set, must not occur: the subtraction would wrap.
      const int32_t magnitude = uint16_t(*at) >> 1;
      const ProResCodeword runCode = codeword(uint32_t(run), ProResCodebook::kRun[ProResCodebook::runBook(previousRun)]);
      const ProResCodeword levelCode =
          codeword(uint32_t(magnitude - 1), ProResCodebook::kLevel[ProResCodebook::levelBook(previousMagnitude)]);
      if (!sink.putTriple(runCode, levelCode, uint32_t(*at & 1))) {
        open = false;
        break;
      }
      // Counted only after the sink has accepted the triple, so a component cut short has
      // statistics for its written part only.
      stats->runBits += runCode.length;
      for (int k = 0; k < 8 && magnitude > kThresholds[k]; ++k) ++stats->counts[k];
      previousRun = run;
      previousMagnitude = magnitude;
      run = 0;
    }
  }
}

struct SliceShape {
  int32_t headerSize;
  int32_t lumaBlocks;
  int32_t chromaBlocks;  // of each chroma component
  const uint8_t* scan;
  bool hasAlpha;
};

// Four luma blocks per macroblock, the rest split between Cb and Cr: 8 blocks per macroblock and
// log2Mbs 3 give 32 luma blocks and 16 of each chroma. Alpha is recognised by the 8-byte header
// alone.
SliceShape shapeOf(const ProResEncoderSlice& slice) {
  const ProResPictureCoding& picture = *slice.picture;
  SliceShape shape;
  shape.headerSize = picture.sliceHeaderSize;
  shape.hasAlpha = shape.headerSize == 8;
  shape.lumaBlocks = 4 << slice.log2Mbs;
  shape.chromaBlocks = ((picture.blocksPerMacroblock - 4) / 2) << slice.log2Mbs;
  shape.scan = proResSelectScanTable(picture.pictureStructure == 3 ? 0 : 1, 0);
  return shape;
}


}  // namespace

void proResCodeComponent(ProResComponentStats* stats, const int16_t* first, int32_t stride, int32_t blocks,
                         const uint8_t* scan, ProResBitWriter* writer) {
  WritingSink sink{writer};
  codeComponent(sink, stats, first, stride, blocks, scan);
  proResBitWriterFlush(writer);
}

int64_t proResCountComponent(ProResComponentStats* stats, const int16_t* first, int32_t stride, int32_t blocks,
                             const uint8_t* scan) {
  CountingSink sink;
  codeComponent(sink, stats, first, stride, blocks, scan);
  return sink.bits;
}

// Replaces the slice's statistics and coded size but leaves its coded data alone. Each component
// is rounded up to whole bytes; alpha is not included.
int32_t proResMeasureSlice(ProResEncoderSlice* slice, const int16_t* quantised, int32_t /*quantIndex*/) {
  const SliceShape shape = shapeOf(*slice);
  // Cb and Cr blocks alternate after the luma blocks, hence the stride of 128 and the offset of 64
  // for Cr.
  const int16_t* chroma = quantised + 64 * shape.lumaBlocks;
  const int64_t bits[3] = {
      proResCountComponent(&slice->stats[kProResLuma], quantised, 64, shape.lumaBlocks, shape.scan),
      proResCountComponent(&slice->stats[kProResCb], chroma, 128, shape.chromaBlocks, shape.scan),
      proResCountComponent(&slice->stats[kProResCr], chroma + 64, 128, shape.chromaBlocks, shape.scan)};
  slice->codedSize = shape.headerSize;
  for (int c = 0; c < 3; ++c) {
    slice->stats[c].bytes = int32_t((bits[c] + 7) / 8);
    slice->codedSize += slice->stats[c].bytes;
  }
  return slice->codedSize;
}

// Returns the bytes used by header and colour components, or -1 if the buffer cannot be allocated.
// Alpha is not written here; its size only reduces the budgets. Growing the buffer discards its
// old contents.
int32_t proResWriteSlice(ProResEncoderSlice* slice, const int16_t* quantised, int32_t quantIndex,
                         int32_t requestedSize) {
  const SliceShape shape = shapeOf(*slice);
  const int32_t h = shape.headerSize;
  if (requestedSize < h) requestedSize = h;
  if (slice->codedCapacity < requestedSize) {
    std::free(slice->codedData);
    slice->codedCapacity = 0;
    slice->codedData = static_cast<uint8_t*>(std::aligned_alloc(16, size_t((requestedSize + 15) & ~15)));
    if (slice->codedData == nullptr) return -1;
    slice->codedCapacity = requestedSize;
  }
  // Header, components and alpha together within the 65535 bytes a slice
  // table entry holds.
  const int32_t base = 65541 - slice->alphaSize - h;
  // The budgets add up to at most base - 6, that is 65535 less alpha and header. Without alpha and
  // with h = 6 they are 32761, 16383 and 16383.
  const int32_t budget[3] = {base / 2 - 6, base / 4, base / 4};
  uint8_t* out = slice->codedData;
  // The header size is stored in bits: 6 bytes give 48.
  out[0] = uint8_t(h << 3);
  out[1] = uint8_t(quantIndex);
  const int16_t* starts[3] = {quantised, quantised + 64 * shape.lumaBlocks, quantised + 64 * shape.lumaBlocks + 64};
  const int32_t strides[3] = {64, 128, 128};
  const int32_t counts[3] = {shape.lumaBlocks, shape.chromaBlocks, shape.chromaBlocks};
  int32_t used = h;
  int32_t carry = 0;
  for (int c = 0; c < 3; ++c) {
    const int32_t allowed = budget[c] + carry;
    const int32_t room = slice->codedCapacity - used;
    ProResBitWriter writer;
    // The limit is the smaller of the slice-table budget and what is left of the buffer.
    proResBitWriterInit(&writer, out + used, allowed < room ? allowed : room);
    proResCodeComponent(&slice->stats[c], starts[c], strides[c], counts[c], shape.scan, &writer);
    const int32_t bytes = proResBitWriterBytes(&writer);
    slice->stats[c].bytes = bytes;
    // Bytes a component leaves unused are passed on to the next one.
    carry = allowed - bytes;
    used += bytes;
    // The 6-byte header has no field for the Cr size; the 8-byte one stores it at offset 6.
    if (c < 2 || shape.hasAlpha) proResPutBig16(out + 2 + 2 * c, uint32_t(bytes));
  }
  slice->codedSize = used;
  return used;
}
