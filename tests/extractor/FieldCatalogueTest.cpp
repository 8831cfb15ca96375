// The field catalogue: groups, entry counts and order in both forms, the
// camera-support tags, the version-dependent fields and the filtered form.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "extractor/FieldCatalogue.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"

namespace {

// Builds a header in which only the fields under test carry a value. Every other byte is 0xFF,
// which the catalogue treats as not set, so a version of 0xFFFFFFFF is the same as giving none.
KovaRawMeta::KovaFileHeaderV3 header(uint32_t colorProcessingVersion, bool partner) {
  KovaRawMeta::KovaFileHeaderV3 h;
  std::memset(h.bytes, 0xFF, sizeof h.bytes);
  h.setU32(88, colorProcessingVersion);
  if (partner) {
    h.setU32(1128, 1);  // left eye of a 3D rig
    h.setU32(1132, 42);
  }
  return h;
}

std::vector<size_t> counts(const std::vector<MetaDataGroup>& groups) {
  std::vector<size_t> out;
  for (const auto& g : groups) out.push_back(g.entries.size());
  return out;
}

// Returns a reference into the vector passed in. When that is a temporary, the reference holds
// only to the end of the full expression, which is enough for callers that pass it straight to
// namesWithTags and keep the copied strings. A missing name throws, and gtest reports the
// exception as a failure of the test.
const MetaDataGroup& groupNamed(const std::vector<MetaDataGroup>& groups, const std::string& name) {
  for (const auto& g : groups)
    if (g.name == name) return g;
  throw std::runtime_error("no group " + name);
}

// "YN", "NY", ... from an entry's or group's tags, "-" without, "?" for one
// tag alone.
std::string tags(const std::map<std::string, std::string>& attributes) {
  const auto vesta = attributes.find("VESTA_SUPPORT");
  const auto korin = attributes.find("KORIN_SUPPORT");
  if (vesta == attributes.end() && korin == attributes.end()) return "-";
  if (vesta == attributes.end() || korin == attributes.end()) return "?";
  // The VESTA letter comes first, then the KORIN one, so "YN" means VESTA only. A value other than
  // YES or NO gives "?" in its own place.
  const auto flag = [](const std::string& v) { return v == "YES" ? "Y" : v == "NO" ? "N" : "?"; };
  return std::string(flag(vesta->second)) + flag(korin->second);
}

// Joins name and tags into one string, as in "Sharpness YN", so that a single vector comparison
// checks presence, order and tags together.
std::vector<std::string> namesWithTags(const MetaDataGroup& group) {
  std::vector<std::string> out;
  for (const auto& e : group.entries) out.push_back(e.name + " " + tags(e.attributes));
  return out;
}

}  // namespace

// Pins the number of entries per group. The extended form has twelve groups and the reduced form
// nine. In the reduced form the fourth group goes from 59 entries at version 4 to 60 at version 5,
// while the extended form keeps 79 for both. Partner fields add one entry to the sixth group in
// either form: 11 becomes 12, and 4 becomes 5.
TEST(FieldCatalogue, GroupsAndEntryCountsByVersionFields) {
  const struct {
    uint32_t version;
    bool partner;
    bool extended;
    std::vector<size_t> expected;
  } cases[] = {
      {4, false, true, {14, 68, 17, 79, 36, 11, 41, 5, 52, 16, 4, 2}},
      {4, false, false, {13, 27, 10, 59, 29, 4, 29, 4, 39}},
      {5, false, false, {13, 27, 10, 60, 29, 4, 29, 4, 39}},  // live grading flags stay
      {5, false, true, {14, 68, 17, 79, 36, 11, 41, 5, 52, 16, 4, 2}},
      {4, true, true, {14, 68, 17, 79, 36, 12, 41, 5, 52, 16, 4, 2}},
      {4, true, false, {13, 27, 10, 59, 29, 5, 29, 4, 39}},
      {0xFFFFFFFFu, false, false, {13, 27, 10, 60, 29, 4, 29, 4, 39}},  // nothing set
  };
  // The three values are printed without gaps, so a failure for version 4 with partner fields in
  // the reduced form reads "410".
  for (const auto& c : cases)
    EXPECT_EQ(counts(FieldCatalogue::buildCatalogue(c.extended, header(c.version, c.partner))), c.expected)
        << c.version << c.partner << c.extended;
  // Leaving the header out gives the same counts as a header with no version set: the fourth group
  // has 60 entries, not 59.
  EXPECT_EQ(counts(FieldCatalogue::buildCatalogue(false)), (std::vector<size_t>{13, 27, 10, 60, 29, 4, 29, 4, 39}));

  const std::vector<std::string> names = {"Clip Information",       "Camera Device Information",
                                          "Image Data Information", "Image Content Information",
                                          "Lens Information",       "VFX Information",
                                          "Sound Information",      "Noise Reduction Information",
                                          "Frame Line Information", "Camera Information",
                                          "Root Information",       "Time Code"};
  // These groups are tagged for VESTA alone; the other eight carry YES for both cameras.
  const std::set<std::string> korinless = {"Lens Information", "Noise Reduction Information",
                                           "Frame Line Information", "Root Information"};
  const auto groups = FieldCatalogue::buildCatalogue(true);
  // The sizes must agree before the loop uses the same index for both lists.
  ASSERT_EQ(groups.size(), names.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].name, names[i]);
    EXPECT_EQ(tags(groups[i].attributes), korinless.count(names[i]) ? "YN" : "YY") << names[i];
    // An entry has both camera tags or neither; "?" would mean that just one of them is there.
    for (const auto& e : groups[i].entries) EXPECT_NE(tags(e.attributes), "?") << e.name;
  }
}

