#include <cstddef>
#include <cstdint>
#include <string>

#include "fileio/YuvConversionSettings.h"

// The input is a value of KL_YUV_CONVERSION; a record with any message must
// not be valid.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kova::Trelo::YuvConversionSettings settings;
  settings.parse(std::string(reinterpret_cast<const char*>(data), size));
  if (!settings.messages.empty() && settings.isValid()) __builtin_trap();
  return 0;
}
