// The extractor's MXF utility on generated camera clips: opening and its
// refusals, frame headers and picture bytes, and sound channels exported as
// WAV files that independent readers accept.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "ClipFixture.h"
#include "QtMetaOwner.h"
#include "base/ErrorValue.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"

namespace KovaMxfUtilTests {

using namespace ClipTests;
using TestSupport::TemporaryFolder;
using TestSupport::thrownMessage;

namespace {

// Answers the two settings the utility asks its owner for and inherits the message record that
// count, saw and all read. A mask of -1 has its bits all set, which selects the channels the clip
// has; a test narrows it by assigning mask, as with 0x0c for channels 2 and 3.
class Owner : public QtTests::QtMetaOwner {
 public:
  int getAudioChannelMask() const override { return mask; }
  bool getHexOutput() const override { return hex; }
  int mask = -1;
  bool hex = false;
};

// Keeps a generated clip both on disk and in memory, so that what the utility reads from the file
// can be compared with the bytes that went in. The order of the members matters: manifest has to
// be constructed before the initialiser of bytes fills it through makeClip, and folder before path
// is formed from it.
struct ClipFile {
  TemporaryFolder folder{"lumora-kovamxfutil"};
  Manifest manifest;
  std::string bytes;
  std::string path;
  explicit ClipFile(const std::string& json) : bytes(makeClip(json, &manifest)), path(folder.file("clip.mxf")) {
    TestSupport::writeFile(path, bytes);
  }
};

// The concatenated sound bytes of one channel over all frames.
std::string channelBytes(const ClipFile& clip, uint32_t channel) {
  // The manifest gives an offset and a size into the clip for each frame and channel. Sizes are
  // taken frame by frame, since at 30000/1001 the frames do not all hold the same number of
  // samples.
  std::string out;
  for (const auto& frame : clip.manifest.audio) out += clip.bytes.substr(frame[channel].offset, frame[channel].size);
  return out;
}

}  // namespace

// Goes through a file that does not exist, one that is not MXF and a clip cut short. Each is
// refused in the constructor, with a message that starts with the path or names it.
TEST(KovaMxfUtil, RefusesWhatItCannotOpen) {
  TemporaryFolder folder{"lumora-kovamxfutil"};
  Owner owner;
  const std::string missing = folder.file("missing.mxf");
  EXPECT_EQ(thrownMessage([&] { KovaMxfUtil util(missing, &owner); }),
            "Failed to open file: " + missing + " : No such file or directory");

  const std::string text = folder.file("text.mxf");
  TestSupport::writeFile(text, std::string(4096, 'x'));
  // The file opens and reads without a system error here, so a reason taken from errno would read
  // "Success". The message has to begin with the path and give some other reason.
  const std::string message = thrownMessage([&] { KovaMxfUtil util(text, &owner); });
  EXPECT_EQ(message.rfind(text + " : ", 0), 0u) << message;
  EXPECT_EQ(message.find("Success"), std::string::npos) << message;

  ClipFile unfinished(R"({"frames": 6, "channels": 1, "unfinished": true, "cut_after_frames": 4})");
  // A clip that needs recovery is not opened here; the refusal names one of
  // the library's reasons.
  const std::string refused = thrownMessage([&] { KovaMxfUtil util(unfinished.path, &owner); });
  bool libraryText = false;
  // The codes run downward from 1 to KOVAMXF_ERR_WRITE, so the loop counts down. One exact match
  // of path and library text is enough, which leaves the test independent of which reason the
  // library picks.
  for (int32_t code = 1; code >= KOVAMXF_ERR_WRITE; --code)
    libraryText = libraryText || refused == unfinished.path + " : " + kovamxf_error_text(code);
  EXPECT_TRUE(libraryText) << refused;
  // The checks above compare only the text; this one pins the type that callers catch.
  EXPECT_THROW(KovaMxfUtil(unfinished.path, &owner), ErrorValue);
}

TEST(KovaMxfUtil, FrameHeadersAndPictureBytes) {
  // Nine frames with four asked for in each partition cannot share a single one, so the frame
  // lookup is exercised beyond the first partition.
  ClipFile clip(R"({"frames": 9, "channels": 2, "rate": [24000, 1001], "frames_per_partition": 4})");
  Owner owner;
  KovaMxfUtil util(clip.path, &owner);
  ASSERT_EQ(util.getDuration(), 9u);

  // The same bytes are opened a second time from memory, directly through the library, to give a
  // reference for the frame headers that does not pass through the utility.
  MemoryFile memory(clip.bytes);
  OpenClip reference(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_NE(reference.get(), nullptr);
  for (uint64_t k = 0; k < 9; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    uint8_t header[4096], expected[4096];
    ASSERT_EQ(util.readFrameHeader(k, header), 0);
    ASSERT_EQ(kovamxf_get_frame_kova_metadata(reference.get(), k, expected), 0);
    // All 4096 bytes are compared, so the two calls must agree on the whole block and not just on
    // the fields in use.
    EXPECT_EQ(std::memcmp(header, expected, sizeof header), 0);

    uint8_t* data = nullptr;
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(util.readFrameData(k, &data, &offset, &size), 0);
    // The buffer is allocated by readFrameData and belongs to the caller, who must release it with
    // delete[]. Taking it over at once keeps it from leaking when a later assertion leaves the
    // test.
    std::unique_ptr<uint8_t[]> owned(data);
    EXPECT_EQ(offset, clip.manifest.pictures[k].offset);
    // The size has to be right before the next line builds a string from data, as that reads size
    // bytes from the buffer.
    ASSERT_EQ(size, clip.manifest.pictures[k].size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), clip.bytes.substr(offset, size));
  }
  // Frame 9 is one past the last, since nine frames are numbered 0 to 8. The call must leave data
  // null, so there is nothing to release, and must report the failure exactly once.
  uint8_t* data = nullptr;
  uint64_t offset = 0, size = 0;
  EXPECT_EQ(util.readFrameData(9, &data, &offset, &size), KOVAMXF_ERR_RANGE);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(owner.count("Failed to retrieve span of frame 9\n", 4), 1);
  EXPECT_LT(util.loadTrackMetadata(), 0);
}

// Each case generates a clip, extracts the channels its mask selects and has Python's wave module
// read the results. Headers, samples and the set of files left in the folder are all checked.
TEST(KovaMxfUtil, SoundChannelsBecomeWavFiles) {
  struct Case {
    const char* what;
    uint32_t channels;
    uint32_t bits;
    // Bit n selects channel n, counted from 0: 0x0c is binary 1100 and so selects channels 2 and
    // 3. On a clip of two channels the same mask matches nothing and is refused.
    int mask;
    int32_t result;
    // Channels expected as files, counted from 0, whereas the log message counts from 1: channel 3
    // appears as "Writing audio channel: 4" but is written to take.03.wav.
    std::vector<uint32_t> written;
    const char* message;
  };
  const Case cases[] = {
      {"all of two 24-bit channels", 2, 24, -1, 0, {0, 1}, "Writing audio channel: 2\n"},
      {"the last two of four", 4, 24, 0x0c, 0, {2, 3}, "Writing audio channel: 4\n"},
      {"16-bit sound", 1, 16, -1, 0, {0}, "Writing audio channel: 1\n"},
      {"channels the clip lacks",
       2,
       24,
       0x0c,
       KOVAMXF_ERR_NOT_AVAILABLE,
       {},
       "Audio Channels to be extracted are not available in file: "},
      // Nothing to extract is no failure.
      {"no sound at all", 0, 24, -1, 0, {}, "No audio data in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // At 30000/1001 a frame lasts 1601.6 samples at 48 kHz, so frames of 1601 and 1602 samples
    // alternate. Seven frames go past the five after which the count comes out whole (8008), so a
    // fixed sample count per frame would show up as a wrong length or shifted data.
    ClipFile clip(R"({"frames": 7, "rate": [30000, 1001], "channels": )" + std::to_string(c.channels) +
                  R"(, "bits": )" + std::to_string(c.bits) + "}");
    Owner owner;
    owner.mask = c.mask;
    KovaMxfUtil util(clip.path, &owner);
    const std::string base = clip.folder.file("take");
    EXPECT_EQ(util.extractAudio(base), c.result);
    EXPECT_TRUE(owner.saw(c.message, 1)) << owner.all();
    std::set<std::string> expectedFiles{"clip.mxf"};
    for (uint32_t channel : c.written) {
      const std::string name = "take.0" + std::to_string(channel) + ".wav";
      expectedFiles.insert(name);
      const std::string samples = channelBytes(clip, channel);
      std::string out;
      ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                                         "import sys, wave\n"
                                         "w = wave.open(sys.argv[1])\n"
                                         "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())\n"
                                         "sys.stdout.buffer.write(w.readframes(w.getnframes()))\n",
                                         clip.folder.file(name)},
                                        &out),
                0);
      // Each file holds a single channel, so a WAV frame is one sample: its width is bits / 8
      // bytes, 3 for 24-bit sound, and the frame count is the byte count divided by that width.
      const std::string fields =
          "1 48000 " + std::to_string(c.bits / 8) + " " + std::to_string(samples.size() / (c.bits / 8)) + "\n";
      ASSERT_EQ(out.substr(0, fields.size()), fields);
      // Comparing inside EXPECT_TRUE keeps the binary samples out of the failure message.
      EXPECT_TRUE(out.substr(fields.size()) == samples) << "channel " << channel << " samples differ";
    }
    // The whole folder is compared, so leftover temporary files or channels nobody asked for fail
    // the test too. In the cases that write nothing, only the clip may remain.
    EXPECT_EQ(clip.folder.entries(), expectedFiles);
  }
}

