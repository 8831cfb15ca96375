#pragma once

#include <cstdio>

#include "fileio/FileSystemFile.h"

// Local files through stdio: "rb" for reading, "wb" for writing, "rb+" for
// update. Every read, write and seek positions the file from its start, so
// a write after a read in update mode lands where it is asked to.
class FileSystemDirectFile : public FileSystemFile {
 public:
  FileSystemDirectFile();
  // Copies the folder and the settings, never an open file.
  FileSystemDirectFile(const FileSystemDirectFile& other);
  ~FileSystemDirectFile() override;

  ErrorValue fileClose() override;
  ErrorValue fileSeek(int64_t offset, int origin) override;
  ErrorValue fileRead(void* buffer, int64_t offset, int64_t size) override;
  ErrorValue fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) override;
  ErrorValue fileWrite(const void* buffer, int64_t offset, int64_t size) override;
  ErrorValue setDirectIo(bool on) override;
  std::unique_ptr<FileSystem> clone() const override;

  virtual ErrorValue internalFileOpen(const std::string& path, int accessMode);

 protected:
  bool isFileOpen() const override { return file != nullptr; }
  void reportStillOpen() const override;
  ErrorValue openResolved(int accessMode, int permissions) override;
  // The URL's open file is closed with it.
  ErrorValue releaseForCloseUrl() override;

 private:
  // Closes the open file; a failed close is logged by caller and returned.
  ErrorValue closeStream(const char* caller, const char* kind);
  std::string openMode;
  FILE* file = nullptr;
};
