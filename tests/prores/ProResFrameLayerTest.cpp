// Frame header, picture header and slice index on hand-made bytes.

#include <gtest/gtest.h>

#include <vector>

#include "prores/ProResDecoder.h"
#include "prores/ProResFrameHeader.h"
#include "prores/ProResSliceJob.h"

namespace {

// The chain only points into the vector, which must outlive it; a temporary lasts just to the end
// of the full expression.
ProResBufferChain chainOf(const std::vector<uint8_t>& bytes) {
  return ProResBufferChain{bytes.data(), bytes.size(), nullptr};
}

// A standard frame header of the given size (at least 20) with these fields.
std::vector<uint8_t> standardHeader(int size, int version, int width, int height, uint8_t flags, uint8_t loads) {
  // 148 zero bytes follow the stated size, so a header refused for size 19 is refused for that
  // field and not because the buffer ends early.
  std::vector<uint8_t> h(size_t(size) + 148, 0);
  h[0] = uint8_t(size >> 8);
  h[1] = uint8_t(size);
  h[3] = uint8_t(version);
  h[8] = uint8_t(width >> 8);
  h[9] = uint8_t(width);
  h[10] = uint8_t(height >> 8);
  h[11] = uint8_t(height);
  h[12] = flags;
  h[16] = 9;
  h[17] = 0xA2;  // source format code 10 ('b64a'), alpha type 2
  h[19] = loads;
  // Two telling ramps from offset 20: the first 64 bytes run from 10 to 73, the next 64 from 164
  // to 227, so a matrix read from the wrong place shows at once.
  for (int i = 0; i < 128; ++i) h[size_t(20 + i)] = uint8_t(i < 64 ? 10 + i : 100 + i);
  return h;
}

}  // namespace

TEST(ProResFrameHeader, StandardHeaderFieldsAndRefusals) {
  ProResFrameHeader header;
  // A refusal returns 0 and success returns the header's size. Size 19 is one below the least, and
  // version 2 is refused while 0 and 1 pass.
  EXPECT_EQ(proResParseFrameHeader(chainOf(standardHeader(19, 0, 64, 48, 0x80, 0)), &header), 0);
  EXPECT_EQ(proResParseFrameHeader(chainOf(standardHeader(20, 2, 64, 48, 0x80, 0)), &header), 0);
  // 0x84 is 10 00 01 00 in bits: the top two give chroma format 2 and bits 2 to 3 give interlace
  // mode 1. Below, 0xC8 gives 3 and 2 the same way.
  ASSERT_EQ(proResParseFrameHeader(chainOf(standardHeader(20, 1, 1920, 1080, 0x84, 0)), &header), 20);
  EXPECT_EQ(header.width, 1920);
  EXPECT_EQ(header.height, 1080);
  EXPECT_EQ(header.chromaFormat, 2);
  EXPECT_EQ(header.interlaceMode, 1);
  EXPECT_EQ(header.matrixCoefficients, 9);
  EXPECT_EQ(header.sourcePixelFormat, proResFourCC("b64a"));
  EXPECT_EQ(header.alphaChannelType, 2);
  EXPECT_FALSE(header.loadLumaMatrix || header.loadChromaMatrix);

  // The chroma matrix alone is read from offset 20; both: luma at 20, chroma at 84.
  ASSERT_EQ(proResParseFrameHeader(chainOf(standardHeader(84, 0, 64, 48, 0xC8, 1)), &header), 84);
  EXPECT_EQ(header.chromaFormat, 3);
  EXPECT_EQ(header.interlaceMode, 2);
  EXPECT_TRUE(header.loadChromaMatrix && !header.loadLumaMatrix);
  EXPECT_EQ(header.chromaMatrix[0], 10);
  ASSERT_EQ(proResParseFrameHeader(chainOf(standardHeader(148, 0, 64, 48, 0x80, 3)), &header), 148);
  // The last luma entry is 10 + 63 = 73 and the first chroma entry 100 + 64 = 164, at offset 84.
  EXPECT_EQ(header.lumaMatrix[63], 73);
  EXPECT_EQ(header.chromaMatrix[0], 164);
}

