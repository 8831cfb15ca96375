// The clip readers through their interface and the registry: the choice by
// extension in any letter case, the signature check, refusals that say why,
// and what each reader tells of real files (the camera-layout generators,
// ffmpeg's ProRes MXF, ImageMagick's DPX).
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ClipFixture.h"
#include "QtTestSupport.h"
#include "base/ErrorValue.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "clips/reader/DecodedFrameSize.h"
#include "clips/reader/DpxClipReader.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "support/clips/FileOpenCounter.h"
#include "support/clips/MxfDurations.h"

namespace ClipReaderTests {

using Clips::ClipReaderRegistry;

namespace {

// Two camera frames with a recorded look, as the MXF tests make them.
const char* const kCameraMxf = R"({"frames": 2})";

std::string openFailure(const std::string& path) {
  return TestSupport::thrownMessage([&] { ClipReaderRegistry::open(path); });
}

void makeImageMagickDpx(const std::string& path, const std::string& size) {
  ASSERT_EQ(TestSupport::runProgram({"convert", "-size", size, "gradient:red-blue", "-depth", "10", path}), 0);
}

long minorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Whether the page count is within the budget; always so under the
// sanitizers, whose allocator keeps its own pools and shadow memory.
bool withinPageBudget(long faults, long budget) {
#ifdef LUMORA_SANITIZED
  (void)faults;
  (void)budget;
  return true;
#else
  return faults < budget;
#endif
}

// Sets the big-endian 16-bit words of bytes at at and at + 2.
void setSize16(std::string& bytes, size_t at, uint16_t width, uint16_t height) {
  for (const auto& [offset, value] : {std::pair{at, width}, std::pair{at + 2, height}}) {
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value & 0xFF);
  }
}

// Two 56x40 ProRes frames by ffmpeg, in a movie (.mov) or an MXF clip.
void makeSmallProResClip(const std::string& path) {
  const bool movie = path.ends_with(".mov");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=56x40:rate=25",
                                     "-frames:v", "2", "-c:v", movie ? "prores_ks" : "prores_aw", "-timecode",
                                     "01:00:00:00", path}),
            0);
}

// The picture size every ProRes frame header of a clip's bytes states.
void setFrameHeaderSizes(std::string& bytes, uint16_t width, uint16_t height) {
  for (size_t at = bytes.find("icpf"); at != std::string::npos; at = bytes.find("icpf", at + 4))
    setSize16(bytes, at + 12, width, height);
}

// The picture size a movie's ProRes sample description states.
void setSampleDescriptionSize(std::string& bytes, uint16_t width, uint16_t height) {
  for (size_t at = bytes.find("stsd"); at != std::string::npos; at = bytes.find("stsd", at + 4))
    if (bytes.compare(at + 16, 2, "ap") == 0) return setSize16(bytes, at + 44, width, height);
  FAIL() << "no ProRes sample description";
}

// The stored, sampled and display sizes an MXF's picture descriptor states
// (32-bit items in the header metadata, before the first frame).
void setPictureDescriptorSize(std::string& bytes, uint32_t width, uint32_t height) {
  const size_t essence = bytes.find("icpf");
  int set = 0;
  for (const auto& [tag, value] : {std::pair{0x3203, width}, std::pair{0x3202, height}, std::pair{0x3205, width},
                                   std::pair{0x3204, height}, std::pair{0x3209, width}, std::pair{0x3208, height}}) {
    const std::string item = {char(tag >> 8), char(tag & 0xFF), '\0', '\4'};
    for (size_t at = bytes.find(item); at < essence; at = bytes.find(item, at + 4), ++set)
      for (int k = 0; k < 4; ++k) bytes[at + 4 + k] = char(value >> (8 * (3 - k)));
  }
  EXPECT_GE(set, 2);
}

// Under an address-space limit 256 MB above what the process holds, 2 GB
// for a frame: 0 when the failure is reported as such.
int allocateUnderALimit() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlimit limit{rlim_t(pages) * 4096 + (rlim_t(256) << 20), RLIM_INFINITY};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  std::vector<uint8_t> bytes;
  const std::string message =
      TestSupport::thrownMessage([&] { Clips::growFrameBytes(bytes, uint64_t(1) << 31, "A001.mov", 3); });
  std::fprintf(stderr, "%s\n", message.c_str());
  return message == "Out of memory for frame 3 of A001.mov: 2147483648 bytes could not be allocated" ? 0 : 1;
}

}  // namespace

