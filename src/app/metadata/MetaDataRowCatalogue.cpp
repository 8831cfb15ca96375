/*
 * Turns a clip's metadata into the named groups of label and value rows that the metadata tabs
 * show. There are two routes to the same result: fromClipMetadata looks up text keys and formats
 * their values, while fromHeaderGroups picks entries out of groups such as those buildHeaderGroups
 * converts from the file header. readerFacts merges what a clip's reader knows into a key map of
 * the kind the first route takes. Both routes declare their rows as small tables and walk them
 * with a shared helper. Labels lose their group's prefix only after the table lookups, because
 * those go by the full names.
 */
#include "app/metadata/MetaDataRowCatalogue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/StringFunctions.h"
#include "clips/reader/ClipInfo.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "metadata/CameraDeviceInformation.h"
#include "metadata/ClipInformation.h"
#include "metadata/DecimalText.h"
#include "metadata/HeaderSections.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/ImageDataInformation.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/LensDataInformation.h"
#include "metadata/RootInformation.h"
#include "metadata/SoundInformation.h"
#include "metadata/VfxInformation.h"

namespace LMR {

namespace {

using KovaRawMeta::KovaFileHeaderV3;
using ClipMetadata = MetaDataRowCatalogue::ClipMetadata;

// Header words the catalogue reads itself.
constexpr int kActiveImageWidthOffset = 44;
constexpr int kActiveImageHeightOffset = 48;
// Any filter type other than "No Filter": the density alone decides its text.
constexpr uint16_t kSomeNdFilter = 1;

MetaDataEntry makeRow(const std::string& name, const std::string& value) {
  return MetaDataEntry(name, value, "", "", MetaDataEntry::Attributes{});
}

// A blank row is known by its empty name; addLookAndColorLensRows relies on that when it searches
// for the end of a block.
MetaDataEntry blankRow() { return makeRow("", ""); }

// ---- clip-metadata mode ----

enum class Format {
  AsIs,
  DashWhenEmpty,
  Date,
  Time,
  // Divides by 1000: "23976" becomes "23.976".
  Thousandths,
  // Takes tenths of a degree: "1728" becomes "172.800 degrees".
  ShutterAngle,
  Kelvin,
  Number,
  ThreeDecimals,
  Orientation,
  NdFilterType,
  NdFilterDensity,
  ExposureTime,
  // Shown when the key is there, with the fixed text.
  Fixed,
  // Shown when the key is there, with the value of the key in text.
  ValueOf,
  LookBurnedIn,
  // Needs no key. addKeyRows adds the empty row itself and does not pass this format on to
  // formatValue.
  Blank
};

// One row of a key table: the value found under key, turned into text by format and shown beside
// label. The text field matters to two formats: Fixed shows it as the value, ValueOf uses it as a
// second key. A row with either format must set it, because a std::string is made from the
// pointer.
struct KeyRow {
  const char* label;
  const char* key;
  Format format;
  const char* text = nullptr;
};

// Used both by the row that shows the rate and by exposureTimeText, which needs the same rate to
// turn an angle into a time.
constexpr const char* kSensorFpsKey = "com.kova.camera.SensorFps";
constexpr const char* kProjectFpsKey = "com.kova.camera.ProjectFps";
// Facts of a clip's reader that no camera key holds.
constexpr const char* kFrameCountKey = "frame_count";
constexpr const char* kTimecodeInKey = "timecode_in";

const KeyRow kBlank{"", "", Format::Blank};

std::string threeDecimals(double value) { return formatString("%.3f", value); }

// (1 / (F / 1000)) x ((A / 10) / 360) x 1000 ms; without a sensor rate there
// is no exposure time to show.
std::string exposureTimeText(const std::string& shutterAngle, const ClipMetadata& clipMetadata) {
  auto rate = clipMetadata.find(kSensorFpsKey);
  // A missing key, unreadable text and a real zero all arrive as 0.0, so the test below keeps the
  // division from meeting a zero. With a rate of "24000" and an angle of "1800" the result is 1 /
  // 24 x 180 / 360 x 1000, shown as "20.833 ms".
  const double fps = rate == clipMetadata.end() ? 0.0 : MetaDataRowCatalogue::readNumber(rate->second);
  if (fps == 0.0) return "--";
  const double angle = MetaDataRowCatalogue::readNumber(shutterAngle);
  return threeDecimals((1.0 / (fps / 1000.0)) * ((angle / 10.0) / 360.0) * 1000.0) + " ms";
}

// Turns the text found under row.key into the text to show. The whole map comes along because
// ExposureTime and ValueOf read a second key, and the header because the name of an ND filter type
// depends on its camera device section as well as on the number.
std::string formatValue(const KeyRow& row, const std::string& value, const ClipMetadata& clipMetadata,
                        const KovaFileHeaderV3& header) {
  switch (row.format) {
    case Format::DashWhenEmpty: return value.empty() ? "--" : value;
    case Format::Date: return MetaDataRowCatalogue::dateText(value);
    case Format::Time: return MetaDataRowCatalogue::timeText(value);
    case Format::Thousandths: return threeDecimals(MetaDataRowCatalogue::readNumber(value) / 1000.0);
    case Format::ShutterAngle:
      return threeDecimals(static_cast<float>(MetaDataRowCatalogue::readNumber(value) / 10.0)) + " degrees";
    // "%g" drops trailing zeros, so "5600" and "5600.0" both give "5600 K". It keeps six
    // significant digits.
    case Format::Kelvin: return formatString("%g", MetaDataRowCatalogue::readNumber(value)) + " K";
    case Format::Number: return formatString("%g", MetaDataRowCatalogue::readNumber(value));
    case Format::ThreeDecimals: return threeDecimals(MetaDataRowCatalogue::readNumber(value));
    case Format::Orientation: return MetaDataRowCatalogue::orientationName(value);
    case Format::NdFilterType:
      return KovaRawMeta::ndFilterToText(static_cast<uint16_t>(MetaDataRowCatalogue::readInteger(value)),
                                         &KovaRawMeta::sectionOf<KovaRawMeta::CameraDeviceInformation>(header));
    case Format::NdFilterDensity: {
      // The density text is made from two neighbouring 16-bit words, the type first and the
      // density second. The key holds the density alone, so a type has to be supplied here.
      const uint16_t pair[2] = {kSomeNdFilter, static_cast<uint16_t>(MetaDataRowCatalogue::readInteger(value))};
      return KovaRawMeta::ndDensityToText(pair);
    }
    case Format::ExposureTime: return exposureTimeText(value, clipMetadata);
    case Format::Fixed: return row.text;
    case Format::ValueOf: {
      // The row is already due because row.key exists, so a missing second key leaves the label
      // with an empty value instead of dropping the row. The exposure index works this way: the
      // colour gamma key decides whether it is shown, the exposure index key what it says.
      auto found = clipMetadata.find(row.text);
      return found == clipMetadata.end() ? std::string() : found->second;
    }
    // The comparison is exact, so any other text, the empty one included, counts as burned in.
    // readerFacts writes the same "NACRE" for a log-encoded clip; the two spellings must stay
    // equal.
    case Format::LookBurnedIn: return value == "NACRE" ? "no" : "yes";
    case Format::AsIs:
    case Format::Blank: break;
  }
  return value;
}

// Appends rows in table order. A key that the map lacks drops its row, while a key with an empty
// value keeps it. Blank rows are added regardless, so a group with none of its keys present still
// holds its blank rows, and the number of entries changes from clip to clip.
void addKeyRows(MetaDataGroup& group, const std::vector<KeyRow>& rows, const ClipMetadata& clipMetadata,
                const KovaFileHeaderV3& header) {
  for (const KeyRow& row : rows) {
    if (row.format == Format::Blank) {
      group.entries.push_back(blankRow());
      continue;
    }
    auto found = clipMetadata.find(row.key);
    if (found == clipMetadata.end()) continue;
    group.entries.push_back(makeRow(row.label, formatValue(row, found->second, clipMetadata, header)));
  }
}

// The rows of the clip's recorded look for one part of the look, as the
// colour core's look table lays them out.
std::vector<KeyRow> lookRows(CameraImageCore::LookPart part) {
  std::vector<const CameraImageCore::LookParameterRow*> rows;
  for (const CameraImageCore::LookParameterRow& row : CameraImageCore::LookParameterTable::kRows) {
    // A table row without a row key has nothing to look up in the map and is passed over. Pointers
    // are collected so that the sort below leaves the shared table as it is.
    if (row.part == part && row.rowKey != nullptr) rows.push_back(&row);
  }
  // The slot decides the order shown, not the place in the table. std::sort does not keep the
  // order of equal elements, so slots within one part need to be distinct for a fixed result.
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->rowSlot < b->rowSlot; });
  std::vector<KeyRow> keyRows;
  for (const CameraImageCore::LookParameterRow* row : rows) {
    // The break goes in front of its own row: slots 1, 2 and 3 with a break on 3 give row 1, row
    // 2, a blank and row 3.
    if (row->rowBreak) keyRows.push_back(kBlank);
    keyRows.push_back({row->rowLabel, row->rowKey, Format::AsIs});
  }
  return keyRows;
}

