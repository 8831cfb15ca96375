#include <cstddef>
#include <cstdint>

#include "MemoryFile.h"
#include "base/ErrorValue.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/RawHeaderReaders.h"

// The input is a raw frame: its header's version decides between the older
// 512-byte conversion and the look LUT at the header's offset. A LUT read
// must hold exactly 6144 bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file(data, size);
  if (file.get() == nullptr) return 0;
  KovaRawHeader holder;
  const ErrorValue result = readMetadataFromFile(holder, file.get());
  if (holder.lutData() != nullptr && (result.isError || holder.lutSize() != 6144)) __builtin_trap();
  return 0;
}
