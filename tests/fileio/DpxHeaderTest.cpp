/*
 * These tests build small DPX files in memory, write them to a temporary folder and check what
 * ImgReadOpDpx makes of their headers. Most go through readHeaderOf, which opens the file, reads
 * it in header mode and gathers the error, the info rows, the data offset and the metadata map in
 * one HeaderRead. The helpers row, record and rawHeaderOf then pick single results out of it.
 * Tests that need loader options, a map filled beforehand or a pixel read drive the reader
 * themselves, with open coming before readFile.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <boost/make_shared.hpp>

#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "metadata/ImageMetaData.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDatumMap.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "support/fileio/DpxTestFiles.h"

using namespace DpxTestFiles;
using namespace TestSupport;
using Kova::Trelo::ImgReadOpDpx;

namespace {

struct HeaderRead {
  ErrorValue result;
  Kova::Trelo::ImageInfo info;
  uint32_t dataOffset = 0;
  MetaDatumMap meta;
};

// A failed open skips readFile and keeps its own error. The info and the offset are fetched even
// after an error, so a test that expects a good header has to check result itself.
HeaderRead readHeaderOf(const std::string& bytes) {
  TemporaryFolder folder;
  writeFile(folder.file("h.dpx"), bytes);
  ImgReadOpDpx reader(folder.file("h.dpx"));
  HeaderRead read;
  read.result = reader.open();
  if (!read.result.isError) read.result = reader.readFile(read.meta, true);
  read.info = reader.getImageInfo(true);
  read.dataOffset = reader.dataOffset();
  return read;
}

// Labels are matched as prefixes because the stored names are padded with spaces to 16 characters,
// as in "byte order      ".
std::string row(const HeaderRead& read, const std::string& label) {
  for (const auto& [name, value] : read.info.rows)
    if (name.find(label) == 0) return value;
  return "(no row)";
}

boost::shared_ptr<ImageMetaData> record(const MetaDatumMap& meta) {
  return meta.find("ImageMetaData").valueAs<boost::shared_ptr<ImageMetaData>>();
}

// The step of 7 is odd, so the pattern runs through all 256 byte values before it repeats. A copy
// that starts a few bytes off therefore can't compare equal.
std::string rawHeaderBytes() {
  std::string bytes(4096, '\0');
  for (int i = 0; i < 4096; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// The 40 extra bytes are the chunk's own head: two 4-byte size words and a name field of 32 bytes.
// A name longer than 32 characters would make the padding length wrap around.
std::string chunk(const std::string& name, const std::string& payload) {
  std::string head = words32({static_cast<uint32_t>(payload.size() + 40), static_cast<uint32_t>(payload.size() + 40)}, true);
  head += name + std::string(32 - name.size(), '\0');
  return head + payload;
}

// An empty string stands for "no raw header in the map"; otherwise exactly 4096 bytes are copied
// out.
std::string rawHeaderOf(const MetaDatumMap& meta) {
  if (meta.count("KovaFileHeaderV3") == 0) return "";
  const auto header = meta.find("KovaFileHeaderV3").valueAs<boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>>();
  return std::string(reinterpret_cast<const char*>(header->bytes), 4096);
}

}  // namespace

TEST(DpxHeader, BothByteOrdersGiveTheSameFields) {
  DpxLayout layout;
  layout.width = 1920;
  layout.height = 1080;
  layout.timeCode = 0x10000012;
  layout.userBits = 0x12345678;
  layout.frameRate = 25;
  // The explicit length 10 keeps the text behind the NUL in the field, so the later check for "me"
  // shows that reading stops at the first NUL.
  layout.creator = std::string("me\0garbage", 10);
  layout.project = "project";
  HeaderRead big = readHeaderOf(buildDpx(layout));
  layout.bigEndian = false;
  HeaderRead little = readHeaderOf(buildDpx(layout));
  ASSERT_FALSE(big.result.isError) << big.result.message;
  ASSERT_FALSE(little.result.isError) << little.result.message;
  EXPECT_EQ(row(big, "byte order"), "Motorola (1)");
  EXPECT_EQ(row(little, "byte order"), "Intel (0)");
  // The byte order row is the one row that has to differ, so it is left out here and checked by
  // itself above.
  for (size_t i = 0; i < big.info.rows.size(); ++i)
    if (big.info.rows[i].first != "byte order      ") {
      EXPECT_EQ(big.info.rows[i], little.info.rows[i]);
    }
  EXPECT_EQ(big.info.width, 1920);
  EXPECT_EQ(row(big, "time code"), "0x10000012");
  EXPECT_EQ(row(big, "description"), "RGB (50)");
  EXPECT_EQ(row(big, "packing"), "filled to 32bit words (1)");
  for (HeaderRead* read : {&big, &little}) {
    const auto meta = record(read->meta);
    EXPECT_EQ(meta->getTimecode().toString(), "10:00:00.12");
    EXPECT_EQ(meta->getTimecode().getRateType(), 2);
    EXPECT_EQ(meta->getUserBits(), 0x12345678u);
    EXPECT_EQ(meta->getCreatorName(), "me");
    EXPECT_EQ(meta->getProjectName(), "project");
    EXPECT_EQ(meta->getFileName(), "name.dpx");
  }
}

TEST(DpxHeader, DataOffsetCorrection) {
  DpxLayout layout;
  layout.width = 1920;
  layout.height = 1080;
  // The pixels need 1920 * 1080 * 4 = 8294400 bytes. Counted back from the file size field that
  // gives 8300000 - 8294400 = 5600, which replaces the stored offset of 8192.
  layout.fileSizeField = 8300000;
  EXPECT_EQ(readHeaderOf(buildDpx(layout)).dataOffset, 5600u);
  // A correction that would reach into the generic header or wrap is not made.
  layout.fileSizeField = 8294400 + 1000;
  EXPECT_EQ(readHeaderOf(buildDpx(layout)).dataOffset, 8192u);
  // Here the file size is smaller than the pixel data, so the subtraction would go below zero.
  layout.fileSizeField = 1000;
  EXPECT_EQ(readHeaderOf(buildDpx(layout)).dataOffset, 8192u);
  // With both sides at the 32-bit maximum, the byte count itself is too large for 32-bit
  // arithmetic.
  layout.width = layout.height = 0xFFFFFFFF;
  EXPECT_EQ(readHeaderOf(buildDpx(layout)).dataOffset, 8192u);
}

TEST(DpxHeader, PackingPaddingAndRates) {
  LogCapture log;
  DpxLayout layout;
  // Packing 2 has no name in the info rows, yet it is a layout the reader decodes, so it must not
  // log the warning that packing 3 does.
  layout.packing = 2;
  EXPECT_EQ(row(readHeaderOf(buildDpx(layout)), "packing"), "Unknown (2)");
  EXPECT_FALSE(log.contains("invalid packing"));
  layout.packing = 3;
  readHeaderOf(buildDpx(layout));
  EXPECT_TRUE(log.contains("ReadOpDpx::invalid packing 3 - trying to treat as 1"));
  layout.eolPadding = 0xFFFFFFFF;
  EXPECT_EQ(row(readHeaderOf(buildDpx(layout)), "EOL padding"), "4294967295");

  // A rate that has no time code type, such as 50, makes the time code invalid but leaves the raw
  // BCD value in the record.
  struct Case {
    float rate;
    int type;
  } cases[] = {{23.976f, 1}, {29.97f, 3}, {50, 0}};
  for (const Case& c : cases) {
    layout.frameRate = c.rate;
    layout.timeCode = 0x10000012;
    const auto meta = record(readHeaderOf(buildDpx(layout)).meta);
    EXPECT_EQ(meta->getTimecode().getRateType(), c.type) << c.rate;
    EXPECT_EQ(meta->getTimecode().isValid(), c.type != 0) << c.rate;
    EXPECT_EQ(meta->getTimecodeBcd(), 0x10000012u);
  }
  // The industry specific header starts at byte 1664. Pixels that begin there leave no room for
  // it, so the time code set above must not show up in the record.
  layout.dataOffset = 1664;
  const HeaderRead noIndustry = readHeaderOf(buildDpx(layout));
  EXPECT_EQ(record(noIndustry.meta)->getTimecodeBcd(), 0u);
  EXPECT_EQ(record(noIndustry.meta)->getTimecode().toString(), "--:--:--.--");
  EXPECT_EQ(record(noIndustry.meta)->getTimecode().getHours(), 0);
}

TEST(DpxHeader, ExistingRecordIsUpdated) {
  DpxLayout layout;
  layout.creator = "new";
  TemporaryFolder folder;
  writeFile(folder.file("h.dpx"), buildDpx(layout));
  MetaDatumMap meta;
  // The test keeps its own pointer to the record. Seeing the new creator through it proves that
  // the reader filled this object instead of putting another one into the map.
  auto mine = boost::make_shared<ImageMetaData>();
  mine->setReelName("kept");
  meta.set("ImageMetaData", mine);
  ImgReadOpDpx reader(folder.file("h.dpx"));
  ASSERT_FALSE(reader.open().isError);
  ASSERT_FALSE(reader.readFile(meta, true).isError);
  EXPECT_EQ(mine->getCreatorName(), "new");
  EXPECT_EQ(mine->getReelName(), "kept");

  // An entry of another type under the same key has to end in an error result.
  MetaDatumMap wrong;
  wrong.set("ImageMetaData", 5);
  ImgReadOpDpx second(folder.file("h.dpx"));
  second.open();
  EXPECT_TRUE(second.readFile(wrong, true).isError);
}

TEST(DpxHeader, RawHeaderFromUserData) {
  const std::string raw = rawHeaderBytes();
  DpxLayout layout;
  // The name is 14 characters, padded to 32, and 4096 bytes follow, so the block is 4128 bytes
  // long. Cutting it to 4127 leaves the raw header one byte short, and then none is stored.
  std::string single = std::string("KOVAMETADATAV3") + std::string(18, '\0') + raw;
  layout.userData = single.substr(0, 4127);
  EXPECT_EQ(rawHeaderOf(readHeaderOf(buildDpx(layout)).meta), "");
  layout.userData = single;
  EXPECT_EQ(rawHeaderOf(readHeaderOf(buildDpx(layout)).meta), raw);

  // Our own writer's layout: size words hold payload + 40; the raw header
  // chunk is found behind another chunk.
  const std::string multi = std::string("MULTICHUNK USER DATA V1") + std::string(9, '\0');
  layout.userData = multi + chunk("KOVARAWRENDERER", "settings") + chunk("KOVA.RAWMETADATAV3", raw);
  EXPECT_EQ(rawHeaderOf(readHeaderOf(buildDpx(layout)).meta), raw);
  // The chunk's size words stay big-endian while the file turns little-endian, so they must not be
  // read in the file's byte order.
  layout.userData = multi + chunk("KOVAMETADATAV3", raw);
  layout.bigEndian = false;
  EXPECT_EQ(rawHeaderOf(readHeaderOf(buildDpx(layout)).meta), raw);

  // Chunks that would reach past the area, or claim less than their head,
  // end the walk.
  std::string lying = chunk("KOVAMETADATAV3", raw);
  // Only the first size word is changed, and its 100000 bytes lead far past the end of the user
  // data.
  lying.replace(0, 4, words32({100000}, true));
  layout.userData = multi + lying;
  EXPECT_EQ(rawHeaderOf(readHeaderOf(buildDpx(layout)).meta), "");
  // A size of 8 is less than the 40 bytes of the head. The intact chunk behind it must stay
  // unfound, since the walk has already ended.
  layout.userData = multi + words32({8, 8}, true) + std::string(32, 'x') + chunk("KOVAMETADATAV3", raw);
  EXPECT_EQ(rawHeaderOf(readHeaderOf(buildDpx(layout)).meta), "");
  // The chunk is well formed but holds 100 bytes instead of 4096; it is passed over without
  // failing the file.
  layout.userData = multi + chunk("KOVAMETADATAV3", raw.substr(0, 100));
  HeaderRead shortChunk = readHeaderOf(buildDpx(layout));
  EXPECT_FALSE(shortChunk.result.isError);
  EXPECT_EQ(rawHeaderOf(shortChunk.meta), "");
}

TEST(DpxHeader, BadInput) {
  DpxLayout layout;
  layout.userData = std::string(64, 'u');
  const std::string good = buildDpx(layout);
  // The first three cuts each end one byte before a header section is complete, at 768, 1408 and
  // 2048 bytes. The cut at 2100 falls inside the 64 bytes of user data, which run from 2048 to
  // 2112.
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {good.substr(0, 767), "Failed to read DPX file h.dpx.\n  - Error reading header.\n  - Read over end of file."},
      {good.substr(0, 1407), "Error reading second part of the header."},
      {good.substr(0, 2047), "Error reading indutry specific header."},
      {good.substr(0, 2100), "Error reading header."},
      {"XXXX" + good.substr(4), "Not a DPX file: unknown magic number 0x58585858."},
  };
  for (const Case& c : cases) {
    const HeaderRead read = readHeaderOf(c.bytes);
    EXPECT_NE(read.result.message.find(c.message), std::string::npos) << read.result.message;
  }
  // A user-data size past the end of a whole file loses only the chunks; the
  // pixels still read.
  std::string userDataTooBig = good;
  // Byte 32 is where the generic header keeps the user data size.
  userDataTooBig.replace(32, 4, words32({0x7FFFFFFF}, true));
  {
    LogCapture log;
    const HeaderRead read = readHeaderOf(userDataTooBig);
    EXPECT_FALSE(read.result.isError) << read.result.message;
    EXPECT_EQ(rawHeaderOf(read.meta), "");
    EXPECT_NE(log.text().find("reaches past the end of the file"), std::string::npos) << log.text();
  }
  TemporaryFolder folder;
  writeFile(folder.file("u.dpx"), userDataTooBig);
  ImgReadOpDpx pixels(folder.file("u.dpx"));
  ASSERT_FALSE(pixels.open().isError);
  MetaDatumMap meta;
  EXPECT_FALSE(pixels.readFile(meta, false).isError);
  std::string badDescriptor = good;
  // Byte 800 is the descriptor of the first image element, a single byte that needs no swapping.
  badDescriptor[800] = 7;
  EXPECT_NE(readHeaderOf(badDescriptor).result.message.find("unsupported DPX image description 7"),
            std::string::npos);
}

TEST(DpxHeader, ElementChoice) {
  TemporaryFolder folder;
  writeFile(folder.file("e.dpx"), buildDpx(DpxLayout()));
  ImgReadOpDpx reader(folder.file("e.dpx"));
  ASSERT_FALSE(reader.open().isError);
  // Elements count from 0, so 1 is already past the end in a file with one. The option itself is
  // accepted, and the error comes only once readFile knows the element count.
  ASSERT_FALSE(reader.setLoaderOptions("DPX(element:1)").isError);
  MetaDatumMap meta;
  EXPECT_NE(reader.readFile(meta, false).message.find(
                "error loading image element 1 since image contains only 1 image elements"),
            std::string::npos);
}

TEST(DpxHeader, PathWithoutFolder) {
  TemporaryFolder folder;
  // Four bytes are enough for open to succeed; the failure comes from readFile.
  writeFile(folder.file("bare.dpx"), "XPDS");
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working directory belongs to the whole process. The checks up to its restoration are
  // EXPECTs, because a failed ASSERT would return early and leave later tests in a deleted folder.
  std::filesystem::current_path(folder.path());
  ImgReadOpDpx reader("bare.dpx");
  EXPECT_FALSE(reader.open().isError);
  MetaDatumMap meta;
  EXPECT_EQ(reader.readFile(meta, false).message.substr(0, 31), "Failed to read DPX file bare.dp");
  std::filesystem::current_path(previous);
  ImgReadOpDpx missing(folder.file("missing.dpx"));
  EXPECT_NE(missing.open().message.find("Could not open file"), std::string::npos);
}
