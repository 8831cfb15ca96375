/*
 * Picks the distinct looks out of a sequence's frame headers by two separate routes. Headers with
 * a colour processing version below 5 get their look rebuilt as XML from CDL values, printer
 * lights and tone map; cameras with look file support get just the name and a flag recorded. Each
 * route remembers what it has seen in its own container, so a repeated look adds nothing. Both
 * memories last until clearCollectedLooks, which has to run between sequences.
 */
#include "extractor/LookCollector.h"

#include <algorithm>
#include <cstring>

#include "extractor/LookFileSupport.h"
#include "luts/KLlut.h"
#include "luts/VestaLookFile.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/KovaRawHeader.h"

namespace {

using KovaRawMeta::KovaFileHeaderV3;
namespace LookField = KovaRawMeta::HeaderField;

constexpr uint32_t kNotSet = 0xFFFFFFFFu;
// Colour processing from this version on records KLF2 look blocks; older
// cameras carry the look as values and a packed tone map.
constexpr uint32_t kLookBlockVersion = 5;
// Byte offsets of consecutive four-byte floats: slope starts at 256 and takes three of them, so
// offset follows at 268, power at 280 and the printer lights at 292.
constexpr int kCdlSaturation = 252, kCdlSlope = 256, kCdlOffset = 268, kCdlPower = 280, kPrinterLights = 292;
// 4096 twelve-bit values, two in three bytes.
constexpr uint32_t kToneMapEntries = 4096;
// 4096 values in pairs of three bytes: 4096 / 2 * 3 = 6144.
constexpr uint32_t kPackedToneMapSize = 6144;

bool isSet(uint32_t word) { return word != kNotSet; }

bool nameHasData(const KovaFileHeaderV3& header) {
  const uint8_t* name = header.bytes + LookField::kLookName;
  // A name field filled with zeros, with 0xFF or with a mix of both counts as empty.
  return std::any_of(name, name + LookField::kLookNameSize, [](uint8_t b) { return b != 0x00 && b != 0xFF; });
}

std::string lookName(const KovaFileHeaderV3& header) {
  const auto* text = reinterpret_cast<const char*>(header.bytes + LookField::kLookName);
  // The field need not end in a NUL, so the length is capped at the field size.
  return std::string(text, strnlen(text, LookField::kLookNameSize));
}

double wide(const KovaFileHeaderV3& header, int offset, int index) {
  return static_cast<double>(header.f32(offset + 4 * index));
}

// The look rebuilt from the header as the camera's XML look file; the tone
// map only from a packed table the holder really read whole.
std::string lookXml(const KovaRawHeader& holder) {
  const KovaFileHeaderV3& header = holder.fileHeaderConst();
  VestaLookFile look;
  if (holder.hasLook() && isSet(header.u32(LookField::kLookLutSize))) {
    KLlut<unsigned short> toneMap(1, kToneMapEntries);
    if (holder.lutData() != nullptr && holder.lutSize() >= kPackedToneMapSize) {
      const std::string values = LookCollector::unpackToneMapLut(holder.lutData(), kPackedToneMapSize);
      // The tone map goes into the look only when its text parses without error; otherwise the XML
      // is built from the remaining values.
      if (!toneMap.readFromString(values, false, false).isError) look.setToneMapLut(toneMap);
    }
  }
  look.setPrinterLight(wide(header, kPrinterLights, 0), wide(header, kPrinterLights, 1),
                       wide(header, kPrinterLights, 2));
  look.setSlope(wide(header, kCdlSlope, 0), wide(header, kCdlSlope, 1), wide(header, kCdlSlope, 2));
  look.setOffset(wide(header, kCdlOffset, 0), wide(header, kCdlOffset, 1), wide(header, kCdlOffset, 2));
  look.setPower(wide(header, kCdlPower, 0), wide(header, kCdlPower, 1), wide(header, kCdlPower, 2));
  look.setSaturation(wide(header, kCdlSaturation, 0));
  return look.toXml();
}

}  // namespace

std::string LookCollector::unpackToneMapLut(const uint8_t* bytes, size_t count) {
  std::string text;
  // A value has at most four digits and a blank, so three bytes need at most ten characters.
  text.reserve(count / 3 * 10);
  for (size_t i = 0; i + 3 <= count; i += 3) {
    // The middle byte is shared: its high half ends the first value and its low half begins the
    // second. Bytes AB CD EF in hex give ABC and DEF, written as "2748 3567 ".
    const unsigned first = bytes[i] * 16u + (bytes[i + 1] >> 4);
    const unsigned second = (bytes[i + 1] & 0x0Fu) * 256u + bytes[i + 2];
    text += std::to_string(first) + ' ' + std::to_string(second) + ' ';
  }
  return text;
}

void LookCollector::collectLookXml(int frameIndex, const KovaRawHeader& holder, std::vector<LookFileRecord>& out) {
  const KovaFileHeaderV3& header = holder.fileHeaderConst();
  const uint32_t version = header.u32(LookField::kColorProcessingVersion);
  // An unset version is refused here, while collectLookName lets it through.
  if (!isSet(version) || version >= kLookBlockVersion || !nameHasData(header)) return;
  const std::string name = lookName(header);
  if (name.empty() || name == "None") return;
  LookFileRecord record{frameIndex, name, lookXml(holder)};
  // Looks with equal XML but different names are separate records, hence a multimap searched for
  // the name within the equal XML.
  const auto [from, to] = collectedLooks.equal_range(record.lookXml);
  if (std::any_of(from, to, [&](const auto& seen) { return seen.second.lookName == name; })) return;
  // The record is copied into the memory before the next line moves it away.
  collectedLooks.emplace(record.lookXml, record);
  out.push_back(std::move(record));
}

void LookCollector::collectLookName(int frameIndex, const KovaRawHeader& holder, std::map<int, LookNameRecord>& out,
                                    const std::string& framePath) {
  const KovaFileHeaderV3& header = holder.fileHeaderConst();
  if (!hasLookFileSupport(header)) return;
  std::string name;
  // A blank name field is not refused: it goes on as an empty name and is recorded once per
  // sequence. A field that holds data but starts with a NUL is dropped.
  if (nameHasData(header)) {
    name = lookName(header);
    if (name.empty() || name == "None") return;
  }
  const uint32_t version = header.u32(LookField::kColorProcessingVersion);
  const bool lookFile = isSet(header.u32(LookField::kLookLutOffset)) && isSet(header.u32(LookField::kLookLutSize)) &&
                        (!isSet(version) || version >= kLookBlockVersion);
  // The flag comes from the first frame with this name; later frames with the same name do not
  // update it.
  if (collectedLookNames.insert(name).second) out.emplace(frameIndex, LookNameRecord{framePath, name, lookFile});
}

void LookCollector::clearCollectedLooks() {
  collectedLooks.clear();
  collectedLookNames.clear();
}
