#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/ErrorObject.h"
#include "metadata/DpxMetaData.h"

class ErrorValue;
class MemBlockFileAccessor;
class SafeMemBlockFileAccessor;

// Writes one DPX file from planes of 16-bit samples: the 2048-byte header, a
// user-data area of named chunks and one image element (luma, RGB, RGBA or RGB
// with a two-bit mask), or RGB followed by a one-bit matte.
//
// Planes are arrays of line pointers, each line holding width samples. Tables
// are arrays of pointers to 65536-entry 16-bit tables indexed by the sample;
// a null array, or all entries null, means no tables. Byte order 1 writes
// most significant byte first, 2 least significant first. Conversion mode 100
// takes the low ten bits of a sample, 102 its top ten bits.
//
// Without a caller's accessor the file appears only when a write operation
// succeeded and the writer is closed; an existing file is replaced then and
// left alone otherwise.
class CDPX : public ErrorObject {
 public:
  using Lines = const uint16_t* const*;
  using Tables = const uint16_t* const*;

  static constexpr uint64_t kDefaultUserDataSize = 262144;
  static constexpr int kHostByteOrder = 2;

  explicit CDPX(uint64_t userDataSize = kDefaultUserDataSize);
  ~CDPX() override;
  CDPX(const CDPX&) = delete;
  CDPX& operator=(const CDPX&) = delete;

  // mode "w…" writes; accessor null makes the writer own one over path.
  ErrorValue Open(MemBlockFileAccessor* accessor, const std::string& path, const std::string& mode);
  ErrorValue Close();
  void setImageMetaData(const DpxMetaData& metaData) { meta = metaData; }
  bool addUserDataChunk(const std::string& name, const void* data, uint64_t size);

  ErrorValue WriteDPX10BitLuma(Lines y, int height, int width, int byteOrder, int convMode, Tables tables = nullptr);
  ErrorValue WriteDPX10BitRGB(Lines r, Lines g, Lines b, int height, int width, int byteOrder, int convMode,
                              Tables tables = nullptr);
  ErrorValue WriteDPX10BitRGBA(Lines r, Lines g, Lines b, Lines a, int height, int width, int byteOrder,
                               int convMode, Tables tables = nullptr);
  ErrorValue WriteDPX10BitRGBConvM4(Lines r, Lines g, Lines b, Lines mask, int height, int width, int byteOrder,
                                    int convMode, int convM4, Tables tables = nullptr);
  ErrorValue WriteDPX10BitRGBAndMatte(Lines r, Lines g, Lines b, Lines matte, int height, int width, int byteOrder,
                                      int convMode, Tables tables = nullptr);
  ErrorValue WriteDPX16BitLuma(Lines y, int height, int width, int byteOrder, Tables tables = nullptr);
  // componentOrder 2 writes blue, green, red.
  ErrorValue WriteDPX16BitRGB(Lines r, Lines g, Lines b, int height, int width, int byteOrder, int componentOrder,
                              Tables tables = nullptr);
  ErrorValue WriteDPX16BitRGBA(Lines r, Lines g, Lines b, Lines a, int height, int width, int byteOrder,
                               Tables tables = nullptr);
  ErrorValue WriteDPX16BitRGBAndMatte(Lines r, Lines g, Lines b, Lines matte, int height, int width, int byteOrder,
                                      int componentOrder, Tables tables = nullptr);

 private:
  struct Image;
  struct Layout;
  struct ElementFields {
    float lowQuantity = 0.0f;
    uint32_t highData = 0;
    float highQuantity = 0.0f;
    uint8_t descriptor = 0;
    uint8_t transfer = 0;
    uint8_t colorimetric = 0;
    uint8_t bits = 0;
    uint16_t packing = 0;
    uint32_t dataOffset = 0;
  };

  static Image makeImage(std::initializer_list<Lines> planes, int height, int width, int byteOrder, int bits,
                         int components, Tables tables);
  ErrorValue layoutOf(const Image& image, Layout& layout) const;
  void putCreationTime();
  void putElement(int index, const ElementFields& fields);

  ErrorValue write(const Image& image);
  ErrorValue writeElements(const Image& image);
  ErrorValue fillHeader(const Image& image, const Layout& layout);
  void fillFilmFields();
  ErrorValue fillTimeCode();
  ErrorValue writeHeaderAndUserData();
  ErrorValue writeStream10(const Image& image);
  ErrorValue writePerPixel10(const Image& image);
  ErrorValue write16(const Image& image);
  ErrorValue writeMatte(const Image& image);
  ErrorValue takeBlock(uint8_t** block, uint64_t size);
  ErrorValue releaseBlock();
  void put16(int offset, uint16_t value);
  void put32(int offset, uint32_t value);
  void putFloat(int offset, float value);
  void putWord(uint8_t* to, uint32_t value) const;
  void putText(int offset, int size, const std::string& text);
  void putDigits(int offset, int width, long value);

  uint8_t header[2048] = {};
  uint8_t userDataId[32] = {};
  std::unique_ptr<uint8_t[]> userData;
  DpxMetaData meta;
  std::string fileName;
  MemBlockFileAccessor* accessor = nullptr;
  std::unique_ptr<SafeMemBlockFileAccessor> ownedAccessor;
  uint64_t writePosition = 0;
  uint64_t blockInUse = 0;
  uint64_t userDataLength = 0;
  const uint64_t userDataSize;
  int byteOrder = kHostByteOrder;
};
