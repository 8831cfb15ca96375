#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/Utf8.h"

// Stepping forwards never passes the length; every character found forwards
// is found again, with its length, when stepping back from its end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  size_t at = 0;
  while (at < size) {
    unsigned int count = 0;
    const int code = Gui::utf8Next(text + at, size - at, count);
    if (count < 1 || count > 4 || at + count > size) __builtin_trap();
    if (Gui::utf8Length(text + at, size - at) != count) __builtin_trap();
    if (count > 1 || code >= 0) {
      unsigned int back = 0;
      const int previous = Gui::utf8Previous(text, at + count, back);
      if (previous != code || back != count) __builtin_trap();
    }
    at += count;
  }
  return 0;
}