// The registry takes the three extensions in any letter case and nothing
// else; a dot in a folder name is no extension.
TEST(ClipReaderRegistry, ChoosesByExtensionInAnyCase) {
  struct Case {
    const char* path;
    const char* format;  // null: no reader
  } cases[] = {{"a/clip.mov", "QuickTime"},
               {"a/CLIP.MOV", "QuickTime"},
               {"clip.Mxf", "MXF"},
               {"clip.MXF", "MXF"},
               {"f.Dpx", "DPX"},
               {"f_1-9####.DPX", "DPX"},
               {"look.kvl", nullptr},
               {"folder.mov/clip", nullptr},
               {"noextension", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reader = ClipReaderRegistry::create(c.path);
    EXPECT_EQ(ClipReaderRegistry::handles(c.path), c.format != nullptr);
    ASSERT_EQ(reader != nullptr, c.format != nullptr);
    if (reader) {
      EXPECT_STREQ(reader->formatName(), c.format);
    }
  }
}

// Each extension goes to the parts of the program its row names: the batch
// alone scans ".qt" movies and reads DPX frames as sequences of its own; the
// player's list is the one the browser shows. The traits come with the row.
TEST(ClipReaderRegistry, RowsSayWhoTakesAnExtensionAndWhatItsClipsAre) {
  EXPECT_EQ(ClipReaderRegistry::extensions(), (std::vector<std::string>{".mov", ".mxf", ".dpx"}));
  struct Case {
    const char* path;
    const char* player;  // null: none
    const char* batch;
    bool still;
    bool headers;
  } cases[] = {{"a/A001.MOV", "QuickTime", "QuickTime", false, false},
               {"a/A001.Qt", nullptr, "QuickTime", false, false},
               {"C001.Mxf", "MXF", "MXF", false, true},
               {"f_1-9####.dpx", "DPX", nullptr, true, false},
               {"still.exr", nullptr, nullptr, false, false},
               {"folder.qt/clip", nullptr, nullptr, false, false}};
  const auto name = [](const char* format) { return std::string(format ? format : "none"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(name(ClipReaderRegistry::formatOf(c.path, ClipReaderRegistry::kPlayer)), name(c.player));
    EXPECT_EQ(name(ClipReaderRegistry::formatOf(c.path, ClipReaderRegistry::kBatch)), name(c.batch));
    EXPECT_EQ(ClipReaderRegistry::handles(c.path), c.player != nullptr);
    EXPECT_EQ(ClipReaderRegistry::holdsStillFrames(c.path), c.still);
    EXPECT_EQ(ClipReaderRegistry::carriesFrameHeaders(c.path), c.headers);
  }
}

// Refused files: every message names the file and why.
TEST(ClipReaderRegistry, RefusalsNameTheirReason) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string dpx = folder.file("real.dpx");
  makeImageMagickDpx(dpx, "4x2");
  std::filesystem::copy_file(dpx, folder.file("dpx-named.mov"));
  std::filesystem::copy_file(dpx, folder.file("dpx-named.mxf"));
  QtTests::writeWhole(folder.file("empty.mxf"), "");
  QtTests::writeWhole(folder.file("text.dpx"), std::string(3000, 'x'));
  QtTests::writeWhole(folder.file("text.mov"), std::string(3000, 'x'));
  struct Case {
    const char* name;
    std::string message;  // %s: the file's path
  } cases[] = {
      {"clip.avi", "Unknown file format: %s"},
      {"dpx-named.mov", "%s is no QuickTime file: its first bytes are not the format's signature"},
      {"dpx-named.mxf", "%s is no MXF file: its first bytes are not the format's signature"},
      {"text.dpx", "%s is no DPX file: its first bytes are not the format's signature"},
      {"text.mov", "%s is no QuickTime file: its first bytes are not the format's signature"},
      {"empty.mxf", "%s is empty: no MXF file"},
      {"missing.mov", "Failed to load file at path %s: Unable to open file %s (No such file or directory)"},
      {"missing.mxf", "Could not open file '%s'. Error Code: 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    std::string expected = c.message;
    for (size_t at = expected.find("%s"); at != std::string::npos; at = expected.find("%s"))
      expected.replace(at, 2, path);
    EXPECT_EQ(openFailure(path), expected);
  }
}

// A camera-layout MXF of the generator (its pictures are no ProRes): frames,
// rate, each frame's camera header; a picture that is no ProRes fails with
// a message, as does a frame past the end.
TEST(ClipReaders, CameraMxfTellsWhatItHolds) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string path = folder.file("CAMERA.MXF");
  QtTests::writeWhole(path, ClipTests::makeClip(kCameraMxf));
  std::unique_ptr<Clips::ClipReader> reader;
  ASSERT_EQ(TestSupport::thrownMessage([&] { reader = ClipReaderRegistry::open(path); }), "no error");
  const Clips::ClipInfo& info = reader->info();
  EXPECT_EQ(info.format, "MXF");
  EXPECT_EQ(info.frameCount, 2);
  EXPECT_TRUE(info.hasCameraHeader);
  EXPECT_TRUE(reader->frameHeaders());
  EXPECT_GT(info.frameRate, 0.0);
  Clips::ClipImage image;
  for (int k : {0, 1}) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(reader->frameMetadata(k).hasHeader);
    EXPECT_NE(TestSupport::thrownMessage([&] { reader->readFrame(k, image); }), "no error");
  }
  EXPECT_EQ(TestSupport::thrownMessage([&] { reader->readFrame(2, image); }),
            "Frame 2 of " + path + " does not exist (the clip has 2)");
}

