#pragma once

#include <cstdint>

#include "sefra/ManagedStorage.h"

namespace sefra {

// The display list of a point grid and the size it was built for.
class PointGridStorage : public sefraManagedStorage {
 public:
  ~PointGridStorage() override;

  uint32_t mDisplayList = 0;
  bool mBuilt = false;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

}  // namespace sefra
