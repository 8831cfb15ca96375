/*
 * Runs the file browser panel in a real window and checks scanning, selection, context menus,
 * drives, row layout and previews. Folders are scanned apart from the calls that open them, so
 * tests wait with scanEnds or pumpUntil before they read children; a few calls are expected to
 * scan before they return. Input comes either from xdotool through the X server or as events
 * handed straight to an item or the window. Pictures are checked by pixel, from a render or from a
 * grab of the window. The preview tests put their own browser and preview thread into the same
 * window.
 */
#include "guicomponents/FileSystemPanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "DpxPreviewThread.h"
#include "gui/KeyCodes.h"
#include "gui/Scrollbar.h"
#include "gui/Settings.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemScanner.h"
#include "guicomponents/ImagePreviewElement.h"
#include "guicomponents/ImagePreviewThread.h"
#include "guicomponents/TreeViewSwitcher.h"
#include "platform/MountPoints.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/gui/ImportedScreen.h"

namespace {

using GuiComponents::FileSystemItem;
using FileSystemPanelTest = GuiTest::BrowserTest;

// The centre of an item's row on the screen (the window lies at the origin).
std::vector<std::string> rowPoint(Gui::Tree& tree, FileSystemItem& item, int x) {
  // An item's Y counts from the top of the tree's content, so the scroll value comes off before
  // half the height is added. With the tree at 0, an item at 40, a scroll of 10 and a height of
  // 20, y is 40. x is an offset from the tree's left edge.
  const int y = tree.getY(true) + item.getY() - tree.getVerticalScrollbar()->getValue() + item.getHeight() / 2;
  return {std::to_string(tree.getX(true) + x), std::to_string(y)};
}

class RealInputBrowserTest : public FileSystemPanelTest {
 protected:
  void doubleClick(FileSystemItem& item) {
    const std::vector<std::string> point = rowPoint(*mPanel->getTree(), item, 120);
    // Away first, so that the press is no double click with the last one.
    xdotool({"mousemove", "--sync", "800", "650"});
    // Move and both clicks go in one command, 60 ms apart, so that starting a second process
    // cannot stretch the pause beyond a double click.
    xdotool({"mousemove", "--sync", point[0], point[1], "click", "--repeat", "2", "--delay", "60", "1"});
  }
};

TEST_F(RealInputBrowserTest, DoubleClickScansOnceAndAltRescansWithSubFolders) {
  xWindowId();
  makeFolder("Clips/Day1");
  touch("Clips/Day1/a.kvl");
  touch("Clips/b.kvl");
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemItem* clips = child(home(), "Clips");
  ASSERT_NE(clips, nullptr);
  // Atomic, so the count holds whichever thread emits mStarted.
  std::atomic<int> scans{0};
  clips->mStarted.connect([&scans] { ++scans; });
  std::vector<FileSystemItem*> activated;
  mPanel->itemDoubleClicked.connect([&activated](FileSystemItem* item) { activated.push_back(item); });
  render();

  doubleClick(*clips);
  // Three things must settle: the listing is complete, the scan has stopped, and the double click
  // was announced exactly once.
  ASSERT_TRUE(pumpUntil([&] { return clips->isScanned() && !clips->isRunning() && activated.size() == 1; }));
  EXPECT_EQ(activated.front(), clips);
  EXPECT_TRUE(clips->isExpanded());
  EXPECT_EQ(childTexts(clips), (std::vector<std::string>{"Day1", "b.kvl"}));
  // A plain double click scans one level: Day1 is listed but not looked into.
  EXPECT_FALSE(child(clips, "Day1")->isScanned());

  // Closed and opened again: the listing stays, nothing is scanned.
  for (const bool expanded : {false, true}) {
    render();
    doubleClick(*clips);
    ASSERT_TRUE(pumpUntil([&] { return clips->isExpanded() == expanded; }));
  }
  // Still the scan of the first opening, after three double clicks.
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(clips->getChildCount(), 2);

  // With Alt: closing forgets the listing, opening scans it all again.
  xdotool({"keydown", "alt"});
  render();
  doubleClick(*clips);
  ASSERT_TRUE(pumpUntil([&] { return !clips->isExpanded(); }));
  // With the listing forgotten, the next opening has to scan again, which the count of 2 below
  // confirms.
  EXPECT_FALSE(clips->isScanned());
  EXPECT_EQ(clips->getChildCount(), 0);
  render();
  doubleClick(*clips);
  ASSERT_TRUE(pumpUntil([&] { return clips->isScanned() && !clips->isRunning() && clips->getChildCount() == 2; }));
  xdotool({"keyup", "alt"});
  EXPECT_EQ(scans, 2);
  // Day1 was never clicked, so only the scan of the sub-folders can have filled it.
  EXPECT_TRUE(child(clips, "Day1")->isScanned());
  EXPECT_EQ(childTexts(child(clips, "Day1")), std::vector<std::string>{"a.kvl"});
}

// An arrow click opens and scans a folder that is not the selected one.
TEST_F(RealInputBrowserTest, ArrowClickScansAnUnselectedFolder) {
  xWindowId();
  makeFolder("Clips");
  touch("Clips/b.kvl");
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemItem* clips = child(home(), "Clips");
  // Home must be the selected item beforehand, or the same check at the end would not show that
  // the arrow click leaves the selection alone.
  ASSERT_EQ(mPanel->getTree()->getLastSelectedItem(), home());
  render();
  // The middle of the arrow's column: at depth 2 with an indent of 20 this is 4 + 40 + 10 = 54
  // pixels from the tree's left edge.
  const int arrowX = 4 + clips->getDepth() * clips->getIndent() + clips->getIndent() / 2;
  const std::vector<std::string> point = rowPoint(*mPanel->getTree(), *clips, arrowX);
  xdotool({"mousemove", "--sync", point[0], point[1], "click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return clips->isScanned() && !clips->isRunning(); }));
  EXPECT_EQ(childTexts(clips), std::vector<std::string>{"b.kvl"});
  EXPECT_EQ(mPanel->getTree()->getLastSelectedItem(), home());
}

TEST_F(FileSystemPanelTest, RightClickAsksForTheMenuOfTheItemsConcerned) {
  for (const char* name : {"a.kvl", "b.kvl", "c.kvl"}) touch(name);
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemItem* a = child(home(), "a.kvl");
  FileSystemItem* b = child(home(), "b.kvl");
  FileSystemItem* c = child(home(), "c.kvl");
  Gui::Tree& tree = *mPanel->getTree();
  struct Case {
    std::vector<FileSystemItem*> selected;
    FileSystemItem* clicked;
    bool emitted;
    std::vector<FileSystemItem*> items;
  };
  // The menu concerns the whole selection if the clicked item is part of it, else the clicked item
  // alone. With several other items selected the click asks for no menu.
  const std::vector<Case> cases = {
      {{}, a, true, {a}},
      {{b}, a, true, {a}},
      {{a, b}, a, true, {a, b}},
      {{b, c}, a, false, {}},
  };
  for (const Case& entry : cases) {
    tree.clearSelection();
    for (FileSystemItem* item : entry.selected) tree.selectItem(item, true, true);
    std::vector<std::vector<Gui::TreeItem*>> requests;
    std::vector<std::pair<int, int>> positions;
    // Disconnects at the end of each pass. The slot refers to the two vectors of that pass, so it
    // must not stay connected beyond them.
    boost::signals2::scoped_connection connection = mPanel->contextMenuRequested.connect(
        [&](const std::vector<Gui::TreeItem*>& items, int x, int y) {
          requests.push_back(items);
          positions.emplace_back(x, y);
        });
    entry.clicked->mousePressEvent(Gui::kButtonRight, 30, 7, false);
    ASSERT_EQ(requests.size(), entry.emitted ? 1u : 0u);
    // Without a request there is no first entry to compare.
    if (!entry.emitted) continue;
    EXPECT_EQ(requests[0], std::vector<Gui::TreeItem*>(entry.items.begin(), entry.items.end()));
    // Only the tree's origin is added, not the row's own Y: the event's coordinates count from the
    // tree's corner.
    EXPECT_EQ(positions[0], std::make_pair(30 + tree.getX(true), 7 + tree.getY(true)));
  }
  // Any other button selects and announces the press.
  std::vector<FileSystemItem*> pressed;
  mPanel->itemClicked.connect([&pressed](FileSystemItem* item) { pressed.push_back(item); });
  // The last case left b and c selected, and this press must make c the last selected item.
  c->mousePressEvent(Gui::kButtonLeft, 200, 7, false);
  EXPECT_EQ(pressed, std::vector<FileSystemItem*>{c});
  EXPECT_EQ(tree.getLastSelectedItem(), c);
}

TEST_F(FileSystemPanelTest, FindFileScansTheFoldersOnTheWayAndSelectsTheSequence) {
  makeFolder("Clips/Day1");
  for (const char* name : {"s_0001.dpx", "s_0002.dpx", "s_0003.dpx"}) touch(std::string("Clips/Day1/") + name);
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  const std::string sequence = homePath() + "/Clips/Day1/s_[0001-0003].dpx";
  // containsFile knows only what has been listed, and Clips has not been scanned yet.
  EXPECT_FALSE(mPanel->containsFile(sequence));
  // The result is used without waiting, so the scans of Clips and Day1 must be finished when
  // findFile returns.
  FileSystemItem* found = mPanel->findFile(sequence, true);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getText(), "s_[0001-0003].dpx");
  // An item's path is the folder that holds it; the name of the sequence is in its text.
  EXPECT_EQ(found->getPath(), homePath() + "/Clips/Day1");
  EXPECT_TRUE(child(home(), "Clips")->isScanned());
  EXPECT_EQ(mPanel->getTree()->getSelection(), std::vector<Gui::TreeItem*>{found});
  EXPECT_TRUE(mPanel->containsFile(sequence));
  EXPECT_FALSE(mPanel->containsFile(homePath() + "/Clips/Day1/other.dpx"));

  // A path that leads nowhere gives null and also drops the selection made by the search before.
  EXPECT_EQ(mPanel->findFile("/no/such/folder/x.dpx", true), nullptr);
  EXPECT_EQ(mPanel->getTree()->getSelectionCount(), 0);
}

// The home folder comes from the settings key, else from HOME.
TEST_F(FileSystemPanelTest, HomeFollowsTheSettingAndRefreshKeepsRegisteredItems) {
  makeFolder("Elsewhere");
  touch("Elsewhere/e.kvl");
  touch("h.kvl");
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  EXPECT_EQ(home()->getPath(), homePath());
  EXPECT_EQ(mPanel->getFirstItem()->getChild(0), home());
  EXPECT_TRUE(home()->isFixed());
  EXPECT_EQ(home()->getIcon(), resources().mTreeIconHardDisk);

  auto* project = new FileSystemItem(mPanel.get());
  project->setType(GuiComponents::kFolderItem);
  project->setText("Project");
  project->setPath(homePath() + "/Elsewhere");
  // Index 0 puts the project ahead of Home, an order the refresh below has to keep.
  mPanel->registerItem(project, 0);
  project->expand(false, false, true);
  // The qualified name calls the base class's version directly, marking the row as open without
  // going through FileSystemItem.
  project->Gui::TreeItem::setExpanded(true, false, 0);
  // Confirms the scan, so that the unscanned state seen later is the work of refresh.
  ASSERT_TRUE(project->isScanned());

  // The detour through ".." and the trailing slash must be gone from the path that Home reports
  // afterwards.
  mApplication->getSettings()->setString("FileBrowser.HomeDirectory", homePath() + "/Elsewhere/../Elsewhere/");
  mPanel->refresh();
  EXPECT_EQ(mPanel->getFirstItem()->getChild(0), project);
  EXPECT_FALSE(project->isExpanded());
  EXPECT_FALSE(project->isScanned());
  EXPECT_EQ(project->getChildCount(), 1);
  // Home is looked up anew after the refresh, not through a pointer kept from before it.
  ASSERT_NE(home(), nullptr);
  EXPECT_EQ(mPanel->getFirstItem()->getChild(1), home());
  EXPECT_EQ(home()->getPath(), homePath() + "/Elsewhere");
  ASSERT_TRUE(scanEnds(home()));
  // h.kvl from the old home folder must no longer be listed.
  EXPECT_EQ(childTexts(home()), std::vector<std::string>{"e.kvl"});
}

// The drives are the mount points findmnt reports; a refresh removes a
// vanished drive and keeps the fixed items.
TEST_F(FileSystemPanelTest, DrivesFollowTheMountTable) {
  makePanel();
  GuiComponents::FileSystemRootItem* root = mPanel->getFirstItem();
  const std::vector<MountPoint> mounts = listMountPoints();
  ASSERT_FALSE(mounts.empty());
  // Home comes first and then one item per mount point, which is why the loop below reads child
  // index + 1.
  ASSERT_EQ(root->getChildCount(), 1 + static_cast<int>(mounts.size()));
  std::string output;
  // findmnt prints one target per line and serves as a second source to compare the drives with.
  TestSupport::runProgram({"findmnt", "--list", "--noheadings", "--output", "TARGET"}, &output);
  std::istringstream lines(output);
  std::vector<std::string> targets;
  for (std::string line; std::getline(lines, line);) targets.push_back(line);
  for (size_t index = 0; index < mounts.size(); ++index) {
    auto* drive = dynamic_cast<FileSystemItem*>(root->getChild(static_cast<int>(index) + 1));
    SCOPED_TRACE(mounts[index].root);
    EXPECT_EQ(drive->getPath(), mounts[index].root);
    EXPECT_EQ(drive->getText(), mounts[index].text());
    // Checked in one direction only: findmnt may report targets that the browser does not show as
    // drives.
    EXPECT_NE(std::find(targets.begin(), targets.end(), drive->getPath()), targets.end());
    EXPECT_EQ(drive->getType(), GuiComponents::kFolderItem);
    EXPECT_FALSE(drive->isFixed());
  }

  auto* unplugged = new FileSystemItem(mPanel.get());
  unplugged->setType(GuiComponents::kFolderItem);
  unplugged->setPath("/media/unplugged-stick");
  // Added as a plain child, while the next item goes through registerItem. That difference decides
  // which of the two survives refreshDrives.
  root->addChild(unplugged, -1);
  auto* registered = new FileSystemItem(mPanel.get());
  registered->setType(GuiComponents::kFolderItem);
  registered->setPath("/media/registered");
  mPanel->registerItem(registered, -1);
  root->refreshDrives();
  // Home and the registered item, plus the mounts; the unplugged stick is gone.
  EXPECT_EQ(root->getChildCount(), 2 + static_cast<int>(mounts.size()));
  EXPECT_EQ(child(root, "Home"), home());
  EXPECT_EQ(root->getChild(root->getChildCount() - 1), registered);
}

// In preview mode the rows of clips, sequences, stills and looks are 100
// pixels high; folders and other files keep list rows.
TEST_F(FileSystemPanelTest, PreviewModeMakesTiledRowsTaller) {
  makePanel();
  // Pairs of item type and expected row height in preview mode.
  const std::vector<std::pair<int, int>> heights = {{1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}, {6, 100},
                                                    {7, 20},  {8, 20},  {9, 100}, {10, 100}};
  std::vector<FileSystemItem*> items;
  for (const auto& [type, height] : heights) {
    auto* item = new FileSystemItem(mPanel.get());
    item->setType(type);
    mPanel->registerItem(item, -1);
    items.push_back(item);
  }
  mPanel->getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::Preview);
  for (size_t index = 0; index < items.size(); ++index) {
    EXPECT_EQ(items[index]->getHeight(), heights[index].second) << "type " << heights[index].first;
    if (index > 0) {
      // Each row must start where the one above ends, so a changed height has to move all rows
      // below it.
      EXPECT_EQ(items[index]->getY(), items[index - 1]->getY() + heights[index - 1].second);
    }
  }
  mPanel->getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::List);
  for (FileSystemItem* item : items) EXPECT_EQ(item->getHeight(), 20);
  // Back in list mode nine rows of 20 pixels lie between the first and the last item, 180 in all.
  EXPECT_EQ(items[9]->getY(), items[0]->getY() + 9 * 20);
}