TEST(ProResFrameHeader, CompactForm) {
  struct Case {
    uint8_t interlaceByte;
    int32_t expected;
  };
  // The bytes 0x41 and 0xFF both have to give mode 1, so the mode is not simply a copy of some
  // bits.
  for (const Case c : {Case{0x3E, 0}, Case{0x4E, 2}, Case{0x41, 1}, Case{0xFF, 1}}) {
    std::vector<uint8_t> frame(64, 0);
    // The size in the first four bytes equals the length of the buffer.
    frame[3] = 64;
    frame[4] = 0x01;
    frame[5] = 0x12;
    frame[6] = 0x02;
    // Big-endian dimensions: 0x02D0 is 720, and 0x01E6 in the next two bytes is 486.
    frame[7] = 0xD0;
    frame[8] = 0x01;
    frame[9] = 0xE6;
    frame[16] = c.interlaceByte;
    frame[17] = 0xC0;
    frame[20] = 6;
    ASSERT_TRUE(proResIsCompactFrame(chainOf(frame)));
    ProResFrameHeader header;
    ASSERT_EQ(proResParseFrameHeader(chainOf(frame), &header), 24);
    EXPECT_EQ(header.width, 720);
    EXPECT_EQ(header.height, 486);
    EXPECT_EQ(header.interlaceMode, c.expected) << int(c.interlaceByte);
    EXPECT_EQ(header.chromaFormat, 3);
    EXPECT_EQ(header.matrixCoefficients, 6);
    EXPECT_EQ(header.alphaChannelType, 0);
  }
}

TEST(ProResFrameHeader, FrameSizeLimits) {
  std::vector<uint8_t> frame(40, 0);
  // Rewrites the big-endian size word in place while the buffer stays at 40 bytes, so the accepted
  // sizes are 21 to 40.
  auto withSize = [&](uint32_t size) {
    frame[0] = uint8_t(size >> 24);
    frame[1] = uint8_t(size >> 16);
    frame[2] = uint8_t(size >> 8);
    frame[3] = uint8_t(size);
    return proResCheckFrameSize(chainOf(frame));
  };
  EXPECT_EQ(withSize(20), 0);
  EXPECT_EQ(withSize(21), 21);
  EXPECT_EQ(withSize(40), 40);
  EXPECT_EQ(withSize(41), 0);
  // As a signed number this would be -16 and would slip under an upper limit, so the comparison
  // has to treat it as unsigned.
  EXPECT_EQ(withSize(0xFFFFFFF0u), 0);
}

TEST(ProResFrameHeader, PictureHeaderSizeAndSliceGeometry) {
  std::vector<uint8_t> picture(16, 0);
  // The slice width sits from bit 4 upwards: 0x30 gives log2 3, slices of 8 macroblocks.
  picture[7] = 0x30;
  int32_t log2 = -1;
  // The header's own size is in the top five bits of byte 0. Seven is one too few.
  picture[0] = 7 << 3;
  EXPECT_EQ(proResParsePictureHeader(chainOf(picture), &log2), 0);
  picture[0] = 8 << 3;
  EXPECT_EQ(proResParsePictureHeader(chainOf(picture), &log2), 8);
  EXPECT_EQ(log2, 3);
  picture[0] = 31 << 3;  // more than the bytes left
  EXPECT_EQ(proResParsePictureHeader(chainOf(picture), &log2), 0);

  struct Case {
    int32_t macroblocks;
    int32_t log2;
    int32_t slices;
  };
  // Full slices come first, then one slice for each power of two in the remainder. 45 macroblocks
  // in slices of 8 make 5 full ones and leave 5 = 4 + 1, so 7 slices.
  for (const Case c : {Case{2, 1, 1}, Case{2, 2, 1}, Case{45, 3, 7}, Case{120, 3, 15}, Case{1, 3, 1}, Case{0, 3, 0}})
    EXPECT_EQ(proResSlicesPerRow(c.macroblocks, c.log2), c.slices) << c.macroblocks << " " << c.log2;
}

