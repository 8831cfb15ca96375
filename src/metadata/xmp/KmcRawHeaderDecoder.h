#pragma once

#include <cstdint>

#include "metadata/xmp/KmcErrorValue.h"

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

namespace Kmc {

class KovaMetadataContainer;

// Fills the container from a raw camera header: enumerations become texts,
// fixed-point numbers SI floats, and the primaries follow colorSpace (0 Rec.
// 709, 3 ACES, 5 or 8 the camera's wide gamut, 9 from the white balance).
// Unset header fields set nothing. A fatal problem returns at once with the
// fields decoded so far; otherwise the last non-fatal problem is returned.
ErrorValue decodeRawHeader(KovaMetadataContainer& container, const KovaRawMeta::KovaFileHeaderV3& header,
                           int32_t colorSpace);

}  // namespace Kmc
