#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/ErrorValue.h"
#include "tobel/vec.h"

// The first byte picks the element type and the byte order, the second the
// vector's length (1 to 256); the rest is the raw file read by freadRAW.
// Short files and refused byte orders throw ErrorValue, the reader's way of
// failing; anything else, or a sanitizer report, is a fault.
namespace {

template <class T>
void readRaw(FILE* in, int byteOrder, uint8_t length) {
  Tobel::vec<T> v(length + 1);
  try {
    v.freadRAW(in, byteOrder);
  } catch (const ErrorValue&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data + 2), size - 2, "rb");
  if (in == nullptr) return 0;
  const int byteOrder = (data[0] >> 4) % 3;
  switch (data[0] % 8) {
    case 0:
      readRaw<unsigned char>(in, byteOrder, data[1]);
      break;
    case 1:
      readRaw<short>(in, byteOrder, data[1]);
      break;
    case 2:
      readRaw<unsigned short>(in, byteOrder, data[1]);
      break;
    case 3:
      readRaw<int>(in, byteOrder, data[1]);
      break;
    case 4:
      readRaw<unsigned int>(in, byteOrder, data[1]);
      break;
    case 5:
      readRaw<float>(in, byteOrder, data[1]);
      break;
    case 6:
      readRaw<double>(in, byteOrder, data[1]);
      break;
    default:
      readRaw<long long>(in, byteOrder, data[1]);
      break;
  }
  std::fclose(in);
  return 0;
}
