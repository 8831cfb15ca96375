/*
 * Checks the moov writer by putting its output on disk and reading it back, either as big-endian
 * words of single atoms or through ffprobe, ffmpeg, other media tools and NuqQtPlaybackMovie. A
 * complete movie is made in a fixed sequence: header file, frame units with their sizes and chunk
 * offsets, the moov behind the last unit, then the timecodes. Tests of the tables skip the media
 * and write a moov alone into an empty file, so payloadOf can find its atoms by type. The writers
 * of a test share one allocation counter by pointer, which has to outlive them.
 */
#include "QtTestSupport.h"

#include "clips/qtmeta/BigEndian.h"
#include "clips/quicktime/NuqAtom.h"
#include "clips/quicktime/NuqAtomRecord.h"
#include "clips/quicktime/NuqMovieInfo.h"
#include "clips/quicktime/NuqQtMoovAtom.h"
#include "clips/quicktime/NuqQtPlaybackMovie.h"
#include "support/ExternalProgram.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace QtMoovWriterTests {

namespace {

using Nuq::NuqQtMoovAtom;
using QtTests::readWhole;
using TestSupport::runProgram;
using TestSupport::TemporaryFolder;

// Gives a 25 fps movie of 64 x 48 pixels that starts at frame 900000, which is 900000 / 25 = 36000
// seconds or ten hours. Tests change single fields of the returned copy before they construct a
// writer from it.
NuqQtMoovAtom::Settings settingsFor(Nuq::t_atom_mallocs* counter) {
  NuqQtMoovAtom::Settings s;
  s.counter = counter;
  s.rateNumerator = 25;
  s.rateDenominator = 1;
  s.width = 64;
  s.height = 48;
  s.timecodeName = "camera";
  s.timecodeStart = {900000, -1, -1};
  return s;
}

// The payload of the first atom of that type anywhere in the bytes.
std::string payloadOf(const std::string& bytes, const std::string& type) {
  // This is a plain byte search, not a walk through the atoms: the first place where the four
  // letters occur wins. A caller that wants a later track's atom has to cut off the bytes before
  // it.
  const auto at = bytes.find(type);
  if (at == std::string::npos || at < 4) return {};
  const uint32_t size = readBigEndian32(bytes.data() + at - 4);
  // The size in front of the type counts the 8-byte header too, so the payload is 8 shorter. This
  // holds for atoms with an ordinary 32-bit size.
  return bytes.substr(at + 4, size - 8);
}

// Bytes left over after the last whole word are dropped, so a comparison of words does not notice
// them.
std::vector<uint32_t> words(const std::string& payload) {
  std::vector<uint32_t> out;
  for (size_t at = 0; at + 4 <= payload.size(); at += 4) out.push_back(readBigEndian32(payload.data() + at));
  return out;
}

uint64_t fileSize(const std::string& path) {
  struct stat info {};
  // The result of stat is not looked at: info starts out as zeros, so a missing file reads as size
  // 0.
  stat(path.c_str(), &info);
  return static_cast<uint64_t>(info.st_size);
}

std::vector<std::string> proResFrames(const std::string& source) {
  std::string raw;
  // Stream copy into a raw file gives the coded frames back to back, with the container gone and
  // the coded bytes unchanged.
  runProgram({"ffmpeg", "-v", "error", "-i", source, "-c:v", "copy", "-f", "rawvideo", "-"}, &raw);
  std::vector<std::string> frames;
  for (size_t at = 0; at + 8 <= raw.size();) {
    // A ProRes frame begins with its own size, which counts these four bytes as well, so the
    // stream can be split without any index.
    const uint32_t size = readBigEndian32(raw.data() + at);
    frames.push_back(raw.substr(at, size));
    at += size;
  }
  return frames;
}

// Decoded-picture hashes of a movie's video.
std::vector<std::string> pictureHashes(const std::string& path) {
  std::string out;
  runProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-f", "framemd5", "-"}, &out);
  std::vector<std::string> hashes;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The hash is the last field of a framemd5 line. Dropping the fields before it leaves
    // timestamps and durations out, so two movies with different time scales can be compared by
    // their pictures alone.
    hashes.push_back(line.substr(line.rfind(',') + 1));
  }
  return hashes;
}

