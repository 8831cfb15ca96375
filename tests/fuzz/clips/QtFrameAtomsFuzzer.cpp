// The per-frame atom loaders walking a stream of the input.
#include "clips/qtmeta/QtFrameAtoms.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // fmemopen takes a writable buffer, and the input is const.
  std::vector<uint8_t> copy(data, data + size);
  FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
  if (stream == nullptr) return 0;
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  unsigned char start[24];
  // 67 words of four bytes hold one 268-byte record.
  uint32_t record[67];
  // Both loaders share the stream position, so a failure ends the walk; 64 pairs bound it.
  for (int i = 0; i < 64; ++i) {
    if (loadIcpfAtomHeader(stream, start) != 0) break;
    if (loadAdmdAtom(stream, record) != 0) break;
  }
  std::fclose(stream);
  return 0;
}
