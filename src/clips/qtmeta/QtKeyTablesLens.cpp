/*
 * Writes lens, tilt, roll, timecode and recording flag values taken from a frame's dynamic
 * metadata record. addLensKeys picks the record layout by camera kind and metadata version, turns
 * the raw words into texts and passes them as LensValue rows to editLensValues, which updates the
 * group. The lens keys are attached afterwards whichever layout was used. Fields with all bits set
 * count as unset and are mostly shown as "--".
 */
#include <cstdlib>

#include "clips/qtmeta/QtKeyTables.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/VfxInformation.h"

namespace {

constexpr uint32_t kUnsetWord = 0xFFFFFFFF;
constexpr uint32_t kUnsetByte = 0xFF;

// The position here is the slot in source.lensKeys, so both lists must keep the same order and
// length.
constexpr const char* kLensEncoderEntries[] = {
    "EncoderLimFocusLdsMin",   "EncoderLimFocusLdsMax",   "EncoderLimFocalLdsMin",   "EncoderLimFocalLdsMax",
    "EncoderLimIrisLdsMin",    "EncoderLimIrisLdsMax",    "EncoderLimFocusMotorMin", "EncoderLimFocusMotorMax",
    "EncoderLimFocalMotorMin", "EncoderLimFocalMotorMax", "EncoderLimIrisMotorMin",  "EncoderLimIrisMotorMax"};

// The record's bytes 200 to 203 from its host-order word, low byte first.
uint32_t recordByte(const DynamicMetadataRecord& record, int offset) {
  // For byte 202 this takes the word at 200 and shifts it right by 2 * 8 = 16 bits.
  return (record.word(offset & ~3) >> (8 * (offset & 3))) & 0xFF;
}

// The unset mark is a parameter because words and single bytes have different ones.
std::string countOrUnset(uint32_t value, uint32_t unset) {
  return value == unset ? "--" : std::to_string(value);
}

std::string irisOrUnset(uint32_t iris) { return iris == kUnsetWord ? "--" : KovaRawMeta::irisToText(iris); }

// Camera software 1 to 4 set to imperial units still records metres: the
// focus distance is shown in inches then.
std::string imperialFocusText(const std::string& text, const std::string* supVersion, uint32_t distanceUnit) {
  // A distanceUnit of 0 is the imperial case. "INF" and "--" are not numbers and must not reach
  // atof, which would not give a usable distance for them.
  if (!supVersion || distanceUnit != 0 || text == "INF" || text == "--") return text;
  // Takes the digits before the first dot, so "3.0.1" gives 3. A text without a leading number
  // gives 0 and is left unconverted below.
  const int major = std::atoi(supVersion->substr(0, supVersion->find('.')).c_str());
  if (major < 1 || major > 4) return text;
  const float distance = static_cast<float>(std::atof(text.c_str()));
  // Metres to inches by way of centimetres: "2.540" gives 254 / 2.54, shown as "100.000".
  return KovaRawMeta::formatString("%.3f", static_cast<double>(distance * 100.0f / 2.54f));
}

struct LensValue {
  const char* entry;
  std::string value;
  std::string hex;  // empty: no "Hex" attribute
};

// Each entry is fetched, changed and written back, so whatever else it holds is carried along.
void editLensValues(MetaDataGroup& group, const std::vector<LensValue>& values, bool verbose) {
  for (const LensValue& lens : values) {
    MetaDataEntry entry = group.getEntry(lens.entry);
    entry.value = lens.value;
    if (verbose && !lens.hex.empty()) entry.attributes["Hex"] = lens.hex;
    group.replaceEntry(lens.entry, entry);
  }
}

}  // namespace

