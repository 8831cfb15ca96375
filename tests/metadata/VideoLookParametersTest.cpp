/*
 * Builds raw byte blocks by hand and checks the named entries decoded from them. One test covers a
 * block of look parameters whose size and version must match before its values are shown; the
 * other covers a file name stored in a fixed field. The decoders append to the list they are
 * given, so entry positions depend on the order of calls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "metadata/MetaDataEntry.h"
#include "metadata/VideoLookParameters.h"

namespace KovaRawMeta {

namespace {

std::vector<uint8_t> block(uint32_t size, uint16_t version) {
  std::vector<uint8_t> bytes(kVideoLookBlockSize, 0);
  std::memcpy(bytes.data(), &size, 4);
  std::memcpy(bytes.data() + 4, &version, 2);
  // The 19 floats start at byte 8 and end at 8 + 4 * 19 = 84, the size that the valid case
  // declares.
  for (int i = 0; i < 19; ++i) {
    const float value = i == 0 ? 1.5f : i == 1 ? -0.25f : 1.0f;
    std::memcpy(bytes.data() + 8 + 4 * i, &value, 4);
  }
  // Byte 20 is the float at index 3, since 8 + 4 * 3 = 20; all bits set must be shown as a missing
  // value.
  std::memset(bytes.data() + 20, 0xFF, 4);
  return bytes;
}

}  // namespace

TEST(VideoLookParameters, ValidAndRefusedBlocks) {
  const struct {
    uint32_t size;
    uint16_t version;
    bool valid;
  } cases[] = {{84, 1, true}, {84, 2, false}, {80, 1, false}, {0, 0, false}};
  for (const auto& c : cases) {
    std::vector<MetaDataEntry> entries;
    // The stub must accept a null block and add nothing, or the count of 19 below would fail.
    emptyStub(nullptr, entries, true);
    videoLookParametersToEntries(block(c.size, c.version).data(), entries, true);
    ASSERT_EQ(entries.size(), 19u);
    EXPECT_EQ(entries[0].name, "Video Black Gamma");
    EXPECT_EQ(entries[1].name, "Video Knee");
    EXPECT_EQ(entries[18].name, "Video Pedestal Blue");
    // The first two entries are in the reverse of their stored order: 1.5 comes first in the block
    // but is listed second.
    EXPECT_EQ(entries[0].value, c.valid ? "-0.250000" : "--");
    EXPECT_EQ(entries[1].value, c.valid ? "1.500000" : "--");
    EXPECT_EQ(entries[3].value, "--");  // all bits set, or refused
    EXPECT_EQ(entries[4].value, c.valid ? "1.000000" : "--");
    EXPECT_EQ(entries[4].attributes.count("Hex"), c.valid ? 1u : 0u);
    if (c.valid) {
      // The bytes are listed as they lie in memory, so 1.0f, 0x3F800000, appears lowest byte
      // first.
      EXPECT_EQ(entries[4].attributes.at("Hex"), "00.00.80.3F");
    }
  }
}

TEST(VideoLookParameters, LutFileNameEndsWithinItsField) {
  uint8_t look[100];
  std::memset(look, 'x', sizeof look);
  std::memcpy(look + 36, "MyLut.cube", 11);
  std::vector<MetaDataEntry> entries;
  lutFileNameToEntries(look, entries, true);
  look[36] = 0;
  lutFileNameToEntries(look, entries, false);
  // The name field runs from byte 36 to the end of the array, 36 + 64 = 100. Filled without a
  // terminator, it must be cut at 64 characters.
  std::memset(look + 36, 'y', 64);
  lutFileNameToEntries(look, entries, false);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].value, "MyLut.cube");
  // 32 bytes as two hex digits each, with 31 dots between them, make 95 characters.
  EXPECT_EQ(entries[0].attributes.at("Hex").size(), 32u * 3 - 1);
  EXPECT_EQ(entries[1].value, "");
  EXPECT_EQ(entries[2].value, std::string(64, 'y'));
}

}  // namespace KovaRawMeta
