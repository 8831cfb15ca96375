/*
 * Checks how a folder on disk becomes the browser's list of folders and files: which names are
 * admitted, in what order, with which type and icon, and when numbered frames merge into one entry
 * that may be marked broken. The tests fill a temporary folder, configure a FileSystemListing, and
 * compare the FolderContents that list returns. One-byte files serve where the name decides; the
 * MXF test generates real clips because there the content decides. The name helpers for item types
 * and sequences are tested from tables or small folders.
 */
#include "guicomponents/FileSystemListing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guicomponents/ParseSequenceName.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using GuiComponents::FileSystemListing;
using GuiComponents::FolderContents;

// The stream is a temporary, so the file is written and closed before the function returns and a
// listing can follow at once.
void touch(const TestSupport::TemporaryFolder& folder, const std::string& name) {
  std::ofstream(folder.file(name)) << "x";
}

// Keeps the order of the listing, so comparing the result with a vector checks the sorting as well
// as the names.
std::vector<std::string> fileNames(const FolderContents& contents) {
  std::vector<std::string> names;
  for (const auto& file : contents.files) names.push_back(file.name);
  return names;
}

// Grouping into sequences is not set here: the sequence test below relies on the listing's
// default, and the test for single frames turns it off.
FileSystemListing clipBrowser() {
  FileSystemListing listing;
  listing.setShowDpx(true);
  listing.setExtensions({".mov", ".mxf", ".dpx", ".DPX"});
  return listing;
}

TEST(FileSystemListing, DpxFramesOneByOneInNaturalOrderIgnoringCase) {
  TestSupport::TemporaryFolder folder;
  // Plain byte order would give B10, B9, b1, since "1" sorts before "9" and capitals before small
  // letters. The expected order needs both number and case handling.
  for (const char* name : {"B10.dpx", "B9.dpx", "b1.dpx"}) touch(folder, name);
  FileSystemListing listing = clipBrowser();
  listing.setShowImageSequences(false);
  const FolderContents contents = listing.list(folder.path());
  EXPECT_EQ(fileNames(contents), (std::vector<std::string>{"b1.dpx", "B9.dpx", "B10.dpx"}));
  for (const auto& file : contents.files) {
    EXPECT_EQ(file.type, GuiComponents::kDpxItem);
    EXPECT_EQ(file.icon.name, "TreeIconSingleFrame");
  }
}

// The clip browser's lower-case extensions admit names in any case, as a
// file system that ignores case would show them; other files stay out.
TEST(FileSystemListing, ClipNamesInAnyCaseAreListed) {
  TestSupport::TemporaryFolder folder;
  // The last two names contain an admitted extension without ending in it: "e.Mov.txt" ends in
  // another one and "f.MOVX" runs on by a letter.
  for (const char* name : {"A.MOV", "B.MXF", "C.Dpx", "d.mov", "e.Mov.txt", "f.MOVX"}) touch(folder, name);
  FileSystemListing listing;
  listing.setShowImageSequences(false);
  listing.setExtensions({".mov", ".mxf", ".dpx"});
  EXPECT_EQ(fileNames(listing.list(folder.path())), (std::vector<std::string>{"A.MOV", "B.MXF", "C.Dpx", "d.mov"}));
}

TEST(FileSystemListing, DpxFramesFormOneSequenceWhenSequencesAreShown) {
  TestSupport::TemporaryFolder folder;
  for (const char* name : {"s_0001.dpx", "s_0002.dpx", "s_0003.dpx"}) touch(folder, name);
  const FolderContents contents = clipBrowser().list(folder.path());
  // An assertion that stops the test, because the lines after it read the first entry.
  ASSERT_EQ(fileNames(contents), (std::vector<std::string>{"s_[0001-0003].dpx"}));
  EXPECT_EQ(contents.files[0].icon.name, "TreeIconMultipleFrames");
  EXPECT_FALSE(contents.files[0].broken);
}

TEST(FileSystemListing, RawFramesFormOneClipAndAGapMarksItBroken) {
  for (const bool withGap : {false, true}) {
    TestSupport::TemporaryFolder folder;
    for (int i = 1; i <= 100; ++i) {
      // The gap lies inside the range, so the first and last frames, and with them the name
      // A_[0001-0100].kov, are the same in both passes. Only the broken mark and the icon may
      // differ.
      if (withGap && i == 50) continue;
      char name[32];
      snprintf(name, sizeof name, "A_%04d.kov", i);
      touch(folder, name);
    }
    FileSystemListing listing;
    listing.setShowKov(true);
    const FolderContents contents = listing.list(folder.path());
    ASSERT_EQ(fileNames(contents), (std::vector<std::string>{"A_[0001-0100].kov"})) << withGap;
    EXPECT_EQ(contents.files[0].type, GuiComponents::kRawFrameItem);
    EXPECT_EQ(contents.files[0].broken, withGap);
    EXPECT_EQ(contents.files[0].icon.name, withGap ? "TreeIconClipBroken" : "KovarawClip");
  }
}

