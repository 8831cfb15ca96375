/*
 * Builds a camera header section by section and renders a finished header into titled groups.
 * buildCameraHeader lets the static keys fill a block first, lays the frame's record over it and
 * copies the block to its place in the header. buildHeaderGroups reads those sections back: a
 * section's converter adds its entries, then the key tables work on the same group. One key-table
 * object serves a whole call, and the look key it ends up with is kept for getLookLutKey.
 */
#include "clips/qtmeta/QtCameraHeader.h"

#include <cstring>
#include <functional>

#include "clips/qtmeta/QtKeyTables.h"
#include "metadata/CameraDeviceInformation.h"
#include "metadata/CameraInformation.h"
#include "metadata/ClipInformation.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/FramelineInformation.h"
#include "metadata/HeaderSections.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/ImageDataInformation.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/NoiseReductionInformation.h"
#include "metadata/RootInformation.h"
#include "metadata/SoundInformation.h"
#include "metadata/VfxInformation.h"

namespace {

using namespace KovaRawMeta;

// Fills a section-sized block set to 0xFF and copies it into the header.
template <class Section>
void writeSection(KovaFileHeaderV3& header, const std::function<void(unsigned char*)>& fill) {
  unsigned char block[Section::kSize];
  std::memset(block, 0xFF, sizeof block);
  fill(block);
  // The copy replaces the whole section. A second call for the same section would put 0xFF over
  // what the first one wrote, so static and per-frame values have to go through one fill.
  std::memcpy(header.bytes + Section::kOffset, block, sizeof block);
}

template <class Section>
const Section& section(const KovaFileHeaderV3& header) {
  return sectionOf<Section>(header);
}

}  // namespace

// Keeps a reference to the source, not a copy, so the source must outlive this object.
QtCameraHeader::QtCameraHeader(const QtHeaderSource& source) : source(source) {}

void QtCameraHeader::buildCameraHeader(const DynamicMetadataRecord& record, KovaFileHeaderV3& header) const {
  // ImageDataInformation gets no block below; this fill is what its converter later reads.
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  writeSection<ClipInformation>(header, [&](unsigned char* block) { fillClipSection(block); });
  writeSection<CameraDeviceInformation>(header, [&](unsigned char* block) {
    fillCameraDeviceSection(block);
    // Must follow the static fill: it reads the project rate back from the block and may replace
    // the shutter value stored there.
    applyFrameToCameraDevice(record, block, source.dropFrame);
  });
  writeSection<ImageContentInformation>(header, [&](unsigned char* block) {
    fillImageContentSection(block);
    applyFrameToImageContent(record, block);
  });
  writeSection<LensDataInformation>(header, [&](unsigned char* block) {
    fillLensSection(block);
    applyFrameToLens(record, block);
  });
  writeSection<VfxInformation>(header, [&](unsigned char* block) { applyFrameToVfx(record, block); });
  writeSection<SoundInformation>(header, [&](unsigned char* block) { fillSoundSection(block); });
  writeSection<CameraInformation>(header, [&](unsigned char* block) { fillCameraSection(block); });
  writeSection<FramelineInformation>(header, [&](unsigned char* block) { fillFramelineSection(block); });
  writeSection<NoiseReductionInformation>(header, [&](unsigned char* block) { fillNoiseReductionSection(block); });
}

void QtCameraHeader::buildHeaderGroups(const DynamicMetadataRecord& record, const KovaFileHeaderV3& header,
                                       uint32_t frameNumber, std::vector<MetaDataGroup>& groups) {
  // Shared by the steps below, because the look key found during the image-content step is asked
  // for after the loop.
  QtKeyTables tables(source);
  const bool hex = source.verbose;
  const auto& cameraDevice = section<CameraDeviceInformation>(header);
  const auto& lens = section<LensDataInformation>(header);
  // The order of this table is the order of the groups in the panel. The steps hold references to
  // locals and arguments, so they must run before this method returns.
  const std::pair<const char*, std::function<void(MetaDataGroup&)>> steps[] = {
      {kClipInformationTitle,
       [&](MetaDataGroup& g) {
         clipInformationToEntries(section<ClipInformation>(header), g.entries, hex);
         tables.addClipKeys(g);
       }},
      {kCameraDeviceInformationTitle,
       [&](MetaDataGroup& g) {
         cameraDeviceInformationToEntries(cameraDevice, g.entries, hex);
         tables.addCameraDeviceKeys(g);
       }},
      {kImageDataInformationTitle,
       [&](MetaDataGroup& g) {
         imageDataInformationToEntries(section<ImageDataInformation>(header), g.entries, hex);
         tables.addImageDataKeys(g);
       }},
      {kImageContentInformationTitle,
       [&](MetaDataGroup& g) {
         const auto& content = section<ImageContentInformation>(header);
         imageContentInformationToEntries(content, content, g.entries, hex);
         tables.addImageContentKeys(g);
         // Takes its values from the frame's record, not from the header section converted above.
         tables.addWhiteBalanceFactors(record, g);
       }},
      {kLensDataInformationTitle,
       [&](MetaDataGroup& g) {
         lensDataInformationToEntries(lens, g.entries, cameraDevice, hex);
         // The word at byte 4 of the lens section is the unit fillLensSection stores: 1 for
         // metric, 0 for imperial, all bits set when no unit was recognised.
         tables.addLensKeys(record, header.u32(LensDataInformation::kOffset + 4), g);
       }},
      {kVfxInformationTitle,
       [&](MetaDataGroup& g) {
         vfxInformationToEntries(section<VfxInformation>(header), g.entries, hex);
         tables.addVfxKeys(g);
         tables.addTiltRoll(record, g);
       }},
      {kSoundInformationTitle,
       [&](MetaDataGroup& g) {
         soundInformationToEntries(section<SoundInformation>(header), g.entries, hex);
         tables.addSoundKeys(g);
       }},
      {kCameraInformationTitle,
       [&](MetaDataGroup& g) {
         cameraInformationToEntries(section<CameraInformation>(header), g.entries, hex);
         tables.addCameraKeys(g);
       }},
      {kFramelineInformationTitle,
       [&](MetaDataGroup& g) {
         framelineInformationToEntries(section<FramelineInformation>(header), g.entries, hex);
         tables.addFrameLineKeys(g);
       }},
      {kNoiseReductionInformationTitle,
       [&](MetaDataGroup& g) {
         noiseReductionInformationToEntries(section<NoiseReductionInformation>(header), g.entries, hex);
         tables.addNoiseReductionKeys(g);
       }},
      {kRootInformationTitle, [&](MetaDataGroup& g) { rootInformationToEntries(header, g.entries, hex); }},
  };
  for (const auto& [title, build] : steps) {
    MetaDataGroup group(title);
    build(group);
    groups.push_back(std::move(group));
  }
  // Read after the loop, since the image-content step has to run before the key is known.
  lookLutKey = tables.getLookLutKey();
  MetaDataGroup timeCode(kTimeCodeTitle);
  tables.addTimecodeEntries(record, frameNumber, timeCode);
  // Goes before everything in the vector, including groups the caller had already put there.
  groups.insert(groups.begin(), std::move(timeCode));
}