// ffmpeg's ProRes MXF: no camera header, the encoding unknown, the true
// picture size rather than the stored macroblock size.
TEST(ClipReaders, FfmpegMxfHasNoCameraHeader) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string path = folder.file("other.mxf");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=360x200:rate=25", "-frames:v", "3", "-c:v", "prores_aw",
                                     "-profile:v", "3", "-pix_fmt", "yuv422p10le", path}),
            0);
  const auto reader = ClipReaderRegistry::open(path);
  const Clips::ClipInfo& info = reader->info();
  EXPECT_EQ(info.frameCount, 3);
  EXPECT_EQ(info.width, 360u);
  EXPECT_EQ(info.height, 200u);
  EXPECT_DOUBLE_EQ(info.frameRate, 25.0);
  EXPECT_FALSE(info.hasCameraHeader);
  EXPECT_FALSE(info.encoding.known);
  Clips::ClipImage image;
  reader->readFrame(2, image);
  EXPECT_EQ(image.width, 360u);
  EXPECT_FALSE(reader->frameMetadata(2).hasHeader);
}

// A ProRes frame of either container decodes straight into the rows its
// owner offers, RGBA ones (alpha opaque) before RGB ones, with the values
// its 'b64a' frame holds; a width that leaves macroblock padding in every
// row keeps the 'b64a' frame and leaves the rows alone.
TEST(ClipReaders, ProResFrameIntoOfferedRowsHoldsTheB64aValues) {
  using Layout = Clips::ClipImage::Layout;
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  struct Case {
    const char* extension;
    const char* encoder;
    int width;
    bool rgba;
    Layout layout;
  } cases[] = {{"mxf", "prores_aw", 96, false, Layout::kInRgbRows}, {"mxf", "prores_aw", 96, true, Layout::kInRgbaRows},
               {"mxf", "prores_aw", 72, false, Layout::kB64a},      {"mxf", "prores_aw", 72, true, Layout::kB64a},
               {"mov", "prores_ks", 96, false, Layout::kInRgbRows}, {"mov", "prores_ks", 96, true, Layout::kInRgbaRows},
               {"mov", "prores_ks", 72, false, Layout::kB64a}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.width) + (c.rgba ? " RGBA" : " RGB"));
    const std::string path = folder.file("rows" + std::to_string(c.width) + "." + c.extension);
    // Our movie reader wants a timecode track.
    if (!std::filesystem::exists(path)) {
      ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc2=size=" + std::to_string(c.width) + "x40:rate=25", "-frames:v", "1",
                                         "-c:v", c.encoder, "-profile:v", "3", "-pix_fmt", "yuv422p10le", "-timecode",
                                         "01:00:00:00", path}),
                0);
    }
    const auto reader = ClipReaderRegistry::open(path);
    Clips::ClipImage b64a;
    reader->readFrame(0, b64a);
    ASSERT_EQ(b64a.layout, Layout::kB64a);
    const size_t samples = c.rgba ? 4 : 3;
    std::vector<uint16_t> rows(size_t(c.width) * 40 * samples, 7);
    const auto offered = [&](uint32_t width, uint32_t height) {
      return width == uint32_t(c.width) && height == 40 ? rows.data() : nullptr;
    };
    Clips::ClipImage image;
    // RGB rows are offered beside RGBA ones, as the playback offers them.
    std::vector<uint16_t> unused(size_t(c.width) * 40 * 3, 7);
    image.rgbRows = c.rgba ? [&](uint32_t, uint32_t) { return unused.data(); }
                           : std::function<uint16_t*(uint32_t, uint32_t)>(offered);
    if (c.rgba) image.rgbaRows = offered;
    reader->readFrame(0, image);
    ASSERT_EQ(image.layout, c.layout);
    EXPECT_EQ(image.width, uint32_t(c.width));
    EXPECT_EQ(image.height, 40u);
    EXPECT_EQ(std::count(unused.begin(), unused.end(), uint16_t(7)), ptrdiff_t(unused.size()));
    if (c.layout == Layout::kB64a) {
      EXPECT_EQ(std::count(rows.begin(), rows.end(), uint16_t(7)), ptrdiff_t(rows.size()));
      continue;
    }
    int differing = 0;
    int translucent = 0;
    for (size_t y = 0; y < 40; ++y)
      for (size_t x = 0; x < size_t(c.width); ++x) {
        const uint16_t* pixel = rows.data() + (y * size_t(c.width) + x) * samples;
        for (size_t k = 0; k < 3; ++k) {
          const uint8_t* sample = b64a.bytes.data() + y * b64a.rowBytes + 8 * x + 2 + 2 * k;
          differing += pixel[k] != ((sample[0] << 8) | sample[1]);
        }
        if (c.rgba) translucent += pixel[3] != 65535;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(translucent, 0);
  }
}

