#pragma once

#include <map>
#include <string>

class ErrorValue;
class FileSystem;

// Sits between a reader or writer and its file system, so that small
// accesses are served from memory. The file system is not owned.
class FileAccessor {
 public:
  explicit FileAccessor(FileSystem* fileSystem) : fileSystem(fileSystem) {}
  FileAccessor(const FileAccessor&) = delete;
  FileAccessor& operator=(const FileAccessor&) = delete;
  virtual ~FileAccessor();

  virtual ErrorValue close() = 0;
  virtual void setIntegerSetting(int value);

  FileSystem* getFileSystem() const { return fileSystem; }
  // The file system's value when it has a non-zero one, else this
  // accessor's own (entered with 0 when missing).
  int getOption(const char* name);
  void setOption(const char* name, int value) { options[name] = value; }

 protected:
  FileSystem* fileSystem;
  std::map<std::string, int> options;
};
