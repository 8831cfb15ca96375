/*
 * Reports and resets the checksum counts, tells from a camera header whether look files are
 * supported, and finds a file name that is not taken yet.
 */
#include <filesystem>

#include "extractor/MetaDataExtractor.h"
#include "metadata/CameraDeviceInformation.h"
#include "metadata/KovaFileHeaderV3.h"

namespace {

constexpr int kCameraProduct = 780;
constexpr int kSupName = 736;
// A field with all bits set counts as not set, so a header that readMxfFileHeader filled with 0xFF
// has no look file support.
constexpr uint32_t kNotSet32 = 0xFFFFFFFFu;
constexpr uint16_t kNotSet16 = 0xFFFFu;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A status that cannot be determined counts as a free name.
bool isFree(const std::filesystem::path& path) {
  std::error_code code;
  const auto status = std::filesystem::status(path, code);
  // The loop in makeUniqueFileName has no upper limit; if an unknown status counted as taken, it
  // might never end.
  return code || status.type() == std::filesystem::file_type::not_found;
}

}  // namespace

void MetaDataExtractor::reportCrcCheck(uint64_t total) {
  if (crcVerifiedCount == 0 && crcMismatchCount == 0) return;
  reportMessage(2, "Finished (CRC Check): Verified " + std::to_string(crcVerifiedCount) + "/" + std::to_string(total) +
                       ". Mismatch: " + std::to_string(crcMismatchCount) + "\n");
  if (crcMismatchCount != 0)
    reportMessage(4, " Checksum Error in: " + std::to_string(crcMismatchCount) + " frames\n");
}

int MetaDataExtractor::resetCrcCounters() {
  crcVerifiedCount = 0;
  crcMismatchCount = 0;
  return 0;
}

bool MetaDataExtractor::hasLookFileSupport(const KovaRawMeta::KovaFileHeaderV3& header) {
  const uint32_t familyWord = header.u32(KovaRawMeta::HeaderField::kCameraTypeId);
  const uint16_t typeWord = header.u16(KovaRawMeta::HeaderField::kCameraSubProduct);
  if (familyWord == kNotSet32 || typeWord == kNotSet16) return false;
  const std::string family = KovaRawMeta::cameraFamilyToText(familyWord);
  const std::string type =
      KovaRawMeta::cameraTypeToText(typeWord, header.u16(kCameraProduct), header.bytes + kSupName);
  // These are substring tests. A plain VESTA needs one of the two types, while "VESTA TIKO", which
  // also contains "VESTA", is accepted by the last line whatever its type.
  if (contains(family, "VESTA") && (contains(type, "ZQJ") || contains(type, "ZQV"))) return true;
  if (contains(family, "JZ") && (contains(type, "4:3") || contains(type, "W") || contains(type, "ZQJ"))) return true;
  return contains(family, "KORIN") || contains(family, "VESTA TIKO");
}

std::string MetaDataExtractor::makeUniqueFileName(const std::string& path) {
  const std::filesystem::path original(path);
  if (isFree(original)) return path;
  const std::filesystem::path folder = original.has_parent_path() ? original.parent_path() : ".";
  const std::string stem = original.stem().string();
  const std::string extension = original.extension().string();
  // When "/out/a.csv" is taken, "/out/a copy (1).csv" is tried, then "/out/a copy (2).csv". A path
  // without a folder gets "./" in front, but only if its own name was taken.
  for (unsigned n = 1;; ++n) {
    const std::string candidate = folder.string() + "/" + stem + " copy (" + std::to_string(n) + ")" + extension;
    if (isFree(candidate)) return candidate;
  }
}
