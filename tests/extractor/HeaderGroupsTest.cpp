// A raw frame's header as report groups: the section groups with "Time
// Code" first, "Image Data CRC", and the look block read from the frame file
// for cameras with look files. Frames are written by Python's struct.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "extractor/HeaderGroups.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

// The defaults describe a frame whose look and video blocks can both be read, so a case names only
// what it changes. lookOffset counts from the start of the file, videoOffset from the start of the
// look block. Designated initialisers must follow the order of declaration.
struct FrameLayout {
  uint32_t family = 5;  // KORIN records look files
  std::string lookName = "Day_Exterior.kvl";
  std::string target = "com.apple.proapps.colorspace.dci.d65.gamma26";
  uint16_t videoVersion = 1;
  uint32_t lookOffset = 4096;
  uint32_t videoOffset = 192;
  bool truncateVideo = false;
};

// Writes the frame with Python and returns the nineteen video values as
// Python's "%f" prints them, in block order.
std::vector<std::string> writeFrame(const std::string& path, const FrameLayout& layout) {
  // The header is 4096 bytes of 0xFF with a few fields set, followed by a look block of 400 bytes.
  // The video block takes 4 + 2 + 2 + 19 * 4 = 84 bytes and at offset 192 ends at 276, inside the
  // look block. Its values run from -1.5 to 3.0 in steps of 0.25, so they all differ and a swapped
  // pair shows. With the default offsets the cut leaves 4096 + 192 + 40 = 4328 bytes, ending
  // inside the video block.
  const char* script = R"(
import struct, sys
path, family, name, target, version, look_at, video_at, cut = sys.argv[1:9]
family, version, look_at, video_at, cut = int(family), int(version), int(look_at), int(video_at), cut == '1'
h = bytearray(b'\xff' * 4096)
struct.pack_into('<I', h, 356, family)
struct.pack_into('<HH', h, 780, 1, 0)
h[736:768] = bytes(32)
struct.pack_into('<II', h, 240, look_at, 400)
look = bytearray(400)
look[36:36 + 64] = name.encode()[:64].ljust(64, b'\0')
look[100:164] = target.encode()[:64].ljust(64, b'\0')
struct.pack_into('<II', look, 172, video_at, 84)
values = [0.25 * i - 1.5 for i in range(19)]
video = struct.pack('<IH2x19f', 84, version, *values)
look[video_at:video_at + 84] = video
data = bytes(h) + bytes(max(0, look_at - 4096)) + bytes(look)
if cut:
    data = data[:look_at + video_at + 40]
open(path, 'wb').write(data)
for v in struct.unpack('<19f', video[8:]):
    print('%f' % v)
)";
  std::string out;
  // The arguments must keep the order in which the script unpacks sys.argv[1:9].
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, path, std::to_string(layout.family),
                                     layout.lookName, layout.target, std::to_string(layout.videoVersion),
                                     std::to_string(layout.lookOffset), std::to_string(layout.videoOffset),
                                     layout.truncateVideo ? "1" : "0"},
                                    &out),
            0);
  std::vector<std::string> values;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) values.push_back(line);
  return values;
}

// Holds both sources that a conversion needs: the header bytes in memory and the open file for the
// look block. The stream is closed with the frame, and a null stream is left alone.
struct Frame {
  KovaRawHeader holder;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream{nullptr, &std::fclose};
};

// Returns nothing so that ASSERT can be used. A failed check leaves only this function, and the
// frame may then have no stream.
void openFrame(const std::string& path, Frame& frame) {
  const std::string bytes = TestSupport::readFile(path);
  ASSERT_GE(bytes.size(), 4096u);
  std::memcpy(frame.holder.fileHeader().bytes, bytes.data(), 4096);
  frame.stream.reset(std::fopen(path.c_str(), "rb"));
  ASSERT_NE(frame.stream, nullptr);
}

std::vector<std::string> entryNames(const MetaDataGroup& group) {
  std::vector<std::string> names;
  for (const auto& e : group.entries) names.push_back(e.name);
  return names;
}

