/*
 * Completes the image content group with look, video parameter, colour decision list and white
 * balance values, some read from texts and some from binary key blocks. addImageContentKeys drives
 * the work: it sets the plain texts, then for recent cameras inserts or edits the decoded entries,
 * and attaches the keys of those entries last. The helpers hand back which key they used, through
 * lookLutKey or the videoKey argument, so that the attributes name the block that was really read.
 * addWhiteBalanceFactors stands apart and takes its values from a frame's dynamic metadata record.
 */
#include <boost/lexical_cast.hpp>
#include <cstdlib>
#include <optional>

#include "clips/qtmeta/KeyBlock.h"
#include "clips/qtmeta/QtKeyTables.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace {

constexpr const char* kLookName = "com.kova.camera.look.name";
constexpr const char* kLookInformation = "com.kova.camera.look.information";
constexpr const char* kUserLut = "com.kova.camera.look.user_lut";
constexpr const char* kAscCdl = "com.apple.proapps.color.asc-cdl";
constexpr const char* kWbTracking = "com.kova.camera.WbTracking";
// Besides being set itself, this entry marks the place before which addLookKeys inserts its rows,
// so it has to be in the group.
constexpr const char* kLookBurnedIn = "Look Burned In";

// The video-parameter rows after "Video Size", in display order, with their
// offsets from the block's base; the last nine only in sized blocks.
struct VideoField {
  const char* entry;
  int offset;
};
// Blocks without a leading size word use this many rows from the start of the table, so rows may
// not move across this boundary.
constexpr int kUnsizedVideoFields = 12;
// Display order is not offset order: the slopes come last though they lie at 44 to 52, before the
// gammas. The offset also selects the decoding in videoFieldText, where 0 and 2 are 16-bit words
// and the rest are floats.
constexpr VideoField kVideoFields[] = {
    {"Video Version", 0},          {"Video Flags", 2},
    {"Video Knee", 4},             {"Video Black Gamma", 8},
    {"Video Gamma", 12},           {"Video Saturation", 16},
    {"Video Saturation Red", 20},  {"Video Saturation Yellow", 24},
    {"Video Saturation Green", 28}, {"Video Saturation Cyan", 32},
    {"Video Saturation Blue", 36}, {"Video Saturation Magenta", 40},
    {"Video Gamma Red", 56},       {"Video Gamma Green", 60},
    {"Video Gamma Blue", 64},      {"Video Pedestal Red", 68},
    {"Video Pedestal Green", 72},  {"Video Pedestal Blue", 76},
    {"Video Slope Red", 44},       {"Video Slope Green", 48},
    {"Video Slope Blue", 52},
};

// The order is the block's layout, since addAscCdl derives each offset from the position in this
// list.
constexpr const char* kCdlEntries[] = {"CDL Saturation", "CDL Slope R",  "CDL Slope G",  "CDL Slope B",
                                       "CDL Offset R",   "CDL Offset G", "CDL Offset B", "CDL Power R",
                                       "CDL Power G",    "CDL Power B"};

// The base is where the fields begin. A base of 4 also tells addVideoParameters that a 32-bit size
// comes first.
struct VideoKey {
  const char* key;
  int base;
};
// The order is the order of preference: the first key the clip has is used and the others are
// ignored.
constexpr VideoKey kVideoKeys[] = {{"com.kova.camera.look.video_param", 0},
                                   {"com.kova.camera.look.video_param_with_target_colorspace", 4},
                                   {"com.kova.camera.look.video_param_v2", 4}};

MetaDataEntry plainEntry(const std::string& name, const std::string& value) {
  return MetaDataEntry(name, value, "", "", {});
}

// Sixteen digits, highest bit first: 0x0005 gives "0000000000000101".
std::string flagsText(uint16_t flags) {
  std::string bits;
  for (int bit = 15; bit >= 0; --bit) bits += (flags >> bit) & 1 ? '1' : '0';
  return bits;
}

// An empty result means that the block gave no value at this place, and the caller then inserts no
// row. With base 4, "Video Knee" is read at byte 4 + 4 = 8.
std::optional<std::string> videoFieldText(const KeyBlock& block, int base, const VideoField& field) {
  const size_t at = static_cast<size_t>(base + field.offset);
  // Tests the field's own offset and not the final position, so that the version is recognised
  // with either base.
  if (field.offset == 0) {
    const auto version = block.u16(at);
    return version ? std::optional(std::to_string(*version)) : std::nullopt;
  }
  if (field.offset == 2) {
    const auto flags = block.u16(at);
    return flags ? std::optional(flagsText(*flags)) : std::nullopt;
  }
  const auto value = block.f32(at);
  return value ? std::optional(KovaRawMeta::formatString("%.3f", static_cast<double>(*value))) : std::nullopt;
}

