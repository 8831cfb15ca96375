/*
 * Checks how the file browser turns folders into tree items, by creating real directories, links
 * and files and comparing the items with what is on disk. Entries are made before the panel, and
 * the tests that look up listed children first wait for the home folder's scan, because listing
 * runs on the scanner's own thread. Several tests hold, stop or restart that thread to pin down
 * how requests are queued, cancelled and withdrawn. The last one keeps the GUI busy with a tree
 * that is still being filled.
 */
#include "guicomponents/FileSystemScanner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "BrowserFixture.h"
#include "gui/MouseEvent.h"
#include "gui/Tree.h"
#include "guicomponents/TreeViewSwitcher.h"
#include "guicomponents/FileSystemItem.h"
#include "support/ExternalProgram.h"

namespace {

using GuiComponents::FileSystemItem;
using GuiComponents::FileSystemScanner;
using FileSystemScannerTest = GuiTest::BrowserTest;

struct Expected {
  const char* text;
  int type;
  // A pointer to member, so the table can name an icon without holding the picture;
  // resources().*icon fetches the actual one when a row is checked.
  Gui::Png* Gui::KovaResource::*icon;  // null: no icon
  bool broken;
};

// The names find lists in a folder, hidden ones and dangling links left out.
std::set<std::string> findListing(const std::string& folder) {
  std::string output;
  // -xtype tests what a link points to, so a link to a folder counts as "d", while a dangling link
  // matches neither "f" nor "d" and drops out. -mindepth 1 leaves out the folder itself, and %f
  // prints the bare name, one per line.
  TestSupport::runProgram({"find", folder, "-mindepth", "1", "-maxdepth", "1", "-not", "-name", ".*", "(", "-xtype",
                           "f", "-o", "-xtype", "d", ")", "-printf", "%f\n"},
                          &output);
  std::set<std::string> names;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) names.insert(line);
  return names;
}

