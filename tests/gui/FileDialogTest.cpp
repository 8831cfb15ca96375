/*
 * Checks the string helpers behind the file chooser and the folder listing it shows. The first
 * tests run tables of cases through plain functions for filter rows, pattern matching, saved
 * extensions, path handling and display names. The listing tests build a FolderTree on disk and
 * read it with FolderListing, whose read() returns an empty string on success and a reason on
 * failure, so its result is checked before getEntries() is trusted to hold the new folder. Names
 * are compared as bytes, because the tree holds some that are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FolderTree.h"
#include "gui/FileDialog.h"
#include "gui/FolderListing.h"

namespace {

namespace FD = Gui::FileDialog;
using GuiTest::FolderTree;

// Flattens a row to "name|pattern", so a whole table can be compared in one step and a mismatch
// prints as text.
std::vector<std::string> rowTexts(const std::vector<FD::FilterRow>& rows) {
  std::vector<std::string> texts;
  for (const FD::FilterRow& row : rows) texts.push_back(row.name + "|" + row.pattern);
  return texts;
}

struct RowsCase {
  std::vector<std::string> extensions;
  std::vector<std::string> rows;
};

TEST(FileDialogTest, FilterRowsNameEachExtensionAndJoinThePatterns) {
  // Empty extensions are skipped, so {"", "cube", ""} gives the same rows as {"cube"} would, and
  // {""} gives none. The "All known files" row needs at least two extensions. Descriptive names
  // are looked up by exact case: "edl" gets one while "EDL" keeps its own text.
  const std::vector<RowsCase> cases = {
      {{}, {}},
      {{""}, {}},
      {{"dpx"}, {"All files|*.*", "dpx|*.dpx"}},
      {{"cube", "3dl"}, {"All files|*.*", "All known files|*.cube;*.3dl", "cube|*.cube", "3dl|*.3dl"}},
      {{"edl", "EDL", "krcproj"},
       {"All files|*.*", "All known files|*.edl;*.EDL;*.krcproj", "Edit Decision List|*.edl", "EDL|*.EDL",
        "KOVARAW Converter 3 Project|*.krcproj"}},
      {{"", "cube", ""}, {"All files|*.*", "cube|*.cube"}},
  };
  for (const RowsCase& c : cases) {
    const auto rows = FD::makeFilterRows(c.extensions);
    EXPECT_EQ(rowTexts(rows), c.rows);
    // The preselected second row is the single extension or all known ones.
    if (!rows.empty()) {
      // kPreselectedRow counts from one, hence the subtraction, and at() throws if there are too
      // few rows instead of reading past the end.
      EXPECT_NE(rows.at(FD::kPreselectedRow - 1).name, "All files");
    }
  }
}

struct MatchCase {
  std::string name;
  std::string pattern;
  bool matches;
};

TEST(FileDialogTest, PatternsMatchExtensionsWhateverTheirCase) {
  // A name needs something before the dot, so ".cube" fails "*.cube", while "*.*" also takes names
  // without a dot. An empty pattern matches nothing, but empty parts between semicolons are
  // ignored, as in ";;*.cube;".
  const std::vector<MatchCase> cases = {
      {"look.cube", "*.cube", true},   {"look.CUBE", "*.cube", true},      {"look.cube.bak", "*.cube", false},
      {".cube", "*.cube", false},      {"cube", "*.cube", false},          {"noextension", "*.*", true},
      {"a.3dl", "*.cube;*.3dl", true}, {"a.txt", "*.cube;*.3dl", false},   {"a.txt", "", false},
      {"a.cube", ";;*.cube;", true},   {"bad\xff.cube", "*.cube", true},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(FD::matchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

struct ExtensionCase {
  std::string name;
  std::string pattern;
  std::string defaultExtension;
  std::string appended;
};

TEST(FileDialogTest, ASavedNameWithoutExtensionGetsTheChosenRowsOne) {
  // The result comes without its dot. A pattern naming one extension wins over the default, while
  // "*.*" or a list falls back to it. A trailing dot, as in "grade.", and a leading one, as in
  // ".profile", do not count as having an extension.
  const std::vector<ExtensionCase> cases = {
      {"grade", "*.3dl", "cube", "3dl"},       {"grade", "*.*", "cube", "cube"},
      {"grade", "*.cube;*.3dl", "cube", "cube"}, {"grade.cube", "*.3dl", "cube", ""},
      {"grade.", "*.3dl", "cube", "3dl"},      {".profile", "*.*", "cube", "cube"},
      {"grade", "*.*", "", ""},
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(FD::extensionToAppend(c.name, c.pattern, c.defaultExtension), c.appended) << c.name << " " << c.pattern;
  }
}

TEST(FileDialogTest, VariantsAndTheAddButtonsLabels) {
  EXPECT_EQ(FD::settingsFor(FD::Variant::Open).okLabel, "Open");
  EXPECT_FALSE(FD::settingsFor(FD::Variant::Open).proposeFileName);
  EXPECT_TRUE(FD::settingsFor(FD::Variant::Folder).pickFolders);
  EXPECT_TRUE(FD::settingsFor(FD::Variant::Folder).proposeFileName);
  EXPECT_TRUE(FD::settingsFor(FD::Variant::Save).save);
  EXPECT_TRUE(FD::settingsFor(FD::Variant::Save).proposeFileName);
  const FD::VariantSettings picker = FD::settingsFor(FD::Variant::BasketPicker);
  EXPECT_TRUE(picker.multiSelection && picker.addButton && picker.closeButton);
  const FD::VariantSettings files = FD::settingsFor(FD::Variant::BasketFiles);
  EXPECT_TRUE(files.multiSelection && files.closeButton && !files.addButton);

  // The count decides first: 0 names the current folder and 3 gives the plural. At a count of 1
  // the flag picks between folder and file.
  EXPECT_EQ(FD::addButtonLabel(0, false), "Add current folder");
  EXPECT_EQ(FD::addButtonLabel(1, true), "Add folder");
  EXPECT_EQ(FD::addButtonLabel(1, false), "Add file");
  EXPECT_EQ(FD::addButtonLabel(3, false), "Add items");
}

TEST(FileDialogTest, PathsJoinAndClimbOnBytes) {
  EXPECT_EQ(FD::joinPath("/a", "b"), "/a/b");
  EXPECT_EQ(FD::joinPath("/", "b"), "/b");
  EXPECT_EQ(FD::joinPath("/a/", "line\nfeed"), "/a/line\nfeed");
  EXPECT_EQ(FD::parentFolder("/a/b"), "/a");
  EXPECT_EQ(FD::parentFolder("/a/b/"), "/a");
  EXPECT_EQ(FD::parentFolder("/a"), "/");
  // The root is its own parent, so repeated climbing ends there and does not produce an empty
  // path.
  EXPECT_EQ(FD::parentFolder("/"), "/");
}

TEST(FileDialogTest, NamesAreShownReadableAndNeverChanged) {
  // Invalid bytes become one question mark apiece, so "\xff\xfe" turns into two, while a valid
  // four-byte character becomes a single one. Control characters and DEL are replaced as well;
  // two-byte letters stay.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain.cube", "plain.cube"},
      {"Ünïcode ß", "Ünïcode ß"},
      {"line\nfeed", "line?feed"},
      {"bad\xff\xfe name", "bad?? name"},
      {"cut\xc3", "cut?"},
      {"overlong\xc0\xaf", "overlong??"},
      {"emoji\xf0\x9f\x8e\xac", "emoji?"},
      {"tab\tdel\x7f", "tab?del?"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(FD::displayName(name), shown);
}

TEST(FileDialogTest, AMissingInitialFolderOpensHome) {
  FolderTree tree;
  // HOME may be unset, and building a std::string from a null pointer is undefined.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
  EXPECT_EQ(FD::initialFolder(tree.root()), tree.root());
  // look.3dl exists as a file in the tree, so its folder is opened. A missing path goes straight
  // to home, even when its parent exists as in the next check.
  EXPECT_EQ(FD::initialFolder(tree.root() + "/look.3dl"), tree.root());
  EXPECT_EQ(FD::initialFolder(tree.root() + "/missing"), home);
  EXPECT_EQ(FD::initialFolder(tree.root() + "/missing/deeper"), home);
  EXPECT_EQ(FD::initialFolder(""), home);
}

std::vector<std::string> names(const Gui::FolderListing& listing) {
  std::vector<std::string> result;
  for (const auto& entry : listing.getEntries()) result.push_back(entry.name);
  return result;
}

TEST(FileDialogTest, ListingPutsFoldersFirstInNaturalOrderAndKeepsNamesAsBytes) {
  FolderTree tree;
  Gui::FolderListing listing;
  // An empty pattern means no filter here, unlike in matchesPattern(), where it matches nothing.
  ASSERT_EQ(listing.read(tree.root(), "", false), "");
  // Runs of digits compare as numbers, which puts folder9 before folder10. Letter case is ignored:
  // "line", "LLL" and "look" follow one another. Names starting with a non-ASCII letter come last
  // in their group.
  const std::vector<std::string> expected = {
      "folder9", "folder10", "Sub folder", "Ünïcode ß",
      FolderTree::invalidUtf8Name(), "blank name.cube", "file9.cube", "file10.cube", "Grade.CUBE",
      FolderTree::lineFeedName(), FolderTree::longName(), "look.3dl", "notes.txt", "Ümlaut.cube"};
  EXPECT_EQ(names(listing), expected);

  // Every listed name is one python3 lists, byte for byte; only hidden ones are left out.
  std::vector<std::string> listed = tree.listdir();
  listed.erase(std::remove_if(listed.begin(), listed.end(), [](const std::string& n) { return n[0] == '.'; }),
               listed.end());
  std::vector<std::string> ours = names(listing);
  // os.listdir promises no order and the listing has its natural one, so both sides are sorted
  // before comparing.
  std::sort(listed.begin(), listed.end());
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, listed);

  ASSERT_EQ(listing.read(tree.root(), "*.cube;*.3dl", false), "");
  // The pattern drops notes.txt alone, 14 entries becoming 13: folders stay whatever the pattern,
  // and Grade.CUBE matches despite its case.
  EXPECT_EQ(listing.getEntries().size(), expected.size() - 1);
  ASSERT_EQ(listing.read(tree.root(), "*.*", true), "");
  EXPECT_EQ(names(listing), (std::vector<std::string>{"folder9", "folder10", "Sub folder", "Ünïcode ß"}));
}

TEST(FileDialogTest, AVanishedFolderGivesAReasonAndNoEntries) {
  FolderTree tree;
  Gui::FolderListing listing;
  // Fills the listing first, so that the empty check below shows that a failed read clears old
  // entries.
  ASSERT_EQ(listing.read(tree.root(), "", false), "");
  const std::string missing = listing.read(tree.root() + "/gone", "", false);
  EXPECT_NE(missing.find("Cannot read the folder"), std::string::npos);
  EXPECT_TRUE(listing.getEntries().empty());
}

TEST(FileDialogTest, AnUnreadableFolderGivesAReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  FolderTree tree;
  Gui::FolderListing listing;
  ASSERT_EQ(chmod((tree.root() + "/Sub folder").c_str(), 0), 0);
  EXPECT_NE(listing.read(tree.root() + "/Sub folder", "", false), "");
  // Gives the permissions back, since inner.cube could not be deleted from a folder with mode 0.
  // The check above is an EXPECT, so this line is reached even if it fails.
  chmod((tree.root() + "/Sub folder").c_str(), 0755);
}

}  // namespace
