/*
 * Takes path text apart and joins it again, working on a copy with forward slashes where
 * separators matter. splitFileName and stripExtension instead change the caller's string and
 * return the part they look for. The extension functions share extensionDot, which recognises only
 * '/' and so needs the backslashes converted beforehand.
 */
#include "base/PathFunctions.h"

#include "base/StringList.h"

#include <strings.h>
#include <algorithm>
#include <cctype>

namespace {

std::string withForwardSlashes(std::string path) {
  toForwardSlashes(path);
  return path;
}

// The cast is needed because isalpha is undefined for negative char values, which bytes above 0x7F
// can be.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Position of the '.' that starts the extension of the last component, or
// npos when there is none.
size_t extensionDot(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return dot;
  size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: in "dir.d/a" the dot is at 3 and the slash at
  // 5, so there is no extension. A name such as ".profile" does count as having one, starting at
  // 0.
  if (slash != std::string::npos && slash > dot) return std::string::npos;
  return dot;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Appends an extension, adding the '.' unless the extension brings its own.
std::string withExtension(const std::string& stem, const std::string& extension) {
  // An empty extension adds no dot either, so replacing by "" removes the old extension
  // completely.
  if (extension.empty() || extension[0] == '.') return stem + extension;
  return stem + "." + extension;
}

bool extensionIsListed(const std::string& extension, const StringList& known) {
  for (size_t i = 0; i < known.size(); ++i) {
    std::string entry = known.get(i);
    // List entries may come with or without their dot: "mov" and ".mov" both match ".MOV".
    if (entry.empty() || entry[0] != '.') entry.insert(0, ".");
    if (strcasecmp(entry.c_str(), extension.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

int toForwardSlashes(std::string& path) {
  int count = 0;
  for (char& c : path) {
    if (c == '\\') {
      c = '/';
      ++count;
    }
  }
  return count;
}

std::string toUnixPathTrimmed(const std::string& path) {
  if (path.empty()) return {};
  // First everything behind the last slash goes, then all slashes at the end: "a/b//c.dpx" becomes
  // "a/b//" and then "a/b". A path that already ends with '/' loses only its slashes, so "a/b/"
  // also gives "a/b".
  std::string dir = withForwardSlashes(path);
  if (dir.find('/') == std::string::npos) return ".";
  while (dir.size() > 1 && dir.back() != '/') dir.pop_back();
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string toUnixPath(const std::string& path) {
  std::string unixPath = withForwardSlashes(path);
  size_t slash = unixPath.rfind('/');
  return slash == std::string::npos ? unixPath : unixPath.substr(slash + 1);
}

std::string toUnixPath(const char* path) { return path != nullptr ? toUnixPath(std::string(path)) : std::string(); }

std::string splitFileName(std::string& path) {
  // Returns before the slashes are converted, so a path this short keeps even a backslash.
  if (path.size() < 2) return {};
  toForwardSlashes(path);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    std::string name = path;
    path = ".";
    return name;
  }
  std::string name = path.substr(slash + 1);
  // Only the last slash goes with the name: "/a" leaves an empty path and "d//a" leaves "d/".
  path.erase(slash);
  return name;
}

std::string fromCygwinPath(const std::string& path) {
  static const std::string prefix = "/cygdrive/";
  // 12 is the 10 characters of the prefix, the drive letter and the slash behind it, so indexes 10
  // and 11 exist below. "/cygdrive/d" is too short and stays unchanged.
  if (path.size() < 12 || path.compare(0, prefix.size(), prefix) != 0) return path;
  if (!isLetter(path[10]) || path[11] != '/') return path;
  return path.substr(10, 1) + ":/" + path.substr(12);
}

bool isAbsolutePath(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/') return true;
  if (path.size() < 2 || path[1] != ':' || !isLetter(path[0])) return false;
  // A bare "d:" counts as absolute, while "d:x", with no separator after the colon, is relative.
  return path.size() == 2 || path[2] == '\\' || path[2] == '/';
}

bool isRelativePath(const std::string& path) { return !isAbsolutePath(path); }

std::string joinPath(const std::string& first, const std::string& second) {
  std::string head = withForwardSlashes(first);
  std::string tail = withForwardSlashes(second);
  // An empty part adds no slash, so joining "" and "b" gives "b" and not the absolute "/b".
  if (head.empty()) return tail;
  if (tail.empty()) return head;
  if (head == "/" && tail == "/") return "/";
  // One slash is taken off each side of the joint before one is put back: "a/" and "/b" give
  // "a/b". A head of "/" is kept whole, since it is the root.
  if (head != "/" && head.back() == '/') head.pop_back();
  if (tail.front() == '/') tail.erase(0, 1);
  // The tail was just "/": "a" and "/" give "a", without a slash at the end.
  if (tail.empty()) return head;
  return head == "/" ? head + tail : head + "/" + tail;
}

bool endsWithNoCase(std::string_view name, std::string_view ending) {
  // Must come first: with a longer ending, the start position computed below would lie before the
  // name.
  if (name.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

std::string getExtension(const std::string& path) {
  std::string unixPath = withForwardSlashes(path);
  size_t dot = extensionDot(unixPath);
  return dot == std::string::npos ? std::string() : lowerCase(unixPath.substr(dot + 1));
}

std::string stripExtension(std::string& path) {
  if (path.size() < 2) return {};
  toForwardSlashes(path);
  std::string extension = getExtension(path);
  if (!extension.empty()) {
    size_t found = path.rfind("." + extension);
    if (found != std::string::npos) path.erase(found, extension.size() + 1);
  }
  return extension;
}

std::string replaceExtension(const std::string& path, const char* knownExtensions, const char* newExtension) {
  std::string unixPath = withForwardSlashes(path);
  std::string replacement = newExtension != nullptr ? newExtension : "";
  StringList known(knownExtensions != nullptr ? knownExtensions : "", ',');
  size_t dot = extensionDot(unixPath);
  // Comes before the list is consulted, so a path without extension gets the new one whatever the
  // list holds.
  if (dot == std::string::npos) return withExtension(unixPath, replacement);
  // With the list "mov,mxf" and the new extension "wav", "a.mov" becomes "a.wav" while "a.txt"
  // comes back unchanged.
  if (!known.empty() && !extensionIsListed(unixPath.substr(dot), known)) return unixPath;
  return withExtension(unixPath.substr(0, dot), replacement);
}