// Every kind of entry in both letter cases, hidden entries, a dangling link
// and a link back to the folder itself.
TEST_F(FileSystemScannerTest, FolderListsFindsEntriesWithTypesIconsAndPathsInNaturalOrder) {
  // The names are chosen to tell natural order from byte order: sub9 must come before sub10, and
  // loop before Sub1 although a capital S has the lower code.
  makeFolder("Clips/sub10");
  makeFolder("Clips/sub9");
  makeFolder("Clips/Sub1/deeper");
  makeFolder("Clips/.hiddenFolder");
  for (const char* name :
       {"A_0001.kov", "A_0002.kov", "A_0003.kov", "b.KOV", "g_0001.dpx", "g_0003.dpx", "s_0001.DPX", "s_0002.DPX",
        "P.PNG", "pic.png", "c10.mov", "c9.mov", "C.MOV", "look.kvl", "e.EXR", "k.kox", "notes.xml", "x.q", "readme.txt",
        "noextension", ".hidden.dpx", "Sub1/deeper/f.dpx"})
    touch(std::string("Clips/") + name);
  // A relative link target is resolved from the folder holding the link, so this one points to a
  // file that does not exist and the next one to Clips itself.
  ASSERT_EQ(symlink("nowhere.dpx", mHome->file("Clips/dangling.dpx").c_str()), 0);
  ASSERT_EQ(symlink(".", mHome->file("Clips/loop").c_str()), 0);
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemItem* clips = child(home(), "Clips");
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(clips->getPath(), homePath() + "/Clips");
  // Scanning the home folder creates the item for Clips but does not list its contents; that takes
  // an expand of its own.
  EXPECT_FALSE(clips->isScanned());

  // With the last argument true the scan has ended when the call returns, so the checks follow at
  // once. Calls that pass false need scanEnds or a polling loop before the children are read.
  clips->expand(false, false, true);
  ASSERT_TRUE(clips->isScanned());
  using R = Gui::KovaResource;
  // Folders come first, then files, both ignoring case and comparing digits as numbers. Numbered
  // frames collapse into one item: A_0001 to A_0003 become A_[0001-0003].kov. The g_ frames lack
  // 0002, so their item still spans 0001-0003 but is marked broken. A lone file such as b.KOV
  // keeps its plain name.
  const std::vector<Expected> expected = {
      {"loop", 8, &R::mTreeIconFolder, false},
      {"Sub1", 8, &R::mTreeIconFolder, false},
      {"sub9", 8, &R::mTreeIconFolder, false},
      {"sub10", 8, &R::mTreeIconFolder, false},
      {"A_[0001-0003].kov", 1, &R::mKovarawClip, false},
      {"b.KOV", 1, &R::mKovarawClip, false},
      {"c9.mov", 4, &R::mProResClip, false},
      {"c10.mov", 4, &R::mProResClip, false},
      {"C.MOV", 4, &R::mProResClip, false},
      {"e.EXR", 9, &R::mTreeIconSingleFrame, false},
      {"g_[0001-0003].dpx", 2, &R::mTreeIconClipBroken, true},
      {"k.kox", 10, &R::mTreeIconSingleFrame, false},
      {"look.kvl", 6, &R::mTreeIconSingleFrame, false},
      {"notes.xml", 7, &R::mTreeIconGenericXmlFile, false},
      {"P.PNG", 3, &R::mTreeIconSingleFrame, false},
      {"pic.png", 3, &R::mTreeIconSingleFrame, false},
      {"s_[0001-0002].DPX", 2, &R::mTreeIconMultipleFrames, false},
      {"x.q", 7, nullptr, false},
  };
  std::vector<std::string> texts;
  for (const Expected& entry : expected) texts.push_back(entry.text);
  // Compares order and count together, and ends the test on a mismatch, so the loop below looks up
  // only names known to be present.
  ASSERT_EQ(childTexts(clips), texts);
  for (const Expected& entry : expected) {
    SCOPED_TRACE(entry.text);
    FileSystemItem* item = child(clips, entry.text);
    EXPECT_EQ(item->getType(), entry.type);
    EXPECT_EQ(item->getIcon(), entry.icon ? resources().*entry.icon : nullptr);
    EXPECT_EQ(item->isBroken(), entry.broken);
    EXPECT_EQ(item->isExpandable(), entry.type == 8);
    EXPECT_TRUE(item->isDraggable());
    // A folder item's path includes its own name, whereas a file item's path is that of the folder
    // holding it; getFullPath is what adds the file name.
    EXPECT_EQ(item->getPath(), entry.type == 8 ? clips->getPath() + "/" + entry.text : clips->getPath());
    if (entry.type != 8) {
      EXPECT_TRUE(item->isScanned());
    }
  }
  EXPECT_EQ(child(clips, "k.kox")->getFullPath(), homePath() + "/Clips/k.kox");

  // Against find: what it lists, minus the names no filter admits, with the
  // frames of each sequence standing for its display name.
  std::set<std::string> listed = findListing(clips->getPath());
  // erase returning 1 proves that find did see the name, so its absence from the tree is due to
  // the filter.
  for (const char* unadmitted : {"readme.txt", "noextension"}) EXPECT_EQ(listed.erase(unadmitted), 1u) << unadmitted;
  std::set<std::string> covered;
  // A bracket marks a sequence, whose display name is no file on disk. The 18 rows hold 3
  // sequences, leaving 15 plain names; with the 7 frames added below that makes the 22 names find
  // must list.
  for (const std::string& text : texts) {
    if (text.find('[') == std::string::npos) covered.insert(text);
  }
  for (const char* frame : {"A_0001.kov", "A_0002.kov", "A_0003.kov", "g_0001.dpx", "g_0003.dpx", "s_0001.DPX",
                            "s_0002.DPX"})
    covered.insert(frame);
  EXPECT_EQ(listed, covered);
}

// Alt-opening scans every sub-folder but never walks into the looping link.
TEST_F(FileSystemScannerTest, RecursiveScanFillsSubFoldersAndDoesNotFollowLinks) {
  makeFolder("Clips/a/b/c");
  touch("Clips/a/b/c/deep.kvl");
  // The link leads from Clips/a back to Clips, so a scan that followed it would go round through
  // a/up/a/up without end.
  ASSERT_EQ(symlink("..", mHome->file("Clips/a/up").c_str()), 0);
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemItem* clips = child(home(), "Clips");
  clips->expand(true, false, true);
  FileSystemItem* a = child(clips, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isScanned());
  FileSystemItem* c = child(child(a, "b"), "c");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isScanned());
  EXPECT_EQ(childTexts(c), std::vector<std::string>{"deep.kvl"});
  FileSystemItem* up = child(a, "up");
  ASSERT_NE(up, nullptr);
  // The link is listed like a folder but left unscanned, which is how the test sees that the
  // recursion stopped there.
  EXPECT_FALSE(up->isScanned());
  EXPECT_EQ(up->getChildCount(), 0);
}

