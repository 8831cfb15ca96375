#pragma once

#include <string>

class MetaDataGroup;
struct DynamicMetadataRecord;

// Refresh a QuickTime frame's copies of the first frame's groups from the
// frame's dynamic record and header copy. Rows are replaced by name, never
// appended; a name the group lacks is dropped.
namespace KovaRawMeta {

struct CameraDeviceInformation;
struct LensDataInformation;
struct VfxInformation;

void updateWhiteBalanceFactors(const DynamicMetadataRecord& record, MetaDataGroup& group, bool cameraModelFlag,
                               bool hex);
void updateCameraDeviceEntries(const DynamicMetadataRecord& record, MetaDataGroup& group,
                               const CameraDeviceInformation& section, bool cameraModelFlag, bool hex);
void updateLensEntries(const DynamicMetadataRecord& record, MetaDataGroup& group, const LensDataInformation& section,
                       bool cameraModelFlag, const std::string& supVersion, bool hex);
void updateCameraTiltRoll(const DynamicMetadataRecord& record, MetaDataGroup& group, const VfxInformation& section,
                          bool cameraModelFlag, bool hex);
void updateTimecodeAndRecordingFlags(const DynamicMetadataRecord& record, MetaDataGroup& group,
                                     const std::string& timecode, bool hex);

}  // namespace KovaRawMeta
