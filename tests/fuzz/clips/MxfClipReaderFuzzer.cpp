// The Mxf clip reader through the reader interface.
#include "ClipReaderFuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ClipReaderFuzz::run(data, size, ".mxf");
}
