/*
 * Checks how the metadata of a clip becomes the grouped rows of the three metadata tabs. Two
 * routes lead there: a map of text keys is turned into tabs directly, while a binary header is
 * first made into source groups with an index of their positions, which are then arranged into
 * tabs. Both give the same three lists, but labels, row order and some formats differ, so an
 * expected value of one route does not hold for the other. The helpers build the input for a route
 * and reduce its result to names and values for comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/metadata/MetaDataRowCatalogue.h"
#include "clips/reader/ClipReadings.h"
#include "metadata/KovaFileHeaderV3.h"

namespace MetaDataRowCatalogueTests {

using LMR::MetaDataRowCatalogue;
using LMR::MetaDataTabLists;
using Rows = std::vector<std::pair<std::string, std::string>>;
using Header = KovaRawMeta::KovaFileHeaderV3;

namespace {

// A row without name and value separates blocks of rows. Such rows stay even when the block before
// them is empty, so the expected lists can hold several in a row.
const std::pair<std::string, std::string> kBlank{"", ""};

struct ExpectedGroup {
  std::string name;
  Rows rows;
};

// Only name and value are kept. The override value and the unit drop out, so a comparison through
// this function does not notice a change in them.
Rows rowsOf(const MetaDataGroup& group) {
  Rows rows;
  for (const MetaDataEntry& entry : group.entries) rows.emplace_back(entry.name, entry.value);
  return rows;
}

std::vector<std::string> namesOf(const std::vector<MetaDataGroup>& groups) {
  std::vector<std::string> names;
  for (const MetaDataGroup& group : groups) names.push_back(group.name);
  return names;
}

// Returns the first group of that name, or null. The pointer leads into the given vector, so the
// lists must outlive it.
const MetaDataGroup* findGroup(const std::vector<MetaDataGroup>& groups, const std::string& name) {
  for (const MetaDataGroup& group : groups) {
    if (group.name == name) return &group;
  }
  return nullptr;
}

void expectGroups(const std::vector<MetaDataGroup>& actual, const std::vector<ExpectedGroup>& expected) {
  // A fatal failure leaves only this function, not the test that called it. It keeps the loop from
  // reading past the end of the shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_EQ(rowsOf(actual[i]), expected[i].rows);
  }
}

// The bytes are cleared explicitly so that a field a test does not set reads as zero or as empty
// text.
Header zeroHeader() {
  Header header;
  std::memset(header.bytes, 0, sizeof header.bytes);
  return header;
}

// With a header of zeros, whatever differs between two results must come from the map.
MetaDataTabLists fromMap(const MetaDataRowCatalogue::ClipMetadata& map) {
  return MetaDataRowCatalogue::fromClipMetadata(map, zeroHeader());
}

// The value of the first row of that label in the group, or "<absent>".
std::string rowValue(const std::vector<MetaDataGroup>& groups, const std::string& group, const std::string& label) {
  // Three outcomes are kept apart: "<no group>" when the group is missing, "<absent>" when the
  // label is missing, and an empty string when the row is there without a value. Many cases below
  // depend on the difference between a missing and an empty row.
  const MetaDataGroup* found = findGroup(groups, group);
  if (!found) return "<no group>";
  const int index = found->indexOf(label);
  return index < 0 ? "<absent>" : found->entries[static_cast<size_t>(index)].value;
}

// Runs both steps of the header route. The builder fills the groups and the index; extra items are
// then appended as one more group and entered in the index by hand. The position entered must be
// the place where the group lands: the builder makes eight groups, at 0 to 7, so the added one
// stands at 8. Without items the group and its index entry are both left out.
MetaDataTabLists fromHeader(const Header& header, const std::vector<MetaDataEntry>& items = {}) {
  MetaDataRowCatalogue::GroupIndex index;
  std::vector<MetaDataGroup> groups = MetaDataRowCatalogue::buildHeaderGroups(header, index);
  if (!items.empty()) {
    groups.emplace_back(MetaDataRowCatalogue::kLutInformationGroup);
    groups.back().entries = items;
    index.emplace(MetaDataRowCatalogue::kLutInformationGroup, MetaDataRowCatalogue::kLutInformationPosition);
  }
  return MetaDataRowCatalogue::fromHeaderGroups(groups, index, header);
}

// The terminating zero is not copied, so the text ends only where the bytes behind it are zero
// already. Use it on a header from zeroHeader, and do not write a shorter text over a longer one.
void setText(Header& header, int offset, const char* text) { std::memcpy(header.bytes + offset, text, std::strlen(text)); }

}  // namespace

// A clip with a key of nearly every row: every group, in tab order, row by
// row, with the formats of the values.
TEST(MetaDataRowCatalogue, ClipMetadataModeRows) {
  // Rates and the ND density come in thousandths and the shutter angle in tenths of a degree:
  // "23976" is shown as 23.976, "600" as 0.6 and "1725" as 172.500. Some keys are there with an
  // empty value on purpose, because that gives another result than a missing key.
  const MetaDataRowCatalogue::ClipMetadata map{
      {"com.kova.camera.Tilt", "1.5"},
      {"com.kova.camera.Roll", "-0.5"},
      {"com.kova.camera.MasterSlave", "Master"},
      {"com.kova.camera.EyeIndex", "Left"},
      {"com.kova.camera.LensType", "Prime 50"},
      {"com.kova.camera.LensSerialNumber", "LS123"},
      {"com.kova.camera.UnitPreference", "Meter"},
      {"com.kova.camera.NdFilterType", "2"},
      {"com.kova.camera.NdFilterDensity", "600"},
      {"com.kova.camera.ReelName", "A001"},
      {"com.kova.camera.SceneName", "12"},
      {"com.kova.camera.TakeName", "3"},
      {"com.kova.camera.CameraClipName", "A001C002"},
      {"com.kova.camera.SxsSerialNumber", "SX9"},
      {"com.kova.camera.SoundReel", ""},
      {"com.kova.camera.CameraModel", "KORIN"},
      {"com.kova.camera.CameraSerialNumber", "K-1"},
      {"com.kova.camera.CameraId", "A"},
      {"com.kova.camera.CameraIndex", "1"},
      {"com.kova.camera.SupVersion", "6.00.01"},
      {"com.kova.camera.WhiteBalanceKelvin", "5600"},
      {"image_width", "3840"},
      {"image_height", "2160"},
      {"com.kova.camera.UserDate", "20261215"},
      {"com.kova.camera.UserTime", "14-03-59"},
      {"com.kova.camera.SensorFps", "23976"},
      {"com.kova.camera.ProjectFps", "25000"},
      {"com.kova.camera.ColorGammaSxS", "NACRE"},
      {"com.kova.camera.ExposureIndexAsa", "800"},
      {"com.kova.camera.ShutterAngle", "1725"},
      {"com.kova.camera.WhiteBalanceTintCc", "-1.50"},
      {"com.kova.camera.PixelAspectRatio", "1.3"},
      {"com.kova.camera.ImageOrientation", "9"},
      {"com.kova.camera.ProductionInfoDirector", "D. Rector"},
      {"com.kova.camera.ProductionInfoUser1", "U1"},
      {"com.apple.finalcutstudio.media.uuid", "U-1"},
      {"com.kova.camera.look.name", ""},
      {"targetColorSpace", "Rec.709"},
      {"tarvoLutName", ""},
      {"tarvoVideoGamma", "0.45"},
      {"tarvoKnee", "95"},
      {"tarvoRedSaturation", "1.1"},
      {"tarvoRedLogSlope", "1.1"},
      {"tarvoGreenLogSlope_1", "1.2"},
  };
  const MetaDataTabLists lists = fromMap(map);

  // These three groups are expected unchanged in two tabs each, so they are written once. VFX and
  // Lens stand in the first and third tab, Camera in the first and second.
  const ExpectedGroup vfx{
      "VFX", {{"Camera Tilt", "1.5"}, {"Camera Roll", "-0.5"}, {"Master Slave Setup Info", "Master"}, {"3D Eye Info", "Left"}}};
  // The filter type is looked up by its number, 2 giving "ND 0.6 Rev A", while the density is
  // worked out from its own key. The two rows do not depend on each other.
  const ExpectedGroup lens{"Lens",
                           {{"Model", "Prime 50"},
                            {"Serial Number", "LS123"},
                            {"Distance Unit", "Meter"},
                            kBlank,
                            {"ND Filter Type", "ND 0.6 Rev A"},
                            {"ND Filter Density", "0.6"}}};
  // The leading blanks are what remains of labels that began with "Camera" once that word is cut
  // off. The recorder type has a row although no key in the map speaks of it.
  const ExpectedGroup camera{"Camera",
                             {{"Model", "KORIN"},
                              {" Serial Number", "K-1"},
                              {" ID", "A"},
                              {" Index", "1"},
                              {" SUP Version", "6.00.01"},
                              {"Recorder Type", "CFast 2.0 memory card"}}};
  // The date gets slashes, the dashes in the time become colons, and the empty sound reel shows as
  // "--". The target colour space of this tab comes from ColorGammaSxS, not from targetColorSpace,
  // which feeds the Look & Color group. The two blanks after Take come together because no row
  // stands between them.
  expectGroups(lists.generalInformation,
               {vfx,
                lens,
                {"Clip",
                 {{"Reel", "A001"},
                  {"Scene", "12"},
                  {"Take", "3"},
                  kBlank,
                  kBlank,
                  {"Camera Clip Name", "A001C002"},
                  {"Media Serial Number", "SX9"},
                  kBlank,
                  {"Sound Roll", "--"}}},
                camera,
                {"Image",
                 {{"Image Width", "3840"},
                  {"Image Height", "2160"},
                  {"Creation Date", "2026/12/15"},
                  {"Creation Time", "14:03:59"},
                  kBlank,
                  {"Sensor FPS", "23.976"},
                  {"Project FPS", "25.000"},
                  kBlank,
                  {"Exposure Index (ASA)", "800"},
                  {"Shutter Angle", "172.500 degrees"},
                  kBlank,
                  {"White Balance", "5600 K"},
                  {"White Balance CC", "-1.5"},
                  {"Target Color Space", "NACRE"},
                  kBlank,
                  {"Lens Squeeze", "1.300"},
                  {"Image Flip", "H flip in camera and V flip by reader"}}}});
  // This tab has more detail than the first and orders the last image rows differently. The
  // exposure time is worked out from angle and rate: 172.5 / 360 / 23.976 s is 19.985 ms.
  expectGroups(lists.clipCameraImage,
               {camera,
                {"Image",
                 {{"Image Width", "3840"},
                  {"Image Height", "2160"},
                  {"Creation Date", "2026/12/15"},
                  {"Creation Time", "14:03:59"},
                  kBlank,
                  {"Sensor FPS", "23.976"},
                  {"Project FPS", "25.000"},
                  kBlank,
                  {"Exposure Index (ASA)", "800"},
                  {"Exposure Time", "19.985 ms"},
                  {"Shutter Angle", "172.500 degrees"},
                  kBlank,
                  {"White Balance", "5600 K"},
                  {"White Balance CC", "-1.5"},
                  {"WB Applied In Camera", "yes"},
                  {"Image Flip", "H flip in camera and V flip by reader"},
                  {"Lens Squeeze", "1.300"}}},
                {"Clip",
                 {{"Reel", "A001"},
                  {"Scene", "12"},
                  {"Take", "3"},
                  kBlank,
                  {"Director", "D. Rector"},
                  {"UserInfo1", "U1"},
                  kBlank,
                  kBlank,
                  {"Camera Clip Name", "A001C002"},
                  {"UUID", "U-1"},
                  {"Media Serial Number", "SX9"},
                  kBlank,
                  {"Sound Roll", "--"}}}});
  // The empty look name shows as "none", and the gamma NACRE means that the look is not burned in.
  // The CDL ends in three blanks: they close the slope, offset and power blocks, of which the last
  // two have no rows here.
  expectGroups(lists.lookAndColor,
               {vfx,
                lens,
                {"Look & Color",
                 {{"Look Name", "none"}, {"Look Burned In", "no"}, {"Target Color Space", "Rec.709"}, kBlank}},
                {"3D LUT or Video Look Parameters",
                 {kBlank, {"Gamma", "0.45"}, {"Knee", "95"}, kBlank, {"Saturation Red", "1.1"}, kBlank}},
                {"CDL", {{"CDL Slope R", "1.1"}, {"CDL Slope G", "1.2"}, kBlank, kBlank, kBlank}}});
}

// A clip's stored look, as the player adds its rows, shows every value under
// its own label, in the panel's order.
TEST(MetaDataRowCatalogue, StoredClipLookShowsEveryValueInOrder) {
  Clips::ClipLook look;
  look.hasCdl = look.hasVideoParameters = look.hasSaturations = true;
  // Ten different numbers, in the order slope, offset, power and saturation, so that a swapped
  // channel or block shows up in the expected rows.
  const double cdl[10] = {1.1, 1.2, 1.3, 0.01, 0.02, 0.03, 0.9, 0.8, 0.7, 1.5};
  std::copy(cdl, cdl + 3, look.slope);
  std::copy(cdl + 3, cdl + 6, look.offset);
  std::copy(cdl + 6, cdl + 9, look.power);
  look.saturation = cdl[9];
  look.videoGamma = 0.45;
  look.blackGamma = 0.25;
  look.knee = 0.75;
  // The first is the overall saturation; the others follow as red, yellow, green, cyan, blue and
  // magenta.
  const double saturations[7] = {1.01, 1.02, 1.03, 1.04, 1.05, 1.06, 1.07};
  std::copy(saturations, saturations + 7, look.saturations);
  // Both keys are in the map before the look's rows are added. Their value "x" must not turn up in
  // either of the groups checked below.
  Clips::ClipKeyMap keys{{"com.apple.proapps.color.asc-cdl", "x"}, {"com.kova.camera.look.video_param", "x"}};
  Clips::addClipLookRows(look, keys);

  // The look's numbers are turned into text with six decimals before they reach the catalogue, so
  // 0.45 shows as "0.450000". The catalogue passes such text on as it is, as "0.45" in the test
  // above shows.
  const MetaDataTabLists lists = fromMap(keys);
  EXPECT_EQ(rowsOf(*findGroup(lists.lookAndColor, "3D LUT or Video Look Parameters")),
            (Rows{kBlank,
                  {"Gamma", "0.450000"},
                  {"Black Gamma", "0.250000"},
                  {"Knee", "0.750000"},
                  kBlank,
                  {"Saturation", "1.010000"},
                  {"Saturation Red", "1.020000"},
                  {"Saturation Yellow", "1.030000"},
                  {"Saturation Green", "1.040000"},
                  {"Saturation Cyan", "1.050000"},
                  {"Saturation Blue", "1.060000"},
                  {"Saturation Magenta", "1.070000"},
                  kBlank}));
  // A blank follows each block of three, but none follows the saturation, which ends the group.
  EXPECT_EQ(rowsOf(*findGroup(lists.lookAndColor, "CDL")),
            (Rows{{"CDL Slope R", "1.100000"},
                  {"CDL Slope G", "1.200000"},
                  {"CDL Slope B", "1.300000"},
                  kBlank,
                  {"CDL Offset R", "0.010000"},
                  {"CDL Offset G", "0.020000"},
                  {"CDL Offset B", "0.030000"},
                  kBlank,
                  {"CDL Power R", "0.900000"},
                  {"CDL Power G", "0.800000"},
                  {"CDL Power B", "0.700000"},
                  kBlank,
                  {"CDL Saturation", "1.500000"}}));
}

// Rows that show, hide or change with the keys around them.
TEST(MetaDataRowCatalogue, ClipMetadataConditionsAndFormats) {
  // Each case has its own small map and looks at a single row. The expected value may also be
  // "<absent>", which means that the group is there but the row is not.
  struct Case {
    const char* what;
    MetaDataRowCatalogue::ClipMetadata map;
    const char* group;
    const char* label;
    std::string value;
  };
  // At 180 degrees and 24 fps the exposure is 0.5 / 24 s, or 20.833 ms; a rate of 0 or none gives
  // "--" instead of a division by zero. Text that is not a number counts as 0, and a number is
  // read up to the first character that does not fit, so "  29970 fps" is 29.970. Dates and times
  // of another length than eight characters stay as they are. The gamma name is compared with its
  // case, so "Nacre" is not NACRE.
  const std::vector<Case> cases{
      {"no colour gamma hides the exposure index",
       {{"com.kova.camera.ExposureIndexAsa", "800"}}, "Image", "Exposure Index (ASA)", "<absent>"},
      {"no colour gamma hides look burned in",
       {{"com.kova.camera.ExposureIndexAsa", "800"}}, "Look & Color", "Look Burned In", "<absent>"},
      {"colour gamma without an index shows it empty",
       {{"com.kova.camera.ColorGammaSxS", "Log-C"}}, "Image", "Exposure Index (ASA)", ""},
      {"any gamma but NACRE is burned in", {{"com.kova.camera.ColorGammaSxS", "Nacre"}}, "Look & Color",
       "Look Burned In", "yes"},
      {"no sound reel key, no row", {{"com.kova.camera.ReelName", "A"}}, "Clip", "Sound Roll", "<absent>"},
      {"a sound reel", {{"com.kova.camera.SoundReel", "S7"}}, "Clip", "Sound Roll", "S7"},
      {"active look file stands in for the look name",
       {{"com.kova.camera.LookFileActive", "Day"}}, "Look & Color", "Look Name", "Day"},
      {"the look name wins over the active look file",
       {{"com.kova.camera.LookFileActive", "Day"}, {"com.kova.camera.look.name", "Night"}}, "Look & Color",
       "Look Name", "Night"},
      {"neither look key, no row", {{"targetColorSpace", "x"}}, "Look & Color", "Look Name", "<absent>"},
      {"sensor rate 0", {{"com.kova.camera.ShutterAngle", "1800"}, {"com.kova.camera.SensorFps", "0"}}, "Image",
       "Exposure Time", "--"},
      {"no sensor rate", {{"com.kova.camera.ShutterAngle", "1800"}}, "Image", "Exposure Time", "--"},
      {"exposure time at 24 fps, 180 degrees",
       {{"com.kova.camera.ShutterAngle", "1800"}, {"com.kova.camera.SensorFps", "24000"}}, "Image",
       "Exposure Time", "20.833 ms"},
      {"text for a shutter angle", {{"com.kova.camera.ShutterAngle", "wide"}}, "Image", "Shutter Angle",
       "0.000 degrees"},
      {"short date as it is", {{"com.kova.camera.UserDate", "2026"}}, "Image", "Creation Date", "2026"},
      {"long date as it is", {{"com.kova.camera.UserDate", "2026121500"}}, "Image", "Creation Date", "2026121500"},
      {"short time as it is", {{"com.kova.camera.UserTime", "1403"}}, "Image", "Creation Time", "1403"},
      {"empty date", {{"com.kova.camera.UserDate", ""}}, "Image", "Creation Date", ""},
      {"white balance in %g", {{"com.kova.camera.WhiteBalanceKelvin", "3200.50"}}, "Image", "White Balance",
       "3200.5 K"},
      {"white balance CC of text", {{"com.kova.camera.WhiteBalanceTintCc", "n/a"}}, "Image", "White Balance CC",
       "0"},
      {"rate with blanks in front", {{"com.kova.camera.ProjectFps", "  29970 fps"}}, "Image", "Project FPS",
       "29.970"},
      {"unknown ND filter type", {{"com.kova.camera.NdFilterType", "9"}}, "Lens", "ND Filter Type",
       "Unknown ND Filter Type 9"},
      {"unset ND density", {{"com.kova.camera.NdFilterDensity", "65535"}}, "Lens", "ND Filter Density", "--"},
      {"orientation 5", {{"com.kova.camera.ImageOrientation", "5"}}, "Image", "Image Flip", "Unknown"},
      {"orientation 09", {{"com.kova.camera.ImageOrientation", "09"}}, "Image", "Image Flip", "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MetaDataTabLists lists = fromMap(c.map);
    // The group decides which tab is searched. The second tab has no Lens group, so Lens cases are
    // looked up in the first; in the wrong list each of them would yield "<no group>".
    const std::vector<MetaDataGroup>& groups =
        std::string(c.group) == "Look & Color" ? lists.lookAndColor : lists.clipCameraImage;
    if (std::string(c.group) == "Lens") {
      EXPECT_EQ(rowValue(lists.generalInformation, c.group, c.label), c.value);
    } else {
      EXPECT_EQ(rowValue(groups, c.group, c.label), c.value);
    }
  }
}

TEST(MetaDataRowCatalogue, LutNameReplacesTheVideoLookParameters) {
  // A LUT name that is not empty takes the place of all video parameters, so gamma and knee vanish
  // although their keys are set.
  const MetaDataTabLists named =
      fromMap({{"tarvoLutName", "Show.cube"}, {"tarvoVideoGamma", "0.45"}, {"tarvoKnee", "95"}});
  EXPECT_EQ(rowsOf(*findGroup(named.lookAndColor, "3D LUT or Video Look Parameters")),
            (Rows{kBlank, {"LUT Name", "Show.cube"}, kBlank}));
  // An empty LUT name counts as no LUT, so the parameters stay. Only the knee has a key; the
  // second blank at the end belongs to the saturation block, which has no rows.
  const MetaDataTabLists unnamed = fromMap({{"tarvoLutName", ""}, {"tarvoKnee", "95"}});
  EXPECT_EQ(rowsOf(*findGroup(unnamed.lookAndColor, "3D LUT or Video Look Parameters")),
            (Rows{kBlank, {"Knee", "95"}, kBlank, kBlank}));
}

TEST(MetaDataRowCatalogue, ValueFormats) {
  // The numbers look like sums of 1, 2, 4 and 8, as 9 is 1 + 8 and 12 is 4 + 8, but 5 is unknown
  // although it would be 1 + 4. Only listed values have a name, and they are compared as text:
  // "09" and " 1" are unknown too.
  const std::vector<std::pair<std::string, std::string>> orientations{
      {"0", "No flip"},          {"1", "H flip in camera"},  {"2", "V flip in camera"},
      {"3", "H+V flip in camera"}, {"4", "H flip by reader"}, {"8", "V flip by reader"},
      {"9", "H flip in camera and V flip by reader"},         {"12", "H+V flip by reader"},
      {"5", "Unknown"},          {"09", "Unknown"},           {" 1", "Unknown"},
      {"", "Unknown"}};
  for (const auto& [value, name] : orientations) EXPECT_EQ(MetaDataRowCatalogue::orientationName(value), name) << value;

  // Leading blanks and one sign are accepted, an exponent counts, and whatever follows the number
  // is dropped. Without a number at the start the result is 0, also for "+-4".
  const std::vector<std::pair<std::string, double>> numbers{
      {"12.5", 12.5}, {"  12.5x", 12.5}, {"-3", -3.0}, {"+4", 4.0}, {"+-4", 0.0}, {"abc", 0.0}, {"", 0.0}, {"1e3", 1000.0}};
  for (const auto& [text, number] : numbers) EXPECT_DOUBLE_EQ(MetaDataRowCatalogue::readNumber(text), number) << text;

  EXPECT_EQ(MetaDataRowCatalogue::dateText("20261215"), "2026/12/15");
  // The separators are replaced whatever they are: dots here, dashes in the clip test above.
  EXPECT_EQ(MetaDataRowCatalogue::timeText("23.59.01"), "23:59:01");
}

// Only the prefix itself is cut, so the blank after it stays and a name equal to the prefix
// becomes empty. "Cam" is shorter than the prefix and "camera ID" differs in case, so both are
// left alone.
TEST(MetaDataRowCatalogue, PrefixStrip) {
  MetaDataGroup group("Camera");
  for (const char* name : {"Camera Serial Number", "Camera", "Cam", "Model", "camera ID"}) {
    group.entries.emplace_back(name, "v", "o", "u", MetaDataEntry::Attributes{});
  }
  MetaDataRowCatalogue::stripNamePrefix(group, "Camera");
  EXPECT_EQ(rowsOf(group),
            (Rows{{" Serial Number", "v"}, {"", "v"}, {"Cam", "v"}, {"Model", "v"}, {"camera ID", "v"}}));
  // Stripping changes the name alone; the other fields of the entry stay.
  EXPECT_EQ(group.entries[0].overrideValue, "o");
  EXPECT_EQ(group.entries[0].unit, "u");
}

TEST(MetaDataRowCatalogue, HeaderGroupsInTheirOrder) {
  // The index starts with an entry of its own to show that the builder adds to it and does not
  // clear it: one entry and eight groups make nine. Positions count from 0, so Sound Information,
  // the seventh group, has 6.
  MetaDataRowCatalogue::GroupIndex index{{"Lut Information", 8}};
  const std::vector<MetaDataGroup> groups = MetaDataRowCatalogue::buildHeaderGroups(zeroHeader(), index);
  EXPECT_EQ(namesOf(groups),
            (std::vector<std::string>{"Clip Information", "Camera Device Information", "Image Data Information",
                                      "Image Content Information", "Lens Information", "VFX Information",
                                      "Sound Information", "Root Information"}));
  EXPECT_EQ(index.size(), 9u);
  EXPECT_EQ(index.at("Lut Information"), 8);
  EXPECT_EQ(index.at("Sound Information"), 6);
}

// Every group and row label of the header mode, in tab order.
TEST(MetaDataRowCatalogue, HeaderModeLabels) {
  // The single item makes the look parameter group appear. Its file name is empty, so the group
  // lists the parameters and not a LUT name.
  const MetaDataTabLists lists = fromHeader(zeroHeader(), {MetaDataEntry("Lut File Name", "", "", "", {})});
  auto labels = [](const std::vector<MetaDataGroup>& groups) {
    std::vector<std::pair<std::string, std::vector<std::string>>> all;
    for (const MetaDataGroup& group : groups) {
      std::vector<std::string> names;
      for (const MetaDataEntry& entry : group.entries) names.push_back(entry.name);
      all.emplace_back(group.name, names);
    }
    return all;
  };
  using Labels = std::vector<std::pair<std::string, std::vector<std::string>>>;
  // The blanks differ from the clip route: here " Model" has one and "SUP Version" has none, there
  // it is the other way round. A lookup by label must use the spelling of its route.
  const std::vector<std::string> camera{" Model", " Serial Number", " ID", " Index", "SUP Version", "Recorder Type"};
  const std::vector<std::string> vfx{"Camera Tilt", "Camera Roll", "Master Slave Setup Info", "3D Eye Info"};
  EXPECT_EQ(labels(lists.generalInformation),
            (Labels{{"Clip", {"Reel", "Scene", "Take", "", "Camera Clip Name", "Media Serial Number", "", "Sound Roll"}},
                    {"Camera", camera},
                    {"Image",
                     {"Image Width", "Image Height", "", "Creation Date", "Creation Time", "", "Sensor FPS",
                      "Project FPS", "", "Exposure Index (ASA)", "Shutter Angle", "", "White Balance",
                      "White Balance CC", "Target Color Space", "", "Lens Squeeze", "", "Image Flip"}},
                    {"Lens",
                     {"Model", "Serial Number", "Distance Unit", "Focus Distance", "Focal Length", "Iris", "",
                      "ND Filter Type", "ND Filter Density"}},
                    {"VFX", vfx}}));
  // Rows are listed here even though the header is all zero, whereas the clip route leaves out
  // rows whose keys are missing. The user rows are spelled "User Info 1" here and "UserInfo1"
  // there.
  EXPECT_EQ(labels(lists.clipCameraImage),
            (Labels{{"Camera", camera},
                    {"Image",
                     {"Image Width", "Image Height", "", "Creation Date", "Creation Time", "", "Sensor FPS",
                      "Project FPS", "", "Image Flip", "Exposure Index (ASA)", "Exposure Time", "Shutter Angle", "",
                      "White Balance", "White Balance CC", "WB Factor R", "WB Factor G", "WB Factor B",
                      "WB Applied In Camera", "Target Color Space", "Lens Squeeze"}},
                    {"Clip",
                     {"Reel", "Scene", "Take", "", "Director", "Cinematographer", "Production", "Production Company",
                      "Location", "Operator", "User Info 1", "User Info 2", "", "Camera Clip Name", "UUID",
                      "Media Serial Number", "", "Sound Roll"}}}));
  // Lens comes before VFX in this route, and only this tab adds the linear iris and the lag rows
  // to the lens. Look parameter labels start with a blank, as an item named "Video Gamma" is shown
  // as " Gamma".
  EXPECT_EQ(labels(lists.lookAndColor),
            (Labels{{"Lens",
                     {"Model", "Serial Number", "Distance Unit", "Focus Distance", "Focal Length", "Iris",
                      "Linear Iris", "", "PEV Lag Type", "PEV Lag Value", "", "ND Filter Type", "ND Filter Density"}},
                    {"VFX", vfx},
                    {"Look & Color",
                     {"Look Name", "Color Processing Version", "Look Burned In", "Look LUT Mode", "Target Color Space"}},
                    {"CDL",
                     {"CDL Slope R", "CDL Slope G", "CDL Slope B", "", "CDL Offset R", "CDL Offset G", "CDL Offset B",
                      "", "CDL Power R", "CDL Power G", "CDL Power B", "", "CDL Saturation"}},
                    {"3D LUT or Video Look Parameters",
                     {"", " Gamma", " Black Gamma", " Knee", " Saturation", " Saturation Red", " Saturation Yellow",
                      " Saturation Green", " Saturation Cyan", " Saturation Blue", " Saturation Magenta"}}}));
}

// Values written into the header reach their rows through the header's
// converters, the active image size winning where it is set.
TEST(MetaDataRowCatalogue, HeaderModeValues) {
  Header header = zeroHeader();
  // Two image sizes are set so that the tabs can be told apart: 4448 x 3096 at offsets 20 and 24,
  // and the active 3840 x 2160 at 44 and 48. The first tab shows the active size, the second the
  // other one.
  header.setU32(20, 4448);
  header.setU32(24, 3096);
  header.setU32(44, 3840);
  header.setU32(48, 2160);
  header.setU32(92, 5600);
  header.setU32(116, 1280);
  setText(header, 1272, "A007");
  setText(header, 760, "KORIN");
  setText(header, 1868, "S01");
  // The lag type and the lag value are single bytes next to each other, so they are written
  // directly and not with setU32.
  header.bytes[988] = 3;
  header.bytes[989] = 7;
  const MetaDataTabLists lists = fromHeader(header);
  EXPECT_EQ(rowValue(lists.generalInformation, "Clip", "Reel"), "A007");
  EXPECT_EQ(rowValue(lists.generalInformation, "Clip", "Sound Roll"), "S01");
  EXPECT_EQ(rowValue(lists.generalInformation, "Camera", " Model"), "KORIN");
  EXPECT_EQ(rowValue(lists.generalInformation, "Image", "Image Width"), "3840");
  EXPECT_EQ(rowValue(lists.generalInformation, "Image", "Image Height"), "2160");
  EXPECT_EQ(rowValue(lists.clipCameraImage, "Image", "Image Width"), "4448");
  EXPECT_EQ(rowValue(lists.clipCameraImage, "Image", "Image Height"), "3096");
  // The header route shows the bare number, where the clip route adds " K".
  EXPECT_EQ(rowValue(lists.generalInformation, "Image", "White Balance"), "5600");
  EXPECT_EQ(rowValue(lists.clipCameraImage, "Image", "Exposure Index (ASA)"), "1280");
  EXPECT_EQ(rowValue(lists.lookAndColor, "Lens", "PEV Lag Type"), "3");
  EXPECT_EQ(rowValue(lists.lookAndColor, "Lens", "PEV Lag Value"), "7");
  // Without extra items there is no look-parameter group.
  EXPECT_EQ(findGroup(lists.lookAndColor, "3D LUT or Video Look Parameters"), nullptr);

  // A height of 0 makes the width fall back to 4448 as well, although 3840 is still stored. The
  // active size counts as a pair, so width and height do not come from different sizes.
  header.setU32(48, 0);
  EXPECT_EQ(rowValue(fromHeader(header).generalInformation, "Image", "Image Width"), "4448");
}

TEST(MetaDataRowCatalogue, HeaderModeSupVersionAndLutName) {
  Header header = zeroHeader();
  // The row joins the text at offset 736 and this number with a colon, and the number keeps its
  // digits without dots.
  header.setU32(364, 60001);
  setText(header, 736, "KORIN_2");
  EXPECT_EQ(rowValue(fromHeader(header).generalInformation, "Camera", "SUP Version"), "KORIN_2:60001");

  // The file name comes second to show that it is found wherever it stands among the items. It
  // displaces the gamma, and unlike in the clip route no blank follows the name.
  const MetaDataTabLists named = fromHeader(header, {MetaDataEntry("Video Gamma", "0.45", "", "", {}),
                                                     MetaDataEntry("Lut File Name", "Show.cube", "", "", {})});
  EXPECT_EQ(rowsOf(*findGroup(named.lookAndColor, "3D LUT or Video Look Parameters")),
            (Rows{kBlank, {"LUT Name", "Show.cube"}}));
  // Without a file name the group has its full set of rows, a blank and ten parameters, whichever
  // items were given. A parameter without an item has a row with an empty value, as the black
  // gamma shows.
  const MetaDataTabLists unnamed = fromHeader(header, {MetaDataEntry("Video Gamma", "0.45", "", "", {})});
  const Rows rows = rowsOf(*findGroup(unnamed.lookAndColor, "3D LUT or Video Look Parameters"));
  // The count is checked fatally because the rows below are read by index.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{" Gamma", "0.45"}));
  EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{" Black Gamma", ""}));
}

}  // namespace MetaDataRowCatalogueTests
