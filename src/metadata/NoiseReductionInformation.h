#pragma once

#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct NoiseReductionInformation;

// 5 rows: version, mode, strength and how strongly noise reduction was applied.
void noiseReductionInformationToEntries(const NoiseReductionInformation& section, std::vector<MetaDataEntry>& entries,
                                        bool hex);

}  // namespace KovaRawMeta
