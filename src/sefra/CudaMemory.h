#pragma once

#include <cstdint>

#include "sefra/CudaStorage.h"
#include "sefra/GpuProperty.h"
#include "sefra/StorageProperty.h"

class ErrorValue;

namespace sefra {

// A handle to CUDA device memory; copies share it. This build has no CUDA:
// allocation always fails and the storage stays empty.
class CudaMemory : public GpuProperty, public sefraStorageProperty<CudaStorage> {
 public:
  explicit CudaMemory(Gpu* gpu);
  CudaMemory(const CudaMemory&) = default;
  CudaMemory& operator=(const CudaMemory&) = default;
  ~CudaMemory() override;

  ErrorValue allocate(uint64_t widthInBytes, uint64_t rows);
  ErrorValue free();

  uint64_t getWidthInBytes() const { return getStorage()->mWidthInBytes; }
  uint64_t getRows() const { return getStorage()->mRows; }
  uint64_t getPitch() const { return getStorage()->mPitch; }
  uint64_t getDevicePointer() const { return getStorage()->mDevicePointer; }
};

}  // namespace sefra