MetaDataGroup keyGroup(const char* name, const std::vector<KeyRow>& rows, const ClipMetadata& clipMetadata,
                       const KovaFileHeaderV3& header) {
  MetaDataGroup group(name);
  addKeyRows(group, rows, clipMetadata, header);
  return group;
}

// Adds at most one row. The first key that exists wins even when its value is empty: an empty
// "com.kova.camera.look.name" beside a filled "com.kova.camera.LookFileActive" gives "none". With
// neither key present the group gets no name row. A KeyRow cannot express this, as it tests a
// single key for presence.
void addLookName(MetaDataGroup& group, const ClipMetadata& clipMetadata) {
  for (const char* key : {"com.kova.camera.look.name", "com.kova.camera.LookFileActive"}) {
    auto found = clipMetadata.find(key);
    if (found == clipMetadata.end()) continue;
    group.entries.push_back(makeRow("Look Name", found->second.empty() ? "none" : found->second));
    return;
  }
}

// A named LUT takes the place of the single look parameters; the two are not shown together. A LUT
// name that is absent or empty brings the parameters back, in the order lookRows gives them. The
// blank rows at both ends are added in either case, so the group is not empty even when no key is
// found.
MetaDataGroup videoLookGroup(const ClipMetadata& clipMetadata, const KovaFileHeaderV3& header) {
  MetaDataGroup group("3D LUT or Video Look Parameters");
  group.entries.push_back(blankRow());
  auto lutName = clipMetadata.find("tarvoLutName");
  if (lutName != clipMetadata.end() && !lutName->second.empty()) {
    group.entries.push_back(makeRow("LUT Name", lutName->second));
  } else {
    addKeyRows(group, lookRows(CameraImageCore::LookPart::kVideoLook), clipMetadata, header);
  }
  group.entries.push_back(blankRow());
  return group;
}

