/*
 * Checks the file browser against a small real directory tree on disk: which entries it lists, how
 * mouse and keys open them, which menus they offer and when folders are scanned again. Scans
 * finish some time after they start, so SetUp pumps events until the home folder is ready, and
 * tests that depend on a later scan wait in the same way. Opened items are gathered in one list
 * through the browser's signal, which tests read after sending input. Items are found by their
 * displayed text, so the names on disk and the expected texts must change together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "AppTestFiles.h"
#include "BrowserItems.h"
#include "ViewerFixture.h"
#include "app/browser/FileSystem.h"
#include "app/browser/ImagePreviewThread.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/ContextMenu.h"
#include "gui/ContextMenuItem.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "gui/Settings.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemListing.h"
#include "support/TemporaryFolder.h"

namespace FileSystemTests {

namespace {

using GuiComponents::FileSystemItem;

// A bracketed range of numbers becomes its first number and the brackets go: "take-2
// [0007-0009].dpx" gives "take-2 0007.dpx", with the space kept. Brackets that hold no complete
// numeric range are left as part of the name. For a folder the path passed in is already its own,
// so the text is not appended.
TEST(FileManagerPath, SequencesShowTheirFirstFrameWithTheirOwnSuffix) {
  struct Case {
    int type;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {GuiComponents::kDpxItem, "shot_[0001-0120].dpx", "/clips/shot_0001.dpx"},
      {GuiComponents::kDpxItem, "SHOT_[0001-0120].DPX", "/clips/SHOT_0001.DPX"},
      {GuiComponents::kDpxItem, "take-2 [0007-0009].dpx", "/clips/take-2 0007.dpx"},
      {GuiComponents::kDpxItem, "frame_0007.dpx", "/clips/frame_0007.dpx"},
      {GuiComponents::kDpxItem, "take-1[a].dpx", "/clips/take-1[a].dpx"},
      {GuiComponents::kDpxItem, "odd[1-2.dpx", "/clips/odd[1-2.dpx"},
      {GuiComponents::kQuickTimeItem, "A001 [x-y].mov", "/clips/A001 [x-y].mov"},
  };
  for (const Case& c : cases) EXPECT_EQ(LMR::FileSystem::fileManagerPath(c.type, "/clips", c.text), c.expected);
  EXPECT_EQ(LMR::FileSystem::fileManagerPath(GuiComponents::kFolderItem, "/clips/Day 1", "Day 1"), "/clips/Day 1");
}

// The clip browser beside the viewer of the shown main window, its home a
// tree of frames and clips that the test makes.
class FileSystemTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked here before window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    makeTree();
    previews = std::make_unique<LMR::ImagePreviewThread>(window.get(), window->getThreadPool());
    previews->start();
    browser = std::make_unique<LMR::FileSystem>(window.get(), previews.get());
    browser->setPosition(810, 0, false);
    browser->resize(520, 690);
    browser->itemActivated.connect([this](FileSystemItem* item) { activated.push_back(item); });
    // Tests look up children by text straight away, so the home item must exist and its scan be
    // over. A timeout here is fatal and keeps the test body from running.
    ASSERT_TRUE(pumpUntil([this] { return homeItem() && homeItem()->isScanned() && !homeItem()->isRunning(); }));
  }
  // Teardown runs in reverse of SetUp: the browser was given a raw pointer to the preview thread,
  // and both were given the window. After a skipped SetUp both pointers are null and the resets do
  // nothing.
  void TearDown() override {
    browser.reset();
    previews.reset();
    ViewerFixture::TearDown();
  }
  // The number is a fixed "000" plus i, so count must stay below 10 to keep four digits. Each
  // frame is one pixel wider than the last, starting at 9.
  void frames(const std::string& stem, const std::string& suffix, int count) {
    for (int i = 1; i <= count; ++i) {
      AppTest::writeImageMagickDpx(home->file(stem + "000" + std::to_string(i) + suffix), 8 + i, 4, 10);
    }
  }
  // Yields eight listed entries: three sequences, the single frame, three clips and "Day 1". The
  // text file and the two dot names are there to be left out.
  void makeTree() {
    frames("shot one_", ".dpx", 3);
    frames("quote's \"x\"_", ".DPX", 2);
    frames("caf\xc3\xa9_", ".dpx", 3);
    AppTest::writeImageMagickDpx(home->file("single.dpx"), 8, 4, 10);
    for (const char* name : {"clip.mov", "clip10.mxf", "clip9.mxf", "notes.txt", ".hidden.dpx"}) {
      std::ofstream(home->file(name)) << "x";
    }
    std::filesystem::create_directories(home->file("Day 1"));
    std::filesystem::create_directories(home->file(".cache"));
    AppTest::writeImageMagickDpx(home->file("Day 1/a_0001.dpx"), 8, 4, 10);
  }
  FileSystemItem* homeItem() const { return AppTest::homeItem(*browser); }
  FileSystemItem* item(const std::string& text) const { return AppTest::childItem(homeItem(), text); }
  std::vector<std::string> texts() const {
    std::vector<std::string> names;
    for (int i = 0; i < homeItem()->getChildCount(); ++i) names.push_back(homeItem()->getChild(i)->getText());
    return names;
  }
  // Returns whether the browser took the key, read from the event's participants. x and y are the
  // pointer position the event carries.
  bool key(std::uint8_t code, int x, int y) {
    Gui::KeyRecord record;
    record.code = code;
    Gui::KeyEvent event(x, y, record, 0);
    browser->keyPressEvent(event);
    return event.hasParticipants();
  }
  // Without a menu the result is empty. An entry without a label still takes a place, so the
  // comparison covers position as well as text.
  std::vector<std::string> menuTexts() const {
    std::vector<std::string> result;
    if (!browser->getContextMenu()) return result;
    for (const auto& entry : browser->getContextMenu()->getItems()) {
      result.push_back(entry->getLabel() ? entry->getLabel()->getText() : "");
    }
    return result;
  }

  // Declared before browser, so that member destruction also releases the browser first.
  std::unique_ptr<LMR::ImagePreviewThread> previews;
  std::unique_ptr<LMR::FileSystem> browser;
  // Items in the order they were activated, repeats included. The pointers belong to the browser's
  // tree and are not owned here.
  std::vector<FileSystemItem*> activated;
};

TEST_F(FileSystemTest, ListsClipsFramesAndFoldersInNaturalOrderWithoutHiddenEntries) {
  EXPECT_EQ(browser->getName(), "LMR File System");
  EXPECT_EQ(browser->getTitle(), "File Browser");
  // Digits compare as numbers, so clip9 precedes clip10, and both precede "clip.mov" although a
  // dot sorts before digits in plain byte order.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Day 1", "caf\xc3\xa9_[0001-0003].dpx", "clip9.mxf", "clip10.mxf",
                                               "clip.mov", "quote's \"x\"_[0001-0002].DPX", "shot one_[0001-0003].dpx",
                                               "single.dpx"}));
}

TEST_F(FileSystemTest, PressesAndDoubleClicksOpenClipsButNeverFolders) {
  // The double click on the folder starts its scan, which may still run
  // when the fixture tears the browser down.
  FileSystemItem* sequence = item("shot one_[0001-0003].dpx");
  FileSystemItem* folder = item("Day 1");
  ASSERT_NE(sequence, nullptr);
  ASSERT_NE(folder, nullptr);
  folder->mousePressEvent(Gui::kButtonLeft, 40, 5, false);
  folder->mouseDoubleClickEvent(40, 5);
  EXPECT_TRUE(activated.empty());
  sequence->mousePressEvent(Gui::kButtonLeft, 40, 5, false);
  sequence->mouseDoubleClickEvent(40, 5);
  // The press and the double click each activate the clip, hence two entries for one item.
  EXPECT_EQ(activated, (std::vector<FileSystemItem*>{sequence, sequence}));
  // The full path keeps the bracketed range; it is not the path of a file on disk.
  EXPECT_EQ(sequence->getFullPath(), home->path() + "/shot one_[0001-0003].dpx");
}

TEST_F(FileSystemTest, UpAndDownOpenTheNewlySelectedClipOnlyWithThePointerOverTheBrowser) {
  Gui::Tree& tree = *browser->getTree();
  const int inX = browser->getX(true) + 100;
  const int inY = browser->getY(true) + 100;
  struct Case {
    const char* selected;
    const char* alsoSelected;
    std::uint8_t key;
    int x;
    int y;
    bool opens;
  };
  // Down from "clip.mov" and Up from "clip10.mxf" land on neighbouring clips. The others each
  // break one condition: pointer left of the browser, two items selected, no clip to move up to
  // from the folder, or a key that does not step through the list.
  const Case cases[] = {
      {"clip.mov", nullptr, Gui::Key::Down, inX, inY, true},
      {"clip10.mxf", nullptr, Gui::Key::Up, inX, inY, true},
      {"clip.mov", nullptr, Gui::Key::Down, 5, 5, false},
      {"clip.mov", "single.dpx", Gui::Key::Down, inX, inY, false},
      {"Day 1", nullptr, Gui::Key::Up, inX, inY, false},
      {"clip.mov", nullptr, Gui::Key::Right, inX, inY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    tree.clearSelection();
    tree.selectItem(item(c.selected), true, true);
    if (c.alsoSelected) tree.selectItem(item(c.alsoSelected), true, true);
    // Cleared after the selection is set up, so that what is counted comes from the key alone.
    activated.clear();
    EXPECT_EQ(key(c.key, c.x, c.y), c.opens);
    if (c.opens) {
      ASSERT_EQ(activated.size(), 1u);
      EXPECT_EQ(activated[0], tree.getLastSelectedItem());
    } else {
      EXPECT_TRUE(activated.empty());
    }
  }
}

TEST_F(FileSystemTest, ContextMenusByItemType) {
  struct Case {
    const char* item;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases{
      {"shot one_[0001-0003].dpx", {"Show in File Manager"}},
      {"clip.mov", {"Open look embedded in clip.mov", "", "Show in File Manager"}},
      {"Day 1", {"Refresh and Open", "", "Show in File Manager"}},
      {"clip9.mxf", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    browser->contextMenuRequested({item(c.item)}, 900, 100);
    std::vector<std::string> entries = menuTexts();
    EXPECT_EQ(entries, c.entries);
    if (browser->getContextMenu()) browser->getContextMenu()->close();
  }
}

// The file manager is asked over D-Bus with an argument vector: a stub
// dbus-send first on PATH records the arguments it was given.
TEST_F(FileSystemTest, ShowInFileManagerHandsTheFirstFrameAsOneArgument) {
  TestSupport::TemporaryFolder bin("lumora-stub-bin");
  const std::string record = bin.file("arguments");
  {
    // The inner scope closes the stream before the script is run; the text must be flushed, and
    // Linux refuses to execute a file still open for writing.
    std::ofstream stub(bin.file("dbus-send"));
    // Writes one argument per line to a temporary name and then renames it, so once the record
    // exists it is complete.
    stub << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << record << ".tmp\"\nmv \"" << record
         << ".tmp\" \"" << record << "\"\n";
  }
  std::filesystem::permissions(bin.file("dbus-send"), std::filesystem::perms::owner_all);
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::string oldPath = std::getenv("PATH");
  // The old directories stay behind the stub's, since the script itself needs mv.
  setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
  browser->contextMenuRequested({item("quote's \"x\"_[0001-0002].DPX")}, 900, 100);
  ASSERT_EQ(menuTexts(), std::vector<std::string>{"Show in File Manager"});
  browser->getContextMenu()->getItems()[0]->activated();
  // The outcome is kept and asserted after PATH is restored, because a failed ASSERT returns at
  // once.
  const bool ran = pumpUntil([&] { return std::filesystem::exists(record); });
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(ran);
  std::ifstream in(record);
  std::vector<std::string> arguments;
  for (std::string line; std::getline(in, line);) arguments.push_back(line);
  ASSERT_EQ(arguments.size(), 7u);
  EXPECT_EQ(arguments[4], "org.freedesktop.FileManager1.ShowItems");
  // The first frame, with its real suffix, as a percent-encoded file URI.
  EXPECT_EQ(arguments[5], "array:string:file://" + home->path() + "/quote%27s%20%22x%22_0001.DPX");
  EXPECT_TRUE(std::filesystem::exists(home->file("quote's \"x\"_0001.DPX")));
}

TEST_F(FileSystemTest, RefreshAndOpenRescansTheFolder) {
  FileSystemItem* folder = item("Day 1");
  folder->expand(false, false, true);
  // The first scan must be over before the new file is written, or that scan could pick it up and
  // the refresh would prove nothing.
  ASSERT_TRUE(pumpUntil([folder] { return folder->isScanned() && !folder->isRunning(); }));
  ASSERT_EQ(folder->getChildCount(), 1);
  AppTest::writeImageMagickDpx(home->file("Day 1/b.dpx"), 8, 4, 10);
  browser->contextMenuRequested({folder}, 900, 100);
  browser->getContextMenu()->getItems()[0]->activated();
  // Waits for the count, since isScanned may still hold from the first scan. "b.dpx" does not join
  // "a_0001.dpx" in a sequence, so there are two children.
  ASSERT_TRUE(pumpUntil([folder] { return folder->getChildCount() == 2 && !folder->isRunning(); }));
}

TEST_F(FileSystemTest, ChangedHomeSettingRebuildsTheTreeAndAnUnchangedOneKeepsIt) {
  Gui::Settings& settings = *application->getSettings();
  settings.setString("FileBrowser.HomeDirectory", homeItem()->getPath());
  FileSystemItem* before = homeItem();
  browser->preferencesChangedSlot();
  EXPECT_EQ(homeItem(), before);
  // No events are pumped before this, so a rebuilt tree would not have had its scan awaited.
  EXPECT_EQ(before->getChildCount(), 8);

  settings.setString("FileBrowser.HomeDirectory", home->file("Day 1"));
  browser->preferencesChangedSlot();
  // Asks for the home item anew on each pass, because a rebuild may replace it and leave a saved
  // pointer dangling.
  ASSERT_TRUE(pumpUntil([this] { return homeItem() && homeItem()->isScanned() && !homeItem()->isRunning(); }));
  // A numbered frame on its own is listed under its plain file name, without a range.
  EXPECT_EQ(texts(), std::vector<std::string>{"a_0001.dpx"});

  // Confirmed preferences reach the browser through the notification hub.
  settings.setString("FileBrowser.HomeDirectory", home->path());
  LMR::Notifications::Hub::instance().post(boost::make_shared<LMR::PreferencesChanged>());
  ASSERT_TRUE(pumpUntil([this] { return homeItem() && homeItem()->isScanned() && !homeItem()->isRunning(); }));
  EXPECT_EQ(homeItem()->getPath(), home->path());
}

}  // namespace

}  // namespace FileSystemTests
