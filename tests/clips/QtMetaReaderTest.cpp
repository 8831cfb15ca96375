/*
 * Opens small movies with QuicktimeUtil and checks what it reports, throws and answers. The search
 * and size tests assemble their files from raw atoms, since they need sizes no valid movie has;
 * the others have makeCameraMovie write a clip. Each test pairs its reader with a QtMetaOwner,
 * which must outlive the reader's calls because messages arrive there through a plain pointer.
 * Expected structure values come from ffprobe and exiftool runs on the same file, so those tools
 * must be installed.
 */
#include <gtest/gtest.h>

#include "QtMetaOwner.h"
#include "QtTestSupport.h"
#include "base/ErrorValue.h"
#include "clips/qtmeta/CameraModelText.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/HeaderConstants.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace QtMetaReaderTests {

using QtTests::atom;
using QtTests::be32;
using QtTests::QtMetaOwner;

namespace {

// The upper half goes first, which gives the big-endian order of a 64-bit atom size: 56 becomes
// seven zero bytes followed by 0x38.
std::string be64(uint64_t value) { return be32(static_cast<uint32_t>(value >> 32)) + be32(static_cast<uint32_t>(value)); }

// bodySize leaves out the 8 header bytes, so moovAtom(40) takes 48 bytes in the file.
std::string moovAtom(size_t bodySize) { return atom("moov", std::string(bodySize, '\x01')); }

// The message the constructor reported, and the exception's text; empty
// texts when it opened the clip.
std::pair<std::string, std::string> openOutcome(const std::string& path) {
  // Declared outside the try block so that the messages are still there after the constructor has
  // thrown.
  QtMetaOwner owner;
  try {
    QuicktimeUtil reader(path, &owner);
  } catch (const ErrorValue& error) {
    return {owner.all(), error.message};
  }
  // Messages are handed back on success too, so an empty expected report also proves that the
  // constructor stayed silent.
  return {owner.all(), ""};
}

std::string run(const std::vector<std::string>& arguments) {
  std::string output;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a string. A failed run therefore goes on with whatever output there was.
  EXPECT_EQ(TestSupport::runProgram(arguments, &output), 0) << arguments.front();
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

}  // namespace

TEST(QtMetaReader, MoovSearch) {
  TestSupport::TemporaryFolder folder;
  const std::string ftyp = atom("ftyp", "qt  \x20\x05\x03\x00qt  ");
  const std::string tail(32, '\0');
  const std::string retrieve = "4 Failed to retrieve moov atom.\n";
  const std::string large = "4 Unexpectedly large moov atom.\n";
  const std::string contents = "4 Failed to read moov atom contents.\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string report;
    std::string thrown;
  };
  // A 32-bit size of 1 means that a 64-bit size follows the type, which makes the header 16 bytes
  // long. The wrapping case has size 2^64 - 9: added to an atom offset p of 9 or more it overflows
  // to p - 9, an offset before the atom itself, so the search has to refuse it instead of
  // following it. The expected texts tell three failures apart: no usable moov found, a moov too
  // large, and a moov whose contents cannot be read.
  const Case cases[] = {
      {"moov first", moovAtom(40) + tail, "", ""},
      {"moov after ftyp", ftyp + moovAtom(40), "", ""},
      {"64-bit moov", ftyp + be32(1) + "moov" + be64(16 + 40) + std::string(40, '\x02'), "", ""},
      {"64-bit mdat before moov", be32(1) + "mdat" + be64(16 + 100) + std::string(100, '\0') + moovAtom(40), "", ""},
      {"16 bytes only", moovAtom(8), retrieve, "failed to retrieve moov atom"},
      {"no moov", ftyp + atom("free", std::string(64, '\0')), retrieve, "failed to retrieve moov atom"},
      {"atom of size 0", ftyp + be32(0) + "free" + std::string(64, '\0') + moovAtom(40), retrieve,
       "failed to retrieve moov atom"},
      {"atom under its header", ftyp + be32(4) + "free" + std::string(64, '\0') + moovAtom(40), retrieve,
       "failed to retrieve moov atom"},
      {"64-bit size under its header", ftyp + be32(1) + "free" + be64(12) + std::string(64, '\0'), retrieve,
       "failed to retrieve moov atom"},
      {"size wrapping past the end", ftyp + be32(1) + "free" + be64(~uint64_t{0} - 8) + std::string(64, '\0'),
       retrieve, "failed to retrieve moov atom"},
      {"moov past the end", ftyp + be32(4096) + "moov" + std::string(64, '\0'), large, "unexpectedly large moov atom"},
      {"moov of size 1 and huge", ftyp + be32(1) + "moov" + be64(uint64_t{1} << 40) + std::string(64, '\0'), large,
       "unexpectedly large moov atom"},
      {"moov of size 0", ftyp + be32(0) + "moov" + std::string(64, '\0'), retrieve, "failed to retrieve moov atom"},
      {"moov under 16 bytes", ftyp + be32(12) + "moov" + std::string(64, '\0'), contents,
       "failed to read moov atom contents"},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same file. The reader inside openOutcome is gone by then, so none
    // still has the old contents open.
    const std::string path = folder.file("clip.mov");
    QtTests::writeWhole(path, c.bytes);
    const auto [report, thrown] = openOutcome(path);
    EXPECT_EQ(report, c.report) << c.name;
    EXPECT_EQ(thrown, c.thrown) << c.name;
  }
}

