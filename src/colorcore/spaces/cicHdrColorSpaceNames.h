#pragma once

namespace CameraImageCore {

// The registry's names of its two HDR target spaces (PQ and HLG), by which a
// colour space knows it is one of them.
inline constexpr const char* kRec2100PqName = "com.apple.proapps.colorspace.rec2100.d65.pq";
inline constexpr const char* kRec2100HlgName = "com.apple.proapps.colorspace.rec2100.d65.hlg";

}  // namespace CameraImageCore
