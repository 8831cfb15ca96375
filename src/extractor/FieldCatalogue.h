#pragma once

#include <set>
#include <string>
#include <vector>

class MetaDataGroup;

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// Every field of the camera header the extractor knows, one group per
// section with "VESTA_SUPPORT" and "KORIN_SUPPORT" tags ("YES"/"NO") on the
// groups and most entries.
class FieldCatalogue {
 public:
  // The extended form has twelve groups with the technical and validity
  // fields; the reduced one nine. The header only decides the
  // version-dependent fields; the first form uses one with nothing set.
  static std::vector<MetaDataGroup> buildCatalogue(bool extendedMetadata);
  static std::vector<MetaDataGroup> buildCatalogue(bool extendedMetadata, const KovaRawMeta::KovaFileHeaderV3& header);
  // The extended catalogue without the named entries.
  static void buildFilteredCatalogue(std::vector<MetaDataGroup>& groups, const std::set<std::string>& names);
};