// ---- header mode ----

enum HeaderGroup { CI = 0, CDI = 1, IDI = 2, ICI = 3, LI = 4, VFXI = 5, SI = 6, LUTI = 8 };

// One row of a header table. label is the name shown, and entry is the name under which the source
// group stores the value, for rows where the two differ: "Image Flip" is shown with the value of
// "Image Orientation".
struct HeaderRow {
  const char* label;
  HeaderGroup group;
  // Null: the entry of the label's name.
  const char* entry = nullptr;
};

// append recognises a blank row by the null label; an empty string would be looked up like any
// other. The group given here is not read.
const HeaderRow kHeaderBlank{nullptr, CI};

// Looks up header rows in a list of converted groups. It keeps references and no copies, so the
// list and the index must outlive it. fromHeaderGroups meets this by using it as a local for the
// length of one call.
class HeaderRows {
 public:
  HeaderRows(const std::vector<MetaDataGroup>& groups, const MetaDataRowCatalogue::GroupIndex& index)
      : mGroups(groups), mIndex(index) {}

  // Null when the update holds no such group.
  const MetaDataGroup* group(HeaderGroup position) const {
    const auto at = static_cast<size_t>(position);
    // Groups are found by position, so a list in another order would put values from the wrong
    // group under the labels. The bounds test covers shorter lists: buildHeaderGroups fills
    // positions 0 to 7, so LUTI, position 8, gives null for its result.
    return at < mGroups.size() ? &mGroups[at] : nullptr;
  }

  // Returns a renamed copy, so the source group keeps its entry under the stored name. When the
  // group is absent the row is still made, with an empty value. This route therefore gives one
  // entry per table row, where addKeyRows leaves rows out.
  MetaDataEntry entry(const HeaderRow& row) const {
    const char* name = row.entry ? row.entry : row.label;
    const MetaDataGroup* source = group(row.group);
    MetaDataEntry copy = source ? source->getEntry(name) : makeRow(name, "");
    copy.name = row.label;
    return copy;
  }

  MetaDataGroup build(const char* name, std::initializer_list<HeaderRow> rows) const {
    MetaDataGroup built(name);
    append(built, rows);
    return built;
  }

  void append(MetaDataGroup& built, std::initializer_list<HeaderRow> rows) const {
    for (const HeaderRow& row : rows) built.entries.push_back(row.label ? entry(row) : blankRow());
  }

  bool hasLutInformation() const {
    auto found = mIndex.find(MetaDataRowCatalogue::kLutInformationGroup);
    if (found == mIndex.end()) return false;
    // The index and the list are checked against each other: the position must lie inside the list
    // and the group there must carry the expected name. A negative position turns into a very
    // large size_t and fails the bounds test. The rows themselves are read at LUTI, so the LUT
    // group belongs at position 8.
    const auto at = static_cast<size_t>(found->second);
    return at < mGroups.size() && mGroups[at].name == MetaDataRowCatalogue::kLutInformationGroup;
  }

 private:
  const std::vector<MetaDataGroup>& mGroups;
  const MetaDataRowCatalogue::GroupIndex& mIndex;
};

// Joins two entries into one value, the name first: "Alpha" and "1.2" give "Alpha:1.2". The second
// entry is fetched for its value alone, hence the empty label.
MetaDataEntry supVersionRow(const HeaderRows& rows) {
  MetaDataEntry row = rows.entry({"SUP Version", CDI, "Camera SUP Name"});
  row.value += ":" + rows.entry({"", CDI, "Camera SUP Version"}).value;
  return row;
}

