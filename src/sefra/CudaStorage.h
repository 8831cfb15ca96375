#pragma once

#include <cstdint>

#include "sefra/ManagedStorage.h"

class ErrorValue;

namespace sefra {

// What all handles of one block of CUDA device memory share. This build has
// no CUDA, so no device address is ever set and every field stays 0.
class CudaStorage : public sefraManagedStorage {
 public:
  CudaStorage() = default;
  // Frees; a failure is written to standard error.
  ~CudaStorage() override;

  ErrorValue free();

  int32_t mDevice = 0;
  uint64_t mWidthInBytes = 0;
  uint64_t mRows = 0;
  uint64_t mPitch = 0;
  uint64_t mDevicePointer = 0;
};

}  // namespace sefra