// A file name of up to 255 bytes is written whatever the length of the
// folders before it; a longer one is refused, never cut. Why a channel
// failed goes to the log.
TEST(KovaMxfUtil, OutputNamesAreNeverCut) {
  ClipFile clip(R"({"frames": 3, "channels": 1})");
  Owner owner;
  KovaMxfUtil util(clip.path, &owner);
  // The suffix ".00.wav" takes 7 bytes, so 248 + 7 gives exactly 255. One more letter makes 256
  // and has to be refused.
  const std::string longest = std::string(248, 'n');
  TestSupport::LogCapture log;
  EXPECT_EQ(util.extractAudio(clip.folder.file(longest + "n")), -1);
  EXPECT_TRUE(owner.saw("Failed to write audio channel 1\n", 4)) << owner.all();
  EXPECT_TRUE(log.contains("ERR: wav file name too long for " + clip.folder.file(longest + "n"))) << log.text();
  // The refusal must come without a file under a shortened name.
  EXPECT_EQ(clip.folder.entries(), std::set<std::string>{"clip.mxf"});
  EXPECT_EQ(util.extractAudio(clip.folder.file(longest)), 0);
  EXPECT_EQ(clip.folder.entries(), (std::set<std::string>{"clip.mxf", longest + ".00.wav"}));
  // Removed so that the last check of the folder sees only what the final extraction wrote.
  std::filesystem::remove(clip.folder.file(longest + ".00.wav"));

  EXPECT_EQ(util.extractAudio(clip.folder.file("no-such-folder/take")), -1);
  EXPECT_TRUE(log.contains("ERR: could not open .wav file for writing: ")) << log.text();
  // The same utility object still extracts after the failures before it.
  EXPECT_EQ(util.extractAudio(clip.folder.file("take")), 0);
  EXPECT_EQ(clip.folder.entries(), (std::set<std::string>{"clip.mxf", "take.00.wav"}));
}

