#pragma once
// A clip's camera metadata read out of an MXF file by byte-pattern search,
// without parsing its structure: the static XML block of clip-wide keys, the
// dynamic metadata layout version they select, and an estimate of the frame
// count, and per frame a camera header and metadata groups from the static
// keys and the frame's dynamic metadata block. The file is opened once, for
// every operation; one that cannot be opened gives nothing.
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "metadata/HeaderConstants.h"

class MetaDataGroup;
class MetaDataInterface;
struct DynamicMetadataRecord;
namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

class MxfUtil {
 public:
  MxfUtil(const std::string& path, MetaDataInterface* owner);
  virtual ~MxfUtil();

  // The static XML text, or an empty text when the clip has none.
  std::string findStaticMetadata();
  // Adds the XML's keys to the static key map, applies the version rule and
  // returns the number of keys in the map.
  uint32_t readStaticKeys(const std::string& xml);
  // "SUP" or "SUP62" selects a set of lens-limit key names.
  void setLensKeyNames(const std::string& set);
  uint32_t estimateFrameCount();
  // Scans the whole file for the frames' dynamic metadata blocks and appends
  // per frame, in file order, its groups (filtered by the owner's "Primary"
  // and "Custom" output sets) and its camera header. With readStatic the
  // static keys are read first. A boost thread interruption ends the scan
  // with what was found so far.
  void readDynamicMetadata(std::vector<std::vector<MetaDataGroup>>& frameGroups,
                           std::vector<KovaRawMeta::KovaFileHeaderV3>& headers, int32_t unused, bool readStatic);
  // One frame's header and groups from the static keys and its record (the
  // 256-byte block in bytes 12 to 267, its words in host order).
  bool buildCameraHeader(const DynamicMetadataRecord& record, std::vector<MetaDataGroup>& groups,
                         KovaRawMeta::KovaFileHeaderV3& header) const;
  void setUseDynamicMetadata(bool on) { useDynamicMetadata = on; }
  void setExtendedMetadata(bool on) { extendedMetadata = on; }

  const std::map<std::string, std::string>& staticKeys() const { return keys; }
  int32_t metadataVersion() const { return version; }
  const std::array<std::string, KovaRawMeta::kLensEncoderKeyCount>& lensKeyNames() const { return lensKeys; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void applyVersionRule(std::string& messages);

  std::unique_ptr<std::FILE, FileCloser> file;
  std::map<std::string, std::string> keys;
  int32_t version = 2;
  std::string path;
  MetaDataInterface* owner;
  std::array<std::string, KovaRawMeta::kLensEncoderKeyCount> lensKeys;
  bool useDynamicMetadata = false;
  bool extendedMetadata = false;
};
