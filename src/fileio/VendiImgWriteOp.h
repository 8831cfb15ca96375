#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "metadata/ImageMetaData.h"
#include "metadata/KovaFileHeaderV3.h"

class MemBlockFileAccessor;
class MetaDatumMap;

namespace Tobel {

template <class T>
class img;

// Writes one 16-bit image to a file: the image, its metadata, named user-data
// chunks, a channel limit and the file-name rule shared by the formats.
class VendiImgWriteOp {
 public:
  using Image = img<unsigned short>;

  VendiImgWriteOp(const Image* image, MemBlockFileAccessor* accessor, bool keepRawHeader);
  virtual ~VendiImgWriteOp();
  VendiImgWriteOp(const VendiImgWriteOp&) = delete;
  VendiImgWriteOp& operator=(const VendiImgWriteOp&) = delete;

  virtual std::string getExtension() const = 0;
  virtual std::string getFormatName() const { return getExtension(); }
  virtual ErrorValue write(const std::string& path) = 0;
  // Takes "ImageMetaData" and, when this format keeps one, "KovaFileHeaderV3".
  virtual void setMetaData(const MetaDatumMap& metaData);
  // Keeps a copy of the bytes under the name, replacing an earlier chunk.
  virtual ErrorValue setUserDataChunk(const std::string& name, const void* data, uint64_t size);
  virtual void setMaxChannels(int32_t count) { channelLimit = count; }
  virtual void setConversion(int32_t, const uint16_t*, const uint16_t*, const uint16_t*, const int16_t*) {}
  virtual void setBitDepth(int32_t) {}
  virtual void setOptions(const MetaDatumMap&) {}

  void setImage(const Image* newImage) { image = newImage; }
  void setAppendExtension(bool append) { appendExtension = append; }
  void setCreator(const std::string& creator) { creatorOverride = creator; }
  // The path with "." and the extension appended unless it ends with them.
  std::string makeFileName(const std::string& path) const;

 protected:
  // The planes this write takes (the image's, or fewer by the channel limit).
  int32_t channelCount() const;
  std::string creatorName() const;

  const Image* image;
  MemBlockFileAccessor* accessor;
  bool keepRawHeader;
  ImageMetaData imageMetaData;
  std::unique_ptr<KovaRawMeta::KovaFileHeaderV3> rawHeader;
  bool appendExtension = true;
  int32_t channelLimit = 0;
  std::string creatorOverride;
  std::map<std::string, std::vector<uint8_t>> chunks;
};

}  // namespace Tobel
