/*
 * These tests hold the DPX reader against independent programs: ImageMagick writes the files and
 * decodes them again, exiftool reports header fields, and Python scripts supply expected values
 * and crafted files. A typical test writes one file, gets a reference from the outside tool, and
 * compares the reader's planes or metadata with it. Most also run on a little-endian copy, checked
 * against the same reference, so both byte orders must give the same result. The helpers report
 * failures through EXPECT and carry on, so the first failed program run in a log is usually the
 * cause of what follows.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <sstream>

#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "metadata/ImageMetaData.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDatumMap.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/fileio/DpxTestFiles.h"

using namespace DpxTestFiles;
using namespace TestSupport;

namespace {

const std::string kData = LUMORA_TEST_DATA_DIR;

// ImageMagick writes a DPX file from random 16-bit pixels that numpy made.
std::string writeWithImageMagick(const TemporaryFolder& folder, const std::string& name, int width, int height,
                                 const std::string& channels, const std::vector<std::string>& options) {
  // The seed depends only on the width and the channel count, so each run gets the same pixels,
  // and cases that differ only in depth share them. The checks in this helper are EXPECTs because
  // GoogleTest's ASSERT macros need a function that returns void.
  const std::string raw = folder.file(name + ".raw");
  const std::string python = "import numpy as np, sys\n"
                             "np.random.seed(" + std::to_string(width * 131 + static_cast<int>(channels.size())) + ")\n"
                             "np.random.randint(0, 65536, size=" + std::to_string(width * height * static_cast<int>(channels.size())) +
                             ", dtype=np.uint16).astype('>u2').tofile(sys.argv[1])";
  EXPECT_EQ(runProgram({pythonInterpreter(), "-c", python, raw}), 0);
  std::vector<std::string> arguments = {"convert", "-size", std::to_string(width) + "x" + std::to_string(height),
                                        "-depth", "16", channels + ":" + raw};
  // ImageMagick applies its arguments in order, so the options have to stand between the input and
  // the output file.
  arguments.insert(arguments.end(), options.begin(), options.end());
  const std::string dpx = folder.file(name + ".dpx");
  arguments.push_back(dpx);
  EXPECT_EQ(runProgram(arguments), 0);
  return dpx;
}

// ImageMagick's own decode: 16-bit samples, little-endian, interleaved.
std::vector<uint16_t> imageMagickDecode(const std::string& dpx, const std::string& channels) {
  std::string bytes;
  // Setting the colorspace this way only relabels the image. Without it ImageMagick could convert
  // the colours on output, and the samples would no longer be those of the file.
  EXPECT_EQ(runProgram({"convert", dpx, "-set", "colorspace", "sRGB", "-depth", "16", "-endian", "LSB",
                        channels + ":-"},
                       &bytes),
            0);
  std::vector<uint16_t> samples(bytes.size() / 2);
  // The low byte comes first, so 0x34 0x12 becomes 0x1234. The casts to uint8_t keep bytes from
  // 0x80 up from being sign-extended into the high half.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  return samples;
}

std::string littleEndianCopy(const std::string& dpx) {
  const std::string copy = dpx + ".le.dpx";
  EXPECT_EQ(runProgram({pythonInterpreter(), kData + "/dpx_little_endian.py", dpx, copy}), 0);
  // "XPDS" is the DPX magic number in reversed byte order. The check makes sure the script really
  // swapped the file, since otherwise the second comparison would only repeat the first.
  EXPECT_EQ(readFile(copy).substr(0, 4), "XPDS");
  return copy;
}

// Our planes against ImageMagick's samples; code values of bits bits when
// ImageMagick shifts instead of stretching.
void expectSameAsImageMagick(const std::string& dpx, const std::vector<uint16_t>& reference, int channels,
                             int shiftedBits = 0) {
  Tobel::img<unsigned short> image;
  MetaDatumMap meta;
  const ErrorValue result = readLikePlayer(dpx, image, meta);
  // A fatal failure here leaves this helper only; the calling test goes on with its next file.
  ASSERT_FALSE(result.isError) << result.message;
  const int w = image.dx(), h = image.dy();
  // The reference may have four channels per pixel, while the loop below compares just the three
  // colour planes and uses channels as the stride.
  ASSERT_EQ(reference.size(), static_cast<size_t>(w * h * channels));
  int mismatches = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        int ours = image[c].line(y)[x];
        int theirs = reference[(y * w + x) * channels + c];
        if (shiftedBits != 0) {
          // Both sides are brought back to code values. For the 10-bit code 512 the reader gives
          // 32800, which rounds back to 512, while ImageMagick's shifted 32768 gives 512 after the
          // shift by 6.
          ours = static_cast<int>(std::lround(ours * ((1 << shiftedBits) - 1) / 65535.0));
          theirs >>= 16 - shiftedBits;
        }
        // Every mismatch is counted, but only the first four are printed, so a wholly wrong image
        // doesn't flood the log.
        if (ours != theirs && ++mismatches < 5) ADD_FAILURE() << dpx << " (" << x << "," << y << ") plane " << c
                                                             << ": " << ours << " != " << theirs;
      }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(DpxImageMagick, DecodesLikeImageMagickInBothByteOrders) {
  TemporaryFolder folder;
  struct Case {
    const char* name;
    const char* channels;
    const char* depth;
    int shiftedBits;
  } cases[] = {{"rgb8", "rgb", "8", 0},     {"rgb10", "rgb", "10", 0},  {"rgb16", "rgb", "16", 0},
               {"rgba10", "rgba", "10", 10}, {"rgba16", "rgba", "16", 0}};
  // Only the 10-bit RGBA case sets shiftedBits; the others must match on the full 16-bit scale
  // without any tolerance.
  for (const Case& c : cases) {
    const std::string dpx = writeWithImageMagick(folder, c.name, 12, 4, c.channels, {"-depth", c.depth});
    const std::vector<uint16_t> reference = imageMagickDecode(dpx, c.channels);
    const int channels = static_cast<int>(std::string(c.channels).size());
    expectSameAsImageMagick(dpx, reference, channels, c.shiftedBits);
    expectSameAsImageMagick(littleEndianCopy(dpx), reference, channels, c.shiftedBits);
  }
}

TEST(DpxImageMagick, CbYCrFollowsTheFormula) {
  TemporaryFolder folder;
  const std::string dpx = writeWithImageMagick(folder, "ycbcr", 6, 4, "rgb",
                                               {"-depth", "10", "-colorspace", "YCbCr", "-sampling-factor", "4:4:4"});
  // Byte 800 holds the descriptor, and 102 means CbYCr with full chroma. If ImageMagick had
  // written RGB instead, the test would pass or fail for the wrong reason.
  ASSERT_EQ(static_cast<uint8_t>(readFile(dpx)[800]), 102);
  std::string expected;
  ASSERT_EQ(runProgram({pythonInterpreter(), kData + "/dpx_cbycr_expected.py", dpx}, &expected), 0);
  // The expected codes are computed once, from the big-endian file, and serve both byte orders.
  // The stream is made anew for each path so that reading starts at the first code again.
  for (const std::string& path : {dpx, littleEndianCopy(dpx)}) {
    Tobel::img<unsigned short> image;
    MetaDatumMap meta;
    const ErrorValue result = readLikePlayer(path, image, meta);
    ASSERT_FALSE(result.isError) << result.message;
    std::istringstream lines(expected);
    for (int y = 0; y < image.dy(); ++y)
      for (int x = 0; x < image.dx(); ++x)
        for (int c = 0; c < 3; ++c) {
          int code = 0;
          // The script lists the codes row by row with three per pixel, so the loops must keep the
          // order y, x, c.
          lines >> code;
          const long ours = std::lround(image[c].line(y)[x] * 1023 / 65535.0);
          // One code of difference is allowed for rounding in the two conversions.
          EXPECT_LE(std::abs(ours - code), 1) << path << " (" << x << "," << y << ") plane " << c;
        }
  }
}

TEST(DpxImageMagick, TimeCodeRateAndCreatorAsExiftoolReports) {
  TemporaryFolder folder;
  const std::string dpx = writeWithImageMagick(
      folder, "tc", 6, 4, "rgb",
      {"-define", "dpx:television.time.code=10:00:00:12", "-define", "dpx:television.frame_rate=25", "-define",
       "dpx:file.creator=Tester", "-depth", "10"});
  std::string exif;
  // With -n and -s3 exiftool prints bare numeric values, one to a line, in the order asked for.
  // The text built below must follow the same order, with the time code 0x10000012 as the decimal
  // number 268435474.
  ASSERT_EQ(runProgram({"exiftool", "-n", "-s3", "-TimeCode", "-FrameRate", "-Creator", dpx}, &exif), 0);
  for (const std::string& path : {dpx, littleEndianCopy(dpx)}) {
    Tobel::img<unsigned short> image;
    MetaDatumMap meta;
    Kova::Trelo::ImgReadOpDpx reader(path);
    ASSERT_FALSE(reader.open().isError);
    ASSERT_FALSE(reader.readFile(meta, false).isError);
    const auto record = meta.find("ImageMetaData").valueAs<boost::shared_ptr<ImageMetaData>>();
    std::ostringstream ours;
    ours << record->getTimecodeBcd() << "\n" << record->getFrameRate() << "\n" << record->getCreatorName() << "\n";
    EXPECT_EQ(ours.str(), exif);
    EXPECT_EQ(record->getTimecode().toString(), "10:00:00.12");
    const Kova::Trelo::ImageInfo info = reader.getImageInfo(true);
    // These two checks go by index, so they also pin the position of the rows; a row inserted
    // before them breaks this test.
    EXPECT_EQ(info.rows[12], std::make_pair(std::string("time code       "), std::string("0x10000012")));
    EXPECT_EQ(info.rows[14].second, "25.00");
  }
}

// User data crafted by Python yields the raw camera header byte for byte.
TEST(DpxPython, RawHeaderFromCraftedUserData) {
  TemporaryFolder folder;
  for (const char* order : {"big", "little"}) {
    const std::string dpx = folder.file(std::string(order) + ".dpx"), header = folder.file(std::string(order) + ".bin");
    ASSERT_EQ(runProgram({pythonInterpreter(), kData + "/dpx_with_raw_header.py", dpx, header, order}), 0);
    Tobel::img<unsigned short> image;
    MetaDatumMap meta;
    const ErrorValue result = readLikePlayer(dpx, image, meta);
    ASSERT_FALSE(result.isError) << result.message;
    // The count is asserted first so that the lookup below never runs on a missing entry.
    ASSERT_EQ(meta.count("KovaFileHeaderV3"), 1) << order;
    const auto raw = meta.find("KovaFileHeaderV3").valueAs<boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>>();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->bytes), 4096), readFile(header)) << order;
    // The pixels must survive the large user data too: 32800 is the 10-bit code 512 stretched to
    // 16 bits.
    EXPECT_EQ(plane(image, 0), std::vector<uint16_t>(4, 32800)) << order;
  }
}
