/*
 * Runs one text through the DPX reader's option parser and then its option filter, with no file
 * opened, and traps if a refused text has moved a checked option off its default.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/BasicLogger.h"
#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"

// The input is a loader-option text; a refused text must leave the default
// options.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BasicLogger::instance();
  BasicLogger::setConsoleLevels(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Kova::Trelo::ImgReadOpDpx reader("fuzz.dpx");
  const ErrorValue result = reader.setLoaderOptions(text);
  if (result.isError && (reader.element() != 0 || reader.overlayElement() != -1 || reader.channelMode() != 0 ||
                         reader.maskMode() != 0 || reader.reswapImageData()))
    __builtin_trap();
  // The filter gets refused texts too, so it cannot count on setLoaderOptions having accepted
  // them.
  std::string filtered;
  reader.filterLoaderOptions(filtered, text);
  return 0;
}
