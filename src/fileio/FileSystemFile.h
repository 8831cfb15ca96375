#pragma once

#include "fileio/FileSystem.h"

// Common base of the local file systems: the current directory of the
// opened URL and the folder work on the local disk. Relative names are
// joined to the current directory.
class FileSystemFile : public FileSystem {
 public:
  FileSystemFile() = default;
  FileSystemFile(const FileSystemFile&) = default;
  ~FileSystemFile() override;

  // Closes first, then enters the URL (creating it when asked).
  ErrorValue openUrl(const std::string& url, bool create, int permissions) override;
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

  std::string currentDir;
};
