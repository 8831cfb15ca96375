#pragma once

#include <cstdint>
#include <string>

namespace KovaFileIO {

// A plain file with seek and tell for reading and for writing over one
// position; every failure throws ErrorValue.
class FileAccessor {
 public:
  // Mode bits of open.
  static constexpr unsigned kRead = 1;
  static constexpr unsigned kWrite = 2;
  static constexpr unsigned kAppend = 4;
  static constexpr unsigned kTruncate = 16;

  FileAccessor() = default;
  FileAccessor(const FileAccessor&) = delete;
  FileAccessor& operator=(const FileAccessor&) = delete;
  virtual ~FileAccessor();

  virtual void open(const std::string& path, unsigned mode) = 0;
  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  // Reads up to size bytes; getLastReadCount tells how many came (0 at the end).
  virtual void read(void* buffer, uint64_t size) = 0;
  // Origin 0 start, 1 current, 2 end.
  virtual void seekForRead(int64_t offset, int origin) = 0;
  virtual uint64_t getLastReadCount() const { return lastReadCount; }
  virtual int64_t tellForRead() const = 0;
  virtual void write(const void* buffer, uint64_t size) = 0;
  virtual void seekForWrite(int64_t offset, int origin) = 0;
  virtual int64_t tellForWrite() const = 0;

 protected:
  bool flag = false;
  uint64_t lastReadCount = 0;
};

}  // namespace KovaFileIO
