#pragma once

#include <cstdint>

#include "sefra/ManagedStorage.h"

class ErrorValue;

namespace sefra {

// What all handles of one OpenCL memory object share; empty in this build,
// which has no OpenCL.
class OpenCLStorage : public sefraManagedStorage {
 public:
  OpenCLStorage() = default;
  // Frees; a failure is written to standard error.
  ~OpenCLStorage() override;

  ErrorValue free();

  int32_t mContext = 0;
  int32_t mFlags = 0;
  uint64_t mSize = 0;
  uint64_t mMemory = 0;
};

}  // namespace sefra