// When neither branch applies, the values already in the group stay and just the keys are
// attached.
void QtKeyTables::addLensKeys(const DynamicMetadataRecord& record, uint32_t distanceUnit, MetaDataGroup& group) const {
  using namespace KovaRawMeta;
  if (source.useDynamicMetadata && source.korinOrVestaTiko && record.present()) {
    // The focal length is read along with the focus because focusDistanceToText needs both.
    const uint32_t focus = record.word(176), focal = record.word(180), iris = record.word(184);
    const std::string focusText =
        focus == kUnsetWord ? "--"
                            : imperialFocusText(focusDistanceToText(focus, focal),
                                                source.find("com.kova.camera.SupVersion"), distanceUnit);
    editLensValues(group,
                   {{"Lens Focal Length", thousandthsToText(focal), hexText32(focal)},
                    {"Lens Focus Distance", focusText, hexText32(focus)},
                    {"Lens Linear Iris", countOrUnset(iris, kUnsetWord), hexText32(iris)},
                    {"Lens Iris", irisOrUnset(iris), hexText32(iris)},
                    {"Lds Lag Type", std::to_string(recordByte(record, 203)),
                     hexText8(static_cast<uint8_t>(recordByte(record, 200)))},
                    {"Lds Lag Value", countOrUnset(recordByte(record, 202), kUnsetByte),
                     hexText8(static_cast<uint8_t>(recordByte(record, 201)))}},
                   source.verbose);
  } else if (source.useDynamicMetadata && !source.korinOrVestaTiko) {
    const int version = source.dynamicMetadataVersion;
    // The record can declare version 3 itself, through its word at 264, even if the source gives
    // another number.
    const bool version3 = version == 3 || record.word(264) == 3;
    const bool layout23 = version == 2 || version3;
    // Versions 2 and 3 keep focus, focal length and iris at 176, 180 and 184; other versions have
    // them at 192, 196 and 200.
    const uint32_t focus = record.word(layout23 ? 176 : 192), focal = record.word(layout23 ? 180 : 196),
                   iris = record.word(layout23 ? 184 : 200);
    // The lag bytes exist in version 3 alone. In the layout with the iris at 200 the same bytes
    // belong to the iris word, so reading them there would show part of it as lag data.
    const uint32_t lagType = version3 ? recordByte(record, 200) : kUnsetByte;
    const uint32_t lagValue = version3 ? recordByte(record, 201) : kUnsetByte;
    // An empty text makes editLensValues leave out the "Hex" attribute for an unset value.
    const auto hexIfSet = [](uint32_t word) { return word == kUnsetWord ? std::string() : hexText32(word); };
    const auto hexByteIfSet = [](uint32_t byte) {
      return byte == kUnsetByte ? std::string() : hexText8(static_cast<uint8_t>(byte));
    };
    editLensValues(group,
                   {{"Lens Focal Length", thousandthsToText(focal), hexIfSet(focal)},
                    {"Lens Focus Distance", focusDistanceToText(focus, focal), hexIfSet(focus)},
                    {"Lens Linear Iris", countOrUnset(iris, kUnsetWord), hexIfSet(iris)},
                    {"Lens Iris", irisOrUnset(iris), hexIfSet(iris)},
                    {"Lds Lag Type", countOrUnset(lagType, kUnsetByte), hexByteIfSet(lagType)},
                    {"Lds Lag Value", countOrUnset(lagValue, kUnsetByte), hexByteIfSet(lagValue)}},
                   source.verbose);
  }
  attachLensKeys(group);
  // Attached here and not in attachLensKeys, which MXF clips share.
  attach(group, "EF Lens IS active", "com.kova.camera.EfIsActive");
}

void QtKeyTables::attachLensKeys(MetaDataGroup& group) const {
  attach(group, {{"Lens Serial Number", "com.kova.camera.LensSerialNumber"},
                 {"Lens Distance Unit", "com.kova.camera.UnitPreference"},
                 {"Lens Model", "com.kova.camera.LensType"}});
  for (size_t slot = 0; slot < std::size(kLensEncoderEntries); ++slot)
    attach(group, kLensEncoderEntries[slot], source.lensKeys[slot]);
  attach(group, {{"ND Filter Type", "com.kova.camera.NdFilterType"},
                 {"ND Filter Density", "com.kova.camera.NdFilterDensity"}});
}

void QtKeyTables::addTiltRoll(const DynamicMetadataRecord& record, MetaDataGroup& group) const {
  // Without a record of the right camera kind, tilt and roll keep the values they had.
  if (!source.korinOrVestaTiko || !record.present()) return;
  group.setEntryValue("Camera Tilt", KovaRawMeta::angleToText(record.word(236), false));
  group.setEntryValue("Camera Roll", KovaRawMeta::angleToText(record.word(240), false));
}

void QtKeyTables::addTimecodeEntries(const DynamicMetadataRecord& record, uint32_t frameNumber,
                                     MetaDataGroup& group) const {
  // Frames count from 1 and the list from 0: frame 1 reads timecodes[0], while frame 0 or one past
  // the end shows "--".
  const bool hasTimecode = frameNumber >= 1 && frameNumber <= source.timecodes.size();
  appendEntry(MetaDataEntry("Generated TC", hasTimecode ? source.timecodes[frameNumber - 1] : "--", "", "", {}), group);
  const uint32_t frameWord = record.word(12);
  std::string flags;
  // Each flag brings its own leading space, so 0xA0000000, with bits 31 and 29 set, gives " PREREC
  // RUN" and a word with neither gives an empty text.
  if (frameWord & (1u << 29)) flags += " PREREC";
  if (frameWord & (1u << 31)) flags += " RUN";
  appendEntry(MetaDataEntry("Recording Flags", flags, "", "", {}), group);
}
