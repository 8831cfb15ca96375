#pragma once

#include <string>
#include <string_view>

// Path text functions. Every backslash is read as '/' before a path is taken
// apart and results use '/'. None of them touches the file system.

// Replaces every backslash by '/'; returns how many were replaced.
int toForwardSlashes(std::string& path);

// The directory part: "." when the path holds no '/', trailing '/' removed
// (so "/a.dpx" gives an empty string).
std::string toUnixPathTrimmed(const std::string& path);

// The last component; empty when the path ends with '/'.
std::string toUnixPath(const std::string& path);
std::string toUnixPath(const char* path);

// Returns the file name and leaves the directory part in path ("." when there
// is none); a path shorter than two characters is left alone and gives "".
std::string splitFileName(std::string& path);

// "/cygdrive/d/x" becomes "d:/x"; any other path is returned unchanged.
std::string fromCygwinPath(const std::string& path);

bool isAbsolutePath(const std::string& path);
bool isRelativePath(const std::string& path);

// Joins two parts with exactly one '/' between them.
std::string joinPath(const std::string& first, const std::string& second);

// Whether a name ends with the given ending in any letter case ("A001.MOV"
// ends with ".mov"): the one rule by which every list of clips tells their
// kinds, since file systems that ignore case hand out names in any case.
bool endsWithNoCase(std::string_view name, std::string_view ending);

// The lower-cased text after the last '.' of the last component, or "".
std::string getExtension(const std::string& path);

// Removes the extension from path (which also gets '/' for backslashes) and
// returns it lower-cased; a path shorter than two characters gives "".
std::string stripExtension(std::string& path);

// Replaces the extension of path by newExtension. With a comma-separated list
// of known extensions only a listed extension (compared case-insensitively) is
// replaced, a path without extension gets the new one and any other path is
// returned unchanged; with an empty list any extension is replaced.
std::string replaceExtension(const std::string& path, const char* knownExtensions, const char* newExtension);
