#pragma once

#include <cstdint>

#include "sefra/GpuProperty.h"
#include "sefra/OpenCLStorage.h"
#include "sefra/StorageProperty.h"

class ErrorValue;

namespace sefra {

// A handle to an OpenCL memory object; copies share it. This build has no
// OpenCL: allocation always fails.
class OpenCLMemory : public GpuProperty, public sefraStorageProperty<OpenCLStorage> {
 public:
  explicit OpenCLMemory(Gpu* gpu);
  OpenCLMemory(const OpenCLMemory&) = default;
  OpenCLMemory& operator=(const OpenCLMemory&) = default;
  ~OpenCLMemory() override;

  virtual ErrorValue allocate(uint64_t width, uint64_t height);
  virtual ErrorValue free();

  uint64_t getSize() const { return getStorage()->mSize; }
};

}  // namespace sefra
