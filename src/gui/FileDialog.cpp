/*
 * Holds the file chooser's rules as free functions without shared state: what each variant allows,
 * which names a type row matches, and how paths are taken apart, joined and shown.
 * makeFilterRows() builds pattern strings joined with ';', and matchesPattern() and
 * extensionToAppend() read them back through forEachPattern(). Only the functions that must tell
 * folders from files ask the file system; the others work on text alone.
 */
#include "gui/FileDialog.h"

#include <sys/stat.h>

#include <cstddef>
#include <string_view>

#include "base/Folders.h"
#include "gui/Utf8.h"

namespace Gui::FileDialog {

namespace {

// Folds ASCII letters only, so the bytes of multi-byte UTF-8 characters pass unchanged and the
// locale has no influence.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithFolded(std::string_view name, std::string_view suffix) {
  if (suffix.size() > name.size()) return false;
  // Compares from where the suffix would begin: for "Look.CUBE" and ".cube" that is 9 - 5 = 4.
  const size_t start = name.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (lower(name[start + i]) != lower(suffix[i])) return false;
  }
  return true;
}

// Only "*.*" and "*.ext" patterns are made by the chooser.
bool matchesOne(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (pattern.size() < 3 || pattern.substr(0, 2) != "*.") return false;
  // The dot stays in the suffix, so "*.cube" does not match "mycube". The name must also be longer
  // than the suffix, which leaves out a file called just ".cube".
  const std::string_view suffix = pattern.substr(1);
  return name.size() > suffix.size() && endsWithFolded(name, suffix);
}

// Calls visit for each non-empty pattern until it returns true. In "*.cube;;*.3dl" the pieces
// start at 0, 7 and 8, and the empty one at 7 is skipped.
template <typename Visit>
void forEachPattern(std::string_view patterns, Visit visit) {
  size_t start = 0;
  while (start <= patterns.size()) {
    const size_t end = patterns.find(';', start);
    const std::string_view one = patterns.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                                         : end - start);
    if (!one.empty() && visit(one)) return;
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Not the opposite of isFolder(): a missing or empty path makes both false.
bool isOtherThanFolder(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace

std::string filterDescription(const std::string& extension) {
  if (extension == "krcproj") return "KOVARAW Converter 3 Project";
  if (extension == "edl") return "Edit Decision List";
  return extension;
}

std::vector<FilterRow> makeFilterRows(const std::vector<std::string>& extensions) {
  std::vector<FilterRow> rows;
  std::string allPatterns;
  for (const std::string& extension : extensions) {
    if (extension.empty()) continue;
    const std::string pattern = "*." + extension;
    rows.push_back({filterDescription(extension), pattern});
    if (!allPatterns.empty()) allPatterns += ';';
    allPatterns += pattern;
  }
  if (rows.empty()) return rows;
  // The size is tested before the general rows go in, so it counts extensions only. "All files" is
  // inserted last to end up first: "cube" and "3dl" give "All files", "All known files" with
  // "*.cube;*.3dl", then the two single rows.
  if (rows.size() >= 2) rows.insert(rows.begin(), FilterRow{"All known files", allPatterns});
  rows.insert(rows.begin(), FilterRow{"All files", "*.*"});
  return rows;
}

// Flags not set in a case keep their false default. Of the two basket variants only BasketPicker
// has a separate add button; BasketFiles collects through its OK button.
VariantSettings settingsFor(Variant variant) {
  VariantSettings settings;
  switch (variant) {
    case Variant::Open:
      settings.okLabel = "Open";
      break;
    case Variant::Folder:
      settings.pickFolders = true;
      settings.proposeFileName = true;
      settings.okLabel = "Select Folder";
      break;
    case Variant::Save:
      settings.save = true;
      settings.proposeFileName = true;
      settings.okLabel = "Save";
      break;
    case Variant::BasketPicker:
      settings.multiSelection = true;
      settings.addButton = true;
      settings.closeButton = true;
      settings.proposeFileName = true;
      settings.okLabel = "Open";
      break;
    case Variant::BasketFiles:
      settings.multiSelection = true;
      settings.closeButton = true;
      settings.proposeFileName = true;
      settings.okLabel = "Add";
      break;
  }
  return settings;
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
  bool matched = false;
  // The assignment's value is returned to the visitor, so the search stops at the first match.
  forEachPattern(pattern, [&](std::string_view one) { return matched = matchesOne(name, one); });
  return matched;
}

std::string extensionToAppend(const std::string& name, const std::string& pattern,
                              const std::string& defaultExtension) {
  const size_t dot = name.rfind('.');
  // "grade.cube" already has an extension and gets none. A dot in first place, as in ".look", only
  // marks a hidden file and does not count.
  if (dot != std::string::npos && dot != 0 && dot + 1 < name.size()) return std::string();
  std::string rowExtension;
  int count = 0;
  forEachPattern(pattern, [&](std::string_view one) {
    ++count;
    if (one.size() > 2 && one.substr(0, 2) == "*." && one != "*.*") rowExtension = one.substr(2);
    return false;
  });
  // A row with several patterns does not say which extension is meant, so it falls back to the
  // default, as "*.*" does.
  if (count == 1 && !rowExtension.empty()) return rowExtension;
  return defaultExtension;
}

std::string addButtonLabel(size_t selected, bool onlyOneIsFolder) {
  if (selected == 0) return "Add current folder";
  if (selected == 1) return onlyOneIsFolder ? "Add folder" : "Add file";
  return "Add items";
}

std::string initialFolder(const std::string& path) {
  if (isFolder(path)) return path;
  // An existing file opens its folder; a path that does not exist opens the
  // home folder rather than some folder above it.
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && isOtherThanFolder(path)) {
    // For a file directly under the root, such as "/notes", the part before the slash is empty, so
    // the root is named explicitly.
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    if (isFolder(folder)) return folder;
  }
  return homeDirectory();
}

// "Save As" gives "FileDialog.SaveAs.LastFolder". Titles that differ only in spaces or punctuation
// share a key, and one without ASCII letters or digits uses "Untitled".
std::string lastFolderKey(const std::string& title) {
  std::string kind;
  for (char c : title) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kind += c;
  }
  return "FileDialog." + (kind.empty() ? std::string("Untitled") : kind) + ".LastFolder";
}

// Works from the text when the path is not an existing folder, so a file still to be saved as
// "/a/b.cube" gives "/a".
std::string answeredFolder(const std::vector<std::string>& paths) {
  if (paths.empty()) return std::string();
  const std::string& path = paths.front();
  if (isFolder(path)) return path;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string displayName(const std::string& name) {
  std::string shown;
  size_t index = 0;
  while (index < name.size()) {
    unsigned int count = 1;
    const int character = utf8Next(name.data() + index, name.size() - index, count);
    // One '?' replaces the whole character, since the index moves on by its byte count; "a", tab,
    // "b" becomes "a?b".
    if (character < 0x20 || character == 0x7F) {
      shown += '?';
    } else {
      shown.append(name, index, count);
    }
    index += count;
  }
  return shown;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Trailing slashes go first, or "/a/b/" would give "/a/b" instead of "/a". A name without a slash
// comes back as it is.
std::string parentFolder(const std::string& folder) {
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return trimmed;
  if (slash == 0) return "/";
  return trimmed.substr(0, slash);
}

}  // namespace Gui::FileDialog