// The order in the report, which puts the slopes last, while the block stores them ahead of the
// red, green and blue gammas. kBlockIndex maps a place here to one in the block: "Video Gamma Red"
// is at 10 here and 13 there, so its value is 0.25 * 13 - 1.5 = 1.75.
const std::vector<std::string> kVideoOrder = {
    "Video Knee",           "Video Black Gamma",      "Video Gamma",           "Video Saturation",
    "Video Saturation Red", "Video Saturation Yellow", "Video Saturation Green", "Video Saturation Cyan",
    "Video Saturation Blue", "Video Saturation Magenta", "Video Gamma Red",     "Video Gamma Green",
    "Video Gamma Blue",     "Video Pedestal Red",     "Video Pedestal Green",  "Video Pedestal Blue",
    "Video Slope Red",      "Video Slope Green",      "Video Slope Blue"};
// Block position of each name above (Knee at 8, then four bytes apiece with
// slopes before gammas and pedestals).
const int kBlockIndex[19] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 18, 10, 11, 12};

}  // namespace

TEST(HeaderGroups, LookBlockEntriesFromTheFrameFile) {
  TestSupport::TemporaryFolder folder("lumora-groups");
  for (bool hex : {false, true}) {
    const std::string path = folder.file("A001.000000.kov");
    const auto values = writeFrame(path, FrameLayout{});
    ASSERT_EQ(values.size(), 19u);
    Frame frame;
    openFrame(path, frame);
    MetaDataExtractor extractor;
    extractor.setHexOutput(hex);
    std::vector<MetaDataGroup> groups;
    HeaderGroups(extractor).frameHeaderToGroups(frame.holder, groups, frame.stream.get());
    ASSERT_EQ(groups.size(), 12u);
    // "Time Code" comes first, which puts the image content group at index 4 rather than at 3 as
    // in the field catalogue.
    const MetaDataGroup& content = groups[4];
    ASSERT_EQ(content.name, "Image Content Information");
    EXPECT_EQ(content.getEntry("Custom LUT File Name").value, "Day_Exterior.kvl");
    EXPECT_EQ(content.getEntry("Custom 3D LUT").value, "ON");
    EXPECT_EQ(content.getEntry("Look Target Color Space").value, "P3-D65");
    // The conversion also leaves the short name of the look's target colour space in the
    // extractor, not just in the groups.
    EXPECT_EQ(extractor.getColorSpaceName(), "P3-D65");
    const int look = content.indexOf("Look");
    const int burned = content.indexOf("Look Burned In");
    // The nineteen video entries stand directly before "Look", so a smaller index would make the
    // subscript below negative.
    ASSERT_GE(look, 19);
    for (int i = 0; i < 19; ++i) {
      const MetaDataEntry& e = content.entries[look - 19 + i];
      EXPECT_EQ(e.name, kVideoOrder[i]);
      // Both sides are texts with six decimals, so the comparison covers the number format as well
      // as the value.
      EXPECT_EQ(e.value, values[kBlockIndex[i]]) << e.name;
      EXPECT_EQ(e.attributes.count("Hex"), hex ? 1u : 0u);
    }
    EXPECT_EQ(entryNames(content)[burned - 3], "Custom LUT File Name");
    EXPECT_EQ(entryNames(content)[burned - 1], "Look Target Color Space");
    EXPECT_EQ(content.entries.back().name, "Image Data CRC");
    EXPECT_EQ(content.entries.back().value, "--");
  }
}

