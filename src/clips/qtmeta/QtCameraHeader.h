#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clips/qtmeta/QtHeaderSource.h"

class MetaDataGroup;
struct DynamicMetadataRecord;
namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// One frame of a camera QuickTime clip as a 4096-byte camera header (every
// byte nothing fills stays 0xFF) and as the metadata groups the panel shows:
// the header's section converters refined by the key tables. Static keys
// fill the sections the camera writes once per clip; the frame's dynamic
// record fills the per-frame fields.
class QtCameraHeader {
 public:
  explicit QtCameraHeader(const QtHeaderSource& source);

  // A frame-line rectangle value that is not a whole 16-bit number is
  // reported at level 4 and its field left unset.
  void buildCameraHeader(const DynamicMetadataRecord& record, KovaRawMeta::KovaFileHeaderV3& header) const;
  // Appends the eleven section groups and puts "Time Code" in front.
  void buildHeaderGroups(const DynamicMetadataRecord& record, const KovaRawMeta::KovaFileHeaderV3& header,
                         uint32_t frameNumber, std::vector<MetaDataGroup>& groups);
  // The look LUT key the image-content table read in the last group build.
  const std::string& getLookLutKey() const { return lookLutKey; }

  // Section fillers: each writes only its own fields into a block of the
  // section's size.
  void fillClipSection(unsigned char* block) const;
  void fillCameraDeviceSection(unsigned char* block) const;
  void fillImageContentSection(unsigned char* block) const;
  void fillLensSection(unsigned char* block) const;
  void fillSoundSection(unsigned char* block) const;
  void fillCameraSection(unsigned char* block) const;
  void fillFramelineSection(unsigned char* block) const;
  void fillNoiseReductionSection(unsigned char* block) const;

  // The per-frame fields, also applied to the later frames of a clip.
  void applyFrameToCameraDevice(const DynamicMetadataRecord& record, unsigned char* block, bool drop) const;
  void applyFrameToLens(const DynamicMetadataRecord& record, unsigned char* block) const;
  void applyFrameToImageContent(const DynamicMetadataRecord& record, unsigned char* block) const;
  static void applyFrameToVfx(const DynamicMetadataRecord& record, unsigned char* block);

 private:
  void reportVestaExcerpt(const DynamicMetadataRecord& record) const;
  // Lens layout of dynamic-metadata versions 2 and 3, and of version 3.
  bool lensLayout23(const DynamicMetadataRecord& record) const;
  bool lensLayout3(const DynamicMetadataRecord& record) const;

  const QtHeaderSource& source;
  std::string lookLutKey;
};
