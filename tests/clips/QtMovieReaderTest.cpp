/*
 * Checks that NuqQtPlaybackMovie opens a movie from disk, describes it and finds its frames, with
 * ffprobe's packets as the reference for positions and sizes. load() comes first and returns 0 on
 * success; after a failure the object gives an error code and a reason, and the log has a message.
 * The damaged inputs are made by editing or cutting the bytes of one good movie, so a case differs
 * from a readable file in one known respect. Frames are numbered from 0 throughout.
 */
#include "QtTestSupport.h"

#include "clips/quicktime/NuqQtPlaybackMovie.h"
#include "clips/quicktime/NuqTimecodeText.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace QtMovieReaderTests {

namespace {

using Nuq::NuqQtPlaybackMovie;
using QtTests::be32;
using QtTests::makeCameraMovie;
using QtTests::QtLogLines;
using QtTests::readWhole;
using QtTests::writeWhole;
using TestSupport::TemporaryFolder;

// The fields are filled by position in probePackets, so their order matters: pos first, although
// ffprobe prints the size first.
struct Packet {
  uint64_t pos;
  uint32_t size;
};

// ffprobe's video packets: position and size.
std::vector<Packet> probePackets(const std::string& path) {
  std::string out;
  TestSupport::runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pos,size",
                           "-of", "csv=p=0", path},
                          &out);
  std::vector<Packet> packets;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto comma = line.find(',');
    // Blank lines and others without a comma hold no packet and are passed over.
    if (comma == std::string::npos) continue;
    // ffprobe lists size before pos.
    packets.push_back({std::stoull(line.substr(comma + 1)), static_cast<uint32_t>(std::stoul(line.substr(0, comma)))});
  }
  return packets;
}

// Compares the description of a 25 fps movie with constants, then each frame's place, size and
// bytes with ffprobe and the file itself.
TEST(QtMovieReader, CameraMovieWithSoundAgreesWithFfprobe) {
  TemporaryFolder folder;
  const std::string path = makeCameraMovie(folder.file("a.mov"), {"--sound", "--frames", "5"});
  NuqQtPlaybackMovie movie;
  ASSERT_EQ(movie.load(path), 0u);
  const Nuq::NuqMovieInfo info = movie.getInfo();
  EXPECT_STREQ(info.codec, "apch");
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 48u);
  EXPECT_EQ(info.frameCount, 5u);
  EXPECT_EQ(info.rateCode, 2);
  EXPECT_EQ(info.frameRate1000, 25000);
  EXPECT_EQ(info.soundFlag, 2);
  EXPECT_EQ(info.sourceIn, 900000u);
  // The out point is the frame after the last one: 900000 + 5 frames. The in point is ten hours at
  // 25 fps, as the text below shows.
  EXPECT_EQ(info.sourceOut, 900005u);
  EXPECT_EQ(movie.sourceTimecodeInText(), "10:00:00:00");
  EXPECT_EQ(movie.aux1TimecodeInText(), "00:00:00:01");
  // One stsc run: its size is listed once.
  ASSERT_EQ(movie.getSoundChunkSizes().size(), 1u);
  EXPECT_EQ(movie.getSoundChunkSizes()[0], 11520u);
  // The value equals the chunk size above, so one sound chunk holds the sound of one frame.
  EXPECT_EQ(movie.getAudioBytesPerFrame(), 11520u);

  const std::vector<Packet> packets = probePackets(path);
  ASSERT_EQ(packets.size(), 5u);
  const std::string file = readWhole(path);
  for (uint32_t n = 0; n < 5; ++n) {
    EXPECT_EQ(movie.getFrameOffset(n), packets[n].pos);
    // This must stop the test on a mismatch, because the buffer below is sized by ffprobe's number
    // while readFrame fills it by the movie's own.
    ASSERT_EQ(movie.getFrameSize(n), packets[n].size);
    std::string frame(packets[n].size, '\0');
    ASSERT_EQ(movie.readFrame(n, frame.data()), 0);
    EXPECT_EQ(frame, file.substr(packets[n].pos, packets[n].size));
    // A ProRes frame starts with its 4-byte size, followed by this mark, so the offset leads to
    // the frame itself and not to something before it.
    EXPECT_EQ(frame.substr(4, 4), "icpf");
  }
  QtLogLines log;
  EXPECT_EQ(movie.getFrameSize(5), 0u);
  // Frame 5 is the first one past the end. The null buffer shows that the index is refused before
  // anything is written.
  EXPECT_EQ(movie.readFrame(5, nullptr), -1);
  EXPECT_TRUE(log.saw("Frame index out of bounds 5"));
}

