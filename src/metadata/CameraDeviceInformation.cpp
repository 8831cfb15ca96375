/*
 * Turns the raw bytes of one header section into named text rows, in the order in which they are
 * to appear. One function walks the section through a SectionEntryWriter, which fetches fields by
 * offset and appends the rows, while small converters turn single words into text. The converters
 * mostly answer "--" for an unset value and an empty or marked text for an unknown one, so the two
 * stay distinguishable.
 */
#include "metadata/CameraDeviceInformation.h"

#include <cstring>

#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/HeaderTimecodeRecord.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

// Offsets here and in the rows count from the same origin as kOffset. Code that indexes
// section.bytes itself has to subtract kOffset first, as uuidToText does.
constexpr int kSupNameAt = 736;
constexpr int kSupNameSize = 24;
constexpr int kUmidSize = 32;
constexpr int kUuidAt = 720;
constexpr int kUuidSize = 16;

// Entry i names the record at kFirstTimecodeAt + kTimecodeRecordSize * i, so this order is tied to
// the header's layout.
constexpr const char* kTimecodeNames[8] = {"Master TC",        "Ext LTC",      "Ext VITC",     "Free Run Time of Day TC",
                                           "Free Run User TC", "Edge Code TC", "Clip Code TC", "Rec Run TC"};
constexpr int kFirstTimecodeAt = 424;

// Reads two decimal digits from the byte at shift: 0x59 gives 10 * 5 + 9 = 59. Digits above 9 are
// not refused, so 0xFF gives 10 * 15 + 15 = 165; callers test for unset words first.
int bcdByte(uint32_t word, int shift) {
  const uint32_t byte = (word >> shift) & 0xFFu;
  return static_cast<int>(10 * (byte >> 4) + (byte & 0x0Fu));
}

// Bytes as hexadecimal digit pairs ("--" for 0xFF) with '-' after the given
// positions; "--" when every byte is 0xFF.
std::string groupedHex(const uint8_t* bytes, int count, std::initializer_list<int> dashesAfter) {
  if (!isValidBytes(bytes, count)) return "--";
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += bytes[i] == 0xFF ? std::string("--") : byteToHexDigits(bytes[i]);
    for (int after : dashesAfter)
      if (i == after) text += '-';
  }
  return text;
}

// The suffixes of bits 0 to 6 for one column of the sub-product table.
using SuffixColumn = const char* const[7];
// A null entry marks a bit that adds no text.
constexpr SuffixColumn kProductSuffixes = {"Vorn 4:3", "VQ", "QJ", "QV", "Monochrome", "ZQJ", "Y"};
constexpr SuffixColumn kVariant1Suffixes = {"Vorn 4:3", "VQ", "QJ", "QV", "Monochrome", "ZQJ", "ZQV"};
constexpr SuffixColumn kVariant2Suffixes = {nullptr, nullptr, nullptr, "ZENT", "Monochrome", "ZQJ", "Y"};
constexpr SuffixColumn kLateSuffixes = {"Vorn", "Y", nullptr, nullptr, nullptr, nullptr, nullptr};

// Bits 0x14 are bits 2 and 4, which kProductSuffixes turns into " QJ Monochrome". Each suffix
// brings its own leading space, and bits above 6 are ignored.
std::string suffixesOf(uint16_t bits, const SuffixColumn& column) {
  std::string text;
  for (int bit = 0; bit < 7; ++bit)
    if ((bits >> bit & 1) && column[bit] != nullptr) text += std::string(" ") + column[bit];
  return text;
}

// Each record is built in a group of its own because the hex attributes are added to a group; its
// entries are then appended flat to the rows.
void addTimecodeRecords(SectionEntryWriter& out) {
  for (int i = 0; i < 8; ++i) {
    const uint8_t* record = out.field(kFirstTimecodeAt + kTimecodeRecordSize * i);
    MetaDataGroup group(kTimecodeNames[i]);
    timecodeRecordToEntries(kTimecodeNames[i], record, group.entries, false);
    if (out.hex()) addTimecodeHexAttributes(kTimecodeNames[i], record, group);
    out.rows().insert(out.rows().end(), group.entries.begin(), group.entries.end());
  }
}

}  // namespace