// The types of the file's top-level atoms, walked by their sizes as any
// movie reader walks them; "?" where a size leads nowhere.
std::vector<std::string> topLevelAtoms(const std::string& bytes) {
  std::vector<std::string> types;
  for (uint64_t at = 0; at + 8 <= bytes.size();) {
    uint64_t size = readBigEndian32(bytes.data() + at);
    // A size of 1 says that the real size is the 64-bit number after the type.
    if (size == 1 && at + 16 <= bytes.size()) size = readBigEndian64(bytes.data() + at + 8);
    types.push_back(bytes.substr(at + 4, 4));
    // Sizes below 8 would not get past the header, and 0 would keep the loop in place for good.
    // The upper check subtracts from the length instead of adding to the position, so a huge
    // 64-bit size cannot wrap round.
    if (size < 8 || size > bytes.size() - at) {
      types.push_back("?");
      break;
    }
    at += size;
  }
  return types;
}

// Writes a camera movie the way a recorder does: header atoms, frames each
// padded to whole 4096-byte units by an 'admd' atom, the moov after them.
// Each frame is offered unpadded first, which the writer refuses.
std::string writeCameraMovie(TemporaryFolder& folder, Nuq::t_atom_mallocs* counter, bool largeOffsets) {
  const std::string source = folder.file("source.mov");
  EXPECT_EQ(runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "5",
                        "-c:v", "prores_ks", "-profile:v", "3", source}),
            0);
  auto settings = settingsFor(counter);
  settings.largeOffsets = largeOffsets;
  NuqQtMoovAtom writer(settings);
  const std::string path = folder.file("written.mov");
  EXPECT_EQ(writer.writeHeaderFile(path), 0);
  const int fd = open(path.c_str(), O_RDWR);
  // The first 4096 bytes are left to the header atoms, and the frame units begin right behind
  // them.
  uint64_t position = 4096;
  for (const std::string& frame : proResFrames(source)) {
    // The padding must hold at least the 8-byte header of its atom. A frame of 5000 bytes gets
    // 3192, which makes 8192; one of 8190 would get only 2, so it takes another unit, 4098, and
    // ends at 12288.
    uint64_t padding = 4096 - frame.size() % 4096;
    if (padding < 8) padding += 4096;
    EXPECT_EQ(writer.addVideoFrame(static_cast<uint32_t>(frame.size())), -1) << frame.size();
    std::string unit = frame + QtTests::atom("admd", std::string(padding - 8, '\0'));
    EXPECT_EQ(pwrite(fd, unit.data(), unit.size(), static_cast<off_t>(position)), static_cast<ssize_t>(unit.size()));
    // Each unit is a chunk of its own, so one offset goes with one accepted frame size.
    writer.addVideoChunkOffset(position);
    EXPECT_EQ(writer.addVideoFrame(static_cast<uint32_t>(unit.size())), 0);
    position += unit.size();
  }
  EXPECT_EQ(writer.writeMoov(fd, position, false), 0);
  EXPECT_EQ(writer.writeTimecodes(fd, 900000, -1, -1), 0);
  close(fd);
  // The length was settled by writeMoov: writing the timecodes afterwards must fill in places that
  // already exist and not extend the file.
  EXPECT_EQ(fileSize(path), position + writer.moovSize());
  return path;
}

TEST(QtMoovWriter, WrittenMovieOpensInOtherToolsAndOurReader) {
  for (const bool largeOffsets : {true, false}) {
    TemporaryFolder folder;
    Nuq::t_atom_mallocs counter;
    const std::string path = writeCameraMovie(folder, &counter, largeOffsets);
    // The frames lie inside mdat, which ends where the moov begins.
    EXPECT_EQ(topLevelAtoms(readWhole(path)), (std::vector<std::string>{"ftyp", "wide", "mdat", "moov"}));
    std::string out;
    // With -count_packets ffprobe reads through the file and counts the packets it finds, so the 5
    // is not merely the count from the movie's own tables.
    ASSERT_EQ(runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                          "stream=nb_read_packets,codec_tag_string:stream_tags=timecode", "-of", "csv=p=0", path},
                         &out),
              0);
    EXPECT_NE(out.find("apch"), std::string::npos) << out;
    EXPECT_NE(out.find(",5"), std::string::npos) << out;
    EXPECT_EQ(runProgram({"mediainfo", path}, &out), 0);
    EXPECT_NE(out.find("ProRes"), std::string::npos);
    EXPECT_EQ(runProgram({"exiftool", "-v3", path}, &out), 0);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(runProgram({"gst-discoverer-1.0", "file://" + path}, &out), 0) << out;
    EXPECT_NE(out.find("ProRes"), std::string::npos) << out;
    EXPECT_EQ(pictureHashes(path), pictureHashes(folder.file("source.mov")));
    // Our reader takes the camera layout with 64-bit chunk offsets only.
    if (!largeOffsets) continue;

    Nuq::NuqQtPlaybackMovie movie;
    ASSERT_EQ(movie.load(path), 0u);
    const Nuq::NuqMovieInfo info = movie.getInfo();
    EXPECT_STREQ(info.codec, "apch");
    EXPECT_EQ(info.width, 64u);
    EXPECT_EQ(info.frameCount, 5u);
    // The reader must hand back the start frame that settingsFor gave and writeTimecodes stored.
    EXPECT_EQ(info.sourceIn, 900000u);
  }
}