TEST(QtMetaReader, MoovSizeLimit) {
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("big.mov");
  // The limit counts the whole atom with its header: 0xA00000 - 8 body bytes make exactly 10485760
  // and still open, while one byte more is refused.
  QtTests::writeWhole(path, moovAtom(0xA00000 - 8));
  EXPECT_EQ(openOutcome(path).second, "");
  QtTests::writeWhole(path, moovAtom(0xA00000 - 7) + std::string(16, '\0'));
  EXPECT_EQ(openOutcome(path), std::make_pair(std::string("4 Unexpectedly large moov atom.\n"),
                                              std::string("unexpectedly large moov atom")));
}

TEST(QtMetaReader, MissingFileThrowsBeforeAnyReport) {
  // Nothing reaches the owner here, so the exception text is the only place where a caller finds
  // the reason and the path.
  const auto [report, thrown] = openOutcome("/nonexistent/A001.mov");
  EXPECT_EQ(report, "");
  EXPECT_EQ(thrown, "Cannot open file /nonexistent/A001.mov for reading");
}

TEST(QtMetaReader, LensKeySetsFollowTheMetadataVersion) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "2"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  const auto& current = KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default);
  const auto& older = KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Older);
  // Checked before any version is set, so this is the set a new reader starts with.
  EXPECT_EQ(reader.getLensKeys()[0], "com.kova.camera.LdsEncFocusMin");
  struct Step {
    int version;
    const QuicktimeUtil::LensKeys& expected;
  };
  // The order of the steps matters, because version 2 keeps the set already in use: it answers
  // older after version 1 but current after version 5. Sorting the steps or dropping one would
  // lose that check.
  for (const Step& step : {Step{1, older}, Step{2, older}, Step{5, current}, Step{2, current}, Step{0, current},
                           Step{1, older}, Step{3, current}})
  {
    reader.setMetadataVersion(step.version);
    EXPECT_EQ(reader.getLensKeys(), step.expected) << step.version;
  }
  // The name is case-sensitive. "sup" leaves the current set that version 3 chose, and only "SUP"
  // switches to the older one.
  reader.setLensEncoderKeySet("sup");
  EXPECT_EQ(reader.getLensKeys(), current);
  reader.setLensEncoderKeySet("SUP");
  EXPECT_EQ(reader.getLensKeys(), older);
}

TEST(QtMetaReader, CameraModelTests) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "1"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  // No camera model has been read into the key map yet, and a missing key must answer false just
  // as an empty one does.
  EXPECT_FALSE(reader.isKorinOrVestaTiko());
  EXPECT_FALSE(reader.isRecentCameraModel());
  struct Case {
    const char* model;
    bool korinOrTiko, tiko, zqj, recent;
  };
  // Blanks around the model and its letter case do not count, but the rest must match as a whole:
  // "KOVA VESTA TIKO JZ" is recent and yet no longer a Tiko.
  for (const Case& c : {Case{"KOVA KORIN", true, false, false, true},
                        Case{"  kova vesta tiko\t", true, true, false, true},
                        Case{"KOVA VESTA TIKO JZ", false, false, false, true},
                        Case{"KOVA VESTA ZQJ", false, false, true, true},
                        Case{"KOVA VESTA JZ", false, false, false, true},
                        Case{"KOVA VESTA", false, false, false, false},
                        Case{"", false, false, false, false}}) {
    // The model is changed behind the reader's back, so the answers must come from the map at each
    // call; a result cached from the first query would fail the later rows.
    reader.getKeyMap()["com.kova.camera.CameraModel"] = c.model;
    EXPECT_EQ(reader.isKorinOrVestaTiko(), c.korinOrTiko) << c.model;
    EXPECT_EQ(reader.isVestaTiko(), c.tiko) << c.model;
    EXPECT_EQ(reader.isZqjModel(), c.zqj) << c.model;
    EXPECT_EQ(reader.isRecentCameraModel(), c.recent) << c.model;
  }
  // The last row left the model empty, and an empty pattern matches it.
  EXPECT_TRUE(reader.cameraModelMatches("", true));
}

