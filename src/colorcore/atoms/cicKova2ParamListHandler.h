#pragma once

#include "colorcore/atoms/cicKova2MetaDataHandler.h"

namespace CameraImageCore {

// The 44-byte big-endian atoms of ten look parameters: version (1) and
// revision (0) as u16, then the ten values as f32 in the order of the list.
// Versions 0 and 1 are read.
class Kova2ParamListHandler : public Kova2MetaDataHandler {
 public:
  static constexpr unsigned kSize = 44;
  static constexpr int kCount = 10;

  void write(void* buffer) override;
  void read(const void* buffer, unsigned size) override;
  void reset() override;
  unsigned headerSize() const override { return kSize; }

 protected:
  // The ids stay the caller's (a static table).
  Kova2ParamListHandler(Kova2ImageCore& core, const int* ids);

 private:
  const int* ids_;
};

}  // namespace CameraImageCore
