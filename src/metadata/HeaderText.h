#pragma once

#include <string>
#include <vector>

class MetaDataGroup;

namespace KovaRawMeta {

struct KovaFileHeaderV3;

// The eleven groups of a header in display order (clip first, root last).
std::vector<MetaDataGroup> headerToGroups(const KovaFileHeaderV3& header, bool hex);

// Every section of the header as titled row blocks, root block last.
std::string headerToText(const KovaFileHeaderV3& header, bool hex);

}  // namespace KovaRawMeta
