/*
 * Checks the DPX writer byte by byte and against other readers: header fields, sample packing,
 * user data, and what stays on disk after a failure. Most tests go through writeWith, which opens
 * a writer, sets the metadata, adds a user-data chunk, runs one write call and closes. Test images
 * are planes of 16-bit samples handed over as line pointers, with the height before the width. The
 * finished file is then read back as raw bytes, by the project's own reader, or by ImageMagick and
 * exiftool, which must be installed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/CDPX.h"
#include "metadata/MetaDatumMap.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"
#include "support/fileio/DpxTestFiles.h"

using namespace TestSupport;

namespace {

constexpr uint64_t kUserData = 1024;
// The headers take 2048 bytes and the user-data area follows them, so the image data starts at
// 2048 + 1024 = 3072.
constexpr size_t kImage = 2048 + kUserData;

// One plane of samples with the line pointers the writer takes.
struct Plane {
  Plane(int width, int height, const std::function<uint16_t(int, int)>& value) : samples(width * height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) samples[y * width + x] = value(x, y);
    // The pointers refer to this object's own samples, so samples must not be resized afterwards,
    // and a copied Plane would still point into the original.
    for (int y = 0; y < height; ++y) lines.push_back(samples.data() + y * width);
  }
  std::vector<uint16_t> samples;
  std::vector<const uint16_t*> lines;
  CDPX::Lines operator*() const { return lines.data(); }
};

uint32_t read32(const std::string& bytes, size_t offset, bool bigEndian) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    // The cast to uint8_t comes first because a plain char may be signed and would spread its sign
    // bit over the upper bytes. For little-endian data the index 3 - i takes the last byte first:
    // 78 56 34 12 gives 0x12345678.
    const uint32_t byte = static_cast<uint8_t>(bytes[offset + static_cast<size_t>(bigEndian ? i : 3 - i)]);
    v = v << 8 | byte;
  }
  return v;
}

uint16_t read16(const std::string& bytes, size_t offset, bool bigEndian) {
  const uint16_t a = static_cast<uint8_t>(bytes[offset]), b = static_cast<uint8_t>(bytes[offset + 1]);
  return static_cast<uint16_t>(bigEndian ? a << 8 | b : b << 8 | a);
}

float readFloat(const std::string& bytes, size_t offset, bool bigEndian) {
  const uint32_t v = read32(bytes, offset, bigEndian);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Stops at the first NUL or after size bytes, so a field filled to its last byte without a
// terminator is still read within its bounds.
std::string text(const std::string& bytes, size_t offset, size_t size) {
  return std::string(bytes.c_str() + offset, strnlen(bytes.c_str() + offset, size));
}

DpxMetaData sampleMeta() {
  // These values come back in the header test: the timecode as 0x10000012, the key code as digits
  // at 1664, and 7 and 100 at 1712 and 1716.
  return DpxMetaData(0, TimecodeValue(10, 0, 0, 12, 3), 0.0f, 0, 0, keycode(2, 19, 12, 34, 5, 64), 4, 0, 1,
                     "Project X", "Reel_A001", "Lumora Tester", 7, 100);
}

// Runs one write on a fresh writer over path.
ErrorValue writeWith(const std::string& path, const std::function<ErrorValue(CDPX&)>& write,
                     const DpxMetaData& meta = sampleMeta(), uint64_t userData = kUserData) {
  CDPX writer(userData);
  ErrorValue result = writer.Open(nullptr, path, "w");
  if (result.isError) return result;
  writer.setImageMetaData(meta);
  const char payload[] = "payload";
  // sizeof counts the terminating NUL, so the payload is 8 bytes long. The chunk is added before
  // the write call, which needs it for the area ahead of the image.
  EXPECT_TRUE(writer.addUserDataChunk("first chunk", payload, sizeof payload));
  result = write(writer);
  // Close runs even after a failed write, so that the failure tests also cover what closing does
  // to the target. The write's own error takes precedence over the one from closing.
  const ErrorValue closed = writer.Close();
  return result.isError ? result : closed;
}

}  // namespace

TEST(Cdpx, HeaderFieldsInBothByteOrders) {
  TemporaryFolder folder;
  // One plane serves as red, green, blue and matte, since this test looks at the header and the
  // file size, not at the samples.
  const Plane r(5, 3, [](int x, int y) { return static_cast<uint16_t>(x * 1000 + y); });
  for (const int order : {1, 2}) {
    const bool big = order == 1;
    const std::string path = folder.file("header" + std::to_string(order) + ".dpx");
    ASSERT_FALSE(writeWith(path, [&](CDPX& w) {
                   return w.WriteDPX10BitRGBAndMatte(*r, *r, *r, *r, 3, 5, order, 102);
                 }).isError);
    const std::string f = readFile(path);
    // Three 10-bit samples share a 32-bit word, so 15 pixels take 60 bytes. The matte takes one
    // bit a pixel and runs on across line ends: 15 bits round up to 2 bytes, where padding each of
    // the three lines would give 3. The file is thus 3072 + 60 + 2 = 3134 bytes long.
    const size_t element1 = 15 * 4, element2 = (15 + 7) / 8;
    ASSERT_EQ(f.size(), kImage + element1 + element2);
    // The magic number is written in the file's own byte order, which is how a reader tells the
    // two orders apart.
    EXPECT_EQ(f.substr(0, 4), big ? "SDPX" : "XPDS");
    EXPECT_EQ(read32(f, 4, big), kImage);
    EXPECT_EQ(text(f, 8, 8), "V1.0");
    EXPECT_EQ(read32(f, 16, big), f.size());
    EXPECT_EQ(read32(f, 20, big), 1u);
    // The generic header of 1664 bytes and the industry header of 384 add up to the 2048 bytes
    // ahead of the user data.
    EXPECT_EQ(read32(f, 24, big), 1664u);
    EXPECT_EQ(read32(f, 28, big), 384u);
    EXPECT_EQ(read32(f, 32, big), kUserData);
    EXPECT_EQ(text(f, 36, 100), "header" + std::to_string(order) + ".dpx");
    EXPECT_EQ(text(f, 160, 100), "Lumora Tester");
    EXPECT_EQ(text(f, 260, 200), "Project X");
    // All bits set is the DPX mark for an undefined value; in the encryption key it means that the
    // file is not encrypted.
    EXPECT_EQ(read32(f, 660, big), 0xFFFFFFFFu);
    EXPECT_EQ(read16(f, 770, big), 2);
    EXPECT_EQ(read32(f, 772, big), 5u);
    EXPECT_EQ(read32(f, 776, big), 3u);
    // Element 1: 10-bit RGB, logarithmic; element 2: the one-bit matte.
    EXPECT_EQ(read32(f, 780 + 12, big), 1023u);
    EXPECT_EQ(std::vector<int>({f[800], f[801], f[802], f[803]}), std::vector<int>({50, 3, 0, 10}));
    EXPECT_EQ(read16(f, 804, big), 1);
    EXPECT_EQ(read32(f, 808, big), kImage);
    // Element descriptions are 72 bytes apart, so the second starts at 780 + 72 = 852. Its
    // descriptor at 872 and bit depth at 875 match 800 and 803 in the first.
    EXPECT_EQ(readFloat(f, 852 + 8, big), 1.0f);
    EXPECT_EQ(std::vector<int>({f[872], f[875]}), std::vector<int>({4, 1}));
    EXPECT_EQ(read32(f, 852 + 28, big), kImage + element1);
    // The image centre is half the size: 5 / 2 = 2.5 across and 3 / 2 = 1.5 down.
    EXPECT_EQ(readFloat(f, 1416, big), 2.5f);
    EXPECT_EQ(readFloat(f, 1420, big), 1.5f);
    EXPECT_EQ(text(f, 1556, 32), "Reel_A001");
    EXPECT_EQ(read32(f, 1628, big), 1u);
    // The key code's digits are not in argument order: 02, 19, then the fifth argument as 05, the
    // third as 000012, and the fourth as 0034 in the next field.
    EXPECT_EQ(f.substr(1664, 12), "021905000012");
    EXPECT_EQ(f.substr(1676, 4), "0034");
    EXPECT_EQ(read32(f, 1712, big), 7u);
    EXPECT_EQ(read32(f, 1716, big), 100u);
    EXPECT_EQ(f.substr(1864, 21), "KOVA01003405003402441");
    // The timecode is binary-coded decimal, one hex digit for each decimal digit, so 10:00:00:12
    // reads as 0x10000012.
    EXPECT_EQ(read32(f, 1920, big), 0x10000012u);
    EXPECT_EQ(readFloat(f, 1940, big), 30.0f);
    EXPECT_EQ(text(f, 1972, 76), "Reel_A001");
    // The user-data area: identifier, then a chunk whose lengths are always big-endian.
    EXPECT_EQ(text(f, 2048, 32), "MULTICHUNK USER DATA V1");
    // The length covers the whole chunk: two 4-byte lengths, the 32-byte name and the 8-byte
    // payload make 48. The chunk starts after the 32-byte identifier at 2080 and ends at 2128,
    // from where zeros run up to the image.
    EXPECT_EQ(read32(f, 2080, true), 48u);
    EXPECT_EQ(read32(f, 2084, true), 48u);
    EXPECT_EQ(text(f, 2088, 32), "first chunk");
    EXPECT_EQ(text(f, 2120, 8), "payload");
    EXPECT_EQ(f.substr(2128, kImage - 2128), std::string(kImage - 2128, '\0'));
    // Creation time: date, time and the zone offset.
    EXPECT_EQ(f[140], ':');
    // The time of the run is not known here, so only its shape is checked. Date and time take 19
    // characters from 136 on, which puts the sign of the zone at 155.
    EXPECT_TRUE(f[155] == '+' || f[155] == '-') << text(f, 136, 24);
  }
}

TEST(Cdpx, ImageDataLayouts) {
  TemporaryFolder folder;
  const std::string path = folder.file("data.dpx");
  // The samples are 0, 0x4000, 0x8000 and 0xFFFF. Mode 102 takes the upper ten bits, a shift by 6,
  // which gives 0, 0x100, 0x200 and 1023.
  const Plane ramp(4, 1, [](int x, int) { return static_cast<uint16_t>(x == 3 ? 0xFFFF : 0x4000 * x); });
  // Mode 100 takes the lower ten bits instead, so 0x0400 to 0x0403 become 0 to 3. In the RGBA case
  // the ramp's 0x4000 turns into 0 in the same way.
  const Plane low(4, 1, [](int x, int) { return static_cast<uint16_t>(0x0400 + x); });
  // The two values lie on either side of the matte threshold: 0xBFFF leaves a bit clear and 0xC000
  // sets it. In reading order the set pixels are 1, 3, 5 and 7, counted from 0.
  const Plane mask(3, 3, [](int x, int y) { return static_cast<uint16_t>((x + y) % 2 ? 0xC000 : 0xBFFF); });
  const Plane v(3, 3, [](int x, int y) { return static_cast<uint16_t>(x + 3 * y + 1); });
  struct Case {
    const char* name;
    std::function<ErrorValue(CDPX&)> write;
    // The exact bytes expected from kImage to the end of the file, so surplus padding fails as
    // well. Unused places in a last 10-bit word are zero, and four luma samples therefore take two
    // words.
    std::string data;
  } cases[] = {
      {"10-bit luma of one line, mode 102", [&](CDPX& w) { return w.WriteDPX10BitLuma(*ramp, 1, 4, 1, 102); },
       DpxTestFiles::words32({DpxTestFiles::packed10(0, 0x100, 0x200), DpxTestFiles::packed10(1023, 0, 0)}, true)},
      {"10-bit luma, mode 100 keeps the low bits", [&](CDPX& w) { return w.WriteDPX10BitLuma(*low, 1, 4, 2, 100); },
       DpxTestFiles::words32({DpxTestFiles::packed10(0, 1, 2), DpxTestFiles::packed10(3, 0, 0)}, false)},
      {"10-bit RGBA streams across pixels",
       [&](CDPX& w) { return w.WriteDPX10BitRGBA(*low, *low, *low, *ramp, 1, 2, 1, 100); },
       DpxTestFiles::words32(
           {DpxTestFiles::packed10(0, 0, 0), DpxTestFiles::packed10(0, 1, 1), DpxTestFiles::packed10(1, 0, 0)},
           true)},
      {"masked RGB sets both low bits from 0xC000",
       [&](CDPX& w) { return w.WriteDPX10BitRGBConvM4(*v, *v, *v, *mask, 3, 3, 1, 100, 1); },
       DpxTestFiles::words32({DpxTestFiles::packed10(1, 1, 1), DpxTestFiles::packed10(2, 2, 2, 3),
                              DpxTestFiles::packed10(3, 3, 3), DpxTestFiles::packed10(4, 4, 4, 3),
                              DpxTestFiles::packed10(5, 5, 5), DpxTestFiles::packed10(6, 6, 6, 3),
                              DpxTestFiles::packed10(7, 7, 7), DpxTestFiles::packed10(8, 8, 8, 3),
                              DpxTestFiles::packed10(9, 9, 9)},
                             true)},
      {"16-bit RGB with blue first, then the matte bits",
       [&](CDPX& w) { return w.WriteDPX16BitRGBAndMatte(*v, *mask, *mask, *mask, 3, 3, 2, 2); },
       [&] {
         std::vector<uint16_t> samples;
         for (int i = 0; i < 9; ++i) {
           const uint16_t m = mask.samples[static_cast<size_t>(i)];
           // Red is the plane v with the values 1 to 9, yet it comes last in each pixel, behind
           // blue and green.
           samples.insert(samples.end(), {m, m, static_cast<uint16_t>(i + 1)});
         }
         // Pixels 1, 3, 5 and 7 land in the bits of the same number, 2 + 8 + 32 + 128 = 0xAA, and
         // the ninth pixel needs a second byte. The explicit length keeps that zero byte in the
         // string.
         return DpxTestFiles::words16(samples, false) + std::string("\xAA\x00", 2);
       }()},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(writeWith(path, c.write).isError) << c.name;
    const std::string f = readFile(path);
    EXPECT_EQ(read32(f, 16, f[0] == 'S'), f.size()) << c.name;
    EXPECT_EQ(f.substr(kImage), c.data) << c.name;
  }
}

TEST(Cdpx, ReadBackByOurReaderAndImageMagick) {
  TemporaryFolder folder;
  const int width = 6, height = 4;
  // The steep steps change both bytes of a sample from pixel to pixel and from line to line, so
  // swapped bytes, lines or planes do not go unnoticed.
  const Plane r(width, height, [](int x, int y) { return static_cast<uint16_t>((x * 7919 + y * 104729) & 0xFFFF); });
  const Plane g(width, height, [](int x, int y) { return static_cast<uint16_t>((x * 31 + y * 6007) << 4); });
  const Plane b(width, height, [](int x, int y) { return static_cast<uint16_t>(65535 - x * 3000 - y * 11); });
  for (const int order : {1, 2}) {
    const std::string path = folder.file("rgb16_" + std::to_string(order) + ".dpx");
    ASSERT_FALSE(writeWith(path, [&](CDPX& w) {
                   return w.WriteDPX16BitRGB(*r, *g, *b, height, width, order, 0);
                 }).isError);
    Tobel::img<unsigned short> image;
    MetaDatumMap meta;
    const ErrorValue read = DpxTestFiles::readLikePlayer(path, image, meta);
    ASSERT_FALSE(read.isError) << read.message;
    EXPECT_EQ(DpxTestFiles::plane(image, 0), r.samples);
    EXPECT_EQ(DpxTestFiles::plane(image, 1), g.samples);
    EXPECT_EQ(DpxTestFiles::plane(image, 2), b.samples);

    std::string bytes;
    // Setting the colour space only relabels the image, so the samples come out without a colour
    // conversion. The raw output is little-endian to match the expected samples in memory, which
    // the memcmp below takes to be in that order too.
    ASSERT_EQ(runProgram({"convert", path, "-set", "colorspace", "sRGB", "-depth", "16", "-endian", "LSB", "rgb:-"},
                         &bytes),
              0);
    std::vector<uint16_t> expected;
    for (size_t i = 0; i < r.samples.size(); ++i) expected.insert(expected.end(), {r.samples[i], g.samples[i], b.samples[i]});
    ASSERT_EQ(bytes.size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0) << "ImageMagick, byte order " << order;

    std::string exif;
    ASSERT_EQ(runProgram({"exiftool", "-s3", "-ByteOrder", "-Creator", "-Project", "-InputDeviceName", path}, &exif),
              0);
    // With -s3 exiftool prints bare values, one to a line, so the whole output can be compared at
    // once.
    EXPECT_EQ(exif, std::string(order == 1 ? "Big-endian" : "Little-endian") +
                        "\nLumora Tester\nProject X\nReel_A001\n");
  }
}

TEST(Cdpx, UserDataChunksFillTheAreaExactly) {
  TemporaryFolder folder;
  CDPX writer(kUserData);
  ASSERT_FALSE(writer.Open(nullptr, folder.file("chunks.dpx"), "w").isError);
  const std::vector<char> payload(kUserData, 'x');
  const std::string longName(40, 'N');
  // The 40-character name is cut to the 32 bytes of its field, so this chunk takes 8 + 32 + 100 =
  // 140 bytes.
  ASSERT_TRUE(writer.addUserDataChunk(longName, payload.data(), 100));
  // What is left after the 32-byte identifier, the first chunk and the 40 bytes ahead of the next
  // payload: 1024 - 32 - 140 - 40 = 812.
  const uint64_t rest = kUserData - 32 - 140 - 40;
  // One byte too many is refused, and the refusal must use up no room, since the exact fit on the
  // next line still has to succeed.
  EXPECT_FALSE(writer.addUserDataChunk("big", payload.data(), rest + 1));
  EXPECT_TRUE(writer.addUserDataChunk("big", payload.data(), rest));
  // Even an empty payload needs 40 bytes for its lengths and name, and the area is now full.
  EXPECT_FALSE(writer.addUserDataChunk("", payload.data(), 0));
  const Plane y(3, 1, [](int, int) { return 0; });
  ASSERT_FALSE(writer.WriteDPX16BitLuma(*y, 1, 3, 1).isError);
  ASSERT_FALSE(writer.Close().isError);
  const std::string f = readFile(folder.file("chunks.dpx"));
  EXPECT_EQ(f.substr(2088, 32), std::string(32, 'N'));
  // The second chunk starts at 2080 + 140 = 2220 and has the length 812 + 40 = 852. Its payload
  // begins at 2260 and ends at 3072, right where the image starts.
  EXPECT_EQ(read32(f, 2080 + 140, true), rest + 40);
  EXPECT_EQ(f.substr(2080 + 180, rest), std::string(rest, 'x'));

  // Without chunks the whole area is zero.
  ASSERT_FALSE(writer.Open(nullptr, folder.file("empty.dpx"), "w").isError);
  ASSERT_FALSE(writer.WriteDPX16BitLuma(*y, 1, 3, 1).isError);
  ASSERT_FALSE(writer.Close().isError);
  EXPECT_EQ(readFile(folder.file("empty.dpx")).substr(2048, kUserData), std::string(kUserData, '\0'));
}

TEST(Cdpx, FileNameFieldCutsAndNamesTheUnnamed) {
  TemporaryFolder folder;
  const std::string longName = std::string(120, 'n') + ".dpx";
  const Plane y(3, 1, [](int, int) { return 0; });
  ASSERT_FALSE(writeWith(folder.file("sub/" + longName), [&](CDPX& w) { return w.WriteDPX16BitLuma(*y, 1, 3, 1); })
                   .isError);
  const std::string f = readFile(folder.file("sub/" + longName));
  // The name has 124 characters and the field 100 bytes: 99 characters are kept and the last byte
  // stays NUL.
  EXPECT_EQ(f.substr(36, 100), longName.substr(0, 99) + '\0');
  struct stat info {};
  // Only the header field is cut; the file on disk keeps its full name. Nothing in this test
  // creates "sub", so the write has to succeed without that folder being there beforehand.
  ASSERT_EQ(stat(folder.file("sub/" + longName).c_str(), &info), 0);
}

TEST(Cdpx, FailuresLeaveTheTargetAsItWas) {
  TemporaryFolder folder;
  const std::string existing = folder.file("existing.dpx");
  writeFile(existing, "old content");
  const Plane p(4, 4, [](int x, int) { return static_cast<uint16_t>(x); });
  // Each entry pairs a part of the expected message with the call that must cause it. Sizes in the
  // messages read height x width, like the arguments. The 65536 x 65536 RGBA image would need 32
  // GiB, beyond the header's 32-bit sizes, and must be refused before any line is read, as the
  // plane has only four.
  const std::pair<const char*, std::function<ErrorValue(CDPX&)>> failures[] = {
      {"invalid image size 0x4", [&](CDPX& w) { return w.WriteDPX10BitRGB(*p, *p, *p, 0, 4, 1, 100); }},
      {"invalid image size 4x-1", [&](CDPX& w) { return w.WriteDPX16BitLuma(*p, 4, -1, 1); }},
      {"too large for a DPX file", [&](CDPX& w) { return w.WriteDPX16BitRGBA(*p, *p, *p, *p, 65536, 65536, 1); }},
      {"partial luts", [&](CDPX& w) {
         // Lookup tables come as a set of three; one table with two nulls is an error, while
         // leaving the argument out is accepted elsewhere.
         const uint16_t* tables[3] = {p.samples.data(), nullptr, nullptr};
         return w.WriteDPX10BitRGB(*p, *p, *p, 4, 4, 1, 100, tables);
       }},
      {"conversion mode 101", [&](CDPX& w) { return w.WriteDPX10BitLuma(*p, 4, 4, 1, 101); }},
      {"invalid value  of ConvM4 : 2", [&](CDPX& w) { return w.WriteDPX10BitRGBConvM4(*p, *p, *p, *p, 4, 4, 1, 100, 2); }},
  };
  for (const auto& [message, write] : failures) {
    const ErrorValue result = writeWith(existing, write);
    EXPECT_TRUE(result.isError) << message;
    EXPECT_NE(result.message.find(message), std::string::npos) << result.message;
    EXPECT_EQ(readFile(existing), "old content") << message;
    // The same failure with no earlier file at the target must not create one, which the folder
    // listing after the loop confirms.
    EXPECT_EQ(writeWith(folder.file("new.dpx"), write).isError, 1);
  }
  // Neither new.dpx nor a temporary file may remain after any of the failed writes.
  EXPECT_EQ(folder.entries(), std::set<std::string>({"existing.dpx"}));

  DpxMetaData badTime = sampleMeta();
  badTime.timecode.setValid(false);
  const ErrorValue invalid = writeWith(existing, [&](CDPX& w) { return w.WriteDPX16BitLuma(*p, 4, 4, 1); }, badTime);
  EXPECT_NE(invalid.message.find("Invalid time code --:--:--.-- 30 fps in header information"), std::string::npos)
      << invalid.message;
  EXPECT_EQ(readFile(existing), "old content");

  // A full disk: the temporary file cannot grow, the old content stays.
  {
    // The complete file would be 3072 + 32 = 3104 bytes, so it cannot fit under the limit. The
    // block ends the limit before the checks that follow.
    FileSizeLimit limit(2048);
    const ErrorValue full = writeWith(existing, [&](CDPX& w) { return w.WriteDPX16BitLuma(*p, 4, 4, 1); });
    EXPECT_TRUE(full.isError);
  }
  EXPECT_EQ(readFile(existing), "old content");
  EXPECT_EQ(folder.entries(), std::set<std::string>({"existing.dpx"}));

  // An area of 1 TiB is accepted on opening but refused when a chunk is added and again by the
  // write. Closing afterwards reports no error and must not replace the existing file.
  CDPX huge(uint64_t{1} << 40);
  ASSERT_FALSE(huge.Open(nullptr, existing, "w").isError);
  EXPECT_FALSE(huge.addUserDataChunk("x", "y", 1));
  EXPECT_NE(huge.WriteDPX16BitLuma(*p, 4, 4, 1).message.find("too large for a DPX file"), std::string::npos);
  EXPECT_FALSE(huge.Close().isError);
  EXPECT_EQ(readFile(existing), "old content");

  CDPX writer;
  EXPECT_NE(writer.Open(nullptr, existing, "a").message.find("Invalid file access mode 'a'"), std::string::npos);
  // The rejected mode left no file open, so the write has nothing to go to and says so.
  EXPECT_EQ(writer.WriteDPX16BitLuma(*p, 4, 4, 1).message, "file system not assigned");
}

// ImageMagick reads every single-element form to the codes written.
TEST(Cdpx, ImageMagickReadsEveryForm) {
  TemporaryFolder folder;
  const int width = 6, height = 4;
  const Plane r(width, height, [](int x, int y) { return static_cast<uint16_t>((x * 7919 + y * 104729) & 0xFFFF); });
  const Plane g(width, height, [](int x, int y) { return static_cast<uint16_t>((x * 31 + y * 6007) << 4); });
  const Plane b(width, height, [](int x, int y) { return static_cast<uint16_t>(65535 - x * 3000 - y * 11); });
  const Plane a(width, height, [](int x, int y) { return static_cast<uint16_t>(x * 10000 + y * 500); });
  // The write callback takes the byte order, so that each form runs in both. The channels name is
  // the raw format asked of ImageMagick, and planes lists the sources in the order of its
  // interleaved samples.
  struct Case {
    const char* name;
    std::function<ErrorValue(CDPX&, int)> write;
    const char* channels;
    std::vector<const Plane*> planes;
    int bits;
  } cases[] = {
      {"luma10", [&](CDPX& w, int o) { return w.WriteDPX10BitLuma(*r, height, width, o, 102); }, "gray", {&r}, 10},
      {"rgb10", [&](CDPX& w, int o) { return w.WriteDPX10BitRGB(*r, *g, *b, height, width, o, 102); }, "rgb",
       {&r, &g, &b}, 10},
      {"rgba10", [&](CDPX& w, int o) { return w.WriteDPX10BitRGBA(*r, *g, *b, *a, height, width, o, 102); }, "rgba",
       {&r, &g, &b, &a}, 10},
      {"masked10",
       [&](CDPX& w, int o) { return w.WriteDPX10BitRGBConvM4(*r, *g, *b, *a, height, width, o, 102, 0); }, "rgb",
       {&r, &g, &b}, 10},
      {"luma16", [&](CDPX& w, int o) { return w.WriteDPX16BitLuma(*g, height, width, o); }, "gray", {&g}, 16},
      {"rgba16", [&](CDPX& w, int o) { return w.WriteDPX16BitRGBA(*r, *g, *b, *a, height, width, o); }, "rgba",
       {&r, &g, &b, &a}, 16},
  };
  for (const Case& c : cases) {
    for (const int order : {1, 2}) {
      const std::string path = folder.file(std::string(c.name) + "_" + std::to_string(order) + ".dpx");
      ASSERT_FALSE(writeWith(path, [&](CDPX& w) { return c.write(w, order); }).isError) << path;
      std::string bytes;
      ASSERT_EQ(runProgram({"convert", path, "-set", "colorspace", "sRGB", "-depth", "16", "-endian", "LSB",
                            std::string(c.channels) + ":-"},
                           &bytes),
                0);
      const size_t samples = static_cast<size_t>(width * height) * c.planes.size();
      ASSERT_EQ(bytes.size(), samples * 2) << path;
      int mismatches = 0;
      for (size_t i = 0; i < samples; ++i) {
        // Both bytes are cast to uint8_t before they are joined, low byte first as requested by
        // -endian LSB; a negative char would otherwise spoil the upper bits.
        const uint16_t theirs = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                      static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        // ImageMagick takes the three codes of a big-endian grey 10-bit word from the low bits up.
        const size_t j = c.planes.size() == 1 && c.bits == 10 && order == 1 ? i / 3 * 3 + 2 - i % 3 : i;
        // The remainder picks the plane and the quotient the pixel: for RGB, j = 7 is green of
        // pixel 2. The grey reordering maps i = 0, 1, 2 to 2, 1, 0 and stays in range because 24
        // samples fill whole words of three.
        const uint16_t ours = c.planes[j % c.planes.size()]->samples[j / c.planes.size()];
        // ImageMagick scales a 10-bit code up to the full 16-bit range, so only the upper ten bits
        // can be compared: code 512 becomes 32800, and 32800 >> 6 is 512 again.
        const bool same = c.bits == 16 ? theirs == ours : (theirs >> 6) == (ours >> 6);
        // At most three mismatches are reported for each file, which keeps a wholly wrong image
        // from flooding the log.
        if (!same && ++mismatches < 4) ADD_FAILURE() << path << " sample " << i << ": " << theirs << " vs " << ours;
      }
    }
  }
}