// Builds the expected list from shared runs, with the extended-only entries slotted between them.
// The reduced form adds up to 9 + 6 + 19 + 9 + 14 + 2 = 59 entries. The extended form adds 1 + 5 +
// 3 + 1 + 5 + 5 = 20 more, which makes 79. Both sums match the counts test, so a field added to
// one of these runs changes the numbers there too.
TEST(FieldCatalogue, ImageContentOrderAndTags) {
  std::vector<std::string> video;
  for (const char* n : {"Video Knee", "Video Black Gamma", "Video Gamma", "Video Saturation", "Video Saturation Red",
                        "Video Saturation Yellow", "Video Saturation Green", "Video Saturation Cyan",
                        "Video Saturation Blue", "Video Saturation Magenta", "Video Gamma Red", "Video Gamma Green",
                        "Video Gamma Blue", "Video Pedestal Red", "Video Pedestal Green", "Video Pedestal Blue",
                        "Video Slope Red", "Video Slope Green", "Video Slope Blue"})
    video.push_back(std::string(n) + " YY");
  const std::vector<std::string> head = {
      "Color Processing Version YN", "WB Tracking NY", "White Balance YY", "White Balance CC YY", "WB Factor R YY",
      "WB Factor G YY", "WB Factor B YY", "WB Applied In Camera YN", "Exposure Index ASA YY"};
  const std::vector<std::string> middle = {"Target Color Space YY", "Sharpness YN", "Image Detail NY",
                                           "Image Sharpness NY", "Lens Squeeze YY", "Image Orientation YY"};
  const std::vector<std::string> look = {"Look YY", "Look Modified NY", "Custom LUT File Name YY", "Custom 3D LUT YY",
                                         "Look Target Color Space YY", "Look Burned In YN", "Look LUT Mode YN",
                                         "Look LUT Offset YN", "Look LUT Size YN"};
  const std::vector<std::string> cdl = {
      "CDL Saturation YY", "CDL Slope R YY", "CDL Slope G YY", "CDL Slope B YY", "CDL Offset R YY", "CDL Offset G YY",
      "CDL Offset B YY",   "CDL Power R YY", "CDL Power G YY", "CDL Power B YY", "Printer Lights R YN",
      "Printer Lights G YN", "Printer Lights B YN", "CDL Mode YY"};
  // Kept without tags because the extended form lists these five names twice: untagged ahead of
  // the image checksum, and tagged "YN" at the very end. A lookup by name alone therefore cannot
  // tell the two sets apart.
  const std::vector<std::string> colorimetry = {"Color Order", "Colorimetric Data Set", "Colorimetric Data Offset",
                                                "Colorimetric Data Size", "Colorimetric Data CRC"};

  for (bool extended : {true, false}) {
    std::vector<std::string> expected;
    if (extended) expected.push_back("Valid ImageContentInformation YN");
    expected.insert(expected.end(), head.begin(), head.end());
    if (extended)
      for (const char* n : {"Black Level YN", "White Level YN", "Color Matrix Desaturation Gain YN",
                            "Color Matrix Desaturation Offset YN", "Highlight Desaturation YN"})
        expected.push_back(n);
    expected.insert(expected.end(), middle.begin(), middle.end());
    if (extended)
      for (const char* n : {"Video Size NY", "Video Version NY", "Video Flags NY"}) expected.push_back(n);
    expected.insert(expected.end(), video.begin(), video.end());
    expected.insert(expected.end(), look.begin(), look.end());
    if (extended) expected.push_back("Look LUT CRC Checksum YN");
    expected.insert(expected.end(), cdl.begin(), cdl.end());
    if (extended)
      for (const auto& n : colorimetry) expected.push_back(n + " -");
    expected.push_back("Image Data Checksum YN");
    expected.push_back("Image Data CRC YN");
    if (extended)
      for (const auto& n : colorimetry) expected.push_back(n + " YN");
    // Version 4 keeps the live grading flags out of the reduced form, so one expected list serves
    // with only the extended extras added.
    const auto groups = FieldCatalogue::buildCatalogue(extended, header(4, false));
    EXPECT_EQ(namesWithTags(groupNamed(groups, "Image Content Information")), expected) << extended;
  }
  // From version 5 the live grading flags take the checksum's place.
  auto live =
      namesWithTags(groupNamed(FieldCatalogue::buildCatalogue(false, header(5, false)), "Image Content Information"));
  // The head, middle and video runs fill indexes 0 to 33 and the nine look entries 34 to 42. Index
  // 43 is thus the first place after them, where version 4 has "CDL Saturation YY".
  EXPECT_EQ(live[42], "Look LUT Size YN");
  EXPECT_EQ(live[43], "Look Live Grading Flags YN");
}

