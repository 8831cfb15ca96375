/*
 * Checks how MoovParser answers queries about atoms held in memory. Movies written to a temporary
 * folder are parsed and compared with what ffprobe reports of the same file, while small moovs
 * nested from atom() and be32() carry chosen table values or damage whose outcome can be worked
 * out by hand. A parser takes the bytes and the size of the whole file, which bounds the frames
 * that tables merely claim. Queries return false on failure, and a Messages object must be
 * connected before a query to catch its texts. Frames count from 1 in getFrameOffsets' map but
 * from 0 in readVideoTrack's vectors and reasons.
 */
#include "QtTestSupport.h"

#include "clips/qtmeta/MoovParser.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace QtMoovParserTests {

namespace {

using QtTests::atom;
using QtTests::be32;
using QtTests::makeCameraMovie;
using QtTests::moovOf;
using QtTests::readWhole;
using TestSupport::TemporaryFolder;

// The exit status is not looked at: a failed ffprobe run shows up as output that is empty or cut
// short, which the comparison in the calling test then rejects. The "error" log level keeps
// ffprobe's banner out of the way.
std::string probe(const std::vector<std::string>& arguments) {
  std::string out;
  std::vector<std::string> all{"ffprobe", "-v", "error"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  TestSupport::runProgram(all, &out);
  return out;
}

// Asks for a single value per packet, so each line of the CSV is one bare number and needs no
// splitting. A packet without a known position would print text that is no number, and std::stoull
// would throw.
std::vector<uint64_t> packetPositions(const std::string& path) {
  std::istringstream lines(probe({"-select_streams", "v:0", "-show_entries", "packet=pos", "-of", "csv=p=0", path}));
  std::vector<uint64_t> positions;
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty()) positions.push_back(std::stoull(line));
  return positions;
}

// The slot captures this, so the object must stay at its address and alive for as long as the
// parser may emit. The tests declare it after the parser and call no query once it is gone.
struct Messages {
  explicit Messages(MoovParser& parser) {
    parser.messageSignal.connect([this](unsigned level, const std::string& text) {
      // The level goes in front of the text, so a test can demand the level too by searching for
      // "1:..." or "4:...", or leave it out and match the text alone.
      texts.push_back(std::to_string(level) + ":" + text);
    });
  }
  bool saw(const std::string& part) const {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> texts;
};

// Runs the whole set of queries over one movie, on a single parser, so it also shows that an
// earlier query does not spoil a later one. ffprobe is the reference where it reports the value;
// the rest is checked against constants.
TEST(QtMoovParser, CameraMovieQueriesAgreeWithFfprobe) {
  TemporaryFolder folder;
  const std::string path = makeCameraMovie(folder.file("a.mov"), {"--sound", "--frames", "3", "--rate", "30000/1001",
                                                                   "--drop", "--timecodes", "107890,0,0"});
  const std::string bytes = readWhole(path);
  MoovParser parser(moovOf(bytes), bytes.size());
  Messages messages(parser);
  uint64_t frames = 0;
  ASSERT_TRUE(parser.getVideoFrameCount(frames));
  // ffprobe ends its line with a newline, so one is added to the parser's count instead of
  // trimming the other side.
  EXPECT_EQ(std::to_string(frames) + "\n",
            probe({"-select_streams", "v:0", "-show_entries", "stream=nb_frames", "-of", "csv=p=0", path}));
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(parser.getVideoDimensions(width, height));
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 48u);
  VideoCodecInfo codec;
  ASSERT_TRUE(parser.getVideoCodecInfo(codec));
  EXPECT_EQ(codec, VideoCodecInfo("apch", "Apple ProRes 422 (HQ)"));
  // Neither expected value is 9, so a byte that readFieldInfo left untouched would fail the checks
  // below.
  unsigned char fields[2] = {9, 9};
  ASSERT_TRUE(parser.readFieldInfo(fields));
  EXPECT_EQ(fields[0], 1);
  EXPECT_EQ(fields[1], 0);
  uint32_t offset = 0;
  bool drop = false;
  ASSERT_TRUE(parser.findTimecodeSample(offset, drop));
  EXPECT_TRUE(drop);
  EXPECT_EQ(offset, 48u);  // ftyp (32) and the 16-byte mdat header
  EXPECT_TRUE(messages.saw("1:Timecode offset (mdat) at 48\n"));

