#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fileio/ImageInfo.h"

class ErrorValue;
class FileSystemUrl;
class MetaDatumMap;
class SingleReadFileAccessor;
namespace Kova::Memory {
class MemAllocator;
}
namespace Tobel {
template <class T>
class img;
}

namespace Kova::Trelo {

// Loads one still-image file into a 16-bit planar image and its metadata
// into a metadata map. open reads the whole file into memory once (or its
// start, when limited); every later read comes from there.
class ImgReadOp {
 public:
  explicit ImgReadOp(const std::string& path);
  ImgReadOp(const ImgReadOp&) = delete;
  ImgReadOp& operator=(const ImgReadOp&) = delete;
  virtual ~ImgReadOp();

  virtual ErrorValue open();
  // The file's bytes go into memory from allocator instead of the C heap
  // (one that keeps its blocks spares a reader of many frames fresh pages);
  // before open.
  void setReadMemory(Kova::Memory::MemAllocator& allocator);
  // Only the file's first bytes are held in memory; the rest is read from
  // the file where asked for (a frame's pixels in bands). Before open and
  // after setReadMemory.
  void setHeldLimit(int64_t bytes);
  virtual ErrorValue setLoaderOptions(const std::string& options);
  virtual ErrorValue setLoaderOptions(const char* options) = 0;
  virtual ErrorValue setScaling(int mode) = 0;
  virtual ErrorValue readFile(MetaDatumMap& meta, bool headerOnly) = 0;
  virtual ErrorValue readHeader(MetaDatumMap& meta) = 0;
  virtual ErrorValue close();
  virtual ErrorValue readImageToImage(MetaDatumMap& meta, Tobel::img<unsigned short>& dest) = 0;
  virtual ImageInfo getImageInfo(bool verbose) = 0;

 protected:
  std::string m_fileName;
  std::unique_ptr<FileSystemUrl> m_fileSystem;
  std::unique_ptr<SingleReadFileAccessor> m_accessor;
  int64_t m_readPosition = 0;
};

}  // namespace Kova::Trelo
