#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sefra/Lut1DText.h"

// Any text gives a whole table; the reader never fails and never reads or
// writes beyond its 65536 entries.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<uint16_t> table = sefra::Lut1DText::parse(text);
  if (table.size() != sefra::Lut1DText::kEntries) std::abort();
  return 0;
}
