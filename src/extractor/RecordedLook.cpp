/*
 * Carries a recorded look from a camera MXF clip into a colour core. The clip path entry point
 * reads the frame headers first, then the look data, and passes both to the header step, which
 * takes the look's offset and size from the header. The header and block entry points each build a
 * short-lived import that reports through the owner.
 */
#include <cstring>
#include <memory>

#include "clips/mxfmeta/KovaMxfUtil.h"
#include "colorcore/atoms/cicRecordedLookImport.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "extractor/CameraMxfFrameLoop.h"
#include "extractor/OpenedMxfClip.h"
#include "extractor/RecordedLook.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataInterface.h"

namespace {

// The owner's reports take the import's notes and faults.
CameraImageCore::RecordedLookImport importFor(MetaDataInterface& owner) {
  // The callback keeps a reference to the owner, so the import must not outlive it; the callers
  // here use it as a temporary within one statement.
  return CameraImageCore::RecordedLookImport(
      [&owner](int level, const std::string& text) { owner.reportMessage(level, text); });
}

}  // namespace

void RecordedLook::readLookFromMxf(const std::string& path, CameraImageCore::Kova2ImageCore& core) {
  OpenedMxfClip clip(path, &parts.owner);
  KovaMxfUtil& camera = clip.util();
  CameraMxfFrameLoop frames(parts, camera);
  KovaRawMeta::KovaFileHeaderV3 header;
  // Bytes that no frame read fills stay 0xFF rather than indeterminate.
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  frames.run([&](uint32_t i) { camera.readFrameHeader(i, header.bytes); });

  uint8_t* data = nullptr;
  uint64_t dataSize = 0;
  camera.readLookData(0, header.bytes, &data, &dataSize);
  // Takes over the array readLookData returned, so it is freed with delete[] even if the import
  // throws.
  const std::unique_ptr<uint8_t[]> lookData(data);
  applyRecordedLook(header, lookData.get(), dataSize, core);
}

bool RecordedLook::applyRecordedLook(const KovaRawMeta::KovaFileHeaderV3& header, const uint8_t* data,
                                     uint64_t dataSize, CameraImageCore::Kova2ImageCore& core) {
  return importFor(parts.owner)
      .apply(header.bytes, header.u32(KovaRawMeta::HeaderField::kLookLutOffset),
             header.u32(KovaRawMeta::HeaderField::kLookLutSize), data, dataSize, core);
}

bool RecordedLook::applyLookBlock(const uint8_t* data, uint64_t dataSize, uint32_t offset, uint32_t size,
                                  CameraImageCore::Kova2ImageCore& core) {
  return importFor(parts.owner).applyLookBlock(data, dataSize, offset, size, core);
}
