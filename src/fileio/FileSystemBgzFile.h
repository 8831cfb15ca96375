#pragma once

#include <cstdint>
#include <string>

#include "fileio/FileSystemFile.h"

// Compressed files inside the current directory: a name ending in "bz2"
// (any case) is a bzip2 file, every other name a gzip file. Reads and writes
// see the uncompressed bytes. Neither library rewrites a compressed stream in
// place, so update mode (2) is refused. bzip2 files seek forward only.
class FileSystemBgzFile : public FileSystemFile {
 public:
  FileSystemBgzFile();
  // Copies the folder and the settings, never an open file.
  FileSystemBgzFile(const FileSystemBgzFile& other);
  ~FileSystemBgzFile() override;

  ErrorValue fileClose() override;
  ErrorValue fileSeek(int64_t offset, int origin) override;
  ErrorValue fileRead(void* buffer, int64_t offset, int64_t size) override;
  ErrorValue fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) override;
  ErrorValue fileWrite(const void* buffer, int64_t offset, int64_t size) override;
  std::unique_ptr<FileSystem> clone() const override;

 protected:
  bool isFileOpen() const override { return gzHandle != nullptr || bzHandle != nullptr; }
  void reportStillOpen() const override;
  ErrorValue openResolved(int accessMode, int permissions) override;
  // The URL's open file is closed with it.
  ErrorValue releaseForCloseUrl() override { return closeHandles(); }

 private:
  // Closes whichever handle is held; fails when zlib reports an error.
  ErrorValue closeHandles();
  // An offset other than -1 positions the stream before a read or write.
  ErrorValue seekBefore(int64_t offset);
  ErrorValue seekBzip2(int64_t distance);
  // Reads up to size bytes at the current position; -1 on a library error.
  int64_t readSome(void* buffer, int64_t size);
  int64_t writeSome(const void* buffer, int64_t size);

  void* gzHandle = nullptr;
  std::string openMode;
  void* bzHandle = nullptr;
  int64_t bytesDone = 0;
};
