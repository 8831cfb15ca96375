// The extractor's MXF utility assembling a frame as an in-memory raw camera
// file with the clip's look block (read back by an independent Python
// reader), and the metadata groups of a frame with the clip's look items.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ClipFixture.h"
#include "LookBlockParser.h"
#include "QtMetaOwner.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "metadata/MetaDataGroup.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace KovaMxfUtilLookTests {

using namespace ClipTests;
using TestSupport::TemporaryFolder;

namespace {

// Receives what the utility reports. Tests switch hex output on through a field, and each colour
// space name is appended rather than overwritten, so a repeated report shows up as a second
// element.
class Owner : public QtTests::QtMetaOwner {
 public:
  bool getHexOutput() const override { return hex; }
  void setColorSpaceName(const std::string& name) override { colourSpaces.push_back(name); }
  bool hex = false;
  std::vector<std::string> colourSpaces;
};

// A generated clip on disk together with its bytes and its manifest. The order of the members
// matters: makeClip fills the manifest while bytes is being initialised, so the manifest must be
// constructed before it, and path needs the folder. The object has to outlive the utility that
// reads the file.
struct ClipFile {
  TemporaryFolder folder{"lumora-kovamxfutil-look"};
  Manifest manifest;
  std::string bytes;
  std::string path;
  explicit ClipFile(const std::string& json) : bytes(makeClip(json, &manifest)), path(folder.file("clip.mxf")) {
    TestSupport::writeFile(path, bytes);
  }
};

// Copies instead of casting, because the address need not be aligned for a 32-bit read; the value
// is in the machine's byte order.
uint32_t word(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

// Keeps the order of the entries, so an index from indexOf fits this list as well.
std::vector<std::string> entryNames(const MetaDataGroup& group) {
  std::vector<std::string> names;
  for (const MetaDataEntry& entry : group.entries) names.push_back(entry.name);
  return names;
}

}  // namespace

// Checks the buffer as header, picture and look block in a row, and the header words that locate
// them. For a picture of 1000 bytes and a block of 500 the buffer has 5596 bytes, and the block
// starts at 5096.
TEST(KovaMxfUtilLook, FrameAssembledWithTheClipsLookBlock) {
  struct Case {
    const char* name;
    const char* config;
    // An error code does not mean an empty answer: the cases that expect KOVAMXF_ERR_NOT_AVAILABLE
    // still get a buffer, one of them even with a look block.
    int32_t result;
    bool block;
    const char* video;  // the video parameter key the reader finds
    const char* design;
  };
  // The place in "luts" is the item number and null leaves the item out. The last case has only
  // items 1 and 3, which do not make a block.
  const Case cases[] = {
      {"LUT, look file and video parameters", R"({"frames": 3, "channels": 0})", 0, true, "com.kova.lmr.video_param",
       "6c6f6f6b2d64657369676e"},
      {"LUT without video parameters", R"({"frames": 3, "channels": 0, "video_parameters": false})",
       KOVAMXF_ERR_NOT_AVAILABLE, true, "", "6c6f6f6b2d64657369676e"},
      {"LUT without look file", R"({"frames": 3, "channels": 0, "look_file": false})", 0, true,
       "com.kova.lmr.video_param", ""},
      {"no LUT item 0 or 2", R"({"frames": 3, "channels": 0, "luts": [null, 3, null, 3]})", KOVAMXF_ERR_NOT_AVAILABLE,
       false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipFile clip(c.config);
    Owner owner;
    KovaMxfUtil util(clip.path, &owner);
    // The first and the last of the three frames, so that a picture taken from the wrong frame is
    // noticed.
    for (uint64_t k : {0u, 2u}) {
      uint8_t header[4096];
      uint8_t* raw = nullptr;
      uint64_t size = 0;
      ASSERT_EQ(util.readLookData(k, header, &raw, &size), c.result);
      ASSERT_NE(raw, nullptr);
      // The caller owns the buffer, also after an error code, and has to free it with delete[].
      std::unique_ptr<uint8_t[]> owned(raw);
      const Span picture = clip.manifest.pictures[k];
      // Word 244 is the size of the block and word 240 its offset. Without a block the size is 0,
      // so the same sum holds for both kinds of case.
      const uint32_t blockSize = word(header + 244);
      ASSERT_EQ(size, 4096 + picture.size + blockSize);
      EXPECT_EQ(std::memcmp(raw, header, 4096), 0);
      EXPECT_EQ(word(header + 68), 4096u);
      EXPECT_EQ(word(header + 72), picture.size);
      EXPECT_EQ(word(header + 236), 2u);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(raw) + 4096, picture.size),
                clip.bytes.substr(picture.offset, picture.size));
      // The frame's own header values stay: the overlay's frame timecode.
      uint8_t library[4096];
      ASSERT_EQ(util.readFrameHeader(k, library), 0);
      EXPECT_EQ(word(header + 428), word(library + 428));
      if (!c.block) {
        // No block is marked by an offset with all bits set, not by 0.
        EXPECT_EQ(word(header + 240), 0xFFFFFFFFu);
        EXPECT_EQ(blockSize, 0u);
        continue;
      }
      EXPECT_EQ(word(header + 240), 4096 + picture.size);
      TemporaryFolder folder("lumora-kovamxfutil-raw");
      // The reader takes a path, so the buffer is stored as a file of its own, and the block is
      // found in it by offset and size alone.
      TestSupport::writeFile(folder.file("frame.raw"), std::string(reinterpret_cast<char*>(raw), size));
      auto fields = parseLookBlock(folder.file("frame.raw"), 4096 + picture.size, blockSize);
      EXPECT_EQ(fields["total"], std::to_string(blockSize));
      EXPECT_EQ(fields["samples"], "2,15,28,41");  // item 2 over item 0
      EXPECT_EQ(fields["video_key"], c.video);
      EXPECT_EQ(fields["design"], c.design);
      // The look's name goes with the look file: without one both texts are empty, even though the
      // LUT is there.
      EXPECT_EQ(fields["name"], std::string(c.design).empty() ? "" : "Warm Look");
      EXPECT_EQ(fields["colour_space"], "rec1886");
    }
  }
}

