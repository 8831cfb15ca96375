#pragma once

#include <cstdint>

#include "metadata/KovaFileHeaderV3.h"

// The ten sections of the raw header as byte blocks at their fixed offsets.
// Converters take a section by reference and read its fields by their
// offset in the whole header, as the header's layout lists them.
namespace KovaRawMeta {

#define KOVA_HEADER_SECTION(Name, Offset, Size) \
  struct Name {                                 \
    static constexpr int kOffset = Offset;      \
    static constexpr int kSize = Size;          \
    uint8_t bytes[Size];                        \
  };                                            \
  static_assert(sizeof(Name) == Size)

KOVA_HEADER_SECTION(ImageDataInformation, 16, 68);
KOVA_HEADER_SECTION(ImageContentInformation, 84, 268);
KOVA_HEADER_SECTION(CameraDeviceInformation, 352, 528);
KOVA_HEADER_SECTION(LensDataInformation, 880, 200);
KOVA_HEADER_SECTION(VfxInformation, 1080, 184);
KOVA_HEADER_SECTION(ClipInformation, 1264, 552);
KOVA_HEADER_SECTION(SoundInformation, 1816, 220);
KOVA_HEADER_SECTION(CameraInformation, 2036, 84);
KOVA_HEADER_SECTION(FramelineInformation, 2120, 392);
KOVA_HEADER_SECTION(NoiseReductionInformation, 2512, 52);

#undef KOVA_HEADER_SECTION

// The section of that type inside the header (byte blocks alias freely).
template <class Section>
const Section& sectionOf(const KovaFileHeaderV3& header) {
  return *reinterpret_cast<const Section*>(header.bytes + Section::kOffset);
}

template <class Section>
Section& sectionOf(KovaFileHeaderV3& header) {
  return *reinterpret_cast<Section*>(header.bytes + Section::kOffset);
}

}  // namespace KovaRawMeta
