#pragma once

#include <cstdint>

namespace Kova::Trelo {

// One 72-byte DPX image element descriptor, in host byte order.
struct DpxImageElement {
  uint32_t dataSign;
  uint32_t refLowData;
  float refLowQuantity;
  uint32_t refHighData;
  float refHighQuantity;
  uint8_t descriptor;
  uint8_t transfer;
  uint8_t colorimetric;
  uint8_t bitSize;
  uint16_t packing;
  uint16_t encoding;
  uint32_t dataOffset;
  uint32_t eolPadding;
  uint32_t eoiPadding;
  char description[32];
};

static_assert(sizeof(DpxImageElement) == 72);

}  // namespace Kova::Trelo
