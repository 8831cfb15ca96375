// The ProRes encoder's frame layer: header, fields, padding, parameters,
// capacity, quantiser, threads and alpha, read back by our decoder.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ProResEncodeSupport.h"
#include "ProResTestSupport.h"
#include "prores/ProResAlphaEncoder.h"
#include "prores/ProResBufferChain.h"
#include "prores/ProResCoefficientDecoder.h"
#include "prores/ProResPictureEncoder.h"
#include "prores/ProResQuantMatrices.h"
#include "prores/ProResRowPreparation.h"
#include "prores/ProResSliceQuantiser.h"
#include "prores/ProResTransform.h"
#include "support/GuardedBuffer.h"

using namespace ProResTest;

namespace {

// A 'y416' picture: gradients with some texture; alpha a ramp with every value.
Picture y416Picture(int32_t width, int32_t height, uint16_t alpha = 0) {
  // Four 16-bit samples make a pixel 8 bytes wide, and the rows are packed without any gap between
  // them.
  Picture p{kY416, width, height, width * 8, {}};
  p.bytes.resize(size_t(p.rowBytes) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* px = p.bytes.data() + size_t(y) * size_t(p.rowBytes) + size_t(8 * x);
      // Samples are stored as alpha, luma, Cb, Cr. An alpha of 0 selects the ramp, so a constant
      // fully transparent picture cannot be asked for here. The texture term peaks at 16 x 300 =
      // 4800, and the modulo keeps luma between 4096 and 60159.
      const uint16_t v[4] = {alpha != 0 ? alpha : uint16_t((x * 977 + y * 331) & 0xFFFF),
                             uint16_t(4096 + (x * 131 + y * 97 + (x * y) % 17 * 300) % 56064),
                             uint16_t(32768 + 20000 * std::sin(x * 0.1 + y * 0.05)),
                             uint16_t(32768 + 20000 * std::cos(y * 0.13))};
      std::memcpy(px, v, 8);
    }
  return p;
}

uint32_t frameBig32(const std::vector<uint8_t>& f, size_t at) {
  // The casts come before the shifts because a byte of 128 or more, promoted to a signed int,
  // would overflow when shifted by 24. Nothing checks the range: at + 3 must lie inside the frame.
  return (uint32_t(f[at]) << 24) | (uint32_t(f[at + 1]) << 16) | (uint32_t(f[at + 2]) << 8) | f[at + 3];
}

// The end of the last picture: frame size less the padding.
int64_t picturesEnd(const std::vector<uint8_t>& frame, bool interlaced) {
  // The first picture starts after the 8 bytes of frame size and 'icpf' plus the 148-byte header.
  // Each picture stores its own size one byte in, and that size includes the picture's header, so
  // adding it lands on the next field or on the end.
  int64_t pos = 156;
  for (int i = 0; i < (interlaced ? 2 : 1); ++i) pos += frameBig32(frame, size_t(pos) + 1);
  return pos;
}

// Luma is the second 16-bit sample of each 8-byte pixel, hence the offset of 2. The rows may be
// wider than the picture, so they are stepped by rowBytes.
std::vector<double> lumaOf(const std::vector<uint8_t>& y416, int32_t rowBytes, int32_t width, int32_t height) {
  std::vector<double> out;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) out.push_back(little16(y416.data() + size_t(y) * rowBytes + 8 * x + 2));
  return out;
}

}  // namespace