// ffmpeg's MXF keeps its start time code in the material package's timecode
// component: the reader's per-frame texts start where ffprobe says, count
// on at the component's base and skip the numbers drop frame skips. Texts
// use ';' throughout in drop frame, ffprobe only before the frames.
TEST(ClipReaders, FfmpegMxfTimecodesStartWhereFfprobeSays) {
  struct Case {
    const char* rate;
    const char* start;
    std::vector<std::string> absolute;
  } cases[] = {
      {"24", "01:02:03:04", {"01:02:03:04", "01:02:03:05", "01:02:03:06"}},
      {"25", "23:59:59:24", {"23:59:59:24", "00:00:00:00", "00:00:00:01"}},
      {"30000/1001", "01:02:03:04", {"01:02:03:04", "01:02:03:05", "01:02:03:06"}},
      {"30000/1001", "00:00:59;28", {"00;00;59;28", "00;00;59;29", "00;01;00;02"}},
      {"60000/1001", "00:00:59;58", {"00;00;59;58", "00;00;59;59", "00;01;00;04"}},
  };
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + " " + c.start);
    const std::string path = folder.file("timed.mxf");
    ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                       std::string("testsrc=size=64x32:rate=") + c.rate, "-frames:v", "3", "-c:v",
                                       "prores_aw", "-timecode", c.start, path}),
              0);
    std::string probed;
    ASSERT_EQ(TestSupport::runProgram(
                  {"ffprobe", "-v", "error", "-show_entries", "format_tags=timecode", "-of", "default=nw=1:nk=1", path},
                  &probed),
              0);
    probed = probed.substr(0, probed.find('\n'));
    const auto reader = ClipReaderRegistry::open(path);
    const Clips::ClipInfo& info = reader->info();
    ASSERT_EQ(info.absoluteTimecodes, c.absolute);
    const auto colons = [](std::string text) {
      std::replace(text.begin(), text.end(), ';', ':');
      return text;
    };
    EXPECT_EQ(colons(info.absoluteTimecodes[0]), colons(probed));
    const bool drop = c.absolute[0].find(';') != std::string::npos;
    EXPECT_EQ(probed.find(';') != std::string::npos, drop);
    const std::string separator = drop ? ";" : ":";
    const std::string zero = "00" + separator + "00" + separator + "00" + separator;
    EXPECT_EQ(info.relativeTimecodes, (std::vector<std::string>{zero + "00", zero + "01", zero + "02"}));
  }
}

// An ffmpeg MXF whose material package's timecode component has one item
// changed: its local tag found after the component's key, its big-endian
// value replaced.
void setTimecodeItem(const std::string& from, const std::string& to, uint16_t tag, uint64_t value) {
  static const std::string kTimecodeComponent = {'\x06', '\x0e', '\x2b', '\x34', '\x02', '\x53', '\x01', '\x01',
                                                 '\x0d', '\x01', '\x01', '\x01', '\x01', '\x01', '\x14', '\x00'};
  std::string bytes = QtTests::readWhole(from);
  const size_t set = bytes.find(kTimecodeComponent);
  ASSERT_NE(set, std::string::npos);
  const std::string tagBytes = {char(tag >> 8), char(tag & 0xFF), '\0'};
  const size_t item = bytes.find(tagBytes, set + kTimecodeComponent.size());
  ASSERT_LT(item, set + 200);
  const size_t length = uint8_t(bytes[item + 3]);
  for (size_t k = 0; k < length; ++k) bytes[item + 4 + k] = char(value >> (8 * (length - 1 - k)));
  QtTests::writeWhole(to, bytes);
}