TEST(HeaderGroups, LookBlockCasesThatLeaveEntriesOut) {
  // Longer than the 64-byte name field, so the script cuts it and the stored name fills the field
  // with no NUL at its end.
  const std::string longName(80, 'L');
  const struct {
    std::string name;
    FrameLayout layout;
    bool withStream;
    bool lookEntries;
    bool videoEntries;
    std::string lookName;
    std::string lut;
  } cases[] = {
      {"no stream", FrameLayout{}, false, false, false, "", ""},
      {"camera without looks", FrameLayout{.family = 1}, true, false, false, "", ""},
      {"empty look name", FrameLayout{.lookName = ""}, true, true, true, "", "OFF"},
      {"name cut to 64", FrameLayout{.lookName = longName}, true, true, true, std::string(64, 'L'), "ON"},
      {"video version 2", FrameLayout{.videoVersion = 2}, true, true, false, "Day_Exterior.kvl", "ON"},
      {"video block past the end", FrameLayout{.truncateVideo = true}, true, true, false, "Day_Exterior.kvl", "ON"},
      {"look block past the end", FrameLayout{.lookOffset = 0xFFFFFF00u}, true, false, false, "", ""},
      {"video offset far out", FrameLayout{.videoOffset = 0xFFFFFF00u}, true, true, false, "Day_Exterior.kvl", "ON"},
  };
  // Each case changes one condition. Without a stream, with a camera family that has no looks, or
  // with a look block outside the file, none of the look entries appear. When only the video block
  // is unusable, the name, LUT state and target colour space must still be there.
  for (const auto& c : cases) {
    TestSupport::TemporaryFolder folder("lumora-groups");
    const std::string path = folder.file("A001.000000.kov");
    FrameLayout layout = c.layout;
    // Python cannot place a block at a huge offset: write it at 4096 and
    // point the header elsewhere afterwards.
    const uint32_t lookOffset = layout.lookOffset;
    const uint32_t videoOffset = layout.videoOffset;
    if (lookOffset != 4096) layout.lookOffset = 4096;
    if (videoOffset != 192) layout.videoOffset = 192;
    writeFrame(path, layout);
    std::string bytes = TestSupport::readFile(path);
    std::memcpy(bytes.data() + 240, &lookOffset, 4);
    // The blocks were written at their default places, so this field lies at 4096 + 172 = 4268 in
    // every case, still inside the shortened file of 4328 bytes. For ordinary cases the same value
    // is written back. The huge offset added to 4096 in 32 bits would wrap round to 3840, back
    // inside the header.
    std::memcpy(bytes.data() + 4096 + 172, &videoOffset, 4);
    TestSupport::writeFile(path, bytes);
    Frame frame;
    openFrame(path, frame);
    MetaDataExtractor extractor;
    std::vector<MetaDataGroup> groups;
    HeaderGroups(extractor).frameHeaderToGroups(frame.holder, groups, c.withStream ? frame.stream.get() : nullptr);
    ASSERT_EQ(groups.size(), 12u) << c.name;
    const MetaDataGroup& content = groups[4];
    EXPECT_EQ(content.indexOf("Custom LUT File Name") >= 0, c.lookEntries) << c.name;
    EXPECT_EQ(content.indexOf("Look Target Color Space") >= 0, c.lookEntries) << c.name;
    EXPECT_EQ(content.indexOf("Video Knee") >= 0, c.videoEntries) << c.name;
    // The checksum entry closes the group whether or not look entries were put in.
    EXPECT_EQ(content.entries.back().name, "Image Data CRC") << c.name;
    if (!c.lookEntries) continue;
    EXPECT_EQ(content.getEntry("Custom LUT File Name").value, c.lookName) << c.name;
    // The LUT state follows the name: "OFF" for an empty one, "ON" otherwise, even when the video
    // block could not be read.
    EXPECT_EQ(content.getEntry("Custom 3D LUT").value, c.lut) << c.name;
  }
}

TEST(HeaderGroups, TimeCodeFirstAndSectionOrder) {
  KovaRawHeader holder;
  // With no field set and no stream, all twelve groups must still appear.
  std::memset(holder.fileHeader().bytes, 0xFF, sizeof holder.fileHeader().bytes);
  MetaDataExtractor extractor;
  std::vector<MetaDataGroup> groups;
  HeaderGroups(extractor).frameHeaderToGroups(holder, groups, nullptr);
  std::vector<std::string> names;
  for (const auto& g : groups) names.push_back(g.name);
  // This order is not that of the field catalogue, which has noise reduction and frame lines ahead
  // of "Camera Information" and "Time Code" at the end. An index into one list therefore does not
  // fit the other.
  EXPECT_EQ(names, (std::vector<std::string>{"Time Code", "Clip Information", "Camera Device Information",
                                             "Image Data Information", "Image Content Information",
                                             "Lens Information", "VFX Information", "Sound Information",
                                             "Camera Information", "Frame Line Information",
                                             "Noise Reduction Information", "Root Information"}));
  ASSERT_EQ(groups[0].entries.size(), 1u);
  EXPECT_EQ(groups[0].entries[0].name, "Master TC");
  // "Master TC" appears twice, here and in "Camera Device Information" at index 2, and both must
  // show the same value.
  EXPECT_EQ(groups[0].entries[0].value, groups[2].getEntry("Master TC").value);
}