TEST(ProResEncoderFrame, HeaderBytes) {
  const Picture picture = y416Picture(40, 24);
  struct Case {
    int32_t chroma;
    uint8_t alpha;
    int32_t matrix;
    int32_t version;
    int32_t alphaType;
    int32_t writtenMatrix;
  };
  // Version 0 is expected just for 4:2:2 without alpha; 4:4:4 or alpha raises it to 1. The third
  // case leaves the matrix at 0, and the height of 24 then makes it 6.
  const Case cases[] = {{2, 0, 1, 0, 0, 1}, {3, 0, 9, 1, 0, 9}, {2, 1, 0, 1, 2, 6}, {3, 1, 6, 1, 2, 6}};
  for (const Case& c : cases) {
    ProResEncodeParams params = encodeParams(c.chroma, 4);
    params.encodeAlpha = c.alpha;
    params.matrixCoefficients = c.matrix;
    params.colourPrimaries = 9;
    params.transferCharacteristic = 16;
    const Encoded e = encodePicture(picture, params);
    ASSERT_EQ(e.status, 0);
    const std::vector<uint8_t>& f = e.frame;
    EXPECT_EQ(frameBig32(f, 0), f.size());
    EXPECT_EQ(std::string(f.begin() + 4, f.begin() + 8), "icpf");
    // The header holds 20 bytes of fields and two matrices of 64 bytes: 20 + 2 x 64 = 148. Offsets
    // into the frame are header offsets plus 8.
    EXPECT_EQ(big16(&f[8]), 148u);
    EXPECT_EQ(f[10], 0);
    EXPECT_EQ(f[11], c.version);
    EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 16), "kov0");
    EXPECT_EQ(big16(&f[16]), 40u);
    EXPECT_EQ(big16(&f[18]), 24u);
    // The chroma format fills the top two bits, so 4:2:2 gives 0x80 and 4:4:4 gives 0xC0. The
    // interlace bits below it stay 0 for a progressive picture.
    EXPECT_EQ(f[20], uint8_t(c.chroma << 6));
    EXPECT_EQ(f[21], 0);
    EXPECT_EQ(f[22], 9);
    EXPECT_EQ(f[23], 16);
    EXPECT_EQ(f[24], c.writtenMatrix);
    // The high half is the source format code, 14 for 'y416', and the low half the alpha type.
    // With alpha the byte is 0xE2, without it 0xE0.
    EXPECT_EQ(f[25], uint8_t((14 << 4) | c.alphaType));
    EXPECT_EQ(f[26], 0);
    EXPECT_EQ(f[27], 3);
    EXPECT_EQ(f.size() % 16, 0u);
    // At least 50 bytes follow the picture, then the frame is rounded up to a multiple of 16.
    // Pictures ending at 1000 give 1050, rounded to 1056, so 56 bytes of padding. The range 50 to
    // 65 holds 16 values, so together with the size check just one padding length passes.
    const int64_t pad = int64_t(f.size()) - picturesEnd(f, false);
    EXPECT_GE(pad, 50);
    EXPECT_LE(pad, 65);
    const Decoded d = decodeFrame(f, kY416, 40, 24);
    // On success the decoder returns the number of bytes it took, which has to cover the padding
    // too.
    EXPECT_EQ(d.status, int32_t(f.size()));
  }
}

TEST(ProResEncoderFrame, MatrixCodeByHeight) {
  // This encoder is filled by hand and never created, so it has no workers to destroy. It serves
  // the direct header call at the end, which needs headerSize set.
  ProResEncoder encoder{};
  encoder.headerSize = 148;
  uint8_t header[148];
  const struct {
    int32_t given, height, written;
  } cases[] = {{0, 720, 1}, {0, 719, 6}, {9, 100, 9}, {5, 1080, 1}, {6, 2160, 6}};
  // Codes 6 and 9 are kept at any height tested. Code 0, and a code such as 5 that is not
  // accepted, are replaced by height: 1 from 720 rows up, 6 below.
  for (const auto& c : cases) {
    Picture p = y416Picture(16, c.height);
    ProResEncodeParams params = encodeParams(2, 4, 8);
    params.matrixCoefficients = c.given;
    const Encoded e = encodePicture(p, params, 2);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(e.frame[8 + 16], c.written) << c.given << " " << c.height;
  }
  encoder.sourceFormat = proResFourCC("yuvs");
  proResWriteFrameHeader(&encoder, header, 0);
  // Here the header starts at index 0 of the buffer, without the 8 bytes before it in a frame, so
  // byte 17 is what the frame tests read as byte 25.
  EXPECT_EQ(header[17] >> 4, 1);
}

