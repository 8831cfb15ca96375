#include <cstddef>
#include <cstdint>
#include <string>

#include "base/NaturalCompare.h"

// Splits the input at its first NUL into two names and compares them both
// ways: natural order must be antisymmetric and never read past a name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::string a = input.substr(0, cut);
  std::string b = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  b = b.substr(0, b.find('\0'));
  int ab = natCompare(a.c_str(), b.c_str());
  int ba = natCompare(b.c_str(), a.c_str());
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) __builtin_trap();
  (void)natCaseCompare(a.c_str(), b.c_str());
  return 0;
}
