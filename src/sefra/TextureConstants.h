#pragma once

#include <cstdint>

namespace sefra {

// The values Texture::create and the texture formats take, for callers that
// name a target, filter, wrap mode or format without the GL headers.
constexpr int32_t kTextureRectangle = 0x84F5;
constexpr int32_t kFilterNearest = 0x2600;
constexpr int32_t kFilterLinear = 0x2601;
constexpr int32_t kWrapClampToEdge = 0x812F;

// Internal formats: one 16-bit plane; three or four 16-bit planes, integer or
// half float.
constexpr int32_t kInternalR16 = 0x822A;
constexpr int32_t kInternalRgb16 = 0x8054;
constexpr int32_t kInternalRgba16 = 0x805B;
constexpr int32_t kInternalRgb16Float = 0x881B;
constexpr int32_t kInternalRgba16Float = 0x881A;

// External formats and element types.
constexpr uint32_t kFormatRgb = 0x1907;
constexpr uint32_t kFormatRgba = 0x1908;
constexpr uint32_t kTypeUnsignedByte = 0x1401;
constexpr uint32_t kTypeUnsignedShort = 0x1403;
constexpr uint32_t kTypeHalfFloat = 0x140B;

}  // namespace sefra