// ffmpeg's movies keep 32-bit chunk offsets (stco) and put the timecode
// track last: with a timecode the movie opens and its frames lie where
// ffprobe finds them; without one it is refused and says so.
TEST(QtMovieReader, FfmpegMoviesWithStcoOffsets) {
  TemporaryFolder folder;
  const std::string timed = folder.file("timed.mov"), plain = folder.file("plain.mov");
  for (const std::string& path : {timed, plain}) {
    std::vector<std::string> command{"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=24",
                                     "-frames:v", "3", "-c:v", "prores_ks", "-y"};
    // The timecode option is the only difference between the two commands, so the refusal of the
    // plain movie can only come from the lack of that track.
    if (path == timed) command.insert(command.end(), {"-timecode", "01:00:00:00"});
    command.push_back(path);
    ASSERT_EQ(TestSupport::runProgram(command), 0);
  }
  const std::string bytes = readWhole(timed);
  // These two checks secure the premise: if ffmpeg wrote 64-bit offsets, the rest would pass
  // without testing the 32-bit table.
  ASSERT_NE(bytes.find("stco"), std::string::npos);
  ASSERT_EQ(bytes.find("co64"), std::string::npos);
  NuqQtPlaybackMovie movie;
  ASSERT_EQ(movie.load(timed), 0u);
  EXPECT_EQ(movie.getInfo().frameCount, 3u);
  EXPECT_EQ(movie.getInfo().width, 64u);
  EXPECT_EQ(movie.getInfo().frameRate1000, 24000);
  EXPECT_EQ(movie.sourceTimecodeInText(), "01:00:00:00");
  const std::vector<Packet> packets = probePackets(timed);
  ASSERT_EQ(packets.size(), 3u);
  for (uint32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(movie.getFrameOffset(n), packets[n].pos);
    EXPECT_EQ(movie.getFrameSize(n), packets[n].size);
  }
  QtLogLines log;
  NuqQtPlaybackMovie untimed;
  EXPECT_NE(untimed.load(plain), 0u);
  EXPECT_EQ(untimed.getFailureReason(), "the movie has no timecode track");
}

// The rate is reported both as a code and in thousandths of a frame per second, with the fraction
// cut: 24000/1001 is 23.97602 and becomes 23976. The movies are made without sound, so the sound
// flag must be 0.
TEST(QtMovieReader, RatesOfTheTimecodeTrack) {
  TemporaryFolder folder;
  struct Case {
    const char* rate;
    int32_t code;
    int32_t frameRate1000;
  } cases[] = {{"24000/1001", 0, 23976}, {"30000/1001", 3, 29970}, {"60000/1001", 7, 59940}, {"60/1", 8, 60000}};
  for (const Case& c : cases) {
    const std::string path = makeCameraMovie(folder.file("r.mov"), {"--rate", c.rate, "--frames", "2"});
    NuqQtPlaybackMovie movie;
    ASSERT_EQ(movie.load(path), 0u) << c.rate;
    EXPECT_EQ(movie.getInfo().rateCode, c.code) << c.rate;
    EXPECT_EQ(movie.getInfo().frameRate1000, c.frameRate1000) << c.rate;
    EXPECT_EQ(movie.getInfo().soundFlag, 0);
  }
}

// Code 3 is 29.97 fps, but the text counts 30 frames to the second: 107892 / 30 is 3596 seconds
// and 12 frames, hence 00:59:56:12. Drop-frame counting would show exactly one hour for the same
// number. An unknown code is logged and the number is taken as whole seconds, so 61 becomes one
// minute and one second.
TEST(QtMovieReader, TimecodeTextNeverDrops) {
  EXPECT_EQ(Nuq::timecodeText(86400, 1), "01:00:00:00");
  EXPECT_EQ(Nuq::timecodeText(107892, 3), "00:59:56:12");
  QtLogLines log;
  EXPECT_EQ(Nuq::timecodeText(61, 12), "00:01:01:00");
  EXPECT_TRUE(log.saw("invalid fps 12"));
}