// The look name without its ".kvl" ending (the first occurrence goes).
std::string lookNameText(std::string name) {
  static const std::string kSuffix = ".kvl";
  // The length test has to come first: for a shorter name the unsigned subtraction would wrap and
  // compare would throw. "Day.kvl" becomes "Day".
  if (name.size() >= kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
    name.erase(name.find(kSuffix), kSuffix.size());
  return name;
}

}  // namespace

// The order matters: rows must be inserted before their keys are attached, and addLookKeys must
// run before lookLutKey is used.
void QtKeyTables::addImageContentKeys(MetaDataGroup& group) {
  setFromKey(group, kLookBurnedIn, "com.kova.camera.LookFileBurnedIn", [](const std::string& t) { return t; });
  setFromKey(group, "Target Color Space", "com.kova.camera.ColorGammaSxS", [](const std::string& t) { return t; });
  // Which key "Look" names depends on the camera; for recent models the later attach names the
  // look name key in either case.
  attach(group, {{"White Balance", "com.kova.camera.WhiteBalanceKelvin"},
                 {"White Balance CC", "com.kova.camera.WhiteBalanceTintCc"},
                 {"Exposure Index ASA", "com.kova.camera.ExposureIndexAsa"},
                 {"Target Color Space", "com.kova.camera.ColorGammaSxS"},
                 {"Look", source.korinOrVestaTiko ? kLookName : "com.kova.camera.LookFileActive"},
                 {kLookBurnedIn, "com.kova.camera.LookFileBurnedIn"},
                 {"Image Orientation", "com.kova.camera.ImageOrientation"},
                 {"Lens Squeeze", "com.kova.camera.PixelAspectRatio"}});
  // Other models end here, with no look, video parameter or CDL rows added and lookLutKey left as
  // it was.
  if (!source.recentCameraModel) return;

  // A text that does not start with a number counts as 0 for atoi and so shows "OFF".
  if (const std::string* tracking = source.find(kWbTracking); tracking && source.korinOrVestaTiko)
    group.insertEntryBefore("White Balance", plainEntry("WB Tracking", std::atoi(tracking->c_str()) ? "ON" : "OFF"));
  if (const std::string* name = source.find(kLookName)) {
    MetaDataEntry look = group.getEntry("Look");
    look.value = lookNameText(*name);
    group.replaceEntry("Look", look);
  }
  addLookKeys(group);
  // Both stay as they are when the clip has none of the video parameter keys.
  const std::string* videoKey = nullptr;
  bool sized = false;
  addVideoParameters(group, videoKey, sized);
  addAscCdl(group);
  // Sharpness and detail go before the same entry one after the other, so sharpness is shown
  // first.
  if (const std::string* sharpness = source.find("com.kova.camera.ImageSharpness"))
    group.insertEntryBefore("Lens Squeeze", plainEntry("Image Sharpness", *sharpness));
  if (const std::string* detail = source.find("com.kova.camera.ImageDetail"))
    group.insertEntryBefore("Lens Squeeze", plainEntry("Image Detail", *detail));

  attach(group, {{"Look", kLookName}, {"Custom LUT File Name", kLookInformation}, {"Custom 3D LUT", kUserLut}});
  attach(group, "Look Target Color Space", lookLutKey);
  // The first key of the table stands in when no block was found.
  const std::string key = videoKey ? *videoKey : kVideoKeys[0].key;
  if (sized) attach(group, "Video Size", key);
  // Runs over all 21 rows, also when an unsized block could supply no more than the first twelve.
  for (const VideoField& field : kVideoFields) attach(group, field.entry, key);
  for (const char* entry : kCdlEntries) attach(group, entry, kAscCdl);
  attach(group, {{"Image Detail", "com.kova.camera.ImageDetail"},
                 {"Image Sharpness", "com.kova.camera.ImageSharpness"},
                 {"WB Tracking", kWbTracking}});
}

