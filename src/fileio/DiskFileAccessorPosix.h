#pragma once

#include <cstdint>
#include <string>

#include "fileio/KovaFileIOFileAccessor.h"

namespace KovaFileIO {

// A file descriptor with 64-bit positions. Files it creates get mode 0600.
class DiskFileAccessorPosix : public FileAccessor {
 public:
  DiskFileAccessorPosix() = default;
  DiskFileAccessorPosix(const std::string& path, unsigned mode);
  ~DiskFileAccessorPosix() override;

  // Exactly one of kRead and kWrite; kAppend and kTruncate go with kWrite.
  void open(const std::string& path, unsigned mode) override;
  bool isOpen() const override { return descriptor >= 0; }
  void close() override;
  void read(void* buffer, uint64_t size) override;
  void seekForRead(int64_t offset, int origin) override;
  int64_t tellForRead() const override { return tell(); }
  void write(const void* buffer, uint64_t size) override;
  void seekForWrite(int64_t offset, int origin) override;
  int64_t tellForWrite() const override { return tell(); }
  // -1 while no file is open.
  int getDescriptor() const { return descriptor; }

 private:
  void seek(int64_t offset, int origin);
  int64_t tell() const;

  uint16_t mode = 0;
  std::string path;
  int descriptor = -1;
};

}  // namespace KovaFileIO