// A channel that does not fit on the disk is reported and leaves the
// earlier file of its name as it was, with nothing beside it.
TEST(KovaMxfUtil, WavFileOnAFullDiskKeepsTheEarlierOne) {
  ClipFile clip(R"({"frames": 3, "channels": 1})");
  Owner owner;
  KovaMxfUtil util(clip.path, &owner);
  ASSERT_EQ(util.extractAudio(clip.folder.file("take")), 0);
  const std::string earlier = TestSupport::readFile(clip.folder.file("take.00.wav"));
  int32_t result = 0;
  {
    // The limit holds only within this block. The result is kept outside it, so the checks that
    // follow run with the limit lifted.
    TestSupport::FileSizeLimit limit(8);
    result = util.extractAudio(clip.folder.file("take"));
  }
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(owner.saw("Failed to write audio channel 1\n", 4)) << owner.all();
  EXPECT_EQ(TestSupport::readFile(clip.folder.file("take.00.wav")), earlier);
  EXPECT_EQ(clip.folder.entries(), (std::set<std::string>{"clip.mxf", "take.00.wav"}));
}

TEST(KovaMxfUtil, WavFilesAsOtherReadersSeeThem) {
  ClipFile clip(R"({"frames": 5, "rate": [25, 1], "channels": 2, "bits": 24})");
  Owner owner;
  KovaMxfUtil util(clip.path, &owner);
  ASSERT_EQ(util.extractAudio(clip.folder.file("take")), 0);
  for (uint32_t channel : {0u, 1u}) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    const std::string wav = clip.folder.file("take.0" + std::to_string(channel) + ".wav");
    // A 24-bit sample takes 3 bytes. At 25 frames per second a frame holds 48000 / 25 = 1920
    // samples, so five frames come to 9600.
    const std::string count = std::to_string(channelBytes(clip, channel).size() / 3);
    // The four calls share one string, to which each run appends its output, so the comparison
    // after them covers channels, rate, bits and sample count in that order.
    std::string sox;
    ASSERT_EQ(TestSupport::runProgram({"soxi", "-c", wav}, &sox), 0);
    ASSERT_EQ(TestSupport::runProgram({"soxi", "-r", wav}, &sox), 0);
    ASSERT_EQ(TestSupport::runProgram({"soxi", "-b", wav}, &sox), 0);
    ASSERT_EQ(TestSupport::runProgram({"soxi", "-s", wav}, &sox), 0);
    EXPECT_EQ(sox, "1\n48000\n24\n" + count + "\n");
    std::string info;
    ASSERT_EQ(TestSupport::runProgram(
                  {"mediainfo", "--Inform=Audio;%Channel(s)% %SamplingRate% %BitDepth% %SamplingCount%", wav}, &info),
              0);
    EXPECT_EQ(info, "1 48000 24 " + count + "\n");
    std::string decoded;
    ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "quiet", "-i", clip.path, "-map",
                                       "0:a:" + std::to_string(channel), "-f", "s24le", "-"},
                                      &decoded),
              0);
    // The samples start after 44 bytes: 12 for the RIFF header, 24 for the format chunk and 8 for
    // the data chunk header. What follows must equal, to the end of the file, what ffmpeg decodes
    // from the clip itself.
    EXPECT_TRUE(TestSupport::readFile(wav).substr(44) == decoded);
  }
}

}  // namespace KovaMxfUtilTests