// Works in place on the lens group of fromHeaderGroups and needs two things from it: the "Lens "
// prefix already stripped, because the search is for "Iris", and a blank row somewhere after the
// iris row, because the lag rows go in behind it.
void addLookAndColorLensRows(MetaDataGroup& lens, const HeaderRows& rows) {
  const int iris = lens.indexOf("Iris");
  lens.entries.insert(lens.entries.begin() + iris + 1, rows.entry({"Linear Iris", LI, "Lens Linear Iris"}));
  // In the group as built, Iris stands at 5, Linear Iris has just gone in at 6, and the search
  // starts at 7, which is the blank row. The three lag rows go in at 8 and bring their own closing
  // blank, which parts them from the ND filter rows, now at 11 and 12.
  size_t blank = static_cast<size_t>(iris) + 2;
  while (blank < lens.entries.size() && !lens.entries[blank].name.empty()) ++blank;
  const MetaDataEntry lagRows[] = {rows.entry({"PEV Lag Type", LI, "Lds Lag Type"}),
                                   rows.entry({"PEV Lag Value", LI, "Lds Lag Value"}), blankRow()};
  lens.entries.insert(lens.entries.begin() + static_cast<long>(blank) + 1, std::begin(lagRows), std::end(lagRows));
}

MetaDataGroup headerVideoLookGroup(const HeaderRows& rows) {
  MetaDataGroup group("3D LUT or Video Look Parameters");
  group.entries.push_back(blankRow());
  const MetaDataEntry lutName = rows.entry({"LUT Name", LUTI, "Lut File Name"});
  // As in videoLookGroup, a LUT name excludes the single parameters, so the group ends here with a
  // blank row and the name.
  if (!lutName.value.empty()) {
    group.entries.push_back(lutName);
    return group;
  }
  rows.append(group, {{"Video Gamma", LUTI},
                      {"Video Black Gamma", LUTI},
                      {"Video Knee", LUTI},
                      {"Video Saturation", LUTI},
                      {"Video Saturation Red", LUTI},
                      {"Video Saturation Yellow", LUTI},
                      {"Video Saturation Green", LUTI},
                      {"Video Saturation Cyan", LUTI},
                      {"Video Saturation Blue", LUTI},
                      {"Video Saturation Magenta", LUTI}});
  // This has to follow the append, because the entries are stored under their full names and
  // "Video Gamma" could not be found without its prefix.
  MetaDataRowCatalogue::stripNamePrefix(group, "Video");
  return group;
}

// Moves at to the first character that is not white space, or to the end of the text. The cast is
// needed because std::isspace is undefined for negative values other than EOF, and a plain char
// may be negative for bytes above 127.
void skipSpaces(const std::string& text, size_t& at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
}

}  // namespace

MetaDataRowCatalogue::ClipMetadata MetaDataRowCatalogue::readerFacts(const Clips::ClipInfo& info) {
  // A clip whose reader reports neither a frame rate nor a timecode gives an empty map, even when
  // info.keys has entries.
  if (info.frameRate <= 0.0 && info.absoluteTimecodes.empty()) return {};
  ClipMetadata facts = info.keys;
  if (info.width > 0 && info.height > 0) {
    // What the reader measured replaces a key of the same name that came with the clip. Width and
    // height are written as a pair, so one measured side is not combined with a side from
    // elsewhere.
    facts["image_width"] = std::to_string(info.width);
    facts["image_height"] = std::to_string(info.height);
  }
  // Stored times 1000 because the Project FPS row divides by 1000 again: 23.976 becomes "23976"
  // and is shown as "23.976". "%.0f" rounds to a whole number, which also drops the tail of a rate
  // such as 24000 / 1001.
  if (info.frameRate > 0.0) facts[kProjectFpsKey] = formatString("%.0f", info.frameRate * 1000.0);
  if (info.frameCount > 0) facts[kFrameCountKey] = std::to_string(info.frameCount);
  if (!info.absoluteTimecodes.empty()) facts[kTimecodeInKey] = info.absoluteTimecodes.front();
  const bool named = info.encoding.rec709 || info.encoding.logEncoded;
  // The clip's own gamma key takes precedence, and with it in place the exposure index is not
  // filled in either. An encoding that is known but neither Rec. 709 nor log adds nothing. If both
  // flags are set, Rec. 709 wins.
  if (info.encoding.known && named && facts.count(Clips::kColorGammaKey) == 0) {
    facts[Clips::kColorGammaKey] = info.encoding.rec709 ? "REC-709" : "NACRE";
    // emplace keeps an exposure index that the clip already has.
    facts.emplace(Clips::kExposureIndexKey, std::to_string(info.encoding.exposureIndex));
  }
  return facts;
}