TEST(ProResEncoderFrame, ProfileMatricesAndSourceCodes) {
  ProResEncoder encoder{};
  encoder.headerSize = 148;
  uint8_t header[148];
  // The second argument is the profile, and the return value is the header's size in bytes.
  EXPECT_EQ(proResWriteFrameHeader(&encoder, header, 4), 148);
  int lumaDiffers = 0;
  for (int i = 0; i < 64; ++i) {
    const uint8_t luma = proResProfileLumaMatrix(4)[i];
    const uint8_t chroma = proResProfileChromaMatrix(4)[i];
    // A weight of 255 is the encoder's own mark for a coefficient to drop. The stream carries 63
    // in its place, so the decoder never sees the mark.
    EXPECT_EQ(header[20 + i], luma == 255 ? 63 : luma);
    EXPECT_EQ(header[84 + i], chroma == 255 ? 63 : chroma);
    // This counts the positions where the luma and chroma matrices differ, comparing the raw
    // tables before 255 is replaced by 63.
    lumaDiffers += luma != chroma;
  }
  EXPECT_EQ(lumaDiffers, 3);
  EXPECT_EQ(proResProfileChromaMatrix(4)[6], 255);
  EXPECT_EQ(proResProfileChromaMatrix(4)[13], 255);
  EXPECT_EQ(proResProfileChromaMatrix(4)[20], 255);
  for (int profile : {0, 1})
    EXPECT_EQ(std::memcmp(proResProfileChromaMatrix(profile), proResProfileLumaMatrix(1), 64), 0);
  for (int profile : {2, 3})
    EXPECT_EQ(std::memcmp(proResProfileChromaMatrix(profile), proResProfileLumaMatrix(profile), 64), 0);
  // The last, highest-frequency weight tells the tables apart: 4 in the luma matrix of profile 0
  // against 41 in that of profile 3.
  EXPECT_EQ(proResProfileLumaMatrix(0)[63], 4);
  EXPECT_EQ(proResProfileLumaMatrix(3)[63], 41);
  // Formats the encoder refuses as input, such as 'BGRA' and 'l302', still have a code. An unknown
  // format gives 0.
  const struct {
    const char* format;
    int32_t code;
  } codes[] = {{"2vuy", 1}, {"yuvs", 1}, {"v210", 2}, {"v216", 3}, {"r408", 4}, {"v408", 5},
               {"r4fl", 6}, {"BGRA", 8}, {"n302", 9}, {"b64a", 10}, {"R10k", 11}, {"l302", 12},
               {"y408", 13}, {"y416", 14}, {"r210", 15}, {"w216", 0}};
  // proResFourCC is given a reference to an array of five chars, four letters and the terminator.
  // The table holds plain pointers, so the cast restores the array type; each string must
  // therefore have exactly four letters.
  for (const auto& c : codes)
    EXPECT_EQ(proResSourceFormatCode(proResFourCC(*reinterpret_cast<const char(*)[5]>(c.format))), c.code)
        << c.format;
  // This format is the plain number 32 and not four letters, so it cannot sit in the table above.
  EXPECT_EQ(proResSourceFormatCode(32), 7);
}

// The smallest profile drops the coefficients its matrices mark at every
// scale, so no quantiser buys those frequencies back: its quality levels off
// where the rest keep improving. Every other coefficient stays codable.
TEST(ProResEncoderFrame, MarkedCoefficientsDropAtEveryScale) {
  // The magnitude is large enough for an unmarked coefficient to survive even at scale 512, so a
  // zero level can come just from the mark. Alternating signs exercise both directions.
  alignas(16) int16_t large[64];
  for (int i = 0; i < 64; ++i) large[i] = int16_t(i % 2 ? -8000 : 8000);
  for (int32_t scale : {1, 4, 512}) {
    alignas(16) ProResReciprocalMatrices matrices{};
    // Zeroing the struct would leave profile 0, which is a valid profile. A value of -1 matches
    // none of 0 to 4, so the struct does not pass for one already filled.
    matrices.profile = -1;
    proResSetReciprocalMatrices(&matrices, scale, 4);
    const struct {
      const uint8_t* matrix;
      const int16_t* reciprocals;
    } components[] = {{proResProfileLumaMatrix(4), matrices.lumaRecip},
                      {proResProfileChromaMatrix(4), matrices.chromaRecip}};
    for (const auto& component : components) {
      alignas(16) int16_t levels[64];
      proResQuantise(large, component.reciprocals, levels);
      for (int i = 0; i < 64; ++i)
        EXPECT_EQ(levels[i] == 0, component.matrix[i] == 255) << "scale " << scale << ", position " << i;
    }
  }
}