TEST(FieldCatalogue, SoundKeepsAudioFieldsWithoutItsAnchor) {
  for (bool extended : {true, false}) {
    const auto sound = namesWithTags(groupNamed(FieldCatalogue::buildCatalogue(extended), "Sound Information"));
    // The extended form has one more entry at the front, which shifts the audio fields by one.
    const size_t first = extended ? 1 : 0;
    EXPECT_EQ(sound[first], "Audio Version NY");
    EXPECT_EQ(sound[first + 2], "Channel 1 XLR Connector NY");
    EXPECT_EQ(sound[first + 25], "Channel 4 Mute NY");
    EXPECT_EQ(sound[first + 27], "Bluetooth NY");
    // The reduced form has no "Sound TC" here, so "Sound Roll" moves up to this place, the last of
    // its 29 entries.
    EXPECT_EQ(sound[first + 28], extended ? "Sound TC YN" : "Sound Roll YN");
  }
}

TEST(FieldCatalogue, ReducedFormDetails) {
  const auto reduced = FieldCatalogue::buildCatalogue(false);
  const auto extended = FieldCatalogue::buildCatalogue(true);
  const auto imageData = namesWithTags(groupNamed(reduced, "Image Data Information"));
  // The same field is untagged in the reduced form but tagged for both cameras in the extended
  // one.
  EXPECT_EQ(imageData.back(), "Sensor Readout Offset Vertical -");
  EXPECT_EQ(namesWithTags(groupNamed(extended, "Image Data Information")).back(), "Sensor Readout Offset Vertical YY");
  for (bool isReduced : {true, false})
    for (const auto& g : isReduced ? reduced : extended)
      for (const auto& e : g.entries) {
        if (e.name == "WB Applied In Camera") {
          EXPECT_EQ(tags(e.attributes), "YN");
        }
        EXPECT_NE(e.name, "User Date");
        EXPECT_NE(e.name, "PhotoSites");
        if (isReduced) {
          // A search with rfind from position 0 can match only at the start, so a result other
          // than 0 means that the name lacks the prefix.
          EXPECT_NE(e.name.rfind("Valid ", 0), 0u) << e.name;
        }
      }
  // This validity entry has no tags, unlike the one of the image content group, which is "YN".
  EXPECT_EQ(namesWithTags(groupNamed(extended, "Noise Reduction Information")).front(),
            "Valid NoiseReductionInformation -");
  EXPECT_EQ(namesWithTags(groupNamed(extended, "Time Code")),
            (std::vector<std::string>{"Generated TC -", "Recording Flags -"}));
  const auto frameLines = namesWithTags(groupNamed(reduced, "Frame Line Information"));
  EXPECT_EQ(frameLines[3], "Frame Line 1A Type YN");
  EXPECT_EQ(frameLines[9], "Frame Line 1B Type YN");  // hints are extended only
}

TEST(FieldCatalogue, FilteredCatalogueDropsNamedEntries) {
  // The group already in the vector must be gone afterwards; if the catalogue were appended
  // instead, there would be 13 groups.
  std::vector<MetaDataGroup> groups = {MetaDataGroup("stale")};
  FieldCatalogue::buildFilteredCatalogue(
      groups, {"Color Order", "Reel", "Generated TC", "Recording Flags", "Look Live Grading Flags"});
  ASSERT_EQ(groups.size(), 12u);
  // "Time Code" loses both of its entries yet stays as an empty group, which is why there are
  // still twelve groups and the last count is 0.
  EXPECT_EQ(counts(groups), (std::vector<size_t>{13, 68, 17, 77, 36, 11, 41, 5, 52, 16, 4, 0}));
  const auto& content = groupNamed(groups, "Image Content Information");
  // The live grading flags are among the names passed in, and still they are expected as the last
  // entry, without tags.
  EXPECT_EQ(content.entries.back().name, "Look Live Grading Flags");
  EXPECT_TRUE(content.entries.back().attributes.empty());
  // An index of -1 means that no entry has the name, so both places of "Color Order" in the
  // extended list are gone.
  EXPECT_EQ(content.indexOf("Color Order"), -1);
}
