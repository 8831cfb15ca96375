#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct CameraInformation;

// 16 rows: temperatures and voltages in tenths, pixel masking and defect
// correction data.
void cameraInformationToEntries(const CameraInformation& section, std::vector<MetaDataEntry>& entries, bool hex);

// Signed tenths in the stream's default form ("45.3", "-1"); "--" when unset.
std::string tenthsToText(uint32_t word);

}  // namespace KovaRawMeta
