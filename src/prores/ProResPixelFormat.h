#pragma once

// Per-format constants of the destination pixel formats.

#include <cstdint>

#include "prores/ProResPixelBuffer.h"

namespace ProResFormat {
constexpr uint32_t k2vuy = proResFourCC("2vuy");
constexpr uint32_t kYuvs = proResFourCC("yuvs");
constexpr uint32_t kV210 = proResFourCC("v210");
constexpr uint32_t kW216 = proResFourCC("w216");
constexpr uint32_t kV216 = proResFourCC("v216");
constexpr uint32_t kR408 = proResFourCC("r408");
constexpr uint32_t kV408 = proResFourCC("v408");
constexpr uint32_t kY408 = proResFourCC("y408");
constexpr uint32_t kY416 = proResFourCC("y416");
constexpr uint32_t kB64a = proResFourCC("b64a");
constexpr uint32_t kBgra = proResFourCC("BGRA");
constexpr uint32_t kArgb = 32;  // the format written '32'
constexpr uint32_t kR10k = proResFourCC("R10k");
constexpr uint32_t kL302 = proResFourCC("l302");
constexpr uint32_t kN302 = proResFourCC("n302");
constexpr uint32_t kR210 = proResFourCC("r210");
constexpr uint32_t kR4fl = proResFourCC("r4fl");
constexpr uint32_t kRgb48 = kProResRgb48;
constexpr uint32_t kRgba64 = kProResRgba64;
}  // namespace ProResFormat

// 0 for a format the decoder refuses.
int32_t proResBytesPerPixel(uint32_t pixelFormat);
// 3 for 'v210' (8 bytes a pixel over 3), 1 otherwise.
int32_t proResRowBytesDivisor(uint32_t pixelFormat);
// Precision of the decoded samples for a store format: 8, 10, 13, or 0.
int32_t proResStoreDepth(uint32_t storeFormat);