std::vector<MetaDataGroup> MetaDataRowCatalogue::buildHeaderGroups(const KovaFileHeaderV3& header,
                                                                   GroupIndex& groupIndex) {
  using namespace KovaRawMeta;
  // The order of the groups below is a contract with HeaderGroup, whose values are positions in
  // this list: clip 0, camera device 1, image data 2, image content 3, lens 4, VFX 5, sound 6.
  // Root information takes position 7, which no header row reads. A group inserted in between
  // would shift the later ones away from their rows.
  std::vector<MetaDataGroup> groups;
  const auto& cameraDevice = sectionOf<CameraDeviceInformation>(header);
  const auto& imageContent = sectionOf<ImageContentInformation>(header);
  groups.emplace_back(kClipInformationTitle);
  clipInformationToEntries(sectionOf<ClipInformation>(header), groups.back().entries, false);
  groups.emplace_back(kCameraDeviceInformationTitle);
  cameraDeviceInformationToEntries(cameraDevice, groups.back().entries, false);
  groups.emplace_back(kImageDataInformationTitle);
  imageDataInformationToEntries(sectionOf<ImageDataInformation>(header), groups.back().entries, false);
  groups.emplace_back(kImageContentInformationTitle);
  imageContentInformationToEntries(imageContent, imageContent, groups.back().entries, false);
  groups.emplace_back(kLensDataInformationTitle);
  lensDataInformationToEntries(sectionOf<LensDataInformation>(header), groups.back().entries, cameraDevice, false);
  groups.emplace_back(kVfxInformationTitle);
  vfxInformationToEntries(sectionOf<VfxInformation>(header), groups.back().entries, false);
  groups.emplace_back(kSoundInformationTitle);
  soundInformationToEntries(sectionOf<SoundInformation>(header), groups.back().entries, false);
  groups.emplace_back(kRootInformationTitle);
  rootInformationToEntries(header, groups.back().entries, false);
  // emplace does not overwrite, so a name already in groupIndex would keep its old position. Pass
  // in an empty map to get positions that fit this list.
  for (size_t i = 0; i < groups.size(); ++i) groupIndex.emplace(groups[i].name, static_cast<int>(i));
  return groups;
}