TEST(QtMetaReader, CameraFamilyFromModel) {
  // The family is the first word, trimmed and in capitals, with JZ joined on when it is the very
  // next word. Two blanks between them break the pair, so "VESTA  JZ" gives only VESTA.
  for (const auto& [model, family] : std::vector<std::pair<std::string, std::string>>{
           {"VESTA JZ", "VESTAJZ"},
           {"KOVA KORIN", "KOVA"},
           {"", ""},
           {" vesta tiko ", "VESTA"},
           {"VESTA  JZ", "VESTA"},
           {"VESTA JZ X", "VESTAJZ"}})
    EXPECT_EQ(cameraFamilyFromModel(model), family) << model;
}

// The structure answers of a camera movie against what ffprobe and exiftool
// read from the same file.
TEST(QtMetaReader, StructureMatchesIndependentReaders) {
  TestSupport::TemporaryFolder folder;
  // Width and height differ so that swapped dimensions would show.
  const std::string path =
      QtTests::makeCameraMovie(folder.file("a.mov"), {"--frames", "5", "--width", "96", "--height", "64"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  EXPECT_EQ(std::to_string(reader.getFrameCount()),
            run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=nb_frames", "-of",
                 "default=nw=1:nk=1", path}));
  // The interval %+#1 makes ffprobe stop after one packet, so the output is a single position that
  // can be compared as text.
  EXPECT_EQ(std::to_string(reader.findFirstFrameOffset()),
            run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-read_intervals", "%+#1", "-show_entries",
                 "packet=pos", "-of", "default=nw=1:nk=1", path}));
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(reader.getImageDimensions(width, height));
  EXPECT_EQ(std::to_string(width), run({"exiftool", "-s3", "-ImageWidth", path}));
  EXPECT_EQ(std::to_string(height), run({"exiftool", "-s3", "-ImageHeight", path}));
  std::pair<std::string, std::string> codec;
  ASSERT_TRUE(reader.getCompressorName(codec));
  EXPECT_EQ(codec.first, run({"exiftool", "-s3", "-CompressorID", path}));
  EXPECT_EQ(codec.second, run({"exiftool", "-s3", "-CompressorName", path}));
  EXPECT_EQ(reader.getFileSize(), static_cast<int64_t>(QtTests::readWhole(path).size()));
}

// Parser messages reach the owner only in verbose mode, once per message
// however many queries were made before.
TEST(QtMetaReader, VerboseForwardsParserMessagesOnce) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "3"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  QuicktimeUtil::FrameIndex index;
  ASSERT_TRUE(reader.buildFrameIndex(index));
  // The index was built with verbose off, so whatever the parser had to say must not have reached
  // the owner.
  EXPECT_TRUE(owner.messages.empty());
  reader.verbose = true;
  ASSERT_TRUE(reader.buildFrameIndex(index));
  // The count from one verbose build is the yardstick, since the number of parser messages is not
  // fixed here.
  const size_t once = owner.messages.size();
  EXPECT_GT(once, 0u);
  owner.messages.clear();
  // An extra query before the rebuild: if it left messages waiting or forwarded its own, the total
  // below would exceed one build's worth.
  reader.getFrameCount();
  ASSERT_TRUE(reader.buildFrameIndex(index));
  EXPECT_EQ(owner.messages.size(), once);
  // The same index was passed to three builds. Three entries and not nine show that each build
  // replaces the old contents.
  EXPECT_EQ(index.size(), 3u);
}

}  // namespace QtMetaReaderTests
