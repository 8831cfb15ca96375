/*
 * Keeps the current directory as plain text and uses it to turn names into full paths before the
 * local disk is touched. openUrl and changeDir set that text, resolve joins names to it, and the
 * open, size and folder methods go through resolve. Subclasses add the file handling through the
 * virtual hooks.
 */
#include "fileio/FileSystemFile.h"

#include "base/PathFunctions.h"
#include "fileio/PathOperations.h"

FileSystemFile::FileSystemFile(const char* name) : ErrorObject(0, name) {}

FileSystemFile::~FileSystemFile() = default;

ErrorValue FileSystemFile::openUrl(const std::string& url, bool create, int permissions) {
  // closeUrl empties the current directory, so a relative URL is not joined to the folder of the
  // previous one.
  ErrorValue result = closeUrl();
  if (result.isError) return result;
  return create ? createDirPath(url, permissions) : changeDir(url);
}

ErrorValue FileSystemFile::closeUrl() {
  // Runs before the names are cleared because a subclass may name the file in its error text; a
  // failure still clears both.
  ErrorValue result = releaseForCloseUrl();
  currentDir.clear();
  fileName.clear();
  return result;
}

ErrorValue FileSystemFile::releaseForCloseUrl() { return ErrorValue(); }

ErrorValue FileSystemFile::fileOpen(const char* name, int mode, int permissions) {
  if (name == nullptr) {
    reportError("fileOpen: Empty file name.");
    return ErrorValue("Empty file name.");
  }
  if (isFileOpen()) {
    reportStillOpen();
    return ErrorValue("File '%s' is still open. Did you forget to close it?", fileName.c_str());
  }
  accessMode = mode;
  if (*name == '\0') return ErrorValue("No file name specified.");
  fileName = resolve(name);
  return openResolved(mode, permissions);
}

void FileSystemFile::reportStillOpen() const {}

std::string FileSystemFile::resolve(const std::string& name) {
  std::string path = name;
  toForwardSlashes(path);
  if (isAbsolutePath(path)) return path;
  if (!currentDir.empty() && currentDir.back() != '/') currentDir += '/';
  return currentDir + path;
}

ErrorValue FileSystemFile::changeDir(const std::string& path) {
  if (path.empty()) return ErrorValue();
  std::string copy = path;
  toForwardSlashes(copy);
  if (copy.rfind("..", 0) == 0) {
    // Searching from size - 2 skips the closing '/': "/a/b/" finds index 2 and becomes "/a/", and
    // "../c" then yields "/a/c/". With under two characters the subtraction would wrap, so the
    // text is emptied instead.
    const size_t cut = currentDir.size() < 2 ? std::string::npos : currentDir.rfind('/', currentDir.size() - 2);
    currentDir = cut == std::string::npos ? std::string() : currentDir.substr(0, cut + 1);
    if (copy.size() < 3 || copy[2] != '/') return ErrorValue();
    copy.erase(0, 3);
  }
  if (copy.empty()) return ErrorValue();
  if (copy.back() != '/') copy += '/';
  if (isAbsolutePath(copy))
    currentDir = copy;
  else
    currentDir += copy;
  return ErrorValue();
}

ErrorValue FileSystemFile::makeDir(const std::string& path, int) {
  if (path.empty()) return ErrorValue();
  return makeDirectory(resolve(path));
}

bool FileSystemFile::exists(const std::string& path) { return pathExists(resolve(path)); }

ErrorValue FileSystemFile::removeDir(const std::string& path, bool) {
  if (path.empty()) return ErrorValue();
  return removeDirectory(resolve(path));
}

ErrorValue FileSystemFile::fileGetFileSize(const std::string& name, int64_t* size) {
  if (size != nullptr) *size = 0;
  if (name.empty()) return ErrorValue("No file name specified.");
  try {
    // fileSizeOf reports failure by throwing; the caller gets it as a returned error, with the
    // size left at 0.
    const uint64_t bytes = fileSizeOf(resolve(name));
    if (size != nullptr) *size = static_cast<int64_t>(bytes);
  } catch (const ErrorValue& error) {
    return error;
  }
  return ErrorValue();
}

std::string FileSystemFile::getCurrentDir() { return currentDir; }
