#pragma once
// A clip read frame by frame: frame count, picture size, each frame's
// 4096-byte camera header and picture bytes, the clip's look block, and a
// frame assembled as an in-memory raw camera file.
#include <cstdint>
#include <string>

namespace KovaFileIO {

class ClipContainer {
 public:
  virtual ~ClipContainer() = default;
  virtual uint64_t getDuration() = 0;
  virtual uint64_t getFrameSize(uint64_t frame) = 0;
  virtual uint32_t getMetadataSize() = 0;
  virtual uint64_t getFileBufferSize() = 0;
  virtual void getDimensions(uint32_t& first, uint32_t& height, uint32_t& width) = 0;
  virtual void readFrameHeader(uint64_t frame, uint8_t* header) = 0;
  virtual void readMetadata(uint8_t* buffer, uint32_t size) = 0;
  virtual void readFrameData(uint64_t frame, uint8_t* buffer, int64_t capacity) = 0;
  virtual void readFile(uint64_t frame, uint8_t* buffer, uint64_t size) = 0;
  virtual std::string getFileName() = 0;
  virtual int32_t getEssenceType() = 0;
};

}  // namespace KovaFileIO
