#include <cstddef>
#include <cstdint>
#include <vector>

#include "metadata/KovaFileHeaderV3.h"
#include "sefra/KovaRawGenericImage.h"

// Arbitrary bytes as a raw frame: the header check and the mapping must
// refuse whatever does not fit, never read past the bytes given.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= KovaRawMeta::KovaFileHeaderV3::kSize) {
    const auto* header = reinterpret_cast<const KovaRawMeta::KovaFileHeaderV3*>(bytes.data());
    KovaRaw::KovaRawGenericImage::checkRawHeader(header);
  }
  // The mapping is told the true size; the header type is padded so that the
  // pointer may name a whole header even when the input is shorter.
  std::vector<uint8_t> padded(bytes);
  if (padded.size() < KovaRawMeta::KovaFileHeaderV3::kSize) padded.resize(KovaRawMeta::KovaFileHeaderV3::kSize);
  KovaRaw::KovaRawGenericImage raw;
  const auto* header = reinterpret_cast<const KovaRawMeta::KovaFileHeaderV3*>(padded.data());
  if (!raw.mapFromRaw(header, size).isError) {
    const auto* first = static_cast<const uint8_t*>(raw.getPlaneData(KovaRaw::HOST_MEM, 0));
    const size_t extent = raw.getPitch() * raw.getHeight();
    volatile uint8_t sink = 0;
    if (extent > 0) sink = first[extent - 1];
    (void)sink;
  }
  return 0;
}
