#include <cstddef>
#include <cstdint>
#include <cstring>

#include "metadata/HeaderText.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/RawConverterSettings.h"

// The input (cut or zero-padded to 4096 bytes) is a header: it converts to
// text with hex on and off, and settings apply to it, without a fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KovaRawMeta::KovaFileHeaderV3 header{};
  std::memcpy(header.bytes, data, size < sizeof header.bytes ? size : sizeof header.bytes);
  if (KovaRawMeta::headerToText(header, false).empty()) __builtin_trap();
  if (KovaRawMeta::headerToText(header, true).empty()) __builtin_trap();
  KovaRawMeta::RawConverterSettings settings;
  settings.setColorProcessingVersion(5.0);
  settings.setActiveImageMode(header.bytes[0] & 3);
  settings.setReaderFlip(static_cast<uint16_t>(header.bytes[1] & 12));
  settings.applyToFileHeader(header, (header.bytes[2] & 1) != 0);
  return 0;
}
