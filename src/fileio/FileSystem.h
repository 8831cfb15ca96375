#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/ErrorValue.h"

// The file system that readers and writers reach files through: open a URL
// (a folder), then one file at a time inside it. Failures come back as error
// values; no operation throws. Offsets and sizes are 64-bit; an offset of -1
// means the current position where an operation says so. Access modes:
// 0 read, 1 write (create or truncate), 2 update (read and write an existing
// file).
class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = default;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem();

  virtual ErrorValue openUrl(const std::string& url, bool create, int permissions) = 0;
  virtual ErrorValue closeUrl() = 0;
  virtual ErrorValue fileOpen(const char* name, int accessMode, int permissions) = 0;
  virtual ErrorValue fileClose() = 0;
  virtual int getAccessMode();
  // Origins: 0 start, 1 current position, 2 end.
  virtual ErrorValue fileSeek(int64_t offset, int origin) = 0;
  // Reads exactly size bytes or fails.
  virtual ErrorValue fileRead(void* buffer, int64_t offset, int64_t size) = 0;
  // Succeeds when at least one byte was read; the count goes to bytesRead.
  virtual ErrorValue fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) = 0;
  virtual ErrorValue fileWrite(const void* buffer, int64_t offset, int64_t size) = 0;
  virtual ErrorValue fileGetFileSize(const std::string& name, int64_t* size);
  virtual ErrorValue makeDir(const std::string& path, int permissions) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual ErrorValue removeDir(const std::string& path, bool useRmd) = 0;
  virtual ErrorValue changeDir(const std::string& path) = 0;
  // Makes and enters every component of the path in turn, so on success the
  // current directory is the whole path.
  virtual ErrorValue createDirPath(const std::string& path, int permissions);
  virtual std::string getCurrentDir() = 0;
  virtual ErrorValue setDirectIo(bool on);
  virtual void setIntegerSetting(int value);
  virtual std::unique_ptr<FileSystem> clone() const = 0;
  virtual std::string getFileName();
  // An unknown name is entered with 0.
  virtual int getOption(const char* name);

  // Paths are UTF-8 on this system already, so the switch changes no name;
  // it is kept for the callers that set it at start-up.
  static void setUtf8FileNames(bool on);
  static bool utf8FileNames();

 protected:
  void setOption(const char* name, int value);

  std::string fileName;
  int accessMode = 0;
  bool directIo = false;
  int integerSetting = -1;
  std::map<std::string, int> options;
};
