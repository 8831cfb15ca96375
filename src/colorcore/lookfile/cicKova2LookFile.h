#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "colorcore/lookfile/cicLookFile.h"

namespace CameraImageCore {

class ColorSpaces;
class DisplayColorSpace;

// The camera's binary look file (".kvl"), little-endian: a 256-byte header
// ("FLVK", version 3, CRC-32 over bytes 12 to the end), LUT file name, look
// note and target colour-space name at 256, 320 and 1344, the parameter
// table at 1408, an optional 33-point 16-bit 3D LUT and optional design data.
// Also holds the look's descriptive data between reads and writes; the
// parameters and the 3D LUT are the owning core's, which applies what a read
// found and hands over what a write stores.
class Kova2LookFile : public LookFile {
 public:
  static constexpr uint32_t kMagic = 0x4B564C46;
  static constexpr uint32_t kVersion = 3;
  static constexpr unsigned kHeaderSize = 256;
  static constexpr unsigned kNameOffset = 256;
  static constexpr unsigned kNameField = 64;
  static constexpr unsigned kNoteOffset = 320;
  static constexpr unsigned kNoteField = 1024;
  static constexpr unsigned kColorSpaceOffset = 1344;
  static constexpr unsigned kColorSpaceField = 64;
  static constexpr unsigned kParameterOffset = 1408;
  static constexpr unsigned kKeyField = 64;
  static constexpr int kMeshSize = 33;
  static constexpr unsigned kLutBytes = 6 * 33 * 33 * 33;
  static constexpr const char* kVideoParamKey = "com.kova.lmr.video_param";

  // The target is an entry of the registry, which outlives the look file.
  explicit Kova2LookFile(const ColorSpaces& registry);
  ~Kova2LookFile() override;

  // A file image that passed every check, pointing into the caller's buffer.
  struct Image {
    uint32_t crc = 0;
    uint16_t lookFeature = 0;
    uint16_t nameLength = 0;
    uint16_t noteLength = 0;
    uint16_t colorSpaceNameLength = 0;
    char key[kKeyField] = {};
    uint16_t keyLength = 0;
    const uint8_t* name = nullptr;
    const uint8_t* note = nullptr;
    const DisplayColorSpace* target = nullptr;
    uint32_t parameterCount = 0;
    const uint8_t* parameters = nullptr;
    int meshSize = 0;
    const uint8_t* lut = nullptr;
    uint32_t designLength = 0;
    const uint8_t* design = nullptr;
  };

  // Checks the whole image (size, magic, version, lengths, offsets,
  // colour-space name, CRC) and changes nothing.
  Image validate(const void* buffer, unsigned size) const;
  // Takes the texts, target, design data and values of a checked image; the
  // previous 3D LUT copy is released. The look file of a core is read
  // through the core's readLookFile, which lets go of that copy first.
  void take(const Image& image);
  // validate, then take: a refused image changes nothing.
  void read(const void* buffer, unsigned size) override;
  // The values of the last image read; its 3D LUT is the look file's copy.
  const LookValues& values() const { return values_; }
  // The size of a file of values with parameterCount records and the look
  // file's design data.
  unsigned fileSize(unsigned parameterCount, bool withLut) const;
  // Writes fileSize bytes; a 3D LUT must have kMeshSize points per axis.
  void write(void* buffer, const LookValues& values) override;
  virtual void storeCrc(void* buffer, uint32_t crc);

  void setLutFileName(const char* name, unsigned length);
  void setLookNote(const char* note, unsigned length);
  // NUL-terminated copies, valid until the next call of the same accessor.
  const char* lutFileName();
  const char* lookNote();
  const char* targetColorSpaceName();
  unsigned lutFileNameLength() const { return nameLength_; }
  unsigned lookNoteLength() const { return noteLength_; }
  unsigned targetColorSpaceNameLength() const { return colorSpaceNameLength_; }
  void setLookFeature(uint16_t feature) { lookFeature_ = feature; }
  uint16_t lookFeature() const { return lookFeature_; }

  // 3 for an index outside 0 to 7; tells the target listener when the
  // target changes.
  int setTargetColorSpace(int index);
  void setTargetListener(std::function<void()> listener) { targetListener_ = std::move(listener); }
  const DisplayColorSpace* targetColorSpace() const { return target_; }

  // Borrowed bytes: the caller keeps them alive until replaced or reset.
  void setLutDesignData(const void* data, unsigned length);
  const void* lutDesignData() const { return designData_; }
  unsigned lutDesignDataSize() const { return designLength_; }
  void setLutDesignDataKey(const char* key, unsigned length);
  // The key after matching it to the look: the video-parameter key without
  // a user 3D LUT, no video-parameter key with one.
  const char* lutDesignDataKey(bool withUserLut, unsigned& length);

  void reset();
  void resetHeader();
  // Forgets the look's LUT information (when its user 3D LUT goes away).
  void clear();

  static unsigned headerSize() { return kHeaderSize; }
  static unsigned parameterOffset() { return kParameterOffset; }
  // The name field and its stored length of a file image of `size` bytes;
  // false when the image is too short to hold them.
  static bool fileTargetColorSpaceName(const void* buffer, unsigned size, const char*& name,
                                       unsigned& length);
  // Feature 1: has a 3D LUT; 2: the look-feature word. 16 for any other
  // feature, 3 for an image shorter than its header.
  static int lookFileFeature(const void* buffer, unsigned size, int feature, int& value);
  static bool isVideoParamKey(const char* key, unsigned length);

 private:
  const ColorSpaces& registry_;
  std::function<void()> targetListener_;
  uint32_t crc_ = 0;
  uint16_t lookFeature_ = 0;
  uint16_t nameLength_ = 0;
  uint16_t noteLength_ = 0;
  uint16_t colorSpaceNameLength_ = 0;
  char key_[kKeyField] = {};
  uint16_t keyLength_ = 0;
  char name_[kNameField] = {};
  char note_[kNoteField] = {};
  const DisplayColorSpace* target_;
  std::vector<uint16_t> lutCopy_;
  LookValues values_;
  const void* designData_ = nullptr;
  unsigned designLength_ = 0;
  std::vector<uint8_t> designCopy_;
  std::string nameText_;
  std::string noteText_;
  std::string colorSpaceText_;
};

}  // namespace CameraImageCore
