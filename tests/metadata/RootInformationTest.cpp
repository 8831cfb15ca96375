/*
 * Checks how the first 16 header bytes become four display rows, how the later sections are laid
 * out, and how header fields are stored. The row tests build a header from a 16-byte array,
 * convert it and flatten the rows to strings, so one comparison covers name, value, unit and
 * attributes in order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/RootInformation.h"

using KovaRawMeta::KovaFileHeaderV3;

namespace {

// The bytes after the first 16 are set to 0xFF, so the header holds no random memory.
KovaFileHeaderV3 headerWithRoot(const uint8_t root[16]) {
  KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  std::memcpy(header.bytes, root, 16);
  return header;
}

std::vector<std::string> rowTexts(const KovaFileHeaderV3& header, bool hex) {
  MetaDataGroup group(KovaRawMeta::kRootInformationTitle);
  KovaRawMeta::rootInformationToEntries(header, group.entries, hex);
  std::vector<std::string> texts;
  for (const MetaDataEntry& e : group.entries) {
    std::string text = e.name + "|" + e.value + "|" + e.unit;
    // Attributes are added at the end, so a row without hex output stops after the unit, and an
    // unwanted attribute would make the comparison fail.
    for (const auto& [key, value] : e.attributes) text += "|" + key + "=" + value;
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

TEST(RootInformation, Rows) {
  // Four fields of 4 bytes. The size bytes 00 10 00 00 are read with the low byte first, as 0x1000
  // or 4096, while the hex text keeps the order of the file.
  const uint8_t kova[16] = {'K', 'O', 'V', 'A', 0x12, 0x34, 0x56, 0x78, 0x00, 0x10, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(rowTexts(headerWithRoot(kova), false),
            std::vector<std::string>({"Magic Number|KOVA|", "Byte Order|little endian|", "Header Size|4096|bytes",
                                      "Version Number|3|"}));
  EXPECT_EQ(rowTexts(headerWithRoot(kova), true),
            std::vector<std::string>({"Magic Number|KOVA||Hex=4B.4F.56.41", "Byte Order|little endian||Hex=12.34.56.78",
                                      "Header Size|4096|bytes|Hex=00.10.00.00", "Version Number|3||Hex=03.00.00.00"}));

  // Reversing the first two fields affects them differently: the letters become unknown, the order
  // mark is recognised as big endian. The size and version are still read low byte first, and the
  // version is unsigned, one below the unset value.
  const uint8_t big[16] = {'A', 'V', 'O', 'K', 0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(rowTexts(headerWithRoot(big), false),
            std::vector<std::string>({"Magic Number|unknown|", "Byte Order|big endian|", "Header Size|1|bytes",
                                      "Version Number|4294967294|"}));

  // Unset fields show "--" but keep their unit and their raw hex bytes.
  uint8_t unset[16];
  std::memset(unset, 0xFF, sizeof unset);
  EXPECT_EQ(rowTexts(headerWithRoot(unset), true),
            std::vector<std::string>({"Magic Number|--||Hex=FF.FF.FF.FF", "Byte Order|--||Hex=FF.FF.FF.FF",
                                      "Header Size|--|bytes|Hex=FF.FF.FF.FF", "Version Number|--||Hex=FF.FF.FF.FF"}));

  const uint8_t other[16] = {'K', 'O', 'V', 'B', 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(rowTexts(headerWithRoot(other), false)[0], "Magic Number|unknown|");
  EXPECT_EQ(rowTexts(headerWithRoot(other), false)[1], "Byte Order|unknown|");
}

TEST(RootInformation, SectionsTileTheHeader) {
  int at = 16;
  for (const KovaRawMeta::HeaderSection& section : KovaRawMeta::kHeaderSections) {
    // Every section must start where the one before ended, beginning behind the 16 root bytes.
    // Changing one size therefore moves all later offsets and the end at 2564.
    EXPECT_EQ(section.offset, at) << section.groupTitle;
    EXPECT_EQ(std::string(section.validEntry).rfind("Valid ", 0), 0u);
    at += section.size;
  }
  EXPECT_EQ(at, 2564);
  EXPECT_STREQ(KovaRawMeta::kHeaderSections[3].groupTitle, "Lens Information");
}

TEST(RootInformation, FieldsAreLittleEndianWhateverTheHost) {
  KovaFileHeaderV3 header{};
  header.setU32(240, 0x01020304u);
  header.setU16(782, 0xA0B0);
  header.setF32(196, 1.0f);
  EXPECT_EQ(header.bytes[240], 0x04);
  EXPECT_EQ(header.bytes[243], 0x01);
  EXPECT_EQ(header.bytes[782], 0xB0);
  // 1.0f is 0x3F800000, so its highest byte is stored last, at 196 + 3.
  EXPECT_EQ(header.bytes[199], 0x3F);
  EXPECT_EQ(header.u32(240), 0x01020304u);
  EXPECT_EQ(header.u16(782), 0xA0B0);
  EXPECT_EQ(header.f32(196), 1.0f);
}
