/*
 * Exercises a holder of a 4096-byte file header plus optional buffers, texts and values. The tests
 * cover its defaults, deep copying, releasing, what equality leaves out, and how it decides that a
 * look is present. Most of them start from one fully filled holder, copy it, change a single part
 * and compare the result with the source. The holder owns its buffers, so pointers must differ
 * between copies while contents match.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/RootInformation.h"

namespace {

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // The cast keeps the low eight bits, so values wrap: with seed 3, byte 1 is 10 and byte 37 is 3
  // + 259 = 262, stored as 6. Different seeds give different bytes at every index.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

KovaRawHeader filledHolder() {
  KovaRawHeader holder;
  const auto header = pattern(4096, 3);
  std::memcpy(holder.fileHeader().bytes, header.data(), header.size());
  const auto lut = pattern(6144, 9);
  holder.setLut(lut.data(), 6144);
  holder.setExtraTextA("alpha");
  holder.setExtraTextB("beta");
  holder.setExtraTextC("gamma");
  holder.setExtraValue1(11);
  holder.setExtraValue2(-22);
  // The pattern vectors are temporaries that die at the end of each statement, so the setters have
  // to copy the bytes rather than keep the pointer.
  holder.setExtraBytes(pattern(16, 1).data());
  holder.setExtraBlock(pattern(84, 2).data());
  holder.setExtraBuffer(pattern(40, 5).data(), 40);
  return holder;
}

void setLookName(KovaRawHeader& holder, const char* name, size_t size) {
  // Clearing the 32-byte field first removes the rest of a longer earlier name and leaves shorter
  // names zero-terminated. A 32-byte name fills the field with no terminator; size must not exceed
  // 32, or the copy runs into the following header bytes.
  std::memset(holder.fileHeader().bytes + 204, 0, 32);
  std::memcpy(holder.fileHeader().bytes + 204, name, size);
}

}  // namespace

TEST(KovaRawHeader, FreshHolder) {
  KovaRawHeader holder;
  EXPECT_EQ(holder.lutSize(), 0u);
  EXPECT_EQ(holder.lutData(), nullptr);
  // Unset values read as -1, not 0, so a stored 0 can be told from no value.
  EXPECT_EQ(holder.extraValue1(), -1);
  EXPECT_EQ(holder.extraValue2(), -1);
  EXPECT_EQ(holder.extraTextA(), nullptr);
  EXPECT_EQ(holder.extraBuffer(), nullptr);
  EXPECT_EQ(holder.extraBufferSize(), 0u);
  EXPECT_EQ(std::vector<uint8_t>(holder.extraBlock(), holder.extraBlock() + 84), std::vector<uint8_t>(84, 0));
  MetaDataGroup root("Root Information");
  KovaRawMeta::rootInformationToEntries(holder.fileHeaderConst(), root.entries, false);
  EXPECT_EQ(root.getEntry("Magic Number").value, "unknown");
  EXPECT_EQ(root.getEntry("Byte Order").value, "unknown");
  EXPECT_EQ(root.getEntry("Header Size").value, "0");
  EXPECT_EQ(root.getEntry("Version Number").value, "0");
}

TEST(KovaRawHeader, CopiesAreDeepAndEqual) {
  const KovaRawHeader source = filledHolder();
  KovaRawHeader copy(source);
  KovaRawHeader assigned;
  // Gives the target a text of its own, which assignment has to replace. Since == ignores text C,
  // the string comparison in the loop is what checks it.
  assigned.setExtraTextC("stays?");
  assigned = source;
  for (const KovaRawHeader* holder : {&copy, &assigned}) {
    EXPECT_TRUE(*holder == source);
    EXPECT_NE(holder->lutData(), source.lutData());
    EXPECT_EQ(std::memcmp(holder->lutData(), source.lutData(), 6144), 0);
    EXPECT_STREQ(holder->extraTextA(), "alpha");
    EXPECT_STREQ(holder->extraTextC(), "gamma");
    EXPECT_NE(holder->extraBuffer(), source.extraBuffer());
    EXPECT_EQ(holder->extraBufferSize(), 40u);
  }
  // Self-assignment must not free the buffers before reading them.
  assigned = assigned;
  EXPECT_TRUE(assigned == source);

  // Assigning from an empty holder has to clear the old buffers and sizes too, not just skip what
  // the source lacks.
  KovaRawHeader withoutTexts;
  assigned = withoutTexts;
  EXPECT_EQ(assigned.extraTextA(), nullptr);
  EXPECT_EQ(assigned.lutData(), nullptr);
  EXPECT_EQ(assigned.lutSize(), 0u);
}

TEST(KovaRawHeader, ReleaseKeepsTheSizes) {
  KovaRawHeader holder = filledHolder();
  holder.release();
  EXPECT_EQ(holder.lutData(), nullptr);
  EXPECT_EQ(holder.extraTextB(), nullptr);
  EXPECT_EQ(holder.extraBuffer(), nullptr);
  // After release() the sizes still report the old lengths although the pointers are null, so a
  // caller must test the pointer and not the size before reading.
  EXPECT_EQ(holder.lutSize(), 6144u);
  EXPECT_EQ(holder.extraBufferSize(), 40u);
  // Copying such a holder takes over the size of 6144 but must not read that many bytes from the
  // null pointer.
  const KovaRawHeader copy(holder);
  EXPECT_EQ(copy.lutSize(), 6144u);
  EXPECT_EQ(copy.lutData(), nullptr);

  // A null buffer overrides the size passed with it: 99 is stored as 0.
  holder.setExtraBuffer(nullptr, 99);
  EXPECT_EQ(holder.extraBufferSize(), 0u);
}

TEST(KovaRawHeader, EqualityIgnoresTextCAndTheBlock) {
  const KovaRawHeader source = filledHolder();
  struct Case {
    const char* change;
    void (*apply)(KovaRawHeader&);
    bool equal;
  } cases[] = {
      {"text C", [](KovaRawHeader& h) { h.setExtraTextC("other"); }, true},
      {"block", [](KovaRawHeader& h) { h.setExtraBlock(pattern(84, 77).data()); }, true},
      {"text B longer", [](KovaRawHeader& h) { h.setExtraTextB("betaa"); }, false},
      {"text A", [](KovaRawHeader& h) { h.setExtraTextA("alphb"); }, false},
      {"header byte", [](KovaRawHeader& h) { h.fileHeader().bytes[4095] ^= 1; }, false},
      {"lut byte", [](KovaRawHeader& h) {
         auto lut = pattern(6144, 9);
         lut[6000] ^= 1;
         h.setLut(lut.data(), 6144);
       }, false},
      {"no lut", [](KovaRawHeader& h) { h.release(); }, false},
      {"value 2", [](KovaRawHeader& h) { h.setExtraValue2(0); }, false},
      {"bytes", [](KovaRawHeader& h) { h.setExtraBytes(pattern(16, 3).data()); }, false},
      {"buffer", [](KovaRawHeader& h) { h.setExtraBuffer(pattern(41, 5).data(), 41); }, false},
  };
  // Each case changes a fresh copy, so no change carries over. The 41-byte buffer repeats the
  // source's 40 bytes and adds one, and "betaa" extends "beta", so both fail if only the common
  // length is compared.
  for (const Case& c : cases) {
    KovaRawHeader changed(source);
    c.apply(changed);
    EXPECT_EQ(changed == source, c.equal) << c.change;
    EXPECT_EQ(changed != source, !c.equal) << c.change;
  }
  KovaRawHeader imageContent(source);
  imageContent.fileHeader().bytes[84] ^= 1;
  EXPECT_FALSE(imageContent.sameImageContent(source));
  // Flips byte 84 back, leaving byte 352 as the only difference. The first belongs to what
  // sameImageContent compares, the second does not.
  imageContent.fileHeader().bytes[84] ^= 1;
  imageContent.fileHeader().bytes[352] ^= 1;
  EXPECT_TRUE(imageContent.sameImageContent(source));
}

TEST(KovaRawHeader, HasLook) {
  KovaRawHeader holder;
  // A header filled with 0xFF counts as unset and must not report a look.
  std::memset(holder.fileHeader().bytes, 0xFF, 4096);
  EXPECT_FALSE(holder.hasLook());

  struct Case {
    uint16_t subProduct;
    uint32_t cdlMode;
    const char* name;
    size_t nameSize;
    bool look;
  } cases[] = {
      {0xFFFF, 0, "Day", 3, false},      {0xFFFF, 2, "", 0, true},
      {0x0010, 1, "Day", 3, false},      {0x0001, 1, "Day", 3, true},
      {0xFFFF, 0xFFFFFFFF, "None", 4, false},
      {0xFFFF, 0xFFFFFFFF, "Nonetheless", 11, true},
      {0xFFFF, 0xFFFFFFFF, "", 0, false},
      {0xFFFF, 0xFFFFFFFF, "\xFFNone", 5, false},
      {0xFFFF, 0xFFFFFFFF, "None-and-exactly-32-characters!!", 32, true},
  };
  // A set mode decides without the name: 2 gives a look even with an empty name, 0 gives none
  // despite "Day", and 1 depends on the sub-product, 0x0001 against 0x0010. With mode 0xFFFFFFFF
  // the name decides: "None", an empty name and one starting with 0xFF mean no look, while
  // "Nonetheless" shows that the whole name is compared, not its first four letters.
  for (const Case& c : cases) {
    holder.fileHeader().setU16(782, c.subProduct);
    holder.fileHeader().setU32(304, c.cdlMode);
    setLookName(holder, c.name, c.nameSize);
    EXPECT_EQ(holder.hasLook(), c.look) << c.name << " " << c.cdlMode;
  }
}
