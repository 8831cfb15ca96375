#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/ErrorValue.h"
#include "sefra/MatrixText.h"

// A refused text leaves the nine values alone; an accepted one fills them
// with finite numbers only.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  float values[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  const ErrorValue result = sefra::MatrixText::parse(text, values);
  for (float value : values) {
    if (!std::isfinite(value)) std::abort();
    if (result.isError && value != 7.0f) std::abort();
  }
  return 0;
}
