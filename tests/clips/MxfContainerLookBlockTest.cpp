// The clip's look assembled as one "KOVLUT3D" block from the MXF maker
// metadata, checked by an independent Python reader (layout, sizes, MD5).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClipFixture.h"
#include "LookBlockParser.h"
#include "clips/containers/ClipLookBlock.h"
#include "clips/containers/LookBlockSeal.h"
#include "metadata/MetaDataEntry.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace MxfContainerLookBlockTests {

using namespace ClipTests;

namespace {

// One clip configuration with what the reader must find in its block. The last three fields are
// byte counts from the start of the block: where the LUT begins, where the video part begins and
// where the block ends.
struct LookCase {
  const char* name;
  const char* config;
  uint32_t n;
  const char* samples;  // the first four of LUT item k: i * 13 + k
  const char* lookName;
  const char* design;
  bool video;
  uint32_t lutAt, videoAt, total;
};

// The reader reports design data as hexadecimal text, so the expected value is kept in that form.
const std::string kDesign = "6c6f6f6b2d64657369676e";  // "look-design"
const std::string kVideoValues =
    "1000,1001,1002,1003,1004,1005,1006,1007,1008,1009,1010,1011,1012,1013,1014,1015,1016,1017,1018";

// Throws when the clip does not open, since ASSERT cannot be used in a function that returns a
// value. The block is returned by value and outlives the clip and file closed here. A null items
// list is allowed.
std::vector<uint8_t> buildFrom(const std::string& config, std::vector<MetaDataEntry>* items) {
  MemoryFile file(makeClip(config));
  OpenClip clip(file, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  if (!clip.get()) throw std::runtime_error("clip did not open");
  return KovaFileIO::buildLookBlock(clip.get(), items);
}

// The reader takes a path, so the block goes through a temporary file, and the folder has to live
// until parsing is done. A block the reader rejects surfaces as std::runtime_error, which the
// digest tests rely on.
std::map<std::string, std::string> parsed(const std::vector<uint8_t>& block) {
  TestSupport::TemporaryFolder folder("lumora-look");
  TestSupport::writeFile(folder.file("look.bin"), std::string(block.begin(), block.end()));
  return parseLookBlock(folder.file("look.bin"));
}

}  // namespace

TEST(MxfContainerLookBlock, LayoutMatchesAnIndependentReader) {
  // The LUT part is 12 bytes plus 6 per entry, rounded up to a multiple of 4: N 2 gives 12 + 48 =
  // 60, and N 17 gives 12 + 29478, rounded to 29492. The video part is 64 bytes, or 140 with its
  // nineteen 4-byte values. Design data goes in front of the LUT, so its 11 bytes move the start
  // from 192 to 203.
  const LookCase cases[] = {
      // Items 0 and 2 present: item 2 wins; design data and video parameters.
      {"item 2 over item 0", R"({"frames": 1, "channels": 0})", 2, "2,15,28,41", "Warm Look", "look-design", true,
       192 + 11, 192 + 11 + 60, 192 + 11 + 60 + 140},
      {"N 17 without video parameters or look file",
       R"({"frames": 1, "channels": 0, "luts": [null, null, 17, null], "video_parameters": false,
           "look_file": false})",
       17, "2,15,28,41", "", "", false, 192, 192 + 29492, 29748},
      {"N 33 only item 0", R"({"frames": 1, "channels": 0, "luts": [33, null, null, null], "look_file": false})", 33,
       "0,13,26,39", "", "", true, 192, 215828, 215968},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MetaDataEntry> items;
    std::vector<uint8_t> block = buildFrom(c.config, &items);
    ASSERT_FALSE(block.empty());
    auto fields = parsed(block);
    EXPECT_EQ(fields["n"], std::to_string(c.n));
    EXPECT_EQ(fields["word"], "5");
    EXPECT_EQ(fields["samples"], c.samples);
    EXPECT_EQ(fields["name"], c.lookName);
    EXPECT_EQ(fields["colour_space"], "rec1886");
    EXPECT_EQ(fields["design"], std::string(c.design).empty() ? "" : kDesign);
    EXPECT_EQ(fields["video_key"], c.video ? "com.kova.lmr.video_param" : "");
    EXPECT_EQ(fields["video"], c.video ? kVideoValues : "");
    EXPECT_EQ(fields["lut_at"], std::to_string(c.lutAt));
    EXPECT_EQ(fields["video_at"], std::to_string(c.videoAt));
    EXPECT_EQ(fields["total"], std::to_string(c.total));
    // Without design data these eight bytes hold 0xff instead of zero.
    if (!*c.design) {
      for (size_t i = 180; i < 188; ++i) EXPECT_EQ(block[i], 0xff) << i;
    }

