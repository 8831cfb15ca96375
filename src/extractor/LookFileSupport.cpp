/*
 * Decides from the camera family and type texts, derived from header words, whether a camera
 * records KLF2 looks.
 */
#include "extractor/LookFileSupport.h"

#include <cstdint>
#include <string>

#include "metadata/CameraDeviceInformation.h"
#include "metadata/KovaFileHeaderV3.h"

namespace {

constexpr int kCameraProduct = 780;
constexpr int kSupName = 736;
constexpr uint32_t kNotSet32 = 0xFFFFFFFFu;
constexpr uint16_t kNotSet16 = 0xFFFFu;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

bool hasLookFileSupport(const KovaRawMeta::KovaFileHeaderV3& header) {
  const uint32_t familyWord = header.u32(KovaRawMeta::HeaderField::kCameraTypeId);
  const uint16_t typeWord = header.u16(KovaRawMeta::HeaderField::kCameraSubProduct);
  // Either word unset means the camera is unknown, which counts as no support.
  if (familyWord == kNotSet32 || typeWord == kNotSet16) return false;
  const std::string family = KovaRawMeta::cameraFamilyToText(familyWord);
  const std::string type = KovaRawMeta::cameraTypeToText(typeWord, header.u16(kCameraProduct), header.bytes + kSupName);
  // The tests match parts of the texts and are case-sensitive. A plain VESTA needs a ZQJ or ZQV
  // type, while VESTA TIKO passes below whatever its type.
  if (contains(family, "VESTA") && (contains(type, "ZQJ") || contains(type, "ZQV"))) return true;
  if (contains(family, "JZ") && (contains(type, "4:3") || contains(type, "W") || contains(type, "ZQJ"))) return true;
  return contains(family, "KORIN") || contains(family, "VESTA TIKO");
}
