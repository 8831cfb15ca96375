/*
 * Prints one header section as text rows. Two tables drive the runs of rows that share a format,
 * and the switch-like row between them is written out singly. Rows appear in table order, so
 * moving an entry moves its row.
 */
#include "metadata/CameraInformation.h"

#include <locale>
#include <sstream>

#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

struct TenthsRow {
  const char* name;
  int at;
  const char* unit;
};

// Each word listed here is converted by tenthsToText; a field in another scale does not belong in
// this table.
constexpr TenthsRow kTenthsRows[] = {
    {"Sensor Temp", 2040, "degC"},     {"Alog Fpga Temp", 2044, "degC"},  {"Apic Fpga Temp", 2048, "degC"},
    {"Acom Fpga Temp", 2052, "degC"},  {"Alog Board Temp", 2056, "degC"}, {"Apic Board Temp", 2060, "degC"},
    {"Acom Board Temp", 2064, "degC"}, {"Main Voltage", 2068, "V"},       {"OnBoard Voltage", 2072, "V"}};

constexpr std::pair<const char*, int> kPlainRows[] = {
    {"User Pixel Masking Data Offset", 2080}, {"User Pixel Masking Data Size", 2084},
    {"Defect Correction Data", 2088},         {"Defect Correction Data Offset", 2092},
    {"Defect Correction Data Size", 2096}};

// The whole word is tested for unset, but only its low byte decides: 0x0101 reads as ON, and a low
// byte of 2 gives an empty text.
std::string onOffText(uint32_t word) {
  if (!isValidU32(word)) return "--";
  const uint32_t low = word & 0xFFu;
  return low == 1 ? "ON" : low == 0 ? "OFF" : "";
}

}  // namespace

void cameraInformationToEntries(const CameraInformation& section, std::vector<MetaDataEntry>& entries, bool hex) {
  SectionEntryWriter out(section.bytes, CameraInformation::kOffset, entries, hex);
  out.validRow("Valid CameraInformation");
  for (const TenthsRow& row : kTenthsRows) out.wordRow(row.name, row.at, tenthsToText(out.u32(row.at)), row.unit);
  out.wordRow("User Pixel Masking", 2076, onOffText(out.u32(2076)));
  for (const auto& [name, at] : kPlainRows) out.wordRow(name, at, uint32ToText(out.u32(at)));
}

std::string tenthsToText(uint32_t word) {
  if (!isValidU32(word)) return "--";
  // Temperatures below zero are stored as two's complement words.
  std::ostringstream text;
  // The classic locale keeps the decimal point a '.' whatever global locale the program has set.
  text.imbue(std::locale::classic());
  // The signed cast has to come before the conversion to floating point: 0xFFFFFFF6 becomes -10
  // and prints as -1, where the unsigned value would print as a huge number.
  text << static_cast<double>(static_cast<float>(static_cast<int32_t>(word))) / 10.0;
  return text.str();
}

}  // namespace KovaRawMeta