// Replaces the first occurrence of from (which must exist) by to.
std::string patched(std::string bytes, const std::string& from, const std::string& to) {
  // The replacements used here are as long as what they replace, which keeps the atom sizes and
  // chunk offsets valid, so only the intended field is wrong. If the text is not found, the test
  // is marked as failed and the bytes come back unchanged.
  const size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

// Each case expects an error code and a message in the log. 0x69736f6d in the first is simply
// "isom" in ASCII, the brand put in. The size 10485761 is one byte over 10 MiB. The track cases
// change the handler type together with the "mhlr" before it, so the same letters elsewhere in the
// file are not hit.
TEST(QtMovieReader, DamagedMoviesAreRefusedWithTheirMessage) {
  TemporaryFolder folder;
  const std::string good = readWhole(makeCameraMovie(folder.file("g.mov"), {"--frames", "2"}));
  // The size word stands before the type, so the atom starts 4 bytes ahead of its name.
  const size_t moovAt = good.find("moov") - 4;
  struct Case {
    std::string name;
    std::string bytes;
    int32_t code;
    std::string message;
  } cases[] = {
      {"brand", patched(good, "ftypqt  ", "ftypisom"), 1, "ftyp qt not found (0x69736f6d)"},
      {"no ftyp", patched(good, "ftyp", "free"), 1, "ftyp not found"},
      {"moov too big", good.substr(0, moovAt) + be32(10485761) + "moov" + std::string(16, '\0'), 6,
       "(unexpectedly large moov atom)"},
      {"no timecode track", patched(good, "mhlrtmcd", "mhlrtext"), 6, "the movie has no timecode track"},
      {"no video track", patched(good, "mhlrvide", "mhlrtext"), 6, "the movie has no video track"},
      {"no moov", good.substr(0, moovAt), 6, "(failed to retrieve moov atom)"},
      {"empty", "", 5, "No File Size"},
  };
  for (const Case& c : cases) {
    writeWhole(folder.file("bad.mov"), c.bytes);
    // A fresh log for each case keeps a message from an earlier one from satisfying the check.
    QtLogLines log;
    NuqQtPlaybackMovie movie;
    EXPECT_NE(movie.load(folder.file("bad.mov")), 0u) << c.name;
    EXPECT_TRUE(movie.hasError()) << c.name;
    EXPECT_EQ(movie.getErrorCode(), c.code) << c.name;
    EXPECT_TRUE(log.saw(c.message)) << c.name;
  }
  NuqQtPlaybackMovie missing;
  EXPECT_NE(missing.load(folder.file("none.mov")), 0u);
  // A file that cannot be found has its own code, different from the 5 of one that is there but
  // empty.
  EXPECT_EQ(missing.getErrorCode(), 7);
}

// The steps of 41 bytes shift the cut by one within a 4-byte field each time, so the lengths end
// at all alignments, inside headers as well as inside tables. None of these shortened movies may
// load.
TEST(QtMovieReader, EveryCutOfAMovieFailsCleanly) {
  TemporaryFolder folder;
  const std::string good = readWhole(makeCameraMovie(folder.file("g.mov"), {"--frames", "2", "--sound"}));
  for (size_t length = 0; length < good.size(); length += 41) {
    writeWhole(folder.file("cut.mov"), good.substr(0, length));
    NuqQtPlaybackMovie movie;
    EXPECT_NE(movie.load(folder.file("cut.mov")), 0u) << length;
  }
  // A moov ending within 4 KiB of the file's end still opens.
  writeWhole(folder.file("whole.mov"), good);
  NuqQtPlaybackMovie movie;
  // The uncut file must load, which shows that the failures above come from the cuts and not from
  // the movie.
  EXPECT_EQ(movie.load(folder.file("whole.mov")), 0u);
}

}  // namespace

}  // namespace QtMovieReaderTests
