#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderSections.h"
#include "metadata/HeaderText.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/PerFrameMetadataUpdates.h"
#include "metadata/VideoLookParameters.h"

// The input is a dynamic record (268 bytes) then a header (4096 bytes), both
// zero-padded; its first byte picks the flags. The five updaters replace
// rows of the header's own groups and never add one; the first 84 bytes are
// also a video look parameter block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t input[DynamicMetadataRecord::kSize + KovaRawMeta::KovaFileHeaderV3::kSize] = {};
  std::memcpy(input, data, size < sizeof input ? size : sizeof input);
  DynamicMetadataRecord record;
  std::memcpy(record.bytes, input, sizeof record.bytes);
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memcpy(header.bytes, input + sizeof record.bytes, sizeof header.bytes);
  const bool model = input[4] & 1, hex = input[4] & 2;
  std::vector<MetaDataGroup> groups = KovaRawMeta::headerToGroups(header, hex);
  groups.emplace_back(KovaRawMeta::kTimeCodeTitle);
  groups.back().entries.emplace_back("Recording Flags", "", "", "", MetaDataEntry::Attributes{});
  size_t rows = 0;
  for (const MetaDataGroup& group : groups) rows += group.entries.size();
  const std::string sup(reinterpret_cast<const char*>(input + 5), 3);
  for (MetaDataGroup& group : groups) {
    KovaRawMeta::updateWhiteBalanceFactors(record, group, model, hex);
    KovaRawMeta::updateCameraDeviceEntries(
        record, group, KovaRawMeta::sectionOf<KovaRawMeta::CameraDeviceInformation>(header), model, hex);
    KovaRawMeta::updateLensEntries(record, group, KovaRawMeta::sectionOf<KovaRawMeta::LensDataInformation>(header),
                                   model, sup, hex);
    KovaRawMeta::updateCameraTiltRoll(record, group, KovaRawMeta::sectionOf<KovaRawMeta::VfxInformation>(header), model,
                                      hex);
    KovaRawMeta::updateTimecodeAndRecordingFlags(record, group, "00:00:00:00", hex);
  }
  for (const MetaDataGroup& group : groups) rows -= group.entries.size();
  if (rows != 0) __builtin_trap();
  std::vector<MetaDataEntry> look;
  KovaRawMeta::videoLookParametersToEntries(input, look, hex);
  if (look.size() != 19) __builtin_trap();
  return 0;
}