TEST(ProResEncoderFrame, IndexAndScale) {
  // Up to 128 index and scale are equal; above it an index step is worth 4 and halves round up.
  // Scale 130 is 0.5 steps past 128 and gives 129, while 129 is 0.25 steps past and stays at 128.
  // Results are held within 1 to 224.
  const struct {
    int32_t scale, index;
  } toIndex[] = {{0, 1}, {1, 1}, {128, 128}, {129, 128}, {130, 129}, {131, 129}, {132, 129}, {134, 130}, {512, 224},
                 {1000, 224}};
  for (const auto& c : toIndex) EXPECT_EQ(proResScaleIndex(c.scale), c.index) << c.scale;
  // The way back is 128 + 4 x (index - 128) above 128: index 129 gives 132 and 224 gives 128 + 4 x
  // 96 = 512. Indices outside 1 to 224 are clamped first.
  const struct {
    int32_t index, scale;
  } toScale[] = {{1, 1}, {128, 128}, {129, 132}, {224, 512}, {0, 1}, {300, 512}};
  for (const auto& c : toScale) EXPECT_EQ(proResQuantScale(c.index), c.scale) << c.index;
}

// Each column is the log2 of a slice's width in macroblocks. A row takes slices of 8 while they
// fit, then halves the width for what is left: 23 macroblocks become 8 + 8 + 4 + 2 + 1. A width of
// 1928 is 120.5 macroblocks, rounded up to 121, so one slice of a single macroblock follows the
// fifteen of 8.
TEST(ProResEncoderFrame, SliceLayout) {
  const struct {
    int32_t width;
    std::vector<int32_t> columns;
  } rows[] = {{1920, std::vector<int32_t>(15, 3)},
              {1928, [] {
                 std::vector<int32_t> v(15, 3);
                 v.push_back(0);
                 return v;
               }()},
              {8, {0}},
              {23 * 16, {3, 3, 2, 1, 0}}};
  for (const auto& row : rows) {
    const Picture picture = y416Picture(row.width, 20);
    ProResEncoder encoder;
    proResEncoderCreate(&encoder, 2, nullptr);
    std::vector<uint8_t> out(size_t(4096 + 40 * row.width * 20));
    const ProResEncodeSource source{picture.bytes.data(), picture.rowBytes, kY416, row.width, 20, 0, nullptr};
    const ProResEncodeParams params = encodeParams(2, 4, 16);
    int32_t size = 0;
    ASSERT_EQ(proResEncodeFrame(&encoder, &source, &params, out.data(), int32_t(out.size()), &size, nullptr), 0);
    // The picture encoder does not exist until a frame is encoded and goes away with the encoder,
    // so its layout is read between those two calls.
    const ProResPictureEncoder& pictures = *encoder.pictureEncoder;
    ASSERT_EQ(pictures.slicesPerRow, int32_t(row.columns.size())) << row.width;
    EXPECT_EQ(pictures.mbHeight, 2);
    for (size_t c = 0; c < row.columns.size(); ++c) {
      EXPECT_EQ(pictures.slices[c].log2Mbs, row.columns[c]) << row.width << " column " << c;
      // Slices are stored row by row, so the second macroblock row starts at index slicesPerRow.
      EXPECT_EQ(pictures.slices[row.columns.size() + c].mbY, 1);
    }
    // The picture has 20 rows: the first job covers 16 and the second the remaining 4.
    EXPECT_EQ(pictures.jobs[1].rows, 4);
    // Picture header: 8 bytes, the slice count, slices of up to 8 macroblocks.
    EXPECT_EQ(out[156], 0x40);
    // The count sits 5 bytes into the picture header, after the first byte and the 4-byte picture
    // size. A width of 1920 gives 2 x 15 = 30.
    EXPECT_EQ(big16(&out[161]), uint32_t(2 * row.columns.size()));
    EXPECT_EQ(out[163], 0x30);
    proResEncoderDestroy(&encoder);
  }
}