TEST(FileSystemListing, FiltersAndFurtherExtensions) {
  TestSupport::TemporaryFolder folder;
  // ".hidden.dpx" has an admitted extension, so only its leading dot can keep it out; "e.txt" and
  // "f.kvl" are visible but have extensions that are not in the list.
  for (const char* name : {"a.mov", "b.MXF", "c.DPX", "d.MOV", ".hidden.dpx", "noext", "e.txt", "f.kvl", "g.xml"})
    touch(folder, name);
  std::filesystem::create_directory(folder.file("Sub"));
  std::filesystem::create_directory(folder.file(".git"));
  FileSystemListing listing = clipBrowser();
  listing.setExtensions({".mov", ".mxf", ".dpx", ".DPX", "", ".xml"});
  const FolderContents contents = listing.list(folder.path());
  ASSERT_EQ(contents.folders.size(), 1u);
  EXPECT_EQ(contents.folders[0].name, "Sub");
  EXPECT_EQ(fileNames(contents), (std::vector<std::string>{"a.mov", "b.MXF", "c.DPX", "d.MOV", "g.xml"}));
  EXPECT_EQ(contents.files[0].type, GuiComponents::kQuickTimeItem);
  EXPECT_EQ(contents.files[0].icon.name, "ProResClip");
  // Entry 3 is "d.MOV": the type, like the admission, must not depend on case.
  EXPECT_EQ(contents.files[3].type, GuiComponents::kQuickTimeItem);
  EXPECT_EQ(contents.files[4].type, GuiComponents::kOtherFileItem);
  EXPECT_EQ(contents.files[4].icon.name, "TreeIconGenericXmlFile");
}

TEST(FileSystemListing, ShortNameThroughShortExtensionIsAnOtherFile) {
  TestSupport::TemporaryFolder folder;
  // "x.q" has three characters, fewer than ".mov" alone, so comparing name endings must cope with
  // a name shorter than the extension.
  for (const char* name : {"x.q", "z.mov"}) touch(folder, name);
  FileSystemListing listing;
  listing.setExtensions({".q", ".mov"});
  const FolderContents contents = listing.list(folder.path());
  ASSERT_EQ(fileNames(contents), (std::vector<std::string>{"x.q", "z.mov"}));
  EXPECT_EQ(contents.files[0].type, GuiComponents::kOtherFileItem);
  EXPECT_TRUE(contents.files[0].icon.name.empty());
}

TEST(FileSystemListing, MissingFolderListsNothing) {
  // The listing has to come back empty; an exception from the file system would fail the test.
  const FolderContents contents = clipBrowser().list("/nonexistent/lumora/folder");
  EXPECT_TRUE(contents.folders.empty());
  EXPECT_TRUE(contents.files.empty());
}

TEST(FileSystemListing, SymlinkedFoldersAreMarkedAndDanglingLinksSkipped) {
  TestSupport::TemporaryFolder folder;
  std::filesystem::create_directory(folder.file("real"));
  // The link leads back to the folder that holds it, the case in which a walk through the links
  // would go round in circles.
  std::filesystem::create_directory_symlink(folder.path(), folder.file("loop"));
  // The target is never created. The link's own name has an admitted extension, so nothing but the
  // missing target keeps it out.
  std::filesystem::create_symlink(folder.file("gone.dpx"), folder.file("dangling.dpx"));
  const FolderContents contents = clipBrowser().list(folder.path());
  ASSERT_EQ(contents.folders.size(), 2u);
  // "loop" sorts before "real", so entry 0 is the link and entry 1 the plain folder.
  EXPECT_EQ(contents.folders[0].name, "loop");
  EXPECT_TRUE(contents.folders[0].symbolicLink);
  EXPECT_FALSE(contents.folders[1].symbolicLink);
  EXPECT_TRUE(contents.files.empty());
}

TEST(FileSystemListing, FileItemTypes) {
  // The odd names probe the matching: "ov" is shorter than the extensions, "kovmd" lacks the dot,
  // "x.kovmdx" runs past one, and ".mov" is nothing but an extension yet still counts as a clip.
  const std::pair<const char*, int> cases[] = {
      {"a.kov", 1},  {"A.KOVMD", 1}, {"a.dpx", 2},   {"a.PNG", 3}, {"a.mov", 4}, {"a.mxf", 5},
      {"a.kvl", 6},  {"a.txt", 7},   {"a.exr", 9},   {"a.kox", 10}, {"ov", 7},   {"", 7},
      {"kovmd", 7},  {".mov", 4},    {"x.kovmdx", 7}};
  for (const auto& [name, type] : cases) EXPECT_EQ(FileSystemListing::fileItemType(name), type) << name;
}

