/*
 * Reads one folder through opendir and readdir into a filtered, sorted list. Each name not hidden
 * is classed as folder or file, files are then tested against the pattern, and the survivors are
 * sorted with lessThan. Failures come back as text, with the list left empty.
 */
#include "gui/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/NaturalCompare.h"
#include "gui/FileDialog.h"

namespace Gui {

namespace {

struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

bool isFolderEntry(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  // Links and unknown types need the stat below, which follows links: a link to a folder counts as
  // a folder, a broken one as a file.
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return stat(FileDialog::joinPath(folder, entry.d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string FolderListing::read(const std::string& folder, const std::string& pattern, bool foldersOnly) {
  mEntries.clear();
  std::unique_ptr<DIR, FolderCloser> handle(opendir(folder.c_str()));
  if (!handle) return "Cannot read the folder " + folder + ": " + std::strerror(errno);
  for (;;) {
    // Cleared before each call: a failed stat of a broken link sets errno too.
    errno = 0;
    const dirent* entry = readdir(handle.get());
    if (!entry) break;
    if (entry->d_name[0] == '.') continue;
    const bool isFolder = isFolderEntry(folder, *entry);
    // The pattern is applied to files only, so folders stay listed whatever it says.
    if (!isFolder && (foldersOnly || (!pattern.empty() && !FileDialog::matchesPattern(entry->d_name, pattern)))) {
      continue;
    }
    mEntries.push_back({entry->d_name, isFolder});
  }
  // readdir returns null both at the end and on failure; only errno tells them apart.
  if (errno != 0) {
    const std::string reason = std::strerror(errno);
    mEntries.clear();
    return "Cannot read the folder " + folder + ": " + reason;
  }
  std::sort(mEntries.begin(), mEntries.end(), lessThan);
  return std::string();
}

bool FolderListing::lessThan(const Entry& a, const Entry& b) {
  if (a.folder != b.folder) return a.folder;
  const int natural = natCaseCompare(a.name.c_str(), b.name.c_str());
  if (natural != 0) return natural < 0;
  // Names equal but for case, such as "A" and "a", still get a fixed order, which std::sort alone
  // would not promise.
  return a.name < b.name;
}

}  // namespace Gui
