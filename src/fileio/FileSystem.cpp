/*
 * Supplies the default behaviour that concrete file systems inherit: stored settings and options,
 * and the walk that creates a directory path. That walk relies on the derived class's makeDir()
 * and changeDir(), and changes the current directory as it goes.
 */
#include "fileio/FileSystem.h"

#include <atomic>

#include "base/PathFunctions.h"

namespace {

std::atomic<bool> utf8Names{false};

// Collapses every run of '/' into one.
std::string singleSlashes(const std::string& path) {
  std::string result;
  for (char c : path)
    if (c != '/' || result.empty() || result.back() != '/') result += c;
  return result;
}

}  // namespace

FileSystem::~FileSystem() = default;

int FileSystem::getAccessMode() { return accessMode; }

ErrorValue FileSystem::fileGetFileSize(const std::string&, int64_t* size) {
  // The size is set even though the call fails, so the caller does not read an unset value.
  if (size != nullptr) *size = 0;
  return ErrorValue("Not supported for this FileSystem.");
}

ErrorValue FileSystem::createDirPath(const std::string& path, int permissions) {
  std::string work = path;
  toForwardSlashes(work);
  ErrorValue result;
  if (work.rfind("ftp://", 0) == 0) {
    const size_t slash = work.find('/', 7);
    if (slash == std::string::npos)
      result = ErrorValue("The directory path of this URL names no folder after the host.");
    else
      work = work.substr(slash);
  }
  if (!result.isError) {
    // A doubled slash would break the walk below: "a//b" would yield "a" and then "/b", which is
    // an absolute path.
    work = singleSlashes(work);
    size_t start = 0;
    while (start < work.size() && !result.isError) {
      size_t end = work.find('/', start + 1);
      if (end == std::string::npos) end = work.size();
      // The first component keeps its leading slash and the later ones have none: "/a/b" gives
      // "/a", then "b" relative to the directory just entered.
      const std::string component = work.substr(start, end - start);
      result = makeDir(component, permissions);
      if (!result.isError) result = changeDir(component);
      start = end + 1;
    }
  }
  result.append("createDirPath(%s, access = %d) failed", path.c_str(), permissions);
  return result;
}

ErrorValue FileSystem::setDirectIo(bool on) {
  directIo = on;
  return ErrorValue();
}

void FileSystem::setIntegerSetting(int value) { integerSetting = value; }

std::string FileSystem::getFileName() { return fileName; }

int FileSystem::getOption(const char* name) { return options[name]; }

void FileSystem::setOption(const char* name, int value) { options[name] = value; }

void FileSystem::setUtf8FileNames(bool on) { utf8Names = on; }

bool FileSystem::utf8FileNames() { return utf8Names; }
