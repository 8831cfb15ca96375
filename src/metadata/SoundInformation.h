#pragma once

#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct SoundInformation;

// 13 rows: the "Sound TC" record, sound and roll names, audio data place.
void soundInformationToEntries(const SoundInformation& section, std::vector<MetaDataEntry>& entries, bool hex);

}  // namespace KovaRawMeta
