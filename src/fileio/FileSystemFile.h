#pragma once

#include "base/ErrorObject.h"
#include "fileio/FileSystem.h"

// Common base of the local file systems: the current directory of the
// opened URL and the folder work on the local disk. Relative names are
// joined to the current directory. Each local file system logs under its
// own class name.
//
// It also holds the steps every local file system takes around its own file
// handling, so a subclass supplies only what differs: whether a file is open,
// how it opens one that was named, and what closing the URL does to it.
class FileSystemFile : public FileSystem, public ErrorObject {
 public:
  explicit FileSystemFile(const char* name);
  // Copies the folder and the settings, never an open file; logs under the
  // same name.
  FileSystemFile(const FileSystemFile&) = default;
  ~FileSystemFile() override;

  // Closes first, then enters the URL (creating it when asked).
  ErrorValue openUrl(const std::string& url, bool create, int permissions) override;
  // Releases what releaseForCloseUrl says, then forgets the folder and the file name.
  ErrorValue closeUrl() override;
  // Refuses a missing name and a second open file, records the access mode,
  // refuses an empty name, resolves the name into fileName and then opens it
  // with openResolved.
  ErrorValue fileOpen(const char* name, int accessMode, int permissions) override;
  ErrorValue fileGetFileSize(const std::string& name, int64_t* size) override;
  ErrorValue makeDir(const std::string& path, int permissions) override;
  bool exists(const std::string& path) override;
  ErrorValue removeDir(const std::string& path, bool useRmd) override;
  // A change of the text only: never touches the disk and never fails.
  ErrorValue changeDir(const std::string& path) override;
  std::string getCurrentDir() override;

 protected:
  // The name with '/' for '\', joined to the current directory unless it is
  // absolute.
  std::string resolve(const std::string& name);

  virtual bool isFileOpen() const = 0;
  // Logs why a second file cannot be opened; by default nothing is logged.
  virtual void reportStillOpen() const;
  // Opens fileName (already resolved) in the access mode.
  virtual ErrorValue openResolved(int accessMode, int permissions) = 0;
  // What closing the URL does to an open file; by default it stays open
  // until fileClose or the destructor.
  virtual ErrorValue releaseForCloseUrl();

  std::string currentDir;
};