  FrameOffsetMap offsets;
  ASSERT_TRUE(parser.getFrameOffsets(offsets));
  const std::vector<uint64_t> positions = packetPositions(path);
  ASSERT_EQ(offsets.size(), positions.size());
  // The map is keyed by frame number from 1 while the positions are a vector from 0: frame 1 must
  // equal positions[0]. The size check above has to come first, since it rules out extra entries
  // that this loop would not visit.
  for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(offsets.at(static_cast<uint32_t>(i + 1)), positions[i]);
  EXPECT_TRUE(messages.saw("\tUsing 64-bit file offsets"));

  StaticKeyMap keys;
  ASSERT_TRUE(parser.readStaticKeys(keys));
  const std::string tags = probe({"-show_entries", "format_tags", "-of", "default=nw=1", path});
  for (const char* name : {"ReelName", "CameraModel", "ShutterAngle", "SensorFps"}) {
    // The key is looked up with [], which gives an empty value if the parser missed it; the text
    // searched for then ends right after the equals sign and does not match a tag that has a
    // value.
    const std::string key = std::string("com.kova.camera.") + name;
    EXPECT_NE(tags.find("TAG:" + key + "=" + keys[key] + "\n"), std::string::npos) << key;
  }
  // The two integers pin the signedness: one must come out negative, and the other is the largest
  // unsigned 32-bit value, which would read as -1 if it were taken as signed.
  EXPECT_EQ(keys["com.kova.camera.ShutterAngle"], "-172");
  EXPECT_EQ(keys["com.kova.camera.SensorFps"], "4294967295");
  EXPECT_EQ(keys["com.kova.camera.ProjectFps"], "23.976");
  // A float key is stored twice, as text under its own name and as its raw bytes under the name
  // with _RAW. Read as a big-endian single-precision number, 41 BF CE D9 is 23.976, the text
  // expected above.
  EXPECT_EQ(keys["com.kova.camera.ProjectFps_RAW"], std::string("\x41\xBF\xCE\xD9", 4));
  EXPECT_EQ(keys["com.kova.camera.Blob"], std::string("\x01\x02\x03", 3));
  EXPECT_TRUE(messages.saw("com.kova.camera.Blob, type reserved (0), contains 3 bytes"));
}

// Repeats the offset comparison on a movie from another writer, with sound and timecode tracks
// beside the video, so the parser has to pick the video track's tables out of several. The frame
// count is fixed at 7 by the command, which gives a check that does not depend on ffprobe.
TEST(QtMoovParser, FfmpegMovieOffsetsAndCountMatchFfprobe) {
  TemporaryFolder folder;
  const std::string path = folder.file("f.mov");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25",
                                     "-f", "lavfi", "-i", "sine=r=48000", "-frames:v", "7", "-c:v", "prores_ks",
                                     "-c:a", "pcm_s16le", "-timecode", "01:00:00:00", "-shortest", path}),
            0);
  const std::string bytes = readWhole(path);
  MoovParser parser(moovOf(bytes), bytes.size());
  uint64_t frames = 0;
  ASSERT_TRUE(parser.getVideoFrameCount(frames));
  EXPECT_EQ(frames, 7u);
  FrameOffsetMap offsets;
  ASSERT_TRUE(parser.getFrameOffsets(offsets));
  const std::vector<uint64_t> positions = packetPositions(path);
  ASSERT_EQ(offsets.size(), positions.size());
  for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(offsets.at(static_cast<uint32_t>(i + 1)), positions[i]);
  StaticKeyMap keys;
  EXPECT_TRUE(parser.readStaticKeys(keys));
  EXPECT_TRUE(keys.empty());  // ffmpeg's keys live in udta/meta
}

// The size of the file around a made-up moov: room for every frame its
// tables place.
constexpr uint64_t kFileSize = uint64_t{1} << 20;