    // Nineteen video parameters and the LUT file name, which comes last. The count stays at 20
    // when the clip has no parameters; their values then read "--".
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items.back().name, "Lut File Name");
    EXPECT_EQ(items.back().value, c.lookName);
    EXPECT_EQ(items[0].name, "Video Black Gamma");
    if (!c.video) {
      EXPECT_EQ(items[0].value, "--");
    }
  }
}

// Items 1 and 3 alone do not make a look. The result is an empty block without an error, and the
// items list is left empty as well.
TEST(MxfContainerLookBlock, ClipWithoutItemZeroOrTwoHasNoBlock) {
  std::vector<MetaDataEntry> items;
  EXPECT_TRUE(buildFrom(R"({"frames": 1, "channels": 0, "luts": [null, 3, null, 3]})", &items).empty());
  EXPECT_TRUE(items.empty());
}

TEST(MxfContainerLookBlock, DigestCoversEverythingFromByte36) {
  std::vector<uint8_t> block = buildFrom(R"({"frames": 1, "channels": 0, "colour_space": "rec2020"})", nullptr);
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(parsed(block)["colour_space"], "rec2020");
  // Tries the first covered byte, one further in and the very last. Each pass starts from a fresh
  // copy, so a single flipped bit must be enough for the reader to refuse the block.
  for (size_t at : {size_t(36), size_t(150), block.size() - 1}) {
    std::vector<uint8_t> changed = block;
    changed[at] ^= 1;
    EXPECT_THROW(parsed(changed), std::runtime_error) << at;
  }
}

// A block changed after it was built is sealed again the way the colour
// core checks it, which the independent reader confirms.
TEST(MxfContainerLookBlock, ResealedBlockMatchesAgain) {
  const std::vector<uint8_t> block = buildFrom(R"({"frames": 1, "channels": 0})", nullptr);
  ASSERT_FALSE(block.empty());
  EXPECT_TRUE(KovaFileIO::lookBlockSealMatches(block.data(), block.size()));
  std::vector<uint8_t> changed = block;
  changed[150] ^= 1;
  EXPECT_FALSE(KovaFileIO::lookBlockSealMatches(changed.data(), changed.size()));
  // Sealing works in place and renews the digest over the changed bytes; the change itself stays.
  KovaFileIO::sealLookBlock(changed.data(), changed.size());
  EXPECT_TRUE(KovaFileIO::lookBlockSealMatches(changed.data(), changed.size()));
  EXPECT_NO_THROW(parsed(changed));

  // A block too short for a seal is left alone and never matches.
  std::vector<uint8_t> tooShort(35, 7);
  // The digest covers bytes from 36 on, and 35 bytes end before that point. The fill value 7 would
  // show any write to the buffer.
  KovaFileIO::sealLookBlock(tooShort.data(), tooShort.size());
  EXPECT_EQ(tooShort, std::vector<uint8_t>(35, 7));
  EXPECT_FALSE(KovaFileIO::lookBlockSealMatches(tooShort.data(), tooShort.size()));
}

}  // namespace MxfContainerLookBlockTests
