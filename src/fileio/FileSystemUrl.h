#pragma once

#include "base/ErrorObject.h"
#include "fileio/FileSystem.h"

// The file system callers create: openUrl picks the implementation from the
// URL and every later operation is forwarded to it. Local folders and "//"
// paths (ordinary paths here, never created) are served by
// FileSystemDirectFile, or by FileSystemFileStream when the direct-file
// switch is off, or by the gzip/bzip2 FileSystemBgzFile when the compressed
// switch is on; "ftp://" URLs by FileSystemFtp.
class FileSystemUrl : public FileSystem, public ErrorObject {
 public:
  FileSystemUrl();
  // Rebuilds the implementation from its kind, without an open file.
  FileSystemUrl(const FileSystemUrl& other);
  ~FileSystemUrl() override;

  ErrorValue openUrl(const std::string& url, bool create, int permissions) override;
  ErrorValue closeUrl() override;
  // On a closed object the folder of the name is opened first and the file
  // name alone is opened inside it.
  ErrorValue fileOpen(const char* name, int accessMode, int permissions) override;
  ErrorValue fileClose() override;
  int getAccessMode() override;
  ErrorValue fileSeek(int64_t offset, int origin) override;
  ErrorValue fileRead(void* buffer, int64_t offset, int64_t size) override;
  ErrorValue fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) override;
  ErrorValue fileWrite(const void* buffer, int64_t offset, int64_t size) override;
  ErrorValue fileGetFileSize(const std::string& name, int64_t* size) override;
  ErrorValue makeDir(const std::string& path, int permissions) override;
  bool exists(const std::string& path) override;
  ErrorValue removeDir(const std::string& path, bool useRmd) override;
  ErrorValue changeDir(const std::string& path) override;
  ErrorValue createDirPath(const std::string& path, int permissions) override;
  std::string getCurrentDir() override;
  ErrorValue setDirectIo(bool on) override;
  void setIntegerSetting(int value) override;
  std::unique_ptr<FileSystem> clone() const override;
  std::string getFileName() override;
  int getOption(const char* name) override;

  void setUseDirectFile(bool on) { useDirectFile = on; }
  void setUseCompressedFile(bool on) { useCompressedFile = on; }
  bool isOpen() const { return implementation != nullptr; }

 private:
  // Logs "<operation>: <text>" and returns the failure.
  ErrorValue notOpen(const char* logged, const char* message) const;

  int kind = 0;
  std::unique_ptr<FileSystem> implementation;
  bool useDirectFile = true;
  bool useCompressedFile = false;
};