// Sizes are recorded in whole 4096-byte units, 1 to 65535 of them: a frame
// of any other size, an empty one too, is refused, not rounded down, which
// would cut every frame short for every reader. The recorder that pads the refused frames
// gets a movie that ffmpeg decodes without an error, picture for picture.
TEST(QtMoovWriter, FramesOfOtherSizesThanWholeUnitsAreRefused) {
  TemporaryFolder folder;
  Nuq::t_atom_mallocs counter;
  // The log has to be listening before the movie is written, because the refusals happen inside
  // writeCameraMovie.
  QtTests::QtLogLines log;
  const std::string movie = writeCameraMovie(folder, &counter, true);
  EXPECT_TRUE(log.saw("bytes is not a whole number of 4096-byte units (at least 1, at most 65535)"));
  // With -xerror an error in the stream ends ffmpeg with a failure status instead of just a
  // message, and the null output makes it decode the whole movie.
  EXPECT_EQ(runProgram({"ffmpeg", "-v", "error", "-xerror", "-i", movie, "-f", "null", "-"}), 0);
  EXPECT_EQ(pictureHashes(movie), pictureHashes(folder.file("source.mov")));

  NuqQtMoovAtom writer(settingsFor(&counter));
  // The limits are tested on both sides. 65536 units are 268435456 bytes, which still fits 32
  // bits, so it is the unit count that refuses them and not an overflow of the byte count.
  const struct {
    uint32_t bytes;
    int result;
  } cases[] = {{4096, 0}, {0, -1}, {4095, -1}, {4097, -1}, {65535u * 4096, 0}, {65536u * 4096, -1}, {UINT32_MAX, -1}};
  for (const auto& c : cases) EXPECT_EQ(writer.addVideoFrame(c.bytes), c.result) << c.bytes;
  writer.addVideoChunkOffset(4096);
  writer.addVideoChunkOffset(8192);
  const std::string path = folder.file("t.mov");
  QtTests::writeWhole(path, "");
  ASSERT_EQ(writer.writeMoovToPath(path, 0, false), 0);
  // After the version word, 0 means that there is no common size and 2 is the number of entries.
  // Only the two accepted frames are listed, so a refused size leaves no trace in the table.
  EXPECT_EQ(words(payloadOf(readWhole(path), "stsz")), (std::vector<uint32_t>{0, 0, 2, 4096, 65535u * 4096}));
}

// Covers grouping frames into chunks and dropping old ones. Ten frames at 4 per chunk give chunks
// of 4, 4 and 2. With a limit of 8 the oldest chunk goes as a whole, which leaves 10 - 4 = 6. In
// the last case two more frames after endPreRecord fill the open chunk, and 8 stay in two full
// chunks.
TEST(QtMoovWriter, SampleTablesAndPreRecordWindow) {
  TemporaryFolder folder;
  Nuq::t_atom_mallocs counter;
  // The expected stsc words are the version, the number of runs, and then three per run: first
  // chunk, samples per chunk, description. Chunks are numbered from 1 again after a drop, so the
  // short last chunk is 3 in the first case and 2 in the second.
  struct Case {
    uint32_t samplesPerChunk, chunksPerGroup, frameLimit, frames, chunks;
    bool endPreRecordAfter;
    uint32_t retained;
    std::vector<uint32_t> stsc;
  };
  const Case cases[] = {
      {4, 1, 0, 10, 3, false, 10, {0, 2, 1, 4, 1, 3, 2, 1}},
      {4, 1, 8, 10, 3, false, 6, {0, 2, 1, 4, 1, 2, 2, 1}},
      {4, 1, 8, 10, 3, true, 8, {0, 1, 1, 4, 1}},
  };
  for (const Case& c : cases) {
    auto settings = settingsFor(&counter);
    settings.samplesPerChunk = c.samplesPerChunk;
    settings.chunksPerGroup = c.chunksPerGroup;
    settings.frameLimit = c.frameLimit;
    NuqQtMoovAtom writer(settings);
    for (uint32_t f = 0; f < c.frames; ++f) ASSERT_EQ(writer.addVideoFrame(8192), 0);
    for (uint32_t k = 0; k < c.chunks; ++k) writer.addVideoChunkOffset(4096 + 16384ull * k);
    if (c.endPreRecordAfter) {
      writer.endPreRecord();
      ASSERT_EQ(writer.addVideoFrame(8192), 0);
      ASSERT_EQ(writer.addVideoFrame(8192), 0);
    }
    EXPECT_EQ(writer.retainedFrameCount(), c.retained);
    const std::string path = folder.file("t.mov");
    QtTests::writeWhole(path, "");
    ASSERT_EQ(writer.writeMoovToPath(path, 0, false), 0);
    const std::string moov = readWhole(path);
    EXPECT_EQ(words(payloadOf(moov, "stsc")), c.stsc);
    // Behind the version and the common size, word 2 is the number of samples and word 3 the size
    // of the first one.
    const auto stsz = words(payloadOf(moov, "stsz"));
    ASSERT_GE(stsz.size(), 3u);
    EXPECT_EQ(stsz[2], c.retained);
    EXPECT_EQ(stsz[3], 8192u);
  }
}

