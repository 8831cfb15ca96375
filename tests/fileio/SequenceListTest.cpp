/*
 * Checks the folder walk that groups numbered files into ImageBrowserOutput entries. The tests
 * create small files in a temporary folder, call getSequenceList, and expand the entries back into
 * file names or compare their fields. The main test uses the external find command as an
 * independent list of what should be there. Other tests cover the natural sort order, errors, and
 * folders linked in a loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <map>
#include <random>
#include <sstream>

#include "base/ErrorValue.h"
#include "fileio/ImageBrowserOutput.h"
#include "fileio/SequenceFileName.h"
#include "fileio/SequenceList.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace {

// Creates the parent folders first, so a relative path may name folders that do not exist yet.
void touch(const TemporaryFolder& root, const std::string& relative) {
  const std::string path = root.file(relative);
  boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
  writeFile(path, "x");
}

// Both ends are included, and the width of the number comes from the pattern, so "take%d.dpx"
// gives take9 and then take10.
void touchRange(const TemporaryFolder& root, const std::string& pattern, int first, int last) {
  for (int i = first; i <= last; ++i) {
    char name[256];
    std::snprintf(name, sizeof name, pattern.c_str(), i);
    touch(root, name);
  }
}

// Every file name an entry stands for, as the metadata extractor forms them.
std::vector<std::string> filesOf(const ImageBrowserOutput& entry) {
  const std::string name = entry.getNameWithRange("#");
  const int count = getSequenceLength(name);
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    std::string file = getSequenceFileName(name, i, true);
    // An unnumbered file is listed with an artificial range, as in "notes0-0.dpx". It has no
    // placeholders, so the name comes back with the "0-0" still in it, and cutting that out gives
    // "notes.dpx". Zero digits tells such an entry from a numbered one, and rfind leaves an
    // earlier "0-0" in the path alone.
    if (count == 1) {
      const size_t zero = file.rfind("0-0");
      if (entry.getDigits() == 0 && zero != std::string::npos) file.erase(zero, 3);
    }
    files.push_back(file);
  }
  return files;
}

std::string summary(const std::vector<ImageBrowserOutput>& entries, const std::string& root) {
  std::string text;
  // Cuts off the root and the slash after it. The space behind each name lets a search string that
  // ends in a space match up to the end of the name.
  for (const ImageBrowserOutput& e : entries) text += e.getNameWithRange("#").substr(root.size() + 1) + " ";
  return text;
}

}  // namespace

TEST(SequenceList, EveryFileLiesInExactlyOneEntry) {
  TemporaryFolder root;
  touchRange(root, "shot_%04d.dpx", 1, 10);
  // Frame 11 is left out, so this must become a second entry and not extend the first.
  touchRange(root, "shot_%04d.dpx", 12, 20);
  touch(root, "notes.dpx");
  touch(root, "SHOT_0001.DPX");
  touch(root, "a01.dpx");
  touch(root, "a001.dpx");
  // The number grows from one digit to two, which splits the files into take8-9 and take10-11.
  touchRange(root, "take%d.dpx", 8, 11);
  touch(root, "x1.dpx");
  touch(root, "x1y.dpx");
  // These numbers are far above what a 32-bit int holds, yet both files must still be accounted
  // for.
  touch(root, "IMG_20261214153000.dpx");
  touch(root, "IMG_20261214153001.dpx");
  touch(root, "other.tif");
  touchRange(root, ".cache/hidden_%02d.dpx", 1, 3);
  touchRange(root, "more/m_%03d.dpx", 5, 7);
  touchRange(root, "2026-12-14_20261214120000/d_%02d.dpx", 1, 2);
  touchRange(root, "100%/p%%c_%02d.dpx", 1, 2);
  touchRange(root, "dir#1/s_%d.dpx", 1, 3);

  std::vector<ImageBrowserOutput> entries;
  // The extension is given in capitals with spaces around it and still has to select the ".dpx"
  // files. SHOT_0001.DPX must not be listed, or it would be left over in the map at the end.
  const ErrorValue result = getSequenceList(root.path(), entries, {" DPX "});
  ASSERT_FALSE(result.isError) << result.message;

  std::map<std::string, int> seen;
  for (const ImageBrowserOutput& entry : entries)
    for (const std::string& file : filesOf(entry)) ++seen[file];
  std::string found;
  ASSERT_EQ(runProgram({"find", root.path(), "-type", "f", "-name", "*.dpx", "-not", "-path", "*/.*"}, &found), 0);
  std::istringstream lines(found);
  int files = 0;
  for (std::string line; std::getline(lines, line); ++files) {
    // Looking up an unknown path inserts a zero, so a file that no entry covers fails here, and
    // one covered twice fails with 2. After the erase, only paths that find did not report remain.
    EXPECT_EQ(seen[line], 1) << line << " in " << summary(entries, root.path());
    seen.erase(line);
  }
  // Keeps an empty output from find from passing as success.
  EXPECT_EQ(files, 40);
  // The streamed part is evaluated only on failure, when the map has at least one element.
  EXPECT_TRUE(seen.empty()) << seen.begin()->first;

  const std::string text = summary(entries, root.path());
  for (const char* expected : {"shot_1-10####.dpx ", "shot_12-20####.dpx ", "notes0-0.dpx ", "take8-9#.dpx ",
                               "take10-11##.dpx ", "more/m_5-7###.dpx ", "a1-1##.dpx ", "a1-1###.dpx "}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
  }
  EXPECT_EQ(text.find("hidden"), std::string::npos);
}

