/*
 * Checks the small functions that turn header words and text fields into display text, mostly with
 * tables of input and expected output. Many cases sit on an edge: the last valid value, the unset
 * value 0xFFFFFFFF, or a code with no name. Later tests go up a level, to the rows of one section
 * compared with a reference section, the timecode rows, and finally the text of a complete header.
 * The tests live in the namespace of the code, so they call it unqualified.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "metadata/CameraDeviceInformation.h"
#include "metadata/ClipInformation.h"
#include "metadata/DisplayText.h"
#include "metadata/HeaderSections.h"
#include "metadata/HeaderText.h"
#include "metadata/HeaderTimecodeRecord.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/VfxInformation.h"

namespace KovaRawMeta {

namespace {

KovaFileHeaderV3 filledHeader(uint8_t fill) {
  KovaFileHeaderV3 header;
  std::memset(header.bytes, fill, sizeof header.bytes);
  return header;
}

}  // namespace

TEST(SectionFormatters, IrisStopsAndOutOfRangeWords) {
  // Thousands select the full stop and the rest is rounded to tenths: 4040 stays at 2.8, 4050
  // becomes 1/10 and 4550 becomes 6/10. 17949 still rounds down to 9/10, while 17950 would reach
  // the next stop, which is out of bounds. The words -1 to -3 have meanings of their own.
  const std::pair<int32_t, const char*> cases[] = {
      {4000, "2.8"},           {4040, "2.8"},           {4050, "2.8 + 1/10"},
      {4550, "2.8 + 6/10"},    {17949, "256.0 + 9/10"}, {17950, "aperture 17950 out of bounds"},
      {-1, "--"},              {-2, "Iris Closed"},     {-3, "Iris Near Close"},
      {-4, "aperture -4 out of bounds"},                {-2000, "aperture -2000 out of bounds"}};
  // The words are stored unsigned, so -2 is passed as 0xFFFFFFFE and must be recognised in that
  // form.
  for (const auto& [word, text] : cases) EXPECT_EQ(irisToText(static_cast<uint32_t>(word)), text) << word;
}

TEST(SectionFormatters, EnumerationTables) {
  EXPECT_EQ(lookLiveGradingToText(0), "Unchanged");
  EXPECT_EQ(lookLiveGradingToText(7), "CDL+3DLUT+AUX Changed");
  // 9 is 8 + 1: the bit worth 8 is ignored beside a known bit, but 8 alone has no known bit and is
  // an unknown setting.
  EXPECT_EQ(lookLiveGradingToText(9), "CDL Changed");
  EXPECT_EQ(lookLiveGradingToText(8), "Unknown setting");
  EXPECT_EQ(targetColorSpaceToText(8), "unknown");
  EXPECT_TRUE(isLogTargetColorSpace(4));
  EXPECT_FALSE(isLogTargetColorSpace(3));
  EXPECT_FALSE(isRec709TargetColorSpace(0x30323032));
  EXPECT_EQ(imageOrientationToText(5), "Unknown");
  EXPECT_EQ(colorimetricDataSetToText(2), "VESTA TIK STDI");
  EXPECT_EQ(colorimetricDataSetToText(0xFFFFFFFF), "--");
  EXPECT_EQ(colorSpaceFromProAppsName("com.apple.proapps.colorspace.p3.d65.gamma26"), "P3-D65");
  // A name that is not in the table comes back unchanged.
  EXPECT_EQ(colorSpaceFromProAppsName("REC1886"), "REC1886");
  EXPECT_EQ(cameraFamilyToText(9), "VESTA JZ");
  EXPECT_EQ(cameraFamilyToText(6), "Unknown");
  const uint8_t sup1[24] = "SUP_1";
  const uint8_t sup2[24] = "SUP_2.1";
  const uint8_t plain[24] = "SUP";
  EXPECT_EQ(cameraTypeToText(0x40, 6, sup1), " ZQV");
  EXPECT_EQ(cameraTypeToText(1, 6, sup2), "");
  EXPECT_EQ(cameraTypeToText(1, 6, plain), " ?");
  EXPECT_EQ(cameraTypeToText(0x40, 1, nullptr), " Y");
  EXPECT_EQ(cameraTypeToText(3, 8, nullptr), " Vorn Y");
  EXPECT_EQ(timezoneOffsetToText(0x01000200), "UTC?02:00");
  EXPECT_EQ(timezoneOffsetToText(0xFFFFFFFF), "--");
  EXPECT_EQ(ndFilterToText(7, nullptr), "Unknown ND Filter Type 7");
  // An unset first distance prints as infinity, but a first distance of 0 is a real value and
  // prints as a number even when the second is unset.
  EXPECT_EQ(focusDistanceToText(0xFFFFFFFF, 50000), "INF");
  EXPECT_EQ(focusDistanceToText(0, 0xFFFFFFFF), "0.000");
  // The fraction 0.5125 times 60 is 30.75 minutes, and 0.75 times 60 is 45 seconds.
  EXPECT_EQ(degreesToDmsText(52.5125), "52d30m45.000s");
  EXPECT_EQ(degreesToDmsText(0.0), "0d0m0.000s");
  EXPECT_EQ(angleToText(0x00010000, true), "0.000 degrees");
  // Each byte is two decimal digits of 4 bits, with no check that a digit is below 10: 0x1A gives
  // 10 + 10 = 20 and 0xFF gives 150 + 15 = 165.
  EXPECT_EQ(timecodeToText(0x1A0000FF), "20:00:00:165");
  EXPECT_EQ(frameRateToText(23976), "23.976");
}

TEST(SectionFormatters, ClipTextParts) {
  struct Case {
    const char* combined;
    const char* location;
    const char* operatorText;
    const char* userInfo2;
  };
  // A repeated label keeps the later value, and text without a label goes to the location. A label
  // with nothing behind it gives an empty value instead of "--". In the last case the label is cut
  // out of the middle, leaving "XY", and the text after the double semicolon is dropped.
  const Case cases[] = {{"Operator:A;Operator:B", "--", "B", "--"},
                        {"Location Berlin", "Location Berlin", "--", "--"},
                        {"Operator: Location scout", "Operator: Location scout", "--", "--"},
                        {"UserInfo2:", "--", "--", ""},
                        {"XLocation:Y;;front", "XY", "--", "--"}};
  for (const Case& c : cases) {
    // The rows start as "--", so one that the split does not touch can be recognised afterwards.
    MetaDataEntry location("Location", "--", "", "", {}), op("Operator", "--", "", "", {}),
        u1("User Info 1", "--", "", "", {}), u2("User Info 2", "--", "", "", {});
    splitClipInfoText(c.combined, location, op, u1, u2);
    EXPECT_EQ(location.value, c.location) << c.combined;
    EXPECT_EQ(op.value, c.operatorText) << c.combined;
    EXPECT_EQ(u2.value, c.userInfo2) << c.combined;
  }
}

TEST(SectionFormatters, ReferenceSectionGivesOverrides) {
  KovaFileHeaderV3 header = filledHeader(0xFF);
  header.setF32(100, 1.0f);
  for (int i = 0; i < 3; ++i) header.setF32(292 + 4 * i, 1.0f);
  const auto& section = sectionOf<ImageContentInformation>(header);
  // The two kinds of value differ in tolerance: 1.00005 against 1.0 gives no factor override but
  // 1.001 does, and printer lights accept 1.05 but not 1.2.
  const struct {
    float factorR, printerR;
    const char* factorOverride;
    const char* printerOverride;
  } cases[] = {{1.00005f, 1.05f, "", ""}, {1.001f, 1.2f, "1.001000", "1.200000"}};
  for (const auto& c : cases) {
    ImageContentInformation reference = section;
    KovaFileHeaderV3 other = header;
    other.setF32(100, c.factorR);
    other.setF32(292, c.printerR);
    // Fields are set by their offset in the whole header, so the section is cut out of the changed
    // header afterwards.
    std::memcpy(reference.bytes, other.bytes + ImageContentInformation::kOffset, sizeof reference.bytes);
    MetaDataGroup group(kImageContentInformationTitle);
    imageContentInformationToEntries(section, reference, group.entries, false);
    ASSERT_EQ(group.entries.size(), 43u);
    EXPECT_EQ(group.getEntry("WB Factor R").overrideValue, c.factorOverride);
    EXPECT_EQ(group.getEntry("Printer Lights R").overrideValue, c.printerOverride);
    // The reference for B equals the section's own value, yet it gets an override as soon as R
    // differs: the printer lights are overridden together.
    EXPECT_EQ(group.getEntry("Printer Lights B").overrideValue, *c.printerOverride ? "1.000000" : "");
  }
}

TEST(SectionFormatters, TimecodeRecordHexRules) {
  uint8_t record[16];
  std::memset(record, 0xFF, sizeof record);
  MetaDataGroup group("TC");
  timecodeRecordToEntries("TC", record, group.entries, true);
  ASSERT_EQ(group.entries.size(), 5u);
  // Asking for hex output adds nothing to the rows of an unset record; the separate call below
  // adds the attributes to the existing rows.
  for (const MetaDataEntry& e : group.entries) EXPECT_TRUE(e.attributes.empty()) << e.name;
  addTimecodeHexAttributes("TC", record, group);
  // Drop frame is a part of a larger word, so its hex text shows the extracted value 1 and not the
  // record's FF bytes.
  EXPECT_EQ(group.getEntry("TC Drop Frame").attributes.at("Hex"), "01.00.00.00");
  record[8] = 0xC0, record[9] = 0x5D, record[10] = 0, record[11] = 0x01;  // 0x1000000 + 24000
  MetaDataGroup base("TC");
  timecodeRecordToEntries("TC", record, base.entries, true);
  // The high byte is not part of the rate, so the result is 24000 / 1000, but it does appear in
  // the hex text.
  EXPECT_EQ(base.getEntry("TC Time Base").value, "24.000");
  EXPECT_EQ(base.getEntry("TC Time Base").attributes.at("Hex"), "C0.5D.00.01");
  EXPECT_EQ(base.getEntry("TC Drop Frame").value, "no");
  EXPECT_EQ(base.getEntry("TC").value, "--");
}

TEST(SectionFormatters, DisplayTextKeepsUtf8AndReplacesControls) {
  EXPECT_EQ(displayText("Caf\xC3\xA9"), "Caf\xC3\xA9");
  // One question mark replaces each byte, and the length is given because the text contains a NUL.
  EXPECT_EQ(displayText(std::string("a\0b\x7F\t", 5)), "a?b??");
  EXPECT_EQ(displayText("\xC3"), "?");
  // Well-formed UTF-8, but U+0085 is a control character, so both of its bytes are replaced.
  EXPECT_EQ(displayText("\xC2\x85"), "??");
  // These bytes encode a surrogate, which UTF-8 does not allow.
  EXPECT_EQ(displayText("\xED\xA0\x80"), "???");
  EXPECT_EQ(displayText("\xF0\x9F\x8E\xA5"), "\xF0\x9F\x8E\xA5");
  const uint8_t field[4] = {0x00, 'x', 0, 0};
  // A field ends at its first NUL, so the later "x" is not shown.
  EXPECT_EQ(fieldText(field, 4), "");
}

TEST(HeaderText, ElevenBlocksRootLast) {
  for (bool hex : {false, true}) {
    const std::string text = headerToText(filledHeader(0xFF), hex);
    const char* titles[] = {"Clip Information",          "Camera Device Information", "Image Data Information",
                            "Image Content Information", "Lens Information",          "VFX Information",
                            "Sound Information",         "Camera Information",        "Frame Line Information",
                            "Noise Reduction Information", "Root Information"};
    size_t at = 0;
    for (const char* title : titles) {
      // Searching onward from the last hit makes the order count, and the newline makes sure that
      // the title ends its line.
      const size_t found = text.find(std::string(title) + "\n", at);
      ASSERT_NE(found, std::string::npos) << title;
      // Each block but the first follows a blank line. Testing for 0 first keeps found - 2 from
      // wrapping around.
      EXPECT_TRUE(found == 0 || text.compare(found - 2, 2, "\n\n") == 0) << title;
      at = found + 1;
    }
    EXPECT_EQ(text.find("Hex: ") != std::string::npos, hex);
    // A row is indented by four spaces and keeps a space after its value even when it has no unit.
    EXPECT_NE(text.find("    Version Number: -- \n"), std::string::npos);
  }
}

}  // namespace KovaRawMeta
