#pragma once

#include <fstream>

#include "base/ErrorObject.h"
#include "fileio/FileSystemFile.h"

// Local files through a binary file stream. Its closeUrl leaves an open file
// open; the next fileClose or the destructor closes it.
class FileSystemFileStream : public FileSystemFile, public ErrorObject {
 public:
  FileSystemFileStream();
  FileSystemFileStream(const FileSystemFileStream& other);
  ~FileSystemFileStream() override;

  ErrorValue closeUrl() override;
  ErrorValue fileOpen(const char* name, int accessMode, int permissions) override;
  ErrorValue fileClose() override;
  ErrorValue fileSeek(int64_t offset, int origin) override;
  ErrorValue fileRead(void* buffer, int64_t offset, int64_t size) override;
  ErrorValue fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) override;
  ErrorValue fileWrite(const void* buffer, int64_t offset, int64_t size) override;
  std::unique_ptr<FileSystem> clone() const override;

 private:
  std::fstream stream;
};