// The recursion stops at the cancellation; what was appended stays, and the
// item ends scanned and no longer cancelled.
TEST_F(FileSystemScannerTest, CancelledScanStopsRecursingAndKeepsItsItems) {
  // Both folders have a sub-folder, so a recursion that went on would have something to list in
  // them.
  for (const char* name : {"Clips/one/x", "Clips/two/y"}) makeFolder(name);
  touch("Clips/z.kvl");
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemItem* clips = child(home(), "Clips");
  // Runs on the scanner thread as the scan begins, before any recursion.
  clips->mStarted.connect([clips] { clips->setCancelled(true); });
  clips->expand(true, false, true);
  // The cancellation came before the entries were listed, yet all three are present: it stops the
  // descent, not the listing of the folder itself.
  EXPECT_EQ(childTexts(clips), (std::vector<std::string>{"one", "two", "z.kvl"}));
  EXPECT_FALSE(child(clips, "one")->isScanned());
  EXPECT_FALSE(child(clips, "two")->isScanned());
  EXPECT_TRUE(clips->isScanned());
  EXPECT_FALSE(clips->isCancelled());
  EXPECT_FALSE(clips->isRunning());
}

// The item is built by hand because no listing would produce a folder that is not on disk. A
// failed listing must still end as scanned, or a caller waiting for it would never go on.
TEST_F(FileSystemScannerTest, FolderThatDoesNotExistEndsEmptyAndScanned) {
  makePanel();
  auto* missing = new FileSystemItem(mPanel.get());
  missing->setType(GuiComponents::kFolderItem);
  missing->setPath(homePath() + "/gone");
  mPanel->registerItem(missing, -1);
  missing->expand(false, false, true);
  EXPECT_TRUE(missing->isScanned());
  EXPECT_EQ(missing->getChildCount(), 0);
}

// A stop discards the queued requests; a poster waiting for one of them is
// released instead of waiting for ever, and the running scan adds nothing more.
TEST_F(FileSystemScannerTest, StopReleasesAPosterWaitingForADiscardedRequest) {
  for (int index = 0; index < 20; ++index) touch("f" + std::to_string(index) + ".kvl");
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemScanner& scanner = *mPanel->getScanner();
  FileSystemItem* first = home();
  // Removes what the first scan found, so that a child count of 0 at the end shows the second scan
  // added nothing.
  first->removeAllChildren();
  std::mutex mutex;
  std::condition_variable changed;
  bool scanning = false;
  bool released = false;
  // This handler blocks the scanner thread inside the scan of the first item. It captures locals
  // by reference, so the scan must have ended before the test returns; joining the stopper sees to
  // that.
  first->mStarted.connect([&] {
    std::unique_lock<std::mutex> lock(mutex);
    scanning = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  });
  scanner.requestScan(first, first->getPath(), false, false);
  {
    // Only once the scanner is held in the first scan is it certain that the second request will
    // stay in the queue.
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return scanning; });
  }
  auto* second = new FileSystemItem(mPanel.get());
  second->setType(GuiComponents::kFolderItem);
  second->setPath(homePath());
  mPanel->registerItem(second, -1);
  std::atomic<bool> posterReturned{false};
  std::thread poster([&] {
    scanner.requestScan(second, second->getPath(), false, true);
    posterReturned = true;
  });
  while (scanner.getQueueSize() == 0) std::this_thread::yield();
  // stop() gets its own thread so that this one stays free to release the held scan, should stop()
  // wait for it.
  std::thread stopper([&] { scanner.stop(); });
  // The first scan is still held here, so this join can return only because stop() let the poster
  // go, not because the scanner reached its request.
  poster.join();
  EXPECT_TRUE(posterReturned);
  EXPECT_FALSE(second->isScanned());
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the mutex so that the handler cannot miss the change between testing the flag and
    // going to sleep.
    released = true;
  }
  changed.notify_all();
  stopper.join();
  EXPECT_TRUE(first->isScanned());
  EXPECT_EQ(first->getChildCount(), 0);
}

