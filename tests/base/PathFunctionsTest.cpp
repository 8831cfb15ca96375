/*
 * Checks the path helpers on tables of strings; none of the paths has to exist. Backslashes are
 * accepted as separators and come back as forward slashes. toForwardSlashes(), splitFileName() and
 * stripExtension() change the string they are given, while the others are checked by their return
 * value alone. Several rules turn on edge cases such as one-character paths, a trailing separator
 * or a dot in a folder name.
 */
#include "base/PathFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathFunctions, ToForwardSlashesCountsReplacements) {
  std::string path = "C:\\clips\\day1/a.mov";
  // Only the two backslashes count; the slash that was already there does not.
  EXPECT_EQ(toForwardSlashes(path), 2);
  EXPECT_EQ(path, "C:/clips/day1/a.mov");
}

TEST(PathFunctions, DirectoryAndFileParts) {
  struct Case {
    std::string path, directory, lastComponent;
  };
  // toUnixPathTrimmed() gives the folder and toUnixPath() the last component. A bare name has the
  // folder ".", but a file in the root has "", the same as an empty path. A run of slashes before
  // the last component is dropped whole.
  const Case cases[] = {
      {"C:\\clips\\a.dpx", "C:/clips", "a.dpx"},
      {"clips/a.dpx", "clips", "a.dpx"},
      {"a/b", "a", "b"},
      {"a.dpx", ".", "a.dpx"},
      {"/a.dpx", "", "a.dpx"},
      {"dir/", "dir", ""},
      {"/", "", ""},
      {"x", ".", "x"},
      {"", "", ""},
      {"/media/card//A001.mov", "/media/card", "A001.mov"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUnixPathTrimmed(c.path), c.directory) << c.path;
    EXPECT_EQ(toUnixPath(c.path), c.lastComponent) << c.path;
  }
  EXPECT_EQ(toUnixPath(static_cast<const char*>(nullptr)), "");
}

TEST(PathFunctions, SplitFileName) {
  struct Case {
    std::string path, name, remaining;
  };
  // A path of one character is not split: "a" stays as it is with an empty name, whereas
  // toUnixPath() returns such a path as the name.
  const Case cases[] = {
      {"a", "", "a"},      {"dir\\f.dpx", "f.dpx", "dir"}, {"f.dpx", "f.dpx", "."}, {"/f.dpx", "f.dpx", ""},
      {"a/b/", "", "a/b"},
  };
  for (const Case& c : cases) {
    // The call cuts the name off its argument, so it works on a copy of the table's constant
    // entry.
    std::string path = c.path;
    EXPECT_EQ(splitFileName(path), c.name) << c.path;
    EXPECT_EQ(path, c.remaining) << c.path;
  }
}

TEST(PathFunctions, FromCygwinPath) {
  EXPECT_EQ(fromCygwinPath("/cygdrive/d/x/y"), "d:/x/y");
  EXPECT_EQ(fromCygwinPath("/cygdrive/c/"), "c:/");
  // The drive letter must be followed by a slash, and must be a letter; otherwise the path is
  // returned unchanged.
  EXPECT_EQ(fromCygwinPath("/cygdrive/c"), "/cygdrive/c");
  EXPECT_EQ(fromCygwinPath("/cygdrive/1/x"), "/cygdrive/1/x");
  EXPECT_EQ(fromCygwinPath("/home/user/x"), "/home/user/x");
}

TEST(PathFunctions, AbsoluteAndRelative) {
  // A drive counts as absolute alone or before a separator, so "C:" is and "C:x" is not. Server
  // paths and the empty path count as relative, since the two functions are exact opposites.
  const std::pair<std::string, bool> cases[] = {{"C:", true},   {"C:x", false},  {"\\\\server\\share", false},
                                                {"/x", true},   {"", false},     {"C:\\a", true},
                                                {"d:/a", true}, {"1:/a", false}, {"rel/a", false}};
  for (const auto& [path, absolute] : cases) {
    EXPECT_EQ(isAbsolutePath(path), absolute) << path;
    EXPECT_EQ(isRelativePath(path), !absolute) << path;
  }
}

TEST(PathFunctions, JoinPath) {
  struct Case {
    std::string first, second, joined;
  };
  // At most one separator is taken from each side of the seam: "a/" and "/b" give "a/b", but "a//"
  // keeps one of its two and gives "a//b". An empty side adds no separator.
  const Case cases[] = {
      {"", "b", "b"},   {"a", "", "a"},           {"/", "/", "/"}, {"a/", "/b", "a/b"},  {"a", "b", "a/b"},
      {"/", "b", "/b"}, {"a\\", "b\\c", "a/b/c"}, {"a", "/", "a"}, {"a//", "b", "a//b"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinPath(c.first, c.second), c.joined) << c.first << " + " << c.second;
}

TEST(PathFunctions, Extensions) {
  EXPECT_EQ(getExtension("C:\\Clips\\A001.MOV"), "mov");
  // The dot belongs to the folder, so the file has no extension.
  EXPECT_EQ(getExtension("clips.d/readme"), "");
  EXPECT_EQ(getExtension("noext"), "");

  std::string path = "dir\\Clip.Dpx";
  EXPECT_EQ(stripExtension(path), "dpx");
  // The search is exact, so the capitalised extension stays in the path.
  EXPECT_EQ(path, "dir/Clip.Dpx");
  std::string lower = "dir/clip.dpx";
  EXPECT_EQ(stripExtension(lower), "dpx");
  EXPECT_EQ(lower, "dir/clip");
  std::string tiny = "a";
  EXPECT_EQ(stripExtension(tiny), "");
  EXPECT_EQ(tiny, "a");
}

TEST(PathFunctions, EndsWithNoCase) {
  EXPECT_TRUE(endsWithNoCase("A001.MOV", ".mov"));
  EXPECT_TRUE(endsWithNoCase("a.Mxf", ".MXF"));
  EXPECT_TRUE(endsWithNoCase(".mov", ".mov"));
  EXPECT_FALSE(endsWithNoCase("xmov", ".mov"));
  // A text shorter than the ending cannot match, and the dot counts as part of the ending.
  EXPECT_FALSE(endsWithNoCase("mov", ".mov"));
  EXPECT_FALSE(endsWithNoCase("a.mov.txt", ".mov"));
}

TEST(PathFunctions, ReplaceExtension) {
  struct Case {
    std::string path;
    const char* known;
    const char* replacement;
    std::string expected;
  };
  // An empty list lets any extension be replaced; otherwise only a listed one is, whatever its
  // case and with or without a dot in the list. So "look.txt" stays, while a name without an
  // extension gets the new one. An empty replacement removes the dot too.
  const Case cases[] = {
      {"look.cube", "", "3dl", "look.3dl"},           {"look", "", ".3dl", "look.3dl"},
      {"look", "cube,3dl", "csp", "look.csp"},        {"look.CUBE", "cube,3dl", "csp", "look.csp"},
      {"look.cube", ".3dl,.CUBE", "csp", "look.csp"}, {"look.txt", "cube,3dl", "csp", "look.txt"},
      {"a.d\\look", "cube", "csp", "a.d/look.csp"},   {"look.cube", "", "", "look"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceExtension(c.path, c.known, c.replacement), c.expected) << c.path;
  }
}

}  // namespace