TEST(ProResFrameHeader, SliceJobsFollowTheIndex) {
  // A 720-pixel picture (45 macroblocks), 3 macroblock rows, slices of 8.
  constexpr int kRows = 3;
  constexpr int kSlicesPerRow = 7;
  // 8 header bytes, 21 index entries of 2 bytes each, then 200 bytes of slice data.
  std::vector<uint8_t> bytes(8 + 2 * kRows * kSlicesPerRow + 200, 0);
  bytes[0] = 8 << 3;
  bytes[7] = 0x30;
  for (int i = 0; i < kRows * kSlicesPerRow; ++i) {
    // Index entries are big-endian, so the low byte is the odd one. Entry 20 claims 255 bytes.
    bytes[size_t(8 + 2 * i + 1)] = uint8_t(i == 20 ? 0xFF : 5);  // the last entry runs past the data
    bytes[size_t(8 + 2 * i)] = 0;
  }
  const ProResBufferChain chain = chainOf(bytes);
  ProResPictureContext picture{};
  picture.cursor = chain;
  picture.frameWidth = 720;
  // 40 lines round up to 3 macroblock rows, the last one only half filled.
  picture.pictureHeight = 40;
  picture.rowStride = 1000;
  picture.destRows = 20;  // fewer than the picture's rows
  std::vector<uint8_t> destination(3 * 16 * 1000);
  picture.destBase = destination.data();
  // The table gives the counts that the caller sizes its arrays by; the fill then writes one job
  // per macroblock row and slicesPerRow slices for each. The assertions stop the test before a
  // wrong count could make it write past those arrays.
  const ProResSliceTable table = proResBuildSliceTable(picture);
  ASSERT_EQ(table.macroblocksPerRow, 45);
  ASSERT_EQ(table.macroblockRows, kRows);
  ASSERT_EQ(table.slicesPerRow, kSlicesPerRow);
  std::vector<ProResSliceJob> jobs(kRows);
  std::vector<ProResSlice> slices(kRows * kSlicesPerRow);
  proResFillSliceJobs(table, picture, jobs.data(), slices.data());
  const int widths[kSlicesPerRow] = {8, 8, 8, 8, 8, 4, 1};
  for (int i = 0; i < kSlicesPerRow; ++i) EXPECT_EQ(slices[size_t(i)].macroblocks, widths[i]);
  EXPECT_EQ(slices[0].rows, 16);
  EXPECT_EQ(slices[7].rows, 4);   // 20 destination rows: 16 + 4
  EXPECT_EQ(slices[14].rows, 0);  // nothing left for the third row
  // One macroblock row down is 16 lines of 1000 bytes.
  EXPECT_EQ(jobs[1].destination, destination.data() + 16 * 1000);
  EXPECT_EQ(slices[1].position.data, slices[0].position.data + 5);
  // 200 data bytes: 20 slices of 5, the last gets what remains.
  EXPECT_EQ(slices[20].codedSize, 100u);
}

TEST(ProResFrameHeader, PictureHeaderWriterAndExhaustedCursors) {
  uint8_t header[8];
  // 70000 slices do not fit the 16-bit count, so it is written as 0. The first byte is 8 << 3 = 64
  // and the last 3 << 4 = 0x30.
  EXPECT_EQ(proResWritePictureHeader(header, 8, 0x01020304, 70000, 3), 8);
  const uint8_t expected[8] = {64, 1, 2, 3, 4, 0, 0, 0x30};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(header[i], expected[i]) << i;
  const std::vector<uint8_t> picture(header, header + 8);
  int32_t log2 = 0;
  EXPECT_EQ(proResParsePictureHeader(chainOf(picture), &log2), 8);
  EXPECT_EQ(log2, 3);
  EXPECT_EQ(proResPictureSize(chainOf(picture)), 0x01020304u);
  // 300 fits the count and is kept, as 0x01 and 0x2C.
  proResWritePictureHeader(header, 8, 0, 300, 0);
  EXPECT_EQ((header[5] << 8) | header[6], 300);

  // Past the end: the shared exhausted cursor, and bytes that read as 0.
  const ProResBufferChain second{picture.data() + 4, 4, nullptr};
  // The same 8 bytes split over two links. The first link points at the second, so both must live
  // as long as the cursors made from them.
  const ProResBufferChain first{picture.data(), 4, &second};
  EXPECT_EQ(proResChainCursorAt(first, 5).data, picture.data() + 5);
  // Offset 8 is just past the last byte and already counts as exhausted.
  EXPECT_TRUE(proResCursorExhausted(proResChainCursorAt(first, 8)));
  EXPECT_TRUE(proResCursorExhausted(proResChainCursorAt(first, 100)));
  EXPECT_EQ(proResChainByte(first, 7), 0x30);
  EXPECT_EQ(proResChainByte(first, 8), 0);
  // Bytes 2 and 3 come from the first link, 4 and 5 from the second: a value may straddle the
  // boundary.
  EXPECT_EQ(proResChainBig32(first, 2), 0x02030400u);
  EXPECT_EQ(proResChainBytesLeft(first), 8u);
}