// The group names are the ones that the layouts in MetaDataPanel.cpp place, so a renamed group
// needs the same change there. A group shown on two tabs is built once and copied into both lists;
// later changes to one copy do not reach the other.
MetaDataTabLists MetaDataRowCatalogue::fromClipMetadata(const ClipMetadata& map, const KovaFileHeaderV3& header) {
  MetaDataTabLists lists;
  const MetaDataGroup vfx = keyGroup("VFX",
                                     {{"Camera Tilt", "com.kova.camera.Tilt", Format::AsIs},
                                      {"Camera Roll", "com.kova.camera.Roll", Format::AsIs},
                                      {"Master Slave Setup Info", "com.kova.camera.MasterSlave", Format::AsIs},
                                      {"3D Eye Info", "com.kova.camera.EyeIndex", Format::AsIs}},
                                     map, header);
  lists.generalInformation.push_back(vfx);
  lists.lookAndColor.push_back(vfx);

  MetaDataGroup lens = keyGroup("Lens",
                                {{"Lens Model", "com.kova.camera.LensType", Format::AsIs},
                                 {"Lens Serial Number", "com.kova.camera.LensSerialNumber", Format::AsIs},
                                 {"Lens Distance Unit", "com.kova.camera.UnitPreference", Format::AsIs},
                                 kBlank,
                                 {"ND Filter Type", "com.kova.camera.NdFilterType", Format::NdFilterType},
                                 {"ND Filter Density", "com.kova.camera.NdFilterDensity", Format::NdFilterDensity}},
                                map, header);
  // The space is part of the prefix: "Lens Model" becomes "Model", while "ND Filter Type" does not
  // start that way and stays whole.
  stripNamePrefix(lens, "Lens ");
  lists.generalInformation.push_back(lens);
  lists.lookAndColor.push_back(lens);

  lists.generalInformation.push_back(
      keyGroup("Clip",
               {{"Reel", "com.kova.camera.ReelName", Format::AsIs},
                {"Scene", "com.kova.camera.SceneName", Format::AsIs},
                {"Take", "com.kova.camera.TakeName", Format::AsIs},
                kBlank,
                kBlank,
                {"Camera Clip Name", "com.kova.camera.CameraClipName", Format::AsIs},
                {"Media Serial Number", "com.kova.camera.SxsSerialNumber", Format::AsIs},
                kBlank,
                {"Sound Roll", "com.kova.camera.SoundReel", Format::DashWhenEmpty}},
               map, header));

  // Recorder Type shows its fixed text whatever its key holds; the white balance key only decides
  // whether the row appears.
  MetaDataGroup camera =
      keyGroup("Camera",
               {{"Model", "com.kova.camera.CameraModel", Format::AsIs},
                {"Camera Serial Number", "com.kova.camera.CameraSerialNumber", Format::AsIs},
                {"Camera ID", "com.kova.camera.CameraId", Format::AsIs},
                {"Camera Index", "com.kova.camera.CameraIndex", Format::AsIs},
                {"Camera SUP Version", "com.kova.camera.SupVersion", Format::AsIs},
                {"Recorder Type", "com.kova.camera.WhiteBalanceKelvin", Format::Fixed, "CFast 2.0 memory card"}},
               map, header);
  stripNamePrefix(camera, "Camera");
  lists.generalInformation.push_back(camera);
  lists.clipCameraImage.push_back(camera);

  // These rows serve both Image groups below, so a label, key or format changed here changes on
  // both tabs. The tabs differ in the order of the rows and in the few written inline.
  const KeyRow width{"Image Width", "image_width", Format::AsIs};
  const KeyRow height{"Image Height", "image_height", Format::AsIs};
  const KeyRow date{"Creation Date", "com.kova.camera.UserDate", Format::Date};
  const KeyRow time{"Creation Time", "com.kova.camera.UserTime", Format::Time};
  const KeyRow sensorFps{"Sensor FPS", kSensorFpsKey, Format::Thousandths};
  const KeyRow projectFps{"Project FPS", kProjectFpsKey, Format::Thousandths};
  const KeyRow frameCount{"Frame Count", kFrameCountKey, Format::AsIs};
  const KeyRow timecodeIn{"Timecode IN", kTimecodeInKey, Format::AsIs};
  const KeyRow exposureIndex{"Exposure Index (ASA)", Clips::kColorGammaKey, Format::ValueOf, Clips::kExposureIndexKey};
  const KeyRow shutterAngle{"Shutter Angle", "com.kova.camera.ShutterAngle", Format::ShutterAngle};
  const KeyRow whiteBalance{"White Balance", "com.kova.camera.WhiteBalanceKelvin", Format::Kelvin};
  const KeyRow whiteBalanceCc{"White Balance CC", "com.kova.camera.WhiteBalanceTintCc", Format::Number};
  const KeyRow squeeze{"Lens Squeeze", "com.kova.camera.PixelAspectRatio", Format::ThreeDecimals};
  const KeyRow flip{"Image Flip", "com.kova.camera.ImageOrientation", Format::Orientation};
  lists.generalInformation.push_back(keyGroup("Image",
                                              {width, height, date, time, kBlank, sensorFps, projectFps, frameCount,
                                               timecodeIn, kBlank, exposureIndex, shutterAngle, kBlank, whiteBalance,
                                               whiteBalanceCc, {"Target Color Space", Clips::kColorGammaKey, Format::AsIs},
                                               kBlank, squeeze, flip},
                                              map, header));
  // Exposure Time and Shutter Angle read the same key in two ways: "1800" at a sensor rate of
  // "24000" gives "20.833 ms" and "180.000 degrees". Without the sensor rate the first shows "--"
  // and the second is unaffected.
  lists.clipCameraImage.push_back(keyGroup(
      "Image",
      {width, height, date, time, kBlank, sensorFps, projectFps, frameCount, timecodeIn, kBlank, exposureIndex,
       {"Exposure Time", "com.kova.camera.ShutterAngle", Format::ExposureTime}, shutterAngle, kBlank, whiteBalance,
       whiteBalanceCc, {"WB Applied In Camera", "com.kova.camera.WhiteBalanceKelvin", Format::Fixed, "yes"}, flip,
       squeeze},
      map, header));

  lists.clipCameraImage.push_back(
      keyGroup("Clip",
               {{"Reel", "com.kova.camera.ReelName", Format::AsIs},
                {"Scene", "com.kova.camera.SceneName", Format::AsIs},
                {"Take", "com.kova.camera.TakeName", Format::AsIs},
                kBlank,
                {"Director", "com.kova.camera.ProductionInfoDirector", Format::AsIs},
                {"Cinematographer", "com.kova.camera.ProductionInfoCinematographer", Format::AsIs},
                {"Production", "com.kova.camera.ProductionInfoProduction", Format::AsIs},
                {"Production Company", "com.kova.camera.ProductionInfoCompany", Format::AsIs},
                {"Location", "com.kova.camera.ProductionInfoLocation", Format::AsIs},
                {"Operator", "com.kova.camera.ProductionInfoOperator", Format::AsIs},
                {"UserInfo1", "com.kova.camera.ProductionInfoUser1", Format::AsIs},
                {"UserInfo2", "com.kova.camera.ProductionInfoUser2", Format::AsIs},
                kBlank,
                kBlank,
                {"Camera Clip Name", "com.kova.camera.CameraClipName", Format::AsIs},
                {"UUID", "com.apple.finalcutstudio.media.uuid", Format::AsIs},
                {"Media Serial Number", "com.kova.camera.SxsSerialNumber", Format::AsIs},
                kBlank,
                {"Sound Roll", "com.kova.camera.SoundReel", Format::DashWhenEmpty}},
               map, header));

  MetaDataGroup look("Look & Color");
  addLookName(look, map);
  // Target Color Space comes from "targetColorSpace" here but from the colour gamma key in the
  // Image groups, so the tabs can show different values. readerFacts sets the gamma key and not
  // the other, so this row appears only if the clip's own keys bring it.
  addKeyRows(look,
             {{"Look Burned In", Clips::kColorGammaKey, Format::LookBurnedIn},
              {"Target Color Space", "targetColorSpace", Format::AsIs},
              kBlank},
             map, header);
  lists.lookAndColor.push_back(look);
  lists.lookAndColor.push_back(videoLookGroup(map, header));
  lists.lookAndColor.push_back(keyGroup("CDL", lookRows(CameraImageCore::LookPart::kCdl), map, header));
  return lists;
}

