/*
 * Reads a 16-byte record as four little-endian words and spreads them over five rows, because the
 * third word carries two values: the drop-frame flag in its top bit and the time base below it.
 * timecodeRecordToEntries makes the rows, while addTimecodeHexAttributes finds existing rows by
 * name and adds their hex texts. An index must mean the same row in kTimecodeSuffixes, values and
 * hexTexts.
 */
#include "metadata/HeaderTimecodeRecord.h"

#include "base/ByteOrder.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/MetaDataGroup.h"

namespace KovaRawMeta {

namespace {

constexpr uint32_t kDropFrameBit = 0x80000000u;
constexpr uint32_t kTimeBaseMask = 0x7FFFFFFFu;
constexpr uint32_t kTimeBaseOffset = 0x1000000u;
constexpr const char* kTimecodeSuffixes[5] = {"", " Drop Frame", " Time Base", " Frame Count", " User Info"};

struct RecordWords {
  uint32_t timecode, frameCount, base, userInfo;
};

RecordWords wordsOf(const uint8_t* record) {
  auto word = [record](int at) { return Kova::loadLittle32(record + at); };
  return {word(0), word(4), word(8), word(12)};
}

// The "Hex" texts of the five rows, in row order.
std::vector<std::string> hexTexts(const RecordWords& w) {
  return {hexText32(w.timecode), hexText32(w.base >> 31), hexText32(w.base & kTimeBaseMask),
          hexText32(w.frameCount), hexText32(w.userInfo)};
}

std::string timeBaseText(uint32_t base) {
  uint32_t thousandths = base & kTimeBaseMask;
  // This test comes before the subtraction, which would turn the unset pattern into an ordinary
  // number. The drop-frame bit is already masked off and has no say in it.
  if (thousandths == kTimeBaseMask) return "--";
  // Bases with and without the offset read alike: 0x1005DC0 drops to 0x5DC0, which is 24000 and
  // gives "24.000".
  if (thousandths >= kTimeBaseOffset) thousandths -= kTimeBaseOffset;
  return frameRateToText(thousandths);
}

std::string userInfoText(uint32_t word) {
  if (!isValidU32(word)) return "--";
  std::string text;
  // Goes from the high byte to the low one, so 0x0A0B0C0D lists 0A first and 0D last.
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += ':';
    text += byteToHexDigits(static_cast<uint8_t>(word >> shift));
  }
  return text;
}

}  // namespace

void timecodeRecordToEntries(const std::string& baseName, const uint8_t* record, std::vector<MetaDataEntry>& entries,
                             bool hex) {
  // Without this early exit the set top bit of an unset record would read as drop frame "yes".
  if (!isValidBytes(record, kTimecodeRecordSize)) {
    for (const char* suffix : kTimecodeSuffixes) entries.emplace_back(baseName + suffix, "--", "", "", MetaDataEntry::Attributes{});
    return;
  }
  const RecordWords w = wordsOf(record);
  const std::string values[5] = {isValidU32(w.timecode) ? timecodeToText(w.timecode) : "--",
                                 (w.base & kDropFrameBit) ? "yes" : "no", timeBaseText(w.base),
                                 uint32ToText(w.frameCount), userInfoText(w.userInfo)};
  const std::vector<std::string> hexes = hexTexts(w);
  for (int i = 0; i < 5; ++i) {
    MetaDataEntry::Attributes attributes;
    if (hex) attributes.emplace("Hex", hexes[i]);
    entries.emplace_back(baseName + kTimecodeSuffixes[i], values[i], "", "", attributes);
  }
}

void addTimecodeHexAttributes(const std::string& baseName, const uint8_t* record, MetaDataGroup& group) {
  const std::vector<std::string> hexes = hexTexts(wordsOf(record));
  for (int i = 0; i < 5; ++i) {
    // Rows the group lacks are skipped. Unset records get their hex texts here too, as the record
    // is not tested.
    const int index = group.indexOf(baseName + kTimecodeSuffixes[i]);
    if (index >= 0) group.entries[index].attributes.emplace("Hex", hexes[i]);
  }
}

std::string timecodeToText(uint32_t bcd) {
  int h = 0, m = 0, s = 0, f = 0;
  timecodeToFields(bcd, &h, &m, &s, &f);
  return formatString("%02i:%02i:%02i:%02i", h, m, s, f);
}

std::string frameRateToText(const uint32_t& value) {
  if (!isValidU32(value)) return "--";
  return formatString("%3.3f", static_cast<double>(static_cast<float>(value) / 1000.0f));
}

std::string byteToHexDigits(const uint8_t& byte) { return hexText8(byte); }

}  // namespace KovaRawMeta
