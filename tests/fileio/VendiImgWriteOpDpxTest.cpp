/*
 * Tests the DPX writer from outside, by reading its files back with other programs as well as with
 * the project's own reader. Images come from a seeded random generator, go through
 * VendiImgWriteOpDpx with various settings, and are then examined for pixels, metadata chunks and
 * size. One test writes twice with the same operation to show that a write does not alter what the
 * next one puts out. The remaining ones cover refused combinations, which must leave no file
 * behind, and the naming rules.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/shared_ptr.hpp>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/ErrorValue.h"
#include "fileio/VendiImgWriteOpDpx.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDatumMap.h"
#include "metadata/RawConverterMetaData.h"
#include "metadata/RawConverterSettings.h"
#include "metadata/RawHeaderReaders.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using namespace TestSupport;
using Tobel::VendiImgWriteOpDpx;

namespace {

const std::string kData = LUMORA_TEST_DATA_DIR;

// The same seed always gives the same pixels, because the output of std::mt19937 is fixed by the
// standard. Arguments go planes, height, width, so the height comes before the width. The cast
// keeps the low 16 bits of each number.
Tobel::img<unsigned short> randomImage(int planes, int height, int width, unsigned seed) {
  // Static because the image is returned and goes on using memory from this allocator after the
  // function has ended.
  static Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> image(planes, height, width, Tobel::Alignment(), allocator);
  std::mt19937 random(seed);
  for (int c = 0; c < planes; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image[c].line(y)[x] = static_cast<unsigned short>(random());
  return image;
}

// Gives one line per chunk in file order, each with the name, a space and the payload size in
// bytes.
std::vector<std::string> chunksOf(const std::string& dpx) {
  std::string listing;
  EXPECT_EQ(runProgram({pythonInterpreter(), kData + "/dpx_chunk_walker.py", dpx}, &listing), 0);
  std::vector<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

KorinMetadataRecord snapshotRecord() {
  // Zeroed first, so that the unused fields and the rest of each text buffer have a defined
  // content in the file.
  KorinMetadataRecord record{};
  record.version = 1;
  std::strcpy(record.creator, "Lumora");
  std::strcpy(record.lookName, "Night");
  std::strcpy(record.exposureIndex, "800");
  std::strcpy(record.whiteBalance, "5600");
  std::strcpy(record.colorGamma, "REC-709");
  return record;
}

}  // namespace

TEST(VendiImgWriteOpDpx, ViewerSnapshotReadsBackEverywhere) {
  TemporaryFolder folder("lumora-dpx-snapshot");
  // Unequal odd sizes make swapped dimensions or wrong line padding show up in the pixel
  // comparison.
  const int width = 37, height = 11;
  const Tobel::img<unsigned short> image = randomImage(3, height, width, 131);
  VendiImgWriteOpDpx op(&image);
  const KorinMetadataRecord record = snapshotRecord();
  op.setUserDataChunk("KOVA.KORINMETADATA", &record, sizeof record);
  op.setBitDepth(10);
  // Six is the distance from 16 to 10 bits, so each stored value is the source shifted right by 6,
  // as the pixel check below expects.
  op.setConversion(6, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(op.getFormatName(), "dpx_10bit");
  const ErrorValue result = op.write(folder.file("snap"));
  ASSERT_FALSE(result.isError) << result.message;
  const std::string dpx = folder.file("snap.dpx");

  std::string pixels;
  ASSERT_EQ(
      runProgram({"convert", dpx, "-set", "colorspace", "sRGB", "-depth", "16", "-endian", "LSB", "rgb:-"}, &pixels),
      0);
  // 37 by 11 pixels with three channels of two bytes give 2442 bytes; the loop below indexes
  // without further checks.
  ASSERT_EQ(pixels.size(), size_t{width} * height * 3 * 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        // For x 2, y 1 and channel 1 this is 2 * (3 * 39 + 1) = 236.
        const size_t at = 2 * (3 * (size_t{width} * y + x) + c);
        // The casts matter where char is signed: a negative low byte would otherwise set all the
        // upper bits.
        const unsigned stretched = static_cast<uint8_t>(pixels[at]) | static_cast<uint8_t>(pixels[at + 1]) << 8;
        // Undoes the stretch from 10 to 16 bits with rounding. Code 512 is read as about 32800,
        // and (32800 * 1023 + 32767) / 65535 gives 512 again.
        ASSERT_EQ((stretched * 1023 + 32767) / 65535, image[c].line(y)[x] >> 6u) << y << " " << x << " " << c;
      }

  std::string exif;
  ASSERT_EQ(runProgram({"exiftool", "-s", "-ImageWidth", "-ImageHeight", "-BitDepth", dpx}, &exif), 0);
  EXPECT_NE(exif.find("ImageWidth                      : 37"), std::string::npos) << exif;
  EXPECT_NE(exif.find("BitDepth                        : 10"), std::string::npos) << exif;

  // The whole list is compared, so a chunk nobody asked for fails as well.
  EXPECT_EQ(chunksOf(dpx), std::vector<std::string>({"KOVA.KORINMETADATA 232"}));
  // Closes the file when the test returns early from a failed assertion too.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(dpx.c_str(), "rb"), &std::fclose);
  bool found = false;
  KorinMetadataRecord read{};
  ASSERT_FALSE(readMetadataFromDpxFile(found, read, file.get()).isError);
  ASSERT_TRUE(found);
  EXPECT_STREQ(read.lookName, "Night");
  EXPECT_STREQ(read.exposureIndex, "800");
  EXPECT_STREQ(read.whiteBalance, "5600");
  EXPECT_STREQ(read.colorGamma, "REC-709");
}

TEST(VendiImgWriteOpDpx, RawHeaderWithLookGivesTheSameChunksOnEveryWrite) {
  TemporaryFolder folder("lumora-dpx-raw");
  const Tobel::img<unsigned short> image = randomImage(3, 4, 6, 7);
  auto header = boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>(new KovaRawMeta::KovaFileHeaderV3);
  // Filled with 0xFF rather than zero, so a field that is wrongly cleared or left unset differs
  // visibly from the model.
  std::memset(header->bytes, 0xFF, sizeof header->bytes);
  std::memcpy(header->bytes, "KOVA\x12\x34\x56\x78", 8);
  header->setU32(8, 4096);
  header->setU32(12, 3);
  header->setU32(20, 3424);
  header->setU32(200, 9);
  // The values set here are repeated as arguments of the model script below. Change one and the
  // other must follow, or the header comparison fails.
  auto settings = boost::shared_ptr<KovaRawMeta::RawConverterSettings>(new KovaRawMeta::RawConverterSettings);
  settings->enableLook();
  settings->setColorProcessingVersion(5.0);
  settings->setLookName("Dusk");
  settings->setExposureIndex(1280);
  settings->setReaderFlip(8);
  settings->setActiveImageMode(2);
  settings->setNoiseReductionMode(1);
  settings->setNoiseReductionStrength(0.25);
  settings->setWhiteBalance(5600.9);
  settings->setCdlSlope(1.1, 1.0, 0.9);
  settings->setWbFactors(1.5, 1.0, 2.0);
  settings->setNdFilterType(1);
  // Has no counterpart in the model's arguments; it is looked for in the text that the reader
  // returns.
  settings->addSetting(MetaDataEntry("Gamma", "2.4", "", "", {}));
  // Saved before the first write, so the model starts from the header exactly as it was set up
  // here.
  writeFile(folder.file("original.header"), std::string(reinterpret_cast<const char*>(header->bytes), 4096));
  ASSERT_EQ(runProgram({pythonInterpreter(), kData + "/apply_settings_model.py", folder.file("original.header"),
                        folder.file("model.header"), "version=5", "look=Dusk", "ei=1280", "flip=8", "active=2",
                        "nr_mode=1", "nr_strength=0.25", "wb=5600.9", "slope=1.1,1.0,0.9", "wbf=1.5,1.0,2.0",
                        "nd=1"}),
            0);
  const std::string model = readFile(folder.file("model.header"));
  MetaDatumMap meta;
  meta.set("KovaFileHeaderV3", header);
  meta.set("RawConverterSettings", settings);
  VendiImgWriteOpDpx op(&image);
  op.setMetaData(meta);
  op.setCreator("Lumora test");
  // The same operation writes both files. If the first write changed the shared header or
  // settings, the second would no longer match the model.
  for (const char* name : {"first", "second"}) {
    const ErrorValue result = op.write(folder.file(name));
    ASSERT_FALSE(result.isError) << result.message;
    const std::string dpx = folder.file(std::string(name) + ".dpx");
    // A version-5 video look writes its look atom too.
    const std::vector<std::string> chunks = chunksOf(dpx);
    // Must be fatal, since the code below takes the first three elements and reads the fourth.
    ASSERT_EQ(chunks.size(), 4u) << name;
    EXPECT_EQ(std::vector<std::string>(chunks.begin(), chunks.begin() + 3),
              std::vector<std::string>(
                  {"KOVA.RAWMETADATAV3 4096", "KOVA.RAWRENDERER 115", "KOVA.RAWMETADATAV3.ORIGINAL 4096"}))
        << name;
    // A search limited to position 0 tests for a prefix. The atom's size is left open, unlike
    // those of the other chunks.
    EXPECT_EQ(chunks[3].rfind("KOVA.KOVARAW3DLUT ", 0), 0u) << name;
    std::string written;
    ASSERT_EQ(runProgram({pythonInterpreter(), kData + "/dpx_chunk_walker.py", dpx, "KOVA.RAWMETADATAV3",
                          folder.file("written.header")}, &written),
              0);
    // Compares the chunk as stored in the file. The header that the reader returns is checked
    // separately below, because one field differs there.
    EXPECT_EQ(readFile(folder.file("written.header")), model) << name;
    KovaRawHeader holder;
    bool rendererFound = false;
    RawConverterMetaData record{};
    std::string text;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(dpx.c_str(), "rb"), &std::fclose);
    const ErrorValue read = readMetadataFromDpxFile(holder, rendererFound, record, text, file.get());
    ASSERT_FALSE(read.isError) << read.message;
    // The reader points the header's look LUT offset at the atom in the file.
    const uint32_t lutAt = holder.fileHeader().u32(KovaRawMeta::HeaderField::kLookLutOffset);
    EXPECT_EQ(readFile(dpx).substr(lutAt, 8), "KOVLUT3D") << name;
    // The model holds what was written, so the offset that the reader filled in is copied over
    // before the two headers are compared byte by byte.
    KovaRawMeta::KovaFileHeaderV3 expected;
    std::memcpy(expected.bytes, model.data(), sizeof expected.bytes);
    expected.setU32(KovaRawMeta::HeaderField::kLookLutOffset, lutAt);
    EXPECT_EQ(std::memcmp(holder.fileHeader().bytes, expected.bytes, sizeof expected.bytes), 0) << name;
    EXPECT_TRUE(rendererFound);
    EXPECT_EQ(record.version, 1u);
    EXPECT_STREQ(record.creator, "Lumora test");
    EXPECT_NE(text.find("Gamma=2.4"), std::string::npos) << text;
  }
}

TEST(VendiImgWriteOpDpx, RefusalsLeaveNoFile) {
  TemporaryFolder folder("lumora-dpx-refusals");
  struct Case {
    int planes, bitDepth, shift;
    bool lustre, matte;
    // Only a part of the full message, so the writer may put other text around it.
    const char* message;
  };
  const Case cases[] = {
      {2, 10, 0, false, false, "(unsupported number of channels for DPX)."},
      {0, 10, 0, false, false, "(unsupported number of channels for DPX)."},
      {3, 10, 3, false, false, "Bitshift up of 3 bits not valid for U16 images."},
      {3, 16, 6, false, false, "(bit shift must be 0 for 16bit DPX)."},
      {3, 12, 0, false, false, "(unsupported DPX bit depth 12)."},
      {1, 12, 0, false, false, "(unsupported bit depth (12 bit))."},
      {4, 10, 0, true, true, "Cannot write Lustre format with 1bit mask in second image element."},
  };
  for (const Case& c : cases) {
    // An image without planes is represented by a default-constructed one.
    const Tobel::img<unsigned short> image = c.planes ? randomImage(c.planes, 3, 4, 1) : Tobel::img<unsigned short>();
    VendiImgWriteOpDpx op(&image);
    op.setBitDepth(c.bitDepth);
    op.setConversion(c.shift, nullptr, nullptr, nullptr, nullptr);
    op.setLustreFormat(c.lustre);
    op.setMatteElement(c.matte);
    const ErrorValue result = op.write(folder.file("refused"));
    EXPECT_TRUE(result.isError) << c.message;
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    // All rows share one file name, so a file left by any row would also make the later ones fail
    // here.
    EXPECT_FALSE(std::filesystem::exists(folder.file("refused.dpx"))) << c.message;
  }
}

TEST(VendiImgWriteOpDpx, OperationTableAndFileNames) {
  TemporaryFolder folder("lumora-dpx-table");
  struct Case {
    int planes, limit, bitDepth;
    bool lustre, matte;
    int order;
  };
  const Case cases[] = {{1, 0, 10, false, false, 1}, {1, 0, 16, false, false, 2}, {3, 0, 10, false, false, 1},
                        {3, 0, 16, false, false, 2}, {4, 3, 16, false, false, 1}, {4, 0, 16, true, false, 1},
                        {4, 0, 10, false, true, 2},  {4, 0, 16, false, true, 1},  {4, 0, 10, false, false, 2},
                        {4, 0, 16, false, false, 1}};
  // Numbers the files, so a row cannot pass on the output of an earlier one.
  int n = 0;
  for (const Case& c : cases) {
    const Tobel::img<unsigned short> image = randomImage(c.planes, 5, 7, 3);
    VendiImgWriteOpDpx op(&image);
    op.setMaxChannels(c.limit);
    op.setBitDepth(c.bitDepth);
    op.setLustreFormat(c.lustre);
    op.setMatteElement(c.matte);
    op.setByteOrder(c.order);
    // The path already ends in ".dpx", and the file is found under just that name afterwards, so
    // the extension is not doubled.
    const std::string path = folder.file("t" + std::to_string(n++) + ".dpx");
    const ErrorValue result = op.write(path);
    ASSERT_FALSE(result.isError) << result.message;
    std::string identify;
    EXPECT_EQ(runProgram({"identify", path}, &identify), 0) << path;
    // identify prints width before height, whereas randomImage was given 5 rows and 7 columns.
    EXPECT_NE(identify.find("7x5"), std::string::npos) << identify;
  }
  // An empty image is enough, as the names are formed without a write.
  const Tobel::img<unsigned short> image;
  VendiImgWriteOpDpx op(&image);
  EXPECT_EQ(op.makeFileName("a"), "a.dpx");
  EXPECT_EQ(op.makeFileName("a.dpx"), "a.dpx");
  // The extension is compared with case, so ".DPX" does not count and another one is added.
  EXPECT_EQ(op.makeFileName("a.DPX"), "a.DPX.dpx");
  op.setAppendExtension(false);
  EXPECT_EQ(op.makeFileName("a"), "a");
  // No depth has been set on this operation, so this is also the check of the default of 16.
  EXPECT_EQ(op.getFormatName(), "dpx_16bit");
  op.setBitDepth(12);
  // A depth the writer does not support gets the plain name without a suffix.
  EXPECT_EQ(op.getFormatName(), "dpx");
}