// Rows of a 1081-row picture come back in their places from both field orders.
TEST(ProResEncoderFrame, FieldsOf1081Rows) {
  // An odd height makes unequal fields: the top one takes rows 0, 2, ... 1080, which is 541 rows,
  // and the bottom one 540. After 33 full macroblock rows (528 rows) the last job therefore has 13
  // or 12 rows.
  const Picture picture = y416Picture(32, 1081);
  for (int32_t mode : {1, 2}) {
    ProResEncodeParams params = encodeParams(2, 0, 1);
    params.interlaceMode = mode;
    ProResEncoder encoder;
    proResEncoderCreate(&encoder, 3, nullptr);
    std::vector<uint8_t> out(size_t(2 << 20));
    const ProResEncodeSource source{picture.bytes.data(), picture.rowBytes, kY416, 32, 1081, 0, nullptr};
    int32_t size = 0;
    ASSERT_EQ(proResEncodeFrame(&encoder, &source, &params, out.data(), int32_t(out.size()), &size, nullptr), 0);
    out.resize(size_t(size));
    // The interlace mode sits in bits 2 and 3, below the chroma format, so mode 1 in 4:2:2 gives
    // 0x84 and mode 2 gives 0x88.
    EXPECT_EQ((out[8 + 12] >> 2) & 3, mode);
    // The last picture encoded holds the second field: 540 rows for top first, 541 for bottom first.
    EXPECT_EQ(encoder.pictureEncoder->jobs.back().rows, mode == 1 ? 540 - 33 * 16 : 541 - 33 * 16);
    proResEncoderDestroy(&encoder);
    const Decoded d = decodeFrame(out, kY416, 32, 1081);
    ASSERT_EQ(d.status, size);
    // The quantiser index is 1, so little is lost to coding. Against a peak of 65535, 60 dB allows
    // an RMS error of about 65, less than the luma gradient of 97 per row, so swapped fields or
    // shifted rows would fail.
    const double quality = psnr(lumaOf(picture.bytes, picture.rowBytes, 32, 1081), lumaOf(d.bytes, d.rowBytes, 32, 1081),
                                65535);
    EXPECT_GT(quality, 60) << mode;
  }
}

TEST(ProResEncoderFrame, InvalidParametersWriteNothing) {
  struct Case {
    const char* name;
    uint32_t format;
    int32_t width, height, rowBytes;
    int32_t profile, interlace, chroma;
    uint8_t filter;
  };
  const uint32_t v210 = proResFourCC("v210");
  // Some limits follow from the layout: a width of 65536 does not fit the 16-bit header field, and
  // interlacing one row would leave a field empty. 'v210' packs 6 pixels in 16 bytes, so 13 pixels
  // need 3 groups, or 48 bytes, and 47 are too few. 'n302' in 4:2:2 is refused even with the
  // filter on, unlike 'R10k' and 'r210'.
  const Case cases[] = {
      {"width 0", kY416, 0, 16, 128, 1, 0, 2, 0},
      {"height 0", kY416, 16, 0, 128, 1, 0, 2, 0},
      {"width 65536", kY416, 65536, 16, 128, 1, 0, 2, 0},
      {"negative height", kY416, 16, -5, 128, 1, 0, 2, 0},
      {"profile -1", kY416, 16, 16, 128, -1, 0, 2, 0},
      {"profile 5", kY416, 16, 16, 128, 5, 0, 2, 0},
      {"interlace 3", kY416, 16, 16, 128, 1, 3, 2, 0},
      {"interlace -1", kY416, 16, 16, 128, 1, -1, 2, 0},
      {"one-row fields", kY416, 16, 1, 128, 1, 1, 2, 0},
      {"chroma 1", kY416, 16, 16, 128, 1, 0, 1, 0},
      {"chroma 4", kY416, 16, 16, 128, 1, 0, 4, 0},
      {"BGRA", proResFourCC("BGRA"), 16, 16, 64, 1, 0, 3, 0},
      {"l302", proResFourCC("l302"), 16, 16, 64, 1, 0, 3, 0},
      {"2vuy in 4:4:4", proResFourCC("2vuy"), 16, 16, 32, 1, 0, 3, 0},
      {"v216 in 4:4:4", proResFourCC("v216"), 16, 16, 64, 1, 0, 3, 0},
      {"v210 in 4:4:4", v210, 12, 16, 32, 1, 0, 3, 0},
      {"n302 in 4:2:2", proResFourCC("n302"), 16, 16, 64, 1, 0, 2, 1},
      {"R10k in 4:2:2", proResFourCC("R10k"), 16, 16, 64, 1, 0, 2, 0},
      {"r210 in 4:2:2", proResFourCC("r210"), 16, 16, 64, 1, 0, 2, 0},
      {"unknown format", proResFourCC("abcd"), 16, 16, 64, 1, 0, 2, 0},
      {"v210 rows short", v210, 13, 4, 47, 1, 0, 2, 0},
      {"y416 rows short", kY416, 16, 16, 127, 1, 0, 2, 0},
      {"2vuy rows short", proResFourCC("2vuy"), 15, 16, 29, 1, 0, 2, 0},
      {"negative rows", kY416, 16, 16, -128, 1, 0, 2, 0},
  };
  std::vector<uint8_t> pixels(1 << 16, 0x80);
  for (const Case& c : cases) {
    ProResEncoder encoder;
    proResEncoderCreate(&encoder, 1, nullptr);
    std::vector<uint8_t> out(100000, 0x5A);
    const ProResEncodeSource source{pixels.data(), c.rowBytes, c.format, c.width, c.height, c.filter, nullptr};
    ProResEncodeParams params = encodeParams(c.chroma, c.profile);
    params.interlaceMode = c.interlace;
    // The size, the opacity result and the output buffer start with arbitrary marks, so any write
    // made before the parameters are refused shows up below.
    int32_t size = 12345;
    uint8_t opaque = 77;
    EXPECT_EQ(proResEncodeFrame(&encoder, &source, &params, out.data(), int32_t(out.size()), &size, &opaque), -3)
        << c.name;
    EXPECT_EQ(size, 12345) << c.name;
    EXPECT_EQ(opaque, 77) << c.name;
    EXPECT_EQ(out, std::vector<uint8_t>(100000, 0x5A)) << c.name;
    proResEncoderDestroy(&encoder);
  }
  // The pairs that do have readers: R10k and r210 in 4:2:2 through the filter, v210 at its row size.
  for (const Case& c : {Case{"R10k filtered", proResFourCC("R10k"), 16, 16, 64, 1, 0, 2, 1},
                        Case{"r210 filtered", proResFourCC("r210"), 16, 16, 64, 1, 0, 2, 1},
                        Case{"v210 rows whole", v210, 13, 4, 48, 1, 0, 2, 0}}) {
    Picture p{c.format, c.width, c.height, c.rowBytes, std::vector<uint8_t>(size_t(c.rowBytes) * c.height, 0x40)};
    EXPECT_EQ(encodePicture(p, encodeParams(c.chroma), 1, c.filter).status, 0) << c.name;
  }
}

