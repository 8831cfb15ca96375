#pragma once

#include <fstream>

#include "fileio/FileSystemFile.h"

// Local files through a binary file stream. Its closeUrl leaves an open file
// open; the next fileClose or the destructor closes it.
class FileSystemFileStream : public FileSystemFile {
 public:
  FileSystemFileStream();
  FileSystemFileStream(const FileSystemFileStream& other);
  ~FileSystemFileStream() override;

  ErrorValue fileClose() override;
  ErrorValue fileSeek(int64_t offset, int origin) override;
  ErrorValue fileRead(void* buffer, int64_t offset, int64_t size) override;
  ErrorValue fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) override;
  ErrorValue fileWrite(const void* buffer, int64_t offset, int64_t size) override;
  std::unique_ptr<FileSystem> clone() const override;

 protected:
  bool isFileOpen() const override { return stream.is_open(); }
  ErrorValue openResolved(int accessMode, int permissions) override;

 private:
  std::fstream stream;
};
