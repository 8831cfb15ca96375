#include <cstddef>
#include <cstdint>
#include <string>

#include "guicomponents/FileSystemListing.h"
#include "guicomponents/ParseSequenceName.h"

// The input is a display name as the browser lists it. Parsing it back into a
// sequence name and classifying it must never crash, and a name without a
// range must come back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string parsed = GuiComponents::parseSequenceName(name);
  if (name.find('[') == std::string::npos && parsed != name) __builtin_trap();
  const int type = GuiComponents::FileSystemListing::fileItemType(parsed);
  if (type < 1 || type > 10 || type == 8) __builtin_trap();
  return 0;
}