TEST(ProResEncoderFrame, QuantIndexClampedIntoSliceHeaders) {
  const Picture picture = y416Picture(16, 16);
  // The valid range is 1 to 224, and the clamped index itself, not the scale it stands for, goes
  // into the slice header.
  for (const auto& [given, coded] : {std::pair{300, 224}, std::pair{0, 1}, std::pair{-7, 1}, std::pair{224, 224}}) {
    const Encoded e = encodePicture(picture, encodeParams(2, 1, given));
    ASSERT_EQ(e.status, 0);
    // Frame header, picture header, one slice-table entry, then the slice header.
    const size_t slice = 156 + 8 + 2;
    // The slice header's 6 bytes are written as 6 << 3 = 0x30, in the same form as 0x40 for the
    // 8-byte picture header.
    EXPECT_EQ(e.frame[slice], 0x30);
    EXPECT_EQ(e.frame[slice + 1], coded) << given;
    EXPECT_EQ(decodeFrame(e.frame, kY416, 16, 16).status, int32_t(e.frame.size()));
  }
}

// A guard page right after the output: every capacity below the frame gives
// -4 with the size needed and touches nothing past the capacity.
TEST(ProResEncoderFrame, CapacityBelowTheFrame) {
  const Picture picture = y416Picture(48, 40);
  for (int32_t mode : {0, 1}) {
    ProResEncodeParams params = encodeParams(3, 1, 2);
    params.interlaceMode = mode;
    params.encodeAlpha = 1;
    const Encoded full = encodePicture(picture, params);
    ASSERT_EQ(full.status, 0);
    // The end of the pictures is the least capacity that succeeds; from there to the padded size
    // the frame is written without its padding.
    const int32_t end = int32_t(picturesEnd(full.frame, mode != 0));
    const int32_t padded = int32_t(full.frame.size());
    for (int32_t capacity : {0, 1, 155, 156, 157, 400, end / 2, end - 1, end, padded - 1, padded}) {
      TestSupport::GuardedBuffer out(size_t(std::max(capacity, 1)), true);
      ProResEncoder encoder;
      proResEncoderCreate(&encoder, 2, nullptr);
      const ProResEncodeSource source{picture.bytes.data(), picture.rowBytes, kY416, 48, 40, 0, nullptr};
      int32_t size = -1;
      // The output is pushed against the guard page. For capacity 0 the buffer still has one byte,
      // and the pointer then stands right at its end, so even a single byte written would fault.
      uint8_t* at = out.data() + (out.size() - size_t(capacity));
      const int32_t status = proResEncodeFrame(&encoder, &source, &params, at, capacity, &size, nullptr);
      proResEncoderDestroy(&encoder);
      if (capacity < end) {
        EXPECT_EQ(status, -4) << capacity;
        // The size reported on failure leaves out the padding, so it is the smallest buffer with
        // which a second call succeeds.
        EXPECT_EQ(size, end) << capacity;
      } else {
        ASSERT_EQ(status, 0) << capacity;
        // Padding is written whole or not at all: one byte short of the padded size still gives
        // the unpadded frame.
        EXPECT_EQ(size, capacity == padded ? padded : end) << capacity;
        const std::vector<uint8_t> written(at, at + size);
        EXPECT_EQ(frameBig32(written, 0), uint32_t(size));
        // The comparison starts at byte 8 because the first four bytes hold the frame size, which
        // differs once the padding is dropped.
        EXPECT_TRUE(std::equal(written.begin() + 8, written.begin() + end, full.frame.begin() + 8));
        EXPECT_EQ(decodeFrame(written, kY416, 48, 40).status, size);
      }
    }
  }
}

