#pragma once

#include <cstdint>

#include "tobel/img.h"

namespace Kova::Trelo {

// A 16-bit planar image that records where its pixels came from.
class KLImage : public Tobel::img<unsigned short> {
 public:
  KLImage();
  ~KLImage() override;

  int32_t m_type = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_channels = 0;
  int32_t m_bitSize = 0;
  // The file's 16- and 32-bit numbers are in the other byte order.
  bool m_swapped = false;
};

}  // namespace Kova::Trelo
