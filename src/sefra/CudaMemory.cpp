/*
 * Gives each newly built handle its own empty CudaStorage, which later copies share; allocate
 * fails without touching it, and free is passed on to it.
 */
#include "sefra/CudaMemory.h"

#include "base/ErrorValue.h"

namespace sefra {

CudaMemory::CudaMemory(Gpu* gpu) : GpuProperty(gpu), sefraStorageProperty<CudaStorage>(new CudaStorage()) {}

CudaMemory::~CudaMemory() = default;

ErrorValue CudaMemory::allocate(uint64_t, uint64_t) {
  ErrorValue result("Compiled without CUDA support");
  return result.append("Error allocating CUDA device memory.");
}

ErrorValue CudaMemory::free() { return getStorage()->free(); }

}  // namespace sefra