// The sizes are given in bytes and the tables count samples, 6 bytes each here: 6006 bytes are
// 1001 samples. Two sizes per chunk give 2002 for the first two chunks and 2000 for the third,
// hence a new run at chunk 3. The total is 4 * 1001 + 2 * 1000 = 6004.
TEST(QtMoovWriter, SoundChunksGiveRunsAndSampleCount) {
  TemporaryFolder folder;
  Nuq::t_atom_mallocs counter;
  auto settings = settingsFor(&counter);
  settings.soundMode = 2;
  NuqQtMoovAtom writer(settings);
  ASSERT_EQ(writer.addVideoFrame(4096), 0);
  writer.addVideoChunkOffset(4096);
  writer.setSoundSamplesPerChunk(2);
  for (uint16_t bytes : {6006, 6006, 6006, 6006, 6000, 6000}) writer.addSoundSampleSize(bytes);
  for (uint64_t offset : {8192, 20480, 32768}) writer.addSoundChunkOffset(offset);
  const std::string path = folder.file("s.mov");
  QtTests::writeWhole(path, "");
  ASSERT_EQ(writer.writeMoovToPath(path, 0, false), 0);
  const std::string moov = readWhole(path);
  // Cutting at the sound handler makes payloadOf find the tables behind it; otherwise it would
  // stop at those of the video track.
  const std::string soundTrack = moov.substr(moov.find("soun"));
  EXPECT_EQ(words(payloadOf(soundTrack, "stsc")), (std::vector<uint32_t>{0, 2, 1, 2002, 1, 3, 2000, 1}));
  EXPECT_EQ(words(payloadOf(soundTrack, "stts")), (std::vector<uint32_t>{0, 1, 6004, 1}));
  // One frame at 25 fps is 1920 samples at 48 kHz.
  const size_t soundHeader = moov.rfind("mdhd", moov.find("soun"));
  EXPECT_EQ(words(payloadOf(moov.substr(soundHeader - 4), "mdhd"))[4], 1920u);
}

TEST(QtMoovWriter, FileLengthAndRefusedOffsets) {
  TemporaryFolder folder;
  Nuq::t_atom_mallocs counter;
  const std::string path = folder.file("f.mov");
  {
    NuqQtMoovAtom writer(settingsFor(&counter));
    QtTests::writeWhole(path, std::string(5000, 'x'));
    ASSERT_EQ(writer.writeMoovToPath(path, 4900, true), 0);
    // With true and no frame added, the 100 old bytes from the offset on stay as they were, yet
    // the file grows from 5000 to 5900.
    EXPECT_EQ(fileSize(path), 5900u);
    EXPECT_EQ(readWhole(path).substr(4900, 100), std::string(100, 'x'));
    ASSERT_EQ(writer.addVideoFrame(4096), 0);
    writer.addVideoChunkOffset(4096);
    ASSERT_EQ(writer.writeMoovToPath(path, 100, false), 0);
    // With false the file ends exactly where the moov does, whatever its length was before.
    EXPECT_EQ(fileSize(path), 100u + writer.moovSize());
  }
  auto settings = settingsFor(&counter);
  settings.largeOffsets = false;
  NuqQtMoovAtom writer(settings);
  ASSERT_EQ(writer.addVideoFrame(4096), 0);
  // This offset is one more than 32 bits can hold. The refusal shows when the moov is written, not
  // when the offset is added.
  writer.addVideoChunkOffset(1ull << 32);
  EXPECT_EQ(writer.writeMoovToPath(path, 0, false), -1);
}

