#pragma once

#include "colorcore/atoms/cicKova2MetaDataHandler.h"

namespace CameraImageCore {

// The look information atom ("com.kova.camera.look.information"),
// big-endian: u32 size, version (1 for a Rec. 709 target, else 2), revision,
// the LUT file name (length and a 64-byte field) and the look note (length,
// then the note zero-padded to a whole word).
class Kova2LookFileInfoHandler : public Kova2MetaDataHandler {
 public:
  static constexpr unsigned kHeaderSize = 76;
  static constexpr unsigned kNameField = 64;
  static constexpr unsigned kMaxNote = 1024;

  explicit Kova2LookFileInfoHandler(Kova2ImageCore& core);

  void write(void* buffer) override;
  void read(const void* buffer, unsigned size) override;
  void reset() override;
  unsigned headerSize() const override { return kHeaderSize; }
  unsigned atomSize() override;
};

}  // namespace CameraImageCore
