/*
 * Forwards file and directory calls to a single implementation object, which openUrl creates after
 * looking at the start of the URL and at the two switches. The choice is kept in kind: 0 for
 * nothing open, 1 for local files, 2 for compressed files, 3 for FTP. One file system is held at a
 * time, so openUrl refuses until closeUrl has dropped the previous one. With nothing open, most
 * operations log and report an error, while closing counts as success. fileOpen may start from a
 * closed object, since it then opens the folder of the name itself.
 */
#include "fileio/FileSystemUrl.h"

#include <boost/algorithm/string/predicate.hpp>

#include "base/PathFunctions.h"
#include "fileio/FileSystemBgzFile.h"
#include "fileio/FileSystemDirectFile.h"
#include "fileio/FileSystemFileStream.h"
#include "fileio/FileSystemFtp.h"

FileSystemUrl::FileSystemUrl() : ErrorObject(0, "FileSystemUrl") {}

FileSystemUrl::FileSystemUrl(const FileSystemUrl& other)
    : FileSystem(other),
      ErrorObject(0, "FileSystemUrl"),
      kind(other.kind),
      useDirectFile(other.useDirectFile),
      useCompressedFile(other.useCompressedFile) {
  // Without an implementation there is nothing to clone, so the copy starts closed and keeps just
  // the switches.
  if (kind == 0 || !other.implementation) return;
  implementation = other.implementation->clone();
  // The clone is given this object's direct IO setting again, because openUrl and setDirectIo pass
  // it on only to the implementation they work with.
  if (kind == 1 && useDirectFile) implementation->setDirectIo(directIo);
  // The switch may have been turned off since the source was opened; the copy follows the kind
  // really in use.
  if (kind == 2) useCompressedFile = true;
}

FileSystemUrl::~FileSystemUrl() = default;

std::unique_ptr<FileSystem> FileSystemUrl::clone() const { return std::make_unique<FileSystemUrl>(*this); }

// The two texts are separate because the log line names the operation, while the returned message
// is worded for the caller. Both pass through "%s", so a percent sign in them is not taken as a
// format.
ErrorValue FileSystemUrl::notOpen(const char* logged, const char* message) const {
  reportError("%s", logged);
  return ErrorValue("%s", message);
}

ErrorValue FileSystemUrl::openUrl(const std::string& url, bool create, int permissions) {
  // The converted copy serves only to recognise the prefix; the implementation receives the URL as
  // the caller wrote it.
  std::string copy = url;
  toForwardSlashes(copy);
  if (implementation) {
    reportError("openUrl: File system is already open.");
    return ErrorValue("The file system is already open. Please close it before opening another one.");
  }
  if (boost::algorithm::istarts_with(copy, "ftp://")) {
    implementation = std::make_unique<FileSystemFtp>();
    kind = 3;
  } else if (copy.rfind("//", 0) == 0) {
    implementation = std::make_unique<FileSystemDirectFile>();
    // Paths starting with "//" run without direct IO, whatever setting this object remembers, and
    // the create request is dropped for them.
    implementation->setDirectIo(false);
    kind = 1;
    create = false;
  } else if (useCompressedFile) {
    implementation = std::make_unique<FileSystemBgzFile>();
    kind = 2;
  } else if (useDirectFile) {
    implementation = std::make_unique<FileSystemDirectFile>();
    kind = 1;
    implementation->setDirectIo(directIo);
  } else {
    implementation = std::make_unique<FileSystemFileStream>();
    kind = 1;
  }
  return implementation->openUrl(url, create, permissions);
}

// Closing a closed object succeeds. The implementation is dropped even when its own close fails,
// so the object can be opened again and the error is still returned.
ErrorValue FileSystemUrl::closeUrl() {
  if (!implementation) return ErrorValue();
  ErrorValue result = implementation->closeUrl();
  implementation.reset();
  kind = 0;
  return result;
}

