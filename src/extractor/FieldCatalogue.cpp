/*
 * Builds the list of known header fields by running the header's own group converter and then
 * tagging, extending and pruning the result by a static plan. buildCatalogue converts a header to
 * sections, walks cataloguePlan in order and lets catalogueGroup move each section's entries out
 * and apply its row. Without a given header, unsetHeader supplies one. Entries are found by name,
 * so the names in the plan have to match the converter's exactly.
 */
#include "extractor/FieldCatalogue.h"

#include <cstring>
#include <set>

#include "metadata/HeaderText.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"

namespace {

// Which catalogue holds a field and its support tags.
enum class Scope {
  // Kept in both forms, with the same tags.
  Both,
  // The reduced form removes such a converter field, and does not create such an added field at
  // all.
  ExtendedOnly,
  // Present in both; only the extended catalogue tags it.
  TaggedWhenExtended,
};

// A field of a section converter's output: its support ("YN": VESTA yes,
// KORIN no; empty: no tags) and scope.
struct Field {
  std::string name;
  std::string support;
  Scope scope = Scope::Both;
};

// A field the catalogue adds itself: in front of anchor, or appended when
// anchor is empty.
struct AddedField {
  std::string name;
  std::string anchor;
  std::string support;
  Scope scope = Scope::Both;
};

// One group of the catalogue: the section that feeds it, its tags and the changes to its fields.
// Each group is tagged as supported by VESTA, so only the KORIN side needs a flag.
struct GroupPlan {
  size_t section;  // index among the header's section groups
  bool korin;
  bool extendedOnly;
  std::vector<Field> fields;
  std::vector<AddedField> added;
};

// The keys and texts are built on first use and shared by the tags of groups and entries, so both
// kinds are spelled alike.
const std::string& vestaKey() {
  static const std::string key = "VESTA_SUPPORT";
  return key;
}
const std::string& korinKey() {
  static const std::string key = "KORIN_SUPPORT";
  return key;
}
const std::string& yesText() {
  static const std::string text = "YES";
  return text;
}
const std::string& noText() {
  static const std::string text = "NO";
  return text;
}

// Anything other than 'Y' reads as "NO".
const std::string& supportText(char flag) { return flag == 'Y' ? yesText() : noText(); }

// Adds both tags or none: "NY" gives VESTA_SUPPORT "NO" and KORIN_SUPPORT "YES", while an empty
// support leaves the entry without tags.
void addSupport(MetaDataEntry::Attributes& attributes, const std::string& support) {
  if (support.size() != 2) return;
  attributes.emplace(vestaKey(), supportText(support[0]));
  attributes.emplace(korinKey(), supportText(support[1]));
}

// Spreads one support and scope over many names, so fields that differ only by name share a call.
std::vector<Field> fields(std::initializer_list<const char*> names, const std::string& support, Scope scope) {
  std::vector<Field> out;
  for (const char* name : names) out.push_back({name, support, scope});
  return out;
}

void append(std::vector<Field>& to, const std::vector<Field>& more) { to.insert(to.end(), more.begin(), more.end()); }

// The validity field is listed to get its tags in the extended form; the reduced form would drop
// it by its "Valid " prefix anyway.
std::vector<Field> clipFields() {
  std::vector<Field> f = {{"Valid ClipInformation", "YN", Scope::ExtendedOnly}, {"Circle Take", "YN"}};
  append(f, fields({"Reel", "Scene", "Take", "Director", "Cinematographer", "Production", "Production Company",
                    "Location", "Operator", "User Info 1", "User Info 2", "Camera Clip Name"},
                   "YY", Scope::Both));
  return f;
}

std::vector<Field> cameraDeviceFields() {
  std::vector<Field> f = {{"Valid CameraDeviceInformation", "YN", Scope::ExtendedOnly},
                          {"Camera Revision", "YY", Scope::ExtendedOnly},
                          {"Camera Type ID", "YY", Scope::ExtendedOnly},
                          {"Camera SUP Version", "YY", Scope::ExtendedOnly},
                          {"Master TC Drop Frame", "NY"},
                          {"Exposure Phase", "YY", Scope::ExtendedOnly},
                          {"Subsecond Frame Count", "YY", Scope::ExtendedOnly}};
  append(f, fields({"Camera Serial Number", "Camera ID", "Camera Index", "Camera SUP Name", "Camera Model",
                    "System Image Creation Date", "System Image Creation Time", "Exposure Time", "Shutter Angle",
                    "Sensor FPS", "Project FPS", "Master TC", "Master TC Frame Count", "Storage Media Serial Number",
                    "UUID"},
                   "YY", Scope::Both));
  append(f, fields({"Camera Family", "Camera Product", "Camera SubProduct", "System Image Timezone Offset",
                    "System Image Timezone DST", "Mirror Shutter Running", "Master TC Time Base", "Master TC User Info",
                    "SMPTE UMID", "Recorder Type", "Vari"},
                   "YN", Scope::Both));
  // Seven timecodes with five suffixes give 35 fields. The empty suffix stands for the timecode
  // itself, so "Ext LTC" comes first and "Ext LTC Drop Frame" next.
  for (const char* base : {"Ext LTC", "Ext VITC", "Free Run Time of Day TC", "Free Run User TC", "Edge Code TC",
                           "Clip Code TC", "Rec Run TC"})
    for (const char* suffix : {"", " Drop Frame", " Time Base", " Frame Count", " User Info"})
      f.push_back({std::string(base) + suffix, "YN", Scope::ExtendedOnly});
  return f;
}

std::vector<Field> imageDataFields() {
  std::vector<Field> f =
      fields({"Valid ImageDataInformation", "RAW Data Type", "RAW Data Space", "Full Image Top", "Full Image Left"},
             "YN", Scope::ExtendedOnly);
  append(f, fields({"Image Width", "Image Height"}, "YY", Scope::Both));
  append(f, fields({"Active Image Width", "Active Image Height", "Active Image Top", "Active Image Left",
                    "Full Image Width", "Full Image Height"},
                   "YN", Scope::Both));
  append(f, fields({"Image Data Offset", "Image Data Size"}, "YY", Scope::ExtendedOnly));
  // The only users of this scope: the reduced catalogue keeps both offsets but leaves them without
  // support tags.
  append(f, fields({"Sensor Readout Offset Horizontal", "Sensor Readout Offset Vertical"}, "YY",
                   Scope::TaggedWhenExtended));
  return f;
}

// The names and their order equal those of kVideoEntries in HeaderGroups.cpp, which inserts the
// real values in front of "Look" too. A change to one list has to be made in the other, or the
// catalogue and a frame's groups differ.
const std::vector<std::string>& videoParameterNames() {
  static const std::vector<std::string> names = {"Video Knee",
                                                 "Video Black Gamma",
                                                 "Video Gamma",
                                                 "Video Saturation",
                                                 "Video Saturation Red",
                                                 "Video Saturation Yellow",
                                                 "Video Saturation Green",
                                                 "Video Saturation Cyan",
                                                 "Video Saturation Blue",
                                                 "Video Saturation Magenta",
                                                 "Video Gamma Red",
                                                 "Video Gamma Green",
                                                 "Video Gamma Blue",
                                                 "Video Pedestal Red",
                                                 "Video Pedestal Green",
                                                 "Video Pedestal Blue",
                                                 "Video Slope Red",
                                                 "Video Slope Green",
                                                 "Video Slope Blue"};
  return names;
}

// Used twice, by imageContentFields and by imageContentAdded, with different support.
const char* const kColorimetry[] = {"Color Order", "Colorimetric Data Set", "Colorimetric Data Offset",
                                    "Colorimetric Data Size", "Colorimetric Data CRC"};

std::vector<Field> imageContentFields() {
  std::vector<Field> f =
      fields({"Valid ImageContentInformation", "Black Level", "White Level", "Color Matrix Desaturation Gain",
              "Color Matrix Desaturation Offset", "Highlight Desaturation", "Look LUT CRC Checksum"},
             "YN", Scope::ExtendedOnly);
  append(f, fields({"White Balance",
                    "White Balance CC",
                    "WB Factor R",
                    "WB Factor G",
                    "WB Factor B",
                    "Exposure Index ASA",
                    "Target Color Space",
                    "Lens Squeeze",
                    "Image Orientation",
                    "Look",
                    "CDL Saturation",
                    "CDL Slope R",
                    "CDL Slope G",
                    "CDL Slope B",
                    "CDL Offset R",
                    "CDL Offset G",
                    "CDL Offset B",
                    "CDL Power R",
                    "CDL Power G",
                    "CDL Power B",
                    "CDL Mode"},
                   "YY", Scope::Both));
  append(f, fields({"Color Processing Version", "WB Applied In Camera", "Sharpness", "Look Burned In", "Look LUT Mode",
                    "Look LUT Offset", "Look LUT Size", "Look Live Grading Flags", "Printer Lights R",
                    "Printer Lights G", "Printer Lights B"},
                   "YN", Scope::Both));
  // The empty support adds no tags here; the listing matters for the reduced form, which removes
  // these names.
  for (const char* name : kColorimetry) f.push_back({name, "", Scope::ExtendedOnly});
  return f;
}

// The list is worked through in order, so fields with the same anchor end up in front of it in
// list order. In the extended form "Video Size", "Video Version" and "Video Flags" therefore come
// before the video parameters, and "Look" follows them all.
std::vector<AddedField> imageContentAdded() {
  std::vector<AddedField> a = {{"WB Tracking", "White Balance", "NY"},
                               {"Image Detail", "Lens Squeeze", "NY"},
                               {"Image Sharpness", "Lens Squeeze", "NY"},
                               {"Video Size", "Look", "NY", Scope::ExtendedOnly},
                               {"Video Version", "Look", "NY", Scope::ExtendedOnly},
                               {"Video Flags", "Look", "NY", Scope::ExtendedOnly}};
  for (const std::string& name : videoParameterNames()) a.push_back({name, "Look", "YY"});
  a.push_back({"Look Modified", "Look Burned In", "NY"});
  // These three stand in front of "Look Burned In", where HeaderGroups puts the same names once it
  // has read a look.
  for (const char* name : {"Custom LUT File Name", "Custom 3D LUT", "Look Target Color Space"})
    a.push_back({name, "Look Burned In", "YY"});
  // An empty anchor appends, so the checksum fields follow the section's own entries.
  a.push_back({"Image Data Checksum", "", "YN"});
  a.push_back({"Image Data CRC", "", "YN"});
  // The same names as in imageContentFields, this time as tagged entries at the end of the
  // extended group.
  for (const char* name : kColorimetry) a.push_back({name, "", "YN", Scope::ExtendedOnly});
  return a;
}

std::vector<Field> lensFields() {
  std::vector<Field> f = fields({"Valid LensDataInformation", "RawEncoderLagType", "RawEncoderLagValue", "UV Filter",
                                 "IR Filter", "IR BlackFilter"},
                                "YN", Scope::ExtendedOnly);
  f.push_back({"EF Lens IS active", "YY", Scope::ExtendedOnly});
  append(f, fields({"Lens Model", "Lens Serial Number", "Lens Distance Unit", "Lens Focus Distance",
                    "Lens Focal Length", "Lens Iris", "Lds Lag Type", "Lds Lag Value", "Lens Linear Iris",
                    "ND Filter Type", "ND Filter Density"},
                   "YY", Scope::Both));
  // Each axis gives six names, eighteen in all: for "Focus" these are "RawEncoderFocus RawLds" and
  // "RawEncoderFocus RawMotor", then "EncoderLimFocusLdsMin" to "EncoderLimFocusMotorMax". The
  // blank before "RawLds" and "RawMotor" is part of the name.
  for (const char* axis : {"Focus", "Focal", "Iris"}) {
    for (const char* source : {" RawLds", " RawMotor"}) f.push_back({std::string("RawEncoder") + axis + source, "YN"});
    for (const char* limit : {"LdsMin", "LdsMax", "MotorMin", "MotorMax"})
      f.push_back({std::string("EncoderLim") + axis + limit, "YN"});
  }
  return f;
}

std::vector<Field> vfxFields() {
  std::vector<Field> f = fields(
      {"Valid VfxInformation", "GPS Latitude", "GPS Longitude", "Camera X", "Camera Y", "Camera Z", "Camera Pan"}, "YN",
      Scope::ExtendedOnly);
  // Tilt and roll are tagged for both cameras, whereas "Camera Pan" above is tagged for VESTA
  // alone and leaves the reduced form.
  append(f, fields({"Camera Tilt", "Camera Roll"}, "YY", Scope::Both));
  append(f, fields({"Master Slave Setup Info", "3D Eye Info", "Partner Camera ID"}, "YN", Scope::Both));
  return f;
}

std::vector<Field> soundFields() {
  std::vector<Field> f = fields({"Valid SoundInformation", "Sound TC", "Sound TC Drop Frame", "Sound TC Time Base",
                                 "Sound TC Frame Count", "Sound TC User Info", "Sound File Name", "Audio Scene Name",
                                 "Audio Take Name", "Audio Info", "Audio Data Offset", "Audio Data Size"},
                                "YN", Scope::ExtendedOnly);
  f.push_back({"Sound Roll", "YN"});
  return f;
}

// All 28 fields are anchored to "Sound TC", itself an extended-only field. They can be placed in
// the reduced form only because catalogueGroup inserts before it removes.
std::vector<AddedField> soundAdded() {
  std::vector<AddedField> a = {{"Audio Version", "Sound TC", "NY"}, {"Audio Enabled", "Sound TC", "NY"}};
  // Four channels with six items each give 24 fields, from "Channel 1 XLR Connector" to "Channel 4
  // Mute". Channel 5 has an input only and is added separately.
  for (int channel = 1; channel <= 4; ++channel)
    for (const char* item : {" XLR Connector", " Input", " Level", " Gain", " Filter", " Mute"})
      a.push_back({"Channel " + std::to_string(channel) + item, "Sound TC", "NY"});
  a.push_back({"Channel 5 Input", "Sound TC", "NY"});
  a.push_back({"Bluetooth", "Sound TC", "NY"});
  return a;
}

// The validity field has an empty support, so it appears untagged in the extended form; the
// frameline section treats its own the same way.
std::vector<Field> noiseReductionFields() {
  std::vector<Field> f = {{"Valid NoiseReductionInformation", "", Scope::ExtendedOnly}};
  append(f, fields({"Noise Reduction Version", "Noise Reduction Mode", "Noise Reduction Strength",
                    "Noise Reduction Applied"},
                   "YN", Scope::Both));
  return f;
}

std::vector<Field> framelineFields() {
  std::vector<Field> f = {{"Valid FramelineInformation", "", Scope::ExtendedOnly}};
  append(f, fields({"Frameline Version", "Frame Line File 1", "Frame Line File 2"}, "YN", Scope::Both));
  for (const char* line : {"1A", "1B", "1C", "2A", "2B", "2C"}) {
    const std::string base = std::string("Frame Line ") + line;
    for (const char* item : {" Type", " Name", " Left", " Top", " Width", " Height"})
      f.push_back({base + item, "YN", Scope::Both});
    for (const char* item : {" H Hint", " V Hint"}) f.push_back({base + item, "YN", Scope::ExtendedOnly});
  }
  return f;
}

// Section indices as the header's group builder orders them.
enum Section : size_t {
  // Counting starts at 0 and indexes the converter's result directly. HeaderGroups.cpp relies on
  // the same order, with 1 for the camera device and 3 for the image content section.
  kClip,
  kCameraDevice,
  kImageData,
  kImageContent,
  kLens,
  kVfx,
  kSound,
  kCameraInfo,
  kFrameline,
  kNoiseReduction,
  kRoot,
  // Not an index: it marks a group without a converter section and has to be tested before
  // sections is accessed.
  kNoSection
};

// Row order is the catalogue's group order and differs from the section order: noise reduction (9)
// stands before frameline (8). The first nine rows are in both forms, the last three in the
// extended one only. A section may feed just one row, because its entries are moved out. The last
// row has no section, so its entries all come from the added list.
const std::vector<GroupPlan>& cataloguePlan() {
  static const std::vector<GroupPlan> plan = {
      {kClip, true, false, clipFields(), {}},
      {kCameraDevice, true, false, cameraDeviceFields(), {}},
      {kImageData, true, false, imageDataFields(), {}},
      {kImageContent, true, false, imageContentFields(), imageContentAdded()},
      {kLens, false, false, lensFields(), {}},
      {kVfx, true, false, vfxFields(), {}},
      {kSound, true, false, soundFields(), soundAdded()},
      {kNoiseReduction, false, false, noiseReductionFields(), {}},
      {kFrameline, false, false, framelineFields(), {}},
      {kCameraInfo, true, true, {}, {}},
      {kRoot, false, true, {}, {}},
      {kNoSection, true, true, {}, {{"Generated TC", "", ""}, {"Recording Flags", "", ""}}},
  };
  return plan;
}

// Tags a copy and writes it back under the same name, so whatever else the converter put into the
// entry is kept.
void tagField(MetaDataGroup& group, const Field& field) {
  MetaDataEntry entry = group.getEntry(field.name);
  addSupport(entry.attributes, field.support);
  group.replaceEntry(field.name, entry);
}

// Works in a fixed order: take over the entries, tag them, insert the added ones, then prune for
// the reduced form. Pruning comes last because added fields may be anchored to an entry that the
// reduced form drops.
MetaDataGroup catalogueGroup(const GroupPlan& plan, std::vector<MetaDataGroup>& sections, bool extended) {
  MetaDataGroup group(plan.section == kNoSection ? KovaRawMeta::kTimeCodeTitle : sections[plan.section].name);
  // Moving empties the section, which is why sections is passed as non-const and a second use
  // would find no entries.
  if (plan.section != kNoSection) group.entries = std::move(sections[plan.section].entries);
  group.attributes.emplace(vestaKey(), yesText());
  group.attributes.emplace(korinKey(), plan.korin ? yesText() : noText());
  for (const Field& field : plan.fields)
    if (extended || field.scope != Scope::TaggedWhenExtended) tagField(group, field);
  for (const AddedField& field : plan.added) {
    // Skipped here rather than pruned below, as the pruning loop goes through plan.fields and not
    // through plan.added.
    if (!extended && field.scope == Scope::ExtendedOnly) continue;
    MetaDataEntry entry(field.name, "", "", "", MetaDataEntry::Attributes{});
    addSupport(entry.attributes, field.support);
    if (field.anchor.empty())
      group.entries.push_back(entry);
    else
      group.insertEntryBefore(field.anchor, entry);
  }
  if (extended) return group;
  for (const Field& field : plan.fields)
    if (field.scope == Scope::ExtendedOnly) group.removeEntry(field.name);
  // Searching from position 0 makes this a prefix test. It catches validity entries that no plan
  // row lists; the blank keeps words that merely start with "Valid" out of it.
  std::erase_if(group.entries, [](const MetaDataEntry& entry) { return entry.name.rfind("Valid ", 0) == 0; });
  return group;
}

// A header with nothing set is written as 0xFF in every byte, not as zeros.
KovaRawMeta::KovaFileHeaderV3 unsetHeader() {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  return header;
}

}  // namespace

