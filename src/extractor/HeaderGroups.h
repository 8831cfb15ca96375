#pragma once

#include <cstdio>
#include <vector>

class KovaRawHeader;
class MetaDataGroup;
class MetaDataInterface;

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// A raw frame's header as report groups, with hex values by the owner's
// setting; the look target colour space it finds becomes the owner's
// colour-space name.
class HeaderGroups {
 public:
  explicit HeaderGroups(MetaDataInterface& owner) : owner(owner) {}

  // "Time Code" (a copy of "Master TC") first, then the eleven header
  // sections. "Image Content Information" ends with "Image Data CRC" and,
  // for cameras with look files whose header places a look block readable
  // in the frame file, gets the look's file name, video parameters and
  // target colour space.
  void frameHeaderToGroups(const KovaRawHeader& holder, std::vector<MetaDataGroup>& groups, std::FILE* stream);

 private:
  void insertLookEntries(const KovaRawMeta::KovaFileHeaderV3& header, std::FILE* stream, MetaDataGroup& content);

  MetaDataInterface& owner;
};
