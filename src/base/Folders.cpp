/*
 * Works out folders from environment variables, the executable's path and what exists on disk.
 * userStateDirectory falls back on homeDirectory, and the two find functions share one search,
 * whose result is relative to the application directory. Nothing here creates a folder.
 */
#include "base/Folders.h"

#include "base/Environment.h"
#include "base/ErrorValue.h"
#include "base/PathFunctions.h"

#include <filesystem>
#include <system_error>

namespace {

bool isDirectory(const std::string& path) {
  std::error_code error;
  // The error_code form does not throw when the query fails; such a path counts as no directory.
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

const char* findFolder(const std::string& applicationDirectory, const char* inside,
                       const char* inSourceTree) {
  // The texts are joined as they are, so applicationDirectory must already end in a separator.
  if (isDirectory(applicationDirectory + inside)) return inside;
  if (isDirectory(applicationDirectory + inSourceTree)) return inSourceTree;
  return inside;
}

// Only a path from the root: a drive-letter form is relative here.
bool startsAtRoot(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

std::string homeDirectory() {
  std::string home;
  if (environmentValue("HOME", home)) return home;
  std::string drive;
  std::string path;
  if (environmentValue("HOMEDRIVE", drive) && environmentValue("HOMEPATH", path)) {
    // HOMEDRIVE "C:" and HOMEPATH "\Users\me" give "C:/Users/me".
    std::string joined = drive + path;
    toForwardSlashes(joined);
    return joined;
  }
  return ".";
}

std::string userStateDirectory(const std::string& program) {
  std::string base;
  // An empty or relative XDG_STATE_HOME is passed over and the home folder is tried instead.
  if (environmentValue("XDG_STATE_HOME", base) && startsAtRoot(base)) return base + "/" + program + "/";
  base = homeDirectory();
  // This turns away the "." fallback and drive-letter homes such as "C:/Users/me".
  if (!startsAtRoot(base)) return std::string();
  return base + "/.local/state/" + program + "/";
}

std::string applicationDirectory(const char* executablePath) {
  if (executablePath == nullptr) throw ErrorValue("App Path is Unknown!");
  std::string path = executablePath;
  size_t separator = path.find_last_of("/\\");
  // The separator stays, so that folder names can be appended directly: "/opt/app/run" gives
  // "/opt/app/".
  return separator == std::string::npos ? path : path.substr(0, separator + 1);
}

const char* findHelpersFolder(const std::string& applicationDirectory) {
  return findFolder(applicationDirectory, "Helpers/", "../../../../src/Helpers/");
}

const char* findResourcesFolder(const std::string& applicationDirectory) {
  return findFolder(applicationDirectory, "Resources/", "../../../../src/Resources/");
}