TEST(KovaMxfUtilLook, FailedLookupsAreReportedAndGiveNoBuffer) {
  ClipFile clip(R"({"frames": 3, "channels": 0})");
  Owner owner;
  KovaMxfUtil util(clip.path, &owner);
  uint8_t header[4096];
  // Starts as a pointer that is not null, with a size that is not 0, to show that a failed call
  // resets both. It points into the local header and must not be freed. Frame 3 is the first index
  // beyond the three frames.
  uint8_t* raw = reinterpret_cast<uint8_t*>(header);
  uint64_t size = 7;
  EXPECT_EQ(util.readLookData(3, header, &raw, &size), KOVAMXF_ERR_RANGE);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(owner.count("Failed to retrieve span of frame 3\n", 4), 1);
}

TEST(KovaMxfUtilLook, LookTooBigForTheWorkAreaIsLeftOut) {
  // A 57-point LUT needs 1,111,170 bytes, more than the 1 MiB area.
  ClipFile clip(R"({"frames": 1, "channels": 0, "luts": [57, null, null, null]})");
  Owner owner;
  KovaMxfUtil util(clip.path, &owner);
  uint8_t header[4096];
  uint8_t* raw = nullptr;
  uint64_t size = 0;
  // The error concerns only the look: the frame still comes back as header and picture, marked
  // like a frame without a look block, and the buffer has to be freed as usual.
  EXPECT_EQ(util.readLookData(0, header, &raw, &size), KOVAMXF_ERR_NO_SPACE);
  std::unique_ptr<uint8_t[]> owned(raw);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(size, 4096 + clip.manifest.pictures[0].size);
  EXPECT_EQ(word(header + 240), 0xFFFFFFFFu);
  EXPECT_EQ(word(header + 244), 0u);
  EXPECT_EQ(owner.count("Error reading Look LUT: LUT is too big!\n", 4), 1);
}