// Look information, the custom 3D LUT switch and the look's target colour
// space, each placed before "Look Burned In".
void QtKeyTables::addLookKeys(MetaDataGroup& group) {
  // All rows of this method go before the same entry, so they appear in the order of the calls;
  // moving a call moves its row.
  if (const std::string* information = source.find(kLookInformation)) {
    const KeyBlock block(*information);
    if (const auto modified = block.u16(6))
      group.insertEntryBefore(kLookBurnedIn, plainEntry("Look Modified", *modified ? "Yes" : "No"));
    if (const auto lutName = block.countedText(8))
      group.insertEntryBefore(kLookBurnedIn, plainEntry("Custom LUT File Name", *lutName));
  }

  std::string userLut = "--";
  if (const std::string* text = source.find(kUserLut)) {
    try {
      const int32_t value = boost::lexical_cast<int32_t>(*text);
      userLut = value >= 1 ? "ON" : value == 0 ? "OFF" : "??";
    } catch (const boost::bad_lexical_cast& error) {
      if (source.owner) source.owner->reportMessage(4, std::string("Custom 3D LUT: ") + error.what());
    }
  }
  group.insertEntryBefore(kLookBurnedIn, plainEntry("Custom 3D LUT", userLut));

  // Set anew on each call, so that no key from an earlier group remains.
  lookLutKey = "--";
  std::string colorSpace = "--";
  // The master LUT is preferred. Once a key is found the search ends, even if its block yields no
  // name; the colour space then stays "--" while lookLutKey still names the key.
  for (const char* key : {"com.kova.camera.look.lut3d_with_cdl.master", "com.kova.camera.look.lut3d_with_cdl"}) {
    if (const std::string* lut = source.find(key)) {
      lookLutKey = key;
      if (const auto name = KeyBlock(*lut).countedText(26)) colorSpace = *name;
      break;
    }
  }
  std::string shown = KovaRawMeta::colorSpaceFromProAppsName(colorSpace);
  // Verbose output puts the name as stored in brackets before the converted one.
  if (source.verbose) shown = "[" + colorSpace + "] " + shown;
  group.insertEntryBefore(kLookBurnedIn, plainEntry("Look Target Color Space", shown));
  if (source.owner) source.owner->setColorSpaceName(shown);
}

void QtKeyTables::addVideoParameters(MetaDataGroup& group, const std::string*& videoKey, bool& sized) const {
  for (const VideoKey& candidate : kVideoKeys) {
    const std::string* bytes = source.find(candidate.key);
    if (!bytes) continue;
    // Points at the key inside the source's map and not at a local string, so it stays valid after
    // this method returns. The key found above must be in keyMap, since the iterator is used
    // directly.
    videoKey = &source.keyMap.find(candidate.key)->first;
    sized = candidate.base == 4;
    const KeyBlock block(*bytes);
    if (sized)
      if (const auto size = block.u32(0)) group.insertEntryBefore("Look", plainEntry("Video Size", std::to_string(*size)));
    const int fields = sized ? static_cast<int>(std::size(kVideoFields)) : kUnsizedVideoFields;
    // Inserting before "Look" in table order gives the display order.
    for (int i = 0; i < fields; ++i)
      if (const auto text = videoFieldText(block, candidate.base, kVideoFields[i]))
        group.insertEntryBefore("Look", plainEntry(kVideoFields[i].entry, *text));
    // One block is enough; a later candidate is not tried even if this one gave no rows.
    return;
  }
}

void QtKeyTables::addAscCdl(MetaDataGroup& group) const {
  const std::string* bytes = source.find(kAscCdl);
  if (!bytes) return;
  const KeyBlock block(*bytes);
  for (size_t i = 0; i < std::size(kCdlEntries); ++i) {
    // Skips the first four bytes: saturation is at 4, "CDL Slope R" at 8 and "CDL Power B" at 40.
    const auto value = block.f32(4 + 4 * i);
    // A value the block does not give leaves its entry unchanged.
    if (!value) continue;
    MetaDataEntry entry = group.getEntry(kCdlEntries[i]);
    entry.value = KovaRawMeta::formatString("%.6f", static_cast<double>(*value));
    group.replaceEntry(kCdlEntries[i], entry);
  }
}

void QtKeyTables::addWhiteBalanceFactors(const DynamicMetadataRecord& record, MetaDataGroup& group) const {
  if (!source.recentCameraModel || !source.korinOrVestaTiko || !record.present()) return;
  // Red is at byte 244 of the record and blue at 248. The format pads to eight characters, so 1.5
  // is shown as " 1.50000".
  for (const auto& [entry, offset] : {std::pair{"WB Factor R", 244}, std::pair{"WB Factor B", 248}}) {
    // A factor with all bits set is not set, as everywhere in the header.
    const std::string text = record.word(offset) == 0xFFFFFFFF
                                 ? "--"
                                 : KovaRawMeta::formatString("%8.5f", static_cast<double>(record.real(offset)));
    group.setEntryValue(entry, text);
  }
}
