#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct VfxInformation;

// 11 rows (12 with a stereo partner): GPS, camera position and angles,
// master/slave role and 3D eye.
void vfxInformationToEntries(const VfxInformation& section, std::vector<MetaDataEntry>& entries, bool hex);

// coordinate: hemisphere word then magnitude in 1e-7 degree.
std::string gpsLatitudeToText(const uint8_t* coordinate);
std::string gpsLongitudeToText(const uint8_t* coordinate);
std::string distanceToText(const uint32_t& word, bool withUnit);
// Low 16 bits signed, tenths of a degree.
std::string angleToText(const uint32_t& word, bool withUnit);
std::string masterSlaveToText(const uint32_t& word);
std::string eyeInfoToText(const uint32_t& word);
std::string degreesToDmsText(double degrees);

}  // namespace KovaRawMeta