TEST(KovaMxfUtilLook, FrameGroupsCarryTheClipsLook) {
  ClipFile clip(R"({"frames": 2, "channels": 0, "luts": [2, 3, null, null],
                    "colour_space": "rec2020.d65.gamma24"})");
  Owner owner;
  // Has to be set before the groups are filled, as the check of the video entries reads their
  // "Hex" attribute.
  owner.hex = true;
  KovaMxfUtil util(clip.path, &owner);
  uint8_t header[4096];
  ASSERT_EQ(util.readFrameHeader(1, header), 0);
  std::vector<MetaDataGroup> groups;
  util.fillFrameMetadata(header, groups, 1);

  std::vector<std::string> names;
  for (const MetaDataGroup& group : groups) names.push_back(group.name);
  // Compares the whole list, so a group that is added, missing or moved fails the test.
  EXPECT_EQ(names, (std::vector<std::string>{"Time Code", "Clip Information", "Camera Device Information",
                                             "Image Data Information", "Image Content Information",
                                             "Lens Information", "VFX Information", "Sound Information",
                                             "Camera Information", "Frame Line Information",
                                             "Noise Reduction Information", "Root Information"}));
  // The "Time Code" group holds a single entry, which must repeat the value from the camera device
  // group.
  const MetaDataEntry masterTc = findGroup(groups, "Camera Device Information")->getEntry("Master TC");
  ASSERT_EQ(groups[0].entries.size(), 1u);
  EXPECT_EQ(groups[0].entries[0].name, "Master TC");
  EXPECT_EQ(groups[0].entries[0].value, masterTc.value);

  const MetaDataGroup& content = *findGroup(groups, "Image Content Information");
  const std::vector<std::string> rows = entryNames(content);
  const int burned = content.indexOf("Look Burned In");
  // The three look rows stand directly before this one. indexOf gives -1 for a missing name, so
  // the assertion also keeps the indexes below from going negative.
  ASSERT_GE(burned, 3);
  EXPECT_EQ(rows[burned - 3], "Custom LUT File Name");
  EXPECT_EQ(content.entries[burned - 3].value, "Warm Look");
  EXPECT_EQ(rows[burned - 2], "Custom 3D LUT");
  EXPECT_EQ(content.entries[burned - 2].value, "ON");
  EXPECT_EQ(rows[burned - 1], "Look Target Color Space");
  // LUT item 1 is asked for before item 0.
  EXPECT_EQ(content.entries[burned - 1].value, "REC-2020");
  // The name is passed on to the owner too, and only once, although the clip has two LUT items.
  EXPECT_EQ(owner.colourSpaces, std::vector<std::string>{"REC-2020"});
  EXPECT_EQ(rows.back(), "Image Data CRC");
  EXPECT_EQ(content.entries.back().value, "--");

  // The 19 video entries right before "Look", each from its parameter: the
  // generator's parameter i holds the bits 1000 + i.
  const std::pair<const char*, int> video[] = {
      {"Video Knee", 0},           {"Video Black Gamma", 1},      {"Video Gamma", 2},
      {"Video Saturation", 3},     {"Video Saturation Red", 4},   {"Video Saturation Yellow", 5},
      {"Video Saturation Green", 6}, {"Video Saturation Cyan", 7}, {"Video Saturation Blue", 8},
      {"Video Saturation Magenta", 9}, {"Video Gamma Red", 13},   {"Video Gamma Green", 14},
      {"Video Gamma Blue", 15},    {"Video Pedestal Red", 16},    {"Video Pedestal Green", 17},
      {"Video Pedestal Blue", 18}, {"Video Slope Red", 10},       {"Video Slope Green", 11},
      {"Video Slope Blue", 12}};
  const int look = content.indexOf("Look");
  // Stops the test if "Look" is missing or too near the start for 19 entries to stand before it.
  ASSERT_GE(look, 19);
  for (int i = 0; i < 19; ++i) {
    const MetaDataEntry& entry = content.entries[look - 19 + i];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.name, video[i].first);
    // Bits around 1000 read as a float are about 1.4e-42, which prints as zero, so the value
    // cannot tell one parameter from another; only the hex text can.
    EXPECT_EQ(entry.value, "0.0000");
    char bits[16];
    // Lowest byte first: parameter 13 holds 1013, or 0x3F5, and gives F5.03.00.00. The largest,
    // 1018, is 0x3FA, so the second byte is 03 throughout.
    std::snprintf(bits, sizeof bits, "%02X.03.00.00", (1000 + video[i].second) & 0xff);
    EXPECT_EQ(entry.attributes.at("Hex"), bits);
  }
}

// Without a look the three LUT rows remain and show "--", while the video rows are left out
// altogether and no colour space is reported to the owner.
TEST(KovaMxfUtilLook, FrameGroupsOfAClipWithoutLook) {
  ClipFile clip(R"({"frames": 1, "channels": 0, "luts": [null, null, null, null], "look_file": false,
                    "video_parameters": false})");
  Owner owner;
  KovaMxfUtil util(clip.path, &owner);
  uint8_t header[4096];
  ASSERT_EQ(util.readFrameHeader(0, header), 0);
  std::vector<MetaDataGroup> groups;
  util.fillFrameMetadata(header, groups, 0);
  const MetaDataGroup& content = *findGroup(groups, "Image Content Information");
  for (const char* name : {"Custom LUT File Name", "Custom 3D LUT", "Look Target Color Space"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(content.getEntry(name).value, "--");
    EXPECT_LT(content.indexOf(name), content.indexOf("Look Burned In"));
  }
  EXPECT_EQ(content.indexOf("Video Knee"), -1);
  EXPECT_TRUE(owner.colourSpaces.empty());
}

}  // namespace KovaMxfUtilLookTests
