#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>

#include "base/ErrorValue.h"
#include "luts/CLUT.h"

// The first byte picks the reader (cube, Lustre mesh text or raw binary
// lattice) and the lattice element type; the rest is the file. Structural
// cube errors are thrown as ErrorValue, which is the reader's documented way
// of failing; anything else escaping, or a sanitizer report, is a fault.
namespace {

enum class Reader { Cube, Lustre, Binary };

template <typename T>
void readAll(const std::string& text, Reader reader, typename CLUT<T>::C maxValue) {
  CLUT<T> lut;
  try {
    if (reader == Reader::Lustre) {
      (void)lut.readLustreString(text, maxValue);
    } else if (reader == Reader::Binary) {
      (void)lut.readBinaryString(text, maxValue, 17);
    } else if constexpr (!std::is_same_v<T, RgbTriple<double>>) {
      lut.resize(33);
      std::istringstream in(text);
      (void)lut.read_cube(in, maxValue);
    }
  } catch (const ErrorValue&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Reader reader = static_cast<Reader>((selector & 3) % 3);
  switch ((selector >> 2) % 4) {
    case 0:
      readAll<RgbTriple<unsigned short>>(text, reader, 65535);
      break;
    case 1:
      readAll<RgbTriple<int>>(text, reader, 4095);
      break;
    case 2:
      readAll<RgbTriple<double>>(text, reader, 1.0);
      break;
    default:
      readAll<RgbTriple<unsigned short>>(text, reader, 0);
      break;
  }
  return 0;
}