// The entries already hold text, so this route has no formats: it chooses entries, orders them and
// renames them. The header itself is read just to decide which image size to show.
MetaDataTabLists MetaDataRowCatalogue::fromHeaderGroups(const std::vector<MetaDataGroup>& headerGroups,
                                                        const GroupIndex& groupIndex, const KovaFileHeaderV3& header) {
  const HeaderRows rows(headerGroups, groupIndex);
  MetaDataTabLists lists;
  lists.generalInformation.push_back(rows.build("Clip", {{"Reel", CI},
                                                         {"Scene", CI},
                                                         {"Take", CI},
                                                         kHeaderBlank,
                                                         {"Camera Clip Name", CI},
                                                         {"Media Serial Number", CDI, "Storage Media Serial Number"},
                                                         kHeaderBlank,
                                                         {"Sound Roll", SI}}));

  MetaDataGroup camera = rows.build(
      "Camera", {{"Camera Model", CDI}, {"Camera Serial Number", CDI}, {"Camera ID", CDI}, {"Camera Index", CDI}});
  // The SUP version is joined from two entries and does not fit a table row. The group is
  // therefore built in three steps, whose order is the order shown: the table up to the camera
  // index, this row, then the recorder type.
  camera.entries.push_back(supVersionRow(rows));
  rows.append(camera, {{"Recorder Type", CDI}});
  stripNamePrefix(camera, "Camera");
  lists.generalInformation.push_back(camera);
  lists.clipCameraImage.push_back(camera);

  // Both words must be non-zero before the active size is used, so width and height come from the
  // same pair. A width of 2880 with a height of 0 falls back to the plain size for both rows.
  const bool active = header.u32(kActiveImageWidthOffset) != 0 && header.u32(kActiveImageHeightOffset) != 0;
  lists.generalInformation.push_back(
      rows.build("Image", {{"Image Width", IDI, active ? "Active Image Width" : "Image Width"},
                           {"Image Height", IDI, active ? "Active Image Height" : "Image Height"},
                           kHeaderBlank,
                           {"Creation Date", CDI, "System Image Creation Date"},
                           {"Creation Time", CDI, "System Image Creation Time"},
                           kHeaderBlank,
                           {"Sensor FPS", CDI},
                           {"Project FPS", CDI},
                           kHeaderBlank,
                           {"Exposure Index (ASA)", ICI, "Exposure Index ASA"},
                           {"Shutter Angle", CDI},
                           kHeaderBlank,
                           {"White Balance", ICI},
                           {"White Balance CC", ICI},
                           {"Target Color Space", ICI},
                           kHeaderBlank,
                           {"Lens Squeeze", ICI},
                           kHeaderBlank,
                           {"Image Flip", ICI, "Image Orientation"}}));

  MetaDataGroup lens = rows.build("Lens", {{"Lens Model", LI},
                                           {"Lens Serial Number", LI},
                                           {"Lens Distance Unit", LI},
                                           {"Lens Focus Distance", LI},
                                           {"Lens Focal Length", LI},
                                           {"Lens Iris", LI},
                                           kHeaderBlank,
                                           {"ND Filter Type", LI},
                                           {"ND Filter Density", LI}});
  stripNamePrefix(lens, "Lens ");
  lists.generalInformation.push_back(lens);
  // General Information has its copy by now, so the rows added here reach the Look & Color tab
  // alone.
  addLookAndColorLensRows(lens, rows);
  lists.lookAndColor.push_back(lens);

  const MetaDataGroup vfx = rows.build(
      "VFX", {{"Camera Tilt", VFXI}, {"Camera Roll", VFXI}, {"Master Slave Setup Info", VFXI}, {"3D Eye Info", VFXI}});
  lists.generalInformation.push_back(vfx);
  lists.lookAndColor.push_back(vfx);

  // This tab shows the plain image size whatever active says, so its width and height can differ
  // from those under General Information.
  lists.clipCameraImage.push_back(rows.build("Image", {{"Image Width", IDI},
                                                       {"Image Height", IDI},
                                                       kHeaderBlank,
                                                       {"Creation Date", CDI, "System Image Creation Date"},
                                                       {"Creation Time", CDI, "System Image Creation Time"},
                                                       kHeaderBlank,
                                                       {"Sensor FPS", CDI},
                                                       {"Project FPS", CDI},
                                                       kHeaderBlank,
                                                       {"Image Flip", ICI, "Image Orientation"},
                                                       {"Exposure Index (ASA)", ICI, "Exposure Index ASA"},
                                                       {"Exposure Time", CDI},
                                                       {"Shutter Angle", CDI},
                                                       kHeaderBlank,
                                                       {"White Balance", ICI},
                                                       {"White Balance CC", ICI},
                                                       {"WB Factor R", ICI},
                                                       {"WB Factor G", ICI},
                                                       {"WB Factor B", ICI},
                                                       {"WB Applied In Camera", ICI},
                                                       {"Target Color Space", ICI},
                                                       {"Lens Squeeze", ICI}}));

  lists.clipCameraImage.push_back(rows.build("Clip", {{"Reel", CI},
                                                      {"Scene", CI},
                                                      {"Take", CI},
                                                      kHeaderBlank,
                                                      {"Director", CI},
                                                      {"Cinematographer", CI},
                                                      {"Production", CI},
                                                      {"Production Company", CI},
                                                      {"Location", CI},
                                                      {"Operator", CI},
                                                      {"User Info 1", CI},
                                                      {"User Info 2", CI},
                                                      kHeaderBlank,
                                                      {"Camera Clip Name", CI},
                                                      {"UUID", CDI},
                                                      {"Media Serial Number", CDI, "Storage Media Serial Number"},
                                                      kHeaderBlank,
                                                      {"Sound Roll", SI}}));

  lists.lookAndColor.push_back(rows.build("Look & Color", {{"Look Name", ICI, "Look"},
                                                           {"Color Processing Version", ICI},
                                                           {"Look Burned In", ICI},
                                                           {"Look LUT Mode", ICI},
                                                           {"Target Color Space", ICI}}));
  lists.lookAndColor.push_back(rows.build("CDL", {{"CDL Slope R", ICI},
                                                  {"CDL Slope G", ICI},
                                                  {"CDL Slope B", ICI},
                                                  kHeaderBlank,
                                                  {"CDL Offset R", ICI},
                                                  {"CDL Offset G", ICI},
                                                  {"CDL Offset B", ICI},
                                                  kHeaderBlank,
                                                  {"CDL Power R", ICI},
                                                  {"CDL Power G", ICI},
                                                  {"CDL Power B", ICI},
                                                  kHeaderBlank,
                                                  {"CDL Saturation", ICI}}));
  // Without LUT information the tab gets no such group at all, whereas fromClipMetadata adds its
  // counterpart every time.
  if (rows.hasLutInformation()) lists.lookAndColor.push_back(headerVideoLookGroup(rows));
  return lists;
}

