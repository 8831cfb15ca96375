/*
 * Gives a handle constructed from a Gpu its own new storage, refuses allocation with an error and
 * passes free on to the storage.
 */
#include "sefra/OpenCLMemory.h"

#include "base/ErrorValue.h"

namespace sefra {

OpenCLMemory::OpenCLMemory(Gpu* gpu) : GpuProperty(gpu), sefraStorageProperty<OpenCLStorage>(new OpenCLStorage()) {}

OpenCLMemory::~OpenCLMemory() = default;

ErrorValue OpenCLMemory::allocate(uint64_t, uint64_t) { return ErrorValue("Compiled without OpenCL"); }

ErrorValue OpenCLMemory::free() { return getStorage()->free(); }

}  // namespace sefra
