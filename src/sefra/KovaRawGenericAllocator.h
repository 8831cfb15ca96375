#pragma once

#include <cstddef>

#include "sefra/KovaRawErrorValue.h"

namespace KovaRaw {

// Memory types of the raw generic image and its allocators.
constexpr int HOST_MEM = 0;
constexpr int CUDA_MEM = 1;
constexpr int OPENCL_MEM = 2;
constexpr int TEXTURE_MEM = 3;

// Owner of the memory behind raw generic images. allocate hands out one
// block of lineBytes x lines and its pitch; deallocate takes the address of
// the data pointer and clears it.
class KovaRawGenericAllocator {
 public:
  virtual ~KovaRawGenericAllocator();
  virtual int getMemType() const;
  virtual ErrorValue deallocate(ErrorValue& error, void** data, size_t byteSize) = 0;
  virtual ErrorValue allocate(ErrorValue& error, void** data, size_t* pitch, size_t lineBytes, size_t lines) = 0;

 protected:
  // The size check every allocator makes first.
  static bool checkSize(ErrorValue& error, size_t lineBytes, size_t lines);
  // The text of a device step in a build without CUDA, for the named source.
  static ErrorValue withoutCuda(const char* what, const char* source, int line);
};

}  // namespace KovaRaw
