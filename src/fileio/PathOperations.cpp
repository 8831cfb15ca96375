#include "fileio/PathOperations.h"

#include <boost/filesystem.hpp>

#include "base/ErrorValue.h"
#include "base/FileFunctions.h"
#include "base/LogFrontEnds.h"

namespace fs = boost::filesystem;

ErrorValue makeDirectory(const std::string& path) {
  ErrorValue result;
  if (path.empty()) return result;
  boost::system::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) return result;
  if (fs::exists(status))
    result = ErrorValue("'%s' exists and is not a directory.", path.c_str());
  else if (!fs::create_directories(path, error) && (error || !fs::is_directory(path)))
    result = error ? ErrorValue("%s (%s).", error.message().c_str(), errnoText())
                   : ErrorValue("create_directories(%s) failed.", path.c_str());
  result.append("makeDir(): Failed to create directory '%s'.", path.c_str());
  return result;
}

ErrorValue removeDirectory(const std::string& path) {
  ErrorValue result;
  if (path.empty()) return result;
  boost::system::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  if (!error && canonical == canonical.root_path()) {
    result = ErrorValue("The root folder '%s' is never removed.", path.c_str());
  } else {
    const uintmax_t removed = fs::remove_all(path, error);
    if (error) {
      logError("boost:%s (errno = %s).", error.message().c_str(), errnoText());
      result = ErrorValue("boost:%s (errno = %s).", error.message().c_str(), errnoText());
      logError("removeDir(%s) failed.", path.c_str());
    } else {
      logMessage("remove_directories(%s) removed %d dirs and files.", path.c_str(), static_cast<int>(removed));
      logMessage("removeDir(%s) succeeded.", path.c_str());
      if (pathExists(path))
        result = ErrorValue("remove_directories(%s) returned no error but directory still exist.", path.c_str());
    }
  }
  result.append("Failed to remove directory '%s'.", path.c_str());
  return result;
}

bool pathExists(const std::string& path) {
  boost::system::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status);
}

uint64_t fileSizeOf(const std::string& path) {
  boost::system::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error) throw ErrorValue("File not found.");
  return size;
}
