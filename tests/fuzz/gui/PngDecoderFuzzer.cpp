#include <cstddef>
#include <cstdint>

#include "base/ErrorValue.h"
#include "gui/PngDecoder.h"

// Any bytes decode or fail with an ErrorValue; the side limit keeps the
// decoder from spending the run on huge images.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Gui::PngDecoder decoder(1024);
  try {
    decoder.decode(data, size, false);
  } catch (const ErrorValue&) {
    return 0;
  }
  if (decoder.pixels().size() != static_cast<size_t>(decoder.width()) * decoder.height() * decoder.colorPlanes()) {
    __builtin_trap();
  }
  return 0;
}