// A timecode component whose base is no real rate gives no time codes;
// without a base the edit rate counts; drop frame only drops at multiples of
// 30 frames a second; a start past a day wraps.
TEST(ClipReaders, DamagedMxfTimecodeComponents) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string whole = folder.file("whole.mxf"), damaged = folder.file("damaged.mxf");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x32:rate=24",
                                     "-frames:v", "2", "-c:v", "prores_aw", "-timecode", "01:02:03:04", whole}),
            0);
  struct Case {
    const char* name;
    uint16_t tag;
    uint64_t value;
    std::vector<std::string> absolute;
  } cases[] = {
      {"base 65535", 0x1502, 0xFFFF, {}},
      {"base 0", 0x1502, 0, {"01:02:03:04", "01:02:03:05"}},
      {"drop frame at 24", 0x1503, 1, {"01:02:03:04", "01:02:03:05"}},
      {"start past a day", 0x1501, 24 * 86400 + 1, {"00:00:00:01", "00:00:00:02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setTimecodeItem(whole, damaged, c.tag, c.value);
    const auto reader = ClipReaderRegistry::open(damaged);
    EXPECT_EQ(reader->info().absoluteTimecodes, c.absolute);
    EXPECT_EQ(reader->info().relativeTimecodes.size(), c.absolute.size());
  }
}

// A camera movie with an upper-case name: size, frames, rate, its camera
// keys, the project rate for "Auto", and one time code per frame.
TEST(ClipReaders, CameraMovieTellsWhatItHolds) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string path = QtTests::makeCameraMovie(
      folder.file("A001.MOV"), {"--frames", "5", "--rate", "24/1", "--key", "com.kova.camera.ProjectFps=22:24000"});
  const auto reader = ClipReaderRegistry::open(path);
  const Clips::ClipInfo& info = reader->info();
  EXPECT_EQ(info.format, "QuickTime");
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 48u);
  EXPECT_EQ(info.frameCount, 5);
  EXPECT_DOUBLE_EQ(info.frameRate, 24.0);
  EXPECT_TRUE(info.hasCameraKeys);
  EXPECT_EQ(info.keys.at("com.kova.camera.CameraModel"), "KOVA KORIN");
  EXPECT_EQ(info.relativeTimecodes.size(), 5u);
  EXPECT_EQ(info.absoluteTimecodes.size(), 5u);
  EXPECT_DOUBLE_EQ(info.autoRate, 24.0);
  EXPECT_FALSE(info.encoding.known);
  Clips::ClipImage image;
  for (int k : {0, 2, 4}) {
    reader->readFrame(k, image);
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.rowBytes, 64u * 8);
  }
}

// The generator's own camera movie records its project rate as a float in
// frames per second: its time codes start where ffprobe reads the timecode
// track and count at 24.
TEST(ClipReaders, CameraMovieWithAFloatRateHasItsTimecodes) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string path = QtTests::makeCameraMovie(
      folder.file("float.mov"),
      {"--frames", "24", "--width", "128", "--height", "72", "--rate", "24/1", "--timecodes", "86400,1,2"});
  std::string probed;
  ASSERT_EQ(TestSupport::runProgram(
                {"ffprobe", "-v", "error", "-show_entries", "stream_tags=timecode", "-of", "default=nw=1:nk=1", path},
                &probed),
            0);
  EXPECT_EQ(probed.substr(0, probed.find('\n')), "01:00:00:00");
  const auto reader = ClipReaderRegistry::open(path);
  const Clips::ClipInfo& info = reader->info();
  ASSERT_EQ(info.absoluteTimecodes.size(), 24u);
  EXPECT_EQ(info.absoluteTimecodes.front(), "01:00:00:00");
  EXPECT_EQ(info.absoluteTimecodes.back(), "01:00:00:23");
  EXPECT_EQ(info.relativeTimecodes.back(), "00:00:00:23");
  EXPECT_DOUBLE_EQ(info.autoRate, 23.976);
  EXPECT_TRUE(info.notice.empty());
}

// ffmpeg's ProRes movie with a timecode track opens and decodes though its
// chunk offsets are 32-bit; one without a timecode track is refused with
// that reason.
TEST(ClipReaders, FfmpegMovieNeedsATimecodeTrack) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string timed = folder.file("timed.mov"), plain = folder.file("plain.mov");
  for (const std::string& path : {timed, plain}) {
    std::vector<std::string> command{
        "ffmpeg",    "-v", "error", "-f",        "lavfi", "-i", "testsrc2=size=64x48:rate=25",
        "-frames:v", "3",  "-c:v",  "prores_ks", "-y"};
    if (path == timed) command.insert(command.end(), {"-timecode", "10:00:00:00"});
    command.push_back(path);
    ASSERT_EQ(TestSupport::runProgram(command), 0);
  }
  const auto reader = ClipReaderRegistry::open(timed);
  EXPECT_EQ(reader->info().frameCount, 3);
  EXPECT_DOUBLE_EQ(reader->info().frameRate, 25.0);
  EXPECT_FALSE(reader->info().hasCameraKeys);
  Clips::ClipImage image;
  reader->readFrame(2, image);
  EXPECT_EQ(image.width, 64u);
  EXPECT_EQ(image.height, 48u);
  EXPECT_EQ(openFailure(plain), "Failed to load file at path " + plain + ": the movie has no timecode track");
}