// Linux keeps at most 15 characters of a thread name, so the name looked for is the class name cut
// to "FileSystemScann".
TEST_F(FileSystemScannerTest, ThreadCarriesItsName) {
  makePanel();
  // The thread names itself as it starts.
  const auto named = [] {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      // A thread may end between the directory listing and this read; the name then stays empty
      // and does not match.
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      if (name == "FileSystemScann") return true;
    }
    return false;
  };
  EXPECT_TRUE(pumpUntil(named));
}

// While a folder's scan waits in the queue, opening it again asks for no
// second listing, and deleting it withdraws the waiting request.
TEST_F(FileSystemScannerTest, WaitingRequestsAreNotDoubledAndLeaveWithTheirItem) {
  makeFolder("Clips/a");
  touch("Clips/a/x.kvl");
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemScanner& scanner = *mPanel->getScanner();
  // Stopped before the requests are posted: a running scanner could take the first one before the
  // second arrives, and a stop afterwards would discard both.
  scanner.stop();
  FileSystemItem* clips = child(home(), "Clips");
  clips->expand(false, false, false);
  clips->expand(false, false, false);
  EXPECT_EQ(scanner.getQueueSize(), 1u);
  scanner.start();
  ASSERT_TRUE(scanEnds(clips));
  EXPECT_EQ(childTexts(clips), std::vector<std::string>{"a"});

  scanner.stop();
  child(clips, "a")->expand(false, false, false);
  EXPECT_EQ(scanner.getQueueSize(), 1u);
  // Deleting the item must take its request along, or the restarted scanner would work on an item
  // that no longer exists.
  clips->removeAllChildren();
  EXPECT_EQ(scanner.getQueueSize(), 0u);
  scanner.start();
}

// Counts all descendants but not the item itself. The count and the children are read in separate
// calls, so it is used once the scan has ended.
int countItems(FileSystemItem* item) {
  int count = 0;
  for (int index = 0; index < item->getChildCount(); ++index)
    count += 1 + countItems(static_cast<FileSystemItem*>(item->getChild(index)));
  return count;
}

// The GUI thread draws, hovers, switches the view and changes filters while
// the scanner fills a tree of folders (the thread sanitizer watches this).
TEST_F(FileSystemScannerTest, GuiWorksOnTheTreeWhileTheScannerFillsIt) {
  // These sizes give 6 * (1 + 3 * (1 + 25 + 1)) = 492 items, the two A_ frames of a card counting
  // as one.
  constexpr int kFolders = 6;
  constexpr int kSubFolders = 3;
  constexpr int kFiles = 25;
  for (int folder = 0; folder < kFolders; ++folder) {
    for (int sub = 0; sub < kSubFolders; ++sub) {
      const std::string path = "Shoot/day" + std::to_string(folder) + "/card" + std::to_string(sub);
      makeFolder(path);
      for (int file = 0; file < kFiles; ++file) touch(path + "/look" + std::to_string(file) + ".kvl");
      touch(path + "/A_0001.kov");
      touch(path + "/A_0002.kov");
    }
  }
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemItem* shoot = child(home(), "Shoot");
  mPanel->getTree()->selectItem(shoot, false, false);
  // The last argument is false so that the GUI thread is not held up and can work during the scan.
  shoot->expand(true, false, false);
  int frame = 0;
  while (!(shoot->isScanned() && !shoot->isRunning())) {
    render();
    Gui::MouseEvent move(150, 30 + (frame * 13) % 600, Gui::kButtonLeft, 0);
    mWindow->mouseMoveEvent(move);
    mPanel->getSwitcher()->setViewType(frame % 3 == 0 ? GuiComponents::TreeViewSwitcher::Preview
                                                      : GuiComponents::TreeViewSwitcher::List);
    // No .png file was created, so flipping this filter does not change the expected count.
    mPanel->getScanner()->setShowPng(frame % 2 == 0);
    (void)mPanel->getScanner()->getExtensions();
    ++frame;
  }
  render();
  // Per folder: its cards; per card: the looks and one raw clip.
  EXPECT_EQ(countItems(shoot), kFolders * (1 + kSubFolders * (1 + kFiles + 1)));
}

}  // namespace
