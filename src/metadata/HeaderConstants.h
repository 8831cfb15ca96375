#pragma once

#include <array>
#include <string>

// Texts every clip-metadata source shares: the titles of the metadata groups
// and the static keys that hold the lens encoders' limits.
namespace KovaRawMeta {

inline constexpr int kMetadataGroupCount = 12;
// One title per header section in header order, then "Time Code".
extern const std::array<const char*, kMetadataGroupCount> metadataGroupNames;

// The lens-encoder limit keys are named in two ways: the default names of
// current camera software and the names of the first software release.
enum class LensEncoderKeySet { Default, Older };

inline constexpr int kLensEncoderKeyCount = 12;
// Full key names ("com.kova.camera" + suffix) in slot order: focus, zoom and
// iris of the lens data system, each lower then upper limit, then the same
// six of the lens motors.
const std::array<std::string, kLensEncoderKeyCount>& lensEncoderKeyNames(LensEncoderKeySet set);

}  // namespace KovaRawMeta
