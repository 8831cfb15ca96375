#pragma once

#include <cstdint>

#include "sefra/GpuProperty.h"
#include "sefra/PointGridStorage.h"
#include "sefra/StorageProperty.h"

class ErrorValue;

namespace sefra {

// One GL point on every step-th texel of a rectangle texture, with the texture
// coordinate equal to the position; compiled into a display list once and
// replayed while the size stays the same.
class PointGrid : public GpuProperty, public sefraStorageProperty<PointGridStorage> {
 public:
  explicit PointGrid(Gpu* gpu);

  // Draws with the current GL state; the step must be 1 or more.
  ErrorValue render(int32_t width, int32_t height, int32_t step);
};

}  // namespace sefra
