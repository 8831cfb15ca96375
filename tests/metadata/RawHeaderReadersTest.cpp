/*
 * Feeds generated raw frames and DPX files to the header readers and compares the header, colour
 * table, renderer record, text and snapshot record with the bytes and facts stored beside the
 * fixtures. Small helpers open a file, call one reader and return its outputs together, so a test
 * can also check what a failed read left behind. Damaged input is made in two ways: as ready
 * fixtures with a known error message, and by cutting good files at chosen bytes. The last test
 * has exiftool read the same DPX files, which checks the fixtures independently of the readers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "RawHeaderFixtures.h"
#include "base/ErrorValue.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/RootInformation.h"
#include "metadata/RawConverterMetaData.h"
#include "metadata/RawHeaderReaders.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

const RawHeaderFixtures& fixtures() { return RawHeaderFixtures::get(); }

std::string headerBytes(const KovaRawHeader& holder) {
  return std::string(reinterpret_cast<const char*>(holder.fileHeaderConst().bytes), 4096);
}

// A holder without a table gives an empty string, so comparing with "" checks that no table was
// kept.
std::string lutBytes(const KovaRawHeader& holder) {
  return holder.lutData() ? std::string(reinterpret_cast<const char*>(holder.lutData()), holder.lutSize()) : "";
}

ErrorValue readRaw(const std::string& name, KovaRawHeader& holder) {
  // The handle must outlive the read, so it is a named local and closes on return.
  FileHandle file = openFile(fixtures().path(name));
  return readMetadataFromFile(holder, file.get());
}

// The outputs of one DPX read. The flag and the record start cleared, so a test can see when the
// reader has not filled them.
struct DpxRead {
  ErrorValue result;
  KovaRawHeader holder;
  bool rendererFound = false;
  RawConverterMetaData record{};
  std::string text;
};

DpxRead readDpx(const std::string& path) {
  DpxRead read;
  FileHandle file = openFile(path);
  // The argument list picks the overload: this one fills the raw header and the renderer settings,
  // the one in readKorin fills the snapshot record.
  read.result = readMetadataFromDpxFile(read.holder, read.rendererFound, read.record, read.text, file.get());
  return read;
}

struct KorinRead {
  ErrorValue result;
  bool found = false;
  KorinMetadataRecord record{};
};

KorinRead readKorin(const std::string& path) {
  KorinRead read;
  FileHandle file = openFile(path);
  read.result = readMetadataFromDpxFile(read.found, read.record, file.get());
  return read;
}

// What a holder shows when no header was stored in it.
const std::string kZeroHeader(4096, '\0');

// The root rows' values joined by "|".
std::string rootValues(const KovaRawHeader& holder) {
  MetaDataGroup root("Root Information");
  KovaRawMeta::rootInformationToEntries(holder.fileHeaderConst(), root.entries, false);
  std::string text;
  for (const MetaDataEntry& entry : root.entries) text += entry.value + "|";
  return text;
}

// Equal byte strings, or where they first differ.
testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  // Reports sizes and a position instead of letting the test framework print 4096 binary bytes. If
  // one string is the start of the other, the position is the shorter length: "ab" against "abc"
  // gives 2.
  if (actual == expected) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                     << ", first difference at byte " << at;
}

}  // namespace

TEST(RawHeaderReaders, RawFrames) {
  struct Case {
    const char* name;
    // Empty means that the read must succeed; otherwise the message must match exactly.
    const char* error;
    bool lut;
  } cases[] = {
      {"v3.kov", "", true},
      {"v3_cpv_unset.kov", "", true},
      {"v3_size6143.kov", "", false},
      {"v3_cpv3.kov", "", false},
      {"v3_mode2.kov", "", false},
      {"v1.kov", "", false},
      {"v2.kov", "", false},
      {"v3_lut_offset_past_end.kov",
       "Error in readMetadataFromDpxFile. Reading LUT data from file header failed. Incorrect offset.", false},
      {"v3_lut_cut.kov", "Error in readMetadataFromDpxFile. While reading LUT data from file header.", false},
      {"v7.kov", "Error in extractMetaData. Incorrect version of KOVARAW data", false},
      {"v0.kov", "Error in extractMetaData. Incorrect version of KOVARAW data", false},
      {"vneg.kov", "Error in extractMetaData. Incorrect version of KOVARAW data", false},
  };
  for (const Case& c : cases) {
    KovaRawHeader holder;
    const ErrorValue result = readRaw(c.name, holder);
    // Checks the flag and the text separately, so an error without a message, or a message without
    // an error, fails too.
    EXPECT_EQ(result.isError != 0, *c.error != '\0') << c.name;
    EXPECT_EQ(result.message, c.error) << c.name;
    // The header is compared for failing frames as well: a bad table offset must not change what
    // the holder shows for the header.
    EXPECT_TRUE(sameBytes(headerBytes(holder), fixtures().bytes(std::string(c.name) + ".header"))) << c.name;
    EXPECT_TRUE(sameBytes(lutBytes(holder), c.lut ? fixtures().bytes(std::string(c.name) + ".lut") : "")) << c.name;
  }

  KovaRawHeader holder;
  // A frame too short for the header read must leave the holder zeroed, not partly filled.
  const ErrorValue result = readRaw("short.kov", holder);
  EXPECT_EQ(result.message, "Error in readMetadataFromFile. (result from fread =  0)");
  EXPECT_TRUE(sameBytes(headerBytes(holder), kZeroHeader));
}

TEST(RawHeaderReaders, DpxUserDataInBothLayoutsAndByteOrders) {
  // Three layouts times two byte orders give six files. The expected renderer facts come from the
  // JSON file, while the header and table are compared byte for byte.
  for (const char* layout : {"single", "chunks", "older_names"}) {
    for (const char* order : {"big", "little"}) {
      const std::string name = std::string(layout) + "_" + order + ".dpx";
      const DpxRead read = readDpx(fixtures().path(name));
      EXPECT_FALSE(read.result.isError) << name << ": " << read.result.message;
      EXPECT_TRUE(sameBytes(headerBytes(read.holder), fixtures().bytes(name + ".header"))) << name;
      EXPECT_TRUE(sameBytes(lutBytes(read.holder), fixtures().bytes(name + ".lut"))) << name;
      const auto& renderer = fixtures().facts(name).get_child("renderer");
      EXPECT_TRUE(read.rendererFound) << name;
      // Both sides become strings, so the character array is compared up to its NUL and not by
      // address.
      EXPECT_EQ(std::string(read.record.name), renderer.get<std::string>("name")) << name;
      EXPECT_EQ(read.record.version, renderer.get<uint32_t>("version")) << name;
      EXPECT_EQ(read.record.textLength, renderer.get<int32_t>("textLength")) << name;
      EXPECT_EQ(std::string(read.record.creator), renderer.get<std::string>("creator")) << name;
      EXPECT_EQ(read.text, renderer.get<std::string>("text")) << name;
      // The older layout carries a header whose first fields are not recognised, so its rows show
      // "unknown", a size of 512 and version 0.
      EXPECT_EQ(rootValues(read.holder),
                std::string(layout) == "older_names" ? "unknown|unknown|512|0|" : "KOVA|little endian|4096|3|")
          << name;
    }
  }
}

TEST(RawHeaderReaders, DpxFilesWithoutTheMakersDataOrWithBadData) {
  // Two groups share this table. Files that merely lack the data, among them a raw frame, read
  // without an error and find nothing; malformed ones give a message. Offset 2080 is the 2048
  // bytes of the standard DPX headers plus the 32-byte identifier, which is why a user data size
  // of 16 is too small.
  struct Case {
    const char* name;
    const char* error;
  } cases[] = {
      {"first_chunk_zero.dpx", ""},
      {"other_id.dpx", ""},
      {"plain.dpx", ""},
      {"v3.kov", ""},
      {"short_identification.dpx", "Unable to read identifier"},
      {"bad_magic.dpx", "Not a DPX file?"},
      {"chunk_size_20.dpx", "Error in readMetadataFromDpxFile. The chunk at byte 2080 has a size of 20 bytes."},
      {"chunk_past_user_data.dpx",
       "Error in readMetadataFromDpxFile. The chunk at byte 2080 of 4136 bytes runs past the user data."},
      {"size_field_16.dpx", "Error in readMetadataFromDpxFile. The user data size 16 cannot hold the identifier."},
  };
  for (const Case& c : cases) {
    const DpxRead read = readDpx(fixtures().path(c.name));
    EXPECT_EQ(read.result.message, c.error) << c.name;
    EXPECT_EQ(read.result.isError != 0, *c.error != '\0') << c.name;
    // Holds for both groups: neither missing nor bad data may leave partial results in the
    // outputs.
    EXPECT_TRUE(sameBytes(headerBytes(read.holder), kZeroHeader)) << c.name;
    EXPECT_FALSE(read.rendererFound) << c.name;
    EXPECT_TRUE(read.text.empty()) << c.name;
  }
  // An unset size field is not an error, unlike a size that is too small: the header must still be
  // found.
  const DpxRead unsetSize = readDpx(fixtures().path("size_field_unset.dpx"));
  EXPECT_FALSE(unsetSize.result.isError) << unsetSize.result.message;
  EXPECT_TRUE(sameBytes(headerBytes(unsetSize.holder), fixtures().bytes("size_field_unset.dpx.header")));
}

TEST(RawHeaderReaders, SnapshotRecords) {
  const KorinRead chunks = readKorin(fixtures().path("chunks_little.dpx"));
  EXPECT_FALSE(chunks.result.isError) << chunks.result.message;
  ASSERT_TRUE(chunks.found);
  EXPECT_EQ(chunks.record.version, 1u);
  EXPECT_STREQ(chunks.record.creator, "LMR");
  EXPECT_STREQ(chunks.record.lookName, "Day Look");
  EXPECT_STREQ(chunks.record.exposureIndex, "800");
  EXPECT_STREQ(chunks.record.whiteBalance, "5600");
  EXPECT_STREQ(chunks.record.colorGamma, "LOOK");

  const KorinRead twice = readKorin(fixtures().path("korin_twice.dpx"));
  ASSERT_TRUE(twice.found);
  // The name fills its 32 bytes with no NUL, so it is read with an explicit length; a C string
  // comparison would run on into the next field.
  EXPECT_EQ(std::string(twice.record.lookName, 32), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  EXPECT_STREQ(twice.record.exposureIndex, "1600");
  // The whole field is checked, not just its first byte, so that leftovers behind a NUL would
  // show.
  EXPECT_EQ(std::string(twice.record.whiteBalance, 32), std::string(32, '\0'));
  EXPECT_STREQ(twice.record.colorGamma, "NACRE");

  // The record needs 232 bytes. With 200 present the flag stays false and the message gives both
  // numbers.
  const KorinRead cut = readKorin(fixtures().path("korin_short.dpx"));
  EXPECT_FALSE(cut.found);
  EXPECT_EQ(cut.result.message, "Error in readKorinMetadataChunk. The record holds 200 of its 232 bytes.");

  // Having no snapshot record is a normal result, so the flag is false and there is no error
  // either.
  for (const char* name : {"single_big.dpx", "other_id.dpx", "first_chunk_zero.dpx"}) {
    const KorinRead none = readKorin(fixtures().path(name));
    EXPECT_FALSE(none.found) << name;
    EXPECT_FALSE(none.result.isError) << name;
  }
  EXPECT_EQ(readKorin(fixtures().path("bad_magic.dpx")).result.message, "Not a DPX file?");
}

// Every cut inside the user data is an error for both readers; a cut behind
// the last chunk loses nothing.
TEST(RawHeaderReaders, FilesCutAtChunkBoundaries) {
  TestSupport::TemporaryFolder folder;
  for (const char* name : {"chunks_big.dpx", "chunks_little.dpx"}) {
    const std::string whole = fixtures().bytes(name);
    const auto& facts = fixtures().facts(name);
    const int terminator = facts.get<int>("terminator");
    // Fixed cuts in front of the first chunk: an empty file, one inside the magic number, both
    // sides of the start of the user data at 2048, and one byte short of the first chunk at 2080.
    std::vector<int> cuts{0, 3, 2047, 2048, 2079};
    for (const auto& boundary : facts.get_child("boundaries")) {
      const int at = boundary.second.get_value<int>();
      // Probes around each boundary: one byte before it, exactly on it, just inside, and on both
      // sides of 40 bytes into the chunk.
      for (int delta : {-1, 0, 1, 4, 39, 40, 41}) cuts.push_back(at + delta);
    }
    // The terminator takes 4 bytes, so the first of these cuts lacks one byte of it and the second
    // is the shortest complete file.
    cuts.push_back(terminator + 3);
    cuts.push_back(terminator + 4);
    for (int cut : cuts) {
      const std::string path = folder.file("cut.dpx");
      TestSupport::writeFile(path, whole.substr(0, static_cast<size_t>(cut)));
      const DpxRead read = readDpx(path);
      const KorinRead korin = readKorin(path);
      // Some boundary cuts may also land behind the terminator, so the expected result is worked
      // out from the position and not from the list that the cut came from.
      const bool complete = cut >= terminator + 4;
      EXPECT_EQ(read.result.isError == 0, complete) << name << " cut at " << cut << ": " << read.result.message;
      EXPECT_EQ(korin.result.isError == 0, complete) << name << " cut at " << cut;
      if (complete) {
        EXPECT_TRUE(sameBytes(headerBytes(read.holder), fixtures().bytes(std::string(name) + ".header")));
      }
    }
  }
}

TEST(RawHeaderReaders, BlocksAtTheCurrentPosition) {
  TestSupport::TemporaryFolder folder;
  // Writes the same file again on each call, so an earlier handle must no longer be needed. A
  // temporary handle passed with get() stays open until the statement ends, which covers the read.
  auto fileWith = [&](const std::string& bytes) {
    TestSupport::writeFile(folder.file("block"), bytes);
    return openFile(folder.file("block"));
  };
  // The fixed part is 104 bytes: the version sits in the first 4, where a low byte of 7 gives 7,
  // and the creator follows at byte 4.
  std::string head(104, '\0');
  head[0] = 7;
  std::memcpy(&head[4], "Creator", 7);

  RawConverterMetaData record{};
  std::string text = "kept:";
  EXPECT_FALSE(readRendererSettingsChunk(record, text, fileWith(head + std::string(1, '\0')).get()).isError);
  // The chunk reader appends to the text it is given, and the single NUL arrives as a newline.
  EXPECT_EQ(text, "kept:\n");
  // The block holds no name, so the reader itself has to supply this one.
  EXPECT_STREQ(record.name, "KOVARAWCONVERTER");
  EXPECT_EQ(record.version, 7u);
  EXPECT_STREQ(record.creator, "Creator");
  text.clear();
  // Text without a closing NUL is taken up to the end of the file.
  EXPECT_FALSE(readRendererSettingsChunk(record, text, fileWith(head + "a=1").get()).isError);
  EXPECT_EQ(text, "a=1");
  // One byte less than the fixed part is an error, even before any text is needed.
  EXPECT_EQ(readRendererSettingsChunk(record, text, fileWith(head.substr(0, 103)).get()).message,
            "Could not read RawConverterMetaData.");

  // This layout has a fixed part of 140 bytes that starts with the name and stores the text length
  // at byte 36.
  std::string block(140, '\0');
  std::memcpy(&block[0], "KOVARAWRENDERER", 15);
  // Just two text bytes follow, as the literal is appended up to its NUL. A negative length, 5 and
  // the largest positive length must all fail and leave the old text alone.
  for (int32_t length : {-1, 5, 0x7FFFFFFF}) {
    std::memcpy(&block[36], &length, 4);
    text = "old";
    const ErrorValue result = readRendererSettings(record, text, fileWith(block + "ab\0").get());
    EXPECT_TRUE(result.isError) << length;
    EXPECT_EQ(result.message, "Could not read RawConverterMetaData.");
    EXPECT_EQ(text, "old");
  }
  const int32_t three = 3;
  std::memcpy(&block[36], &three, 4);
  // The explicit size puts all three bytes in the file. The text replaces "old" and stops at the
  // NUL, giving "a", while the stored length stays 3.
  EXPECT_FALSE(readRendererSettings(record, text, fileWith(block + std::string("a\0b", 3)).get()).isError);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(record.textLength, 3);

  // One byte short of the 232 that the record needs.
  FileHandle korin = fileWith(std::string(231, 'x'));
  KorinMetadataRecord snapshot{};
  EXPECT_TRUE(readKorinMetadataChunk(snapshot, korin.get()).isError);

  KovaRawHeader holder;
  // The 100 filler bytes show that the start argument is respected: reading from the beginning of
  // the file would give filler instead of the header.
  FileHandle older = fileWith(std::string(100, 'p') + fixtures().bytes("v2.kov"));
  EXPECT_FALSE(extractOlderMetaData(holder, older.get(), 100).isError);
  EXPECT_TRUE(sameBytes(headerBytes(holder), fixtures().bytes("v2.kov.header")));
  EXPECT_TRUE(extractOlderMetaData(holder, older.get(), 4200).isError);
  EXPECT_EQ(extractMetaData(4, holder, older.get(), 0).message,
            "Error in extractMetaData. Incorrect version of KOVARAW data");
}

TEST(RawHeaderReaders, ExiftoolReadsTheSameDpxMainHeaders) {
  for (const char* order : {"big", "little"}) {
    for (const char* layout : {"single", "chunks"}) {
      const std::string path = fixtures().path(std::string(layout) + "_" + order + ".dpx");
      std::string text;
      // With -s3 exiftool prints bare values, one per line in the order asked for. A warning would
      // add a line, so the exact comparison also proves that there was none. The program has to be
      // installed for this test to pass.
      ASSERT_EQ(TestSupport::runProgram({"exiftool", "-s3", "-ByteOrder", "-ImageWidth", "-ImageHeight", "-BitDepth",
                                         "-ComponentsConfiguration", "-UserID", "-Warning", path},
                                        &text),
                0);
      EXPECT_EQ(text, std::string(order == std::string("big") ? "Big-endian" : "Little-endian") +
                          "\n2\n2\n10\nR, G, B\n" +
                          (layout == std::string("single") ? "KOVAMETADATAV3" : "MULTICHUNK USER DATA V1") + "\n")
          << path;
    }
  }
}
