#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ErrorValue.h"

namespace CameraImageCore {
class NoCamImageCore;
}

namespace KovaRawMeta {
class RawConverterSettings;
struct KovaFileHeaderV3;
}  // namespace KovaRawMeta

namespace Tobel {

// Rebuilds the look of a raw frame, from its camera header and converter
// settings, as the 33-point user 3D LUT of a camera-independent colour core,
// converted to the output colour space when the look is, and hands back the
// core's raw look atom "com.kova.kovaraw.lut3d".
class RawLookAtomBuilder {
 public:
  RawLookAtomBuilder(const KovaRawMeta::KovaFileHeaderV3& header, const KovaRawMeta::RawConverterSettings& settings);
  ~RawLookAtomBuilder();

  // Empty atom when the settings carry no version-5 look for a display target.
  ErrorValue build(std::vector<uint8_t>& atom);

 private:
  ErrorValue setLogParameters();
  ErrorValue setLookByType();
  ErrorValue set3dLutLook();
  ErrorValue setParameterLook();
  ErrorValue setLookNote();
  ErrorValue convertLook();
  ErrorValue readAtom(std::vector<uint8_t>& atom);
  bool converts() const;

  const KovaRawMeta::KovaFileHeaderV3& header;
  const KovaRawMeta::RawConverterSettings& settings;
  // The core borrows its user 3D LUT: the tables this builder makes live
  // here, and outlive the core.
  std::vector<uint16_t> userLut;
  std::unique_ptr<CameraImageCore::NoCamImageCore> core;
  int targetIndex;
  int lookIndex;
};

}  // namespace Tobel
