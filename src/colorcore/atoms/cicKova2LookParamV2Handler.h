#pragma once

#include "colorcore/atoms/cicKova2MetaDataHandler.h"

namespace CameraImageCore {

// The video parameter atom with target colour space
// ("com.kova.camera.look.video_param_with_target_colorspace" or
// "com.kova.camera.look.video_param_v2"), big-endian: u32 size, version (2),
// revision, the 19 video parameters as f32, the name length and the target's
// registry name, zero-padded to a whole word. Version 1 carries only the
// first ten values.
class Kova2LookParamV2Handler : public Kova2MetaDataHandler {
 public:
  // The values of version 2: the video record's first places, whatever the
  // record holds beyond them. The offsets follow from the count, so the
  // header always has room for the values written.
  static constexpr int kValueCount = 19;
  static constexpr unsigned kNameOffset = 8 + 4 * kValueCount + 2;
  static constexpr unsigned kHeaderSize = kNameOffset + 2;

  explicit Kova2LookParamV2Handler(Kova2ImageCore& core);

  void write(void* buffer) override;
  void read(const void* buffer, unsigned size) override;
  void reset() override;
  unsigned headerSize() const override { return kHeaderSize; }
  unsigned atomSize() override;
};

}  // namespace CameraImageCore
