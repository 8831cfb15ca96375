#pragma once

#include <cstdint>

namespace KovaRawMeta {

// The camera's 4096-byte raw file header, version 3: a 16-byte root block
// (magic "KOVA", byte-order word, header size, version) and ten sections at
// fixed offsets, each opening with a uint32 valid word (the number of bytes
// its writer filled in). Numbers are stored least significant byte first and
// read as stored, whatever the byte-order word says; a field whose bits are
// all set holds no value. Bytes 2564 to 4095 are not used.
struct KovaFileHeaderV3 {
  static constexpr int kSize = 4096;
  uint8_t bytes[kSize];

  uint8_t u8(int offset) const { return bytes[offset]; }
  uint16_t u16(int offset) const;
  uint32_t u32(int offset) const;
  float f32(int offset) const;
  void setU16(int offset, uint16_t value);
  void setU32(int offset, uint32_t value);
  void setF32(int offset, float value);
};

static_assert(sizeof(KovaFileHeaderV3) == KovaFileHeaderV3::kSize);

// One section of the header: where it lies, the entry its valid word gets and
// the title of the group its rows go into.
struct HeaderSection {
  int offset;
  int size;
  const char* validEntry;
  const char* groupTitle;
};

inline constexpr const char* kRootInformationTitle = "Root Information";
inline constexpr const char* kImageDataInformationTitle = "Image Data Information";
inline constexpr const char* kImageContentInformationTitle = "Image Content Information";
inline constexpr const char* kCameraDeviceInformationTitle = "Camera Device Information";
inline constexpr const char* kLensDataInformationTitle = "Lens Information";
inline constexpr const char* kVfxInformationTitle = "VFX Information";
inline constexpr const char* kClipInformationTitle = "Clip Information";
inline constexpr const char* kSoundInformationTitle = "Sound Information";
inline constexpr const char* kCameraInformationTitle = "Camera Information";
inline constexpr const char* kFramelineInformationTitle = "Frame Line Information";
inline constexpr const char* kNoiseReductionInformationTitle = "Noise Reduction Information";
// The group the clip readers put clip timecodes into.
inline constexpr const char* kTimeCodeTitle = "Time Code";

inline constexpr int kSectionCount = 10;
// The ten sections in header order.
extern const HeaderSection kHeaderSections[kSectionCount];

// Header fields that the readers and the holder use themselves.
namespace HeaderField {
inline constexpr int kMagic = 0;
inline constexpr int kByteOrder = 4;
inline constexpr int kHeaderSize = 8;
inline constexpr int kVersion = 12;
inline constexpr int kImageWidth = 20;
inline constexpr int kImageHeight = 24;
inline constexpr int kRawDataType = 28;
inline constexpr int kRawDataSpace = 32;
inline constexpr int kColorProcessingVersion = 88;
inline constexpr int kWhiteBalance = 92;
inline constexpr int kWhiteBalanceCc = 96;
inline constexpr int kWbFactorR = 100;
inline constexpr int kWbFactorG = 104;
inline constexpr int kWbFactorB = 108;
inline constexpr int kWbAppliedInCamera = 112;
inline constexpr int kExposureIndex = 116;
inline constexpr int kSharpness = 192;
inline constexpr int kLensSqueeze = 196;
inline constexpr int kLookName = 204;
inline constexpr int kLookNameSize = 32;
inline constexpr int kLookLutMode = 236;
inline constexpr int kLookLutOffset = 240;
inline constexpr int kLookLutSize = 244;
inline constexpr int kCdlMode = 304;
inline constexpr int kCameraTypeId = 356;
inline constexpr int kCameraSubProduct = 782;
}  // namespace HeaderField

// Copies the 4096 header bytes.
void copyFileHeader(KovaFileHeaderV3& destination, const KovaFileHeaderV3& source);

}  // namespace KovaRawMeta