// The browser as ImageMagick grabs it from the X server: Home with a folder
// of clips, sequences and a broken sequence, and the drives. With
// LUMORA_SCREENSHOT_DIR naming a folder the picture is left there.
TEST_F(FileSystemPanelTest, ScreenshotShowsEveryRowWithItsIcon) {
  makeFolder("Clips/Grades");
  for (int frame = 1; frame <= 24; ++frame) {
    char name[64];
    std::snprintf(name, sizeof name, "Clips/Sunset_%04d.dpx", frame);
    touch(name);
    std::snprintf(name, sizeof name, "Clips/B004_C010_%04d.kov", frame);
    touch(name);
    // Skips frame 12 of Night only; the other two sequences were written above and stay whole. The
    // range still reads 0001-0024, but the sequence is broken.
    if (frame == 12) continue;
    std::snprintf(name, sizeof name, "Clips/Night_%04d.dpx", frame);
    touch(name);
  }
  for (const char* name : {"Clips/Interview.mov", "Clips/Warm.kvl", "Clips/Cues.xml", "Clips/Still.png"}) touch(name);
  makePanel();
  ASSERT_TRUE(scanEnds(home()));
  FileSystemItem* clips = child(home(), "Clips");
  // The next line already looks up a child, so this call has to finish the scan itself.
  clips->expand(false, false, true);
  mPanel->getTree()->selectItem(child(clips, "Night_[0001-0024].dpx"), false, true);
  mPanel->resize(520, 560);
  TestSupport::TemporaryFolder shots("lumora-browser-shot");
  const std::string path = shots.file("browser.png");
  render();
  mWindow->drawFrame();
  const GuiTest::Screen screen = GuiTest::importWindow(xWindowId(), 900, 700, path);
  // An empty picture means the grab failed, and there would be no pixels to check.
  ASSERT_FALSE(screen.rgb.empty());
  if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR"))
    TestSupport::runProgram({"cp", path, std::string(keep) + "/browser.png"});
  Gui::Tree& tree = *mPanel->getTree();
  // Keeps the loop from passing on a listing that is empty or too short.
  ASSERT_GT(clips->getChildCount(), 6);
  for (int index = 0; index < clips->getChildCount(); ++index) {
    auto* item = static_cast<FileSystemItem*>(clips->getChild(index));
    SCOPED_TRACE(item->getText());
    // Unlike rowPoint this leaves out the scroll value, so it holds only while the tree is not
    // scrolled.
    const int top = tree.getY(true) + item->getY();
    // At depth 2 with an indent of 20 the icon is sought from 3 * 20 - 12 = 48 pixels and the text
    // from 4 * 20 + 5 = 85.
    const int iconLeft = tree.getX(true) + (item->getDepth() + 1) * item->getIndent() - 12;
    const int textLeft = tree.getX(true) + (item->getDepth() + 2) * item->getIndent() + 5;
    if (item->getIcon()) {
      // The area ends 4 pixels before the text, so that letters cannot pass for an icon.
      EXPECT_TRUE(screen.hasInk(iconLeft, top + 2, textLeft - 4, top + 18));
    }
    EXPECT_TRUE(screen.hasInk(textLeft, top + 4, textLeft + 60, top + 16));
  }
  EXPECT_EQ(child(clips, "Night_[0001-0024].dpx")->getIcon(), resources().mTreeIconClipBroken);
}