// A moov with one video trak whose stbl holds the given tables after an
// stts of the given sample count.
std::vector<char> videoMoov(const std::string& tables, uint32_t samples = 4) {
  // The handler atom is what makes the trak a video track: 'vide' stands after the version word
  // and 'mhlr'. The zero bytes fill the rest of its fixed fields.
  const std::string hdlr = atom("hdlr", be32(0) + "mhlr" + "vide" + std::string(12, '\0'));
  // The single stts entry gives the sample count and a duration of 1 each. This count is the
  // number of frames the track claims, and tests set it apart from the count in stsz to make the
  // two disagree.
  const std::string trak = atom(
      "trak", atom("mdia", hdlr + atom("minf", atom("stbl", atom("stts", be32(0) + be32(1) + be32(samples) + be32(1)) +
                                                                 tables))));
  const std::string moov = atom("moov", trak);
  return std::vector<char>(moov.begin(), moov.end());
}

// Offsets are worked out by walking the chunks and adding up sample sizes inside each. With two
// samples per chunk and chunks at 1000 and 5000, the sizes 100, 200, 300, 400 give 1000, 1000 +
// 100, 5000 and 5000 + 300: the sum starts afresh at a chunk, but the size index runs on.
TEST(QtMoovParser, FrameOffsetTables) {
  const std::string co = atom("stco", be32(0) + be32(2) + be32(1000) + be32(5000));
  // One run starting at chunk 1 with 2 samples per chunk and description 1. A run holds until the
  // next one begins, so this one covers both chunks.
  const std::string run = atom("stsc", be32(0) + be32(1) + be32(1) + be32(2) + be32(1));
  struct Case {
    std::string name;
    std::string stsz;
    std::vector<uint64_t> expected;
  } cases[] = {
      {"constant", atom("stsz", be32(0) + be32(100) + be32(4)), {1000, 1100, 5000, 5100}},
      {"table", atom("stsz", be32(0) + be32(0) + be32(4) + be32(100) + be32(200) + be32(300) + be32(400)),
       {1000, 1100, 5000, 5300}},
  };
  for (const Case& c : cases) {
    // The stsd has no entries, so this also shows that offsets can be had without a usable sample
    // description.
    MoovParser parser(videoMoov(atom("stsd", be32(0) + be32(0)) + run + c.stsz + co), kFileSize);
    FrameOffsetMap offsets;
    ASSERT_TRUE(parser.getFrameOffsets(offsets)) << c.name;
    std::vector<uint64_t> got;
    // The map is walked in key order, so the offsets land in frame order and can be compared as a
    // plain list.
    for (const auto& [frame, offset] : offsets) got.push_back(offset);
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // Billions of samples per chunk claimed: the expansion stops at the four samples.
  MoovParser huge(videoMoov(atom("stsc", be32(0) + be32(1) + be32(1) + be32(0xFFFFFFFF) + be32(1)) +
                            atom("stsz", be32(0) + be32(100) + be32(4)) + co),
                  kFileSize);
  FrameOffsetMap offsets;
  ASSERT_TRUE(huge.getFrameOffsets(offsets));
  EXPECT_EQ(offsets.size(), 4u);
  // Non-zero flags in stsz: text 1 is out, the call fails, nothing added.
  MoovParser flags(videoMoov(run + atom("stsz", be32(1) + be32(100) + be32(4)) + co), kFileSize);
  Messages messages(flags);
  EXPECT_FALSE(flags.getFrameOffsets(offsets));
  // The stco count is reported although the call fails and although stco lies behind the refused
  // stsz in the bytes.
  EXPECT_TRUE(messages.saw("Chunk offset atom entries: 2"));
  // The map still holds the four entries of the huge case, so a failing call does not clear what
  // the caller passed in either.
  EXPECT_EQ(offsets.size(), 4u);
}

// An stsd of one ProRes entry of 64 x 48 pixels.
std::string proResDescription() {
  // The picture size is a pair of 16-bit numbers after 24 bytes of the entry: 0x0040 is 64 and
  // 0x0030 is 48. The entry ends right there, without the compressor name and depth that a full
  // one has, and is still accepted.
  return atom("stsd", be32(0) + be32(1) + atom("apch", std::string(24, '\0') + be32(0x400030)));
}

// What a player needs of the video track: the sample description's codec
// and picture size, and every frame's size and offset; a frame the tables
// cannot place refuses the track with the reason, and a constant size's
// claim of billions of frames is refused after placing no more than a
// million of them.
TEST(QtMoovParser, VideoTrackForPlayback) {
  const std::string stsd = proResDescription();
  const std::string co = atom("stco", be32(0) + be32(2) + be32(1000) + be32(5000));
  const std::string run = atom("stsc", be32(0) + be32(1) + be32(1) + be32(2) + be32(1));
  const std::string sizes = atom("stsz", be32(0) + be32(0) + be32(4) + be32(100) + be32(200) + be32(300) + be32(400));
  MoovParser parser(videoMoov(stsd + run + sizes + co), kFileSize);
  QtVideoTrack track;
  std::string reason;
  ASSERT_TRUE(parser.readVideoTrack(track, reason)) << reason;
  EXPECT_EQ(track.codec, "apch");
  EXPECT_EQ(track.width, 64u);
  EXPECT_EQ(track.height, 48u);
  EXPECT_EQ(track.frameOffsets, (std::vector<uint64_t>{1000, 1100, 5000, 5300}));
  EXPECT_EQ(track.frameSizes, (std::vector<uint32_t>{100, 200, 300, 400}));

  // A single chunk claims 4294967295 samples, so the chunk table puts no useful limit on the
  // frames.
  const std::string endless = atom("stsc", be32(0) + be32(1) + be32(1) + be32(0xFFFFFFFF) + be32(1));
  // In "more frames than sizes" stts claims 5 frames and stsz lists 4, so the first frame without
  // a place is number 4 counted from 0. In the endless case the frames are 8 bytes each, of which
  // a file of 1048576 bytes can hold at most 131072, far below the number claimed.
  struct Case {
    std::string name;
    std::vector<char> moov;
    std::string reason;
  } cases[] = {
      {"no stsd", videoMoov(run + sizes + co), "the video track's sample description is missing or damaged"},
      {"no stsz", videoMoov(stsd + run + co), "the video track's sample tables are missing or damaged"},
      {"more frames than sizes", videoMoov(stsd + run + sizes + co, 5),
       "frame 4 of 5 has no place in the video track's sample tables"},
      {"constant size, endless count", videoMoov(stsd + endless + atom("stsz", be32(0) + be32(8) + be32(0)) + co,
                                                 0xFFFFFFFF),
       "the video track claims 4294967295 frames, more than any movie holds"},
      {"no video track", std::vector<char>{0, 0, 0, 8, 'm', 'o', 'o', 'v'}, "the movie has no video track"},
  };
  for (const Case& c : cases) {
    MoovParser damaged(c.moov, kFileSize);
    // One track and one reason serve all the cases, so a call that failed without setting its own
    // reason would be caught by the text left from the case before.
    EXPECT_FALSE(damaged.readVideoTrack(track, reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
}

// A constant sample size claims frames that no table of the moov lists, so
// only the file's bytes bound them: whichever query expands the tables places
// no more frames than the file holds, and the frames past them have no place.
TEST(QtMoovParser, ConstantSizeFramesBoundByTheFile) {
  // The only chunk starts at offset 0, which puts frame n, counted from 0, at n times the sample
  // size and makes the expected last offset a simple product.
  const std::string tables = proResDescription() +
                             atom("stsc", be32(0) + be32(1) + be32(1) + be32(0xFFFFFFFF) + be32(1)) +
                             atom("stco", be32(0) + be32(1) + be32(0));
  // The number placed is the file size divided by the sample size, capped by the claim: 50000 /
  // 100 gives 500 of the 1000 claimed, while 100000 / 100 gives exactly 1000 and leaves nothing to
  // refuse. An empty reason marks the case that must succeed.
  struct Case {
    std::string name;
    uint32_t sampleSize;
    uint32_t claimed;
    uint64_t fileSize;
    size_t placed;
    std::string reason;
  } cases[] = {
      {"billions of one-byte frames", 1, 0xFFFFFFFF, 5000, 5000,
       "the video track claims 4294967295 frames, more than any movie holds"},
      {"more frames than the file holds", 100, 1000, 50000, 500,
       "frame 500 of 1000 has no place in the video track's sample tables"},
      {"the frames the file holds", 100, 1000, 100000, 1000, ""},
  };
  for (const Case& c : cases) {
    MoovParser parser(videoMoov(tables + atom("stsz", be32(0) + be32(c.sampleSize) + be32(0)), c.claimed), c.fileSize);
    Messages messages(parser);  // each placed frame is listed too
    FrameOffsetMap offsets;
    ASSERT_TRUE(parser.getFrameOffsets(offsets)) << c.name;
    ASSERT_EQ(offsets.size(), c.placed) << c.name;
    // The last frame must start one sample before the end of the placed range: (500 - 1) * 100 is
    // 49900, so that frame ends at byte 50000, exactly where the file does.
    EXPECT_EQ(offsets.rbegin()->second, (c.placed - 1) * c.sampleSize) << c.name;
    QtVideoTrack track;
    std::string reason;
    // The two queries differ in strictness on the same tables: getFrameOffsets succeeds with the
    // frames that fit, whereas readVideoTrack refuses the track as soon as one claimed frame has
    // no place.
    EXPECT_EQ(parser.readVideoTrack(track, reason), c.reason.empty()) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
}

// The colr atom among the atoms that extend the video sample description
// gives the movie's colour matrix, of QuickTime's type (nclc) or the ISO one
// (nclx); a description without one, with an ICC profile, or with atoms that
// run past it names none.
TEST(QtMoovParser, VideoTrackColourMatrix) {
  // The matrix is the third 16-bit field, after primaries and transfer function. Those two stay at
  // 1, so an expected 9 or 2 can only have come from the matrix field. The nclx form carries one
  // more byte at its end.
  const auto colr = [](const std::string& type, char matrix) {
    return atom("colr", type + be32(0x00010001) + std::string{'\0', matrix} + (type == "nclx" ? "\x01" : ""));
  };
  const std::string fiel = atom("fiel", std::string{'\x01', '\0'});
  const std::string tables = atom("stsc", be32(0) + be32(1) + be32(1) + be32(4) + be32(1)) +
                             atom("stsz", be32(0) + be32(100) + be32(4)) + atom("stco", be32(0) + be32(1) + be32(1000));
  // A matrix of 0 stands for "none named", whereas the unspecified value 2 is passed on as it is.
  // In the running-past case a valid colr follows a fiel that claims 1000 bytes, and it must not
  // be found, because the walk cannot step over the damaged atom. The cut colr has only 8 bytes
  // after its header and ends where the matrix would begin.
  struct Case {
    const char* name;
    std::string extensions;
    int32_t matrix;
  } cases[] = {
      {"nclc BT.709", colr("nclc", 1), 1},
      {"nclx BT.2020 after fiel", fiel + colr("nclx", 9), 9},
      {"nclc unspecified", colr("nclc", 2), 2},
      {"ICC profile", atom("colr", "prof" + std::string(16, '\0')), 0},
      {"no colr", fiel, 0},
      {"fiel running past the description", be32(1000) + "fiel" + colr("nclc", 1), 0},
      {"colr cut before its matrix", atom("colr", "nclc" + be32(0x00010001)), 0},
  };
  for (const Case& c : cases) {
    // The visual entry's own 78 bytes after its format, then the extensions.
    const std::string entry = atom("apch", std::string(24, '\0') + be32(0x400030) + std::string(50, '\0') + c.extensions);
    MoovParser parser(videoMoov(atom("stsd", be32(0) + be32(1) + entry) + tables), kFileSize);
    QtVideoTrack track;
    std::string reason;
    // Damaged extensions cost only the matrix: the track itself must still be read.
    ASSERT_TRUE(parser.readVideoTrack(track, reason)) << c.name << ": " << reason;
    EXPECT_EQ(track.width, 64u) << c.name;
    EXPECT_EQ(track.matrixCoefficients, c.matrix) << c.name;
  }
}

// Builds a moov whose meta atom sits directly below it. The key count is passed apart from the
// entries so that a test can announce more keys than it supplies.
std::vector<char> keysMoov(const std::string& keyEntries, uint32_t count, const std::string& items) {
  const std::string meta = atom("meta", atom("hdlr", be32(0) + be32(0) + "mdta" + std::string(8, '\0')) +
                                            atom("keys", be32(0) + be32(count) + keyEntries) + atom("ilst", items));
  const std::string moov = atom("moov", meta);
  return std::vector<char>(moov.begin(), moov.end());
}

// An ilst item uses the key's position, counted from 1, where other atoms have their type. The
// inner data atom needs 16 bytes before the value (size, "data", value type, locale), and the item
// adds 8 for its own header: a 4-byte value gives 20 and 28.
std::string item(uint32_t index, uint32_t type, const std::string& value) {
  return be32(static_cast<uint32_t>(8 + 16 + value.size())) + be32(index) + be32(static_cast<uint32_t>(16 + value.size())) +
         "data" + be32(type) + be32(0) + value;
}

TEST(QtMoovParser, StaticKeyDamage) {
  // The same name twice, so that two items compete for one entry in the result.
  const std::string twoKeys = atom("mdta", "k.one") + atom("mdta", "k.one");
  {
    // Type 22 is an unsigned integer and type 1 is UTF-8 text, so the winner can be told from the
    // form of the value as well.
    MoovParser parser(keysMoov(twoKeys, 2, item(1, 22, be32(0xFFFFFFFF)) + item(2, 1, "second")), kFileSize);
    StaticKeyMap keys;
    ASSERT_TRUE(parser.readStaticKeys(keys));
    EXPECT_EQ(keys["k.one"], "4294967295");  // the lower index wins
  }
  {
    // The top byte of the type is not zero, which puts it outside the well-known types. The call
    // still succeeds, and a fixed text takes the place of the value.
    MoovParser parser(keysMoov(twoKeys, 2, item(1, 0x01000001, "x")), kFileSize);
    StaticKeyMap keys;
    ASSERT_TRUE(parser.readStaticKeys(keys));
    EXPECT_EQ(keys["k.one"], "Well-known type is not registered!");
  }
  // Both lists announce two keys. The first entry claims 4 bytes, less than its own 8-byte header.
  // In the second list a proper 20-byte key is followed by one that claims 24 bytes when only 8
  // are left; that case alone reports a broken moov, at level 4.
  struct Case {
    std::string name;
    std::string entries;
    bool brokenMessage;
  } cases[] = {
      {"key size below 8", be32(4) + "mdta", false},
      {"key past the atom", be32(20) + "mdta" + std::string(12, 'a') + be32(24) + "mdta", true},
  };
  for (const Case& c : cases) {
    MoovParser parser(keysMoov(c.entries, 2, ""), kFileSize);
    Messages messages(parser);
    StaticKeyMap keys;
    EXPECT_FALSE(parser.readStaticKeys(keys)) << c.name;
    EXPECT_EQ(messages.saw("4:Broken moov atom (vandrel file corruption case).\n"), c.brokenMessage) << c.name;
  }
  // A short integer value ends the walk instead of reading past the item.
  MoovParser shortValue(keysMoov(atom("mdta", "k"), 1, item(1, 21, "ab")), kFileSize);
  StaticKeyMap keys;
  EXPECT_FALSE(shortValue.readStaticKeys(keys));
}

// Reads headers at chosen offsets in bytes that hold no moov at all. The first atom fills bytes 0
// to 31, the second has just a header at 32, and the data ends at 40.
TEST(QtMoovParser, AtomHeaders) {
  // A size field of 1 says that a 64-bit size follows the type, which makes the header 8 + 8 = 16
  // bytes. The high word of that size is 1, and the size expected below is the low word, 32.
  const std::string bytes = be32(1) + "free" + be32(1) + be32(32) + std::string(16, '\0') + be32(0) + "zero";
  MoovParser parser(std::vector<char>(bytes.begin(), bytes.end()), bytes.size());
  MoovAtomInfo info{};
  ASSERT_TRUE(parser.readAtomHeader(0, info));
  EXPECT_EQ(info.size, 32u);
  EXPECT_EQ(info.headerSize, 16u);
  EXPECT_FALSE(parser.readAtomHeader(32, info));  // size 0
  // Four bytes remain at 36, fewer than a plain header needs.
  EXPECT_FALSE(parser.readAtomHeader(36, info));  // past the bytes
  uint64_t frames = 0;
  EXPECT_FALSE(parser.getVideoFrameCount(frames));
}

}  // namespace

}  // namespace QtMoovParserTests
