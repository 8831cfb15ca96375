#include <cstring>
#include <memory>

#include "clips/mxfmeta/KovaMxfUtil.h"
#include "colorcore/atoms/cicRecordedLookImport.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "extractor/CameraMxfFrameLoop.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenedMxfClip.h"
#include "extractor/RecordedLook.h"
#include "metadata/KovaFileHeaderV3.h"

namespace {

// The extractor's reports take the import's notes and faults.
CameraImageCore::RecordedLookImport importFor(MetaDataExtractor& extractor) {
  return CameraImageCore::RecordedLookImport(
      [&extractor](int level, const std::string& text) { extractor.reportMessage(level, text); });
}

}  // namespace

void RecordedLook::readLookFromMxf(const std::string& path, CameraImageCore::Kova2ImageCore& core) {
  OpenedMxfClip clip(path, &extractor);
  KovaMxfUtil& camera = clip.util();
  CameraMxfFrameLoop frames(extractor, camera);
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  frames.run([&](uint32_t i) { camera.readFrameHeader(i, header.bytes); });

  uint8_t* data = nullptr;
  uint64_t dataSize = 0;
  camera.readLookData(0, header.bytes, &data, &dataSize);
  const std::unique_ptr<uint8_t[]> lookData(data);
  applyRecordedLook(header, lookData.get(), dataSize, core);
}

bool RecordedLook::applyRecordedLook(const KovaRawMeta::KovaFileHeaderV3& header, const uint8_t* data,
                                     uint64_t dataSize, CameraImageCore::Kova2ImageCore& core) {
  return importFor(extractor).apply(header.bytes, header.u32(KovaRawMeta::HeaderField::kLookLutOffset),
                                    header.u32(KovaRawMeta::HeaderField::kLookLutSize), data, dataSize, core);
}

bool RecordedLook::applyLookBlock(const uint8_t* data, uint64_t dataSize, uint32_t offset, uint32_t size,
                                  CameraImageCore::Kova2ImageCore& core) {
  return importFor(extractor).applyLookBlock(data, dataSize, offset, size, core);
}
