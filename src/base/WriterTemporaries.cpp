/*
 * Names writers' temporaries and deletes those that dead processes left behind. nextName and
 * temporaryOwner share one name format, so a change to either must be matched in the other.
 * removeStale deletes an entry only when its name, owner, kind and age all qualify, and it ignores
 * failures to delete.
 */
#include "base/WriterTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// A temporary this much unchanged is no write in progress.
constexpr time_t kStaleSeconds = 10 * 60;

bool isDigits(std::string_view text) { return !text.empty() && text.find_first_not_of("0123456789") == text.npos; }

// The process id in a name nextName makes with that prefix and suffix; 0 for
// any other name.
pid_t temporaryOwner(std::string_view name, std::string_view prefix, std::string_view suffix) {
  // The size test keeps prefix and suffix from overlapping: "abc" starts with "ab" and ends with
  // "bc" but is too short for both.
  if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  name.remove_prefix(prefix.size());
  name.remove_suffix(suffix.size());
  const size_t dash = name.find('-');
  // At most nine digits keep the id within 32 bits, so stol cannot overflow.
  if (dash == name.npos || dash > 9 || !isDigits(name.substr(0, dash)) || !isDigits(name.substr(dash + 1))) return 0;
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

bool isOfKind(mode_t mode, WriterTemporaries::Kind kind) {
  return kind == WriterTemporaries::Kind::File ? S_ISREG(mode) : S_ISDIR(mode);
}

}  // namespace

std::string WriterTemporaries::nextName(std::string_view prefix, std::string_view suffix) {
  static std::atomic<unsigned> counter{0};
  return std::string(prefix) + std::to_string(getpid()) + "-" + std::to_string(counter++) + std::string(suffix);
}

void WriterTemporaries::removeStale(const std::string& folder, std::string_view prefix, std::string_view suffix,
                                    Kind kind) {
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), &::closedir);
  if (!entries) return;
  const int folderFd = dirfd(entries.get());
  const time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(entries.get())) {
    const pid_t owner = temporaryOwner(entry->d_name, prefix, suffix);
    // Signal 0 only tests for existence. Failing with EPERM still means a live process, so ESRCH
    // alone counts as gone.
    if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat status {};
    // A symbolic link is judged as itself, is neither kind, and stays. An age of 599 seconds is
    // kept, 600 is not.
    if (fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !isOfKind(status.st_mode, kind) ||
        now - status.st_mtime < kStaleSeconds)
      continue;
    if (kind == Kind::File) {
      (void)::unlinkat(folderFd, entry->d_name, 0);
    } else {
      // With an error code remove_all reports failure without throwing, so the walk goes on.
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(folder) / entry->d_name, ignored);
    }
  }
}