// The bytes must not depend on which worker finishes first, with rate control (4) as well as
// without (0). Seventy rows make just five macroblock rows, so eight workers also cover having
// more threads than rows.
TEST(ProResEncoderFrame, ThreadsGiveTheSameBytes) {
  const Picture picture = y416Picture(200, 70);
  for (int32_t rate : {0, 4}) {
    ProResEncodeParams params = encodeParams(3, 2, 3);
    params.encodeAlpha = 1;
    params.rateControl = rate;
    params.targetBytes = 9000;
    const Encoded one = encodePicture(picture, params, 1);
    const Encoded eight = encodePicture(picture, params, 8);
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(one.frame, eight.frame);
  }
}

// Alpha as each reader takes it comes back exactly from our decoder; the
// opacity result follows the samples.
TEST(ProResEncoderAlpha, RoundTripAndOpacity) {
  // Neither 37 nor 21 is a multiple of 16, so the slices at the right and bottom edges hold
  // padding that must not reach the decoded samples.
  for (int32_t chroma : {2, 3}) {
    const Picture ramp = y416Picture(37, 21);
    ProResEncodeParams params = encodeParams(chroma, 1, 8);
    params.encodeAlpha = 1;
    const Encoded e = encodePicture(ramp, params);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(e.opaque, 0);
    const Decoded d = decodeFrame(e.frame, kY416, 37, 21);
    ASSERT_EQ(d.status, int32_t(e.frame.size()));
    for (int32_t y = 0; y < 21; ++y)
      for (int32_t x = 0; x < 37; ++x)
        ASSERT_EQ(little16(d.bytes.data() + y * d.rowBytes + 8 * x), little16(ramp.bytes.data() + y * ramp.rowBytes + 8 * x))
            << x << "," << y;
    EXPECT_EQ(encodePicture(y416Picture(37, 21, 65535), params).opaque, 1);
    Picture hole = y416Picture(37, 21, 65535);
    // This lowers the very last pixel's alpha from 65535 to 65534. The result has to take in the
    // final slice and compare all 16 bits to notice it.
    hole.bytes[size_t(20 * hole.rowBytes + 8 * 36)] = 0xFE;
    EXPECT_EQ(encodePicture(hole, params).opaque, 0);
    params.encodeAlpha = 0;
    const Encoded without = encodePicture(ramp, params);
    // With alpha coding off the picture counts as opaque, even though the source still holds the
    // ramp.
    EXPECT_EQ(without.opaque, 1);
    EXPECT_EQ(without.frame[8 + 17] & 15, 0);
  }
  // 'BGRA' asked for alpha is coded without it: version by chroma format alone.
  const ProResAlphaEncoder bgra = proResSelectAlphaEncoder(1, proResFourCC("BGRA"));
  EXPECT_EQ(bgra.alphaType, 0);
  EXPECT_EQ(bgra.routine, nullptr);
}

namespace {
// The hook takes no arguments, so its count has to be a global, and it is atomic because several
// workers may call it at once.
std::atomic<int> encoderHookCalls{0};
void countHook() { ++encoderHookCalls; }
}  // namespace