// Shortens the names that start with prefix and leaves the others alone. The match is exact in
// case and spaces. A name shorter than the prefix cannot match, so blank rows pass through
// unchanged. Call it after lookups by full name, as the stored names are gone afterwards.
void MetaDataRowCatalogue::stripNamePrefix(MetaDataGroup& group, const std::string& prefix) {
  for (MetaDataEntry& entry : group.entries) {
    if (entry.name.compare(0, prefix.size(), prefix) == 0) entry.name.erase(0, prefix.size());
  }
}

std::string MetaDataRowCatalogue::orientationName(const std::string& value) {
  // The numbers add up from single flags: 1 and 2 are the flips in the camera, 4 and 8 those by
  // the reader, so 9 is 1 + 8 and 12 is 4 + 8. Sums that are not listed, such as 5, give
  // "Unknown". Keys are compared as text, so "03" is unknown too.
  static const std::map<std::string, const char*> kNames = {{"0", "No flip"},
                                                             {"1", "H flip in camera"},
                                                             {"2", "V flip in camera"},
                                                             {"3", "H+V flip in camera"},
                                                             {"4", "H flip by reader"},
                                                             {"8", "V flip by reader"},
                                                             {"9", "H flip in camera and V flip by reader"},
                                                             {"12", "H+V flip by reader"}};
  auto found = kNames.find(value);
  return found == kNames.end() ? "Unknown" : found->second;
}

// A value of another length than the camera writes is shown as it is rather
// than cut up at positions it does not have.
std::string MetaDataRowCatalogue::dateText(const std::string& value) {
  if (value.size() != 8) return value;
  // "20310407" becomes "2031/04/07".
  return value.substr(0, 4) + "/" + value.substr(4, 2) + "/" + value.substr(6, 2);
}

std::string MetaDataRowCatalogue::timeText(const std::string& value) {
  if (value.size() != 8) return value;
  // Positions 2 and 5 are taken as separators and replaced whatever they hold: "14h05m33" becomes
  // "14:05:33".
  return value.substr(0, 2) + ":" + value.substr(3, 2) + ":" + value.substr(6, 2);
}

double MetaDataRowCatalogue::readNumber(const std::string& value) {
  size_t at = 0;
  skipSpaces(value, at);
  // std::from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand.
  // The minus test is needed after that: without it "+-5" would be read as -5.
  if (at < value.size() && value[at] == '+') {
    ++at;
    if (at < value.size() && value[at] == '-') return 0.0;
  }
  double number = 0.0;
  // std::from_chars does not depend on the locale, so the decimal mark is a point everywhere. It
  // stops at the first character that does not fit: "24.5 fps" gives 24.5. Empty text, text
  // without a number and a number out of range give 0.0, which the caller cannot tell from a real
  // zero.
  const auto [end, error] = std::from_chars(value.data() + at, value.data() + value.size(), number);
  (void)end;
  return error == std::errc() ? number : 0.0;
}

long MetaDataRowCatalogue::readInteger(const std::string& value) { return decimalValue(value); }

}  // namespace LMR