// A header file that does not fit on the disk leaves the earlier one as it
// was, with nothing beside it.
TEST(QtMoovWriter, HeaderFileOnAFullDiskKeepsTheEarlierOne) {
  TemporaryFolder folder;
  Nuq::t_atom_mallocs counter;
  NuqQtMoovAtom writer(settingsFor(&counter));
  const std::string path = folder.file("written.mov");
  ASSERT_EQ(writer.writeHeaderFile(path), 0);
  const std::string earlier = readWhole(path);
  QtTests::QtLogLines log;
  int result = 0;
  {
    // A limit of 8 bytes plays the full disk, since the header atoms need more. The inner block
    // lifts it again before the checks that follow.
    TestSupport::FileSizeLimit limit(8);
    result = writer.writeHeaderFile(path);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(readWhole(path), earlier);
  // No other name in the folder means that no partly written helper file was left behind.
  EXPECT_EQ(folder.entries(), std::set<std::string>{"written.mov"});
  EXPECT_TRUE(log.saw("writing header file '" + path + "' failed!"));
}

// A failed open or read says which file or which bytes.
TEST(QtMoovWriter, FailuresNameTheFileOrTheBytes) {
  TemporaryFolder folder;
  Nuq::t_atom_mallocs counter;
  NuqQtMoovAtom writer(settingsFor(&counter));
  QtTests::QtLogLines log;
  const std::string missing = folder.file("gone/m.mov");
  EXPECT_EQ(writer.writeMoovToPath(missing, 0, false), -1);
  EXPECT_TRUE(log.saw("opening moov file '" + missing + "' failed: No such file or directory"));

  const std::string shortFile = folder.file("short.mov");
  QtTests::writeWhole(shortFile, "abcdef");
  const int fd = open(shortFile.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char bytes[8];
  EXPECT_EQ(Nuq::readAt(fd, 4, bytes, sizeof bytes), -1);
  close(fd);
  // The read asked for 8 bytes from offset 4 and the file has 6, so 2 arrive first. The message
  // names what is still missing, 6 bytes from offset 6, and not the original request.
  EXPECT_TRUE(log.saw("Unable to read file: 6 bytes at offset 6"));
}

// Checks the name and the size of the sample description for each codec. The unlisted code "xxxx"
// falls back to the ProRes 4444 name and size but keeps its own four letters as the format.
TEST(QtMoovWriter, CodecTable) {
  Nuq::t_atom_mallocs counter;
  const unsigned char avcC[40] = {0, 0, 0, 40, 'a', 'v', 'c', 'C'};
  struct Case {
    const char* codec;
    std::string name;
    uint32_t descriptionSize;
  };
  const Case cases[] = {{"apcs", "Apple ProRes 422 (LT)", 174},
                        {"avc1", "H.264", 148},
                        {"AVdn", "DNxHD 709", 270},
                        {"xxxx", "Apple ProRes 4444", 174}};
  TemporaryFolder folder;
  for (const Case& c : cases) {
    auto settings = settingsFor(&counter);
    settings.codec = c.codec;
    settings.avcC = avcC;
    settings.avcCLength = sizeof avcC;
    NuqQtMoovAtom writer(settings);
    const std::string path = folder.file("c.mov");
    QtTests::writeWhole(path, "");
    ASSERT_EQ(writer.writeMoovToPath(path, 0, false), 0);
    const std::string stsd = payloadOf(readWhole(path), "stsd");
    // The payload starts with the version and the entry count, 8 bytes, so the entry's size is at
    // 8 and its format at 12. The compressor name sits 50 bytes into the entry: its length is the
    // byte at 58 and its text begins at 59.
    EXPECT_EQ(readBigEndian32(stsd.data() + 8), c.descriptionSize) << c.codec;
    EXPECT_EQ(stsd.substr(12, 4), std::string(c.codec));
    EXPECT_EQ(stsd.substr(59, static_cast<unsigned char>(stsd[58])), c.name);
  }
  // The writers are gone with their loop passes by now, so nothing they counted as live may
  // remain.
  EXPECT_EQ(counter.live, 0u);
}

}  // namespace

}  // namespace QtMoovWriterTests
