#pragma once

#include <cstdint>
#include <string>

#include "extractor/ExtractorParts.h"

namespace CameraImageCore {
class Kova2ImageCore;
}

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// The look a camera recorded with a camera MXF clip's frames, handed to a
// colour core through its recorded-look import; reports go to the owner,
// the frames are walked over the owner's range with the signals' progress.
class RecordedLook {
 public:
  explicit RecordedLook(const ExtractorParts& parts) : parts(parts) {}

  // The look of a clip path: every frame header of the range is read first
  // (progress per frame, then framesRead), then frame 0's look block goes to
  // the core under "com.kova.kovaraw.lut3d" and the header's ten CDL values
  // become its parameters.
  void readLookFromMxf(const std::string& path, CameraImageCore::Kova2ImageCore& core);
  // What readLookFromMxf does with frame 0's header and look data (see
  // RecordedLookImport::apply). True when the core took a block.
  bool applyRecordedLook(const KovaRawMeta::KovaFileHeaderV3& header, const uint8_t* data, uint64_t dataSize,
                         CameraImageCore::Kova2ImageCore& core);
  // The look-block step of readLookFromMxf (see
  // RecordedLookImport::applyLookBlock).
  bool applyLookBlock(const uint8_t* data, uint64_t dataSize, uint32_t offset, uint32_t size,
                      CameraImageCore::Kova2ImageCore& core);

 private:
  ExtractorParts parts;
};