// A browser whose tiles are rendered by a test preview thread that paints
// each frame in a red of its index.
class PreviewBrowser : public GuiComponents::FileSystemPanel {
 public:
  PreviewBrowser(Gui::Object* parent, PreviewTest::DpxPreviewThread* previewThread)
      : FileSystemPanel(parent, "FileBrowser.HomeDirectory"), thread(previewThread) {}
  // Hands the panel the test's thread in place of its own. The pointer is not owned, so the thread
  // must outlive the browser.
  GuiComponents::ImagePreviewThread* getPreviewThread() override { return thread; }

 private:
  PreviewTest::DpxPreviewThread* thread;
};

// Gives each test a second browser with its own preview thread, apart from the fixture's panel.
// makeBrowser has to run before homeOf or shownFrame is used.
class PreviewModeTest : public FileSystemPanelTest {
 protected:
  void TearDown() override {
    // Tiles withdraw their requests from the thread, which must outlive them.
    browser.reset();
    // Both objects were built on mWindow and go before the fixture's own TearDown.
    thread.reset();
    FileSystemPanelTest::TearDown();
  }
  void makeBrowser(bool startThread) {
    thread = std::make_unique<PreviewTest::DpxPreviewThread>(mWindow.get());
    // Left unstarted, the thread lets requests pile up in its queue, where a test can count them.
    if (startThread) thread->start();
    browser = std::make_unique<PreviewBrowser>(mWindow.get(), thread.get());
    browser->setPosition(0, 0, false);
    browser->resize(700, 680);
    browser->getScanner()->setShowDpx(true);
    browser->getScanner()->start();
  }
  FileSystemItem* homeOf() { return child(browser->getFirstItem(), "Home"); }
  // The frame the tile of a row shows: the red of its first pixel in the
  // test frames' green and blue; -1 when none shows.
  int shownFrame(const GuiTest::Screen& screen, FileSystemItem& item) {
    Gui::Tree& tree = *browser->getTree();
    const int top = tree.getY(true) + item.getY() - tree.getVerticalScrollbar()->getValue();
    for (int y = top + 10; y < top + 90; ++y) {
      for (int x = tree.getX(true); x < tree.getX(true) + 400; ++x) {
        // The screen has 8 bits a channel, and dividing by 257 brings the 16-bit codes to that
        // range: green 16384 becomes 63 and blue 32768 becomes 127, give or take 2. The white top
        // row does not match and is passed over.
        if (std::abs(screen.at(x, y, 1) - PreviewTest::kGreen / 257) <= 2 &&
            std::abs(screen.at(x, y, 2) - PreviewTest::kBlue / 257) <= 2)
          return PreviewTest::frameOfRed(screen.at(x, y, 0) * 257);
      }
    }
    return -1;
  }

