/*
 * These tests check the sample values that ImgReadOpDpx delivers for each pixel layout it decodes,
 * and the errors for those it refuses. Most describe a file with a DpxLayout and pass it to
 * decode, which writes the file, runs the reader's calls in order and returns the planes as plain
 * vectors to compare with literal numbers. Scaling 2 is used wherever the raw code values should
 * stay visible. The later tests cover look-up tables named by an environment variable, decoding on
 * two threads, and the path that writes interleaved rows instead of planes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "metadata/MetaDatumMap.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/fileio/DpxTestFiles.h"
#include "tobel/StandardMemAllocator.h"

using namespace DpxTestFiles;
using namespace TestSupport;
using Kova::Trelo::ImgReadOpDpx;
using Planes = std::vector<std::vector<uint16_t>>;

namespace {

struct Decoded {
  ErrorValue result;
  Planes planes;
};

// The reader's calls build on each other: open, then options and scaling, then readFile, and only
// then the pixels. The first error stops the chain and returns no planes, so a comparison with
// expected planes fails as well. Scaling 0, the default, stretches codes to the full 16-bit range.
Decoded decode(const DpxLayout& layout, const char* options = nullptr, int planes = 3, int scaling = 0) {
  TemporaryFolder folder;
  writeFile(folder.file("p.dpx"), buildDpx(layout));
  Tobel::img<unsigned short> image;
  MetaDatumMap meta;
  Decoded decoded;
  ImgReadOpDpx reader(folder.file("p.dpx"));
  decoded.result = reader.open();
  if (!decoded.result.isError && options != nullptr) decoded.result = reader.setLoaderOptions(options);
  if (!decoded.result.isError) decoded.result = reader.setScaling(scaling);
  if (!decoded.result.isError) decoded.result = reader.readFile(meta, false);
  if (decoded.result.isError) return decoded;
  Kova::Memory::StandardMemAllocator allocator;
  // The destination is sized from the layout, not from what the reader found, and only after
  // readFile has succeeded. Its arguments run planes, rows, columns.
  image.adjust(planes, layout.height, layout.width, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  decoded.result = reader.readImageToImage(meta, image);
  for (int c = 0; c < planes; ++c) decoded.planes.push_back(plane(image, c));
  return decoded;
}

// The bytes become a single row, three to a pixel. Callers that want another shape or four samples
// per pixel set the width and height afterwards.
DpxLayout eightBit(std::vector<uint8_t> rgb) {
  DpxLayout layout;
  layout.bitSize = 8;
  layout.packing = 0;
  layout.width = static_cast<uint32_t>(rgb.size() / 3);
  layout.height = 1;
  layout.pixels.assign(rgb.begin(), rgb.end());
  return layout;
}

// The same environment variable value for one scope.
class ScopedEnvironment {
 public:
  // Only the pointer to the name is kept, so it has to outlive the object; the tests pass
  // literals. The destructor removes the variable and does not bring back a value it had before.
  ScopedEnvironment(const char* name, const std::string& value) : name(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnvironment() { unsetenv(name); }

 private:
  const char* name;
};

}  // namespace

TEST(DpxPixels, ScalingModes) {
  const DpxLayout layout = eightBit({0, 128, 255});
  // Stretching multiplies an 8-bit code by 257, so 128 becomes 32896 and 255 reaches 65535.
  EXPECT_EQ(decode(layout).planes, (Planes{{0}, {32896}, {65535}}));
  // Scaling 1 shifts left by 8 instead, so 255 ends at 65280 and full white is not reached.
  EXPECT_EQ(decode(layout, nullptr, 3, 1).planes, (Planes{{0}, {32768}, {65280}}));
  EXPECT_EQ(decode(layout, nullptr, 3, 2).planes, (Planes{{0}, {128}, {255}}));
  TemporaryFolder folder;
  ImgReadOpDpx reader(folder.file("x.dpx"));
  // Scaling can be set before open, and here the file doesn't even exist. A refused value must
  // leave the earlier setting in place.
  ASSERT_FALSE(reader.setScaling(2).isError);
  EXPECT_EQ(reader.setScaling(3).message, "internal error: invalid ReadOp scaling 3");
  EXPECT_EQ(reader.scaling(), 2);
}

TEST(DpxPixels, EightBitOrders) {
  DpxLayout layout = eightBit({});
  layout.width = 2;
  layout.height = 1;
  layout.descriptor = 51;
  // The two pixels are 1 2 3 4 and 5 6 7 8. Descriptor 51 puts alpha last, so red is 1 and 5;
  // descriptor 52 reverses the order, so red is 4 and 8. In both cases the alpha sample is
  // dropped.
  layout.pixels = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  EXPECT_EQ(decode(layout, nullptr, 3, 2).planes, (Planes{{1, 5}, {2, 6}, {3, 7}}));
  layout.descriptor = 52;
  EXPECT_EQ(decode(layout, nullptr, 3, 2).planes, (Planes{{4, 8}, {3, 7}, {2, 6}}));
}

TEST(DpxPixels, TenBitWordsAndMaskModes) {
  DpxLayout layout;
  layout.width = 1;
  layout.height = 1;
  // The fourth argument fills the two bits left over in the 32-bit word, which the mask options
  // read.
  layout.pixels = words32({packed10(1023, 0, 512, 2)}, true);
  EXPECT_EQ(decode(layout).planes, (Planes{{65535}, {0}, {32800}}));
  // A mask of 2 out of 3 stretches to 2 * 65535 / 3 = 43690 and goes to the three planes alike.
  EXPECT_EQ(decode(layout, "DPX(Mask2)").planes, (Planes{{43690}, {43690}, {43690}}));
  // The overlay paints the masked pixel yellow: red and green full, blue zero.
  EXPECT_EQ(decode(layout, "DPX(Mask2Overlay)").planes, (Planes{{65535}, {65535}, {0}}));
  layout.packing = 2;
  // With packing 2 the spare bits are at the top of the word and blue starts at bit 0, so the same
  // three codes must give the same planes.
  layout.pixels = words32({1023u << 20 | 0u << 10 | 512u}, true);
  EXPECT_EQ(decode(layout).planes, (Planes{{65535}, {0}, {32800}}));
}

TEST(DpxPixels, ByteOrdersAndReswap) {
  DpxLayout layout;
  layout.width = 3;
  layout.height = 1;
  const std::vector<uint32_t> words = {packed10(1, 2, 3), packed10(100, 200, 300), packed10(1023, 512, 0)};
  layout.pixels = words32(words, true);
  const Planes big = decode(layout, nullptr, 3, 2).planes;
  layout.bigEndian = false;
  layout.pixels = words32(words, false);
  EXPECT_EQ(decode(layout, nullptr, 3, 2).planes, big);
  EXPECT_EQ(big, (Planes{{1, 100, 1023}, {2, 200, 512}, {3, 300, 0}}));
  // The option swaps the words once more, which must spoil data that was already in the right
  // order.
  EXPECT_NE(decode(layout, "DPX(reswapImageData)", 3, 2).planes, big);
}

TEST(DpxPixels, TenBitRgbaAlpha) {
  DpxLayout layout;
  layout.descriptor = 51;
  layout.width = 3;
  layout.height = 1;
  // Twelve samples R G B A, three to a word.
  layout.pixels = words32({packed10(0, 512, 1023), packed10(1023, 1, 2), packed10(3, 4, 5), packed10(6, 7, 8)}, true);
  Decoded four = decode(layout, nullptr, 4, 2);
  ASSERT_FALSE(four.result.isError) << four.result.message;
  // Alpha is shifted up by 6 bits although the colours keep their codes, so 1023 becomes 65472, 4
  // becomes 256 and 8 becomes 512.
  EXPECT_EQ(four.planes, (Planes{{0, 1, 5}, {512, 2, 6}, {1023, 3, 7}, {65472, 256, 512}}));
  // Without a fourth plane the alpha is dropped.
  EXPECT_EQ(decode(layout, nullptr, 3, 2).planes, (Planes{{0, 1, 5}, {512, 2, 6}, {1023, 3, 7}}));
  // Shown as a picture, the alpha fills the three colour planes and follows the colour scaling, so
  // its codes stay unshifted.
  EXPECT_EQ(decode(layout, "DPX(alpha)", 3, 2).planes, (Planes{{1023, 4, 8}, {1023, 4, 8}, {1023, 4, 8}}));
}

TEST(DpxPixels, SixteenBitRedFirst) {
  DpxLayout layout;
  layout.bitSize = 16;
  layout.packing = 0;
  layout.width = 1;
  layout.height = 1;
  layout.pixels = words16({1000, 2000, 3000}, true);
  EXPECT_EQ(decode(layout, nullptr, 3, 2).planes, (Planes{{1000}, {2000}, {3000}}));
  layout.descriptor = 51;
  layout.pixels = words16({1000, 2000, 3000, 4000}, true);
  EXPECT_EQ(decode(layout, nullptr, 4, 2).planes, (Planes{{1000}, {2000}, {3000}, {4000}}));
  layout.descriptor = 52;
  // Descriptor 52 reads the same four samples from the other end. Unlike 10-bit alpha, the 16-bit
  // alpha sample arrives unchanged.
  EXPECT_EQ(decode(layout, nullptr, 4, 2).planes, (Planes{{4000}, {3000}, {2000}, {1000}}));
}

TEST(DpxPixels, HalfTurnOrientation) {
  DpxLayout layout = eightBit({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
  layout.width = 2;
  layout.height = 2;
  layout.orientation = 3;
  EXPECT_EQ(decode(layout, nullptr, 3, 2).planes[0], (std::vector<uint16_t>{4, 3, 2, 1}));
  // With an odd number of rows the middle one has no partner to swap with and must still be
  // reversed in itself: 4 5 6 has to come out as 6 5 4.
  std::vector<uint8_t> nine;
  for (uint8_t v = 1; v <= 9; ++v) nine.insert(nine.end(), {v, v, v});
  layout = eightBit(nine);
  layout.width = layout.height = 3;
  layout.orientation = 3;
  EXPECT_EQ(decode(layout, nullptr, 3, 2).planes[1], (std::vector<uint16_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  layout.orientation = 1;
  EXPECT_NE(decode(layout).result.message.find("unsupported orientation 1"), std::string::npos);
}

TEST(DpxPixels, MatteAndOverlay) {
  DpxLayout matte;
  matte.bitSize = 1;
  matte.descriptor = 4;
  matte.packing = 0;
  matte.width = 3;
  matte.height = 3;
  // Bits count from the low end of each byte, and rows follow each other without padding. Bit 8,
  // the lowest of the second byte, is therefore the last pixel of the 3 by 3 matte.
  matte.pixels = std::string("\x05\x01", 2);  // bits 0, 2 and 8
  const Decoded decoded = decode(matte);
  ASSERT_FALSE(decoded.result.isError) << decoded.result.message;
  EXPECT_EQ(decoded.planes[2], (std::vector<uint16_t>{65535, 0, 65535, 0, 0, 0, 0, 0, 65535}));

  DpxLayout picture;
  picture.width = 2;
  picture.height = 1;
  picture.pixels = words32({packed10(1, 2, 3), packed10(4, 5, 6)}, true);
  // Only bit 1 is set, so the first pixel keeps its codes and the second turns yellow. The overlay
  // colour is full 16-bit even though scaling 2 leaves the picture's codes alone.
  picture.overlayBits = std::string("\x02", 1);
  EXPECT_EQ(decode(picture, "DPX(overlay:1)", 3, 2).planes, (Planes{{1, 65535}, {2, 65535}, {3, 0}}));
}

TEST(DpxPixels, CbYCrFormula) {
  DpxLayout layout;
  layout.descriptor = 102;
  layout.width = 1;
  layout.height = 1;
  layout.pixels = words32({packed10(512, 940, 512)}, true);  // Cb Y Cr
  const Decoded grey = decode(layout, nullptr, 3, 2);
  ASSERT_FALSE(grey.result.isError) << grey.result.message;
  // Y' = 940 * 1023 / 1024; neutral chroma gives R = G = B = Y' (cut to 939).
  EXPECT_EQ(grey.planes, (Planes{{939}, {939}, {939}}));
  layout.descriptor = 100;
  layout.width = 2;
  // Descriptor 100 shares one Cb and Cr between two pixels: the samples are Cb 512, Y 100, Cr 512,
  // Y 200, and the last two only fill the word. The luma values 99.9 and 199.8 are cut to 99 and
  // 199, not rounded.
  layout.pixels = words32({packed10(512, 100, 512), packed10(200, 0, 0)}, true);
  const Decoded pair = decode(layout, nullptr, 3, 2);
  ASSERT_FALSE(pair.result.isError) << pair.result.message;
  EXPECT_EQ(pair.planes[1], (std::vector<uint16_t>{99, 199}));
}

TEST(DpxPixels, DestinationSizeAndUnsupportedFormats) {
  DpxLayout layout;
  layout.width = 4;
  layout.height = 2;
  layout.pixels = words32(std::vector<uint32_t>(8, packed10(1, 2, 3)), true);
  TemporaryFolder folder;
  writeFile(folder.file("s.dpx"), buildDpx(layout));
  ImgReadOpDpx reader(folder.file("s.dpx"));
  MetaDatumMap meta;
  ASSERT_FALSE(reader.open().isError);
  ASSERT_FALSE(reader.readFile(meta, false).isError);
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> narrow(3, 2, 3, Tobel::Alignment(), allocator);
  // The fill value shows that a refused destination is left untouched.
  narrow.fill(7);
  EXPECT_EQ(reader.readImageToImage(meta, narrow).message,
            "readImageToImage failed. File contains more columns (4) than image (3)");
  EXPECT_EQ(narrow[0].line(0)[0], 7);
  // A destination with spare columns is refused as well: the sizes must be equal, not merely large
  // enough. The same reader serves these attempts one after another, so a refusal must not spoil
  // it.
  Tobel::img<unsigned short> wide(3, 2, 5, Tobel::Alignment(), allocator);
  EXPECT_NE(reader.readImageToImage(meta, wide).message.find("image sizes do not match"), std::string::npos);
  Tobel::img<unsigned short> two(2, 2, 4, Tobel::Alignment(), allocator);
  EXPECT_NE(reader.readImageToImage(meta, two).message.find("image has only 2 colors, must be at least 3"),
            std::string::npos);

  DpxLayout encoded;
  encoded.encoding = 1;
  DpxLayout twelve;
  twelve.bitSize = 12;
  DpxLayout filledLuma;
  filledLuma.descriptor = 6;
  filledLuma.packing = 2;
  // Each layout departs from the defaults in one respect: an encoding, a 12-bit depth, or 10-bit
  // luma with packing 2.
  for (const DpxLayout& odd : {encoded, twelve, filledLuma})
    EXPECT_NE(decode(odd).result.message.find("Unsupported image format."), std::string::npos);
}

TEST(DpxPixels, TruncatedDataIsRefusedBeforeSizing) {
  DpxLayout layout;
  layout.width = 1000;
  layout.height = 1000;
  // One word of pixels follows the 8192 bytes before it, which gives 8196 bytes, while 1000 * 1000
  // pixels of 4 bytes need 4000000.
  layout.pixels = words32({packed10(1, 2, 3)}, true);
  EXPECT_NE(decode(layout).result.message.find("Truncated DPX file: the image data needs 4000000 bytes from offset "
                                             "8192, the file has 8196 bytes."),
            std::string::npos);
  layout.width = 0xFFFFFFFF;
  layout.height = 0xFFFFFFFF;
  EXPECT_NE(decode(layout).result.message.find("invalid image size"), std::string::npos);
  // At one bit per pixel this size is about 2^62 bits, which still fits a 64-bit count. It must be
  // reported as truncated, and before any planes are made, since decode would otherwise try to
  // allocate an image of that size.
  layout.width = 0x7FFFFFFF;
  layout.height = 0x7FFFFFFF;
  layout.bitSize = 1;
  layout.descriptor = 4;
  layout.packing = 0;
  const std::string message = decode(layout).result.message;
  EXPECT_NE(message.find("Truncated DPX file"), std::string::npos) << message;
}

// A binary .rawlut made by numpy shapes the planes as numpy predicts.
TEST(DpxPixels, LutFromEnvironment) {
  TemporaryFolder folder;
  const std::string lut = folder.file("shape.rawlut");
  std::string expected;
  ASSERT_EQ(runProgram({pythonInterpreter(), "-c",
                        "import numpy as np, sys\n"
                        "i = np.arange(256, dtype=np.uint32)\n"
                        "lut = np.stack([i * 3, 65535 - i * 100, (i * i) % 65536]).astype('<u4')\n"
                        "lut.tofile(sys.argv[1])\n"
                        "print(' '.join(str(lut[c][v]) for c, v in enumerate([10, 20, 30])))",
                        lut},
                       &expected),
            0);
  std::string shortLines;
  for (int i = 0; i < 100; ++i) shortLines += std::to_string(i) + " 1 2 3\n";
  writeFile(folder.file("short.txt"), shortLines);
  const DpxLayout layout = eightBit({10, 20, 30});
  {
    ScopedEnvironment variable("KL_DPX_LUT_FILE", lut);
    const Planes planes = decode(layout).planes;
    ASSERT_EQ(planes.size(), 3u);
    // Each channel is looked up in its own table: 10 gives 30, 20 gives 65535 - 2000 = 63535, and
    // 30 gives 900. The results come out as stored in the table, with no stretching on top.
    EXPECT_EQ(std::to_string(planes[0][0]) + " " + std::to_string(planes[1][0]) + " " + std::to_string(planes[2][0]) +
                  "\n",
              expected);
  }
  {
    // Each line of the text file is an index and three values, so 100 lines make three channels of
    // 100 entries, too few for 8-bit codes.
    ScopedEnvironment variable("KL_DPX_LUT_FILE", folder.file("short.txt"));
    EXPECT_NE(decode(layout).result.message.find("The LUT file '" + folder.file("short.txt") +
                                               "' has 3 channels of 100 entries; 8-bit data needs 3 channels of 256"),
              std::string::npos);
  }
  {
    // The word "auto" gives the same result as having no table named, and only in this exact
    // spelling: "Auto" below must fail.
    ScopedEnvironment variable("KL_DPX_LUT_FILE", "auto");
    EXPECT_EQ(decode(layout, nullptr, 3, 2).planes, (Planes{{10}, {20}, {30}}));
  }
  {
    ScopedEnvironment variable("KL_DPX_LUT_FILE", "Auto");
    EXPECT_TRUE(decode(layout).result.isError);
  }
  {
    // An empty value has to count as unset rather than as a file with an empty name.
    ScopedEnvironment variable("KL_DPX_LUT_FILE", "");
    ImgReadOpDpx reader("x.dpx");
    EXPECT_EQ(reader.lutFileName(), "");
    EXPECT_EQ(decode(layout, nullptr, 3, 2).planes, (Planes{{10}, {20}, {30}}));
  }
}

// Readers on two threads share the built-in LUTs (run under TSan).
TEST(DpxPixels, TwoThreadsDecodeAtOnce) {
  TemporaryFolder folder;
  DpxLayout layout;
  layout.width = 64;
  layout.height = 32;
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < 64 * 32; ++i) words.push_back(packed10(i % 1024, (i * 3) % 1024, (i * 7) % 1024));
  layout.pixels = words32(words, true);
  writeFile(folder.file("t.dpx"), buildDpx(layout));
  Planes results[2];
  std::thread threads[2];
  // Each thread has its own reader, image and result slot, so the test adds no shared writes of
  // its own. A failed read leaves its slot empty, which the checks after the join catch.
  for (int t = 0; t < 2; ++t)
    threads[t] = std::thread([&, t] {
      Tobel::img<unsigned short> image;
      MetaDatumMap meta;
      if (!readLikePlayer(folder.file("t.dpx"), image, meta).isError)
        for (int c = 0; c < 3; ++c) results[t].push_back(plane(image, c));
    });
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(results[0].size(), 3u);
  EXPECT_EQ(results[0], results[1]);
  // Pixel 1 has the blue code 7, and 7 * 65535 / 1023 = 448.4 rounds to 448. This guards against
  // both threads agreeing on the same wrong value.
  EXPECT_EQ(results[0][2][1], static_cast<uint16_t>(7 * 65535.0 / 1023 + 0.5));
}

// A frame offered interleaved rows (RGB, or RGBA with an opaque alpha) goes
// into them, sample for sample what the planes get, when its words are plain
// 10-bit RGB in either byte order and packing, decoded on the caller's
// thread from the whole file held or in bands read from the file; masks, a
// half turn and other depths decline the rows and fill the planes as before.
TEST(DpxPixels, PlainTenBitFramesGoIntoOfferedRows) {
  struct Case {
    const char* name;
    bool bigEndian;
    uint8_t bitSize;
    uint16_t packing, orientation;
    const char* options;
    bool inRows;
  } cases[] = {{"big endian", true, 10, 1, 0, nullptr, true},
               {"little endian", false, 10, 1, 0, nullptr, true},
               {"packing 2", true, 10, 2, 0, nullptr, true},
               {"mask", true, 10, 1, 0, "DPX(Mask2)", false},
               {"half turn", true, 10, 1, 3, nullptr, false},
               {"16 bits", true, 16, 0, 0, nullptr, false}};
  TemporaryFolder folder;
  const uint32_t width = 37, height = 70;
  for (const Case& c : cases) {
    for (const bool banded : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (banded ? " banded" : ""));
      DpxLayout layout;
      layout.bigEndian = c.bigEndian;
      layout.bitSize = c.bitSize;
      layout.packing = c.packing;
      layout.orientation = c.orientation;
      layout.width = width;
      layout.height = height;
      std::vector<uint32_t> words;
      std::vector<uint16_t> samples;
      for (uint32_t i = 0; i < width * height; ++i) {
        const uint32_t r = i % 1024, g = (i * 3 + 5) % 1024, b = (i * 7 + 9) % 1024;
        // The spare bits change from pixel to pixel so that a decoder that let them leak into a
        // sample would be caught.
        words.push_back(c.packing == 2 ? r << 20 | g << 10 | b : packed10(r, g, b, i & 3));
        // The largest value is 1023 * 61 + 2589 = 64992, so the 16-bit samples don't wrap.
        for (const uint32_t s : {r, g, b}) samples.push_back(static_cast<uint16_t>(s * 61 + i));
      }
      layout.pixels = c.bitSize == 16 ? words16(samples, c.bigEndian) : words32(words, c.bigEndian);
      writeFile(folder.file("r.dpx"), buildDpx(layout));

      Tobel::img<unsigned short> planes;
      MetaDatumMap meta;
      // The planes from an ordinary read of the same file, with the same options, are the
      // reference for both row layouts below.
      ASSERT_FALSE(readLikePlayer(folder.file("r.dpx"), planes, meta, c.options).isError);

      for (const int rowPlanes : {3, 4}) {
        SCOPED_TRACE(rowPlanes);
        ImgReadOpDpx reader(folder.file("r.dpx"));
        if (banded) {
          // The pixels start in the held bytes and go on in the file.
          reader.setHeldLimit(layout.dataOffset + 1000);
          // The parts run last to first on this thread, so a result that depended on their order
          // would show.
          reader.setPartRunner([](int count, const std::function<void(int)>& part) {
            for (int k = count - 1; k >= 0; --k) part(k);
          });
        }
        ASSERT_FALSE(reader.open().isError);
        if (c.options) {
          ASSERT_FALSE(reader.setLoaderOptions(c.options).isError);
        }
        // The marker value makes it visible when a declined frame has written to the rows after
        // all.
        std::vector<uint16_t> rows(size_t(width) * height * size_t(rowPlanes), 0xABCD);
        int offers = 0;
        // The callback is asked for its buffer once when the frame goes into rows and not at all
        // when it is declined; the counter checks both.
        const ImgReadOpDpx::RgbRows offer = [&](int32_t w, int32_t h) {
          ++offers;
          EXPECT_EQ(w, int32_t(width));
          EXPECT_EQ(h, int32_t(height));
          return rows.data();
        };
        Tobel::img<unsigned short> image;
        bool inRows = false;
        MetaDatumMap rowsMeta;
        ASSERT_FALSE(reader.readFileIntoRows(rowsMeta, offer, image, 3, inRows, rowPlanes).isError);
        EXPECT_EQ(inRows, c.inRows);
        EXPECT_EQ(offers, c.inRows ? 1 : 0);
        if (c.inRows) {
          EXPECT_EQ(image.dc(), 0) << "no planes are made for a frame in rows";
          for (int k = 0; k < rowPlanes; ++k) {
            std::vector<uint16_t> channel;
            // Starting at k and stepping by the number of row planes pulls one channel out of the
            // interleaved samples.
            for (size_t i = size_t(k); i < rows.size(); i += size_t(rowPlanes)) channel.push_back(rows[i]);
            if (k < 3)
              EXPECT_EQ(channel, plane(planes, k)) << k;
            else
              EXPECT_EQ(channel, std::vector<uint16_t>(channel.size(), 65535)) << "alpha is opaque";
          }
        } else {
          EXPECT_EQ(rows, std::vector<uint16_t>(rows.size(), 0xABCD));
          for (int k = 0; k < 3; ++k) EXPECT_EQ(plane(image, k), plane(planes, k)) << k;
        }
      }
    }
  }
}