// ffmpeg's movie counts its time codes at its timecode track's own rate: the
// texts of every frame start where ffprobe says and count on, and the
// relative ones from zero.
TEST(ClipReaders, FfmpegMovieTimecodesStartWhereFfprobeSays) {
  struct Case {
    const char* rate;
    const char* start;
    std::vector<std::string> absolute;
    std::vector<std::string> relative;
  } cases[] = {
      {"24",
       "01:00:00:00",
       {"01:00:00:00", "01:00:00:01", "01:00:00:02"},
       {"00:00:00:00", "00:00:00:01", "00:00:00:02"}},
      {"25",
       "23:59:59:24",
       {"23:59:59:24", "00:00:00:00", "00:00:00:01"},
       {"00:00:00:00", "00:00:00:01", "00:00:00:02"}},
      {"30000/1001",
       "00:00:59;28",
       {"00;00;59;28", "00;00;59;29", "00;01;00;02"},
       {"00;00;00;00", "00;00;00;01", "00;00;00;02"}},
      {"60",
       "10:00:00:00",
       {"10:00:00:00", "10:00:00:01", "10:00:00:02"},
       {"00:00:00:00", "00:00:00:01", "00:00:00:02"}},
  };
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + " " + c.start);
    const std::string path = folder.file("timed.mov");
    ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                       std::string("testsrc2=size=64x48:rate=") + c.rate, "-frames:v", "3", "-c:v",
                                       "prores_ks", "-profile:v", "3", "-timecode", c.start, path}),
              0);
    std::string probed;
    ASSERT_EQ(TestSupport::runProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                       "stream_tags=timecode", "-of", "default=nw=1:nk=1", path},
                                      &probed),
              0);
    probed = probed.substr(0, probed.find('\n'));
    const auto reader = ClipReaderRegistry::open(path);
    const Clips::ClipInfo& info = reader->info();
    EXPECT_FALSE(info.hasCameraKeys);
    ASSERT_EQ(info.absoluteTimecodes, c.absolute);
    EXPECT_EQ(info.relativeTimecodes, c.relative);
    std::string shown = info.absoluteTimecodes[0];
    if (probed.find(';') != std::string::npos) std::replace(shown.begin(), shown.end() - 3, ';', ':');
    EXPECT_EQ(shown, probed);
  }
}

// An MXF whose duration and index duration claim far more frames than its
// essence holds is refused on open, by the player's reader and by the
// extractor's, with that reason: its frames are never walked. Index entries
// and edit units of a constant size alike.
TEST(ClipReaders, MxfClaimingMoreFramesThanItHoldsIsRefused) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const char* const configs[] = {R"({"frames": 12, "index": "footer", "index_duration": 12})",
                                 R"({"frames": 12, "index": "footer", "index_duration": 12, "essence": "kovaraw",
                                     "cbr": true})"};
  for (const char* config : configs) {
    SCOPED_TRACE(config);
    const std::string whole = ClipTests::makeClip(config);
    const std::string path = folder.file("claiming.mxf");
    QtTests::writeWhole(path, whole);
    EXPECT_EQ(ClipReaderRegistry::open(path)->info().frameCount, 12);
    std::string claiming = whole;
    EXPECT_GE(ClipTests::setMxfDurations(claiming, 12, 1000000000), 3);
    QtTests::writeWhole(path, claiming);
    EXPECT_EQ(openFailure(path), "Error opening mxf file " + path + ": The clip claims more frames than it holds");
    EXPECT_EQ(TestSupport::thrownMessage([&] { KovaMxfUtil clip(path, nullptr); }),
              path + " : The clip claims more frames than it holds");
  }
}

// A frame decodes at its own header's size, checked against its container's
// before anything is allocated: a container claiming another size, or frames
// whose bytes cannot hold the size they claim, are refused naming the file
// and both sizes. Both readers take a container size rounded up to whole
// macroblocks.
TEST(ClipReaders, FramesOfAnotherSizeThanTheirContainerSaysAreRefused) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string mov = folder.file("whole.mov"), mxf = folder.file("whole.mxf");
  for (const std::string& path : {mov, mxf}) makeSmallProResClip(path);
  const std::string movie = QtTests::readWhole(mov), clip = QtTests::readWhole(mxf);
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // %s: the file's path; empty: decodes at 56x40
  };
  std::vector<Case> cases;
  const auto add = [&](const char* name, std::string bytes, const std::function<void(std::string&)>& damage,
                       const std::string& message) {
    damage(bytes);
    cases.push_back({name, bytes, message});
  };
  add(
      "movie.mov", movie, [](std::string& b) { setSampleDescriptionSize(b, 4096, 4096); },
      "Frame 1 of %s is 56x40, but its container says 4096x4096");
  add(
      "hollow.mov", movie,
      [](std::string& b) {
        setSampleDescriptionSize(b, 4096, 4096);
        setFrameHeaderSizes(b, 4096, 4096);
      },
      "Frame 1 of %s cannot be 4096x4096 (its container says 4096x4096): a frame of that size holds at least");
  add(
      "padded.mov", movie, [](std::string& b) { setSampleDescriptionSize(b, 64, 48); }, "");
  add(
      "clip.mxf", clip, [](std::string& b) { setPictureDescriptorSize(b, 4096, 4096); },
      "Frame 1 of %s is 56x40, but its container says 4096x4096");
  add(
      "hollow.mxf", clip,
      [](std::string& b) {
        setPictureDescriptorSize(b, 4096, 4096);
        setFrameHeaderSizes(b, 4096, 4096);
      },
      "Frame 1 of %s cannot be 4096x4096 (its container says 4096x4096): a frame of that size holds at least");
  add(
      "unpadded.mxf", clip, [](std::string& b) { setPictureDescriptorSize(b, 56, 40); }, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    QtTests::writeWhole(path, c.bytes);
    const auto reader = ClipReaderRegistry::open(path);
    for (const bool offered : {false, true}) {
      Clips::ClipImage image;
      std::vector<uint16_t> rows;
      if (offered)
        image.rgbRows = [&rows](uint32_t width, uint32_t height) {
          rows.assign(size_t(width) * height * 3, 0);
          return rows.data();
        };
      const std::string message = TestSupport::thrownMessage([&] { reader->readFrame(1, image); });
      if (c.message.empty()) {
        EXPECT_EQ(message, "no error");
        EXPECT_EQ(image.width, 56u);
        EXPECT_EQ(image.height, 40u);
        continue;
      }
      std::string expected = c.message;
      expected.replace(expected.find("%s"), 2, path);
      EXPECT_EQ(message.substr(0, expected.size()), expected);
      EXPECT_EQ(image.bytes.size(), 0u);
      EXPECT_TRUE(rows.empty());
    }
  }
}