std::vector<MetaDataGroup> FieldCatalogue::buildCatalogue(bool extendedMetadata) {
  return buildCatalogue(extendedMetadata, unsetHeader());
}

std::vector<MetaDataGroup> FieldCatalogue::buildCatalogue(bool extendedMetadata,
                                                          const KovaRawMeta::KovaFileHeaderV3& header) {
  // The false switches off the hex output that HeaderGroups takes from its owner's setting. The
  // result is a local copy that catalogueGroup may empty.
  std::vector<MetaDataGroup> sections = KovaRawMeta::headerToGroups(header, false);
  std::vector<MetaDataGroup> catalogue;
  for (const GroupPlan& plan : cataloguePlan()) {
    if (plan.extendedOnly && !extendedMetadata) continue;
    catalogue.push_back(catalogueGroup(plan, sections, extendedMetadata));
  }
  return catalogue;
}

// Replaces whatever groups held. A name is erased from every group it occurs in, and a group that
// loses all its entries still stays in the list.
void FieldCatalogue::buildFilteredCatalogue(std::vector<MetaDataGroup>& groups, const std::set<std::string>& names) {
  groups = buildCatalogue(true);
  for (MetaDataGroup& group : groups)
    std::erase_if(group.entries, [&](const MetaDataEntry& entry) { return names.count(entry.name) > 0; });
  // This field is special: naming it does not make it disappear. After the sweep it comes back as
  // an empty entry without tags at the end of the image content group.
  if (names.count("Look Live Grading Flags") == 0) return;
  for (MetaDataGroup& group : groups)
    if (group.name == KovaRawMeta::kImageContentInformationTitle) {
      group.entries.emplace_back("Look Live Grading Flags", "", "", "", MetaDataEntry::Attributes{});
      return;
    }
}
