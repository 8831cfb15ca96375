#pragma once

#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

struct KovaFileHeaderV3;

// Appends "Magic Number", "Byte Order", "Header Size" and "Version Number"
// from the header's root block; with hex each row also gets the word's stored
// bytes as its "Hex" attribute.
void rootInformationToEntries(const KovaFileHeaderV3& header, std::vector<MetaDataEntry>& entries, bool hex);

}  // namespace KovaRawMeta