// A frame the decoder refuses is reported with the failure in words, by
// both readers: here every frame header claims the reserved interlace mode.
TEST(ClipReaders, AFrameTheDecoderRefusesIsReportedInWords) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string mov = folder.file("reserved.mov"), mxf = folder.file("reserved.mxf");
  for (const auto& [path, expected] :
       {std::pair{mov, std::string("Error decoding ProRes frame 1: unsupported interlace or decode mode")},
        std::pair{mxf, "Error decoding ProRes frame 1 of " + mxf + ": unsupported interlace or decode mode"}}) {
    SCOPED_TRACE(path);
    makeSmallProResClip(path);
    std::string bytes = QtTests::readWhole(path);
    for (size_t at = bytes.find("icpf"); at != std::string::npos; at = bytes.find("icpf", at + 4))
      bytes[at + 16] |= 0x0C;
    QtTests::writeWhole(path, bytes);
    const auto reader = ClipReaderRegistry::open(path);
    Clips::ClipImage image;
    EXPECT_EQ(TestSupport::thrownMessage([&] { reader->readFrame(1, image); }), expected);
  }
}

// An allocation for a frame that fails is reported, naming the frame; it
// does not end the program. A child process under an address-space limit.
TEST(ClipReaders, AFrameThatCannotBeAllocatedIsReported) {
#ifdef LUMORA_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
  EXPECT_EXIT(std::exit(allocateUnderALimit()), testing::ExitedWithCode(0), "");
}

// DPX: one file, and a sequence by its sequence name; the recorded size,
// still frames, and a frame past the last refused with its reason.
TEST(ClipReaders, DpxFramesAndSequences) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  for (int k = 1; k <= 3; ++k) makeImageMagickDpx(folder.file("shot_000" + std::to_string(k) + ".Dpx"), "7x3");
  const auto single = ClipReaderRegistry::open(folder.file("shot_0002.Dpx"));
  EXPECT_EQ(single->info().frameCount, 1);
  EXPECT_TRUE(single->stillFrames());
  const auto sequence = ClipReaderRegistry::open(folder.file("shot_1-3####.Dpx"));
  const Clips::ClipInfo& info = sequence->info();
  EXPECT_EQ(info.frameCount, 3);
  EXPECT_EQ(info.width, 7u);
  EXPECT_EQ(info.height, 3u);
  EXPECT_FALSE(info.hasCameraHeader);
  Clips::ClipImage image;
  sequence->readFrame(2, image);
  EXPECT_EQ(image.layout, Clips::ClipImage::Layout::kRgb16);
  EXPECT_EQ(image.width, 7u);
  EXPECT_NE(TestSupport::thrownMessage([&] { sequence->readFrame(3, image); }).find("does not exist"),
            std::string::npos);
}

