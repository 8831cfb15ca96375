/*
 * Applies converter settings to a file header and checks which header words change, then checks
 * the text and table kept by the settings object. The tests start from an unset header, call
 * applyToFileHeader and read the result back by byte offset. The unset words checked here read
 * 0xFFFFFFFF, which tells a skipped field from a written one. Where one header serves several
 * calls, words from an earlier call stay in it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ContainerExpectations.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/RawConverterSettings.h"

using KovaRawMeta::KovaFileHeaderV3;
using KovaRawMeta::RawConverterSettings;

namespace {

// The offsets whose bytes differ between two headers, as 4-byte words.
std::vector<int> changedWords(const KovaFileHeaderV3& a, const KovaFileHeaderV3& b) {
  std::vector<int> offsets;
  // Steps by two bytes to catch 16-bit changes, and folds a hit less than 4 bytes after the last
  // offset into it: changes at 88 and 90 give just 88, a change at 90 alone gives 90.
  for (int at = 0; at < KovaFileHeaderV3::kSize; at += 2)
    if (std::memcmp(a.bytes + at, b.bytes + at, 2) != 0 && (offsets.empty() || offsets.back() + 4 <= at))
      offsets.push_back(at);
  return offsets;
}

}  // namespace

TEST(RawConverterSettings, DefaultsWriteOnlyTheUnconditionalFields) {
  KovaFileHeaderV3 header = unsetHeader();
  RawConverterSettings().applyToFileHeader(header, false);
  // Offsets 204 to 232 are the eight words of the 32-byte look name, written even when no name was
  // set.
  EXPECT_EQ(changedWords(unsetHeader(), header),
            std::vector<int>({88, 92, 96, 116, 188, 192, 196, 204, 208, 212, 216, 220, 224, 228, 232, 248, 304, 356,
                              904}));
  EXPECT_EQ(header.u32(88), 0u);
  EXPECT_EQ(header.f32(196), 1.0f);
  EXPECT_EQ(header.u32(356), 2u);
  // The write at 904 is two bytes wide, so the half word behind it must stay unset.
  EXPECT_EQ(header.u16(906), 0xFFFF);
}

TEST(RawConverterSettings, VersionAndLookRules) {
  // The version loses its fraction and wraps at 32 bits: 4.5 is stored as 4, 1e12 as 3567587328.
  // With no look applied, 5.0 gives mode 2, while 4.9 leaves the mode word unset.
  const struct {
    double version;
    bool monochrome, applied;
    uint32_t lutMode, storedVersion;
    bool noiseReduction;
  } cases[] = {{4.0, true, true, 1, 4, false},
               {4.5, false, true, 0, 4, false},
               {5.0, false, false, 2, 5, true},
               {4.9, false, false, 0xFFFFFFFF, 4, false},
               {1e12, false, false, 2, static_cast<uint32_t>(1000000000000LL), true},
               {-1.0, false, false, 0xFFFFFFFF, 0xFFFFFFFF, false}};
  for (const auto& c : cases) {
    RawConverterSettings settings;
    settings.setColorProcessingVersion(c.version);
    settings.setMonochromeLookLut(c.monochrome);
    settings.setLookConversionEnabled(c.applied);
    settings.setNoiseReductionMode(1);
    settings.setNoiseReductionStrength(0.5);
    settings.setActiveImageMode(1);
    KovaFileHeaderV3 header = unsetHeader();
    header.setU32(20, 3424);
    settings.applyToFileHeader(header, false);
    SCOPED_TRACE(c.version);
    EXPECT_EQ(header.u32(88), c.storedVersion);
    EXPECT_EQ(header.u32(236), c.lutMode);
    EXPECT_EQ(header.u32(2512), c.noiseReduction ? 52u : 0xFFFFFFFFu);
    EXPECT_EQ(header.u32(2528), c.noiseReduction ? 1u : 0xFFFFFFFFu);
    EXPECT_EQ(header.u32(36), c.noiseReduction ? 272u : 0xFFFFFFFFu);
    EXPECT_EQ(header.u32(48), c.noiseReduction ? 2160u : 0xFFFFFFFFu);
  }
}

TEST(RawConverterSettings, NamesFlipsFactorsAndSettingsText) {
  RawConverterSettings settings;
  settings.setLookName("ABCDEF");
  // The shorter second name must leave no "CDEF" behind: the rest of the field is zeroed.
  settings.setLookName("AB");
  KovaFileHeaderV3 header = unsetHeader();
  settings.applyToFileHeader(header, false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.bytes + 204), 32), std::string("AB") + std::string(30, '\0'));
  settings.setLookName(std::string(40, 'x').c_str());
  settings.applyToFileHeader(header, false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.bytes + 204), 32), std::string(32, 'x'));
  // A 40-character name is cut to 32 with no terminator, and must not spill into the byte after
  // the field.
  EXPECT_EQ(header.u8(236), 0xFF);

  // Flip 8 turns 9 into 3: the bit worth 8 goes, the bit worth 1 stays and the bit worth 2 is set.
  // Flip 5 changes nothing, nor does 12 when the last argument is true.
  const struct {
    uint16_t flip;
    uint32_t before, after;
    bool keep;
  } flips[] = {{8, 9, 3, false}, {8, 0, 2, false}, {4, 0, 1, false}, {12, 0, 3, false}, {5, 7, 7, false},
               {12, 0, 0, true}};
  for (const auto& f : flips) {
    settings.setReaderFlip(f.flip);
    header.setU32(200, f.before);
    settings.applyToFileHeader(header, f.keep);
    EXPECT_EQ(header.u32(200), f.after) << f.flip << " " << f.before;
  }
  // One zero factor holds back the whole set, so word 100 stays unset although its own factor is
  // 1.2.
  settings.setWbFactors(1.2, 0.0, 1.1);
  settings.applyToFileHeader(header, false);
  EXPECT_EQ(header.u32(100), 0xFFFFFFFFu);
  settings.setWbFactors(1.2, 1.0, 1.1);
  settings.applyToFileHeader(header, false);
  EXPECT_EQ(header.f32(104), 1.0f);

  settings.addSetting(MetaDataEntry("A", "1", "", "", {}));
  settings.addSetting(MetaDataEntry("B", "", "", "", {}));
  // Settings end in a NUL and one more closes the list, so the expected string needs its explicit
  // length of 8.
  EXPECT_EQ(settings.rendererText(), std::string("A=1\0B=\0\0", 8));
  EXPECT_EQ(RawConverterSettings().rendererText(), std::string(1, '\0'));
  EXPECT_EQ(settings.settingsText(), "A: 1 \nB:  \n");
  const uint16_t values[3] = {1, 2, 3};
  settings.setLut3dValues(values, 3);
  RawConverterSettings copy;
  copy = settings;
  // A null table clears the values despite the count of 3, and the copy made before must keep its
  // own.
  settings.setLut3dValues(nullptr, 3);
  EXPECT_TRUE(settings.lut3dValues().empty());
  EXPECT_EQ(copy.lut3dValues().size(), 3u);
}
