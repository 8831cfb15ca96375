#pragma once

#include <cstdint>

#include "sefra/ManagedStorage.h"

// The cube's own shared state beside its texture: lattice size, values per
// entry, and the largest lattice index and lattice size of the last upload.
class sefra3DLUTStorage : public sefraManagedStorage {
 public:
  int32_t mSize = 4;
  int32_t mChannels = 3;
  double mLargestIndex = 0.0;
  double mLatticeSize = 0.0;
};
