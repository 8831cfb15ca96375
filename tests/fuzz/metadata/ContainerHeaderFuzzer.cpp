#include <cstddef>
#include <cstdint>
#include <cstring>

#include "metadata/KovaFileHeaderV3.h"
#include "metadata/xmp/KmcRawHeaderDecoder.h"
#include "metadata/xmp/KmcRawHeaderEncoder.h"
#include "metadata/xmp/KovaMetadataContainer.h"

// The first 4096 input bytes (zero-padded) are a camera header that decodes
// with every colour-space selector; each container is encoded into the next
// 4096 bytes as a header of their own, which decodes once more.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = sizeof(KovaRawMeta::KovaFileHeaderV3);
  KovaRawMeta::KovaFileHeaderV3 source{};
  KovaRawMeta::KovaFileHeaderV3 target{};
  std::memcpy(source.bytes, data, size < kHeader ? size : kHeader);
  if (size > kHeader) std::memcpy(target.bytes, data + kHeader, size - kHeader < kHeader ? size - kHeader : kHeader);
  for (int32_t selector : {0, 3, 5, 8, 9, 1}) {
    Kmc::KovaMetadataContainer container;
    Kmc::decodeRawHeader(container, source, selector);
    KovaRawMeta::KovaFileHeaderV3 encoded = target;
    Kmc::encodeRawHeader(container, encoded);
    Kmc::KovaMetadataContainer again;
    Kmc::decodeRawHeader(again, encoded, selector);
  }
  return 0;
}