TEST(SequenceList, NaturalOrder) {
  // Digit runs compare by value, so a2 comes before a10, and twelve digits come after eleven. With
  // equal values the one with more leading zeros goes first: a001, a01, a1.
  const std::vector<std::string> ordered = {"a", "a001", "a01", "a1", "a1y", "a2", "a10", "a99999999999",
                                            "a100000000000", "b"};
  // Tries all pairs in both directions, including each name against itself, which must give false
  // as a sort predicate requires.
  for (size_t i = 0; i < ordered.size(); ++i)
    for (size_t j = 0; j < ordered.size(); ++j)
      EXPECT_EQ(naturalFileNameLess(ordered[i], ordered[j]), i < j) << ordered[i] << " vs " << ordered[j];
}

TEST(SequenceList, EntryFieldsAndErrors) {
  TemporaryFolder root;
  touchRange(root, "shot_%04d.dpx", 1, 100);
  std::vector<ImageBrowserOutput> entries;
  ASSERT_FALSE(getSequenceList(root.path(), entries, {"dpx"}).isError);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].getPrefix(), "shot_");
  EXPECT_EQ(entries[0].getPostfix(), ".dpx");
  EXPECT_EQ(entries[0].getDirectory(), root.path());
  EXPECT_EQ(entries[0].getDigits(), 4);
  EXPECT_EQ(entries[0].getFirstFrame(), 1);
  EXPECT_EQ(entries[0].getLastFrame(), 100);
  // Listed entries carry marker 1, whereas those built by collectSequenceOutputs carry 0.
  EXPECT_EQ(entries[0].getMarker(), 1);
  EXPECT_EQ(entries[0].getNameWithPlaceholders("#"), root.path() + "/shot_####.dpx");

  // Appended, never cleared; nothing for a folder without the extension.
  ASSERT_FALSE(getSequenceList(root.path(), entries, {".exr"}).isError);
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_FALSE(getSequenceList("", entries, {}).isError);

  const ErrorValue missing = getSequenceList(root.file("none"), entries, {});
  EXPECT_EQ(missing.message, "getSequenceList(" + root.file("none") + ") failed" + ErrorValue::kJoin +
                                 "Not a directory or not found");

  // Three lists that do not form one sequence: the digit count changes, the folders differ, or the
  // frames run backwards.
  EXPECT_FALSE(getImageBrowserOutput({"/a/take9.dpx", "/a/take10.dpx"}, 0).isValid());
  EXPECT_FALSE(getImageBrowserOutput({"/a/s_01.dpx", "/b/s_02.dpx"}, 0).isValid());
  EXPECT_FALSE(getImageBrowserOutput({"/a/s_05.dpx", "/a/s_02.dpx"}, 0).isValid());
  ImageBrowserOutput cleared = getImageBrowserOutput({"/a/s_05.dpx"}, 0);
  cleared.clear();
  EXPECT_EQ(cleared.getNameWithRange("#"), "");
  EXPECT_EQ(cleared.getMarker(), 1);
}

TEST(SequenceList, LinkLoopsEndTheWalk) {
  TemporaryFolder root;
  touchRange(root, "a/f_%02d.dpx", 1, 2);
  // The link inside "a" points back to the root, so a walk that followed it without a limit would
  // never end. The two files must also not be listed again through the link, hence one entry.
  boost::filesystem::create_directory_symlink(root.path(), root.file("a/loop"));
  std::vector<ImageBrowserOutput> entries;
  ASSERT_FALSE(getSequenceList(root.path(), entries, {"dpx"}).isError);
  EXPECT_EQ(entries.size(), 1u);
}
