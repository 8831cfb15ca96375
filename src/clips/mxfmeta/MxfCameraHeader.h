#pragma once

#include <vector>

#include "clips/qtmeta/QtHeaderSource.h"

class MetaDataGroup;
struct DynamicMetadataRecord;
namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// One frame of an MXF clip as a 4096-byte camera header and the metadata
// groups the extractor shows for it, built from the clip's static keys and
// the frame's dynamic metadata record. The QuickTime reader's section
// fillers and key tables do the work both clip kinds share; what MXF clips
// fill otherwise is here. Every byte nothing fills stays 0xFF.
class MxfCameraHeader {
 public:
  // The source's key map, lens-limit key names, flags, version and owner
  // are read; it must outlive the builder.
  explicit MxfCameraHeader(const QtHeaderSource& source);

  // Appends "Time Code" and nine section groups ("Lens Information" too
  // with dynamic metadata), "Time Code" in front.
  void build(const DynamicMetadataRecord& record, std::vector<MetaDataGroup>& groups,
             KovaRawMeta::KovaFileHeaderV3& header) const;

  void fillImageContentSection(unsigned char* block) const;
  void fillLensSection(unsigned char* block) const;
  // A rectangle value that is not a whole 16-bit number ends that
  // rectangle's numeric fields, with a level-4 message.
  void fillFramelineSection(unsigned char* block) const;

 private:
  const QtHeaderSource& source;
};

// The camera family of a model text: its first blank-separated word,
// upper-cased; empty when the text begins with a blank.
std::string mxfCameraFamily(const std::string& model);