TEST(ProResEncoderFrame, StartHookOncePerWorker) {
  encoderHookCalls = 0;
  ProResEncoder encoder;
  proResEncoderCreate(&encoder, 5, countHook);
  // The count is read with no waiting, so create must not return before every worker has run its
  // hook.
  EXPECT_EQ(encoderHookCalls.load(), 5);
  EXPECT_EQ(encoder.headerSize, 148);
  // -1 lies outside the valid modes 0 to 2, so it cannot equal the mode of a first frame.
  EXPECT_EQ(encoder.interlaceMode, -1);
  EXPECT_EQ(encoder.matrixCoefficients, 2);
  EXPECT_EQ(encoder.sliceHeaderSize, 6);
  EXPECT_EQ(encoder.pictureEncoder, nullptr);
  // No frame was encoded, so destroy has to cope with a null picture encoder.
  proResEncoderDestroy(&encoder);
  EXPECT_EQ(encoderHookCalls.load(), 5);
}

TEST(ProResEncoderFrame, DumpBufferChain) {
  const uint8_t bytes[3] = {1, 2, 3};
  // The tail is built first because the head points to it. Both nodes view the same array and must
  // not outlive it.
  const ProResBufferChain tail{bytes + 1, 2, nullptr};
  const ProResBufferChain head{bytes, 1, &tail};
  char text[512] = {};
  std::FILE* stream = fmemopen(text, sizeof text, "w");
  EXPECT_EQ(proResDumpBufferChain(head, stream), 2);
  // Closing the stream flushes it; until then the text may not have reached the array.
  std::fclose(stream);
  char expected[512];
  // The "(nil)" is how glibc prints a null pointer with %p, so the expected text is tied to that
  // library.
  std::snprintf(expected, sizeof expected, "{%p, 1, %p} -> {%p, 2, (nil)}\n", static_cast<const void*>(bytes),
                static_cast<const void*>(&tail), static_cast<const void*>(bytes + 1));
  EXPECT_STREQ(text, expected);
  std::memset(text, 0, sizeof text);
  stream = fmemopen(text, sizeof text, "w");
  // An exhausted cursor counts as no buffers, yet a line is still printed for it.
  EXPECT_EQ(proResDumpBufferChain(proResExhaustedCursor(), stream), 0);
  std::fclose(stream);
  EXPECT_EQ(std::string(text).rfind("NULL ({", 0), 0u) << text;
  EXPECT_EQ(std::string(text).substr(std::strlen(text) - 2), ")\n");
}

// The chroma filter works on a copy in 4:2:2 and leaves 4:4:4 alone.
TEST(ProResEncoderFrame, ChromaFilterOnACopy) {
  Picture y408{proResFourCC("y408"), 45, 20, 4 * 45, {}};
  y408.bytes.resize(size_t(y408.rowBytes) * 20);
  // Byte 1 of each pixel is luma, kept within 16 to 215. The others vary from pixel to pixel, so
  // the chroma filter has something to change.
  for (size_t i = 0; i < y408.bytes.size(); ++i) y408.bytes[i] = uint8_t(i % 4 == 1 ? 16 + i % 200 : (i * 37) % 251);
  const std::vector<uint8_t> before = y408.bytes;
  const Encoded filtered = encodePicture(y408, encodeParams(2, 1, 2), 2, 1);
  ASSERT_EQ(filtered.status, 0);
  EXPECT_EQ(y408.bytes, before);
  Picture prefiltered = y408;
  proResSelectChromaFilter(y408.format)(prefiltered.bytes.data(), 45, 20, y408.rowBytes);
  // Without this check the comparison below would also pass if the filter did nothing.
  EXPECT_NE(prefiltered.bytes, before);
  const Encoded direct = encodePicture(prefiltered, encodeParams(2, 1, 2), 2, 0);
  EXPECT_EQ(filtered.frame, direct.frame);
  for (uint32_t format : {kY416, proResFourCC("y408"), 32u}) {
    Picture p = format == kY416 ? y416Picture(40, 20) : y408;
    // Format 32 also has 4-byte pixels, so the 'y408' bytes can be reread as that format. The
    // colours they give do not matter, as two encodes of the same bytes are compared.
    p.format = format;
    EXPECT_EQ(encodePicture(p, encodeParams(3, 1, 2), 2, 1).frame, encodePicture(p, encodeParams(3, 1, 2), 2, 0).frame);
  }
}
