#pragma once

#include <string>
#include <vector>

class MetaDataEntry;
class MetaDataGroup;

namespace KovaRawMeta {

struct FramelineInformation;

// 52 rows: version, the two frame-line file names and six frame lines.
void framelineInformationToEntries(const FramelineInformation& section, std::vector<MetaDataEntry>& entries, bool hex);
// The eight rows of one 48-byte frame line, without attributes.
void frameLineToEntries(const std::string& baseName, const uint8_t* rectangle, std::vector<MetaDataEntry>& entries);
void addFrameLineHexAttributes(const std::string& baseName, const uint8_t* rectangle, MetaDataGroup& group);

}  // namespace KovaRawMeta
