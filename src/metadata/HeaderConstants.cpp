/*
 * Supplies the shared title table and the two sets of lens-encoder key names. The key sets are put
 * together from one prefix and a suffix list on first use and then kept.
 */
#include "metadata/HeaderConstants.h"

#include "metadata/KovaFileHeaderV3.h"

namespace KovaRawMeta {

// Positions carry meaning, so a new title needs its section's place and a matching
// kMetadataGroupCount; too few initializers would leave null pointers at the end.
const std::array<const char*, kMetadataGroupCount> metadataGroupNames = {
    kRootInformationTitle,          kImageDataInformationTitle, kImageContentInformationTitle,
    kCameraDeviceInformationTitle,  kLensDataInformationTitle,  kVfxInformationTitle,
    kClipInformationTitle,          kSoundInformationTitle,     kCameraInformationTitle,
    kFramelineInformationTitle,     kNoiseReductionInformationTitle, kTimeCodeTitle};

namespace {

constexpr const char* kKeyPrefix = "com.kova.camera";

std::array<std::string, kLensEncoderKeyCount> joinPrefix(const std::array<const char*, kLensEncoderKeyCount>& suffixes) {
  std::array<std::string, kLensEncoderKeyCount> names;
  // ".FocusAbsMin" becomes "com.kova.camera.FocusAbsMin".
  for (int slot = 0; slot < kLensEncoderKeyCount; ++slot) names[slot] = std::string(kKeyPrefix) + suffixes[slot];
  return names;
}

}  // namespace

// Both sets list their slots in the same order, so an index means the same limit in either. The
// function-local statics live until the program ends, which keeps the returned reference valid.
const std::array<std::string, kLensEncoderKeyCount>& lensEncoderKeyNames(LensEncoderKeySet set) {
  static const std::array<std::string, kLensEncoderKeyCount> defaultNames = joinPrefix(
      {".LdsEncFocusMin", ".LdsEncFocusMax", ".LdsEncZoomMin", ".LdsEncZoomMax", ".LdsEncIrisMin", ".LdsEncIrisMax",
       ".ClmEncFocusMin", ".ClmEncFocusMax", ".ClmEncZoomMin", ".ClmEncZoomMax", ".ClmEncIrisMin", ".ClmEncIrisMax"});
  static const std::array<std::string, kLensEncoderKeyCount> olderNames = joinPrefix(
      {".FocusAbsMin", ".FocusAbsMax", ".FocalAbsMin", ".FocalAbsMax", ".IrisAbsMin", ".IrisAbsMax",
       ".FocusMotorMin", ".FocusMotorMax", ".FocalMotorMin", ".FocalMotorMax", ".IrisMotorMin", ".IrisMotorMax"});
  return set == LensEncoderKeySet::Older ? olderNames : defaultNames;
}

}  // namespace KovaRawMeta
