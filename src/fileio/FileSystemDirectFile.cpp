/*
 * Reads and writes local files through a single stdio handle. The base class's fileOpen resolves
 * the name and comes through openResolved to internalFileOpen, which sets the handle; reads,
 * writes and seeks work on it until closeStream drops it, for fileClose as well as closeUrl.
 * Failures are logged and returned as an ErrorValue.
 */
#include "fileio/FileSystemDirectFile.h"

#include "base/CodePageConversion.h"
#include "base/FileFunctions.h"

FileSystemDirectFile::FileSystemDirectFile() : FileSystemFile("FileSystemDirectFile") {}

FileSystemDirectFile::FileSystemDirectFile(const FileSystemDirectFile& other) : FileSystemFile(other) {}

// Has to happen here: the base destructor could no longer reach this class's releaseForCloseUrl,
// and an open file would stay open.
FileSystemDirectFile::~FileSystemDirectFile() { closeUrl(); }

std::unique_ptr<FileSystem> FileSystemDirectFile::clone() const {
  return std::make_unique<FileSystemDirectFile>(*this);
}

// The flag does not change how a file is accessed; opening for writing with it on logs a warning
// and goes through stdio as usual.
ErrorValue FileSystemDirectFile::setDirectIo(bool on) {
  directIo = on;
  setOption("directIo", on ? 1 : 0);
  return ErrorValue();
}

ErrorValue FileSystemDirectFile::closeStream(const char* caller, const char* kind) {
  // Nothing open counts as success, so openUrl can close first on a fresh object and the
  // destructor can run after fileClose.
  if (file == nullptr) return ErrorValue();
  // fclose writes out what stdio still buffers, so a full disk may show up only here. The handle
  // is unusable afterwards even on failure, hence it is dropped in both cases.
  const bool failed = std::fclose(file) != 0;
  file = nullptr;
  openMode.clear();
  if (!failed) return ErrorValue();
  reportError("%s: Failed to close %s '%s (%s)'.", caller, kind, fileName.c_str(), errnoText());
  return ErrorValue("Could not close %s '%s' (%s).", kind, fileName.c_str(), errnoText());
}

ErrorValue FileSystemDirectFile::releaseForCloseUrl() { return closeStream("closeUrl", "url"); }

void FileSystemDirectFile::reportStillOpen() const {
  reportError("fileOpen: Internal error: file '%s' is still open, file descriptor is %d", fileName.c_str(),
              fileno(file));
}

ErrorValue FileSystemDirectFile::openResolved(int mode, int) { return internalFileOpen(fileName, mode); }

ErrorValue FileSystemDirectFile::internalFileOpen(const std::string& path, int mode) {
  if (file != nullptr) {
    reportError("internalFileOpen: File '%s' is still open!", fileName.c_str());
    return ErrorValue("Cannot open file while another file is still open!");
  }
  static const char* const modes[] = {"rb", "wb", "rb+"};
  // The mode indexes the table above, so its range is checked first: 0 reads, 1 creates or empties
  // the file, 2 updates a file that must exist.
  if (mode < 0 || mode > 2) {
    reportError("fileOpen: Unknown mode '%d'.", mode);
    return ErrorValue("Unknown mode for opening file.");
  }
  if (mode == 1 && directIo) {
    printDebug("fileOpen: direct write %s", "enabled");
    printWarning("fileOpen: direct write has no effect with PEXOR_USES_FILE.");
  }
  openMode = modes[mode];
  const std::string systemPath = utf8FileNames() ? fromUtf8(path) : path;
  file = std::fopen(systemPath.c_str(), openMode.c_str());
  if (file == nullptr) {
    openMode.clear();
    reportError("fileOpen: Failed to open file '%s (%s)'.", fileName.c_str(), errnoText());
    return ErrorValue("Could not open file '%s' (%s).", fileName.c_str(), errnoText());
  }
  return ErrorValue();
}

ErrorValue FileSystemDirectFile::fileClose() {
  ErrorValue result = closeStream("fileClose", "file");
  // Cleared after closeStream, whose messages still need the name.
  fileName.clear();
  return result;
}

ErrorValue FileSystemDirectFile::fileSeek(int64_t offset, int) {
  if (file == nullptr) {
    reportError("fileSeek: File '%s' has not been opened.", fileName.c_str());
    return ErrorValue("Failed to read to file '%s'.", fileName.c_str());
  }
  if (offset < 0 || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    reportError("fileSeek: bad offset %lld into file '%s' (%s)", static_cast<long long>(offset), fileName.c_str(),
                errnoText());
    return ErrorValue("Failed to read from file '%s'.", fileName.c_str());
  }
  return ErrorValue();
}

ErrorValue FileSystemDirectFile::fileRead(void* buffer, int64_t offset, int64_t size) {
  // fread returns 0 for an empty request, which the test below would take for a failure.
  if (size == 0) return ErrorValue();
  if (file == nullptr) {
    reportError("fileRead: File '%s' has not been opened for reading.", fileName.c_str());
    return ErrorValue("Failed to read to file '%s'.", fileName.c_str());
  }
  // -1 reads on from the current position; other negative offsets are refused by fileSeek.
  if (offset != -1) {
    ErrorValue seek = fileSeek(offset, 0);
    if (seek.isError) return seek.append("fileRead failed.");
  }
  // Asks for one item of size bytes, so it is all or nothing: 10 bytes wanted with 6 left gives 0
  // items and an error. A negative size is caught before the cast would make it huge.
  if (size < 0 || std::fread(buffer, static_cast<size_t>(size), 1, file) != 1) {
    reportError("fileRead: read failed (read %d bytes != %d)", 0, 1);
    return ErrorValue("Failed to read from file '%s'.", fileName.c_str());
  }
  return ErrorValue();
}

ErrorValue FileSystemDirectFile::fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) {
  if (size == 0) return ErrorValue();
  if (file == nullptr) {
    reportError("fileTryRead: File '%s' has not been opened for reading.", fileName.c_str());
    return ErrorValue("Failed to read to file '%s'.", fileName.c_str());
  }
  if (offset != -1) {
    ErrorValue seek = fileSeek(offset, 0);
    if (seek.isError) return seek.append("fileTryRead failed.");
  }
  // Items of one byte make fread return a byte count, so 10 wanted with 6 left succeeds with 6. A
  // count of 0, as at the end of the file, is an error.
  const size_t count = size < 0 ? 0 : std::fread(buffer, 1, static_cast<size_t>(size), file);
  if (count == 0) {
    reportError("fileTryRead: read failed");
    return ErrorValue("Failed to read from file '%s'.", fileName.c_str());
  }
  if (bytesRead != nullptr) *bytesRead = static_cast<int64_t>(count);
  return ErrorValue();
}

ErrorValue FileSystemDirectFile::fileWrite(const void* buffer, int64_t offset, int64_t size) {
  if (file == nullptr) {
    reportError("fileWrite: File '%s' has not been opened for writing.", fileName.c_str());
    return ErrorValue("Failed to write to file '%s'.", fileName.c_str());
  }
  // Unlike the reads, a write has no -1 for the current position; a negative offset fails in
  // fileSeek.
  ErrorValue seek = fileSeek(offset, 0);
  if (seek.isError) return seek.set("Failed to write to file '%s'.", fileName.c_str());
  if (size < 0 || (size > 0 && std::fwrite(buffer, static_cast<size_t>(size), 1, file) != 1)) {
    reportError("fileWrite: write failed (%d != %d)", 0, 1);
    return ErrorValue("Failed to write to file '%s' (%s).", fileName.c_str(), errnoText());
  }
  return ErrorValue();
}
