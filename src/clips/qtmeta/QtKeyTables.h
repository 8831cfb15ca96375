#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "clips/qtmeta/QtHeaderSource.h"

class MetaDataEntry;
class MetaDataGroup;
struct DynamicMetadataRecord;

// Refine the groups the header converters made for a QuickTime clip's first
// frame: full texts of keys the header cannot hold, decoded key blocks,
// entries that have no header field and, with extended metadata, the
// "QTKEY" attribute naming each entry's static key. A table only changes,
// inserts before and attaches to entries the converter made; appended
// entries are the exception the tables name.
class QtKeyTables {
 public:
  explicit QtKeyTables(const QtHeaderSource& source);

  void addClipKeys(MetaDataGroup& group) const;
  void addCameraDeviceKeys(MetaDataGroup& group) const;
  void addImageDataKeys(MetaDataGroup& group) const;
  void addImageContentKeys(MetaDataGroup& group);
  void addWhiteBalanceFactors(const DynamicMetadataRecord& record, MetaDataGroup& group) const;
  void addLensKeys(const DynamicMetadataRecord& record, uint32_t distanceUnit, MetaDataGroup& group) const;
  void addVfxKeys(MetaDataGroup& group) const;
  void addTiltRoll(const DynamicMetadataRecord& record, MetaDataGroup& group) const;
  void addSoundKeys(MetaDataGroup& group) const;
  void addCameraKeys(MetaDataGroup& group) const;
  void addFrameLineKeys(MetaDataGroup& group) const;
  void addNoiseReductionKeys(MetaDataGroup& group) const;
  // "Generated TC" (the frame's timecode, "--" when the clip has none for
  // it) and "Recording Flags"; frameNumber counts from 1.
  void addTimecodeEntries(const DynamicMetadataRecord& record, uint32_t frameNumber, MetaDataGroup& group) const;

  static void appendEntry(const MetaDataEntry& entry, MetaDataGroup& group);

  // The parts MXF clips share with QuickTime clips: the "QTKEY" rows of the
  // clip, camera device and lens groups, and the camera device entries
  // whose key texts need no more than a reshape.
  void attachClipKeys(MetaDataGroup& group) const;
  void setCameraDeviceTexts(MetaDataGroup& group) const;
  void attachCameraDeviceKeys(MetaDataGroup& group) const;
  void attachLensKeys(MetaDataGroup& group) const;
  // Runs set steps: each present key's text, shaped by the step, replaces
  // the entry.
  void setFromKey(MetaDataGroup& group, const char* entry, const char* key,
                  std::string (*shape)(const std::string&)) const;

  // The key the look's target colour space was last read from, "--" when
  // the clip has no look LUT.
  const std::string& getLookLutKey() const { return lookLutKey; }

 private:
  struct Attachment {
    const char* entry;
    const char* key;
  };
  // Attach steps, in order; nothing without extended metadata.
  void attach(MetaDataGroup& group, std::initializer_list<Attachment> steps) const;
  void attach(MetaDataGroup& group, const std::string& entry, const std::string& key) const;
  void addExposureAndScan(MetaDataGroup& group) const;
  void addLookKeys(MetaDataGroup& group);
  void addVideoParameters(MetaDataGroup& group, const std::string*& videoKey, bool& sized) const;
  void addAscCdl(MetaDataGroup& group) const;
  void addAudioConfiguration(MetaDataGroup& group) const;

  const QtHeaderSource& source;
  std::string lookLutKey;
};