void cameraDeviceInformationToEntries(const CameraDeviceInformation& section, std::vector<MetaDataEntry>& entries,
                                      bool hex) {
  SectionEntryWriter out(section.bytes, CameraDeviceInformation::kOffset, entries, hex);
  const uint16_t product = out.u16(780);
  const uint16_t subProduct = out.u16(782);
  // The unset test has to come first, since cameraProductToText would give an empty text for
  // 0xFFFF.
  const std::string productText = product == 0xFFFF ? "--" : cameraProductToText(product);
  const uint32_t creationTime = out.u32(384);
  std::string timeText = isValidU32(creationTime) ? timecodeToText(creationTime) : "--";
  // Outside hex mode the last colon and the field after it are dropped. The validity test is
  // needed again: "--" has no colon, and erasing at npos would throw.
  if (!hex && isValidU32(creationTime)) timeText.erase(timeText.rfind(':'));
  const uint32_t dst = out.u32(392);

  out.validRow("Valid CameraDeviceInformation");
  out.wordRow("Camera Revision", 360, uint32ToText(out.u32(360)));
  out.textRow("Camera Family", 668, 8);
  out.wordRow("Camera Type ID", 356, cameraFamilyToText(out.u32(356)));
  out.wordRow("Camera Serial Number", 368, uint32ToText(out.u32(368)));
  out.wordRow("Camera ID", 372, fourCharCodeToText(out.u32(372)));
  out.wordRow("Camera Index", 376, cameraIndexToText(out.u32(376)));
  out.wordRow("Camera SUP Version", 364, supVersionToText(out.u32(364)));
  out.textRow("Camera SUP Name", kSupNameAt, kSupNameSize);
  out.textRow("Camera Model", 760, 20);
  out.halfRow("Camera Product", 780, productText);
  out.halfRow("Camera SubProduct", 782,
              subProduct == 0xFFFF ? "--" : cameraTypeToText(subProduct, product, out.field(kSupNameAt)));
  out.wordRow("System Image Creation Date", 380, isValidU32(out.u32(380)) ? dateToText(out.u32(380)) : "--");
  out.wordRow("System Image Creation Time", 384, timeText);
  out.wordRow("System Image Timezone Offset", 388, timezoneOffsetToText(out.u32(388)));
  // Unlike the timezone offset, this word's sign byte is not looked at; the plus is fixed.
  out.wordRow("System Image Timezone DST", 392, isValidU32(dst) ? "+" + hoursMinutesToText(dst) : "--");
  out.wordRow("Exposure Time", 396, exposureTimeToText(out.u32(396)));
  out.wordRow("Shutter Angle", 400, shutterAngleToText(out.u32(400), false), "degrees");
  // The word at 708 packs flags: bit 0 is used here, and only for a product whose text contains
  // "Olvaro"; bit 1 goes to the Vari row below.
  const char* mirror = productText.find("Olvaro") == std::string::npos ? "N/A" : (out.u32(708) & 1u) ? "Yes" : "No";
  out.wordRow("Mirror Shutter Running", 708, mirror);
  out.wordRow("Sensor FPS", 416, frameRateToText(out.u32(416)));
  out.wordRow("Project FPS", 420, frameRateToText(out.u32(420)));
  addTimecodeRecords(out);
  // The number spans two words, low word first, so its hex text is put together here from both.
  const uint32_t serial[2] = {out.u32(616), out.u32(620)};
  out.row("Storage Media Serial Number", storageMediaSerialToText(serial), "",
          hexText32(serial[0]) + " " + hexText32(serial[1]));
  out.bytesRow("SMPTE UMID", 636, kUmidSize, groupedHex(out.field(636), kUmidSize, {11, 12, 15}));
  out.textRow("Recorder Type", 676, 32);
  out.row("Vari", "Valid Image", "", hexText32(out.u32(708) >> 1 & 1u));
  const float phase = out.f32(712);
  // The field holds a fraction of the frame: 0.25 is printed as 25.000000.
  out.floatRow("Exposure Phase", 712, isValidFloat(phase) ? formatString("%f", static_cast<double>(phase * 100.0f)) : "--",
               "pct. frame duration");
  out.wordRow("Subsecond Frame Count", 716, uint32ToText(out.u32(716)));
  out.bytesRow("UUID", kUuidAt, kUuidSize, uuidToText(section));
}

std::string cameraFamilyToText(const uint32_t& typeId) {
  switch (typeId) {
    case 1: return "T41";
    case 2: return "VESTA";
    case 3: return "VESTA 80";
    case 4: return "VESTA TIKO";
    case 5: return "KORIN";
    case 8:
    case 9: return "VESTA JZ";
    case 0xFFFFFFFFu: return "--";
    default: return "Unknown";
  }
}

std::string cameraProductToText(const uint16_t& product) {
  static constexpr const char* kProducts[] = {"", "XQ", "Vorn", "Jvu", "Olvaro", "N", "80", "", "JZ"};
  // Codes 0 and 7 have empty names, and codes from 9 up give the same empty text.
  return product < 9 ? kProducts[product] : "";
}

