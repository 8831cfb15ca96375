#include <Imath/half.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/matrix.h"

// The first byte picks the element type, the second the AOI (1 to 16 lines
// and columns inside a padded matrix); the rest is the text read by
// freadASCII with the type's default conversion. Bad text is reported in the
// returned ErrorValue; anything thrown, or a sanitizer report, is a fault.
namespace {

template <class T>
void readText(FILE* in, uint8_t shape) {
  const int32_t lines = (shape & 15) + 1;
  const int32_t columns = (shape >> 4) + 1;
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::matrix<T> m(lines + 2, columns + 3, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  m.setAOI(Tobel::AOI{1, lines, 2, columns});
  (void)m.freadASCII(in, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data + 2), size - 2, "r");
  if (in == nullptr) return 0;
  switch (data[0] % 11) {
    case 0:
      readText<unsigned char>(in, data[1]);
      break;
    case 1:
      readText<signed char>(in, data[1]);
      break;
    case 2:
      readText<short>(in, data[1]);
      break;
    case 3:
      readText<unsigned short>(in, data[1]);
      break;
    case 4:
      readText<int>(in, data[1]);
      break;
    case 5:
      readText<unsigned int>(in, data[1]);
      break;
    case 6:
      readText<float>(in, data[1]);
      break;
    case 7:
      readText<double>(in, data[1]);
      break;
    case 8:
      readText<Imath::half>(in, data[1]);
      break;
    case 9:
      readText<long long>(in, data[1]);
      break;
    default:
      readText<unsigned long long>(in, data[1]);
      break;
  }
  std::fclose(in);
  return 0;
}