  // Declared before the browser, so that it is destroyed after it even without TearDown.
  std::unique_ptr<PreviewTest::DpxPreviewThread> thread;
  std::unique_ptr<PreviewBrowser> browser;
};

// Each tiled item makes its tile at its first drawing and asks for the
// middle frame; the pointer moving across the thumbnail shows later frames.
TEST_F(PreviewModeTest, TilesShowTheMiddleFrameAndScrubWithThePointer) {
  PreviewTest::writeFrames(homePath(), "clip", 5);
  makeFolder("Sub");
  makeBrowser(true);
  ASSERT_TRUE(scanEnds(homeOf()));
  FileSystemItem* clip = child(homeOf(), "clip_[0001-0005].dpx");
  ASSERT_NE(clip, nullptr);
  browser->getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::Preview);
  EXPECT_EQ(clip->getHeight(), 100);
  EXPECT_EQ(child(homeOf(), "Sub")->getHeight(), 20);
  EXPECT_EQ(clip->getTile(), nullptr);

  GuiTest::Screen screen;
  // The picture arrives from the worker some time after the first drawing, so the window is drawn
  // again until index 2, the middle of five, shows.
  ASSERT_TRUE(pumpUntil([&] {
    screen = render();
    return shownFrame(screen, *clip) == 2;
  }));
  ASSERT_NE(clip->getTile(), nullptr);
  EXPECT_EQ(child(homeOf(), "Sub")->getTile(), nullptr);
  // What the X server shows, as ImageMagick reads it.
  TestSupport::TemporaryFolder shots("lumora-preview-shot");
  mWindow->drawFrame();
  const GuiTest::Screen shown = GuiTest::importWindow(xWindowId(), 900, 700, shots.file("preview.png"));
  ASSERT_FALSE(shown.rgb.empty());
  EXPECT_EQ(shownFrame(shown, *clip), 2);
  if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR"))
    TestSupport::runProgram({"cp", shots.file("preview.png"), std::string(keep) + "/browser-preview.png"});
  // One request in spite of the repeated drawing: a row that is drawn again must not ask again.
  ASSERT_EQ(thread->calls().size(), 1u);
  EXPECT_EQ(thread->calls()[0].path, homePath() + "/clip_[0001-0005].dpx");

  Gui::Tree& tree = *browser->getTree();
  // Half of the 100-pixel row, well inside the thumbnail.
  const int rowY = tree.getY(true) + clip->getY() - tree.getVerticalScrollbar()->getValue() + 50;
  // Into the row, then to the thumbnail's right end: the last frame.
  for (const int x : {tree.getX(true) + 40, tree.getX(true) + clip->getDepth() * clip->getIndent() + 8 + 179}) {
    Gui::MouseEvent move(x, rowY, Gui::kButtonLeft, 0);
    mWindow->mouseMoveEvent(move);
  }
  EXPECT_TRUE(pumpUntil([&] {
    // The last of five frames has index 4, which renderPreview delivers in red 20480.
    screen = render();
    return shownFrame(screen, *clip) == 4;
  }));
}

// Back in list mode the queued preview requests are withdrawn.
TEST_F(PreviewModeTest, ListModeWithdrawsQueuedPreviewRequests) {
  PreviewTest::writeFrames(homePath(), "clip", 3);
  // With no worker running, the request stays queued until something withdraws it.
  makeBrowser(false);
  ASSERT_TRUE(scanEnds(homeOf()));
  FileSystemItem* clip = child(homeOf(), "clip_[0001-0003].dpx");
  browser->getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::Preview);
  // The first drawing creates the tile and makes it ask for its picture.
  render();
  ASSERT_NE(clip->getTile(), nullptr);
  EXPECT_TRUE(clip->getTile()->isRequested());
  EXPECT_EQ(thread->getQueueSize(), 1u);
  browser->getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::List);
  EXPECT_EQ(thread->getQueueSize(), 0u);
  // The tile itself is kept; only its request is gone.
  EXPECT_FALSE(clip->getTile()->isRequested());
  EXPECT_EQ(clip->getHeight(), 20);
}

}  // namespace