TEST(FileSystemListing, FindSequenceOfFile) {
  TestSupport::TemporaryFolder folder;
  // Frame 3 is absent, so asking for frame 2 must give the range 001-004 and report gaps. The
  // digits keep the width of three found in the file names.
  for (const char* name : {"r_001.kov", "r_002.kov", "r_004.kov", "other_1.dpx"}) touch(folder, name);
  bool gaps = false;
  EXPECT_EQ(FileSystemListing::findSequenceOfFile(folder.file("r_002.kov"), gaps), folder.path() + "/r_[001-004].kov");
  EXPECT_TRUE(gaps);
  EXPECT_EQ(FileSystemListing::findSequenceOfFile(folder.file("missing_1.kov"), gaps), "");
}

TEST(ParseSequenceName, DisplayNamesBackToSequenceNames) {
  // A usable range loses its leading zeros and gains one # for each digit of its width, so
  // [0001-0100] becomes 1-100####. Without such a range the name comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"A_[0001-0100].dpx", "A_1-100####.dpx"},
      {"clip.mov", "clip.mov"},
      {"x[12.dpx", "x[12.dpx"},
      {"x]12[3-4.dpx", "x]12[3-4.dpx"},                      // "]" before "[": no range
      {"x[0001].dpx", "x[0001].dpx"},                        // no "-"
      {"a[1]b[01-10]", "a[1]b1-10##"},                       // the last range counts
      {"s_[99999999999-99999999999].dpx", "s_[99999999999-99999999999].dpx"},  // too large
  };
  for (const auto& [display, expected] : cases) EXPECT_EQ(GuiComponents::parseSequenceName(display), expected) << display;
}

// MXF clips written by the test tree's generator, one per picture essence.
void writeClip(const TestSupport::TemporaryFolder& folder, const std::string& name, const std::string& essence) {
  // The configuration and the generator's text output land in the folder under test. Their .json
  // and .txt endings match no filter used below, so they do not disturb the counts.
  const std::string config = folder.file(name + ".json");
  std::ofstream(config) << R"({"frames": 2, "channels": 0, "essence": ")" << essence << R"("})";
  const std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfgen.py";
  // A failed ASSERT leaves only this helper, which must return void for it; the calling test
  // carries on with the failure recorded.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), script, config, folder.file(name),
                                     folder.file(name + ".txt")}),
            0);
}

// Clips are admitted by their picture essence while an MXF filter is on,
// else by their extension; either way their icon tells ProRes from raw
// essence. One that cannot be opened is listed as broken and the folder's
// other entries still are.
TEST(FileSystemListing, MxfClipsByPictureEssenceAndBrokenClipsListed) {
  TestSupport::TemporaryFolder folder;
  writeClip(folder, "prores.mxf", "prores");
  writeClip(folder, "raw.mxf", "kovaraw");
  std::ofstream(folder.file("bad.mxf")) << "not an MXF clip at all";
  // Sorts after the clips, so its presence shows that the listing went on past the broken one.
  touch(folder, "z.kov");
  struct Case {
    bool type1;
    bool proRes;
    std::vector<std::string> extensions;
    std::vector<std::pair<std::string, std::string>> listed;  // name, icon
  };
  // With a filter on, the extension list is empty and the essence alone decides: the ProRes filter
  // drops raw.mxf and the other one drops prores.mxf. bad.mxf appears in all four cases, as its
  // essence cannot be read.
  const std::vector<Case> cases = {
      {false, false, {".mxf"}, {{"bad.mxf", "TreeIconClipBroken"}, {"prores.mxf", "ProResClip"}, {"raw.mxf", "KovarawClip"}}},
      {false, true, {}, {{"bad.mxf", "TreeIconClipBroken"}, {"prores.mxf", "ProResClip"}}},
      {true, false, {}, {{"bad.mxf", "TreeIconClipBroken"}, {"raw.mxf", "KovarawClip"}}},
      {true, true, {}, {{"bad.mxf", "TreeIconClipBroken"}, {"prores.mxf", "ProResClip"}, {"raw.mxf", "KovarawClip"}}},
  };
  for (const Case& entry : cases) {
    // Names the failing case by its two flags: "01" is the ProRes filter alone.
    SCOPED_TRACE(std::to_string(entry.type1) + std::to_string(entry.proRes));
    FileSystemListing listing;
    listing.setShowKov(true);
    listing.setShowMxfType1(entry.type1);
    listing.setShowMxfProRes(entry.proRes);
    listing.setExtensions(entry.extensions);
    const FolderContents contents = listing.list(folder.path());
    // The extra entry is z.kov. The size must match before the loop may index the files by the
    // expected list.
    ASSERT_EQ(contents.files.size(), entry.listed.size() + 1);
    for (size_t index = 0; index < entry.listed.size(); ++index) {
      const auto& file = contents.files[index];
      EXPECT_EQ(file.name, entry.listed[index].first);
      EXPECT_EQ(file.type, GuiComponents::kMxfItem);
      EXPECT_EQ(file.icon.name, entry.listed[index].second);
      // The broken mark and the broken icon must agree in both directions.
      EXPECT_EQ(file.broken, file.icon.name == "TreeIconClipBroken");
    }
    EXPECT_EQ(contents.files.back().name, "z.kov");
  }
}

}  // namespace
