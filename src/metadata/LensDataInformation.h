#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct CameraDeviceInformation;
struct LensDataInformation;

// 36 rows: lens model, focus, focal length, iris, encoder readings and limits,
// lag values, ND and other filters. The camera device section only reaches
// the ND filter text.
void lensDataInformationToEntries(const LensDataInformation& lens, std::vector<MetaDataEntry>& entries,
                                  const CameraDeviceInformation& cameraDevice, bool hex);

// Thousandths of a stop as the full stop and tenths ("2.8 + 6/10").
std::string irisToText(const uint32_t& iris);
std::string focusDistanceToText(const uint32_t& distance, const uint32_t& focalLength);
std::string ndFilterToText(const uint16_t& type, const CameraDeviceInformation* cameraDevice);
// pair: the ND filter type word followed by the density word.
std::string ndDensityToText(const uint16_t* pair);
std::string filterFlagToText(const uint32_t& word);
std::string distanceUnitToText(const uint32_t& word);
std::string focusUnitToText(const uint32_t& word);

}  // namespace KovaRawMeta