// Products 1 to 5 share one suffix column, and 7 and 8 share another. Only product 6 needs the SUP
// name to choose between two columns; a variant of 0 gives " ?" and one other than 0, 1 or 2 gives
// nothing.
std::string cameraTypeToText(const uint16_t& subProduct, const uint16_t& product, const uint8_t* supName) {
  if (subProduct == 0 || product == 0 || product > 8) return "";
  if (product <= 5) return suffixesOf(subProduct, kProductSuffixes);
  if (product >= 7) return suffixesOf(subProduct, kLateSuffixes);
  switch (supNameVariant(supName)) {
    case 0: return " ?";
    case 1: return suffixesOf(subProduct, kVariant1Suffixes);
    case 2: return suffixesOf(subProduct, kVariant2Suffixes);
    default: return "";
  }
}

// A name such as "AB_2" gives '2' - '0' = 2. The length is bounded by kSupNameSize because a full
// field has no terminating zero. A character that is no digit is not refused: 'A' gives 17, which
// cameraTypeToText answers with an empty text. A '_' in last place counts as none.
int supNameVariant(const uint8_t* supName) {
  if (supName == nullptr) return 0;
  int length = 0;
  while (length < kSupNameSize && supName[length] != 0) ++length;
  for (int i = 0; i < length; ++i)
    if (supName[i] == '_') return i + 1 < length ? static_cast<char>(supName[i + 1]) - '0' : 0;
  return 0;
}

std::string supVersionToText(const uint32_t& word) { return uint32ToText(word); }

std::string cameraIndexToText(const uint32_t& word) {
  if (!isValidU32(word)) return "--";
  // 65 to 90 are the ASCII capitals, so 66 prints as B, while 300 falls through to 0x12c.
  if (word >= 65 && word <= 90) return std::string(1, static_cast<char>(word));
  if (word == 0) return "0";
  return formatString("0x%x", word);
}

// The top two bytes together form the year. Callers test for an unset word, since all ones would
// print as 165165/165/165.
std::string dateToText(uint32_t word) {
  return formatString("%d%02d/%02d/%02d", bcdByte(word, 24), bcdByte(word, 16), bcdByte(word, 8), bcdByte(word, 0));
}

std::string timezoneOffsetToText(uint32_t word) {
  // An unset word names no zone; it is no offset of 165 hours.
  if (!isValidU32(word)) return "--";
  // The top byte is the sign and the low two bytes are BCD hours and minutes: 0x80000530 gives
  // UTC-05:30. A sign byte other than 0x80 or 0 shows as "?".
  const uint32_t sign = word >> 24;
  return std::string("UTC") + (sign == 0x80 ? "-" : sign == 0 ? "+" : "?") + hoursMinutesToText(word);
}

std::string hoursMinutesToText(uint32_t word) {
  return formatString("%02i:%02i", bcdByte(word, 8), bcdByte(word, 0));
}

// The word counts thousandths of a millisecond: 20833 gives "20.833 ms".
std::string exposureTimeToText(const uint32_t& word) {
  return isValidU32(word) ? formatString("%.3f ms", word / 1000.0) : "--";
}

std::string shutterAngleToText(const uint32_t& word, bool withUnit) {
  if (!isValidU32(word)) return "--";
  // Thousandths of a degree: 172800 gives 172.800. The row passes its unit separately and so asks
  // for the bare number.
  return formatString(withUnit ? "%.3f degrees" : "%.3f", word / 1000.0);
}

// Expects two words. Characters come out from the lowest byte up: a low word of 0x4241 with a zero
// high word gives "AB". The loop stops once only zero bytes remain, so unused high bytes add
// nothing, while a zero byte below a set one is kept.
std::string storageMediaSerialToText(const uint32_t* lowWord) {
  if (!isValidU32(lowWord[0]) && !isValidU32(lowWord[1])) return "--";
  uint64_t value = uint64_t{lowWord[1]} << 32 | lowWord[0];
  std::string text(1, static_cast<char>(value & 0xFF));
  for (value >>= 8; value != 0; value >>= 8) text += static_cast<char>(value & 0xFF);
  return text;
}

std::string uuidToText(const CameraDeviceInformation& section) {
  // Dashes after bytes 3, 5, 7 and 9 give the usual UUID groups of 8, 4, 4, 4 and 12 digits.
  return groupedHex(section.bytes + (kUuidAt - CameraDeviceInformation::kOffset), kUuidSize, {3, 5, 7, 9});
}

}  // namespace KovaRawMeta