ErrorValue FileSystemUrl::fileOpen(const char* name, int mode, int permissions) {
  const char* openName = name;
  std::string fileOnly;
  if (!implementation && name != nullptr) {
    std::string path = name;
    toForwardSlashes(path);
    const size_t slash = path.rfind('/');
    // The slash stays with the folder, so "data/run/a.txt" gives "data/run/" and "a.txt", and
    // "/a.txt" gives "/" rather than an empty folder. A name without a slash opens ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // The folder may be an FTP URL that carries a password, so it is masked before it is logged.
    reportError("fileOpen: opening url %s.", FileSystemFtp::maskPassword(folder).c_str());
    ErrorValue opened = openUrl(folder, false, permissions);
    if (opened.isError) return opened;
    // The folder part is the URL now; the implementation joins the name to it.
    fileOnly = slash == std::string::npos ? path : path.substr(slash + 1);
    // fileOnly is declared outside this block because openName points into it until the call at
    // the end.
    openName = fileOnly.c_str();
  }
  // Reached with no implementation only when the name is null, as a failed openUrl has already
  // returned.
  if (!implementation) {
    reportError("fileOpen: No file system.");
    return ErrorValue("Cannot open file because no file system has been opened.");
  }
  return implementation->fileOpen(openName, mode, permissions);
}

ErrorValue FileSystemUrl::fileClose() { return implementation ? implementation->fileClose() : ErrorValue(); }

int FileSystemUrl::getAccessMode() {
  if (implementation) return implementation->getAccessMode();
  reportError("getAccessMode: Failed to open file since no file system is open.");
  return 0;
}

ErrorValue FileSystemUrl::fileSeek(int64_t offset, int origin) {
  if (implementation) return implementation->fileSeek(offset, origin);
  return notOpen("fileSeek: Failed to seek in file since no file system is open.",
                 "fileSeek: Failed to seek in file since no file system is open.");
}

ErrorValue FileSystemUrl::fileRead(void* buffer, int64_t offset, int64_t size) {
  if (implementation) return implementation->fileRead(buffer, offset, size);
  return notOpen("fileRead: Failed to open file since no file system is open.",
                 "Failed to open file since no file system is open.");
}

ErrorValue FileSystemUrl::fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) {
  if (implementation) return implementation->fileTryRead(buffer, offset, size, bytesRead);
  return notOpen("fileTryRead: Failed to open file since no file system is open.",
                 "Failed to open file since no file system is open.");
}

ErrorValue FileSystemUrl::fileWrite(const void* buffer, int64_t offset, int64_t size) {
  if (implementation) return implementation->fileWrite(buffer, offset, size);
  return notOpen("fileWrite: Failed to open file since no file system is open.",
                 "Failed to open file since no file system is open.");
}

ErrorValue FileSystemUrl::fileGetFileSize(const std::string& name, int64_t* size) {
  if (implementation) return implementation->fileGetFileSize(name, size);
  return notOpen("fileGetFileSize: Failed get file size since no file system is open.",
                 "Failed to get file size since no file system is open.");
}

ErrorValue FileSystemUrl::makeDir(const std::string& path, int permissions) {
  if (implementation) return implementation->makeDir(path, permissions);
  return notOpen("makeDir: No file system.", "Failed to create directory because no file system has been opened.");
}

bool FileSystemUrl::exists(const std::string& path) {
  if (implementation) return implementation->exists(path);
  reportError("exists: No file system.");
  return false;
}

ErrorValue FileSystemUrl::removeDir(const std::string& path, bool useRmd) {
  if (implementation) return implementation->removeDir(path, useRmd);
  return notOpen("removeDir: No file system.", "Failed to remove directory because no file system has been opened.");
}

ErrorValue FileSystemUrl::changeDir(const std::string& path) {
  if (implementation) return implementation->changeDir(path);
  return notOpen("changeDir: No file system.", "Cannot cange directory because no file system has been opened.");
}

ErrorValue FileSystemUrl::createDirPath(const std::string& path, int permissions) {
  if (implementation) return implementation->createDirPath(path, permissions);
  return notOpen("createDirPath: No file system.",
                 "Cannot create subdirectories because no file system has been opened.");
}

std::string FileSystemUrl::getCurrentDir() {
  if (implementation) return implementation->getCurrentDir();
  reportError("getCurrentDir: Failed to get current directory since no file system is open.");
  return std::string();
}

ErrorValue FileSystemUrl::setDirectIo(bool on) {
  if (!implementation)
    return notOpen("setDirectIo: No file system.", "Cannot set direct IO because no file system has been opened.");
  // Remembered as well as forwarded: a later openUrl with the direct-file switch on, and the copy
  // constructor, apply this value to the implementation they create.
  directIo = on;
  return implementation->setDirectIo(on);
}

void FileSystemUrl::setIntegerSetting(int value) {
  if (implementation) implementation->setIntegerSetting(value);
}

std::string FileSystemUrl::getFileName() { return implementation ? implementation->getFileName() : std::string(); }

int FileSystemUrl::getOption(const char* name) { return implementation ? implementation->getOption(name) : 0; }
