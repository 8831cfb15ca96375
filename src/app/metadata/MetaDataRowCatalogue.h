#pragma once

#include <map>
#include <string>
#include <vector>

#include "metadata/MetaDataGroup.h"

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

namespace Clips {
struct ClipInfo;
}

namespace LMR {

// The group lists of the metadata panel's three tabs.
struct MetaDataTabLists {
  std::vector<MetaDataGroup> generalInformation;
  std::vector<MetaDataGroup> clipCameraImage;
  std::vector<MetaDataGroup> lookAndColor;
};

// What the metadata panel shows: the groups and rows, in order, built either
// from a clip's key/value metadata or from the groups of a raw camera
// header, with the value formats and the conditions under which rows show.
class MetaDataRowCatalogue {
 public:
  using ClipMetadata = std::map<std::string, std::string>;
  using GroupIndex = std::map<std::string, int>;

  static constexpr const char* kGeneralInformationTab = "General Information";
  static constexpr const char* kClipCameraImageTab = "Clip, Camera & Image";
  static constexpr const char* kLookAndColorTab = "Look & Color";
  // The group of the clip's look-block items, after the header's eight.
  static constexpr const char* kLutInformationGroup = "Lut Information";
  static constexpr int kLutInformationPosition = 8;

  // The eight groups of the header's sections, in their fixed order; each
  // name joins the index with its position when absent.
  static std::vector<MetaDataGroup> buildHeaderGroups(const KovaRawMeta::KovaFileHeaderV3& header,
                                                      GroupIndex& groupIndex);
  // What the reader knows of a clip without a camera header, as clip
  // metadata: the clip's own keys, picture size, rate, frame count, first
  // time code and encoding, each only where known. Empty when the clip names
  // neither its rate nor its time code: its picture alone is no metadata.
  static ClipMetadata readerFacts(const Clips::ClipInfo& info);
  static MetaDataTabLists fromClipMetadata(const ClipMetadata& clipMetadata,
                                           const KovaRawMeta::KovaFileHeaderV3& header);
  static MetaDataTabLists fromHeaderGroups(const std::vector<MetaDataGroup>& headerGroups,
                                           const GroupIndex& groupIndex,
                                           const KovaRawMeta::KovaFileHeaderV3& header);

  // Entries whose names begin with the prefix lose it.
  static void stripNamePrefix(MetaDataGroup& group, const std::string& prefix);
  static std::string orientationName(const std::string& value);
  // "YYYYMMDD" as "YYYY/MM/DD", "HH?MM?SS" as "HH:MM:SS"; other lengths as
  // they are.
  static std::string dateText(const std::string& value);
  static std::string timeText(const std::string& value);
  // The longest decimal prefix after leading white space; 0 without one.
  static double readNumber(const std::string& value);
  static long readInteger(const std::string& value);
};

}  // namespace LMR
