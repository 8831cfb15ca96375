#include "base/FreeName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>

namespace {

// Moves from to name unless an entry of that name, a link included, is there
// already: in one step where the file system can, else by a second link to
// the file. errno tells why it did not.
bool moveToNewName(const std::string& from, const std::string& name) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), name.c_str()) != 0) return false;
  (void)::unlink(from.c_str());
  return true;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first bytes of text, at most limit of them, ending before a character
// rather than inside one.
std::string cutToFit(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t cut = limit;
  while (cut > 0 && isContinuationByte(text[cut])) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::string copyName(const std::string& path, unsigned n) {
  if (n == 0) return path;
  const std::filesystem::path original(path);
  const std::string folder = original.has_parent_path() ? original.parent_path().string() : ".";
  const std::string suffix = " copy (" + std::to_string(n) + ")";
  std::string stem = original.stem().string();
  std::string extension = original.extension().string();
  // An extension too long to leave room for the suffix is shortened with the stem.
  if (suffix.size() + extension.size() >= NAME_MAX) {
    stem += extension;
    extension.clear();
  }
  return folder + "/" + cutToFit(stem, NAME_MAX - suffix.size() - extension.size()) + suffix + extension;
}

int moveToFreeName(const std::string& from, const FreeNames& names, std::string& taken) {
  for (unsigned n = 0;; ++n) {
    const std::string name = names(n);
    if (moveToNewName(from, name)) {
      taken = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
}
