/*
 * Treats a zero device address as already freed, which succeeds, while freeing a nonzero one
 * clears the fields and returns an error.
 */
#include "sefra/CudaStorage.h"

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"

namespace sefra {

CudaStorage::~CudaStorage() {
  const ErrorValue result = free();
  if (result.isError) logError("%s", result.message.c_str());
}

ErrorValue CudaStorage::free() {
  if (mDevicePointer == 0) return ErrorValue();
  // Cleared before the error is returned, so a second free, such as the destructor's, finds
  // address 0 and succeeds.
  mDevice = 0;
  mWidthInBytes = 0;
  mRows = 0;
  mPitch = 0;
  mDevicePointer = 0;
  return ErrorValue("Compiled without CUDA: %s:%d", "../../src/memory/CudaMemory", 127);
}

}  // namespace sefra
