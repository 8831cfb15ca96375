/*
 * Gives typed access to the raw header bytes and lists where its sections lie. The accessors go
 * through the byte-order helpers, so results don't depend on the host's byte order or on
 * alignment. Offsets count from the start of the header and aren't checked: a four-byte access
 * needs an offset of at most 4092.
 */
#include "metadata/KovaFileHeaderV3.h"

#include <cstring>

#include "base/ByteOrder.h"

namespace KovaRawMeta {

// The sections adjoin: each offset is the previous offset plus size, as in 84 + 268 = 352, and the
// last ends at 2512 + 52 = 2564.
const HeaderSection kHeaderSections[kSectionCount] = {
    {16, 68, "Valid ImageDataInformation", kImageDataInformationTitle},
    {84, 268, "Valid ImageContentInformation", kImageContentInformationTitle},
    {352, 528, "Valid CameraDeviceInformation", kCameraDeviceInformationTitle},
    {880, 200, "Valid LensDataInformation", kLensDataInformationTitle},
    {1080, 184, "Valid VfxInformation", kVfxInformationTitle},
    {1264, 552, "Valid ClipInformation", kClipInformationTitle},
    {1816, 220, "Valid SoundInformation", kSoundInformationTitle},
    {2036, 84, "Valid CameraInformation", kCameraInformationTitle},
    {2120, 392, "Valid FramelineInformation", kFramelineInformationTitle},
    {2512, 52, "Valid NoiseReductionInformation", kNoiseReductionInformationTitle},
};

uint16_t KovaFileHeaderV3::u16(int offset) const { return Kova::loadLittle16(bytes + offset); }

uint32_t KovaFileHeaderV3::u32(int offset) const { return Kova::loadLittle32(bytes + offset); }

float KovaFileHeaderV3::f32(int offset) const { return Kova::loadLittleFloat(bytes + offset); }

void KovaFileHeaderV3::setU16(int offset, uint16_t value) { Kova::storeLittle16(bytes + offset, value); }

void KovaFileHeaderV3::setU32(int offset, uint32_t value) { Kova::storeLittle32(bytes + offset, value); }

// Passes the float's bit pattern on unconverted: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
void KovaFileHeaderV3::setF32(int offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  setU32(offset, bits);
}

void copyFileHeader(KovaFileHeaderV3& destination, const KovaFileHeaderV3& source) {
  std::memcpy(destination.bytes, source.bytes, KovaFileHeaderV3::kSize);
}

}  // namespace KovaRawMeta
