#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct ImageContentInformation;

// 43 rows: white balance, exposure, levels, target colour space, look, CDL and
// colorimetry. A row whose field differs from the reference section's gets the
// reference's text as override (callers pass the same header's section).
void imageContentInformationToEntries(const ImageContentInformation& section, ImageContentInformation reference,
                                      std::vector<MetaDataEntry>& entries, bool hex);

std::string targetColorSpaceToText(const uint32_t& word);
std::string imageOrientationToText(const uint32_t& word);
std::string wbAppliedInCameraToText(const uint32_t& word);
std::string highlightDesaturationToText(const uint32_t& word);
std::string lookLutModeToText(const uint32_t& word);
std::string cdlModeToText(const uint32_t& word);
std::string lookLiveGradingToText(const uint32_t& word);
std::string colorOrderToText(const uint32_t& word);
std::string colorimetricDataSetToText(const uint32_t& word);

bool isRec709TargetColorSpace(const uint32_t& word);
bool isLogTargetColorSpace(const uint32_t& word);
// Each pair identical in bits or closer than tolerance.
bool isNear3(const float* a, const float* b, float tolerance);
// A clip's colour-space identifier as a target colour space text.
std::string colorSpaceFromProAppsName(const std::string& name);

}  // namespace KovaRawMeta
