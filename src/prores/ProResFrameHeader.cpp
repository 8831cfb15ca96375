/*
 * Translates between the bytes of a compressed frame and the structs the decoder works with. The
 * frame header gives dimensions, coding flags and matrices; the picture header gives the slice
 * width, from which proResBuildSliceTable derives the slice grid. The caller sizes its job and
 * slice arrays from that table, and proResFillSliceJobs then walks the slice index and the slice
 * data side by side to fill them. Reads go through the buffer chain helpers instead of a plain
 * pointer, and the parsers report refused input as 0.
 */
#include "prores/ProResFrameHeader.h"

#include <bit>
#include <cstring>

#include "prores/ProResPixelFormat.h"
#include "prores/ProResSliceJob.h"

namespace {

constexpr int32_t kCompactHeaderSize = 24;

// Formats by the source-format code in the high nibble of header byte 17.
constexpr uint32_t kSourceFormats[16] = {
    0,
    ProResFormat::k2vuy,
    ProResFormat::kV210,
    ProResFormat::kV216,
    ProResFormat::kR408,
    ProResFormat::kV408,
    ProResFormat::kR4fl,
    ProResFormat::kArgb,
    ProResFormat::kBgra,
    ProResFormat::kN302,
    ProResFormat::kB64a,
    ProResFormat::kR10k,
    ProResFormat::kL302,
    ProResFormat::kY408,
    ProResFormat::kY416,
    ProResFormat::kR210,
};

// Relies on the caller having cleared the header: alpha type, source format and the matrix flags
// are not set here and stay zero.
void parseCompactHeader(const ProResBufferChain& cursor, ProResFrameHeader* header) {
  header->headerSize = kCompactHeaderSize;
  header->width = int32_t(proResChainBig16(cursor, 6));
  header->height = int32_t(proResChainBig16(cursor, 8));
  // Values below 0x40 are progressive. Above that the low nibble decides the field order: 0x4E
  // gives mode 2 and 0x41 gives mode 1.
  const uint8_t interlace = proResChainByte(cursor, 16);
  if (interlace < 0x40)
    header->interlaceMode = 0;
  else
    header->interlaceMode = (interlace & 0x0F) == 0x0E ? 2 : 1;
  header->chromaFormat = proResChainByte(cursor, 17) >> 6;
  header->colourPrimaries = proResChainByte(cursor, 18);
  header->transferCharacteristic = proResChainByte(cursor, 19);
  header->matrixCoefficients = proResChainByte(cursor, 20);
}

}  // namespace

int32_t proResCheckFrameSize(const ProResBufferChain& chain) {
  // A size with its top bit set turns negative and is refused by the lower bound, so the widening
  // to 64 bits below sees only positive values.
  const int32_t size = int32_t(proResChainBig32(chain, 0));
  if (size <= 20 || uint64_t(size) > proResChainBytesLeft(chain)) return 0;
  return size;
}

bool proResIsCompactFrame(const ProResBufferChain& frame) {
  // In the standard header these two bytes belong to the four-character tag at bytes 4 to 7, which
  // the encoder writes as "kov0", so the two forms cannot be confused for its frames.
  return proResChainByte(frame, 4) == 0x01 && proResChainByte(frame, 5) == 0x12;
}

int32_t proResParseFrameHeader(const ProResBufferChain& cursor, ProResFrameHeader* header) {
  // Cleared before any check, so a refused header is left all zero rather than holding an earlier
  // frame's values.
  std::memset(header, 0, sizeof *header);
  if (proResIsCompactFrame(cursor)) {
    parseCompactHeader(cursor, header);
    return header->headerSize;
  }
  const int32_t size = int32_t(proResChainBig16(cursor, 0));
  if (size < 20) return 0;
  if (proResChainByte(cursor, 3) > 1) return 0;
  header->headerSize = size;
  header->width = int32_t(proResChainBig16(cursor, 8));
  header->height = int32_t(proResChainBig16(cursor, 10));
  const uint8_t flags = proResChainByte(cursor, 12);
  // The reverse of the encoder's packing: 0x84 gives chroma format 2 and interlace mode 1.
  header->chromaFormat = flags >> 6;
  header->interlaceMode = (flags >> 2) & 3;
  header->colourPrimaries = proResChainByte(cursor, 14);
  header->transferCharacteristic = proResChainByte(cursor, 15);
  header->matrixCoefficients = proResChainByte(cursor, 16);
  const uint8_t formatAndAlpha = proResChainByte(cursor, 17);
  header->sourcePixelFormat = kSourceFormats[formatAndAlpha >> 4];
  header->alphaChannelType = formatAndAlpha & 0x0F;
  const uint8_t loads = proResChainByte(cursor, 19);
  header->loadLumaMatrix = (loads >> 1) & 1;
  header->loadChromaMatrix = loads & 1;
  // The matrices are packed without gaps: chroma sits at byte 84 when a luma matrix precedes it
  // and at byte 20 when it comes alone.
  uint64_t offset = 20;
  if (header->loadLumaMatrix) {
    proResChainCopy(proResChainCursorAt(cursor, offset), 64, header->lumaMatrix);
    offset += 64;
  }
  if (header->loadChromaMatrix) proResChainCopy(proResChainCursorAt(cursor, offset), 64, header->chromaMatrix);
  return size;
}

int32_t proResParsePictureHeader(const ProResBufferChain& cursor, int32_t* log2SliceWidth) {
  if (cursor.count == 0) return 0;
  // The size is in the top five bits, so 0x40 means 8 bytes. Anything shorter than 8 is refused
  // because byte 7 is read next; log2SliceWidth is not touched on refusal.
  const int32_t size = proResChainByte(cursor, 0) >> 3;
  if (size < 8 || uint64_t(size) > proResChainBytesLeft(cursor)) return 0;
  *log2SliceWidth = (proResChainByte(cursor, 7) >> 4) & 3;
  return size;
}

