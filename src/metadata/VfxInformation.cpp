/*
 * Turns one metadata section with GPS position, camera placement, master/slave role and 3D eye
 * into display rows, and supplies the text conversions for them. vfxInformationToEntries reads raw
 * words by offset through a SectionEntryWriter, hands them to the converters and appends the rows
 * in a fixed order.
 */
#include "metadata/VfxInformation.h"

#include <cmath>

#include "base/ByteOrder.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

uint32_t wordAt(const uint8_t* b) { return Kova::loadLittle32(b); }

std::string gpsText(const uint8_t* coordinate, const char* positive, const char* negative) {
  // Both words are checked together, before either is interpreted, so an unset coordinate never
  // shows a hemisphere.
  if (!isValidBytes(coordinate, 8)) return "--";
  const uint32_t hemisphere = wordAt(coordinate);
  const char* side = hemisphere == 1 ? positive : hemisphere == 0 ? negative : "??";
  // The magnitude is unsigned and the side carries the sign: 481234567 with hemisphere 1 gives
  // "48.12345670 N" for a latitude.
  return formatString("%2.8f ", wordAt(coordinate + 4) / 1e7) + side;
}

void gpsRow(SectionEntryWriter& out, const char* name, int at, const std::string& value, const char* sideLabel,
            const char* magnitudeLabel) {
  out.row(name, value, "",
          std::string(sideLabel) + hexText32(out.u32(at)) + magnitudeLabel + hexText32(out.u32(at + 4)));
}

}  // namespace

void vfxInformationToEntries(const VfxInformation& section, std::vector<MetaDataEntry>& entries, bool hex) {
  SectionEntryWriter out(section.bytes, VfxInformation::kOffset, entries, hex);
  out.validRow("Valid VfxInformation");
  // Each offset is written once for the label and once for the value, so the two must be changed
  // together.
  gpsRow(out, "GPS Latitude", 1084, gpsLatitudeToText(out.field(1084)), "North: ", " Latitude: ");
  gpsRow(out, "GPS Longitude", 1092, gpsLongitudeToText(out.field(1092)), "East: ", " Longitude: ");
  out.wordRow("Camera X", 1100, distanceToText(out.u32(1100), false), "m");
  out.wordRow("Camera Y", 1104, distanceToText(out.u32(1104), false), "m");
  out.wordRow("Camera Z", 1108, distanceToText(out.u32(1108), false), "m");
  out.wordRow("Camera Pan", 1112, angleToText(out.u32(1112), false), "degrees");
  out.wordRow("Camera Tilt", 1116, angleToText(out.u32(1116), false), "degrees");
  out.wordRow("Camera Roll", 1120, angleToText(out.u32(1120), false), "degrees");
  out.wordRow("Master Slave Setup Info", 1124, masterSlaveToText(out.u32(1124)));
  const uint32_t eye = out.u32(1128);
  out.wordRow("3D Eye Info", 1128, eyeInfoToText(eye));
  const uint32_t partner = out.u32(1132);
  // A partner is listed just for a left (1) or right (2) eye, and then only if its ID is set.
  if ((eye == 1 || eye == 2) && isValidU32(partner)) out.wordRow("Partner Camera ID", 1132, formatString("%u", partner));
}

std::string gpsLatitudeToText(const uint8_t* coordinate) { return gpsText(coordinate, "N", "S"); }

std::string gpsLongitudeToText(const uint8_t* coordinate) { return gpsText(coordinate, "E", "W"); }

std::string distanceToText(const uint32_t& word, bool withUnit) {
  if (!isValidU32(word)) return "--";
  // The word counts thousandths, so 1500 gives "1.500".
  return formatString(withUnit ? "%3.3f m" : "%3.3f", static_cast<double>(static_cast<float>(word) / 1000.0f));
}

std::string angleToText(const uint32_t& word, bool withUnit) {
  if (!isValidU32(word)) return "--";
  // The validity test above needs the whole word, so it comes before the mask. The cast restores
  // the sign: 0xFFF6 is -10 tenths, shown as "-1.000".
  const float tenths = static_cast<float>(static_cast<int16_t>(word & 0xFFFFu));
  return formatString(withUnit ? "%3.3f degrees" : "%3.3f", static_cast<double>(tenths / 10.0f));
}

std::string masterSlaveToText(const uint32_t& word) {
  switch (word) {
    case 0: return "independent";
    case 1: return "master";
    case 2: return "slave";
    // The all-ones word reads as "--" like other unset values, while an unlisted number reads as
    // "unknown".
    case 0xFFFFFFFFu: return "--";
    default: return "unknown";
  }
}

std::string eyeInfoToText(const uint32_t& word) {
  switch (word) {
    case 0: return "single";
    case 1: return "left eye";
    case 2: return "right eye";
    case 3: return "multi";
    case 0xFFFFFFFFu: return "--";
    default: return "unknown";
  }
}

std::string degreesToDmsText(double degrees) {
  // Each fraction is carried down to the next unit: 48.5125 leaves 30.75 minutes, and 0.75 of a
  // minute is 45 seconds, giving "48d30m45.000s".
  const double whole = std::trunc(degrees);
  const double minutes = (degrees - whole) * 60.0;
  const double wholeMinutes = std::trunc(minutes);
  return formatString("%.0fd%.0fm%.3fs", whole, wholeMinutes, (minutes - wholeMinutes) * 60.0);
}

}  // namespace KovaRawMeta
