/*
 * Rewrites rows of a frame's metadata groups with that frame's own values. Lens, tilt and roll
 * values come from the dynamic record when cameraModelFlag is set and the record is present,
 * otherwise from the frame's header copy; white balance factors have no header fallback here.
 * Values are turned into text first and then put into the group by row name, so these names must
 * match those of the first frame's rows exactly. With hex, many rows also carry the raw word as a
 * "Hex" attribute.
 */
#include "metadata/PerFrameMetadataUpdates.h"

#include <cstdlib>

#include "metadata/CameraDeviceInformation.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/HeaderTimecodeRecord.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/SectionEntryWriter.h"
#include "metadata/VfxInformation.h"

namespace KovaRawMeta {

namespace {

// Both bits are tested in the flags word at offset 12 of the dynamic record.
constexpr uint32_t kRunBit = 0x80000000u;
constexpr uint32_t kPrerecBit = 0x20000000u;
constexpr int kFirstFrameTimecodeAt = 424;
// The position in this list picks the record: entry i names the timecode record that starts i
// record sizes after offset 424.
constexpr const char* kFrameTimecodeNames[8] = {"Master TC",        "Ext LTC",      "Ext VITC",     "Free Run Time of Day TC",
                                           "Free Run User TC", "Edge Code TC", "Clip Code TC", "Rec Run TC"};

// Builds a row from scratch, so what the replaced row held in other attributes is lost; refresh
// instead starts from the group's row and keeps its unit and attributes.
MetaDataEntry freshEntry(const std::string& name, const std::string& value, const std::string& unit = "") {
  return MetaDataEntry(name, value, "", unit, {});
}

// Changes the value (and with hex a set field's "Hex") of the group's row.
void refresh(MetaDataGroup& group, const std::string& name, const std::string& value, bool hex, bool fieldSet,
             const std::string& hexText) {
  MetaDataEntry entry = group.getEntry(name);
  entry.value = value;
  if (hex && fieldSet) entry.attributes["Hex"] = hexText;
  group.replaceEntry(name, entry);
}

// Lens values: Source A from the record of a camera that sends them per frame.
void lensFromRecord(const DynamicMetadataRecord& record, MetaDataGroup& group, const SectionEntryWriter& lens,
                    const std::string& supVersion, bool hex) {
  // These offsets count within the dynamic record, whereas those given to lens count within the
  // file header.
  const uint32_t focus = record.word(176), focal = record.word(180), iris = record.word(184);
  refresh(group, "Lens Focal Length", thousandthsToText(focal), hex, isValidU32(focal), hexText32(focal));
  std::string distance = isValidU32(focus) ? focusDistanceToText(focus, focal) : "--";
  // Cameras of SUP 1 to 4 send inches in thousandths while the header says inch.
  const int supMajor = supVersion.empty() ? 0 : std::atoi(supVersion.substr(0, supVersion.find('.')).c_str());
  // The factor 100 / 2.54 takes metres to inches: "2.000" becomes "78.740". "INF" and "--" are
  // left out because strtof would read them as infinity and 0. Versions "1.x" to "4.x" qualify; an
  // empty version counts as 0 and does not.
  if (supMajor >= 1 && supMajor <= 4 && lens.u32(884) == 0 && distance != "INF" && distance != "--")
    distance = formatString("%.3f", static_cast<double>(std::strtof(distance.c_str(), nullptr) * 100.0f / 2.54f));
  refresh(group, "Lens Focus Distance", distance, hex, true, hexText32(focus));
  refresh(group, "Lens Linear Iris", uint32ToText(iris), hex, true, hexText32(iris));
  refresh(group, "Lens Iris", irisToText(iris), hex, true, hexText32(iris));
  // The lag type and value stand in the word's two low bytes, as the header copy takes them.
  const auto lagType = static_cast<uint8_t>(record.word(200));
  // A word of 0x0302 gives lag type 2 and lag value 3.
  const auto lagValue = static_cast<uint8_t>(record.word(200) >> 8);
  refresh(group, "Lds Lag Type", uint8ToText(lagType), hex, true, hexText8(lagType));
  refresh(group, "Lds Lag Value", uint8ToText(lagValue), hex, true, hexText8(lagValue));
}

// Fills the same focal length, focus and iris rows from the header, plus the raw encoder rows,
// which the record path leaves alone. The lag rows are not touched here and keep the values the
// group came with.
void lensFromHeader(MetaDataGroup& group, const SectionEntryWriter& lens, bool hex) {
  const uint32_t focus = lens.u32(888), focal = lens.u32(892), iris = lens.u32(900);
  refresh(group, "Lens Focal Length", thousandthsToText(focal), hex, isValidU32(focal), hexText32(focal));
  refresh(group, "Lens Focus Distance", focusDistanceToText(focus, focal), hex, isValidU32(focus), hexText32(focus));
  refresh(group, "Lens Linear Iris", uint32ToText(iris), hex, isValidU32(iris), hexText32(iris));
  refresh(group, "Lens Iris", isValidU32(iris) ? irisToText(iris) : "--", hex, isValidU32(iris), hexText32(iris));
  // Six 16-bit header fields, two bytes apart.
  static constexpr std::pair<const char*, int> kEncoders[] = {
      {"RawEncoderFocus RawLds", 952}, {"RawEncoderFocus RawMotor", 954}, {"RawEncoderFocal RawLds", 956},
      {"RawEncoderFocal RawMotor", 958}, {"RawEncoderIris RawLds", 960}, {"RawEncoderIris RawMotor", 962}};
  for (const auto& [name, at] : kEncoders)
    refresh(group, name, uint16ToText(lens.u16(at)), hex, isValidU16(lens.u16(at)), hexText16(lens.u16(at)));
}

// The row is built anew, so an unset word leaves no "Hex" from the earlier frame behind.
void replaceAngle(MetaDataGroup& group, const char* name, uint32_t word, bool hex) {
  MetaDataEntry entry = freshEntry(name, angleToText(word, false), "degrees");
  if (hex && isValidU32(word)) entry.attributes.emplace("Hex", hexText32(word));
  group.replaceEntry(name, entry);
}

}  // namespace

void updateWhiteBalanceFactors(const DynamicMetadataRecord& record, MetaDataGroup& group, bool cameraModelFlag,
                               bool) {
  // Without a record the two factors stay as they were in the group.
  if (!cameraModelFlag || !record.present()) return;
  group.replaceEntry("WB Factor R", freshEntry("WB Factor R", floatToTextFormat(record.real(244), "%8.5f")));
  group.replaceEntry("WB Factor B", freshEntry("WB Factor B", floatToTextFormat(record.real(248), "%8.5f")));
}

void updateCameraDeviceEntries(const DynamicMetadataRecord&, MetaDataGroup& group,
                               const CameraDeviceInformation& section, bool cameraModelFlag, bool hex) {
  std::vector<MetaDataEntry> rows;
  SectionEntryWriter device(section.bytes, CameraDeviceInformation::kOffset, rows, hex);
  // Collects the new rows under a throwaway group name; replaceEntries then carries them over by
  // row name.
  MetaDataGroup updates("update");
  // With cameraModelFlag set, the exposure, shutter and creation rows keep their values and just
  // the eight timecodes are renewed.
  if (!cameraModelFlag) {
    const uint32_t date = device.u32(380), time = device.u32(384);
    std::string timeText = isValidU32(time) ? timecodeToText(time) : "--";
    // Without hex the last part is cut off, so "12:34:56:07" becomes "12:34:56". The text must
    // contain a colon, since erase throws std::out_of_range when rfind finds none.
    if (!hex && isValidU32(time)) timeText.erase(timeText.rfind(':'));
    device.wordRow("Exposure Time", 396, exposureTimeToText(device.u32(396)));
    device.wordRow("Shutter Angle", 400, shutterAngleToText(device.u32(400), false), "degrees");
    device.wordRow("System Image Creation Date", 380, isValidU32(date) ? dateToText(date) : "--");
    device.wordRow("System Image Creation Time", 384, timeText);
    // The device writer appends to rows, so this copy has to follow its last row; the timecodes go
    // straight into updates.
    updates.entries = rows;
  }
  for (int i = 0; i < 8; ++i)
    timecodeRecordToEntries(kFrameTimecodeNames[i], device.field(kFirstFrameTimecodeAt + kTimecodeRecordSize * i),
                            updates.entries, hex);
  group.replaceEntries(updates);
}

void updateLensEntries(const DynamicMetadataRecord& record, MetaDataGroup& group, const LensDataInformation& section,
                       bool cameraModelFlag, const std::string& supVersion, bool hex) {
  // The writer needs a target for rows, but here it just reads header fields and adds none.
  std::vector<MetaDataEntry> unused;
  const SectionEntryWriter lens(section.bytes, LensDataInformation::kOffset, unused, hex);
  if (cameraModelFlag && record.present())
    lensFromRecord(record, group, lens, supVersion, hex);
  else
    lensFromHeader(group, lens, hex);
}

void updateCameraTiltRoll(const DynamicMetadataRecord& record, MetaDataGroup& group, const VfxInformation& section,
                          bool cameraModelFlag, bool hex) {
  std::vector<MetaDataEntry> unused;
  const SectionEntryWriter vfx(section.bytes, VfxInformation::kOffset, unused, hex);
  const bool fromRecord = cameraModelFlag && record.present();
  // Record and header hold the angle at different offsets but in the same word format, so one
  // conversion serves both.
  replaceAngle(group, "Camera Tilt", fromRecord ? record.word(236) : vfx.u32(1116), hex);
  replaceAngle(group, "Camera Roll", fromRecord ? record.word(240) : vfx.u32(1120), hex);
}

void updateTimecodeAndRecordingFlags(const DynamicMetadataRecord& record, MetaDataGroup& group,
                                     const std::string& timecode, bool hex) {
  group.replaceEntry("Generated TC", freshEntry("Generated TC", timecode));
  const uint32_t flags = record.word(12);
  std::string text;
  if (!record.present()) {
    // A frame without a record has no flags; its fill bytes would read as both set.
    text = "--";
  } else {
    // Each flag brings its own leading space: 0xA0000000 gives " PREREC RUN", and a word with
    // neither bit gives an empty text.
    if (flags & kPrerecBit) text += " PREREC";
    if (flags & kRunBit) text += " RUN";
  }
  MetaDataEntry entry = freshEntry("Recording Flags", text);
  if (hex) entry.attributes.emplace("Hex", hexText32(flags));
  group.replaceEntry("Recording Flags", entry);
}

}  // namespace KovaRawMeta