// Reads bytes 1 to 4, where proResWritePictureHeader stores the size.
uint32_t proResPictureSize(const ProResBufferChain& cursor) { return proResChainBig32(cursor, 1); }

// Full slices plus one slice for each set bit of the remainder. For 45 macroblocks and log2 3 that
// is 5 + popcount(5) = 7: five slices of 8, one of 4 and one of 1. The halving loop in
// proResFillSliceJobs must produce the same count, or slices would run past their row.
int32_t proResSlicesPerRow(int32_t macroblocksPerRow, int32_t log2SliceWidth) {
  const uint32_t remainder = uint32_t(macroblocksPerRow) & ((1u << log2SliceWidth) - 1);
  return (macroblocksPerRow >> log2SliceWidth) + std::popcount(remainder);
}

ProResSliceTable proResBuildSliceTable(const ProResPictureContext& picture) {
  ProResSliceTable table{};
  int32_t log2 = 0;
  table.pictureHeaderSize = proResParsePictureHeader(picture.cursor, &log2);
  // A refused picture header gives an all-zero table, so totalSlices is 0 as well.
  if (table.pictureHeaderSize == 0) return ProResSliceTable{};
  table.macroblocksPerRow = (picture.frameWidth + 15) / 16;
  // Partial macroblocks count as whole ones: 1080 rows make 68 macroblock rows.
  table.macroblockRows = (picture.pictureHeight + 15) / 16;
  table.sliceWidth = 1 << log2;
  table.slicesPerRow = proResSlicesPerRow(table.macroblocksPerRow, log2);
  table.totalSlices = table.slicesPerRow * table.macroblockRows;
  return table;
}

// Needs room for macroblockRows jobs and totalSlices slices. The slices keep pointers to the
// picture, and the jobs to the slices, so both must stay in place while the jobs are in use.
void proResFillSliceJobs(const ProResSliceTable& table, const ProResPictureContext& picture, ProResSliceJob* jobs,
                         ProResSlice* slices) {
  ProResBufferChain index = proResChainCursorAt(picture.cursor, uint64_t(table.pictureHeaderSize));
  // The index holds two bytes per slice, and the slice data begins right behind it.
  ProResBufferChain data = proResChainCursorAt(index, 2 * uint64_t(table.totalSlices));
  uint64_t bytesLeft = proResChainBytesLeft(data);
  int32_t rowsLeft = picture.pictureHeight >> picture.vshift;
  int32_t destRowsLeft = picture.destRows;
  uint8_t* dest = picture.destBase;
  ProResSlice* slice = slices;
  for (int32_t row = 0; row < table.macroblockRows; ++row) {
    // Rows this macroblock row writes after reduction. With height 1080 and vshift 1 there are 540
    // rows: 67 macroblock rows write 8 each and the last one writes 4.
    int32_t outputRows = 16 >> picture.vshift;
    if (rowsLeft < outputRows) outputRows = rowsLeft;
    if (destRowsLeft < outputRows) outputRows = destRowsLeft;
    // A destination with too few rows gets zero output rows from then on, but the loop still walks
    // the index so that the jobs are complete.
    if (outputRows < 0) outputRows = 0;
    ProResSliceJob& job = jobs[row];
    job.slices = slice;
    job.sliceCount = table.slicesPerRow;
    job.macroblocksPerRow = table.macroblocksPerRow;
    job.destination = dest;
    job.fullyOpaque = 0;
    int32_t width = table.sliceWidth;
    int32_t remaining = table.macroblocksPerRow;
    while (remaining > 0) {
      while (width > remaining) width >>= 1;
      const uint64_t entry = proResChainBig16(index, 0);
      // An entry larger than the remaining data is cut to it, so in a truncated picture the later
      // slices get size 0 instead of pointing beyond the chain.
      const uint64_t size = entry < bytesLeft ? entry : bytesLeft;
      slice->position = data;
      slice->codedSize = uint32_t(size);
      slice->macroblocks = width;
      slice->rows = outputRows;
      slice->picture = &picture;
      slice->kernel = nullptr;
      slice->destination = nullptr;
      slice->alpha = nullptr;
      slice->alphaPitch = 0;
      ++slice;
      data = proResChainCursorAt(data, size);
      bytesLeft -= size;
      index = proResChainCursorAt(index, 2);
      remaining -= width;
    }
    rowsLeft -= outputRows;
    destRowsLeft -= outputRows;
    // Multiplied in 64 bits, so tall pictures with long rows do not overflow and a negative stride
    // steps upwards.
    dest += int64_t(outputRows) * picture.rowStride;
  }
}

int32_t proResWritePictureHeader(uint8_t* out, int32_t pictureHeaderSize, uint32_t pictureSize,
                                 int32_t sliceCount, int32_t log2SliceWidth) {
  out[0] = uint8_t(pictureHeaderSize << 3);
  out[1] = uint8_t(pictureSize >> 24);
  out[2] = uint8_t(pictureSize >> 16);
  out[3] = uint8_t(pictureSize >> 8);
  out[4] = uint8_t(pictureSize);
  // A count that does not fit 16 bits is stored as 0. proResParsePictureHeader does not read this
  // field; the slice count is worked out from the dimensions.
  const uint32_t count = sliceCount <= 65535 ? uint32_t(sliceCount) : 0;
  out[5] = uint8_t(count >> 8);
  out[6] = uint8_t(count);
  out[7] = uint8_t(log2SliceWidth << 4);
  return pictureHeaderSize;
}
