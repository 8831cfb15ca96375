#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sefra/KovaRawErrorValue.h"
#include "sefra/KovaRawGenericAllocator.h"

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

namespace KovaRaw {

// Image types: how the samples lie in memory.
constexpr int PLANAR = 0;
constexpr int RGBA = 16;
constexpr int RGB48_A = 17;
constexpr int RGB48_B = 18;
constexpr int MONO = 32;
constexpr int RAW12 = 64;
constexpr int RAW12_REVERSE = 65;
constexpr int PACKED32_A = 96;
constexpr int PACKED32_B = 97;

// Sample types.
constexpr int UINT16 = 0;
constexpr int HALF = 1;

// Where a crop lies in a full raw frame.
struct CropLayout {
  int32_t left = 0;
  int32_t top = 0;
  int32_t cropWidth = 0;
  int32_t cropHeight = 0;
  int32_t fullWidth = 0;
  int32_t fullHeight = 0;
};

// One image buffer of the raw-image code: size, pitch, layout, sample type,
// plane pointers and the allocator owning the memory (host, CUDA, texture).
// Either allocates through the allocator or maps memory owned elsewhere,
// also a raw camera frame after checking its header. Nothing throws: every
// failure is the returned value.
class KovaRawGenericImage {
 public:
  explicit KovaRawGenericImage(int memType = HOST_MEM);
  explicit KovaRawGenericImage(KovaRawGenericAllocator* allocator);
  KovaRawGenericImage(const KovaRawGenericImage&) = delete;
  KovaRawGenericImage& operator=(const KovaRawGenericImage&) = delete;
  virtual ~KovaRawGenericImage();

  uint32_t getWidth() const;
  uint32_t getHeight() const;
  size_t getPitch() const;
  size_t getLineBytes() const;
  int getImageType() const;
  int getDataType() const;
  int getPlaneCount() const;
  int getMemoryPlaneCount() const;
  int getMemType() const;
  void setOwnsData(bool owns);
  bool ownsData() const;
  ErrorValue getPackingType(int& packing) const;

  ErrorValue setImageType(int type);
  ErrorValue setDataType(int type);
  ErrorValue setMemType(int memType);
  ErrorValue setAllocator(KovaRawGenericAllocator* allocator);
  ErrorValue setCudaStream(void* stream);
  ErrorValue getCudaStream(void*& stream) const;
  ErrorValue setOpenClQueue(void* queue);
  ErrorValue getOpenClQueue(void*& queue) const;

  ErrorValue allocate(uint32_t height, uint32_t width, int imageType, int memType, int dataType);
  ErrorValue allocateLike(int memType, const KovaRawGenericImage& other);
  ErrorValue mapData(void* data, uint32_t height, uint32_t width, size_t pitch, int imageType, int memType,
                     int dataType);
  ErrorValue mapData(void* plane0, void* plane1, void* plane2, uint32_t height, uint32_t width, size_t pitch,
                     int memType, int dataType);
  ErrorValue getPlaneData(void*& data, int memType, int plane) const;
  void* getPlaneData(int memType, int plane) const;
  void reset();

  // byteSize counts the header and the data behind it.
  ErrorValue mapFromRaw(const KovaRawMeta::KovaFileHeaderV3* header, size_t byteSize);
  ErrorValue uploadFromRaw(const void* data, size_t byteSize, const CropLayout& crop, int packing, int memType);
  ErrorValue uploadFromRaw(const KovaRawMeta::KovaFileHeaderV3* header, size_t byteSize, const CropLayout& crop,
                           int memType);
  ErrorValue uploadFromRaw(const KovaRawMeta::KovaFileHeaderV3* header, size_t byteSize, int memType);

  static KovaRawGenericAllocator* defaultAllocator(int memType);
  // The pinned-host allocator that texture and DPX images map their data with.
  static KovaRawGenericAllocator* pinnedHostAllocator();
  static ErrorValue checkRawHeader(const KovaRawMeta::KovaFileHeaderV3* header);

 private:
  struct Impl;
  ErrorValue release();
  ErrorValue checkMapTarget(int memType, uint32_t width, uint32_t height) const;
  ErrorValue uploadChecked(size_t byteSize, const CropLayout& crop, int packing, int memType);
  std::unique_ptr<Impl> impl;
};

}  // namespace KovaRaw