// Frames after the first, of the clip or of the next clip of its size, are
// read and decoded into memory already touched, fresh pages costing more than
// the decode. In a child process large blocks go back to the system when
// freed, as 4K frames always do, so that any fresh buffer shows as faults.
TEST(ClipReaders, DpxFramesOfOneSizeTouchNoFreshMemory) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  for (const char* name : {"a_0001.dpx", "a_0002.dpx", "b.dpx"}) makeImageMagickDpx(folder.file(name), "512x256");
  EXPECT_EXIT(
      {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        const auto first = ClipReaderRegistry::open(folder.file("a_1-2####.dpx"));
        const auto second = ClipReaderRegistry::open(folder.file("b.dpx"));
        Clips::ClipImage image;
        first->readFrame(0, image);
        const long before = minorPageFaults();
        first->readFrame(1, image);
        second->readFrame(0, image);
        const long faults = minorPageFaults() - before;
        // One frame's file alone is 128 pages.
        std::fprintf(stderr, "%ld page faults\n", faults);
        std::exit(withinPageBudget(faults, 32) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A frame that goes into the rows its owner offers holds neither its file
// nor planes of its own: the first frame of a clip touches the file's start
// and a band's lines, not the frame's size again. The rows get the planes'
// samples, RGB or RGBA.
TEST(ClipReaders, DpxFrameIntoOfferedRowsHoldsNoCopyOfTheFrame) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  // 2 MB of file and 3 MB of planes: some 1,300 pages.
  makeImageMagickDpx(folder.file("wide.dpx"), "1024x512");
  const auto reader = ClipReaderRegistry::open(folder.file("wide.dpx"));
  Clips::ClipImage planar;
  reader->readFrame(0, planar);
  ASSERT_EQ(planar.layout, Clips::ClipImage::Layout::kRgb16);
  std::vector<uint16_t> rows(size_t(1024) * 512 * 3, 1);
  EXPECT_EXIT(
      {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        // The child's own copy of the rows, before counting.
        std::fill(rows.begin(), rows.end(), uint16_t(2));
        Clips::ClipImage image;
        image.rgbRows = [&](uint32_t width, uint32_t height) {
          return width == 1024 && height == 512 ? rows.data() : nullptr;
        };
        const long before = minorPageFaults();
        reader->readFrame(0, image);
        const long faults = minorPageFaults() - before;
        std::fprintf(stderr, "%ld page faults\n", faults);
        std::exit(withinPageBudget(faults, 200) && image.layout == Clips::ClipImage::Layout::kInRgbRows &&
                          image.rgb.dc() == 0
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
  // RGBA rows, offered beside RGB ones, are taken first.
  for (const size_t samples : {size_t(3), size_t(4)}) {
    std::vector<uint16_t> offered(size_t(1024) * 512 * samples, 1);
    Clips::ClipImage image;
    image.rgbRows = [&](uint32_t, uint32_t) { return samples == 3 ? offered.data() : rows.data(); };
    if (samples == 4) image.rgbaRows = [&](uint32_t, uint32_t) { return offered.data(); };
    reader->readFrame(0, image);
    ASSERT_EQ(image.layout,
              samples == 4 ? Clips::ClipImage::Layout::kInRgbaRows : Clips::ClipImage::Layout::kInRgbRows);
    EXPECT_EQ(image.width, 1024u);
    EXPECT_EQ(image.height, 512u);
    for (uint32_t y : {0u, 255u, 511u})
      for (uint32_t x : {0u, 700u, 1023u}) {
        const uint16_t* pixel = offered.data() + (size_t(y) * 1024 + x) * samples;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(pixel[c], planar.rgb[c].line(int(y))[x]) << x << "," << y << "," << c;
        if (samples == 4) {
          EXPECT_EQ(pixel[3], 65535) << x << "," << y;
        }
      }
  }
}

// An open clip's info carries its format's traits, so that whoever is
// handed the info needs no reader; a reader made without the registry has
// them too.
TEST(ClipReaders, OpenClipsCarryTheirFormatsTraits) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  makeImageMagickDpx(folder.file("still.dpx"), "4x2");
  QtTests::writeWhole(folder.file("CAMERA.MXF"), ClipTests::makeClip(kCameraMxf));
  struct Case {
    const char* name;
    bool still;
    bool headers;
  } cases[] = {{"still.dpx", true, false}, {"CAMERA.MXF", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reader = ClipReaderRegistry::open(folder.file(c.name));
    EXPECT_EQ(reader->info().traits.stillFrames, c.still);
    EXPECT_EQ(reader->info().traits.frameHeaders, c.headers);
    EXPECT_EQ(reader->stillFrames(), c.still);
    EXPECT_EQ(reader->frameHeaders(), c.headers);
  }
  EXPECT_TRUE(Clips::DpxClipReader().stillFrames());
}

// Opening a clip and showing its first frame with its metadata opens it
// once: a movie's frames and camera keys come from one open and one parse.
TEST(ClipReaders, AClipIsOpenedOnceForItsFirstFrame) {
  TestSupport::TemporaryFolder folder("lumora-clipreader");
  const std::string mxf = folder.file("other.mxf");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=64x32:rate=25",
                                     "-frames:v", "2", "-c:v", "prores_aw", "-profile:v", "3", "-pix_fmt",
                                     "yuv422p10le", mxf}),
            0);
  const std::string mov = QtTests::makeCameraMovie(folder.file("camera.mov"), {"--frames", "2"});
  struct Case {
    std::string path;
    int opens;
  } cases[] = {{mxf, 1}, {mov, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ClipTests::FileOpenCounter counter(c.path);
    const auto reader = ClipReaderRegistry::open(c.path);
    Clips::ClipImage image;
    reader->frameMetadata(0);
    reader->readFrame(0, image);
    reader->readFrame(1, image);
    EXPECT_EQ(counter.count(), c.opens);
  }
}

}  // namespace ClipReaderTests
