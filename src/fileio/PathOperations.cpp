/*
 * Wraps boost filesystem calls for creating, removing, finding, listing and copying local files
 * and folders. Status questions use the error_code forms, so an unreadable path becomes an answer
 * or an ErrorValue rather than a filesystem exception. The two tree walks are recursive helpers
 * that carry one result through all levels, while the public functions check the starting path
 * first.
 */
#include "fileio/PathOperations.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdio>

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
  // create_directories returns false without an error when the folder is already there, for
  // example because another process has just made it; the is_directory test turns that case into
  // success.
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
  // Links and dots are resolved before the comparison, so /tmp/.. is also recognised as the root
  // folder.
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
  // Links are followed, so a link to nothing counts as missing, and so does a path whose status
  // cannot be read.
  const fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status);
}

uint64_t fileSizeOf(const std::string& path) {
  boost::system::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error) throw ErrorValue("File not found.");
  return size;
}

namespace {

void logFilesystemError(const boost::system::error_code& error) {
  logError("boost:%s (errno = %s).", error.message().c_str(), errnoText());
}

bool searchFolder(const fs::path& folder, const std::string& name, std::string& found, bool flat) {
  boost::system::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path& path = entry->path();
    const bool isFolder = fs::is_directory(entry->status());
    // Without flat a folder is entered but its own name is never compared; with flat it is
    // compared like a file and not entered.
    if (isFolder && !flat && searchFolder(path, name, found, flat)) return true;
    if ((!isFolder || flat) && path.filename().string() == name) {
      found = path.string();
      return true;
    }
  }
  // A folder that cannot be read is logged and gives no match, so the search goes on in its
  // siblings.
  if (error) logFilesystemError(error);
  return false;
}

bool endsWith(const fs::path& path, const std::string& ending) {
  return ending.empty() || boost::algorithm::iends_with(path.filename().string(), ending);
}

void listFolder(const fs::path& folder, std::list<std::string>& files, bool recursive, const std::string& ending,
                ErrorValue& result) {
  boost::system::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    // One entry that fails does not end the walk: files already listed stay, and result keeps the
    // latest failure.
    try {
      const fs::file_status status = entry->status();
      if (fs::is_directory(status) && recursive) listFolder(entry->path(), files, recursive, ending, result);
      if (fs::is_regular_file(status) && endsWith(entry->path(), ending)) files.push_back(entry->path().string());
    } catch (const fs::filesystem_error& failure) {
      result = ErrorValue("%s", failure.what());
    }
  }
  if (error) result = ErrorValue("%s", error.message().c_str());
}

}  // namespace

bool isPathWritable(const std::string& path) {
  boost::system::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!error && fs::exists(status))
    return (status.permissions() & (fs::owner_write | fs::group_write | fs::others_write)) != 0;
  // For a missing /a/b/new.dpx the scratch file is /a/b/delete_me, which tests the folder that
  // would hold the new file.
  const std::string probe = (fs::path(path).parent_path() / "delete_me").string();
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) return false;
  std::fclose(file);
  std::remove(probe.c_str());
  return true;
}

bool findFileInTree(const std::string& folder, const std::string& name, std::string& found, bool flat) {
  if (!pathExists(folder)) return false;
  // Both names stand for the folder itself; found is left as it was.
  if (name.empty() || name == ".") return true;
  return searchFolder(folder, name, found, flat);
}

ErrorValue listFilesInTree(const std::string& path, std::list<std::string>& files, bool recursive,
                           const std::string& ending) {
  // Matches are added to what files already holds. A missing path adds nothing and is no error.
  ErrorValue result;
  boost::system::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status))
    listFolder(path, files, recursive, ending, result);
  else if (fs::is_regular_file(status) && endsWith(path, ending))
    files.push_back(path);
  return result;
}

ErrorValue copyAsHiddenFile(const std::string& source, std::string& target, bool overwrite, bool) {
  try {
    if (target.empty()) {
      const fs::path from(source);
      // /a/b/look.cube becomes /a/b/.look.cube, and the caller gets that name back through target.
      target = from.parent_path().string() + "/." + from.filename().string();
    }
    // Removing first replaces a target that is a link instead of writing through it to another
    // file.
    if (overwrite && pathExists(target)) fs::remove(target);
    fs::copy_file(source, target, overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none);
  } catch (const std::exception& failure) {
    return ErrorValue(17, "%s", failure.what());
  }
  return ErrorValue();
}

ErrorValue setFileVisible(const std::string& path, bool visible) {
  const bool hidden = fs::path(path).filename().string().rfind('.', 0) == 0;
  // The two flags are opposites, so unequal values mean the name already fits: .look with visible
  // false compares true with false.
  if (hidden != visible) return ErrorValue();
  return ErrorValue("unable to set file attributes - error code %u", static_cast<unsigned>(EPERM));
}
