#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "BrowserItems.h"
#include "PlayerToolbarFixture.h"
#include "app/browser/FileSystem.h"
#include "app/browser/LookFileSystem.h"
#include "app/dialogs/InvalidPathDialog.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "app/panel/LookPanel.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Timeline.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/ClipState.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/Scrollbar.h"
#include "gui/Settings.h"
#include "gui/Splitter.h"
#include "gui/Tree.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/ImagePreviewElement.h"
#include "guicomponents/InfoOverlay.h"
#include "guicomponents/TreeViewSwitcher.h"
#include "guicomponents/image/Image.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/LogCapture.h"

namespace ClipBrowserWindowTests {

namespace {

using GuiComponents::FileSystemItem;

// The window's own clip browser, its home the test's folder, driven through
// the X server.
class ClipBrowserWindowTest : public PlayerToolbarFixture {
 protected:
  void SetUp() override {
    PlayerToolbarFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The fixture moved the toolbar; the window's layout puts it back.
    window->resize(kWindowWidth, kWindowHeight);
  }

  LMR::FileSystem& browser() const { return *window->getFileSystem(); }

  // Points the browser's home at the folder through the preferences'
  // notification and waits for its listing.
  void browse(const std::string& path) {
    application->getSettings()->setString("FileBrowser.HomeDirectory", path);
    LMR::Notifications::Hub::instance().post(boost::make_shared<LMR::PreferencesChanged>());
    ASSERT_TRUE(pumpUntil([this] { return homeItem() && homeItem()->isScanned() && !homeItem()->isRunning(); }));
  }
  FileSystemItem* homeItem() const { return AppTest::homeItem(browser()); }
  FileSystemItem* item(const std::string& text) const { return AppTest::childItem(homeItem(), text); }
  std::vector<FileSystemItem*> items() const {
    std::vector<FileSystemItem*> result;
    for (int i = 0; i < homeItem()->getChildCount(); ++i) {
      result.push_back(dynamic_cast<FileSystemItem*>(homeItem()->getChild(i)));
    }
    return result;
  }
  void frames(const std::string& stem, const std::string& suffix, int count) {
    for (int i = 1; i <= count; ++i) {
      AppTest::writeImageMagickDpx(folder->file(stem + "000" + std::to_string(i) + suffix), 8 + i, 4, 10);
    }
  }
  // A window point on the item's row, found through the tree's own hit test.
  bool rowPoint(FileSystemItem* wanted, int& x, int& y) {
    return AppTest::rowPoint(*application, *browser().getTree(), wanted, x, y);
  }
  // Preview mode, with room for every tile of a small folder.
  void showPreviews() {
    browser().resize(browser().getWidth(), kWindowHeight - browser().getY(false) - 4);
    browser().getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::Preview);
  }
  void drag(int fromX, int fromY, int toX) {
    moveMouse(fromX, fromY);
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousedown", "1"}), 0);
    moveMouse(toX, fromY);
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "mouseup", "1"}), 0);
    application->runPasses(3);
  }
};

// What find lists in the folder, hidden entries left out, with the numbered
// frames of one stem and suffix folded into one "stem[first-last]suffix".
std::multiset<std::string> foundAsSequences(const std::string& folder) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({"find",  folder,  "-mindepth", "1",     "-maxdepth", "1",      "-not",    "-name",
                                     ".*",    "(",     "-type",     "d",     "-o",        "-iname", "*.dpx",   "-o",
                                     "-name", "*.mov", "-o",        "-name", "*.mxf",     ")",      "-printf", "%f\\0"},
                                    &output),
            0);
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> numbered;
  std::multiset<std::string> names;
  const std::regex frame("(.*?)([0-9]{4})(\\.dpx|\\.DPX)");
  for (size_t start = 0; start < output.size();) {
    const size_t end = output.find('\0', start);
    const std::string name = output.substr(start, end - start);
    start = end + 1;
    std::smatch match;
    if (std::regex_match(name, match, frame)) {
      numbered[{match[1], match[3]}].push_back(match[2]);
    } else {
      names.insert(name);
    }
  }
  for (auto& [key, numbers] : numbered) {
    std::sort(numbers.begin(), numbers.end());
    if (numbers.size() == 1) {
      names.insert(key.first + numbers[0] + key.second);
    } else {
      names.insert(key.first + "[" + numbers.front() + "-" + numbers.back() + "]" + key.second);
    }
  }
  return names;
}

// Names with blanks, quotes, non-ASCII letters, control bytes and bytes that
// are no UTF-8, upper-case suffixes, hidden entries and a folder.
TEST_F(ClipBrowserWindowTest, ListsTheFolderAsFindDoesEachSequenceOneItem) {
  frames("shot one_", ".dpx", 3);
  frames("quote's \"x\"_", ".DPX", 2);
  frames("caf\xc3\xa9_", ".dpx", 3);
  frames("ctl\x01\x1b_", ".dpx", 2);
  frames("bad\xff\xfe_", ".dpx", 2);
  AppTest::writeImageMagickDpx(folder->file("single.dpx"), 8, 4, 10);
  for (const char* name : {"clip.mov", "clip.mxf", "notes.txt", ".hidden.dpx"})
    std::ofstream(folder->file(name)) << "x";
  std::filesystem::create_directories(folder->file("Day 1"));
  std::filesystem::create_directories(folder->file(".cache"));
  browse(folder->path());
  std::multiset<std::string> listed;
  for (FileSystemItem* entry : items()) listed.insert(entry->getText());
  EXPECT_EQ(listed, foundAsSequences(folder->path()));
  EXPECT_NE(item("caf\xc3\xa9_[0001-0003].dpx"), nullptr);
  // Every row draws, whatever bytes its name holds.
  EXPECT_FALSE(screenshot("clip-browser-list").empty());
}

// A real click on a sequence's row: the viewer shows its first frame as
// ImageMagick decodes it, the player toolbar names it and steps through it.
TEST_F(ClipBrowserWindowTest, ClickOnASequenceOpensItAtItsFirstFrame) {
  frames("take_", ".dpx", 3);
  browse(folder->path());
  FileSystemItem* sequence = item("take_[0001-0003].dpx");
  ASSERT_NE(sequence, nullptr);
  int x = 0;
  int y = 0;
  ASSERT_TRUE(rowPoint(sequence, x, y));
  click(x, y);
  ASSERT_TRUE(pumpUntil([this] { return counter() == "1/3"; })) << counter();
  EXPECT_EQ(window->getClipState()->getCurrentClipPath(), folder->file("take_[0001-0003].dpx"));
  ASSERT_TRUE(pumpUntil([this] {
    const auto image = window->getViewer()->getImage();
    return image && image->getWidth() == 9;
  }));
  sefra::Texture texture = window->getViewer()->getImage()->getTexture();
  ASSERT_EQ(texture.getHeight(), 4);
  const std::vector<uint16_t> expected = AppTest::imageMagickDecode(folder->file("take_0001.dpx"));
  for (int py = 0; py < 4; ++py) {
    for (int px = 0; px < 9; ++px) {
      const auto pixel = texture.getPixel(px, py);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(pixel[c], expected[(static_cast<size_t>(py) * 9 + px) * 3 + c], 64) << px << "," << py;
      }
    }
  }
  EXPECT_EQ(toolbar->getTimeline()->getClipNameLabel()->getText(), "take_[0001-0003].dpx");
  EXPECT_TRUE(toolbar->getTransportButton(LMR::PlayerToolbar::kPlay)->isEnabled());
}

// A refusal stays on show until the next pick; the clip before stays the
// current clip.
TEST_F(ClipBrowserWindowTest, AClipThatCannotBeOpenedIsReported) {
  std::ofstream(folder->file("broken.mov")) << "not a movie";
  browse(folder->path());
  FileSystemItem* broken = item("broken.mov");
  ASSERT_NE(broken, nullptr);
  const std::string before = window->getClipState()->getCurrentClipPath();
  window->openClipFromBrowser(broken);
  EXPECT_EQ(window->getClipState()->getCurrentClipPath(), before);
  const GuiComponents::InfoOverlay& notice = *window->getViewerMessages()->getOverlayA();
  ASSERT_TRUE(pumpUntil([&] {
    return notice.isVisible() && notice.getText().rfind("This clip cannot be opened\n", 0) == 0;
  })) << notice.getText();
  EXPECT_TRUE(notice.isHeld());
}

// A clip refused when it is picked, whatever the reason: the browser's
// selection goes back to the clip the viewer, the title, the counter and the
// timeline still show; the notice says first what happened, names the file
// once and fits the viewer. Each row was listed before its file went bad.
TEST_F(ClipBrowserWindowTest, ARefusedClipLeavesTheSelectionOnTheClipShown) {
  frames("take_", ".dpx", 3);
  const std::string longName = "changed_" + std::string(190, 'x') + ".dpx";
  for (const std::string& name : {std::string("gone.dpx"), longName}) {
    AppTest::writeImageMagickDpx(folder->file(name), 8, 4, 10);
  }
  std::ofstream(folder->file("broken.mov")) << "not a movie";
  browse(folder->path());
  std::filesystem::remove(folder->file("gone.dpx"));
  // Rewritten after the listing, with a time of change no file system
  // rounds back to it.
  std::ofstream(folder->file(longName)) << "not a frame";
  std::filesystem::last_write_time(folder->file(longName),
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  auto clickRow = [&](const std::string& text) {
    int x = 0;
    int y = 0;
    ASSERT_TRUE(rowPoint(item(text), x, y)) << text;
    click(x, y);
  };
  // The refusal, in whichever overlay was free.
  const auto held = [this]() -> const GuiComponents::InfoOverlay* {
    for (const GuiComponents::InfoOverlay* overlay :
         {window->getViewerMessages()->getOverlayA(), window->getViewerMessages()->getOverlayB()}) {
      if (overlay->isVisible() && overlay->isHeld()) return overlay;
    }
    return nullptr;
  };
  const struct {
    std::string name;
    std::string firstLine;
  } cases[] = {
      {"gone.dpx", "This clip is gone: its file was removed"},
      {longName, "This clip changed on disk since it was listed and cannot be opened"},
      {"broken.mov", "This clip cannot be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clickRow("take_[0001-0003].dpx");
    // The pick answers the refusal before it.
    ASSERT_TRUE(pumpUntil([&] { return counter() == "1/3" && !held(); })) << counter();
    clickRow(c.name);
    ASSERT_TRUE(pumpUntil([&] { return held() != nullptr; }));
    application->runPasses(3);
    const GuiComponents::InfoOverlay& notice = *held();
    std::string text = notice.getText();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine) << text;
    EXPECT_LE(notice.getWidth(), window->getViewer()->getWidth()) << text;
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    const size_t named = text.find(c.name);
    EXPECT_NE(named, std::string::npos) << text;
    EXPECT_EQ(text.find(c.name, named + 1), std::string::npos) << text;
    if (c.name == longName) screenshot("refused-clip-notice");
    const std::vector<Gui::TreeItem*> selection = browser().getTree()->getSelection();
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection.front(), item("take_[0001-0003].dpx"));
    EXPECT_EQ(window->getClipState()->getCurrentClipPath(), folder->file("take_[0001-0003].dpx"));
    EXPECT_EQ(counter(), "1/3");
    EXPECT_EQ(toolbar->getTimeline()->getClipNameLabel()->getText(), "take_[0001-0003].dpx");
  }
}

// A clip the playback thread refuses leaves the clip on screen as it was:
// its look stays editable and the look library open.
TEST_F(ClipBrowserWindowTest, ARefusedClipKeepsTheLookEditorOfTheClipOnScreen) {
  frames("take_", ".dpx", 3);
  std::ofstream(folder->file("broken.mov")) << "not a movie";
  browse(folder->path());
  auto clickRow = [&](const std::string& text) {
    int x = 0;
    int y = 0;
    ASSERT_TRUE(rowPoint(item(text), x, y)) << text;
    click(x, y);
  };
  auto editable = [&] {
    return window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled() &&
           window->getLookFileSystem()->isEnabled();
  };
  auto shown = [&](const std::string& text) {
    return (window->getViewerMessages()->getOverlayA()->isVisible() &&
            window->getViewerMessages()->getOverlayA()->getText().rfind(text, 0) == 0) ||
           (window->getViewerMessages()->getOverlayB()->isVisible() &&
            window->getViewerMessages()->getOverlayB()->getText().rfind(text, 0) == 0);
  };
  clickRow("take_[0001-0003].dpx");
  ASSERT_TRUE(pumpUntil([this] { return counter() == "1/3"; })) << counter();
  ASSERT_TRUE(editable());
  clickRow("broken.mov");
  ASSERT_TRUE(pumpUntil([&] { return shown("This clip cannot be opened"); }));
  application->runPasses(3);
  EXPECT_TRUE(editable());
  EXPECT_EQ(counter(), "1/3");
}

// A frame missing from a sequence is told as missing, not as a format not
// supported; the look editor, the look library and the View menu's items
// stay usable. The counter names each missing frame stepped onto, as the
// next step starts from it, and the next frame shows again.
TEST_F(ClipBrowserWindowTest, AMissingFrameIsToldAndTheWindowStaysUsable) {
  frames("gap_", ".dpx", 4);
  browse(folder->path());
  int x = 0;
  int y = 0;
  ASSERT_TRUE(rowPoint(item("gap_[0001-0004].dpx"), x, y));
  click(x, y);
  ASSERT_TRUE(pumpUntil([this] { return counter() == "1/4"; })) << counter();
  std::filesystem::remove(folder->file("gap_0002.dpx"));
  std::filesystem::remove(folder->file("gap_0003.dpx"));
  // The still's own look note comes first; the frame's error beside it.
  const GuiComponents::InfoOverlay& notice = *window->getViewerMessages()->getOverlayB();
  for (int frame : {2, 3}) {
    window->getPlaybackThread()->stepForward();
    const std::string told = "Frame " + std::to_string(frame) + " of the sequence is missing";
    ASSERT_TRUE(pumpUntil([&] { return notice.isVisible() && notice.getText().rfind(told, 0) == 0; }))
        << notice.getText();
    EXPECT_NE(notice.getText().find(folder->file("gap_000" + std::to_string(frame) + ".dpx")), std::string::npos)
        << notice.getText();
    EXPECT_EQ(notice.getText().find("not supported"), std::string::npos) << notice.getText();
    const std::string position = std::to_string(frame) + "/4";
    EXPECT_TRUE(pumpUntil([&] { return counter() == position; })) << counter() << " after frame " << frame;
  }
  application->runPasses(3);
  EXPECT_TRUE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
  EXPECT_TRUE(window->getLookFileSystem()->isEnabled());
  for (const char* name :
       {"mMenuItemVideoNormalization", "mMenuItemFullScreen", "mMenuItemLookEditor", "mMenuItemMetaDataPanel",
        "mMenuItemFrameInformation", "mMenuItemLookSource", "mMenuItemDpxHandling", "mMenuItemShowPictra"}) {
    EXPECT_TRUE(dynamic_cast<Gui::MenuItemLinux&>(*window->getMainMenu()->getItem(name)).isEnabled()) << name;
  }
  window->getPlaybackThread()->stepForward();
  EXPECT_TRUE(pumpUntil([this] { return counter() == "4/4"; })) << counter();
}

// Dragged by the mouse beyond either limit, the splitter stops at 300 and at
// the window width - 850; the browser follows it.
TEST_F(ClipBrowserWindowTest, SplitterDraggedBeyondItsLimitsStopsAtThem) {
  Gui::Splitter& splitter = *window->getSplitter();
  const int grabY = splitter.getY(true) + 100;
  struct Row {
    int target;
    int placed;
  };
  for (const Row& row : {Row{100, 300}, Row{1300, kWindowWidth - 850}, Row{420, 420}}) {
    SCOPED_TRACE(row.target);
    drag(splitter.getX(true), grabY, row.target);
    EXPECT_EQ(splitter.getX(false), row.placed);
    EXPECT_EQ(browser().getWidth(), row.placed - 2);
    EXPECT_EQ(window->getViewer()->getX(false), row.placed + splitter.getWidth());
  }
}

// A sequence whose frames went after the listing and a name that only looks
// like a clip: their tiles end in an error, never in a tile that waits for
// good; the other tiles get their thumbnails. A link to nothing is left out
// with a log line.
TEST_F(ClipBrowserWindowTest, PreviewTilesOfVanishedAndBrokenFilesEndInAnError) {
  frames("gone_", ".dpx", 2);
  frames("kept_", ".dpx", 2);
  std::ofstream(folder->file("text.dpx")) << "not a frame";
  std::filesystem::create_symlink(folder->file("nowhere.dpx"), folder->file("dangling.dpx"));
  {
    TestSupport::LogCapture log;
    browse(folder->path());
    EXPECT_TRUE(log.contains("MSG: [FileSystemScanner] " + folder->file("dangling.dpx") +
                             " left out: No such file or directory\n"))
        << log.text();
  }
  EXPECT_EQ(item("dangling.dpx"), nullptr);
  std::filesystem::remove(folder->file("gone_0001.dpx"));
  std::filesystem::remove(folder->file("gone_0002.dpx"));
  showPreviews();
  ASSERT_TRUE(pumpUntil([this] {
    for (FileSystemItem* entry : items()) {
      if (!entry->getTile() || !entry->getTile()->isReady()) return false;
    }
    return true;
  })) << "a tile never got its answer";
  EXPECT_EQ(items().size(), 3u);
  EXPECT_FALSE(screenshot("clip-browser-previews").empty());
}

// The still chosen far down a long folder stays in view when the rows
// become tiles, and when they become rows again.
TEST_F(ClipBrowserWindowTest, TheSelectedStillStaysInViewAcrossViewModes) {
  for (char name = 'a'; name <= 'z'; ++name) AppTest::writeDpx(folder->file(std::string("still_") + name + ".dpx"), {});
  browse(folder->path());
  Gui::Tree& tree = *browser().getTree();
  FileSystemItem* chosen = item("still_y.dpx");
  ASSERT_NE(chosen, nullptr);
  tree.selectItem(chosen, false, true);
  tree.ensureItemVisible(chosen);
  auto inView = [&] {
    const int top = tree.getVerticalScrollbar()->getValue();
    return chosen->getY() >= top && chosen->getY() + chosen->getHeight() <= top + tree.getHeight();
  };
  ASSERT_TRUE(inView());
  for (const auto mode : {GuiComponents::TreeViewSwitcher::Preview, GuiComponents::TreeViewSwitcher::List}) {
    SCOPED_TRACE(mode);
    browser().getSwitcher()->setViewType(mode);
    application->runPasses(2);
    EXPECT_TRUE(inView()) << chosen->getY() << " " << tree.getVerticalScrollbar()->getValue();
  }
}

// A home folder that went away lists nothing and says why.
TEST_F(ClipBrowserWindowTest, AVanishedHomeFolderListsNothingWithALogLine) {
  const std::string gone = folder->file("gone");
  std::filesystem::create_directories(gone);
  application->getSettings()->setString("FileBrowser.HomeDirectory", gone);
  std::filesystem::remove(gone);
  TestSupport::LogCapture log;
  LMR::Notifications::Hub::instance().post(boost::make_shared<LMR::PreferencesChanged>());
  const bool scanned = pumpUntil([this] { return homeItem() && homeItem()->isScanned() && !homeItem()->isRunning(); });
  ASSERT_TRUE(scanned);
  EXPECT_EQ(homeItem()->getChildCount(), 0);
  EXPECT_TRUE(log.contains("WAR: [FileSystemScanner] cannot list " + gone + ": No such file or directory\n"))
      << log.text();
}

// Frames of 2 x 2 blocks of random 16-bit RGB, each frame its own, written
// by ImageMagick at 10 bits.
void writeBlockFrame(const std::string& path, int width, int height, int seed) {
  const std::string raw = path + ".raw";
  const std::string python =
      "import numpy as np, sys\n"
      "np.random.seed(" +
      std::to_string(seed) +
      ")\n"
      "a = np.random.randint(0, 65536, size=(" +
      std::to_string(height / 2) + ", " + std::to_string(width / 2) +
      ", 3), dtype=np.uint16)\n"
      "a.repeat(2, axis=0).repeat(2, axis=1).astype('>u2').tofile(sys.argv[1])";
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", python, raw}), 0);
  ASSERT_EQ(TestSupport::runProgram({"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "-depth",
                                     "16", "rgb:" + raw, "-depth", "10", path}),
            0);
}

// The frame as ImageMagick decodes it, scaled by numpy's block means to the
// thumbnail height of 90 and reduced to 8 bits as the screen shows it.
std::vector<uint8_t> numpyThumbnail(const std::string& frame, const std::string& scratch, int width, int height) {
  const std::vector<uint16_t> decoded = AppTest::imageMagickDecode(frame);
  {
    std::ofstream out(scratch, std::ios::binary);
    out.write(reinterpret_cast<const char*>(decoded.data()), static_cast<std::streamsize>(decoded.size() * 2));
  }
  const int factor = height / 90;
  const std::string python =
      "import numpy as np, sys\n"
      "a = np.fromfile(sys.argv[1], dtype='<u2').reshape(" +
      std::to_string(height) + ", " + std::to_string(width) +
      ", 3).astype(np.float64)\n"
      "f = " +
      std::to_string(factor) +
      "\n"
      "s = a.reshape(a.shape[0] // f, f, a.shape[1] // f, f, 3).mean(axis=(1, 3))\n"
      "sys.stdout.buffer.write(np.rint(s / 257.0).astype(np.uint8).tobytes())";
  std::string bytes;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", python, scratch}, &bytes), 0);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// In preview mode a sequence shows its middle frame and a still itself, 90
// pixels high on screen, as numpy scales them.
TEST_F(ClipBrowserWindowTest, PreviewThumbnailsAreTheFramesScaledByNumpy) {
  for (int i = 1; i <= 3; ++i) writeBlockFrame(folder->file("seq_000" + std::to_string(i) + ".dpx"), 360, 180, i);
  writeBlockFrame(folder->file("still.dpx"), 180, 90, 7);
  browse(folder->path());
  showPreviews();
  ASSERT_TRUE(pumpUntil([this] {
    for (FileSystemItem* entry : items()) {
      if (!entry->getTile() || !entry->getTile()->isReady()) return false;
    }
    return true;
  }));
  const std::string shot = screenshot("clip-browser-thumbnails");
  ASSERT_FALSE(shot.empty());
  std::string size;
  TestSupport::runProgram({"identify", "-format", "%w %h", shot}, &size);
  int shotWidth = 0;
  int shotHeight = 0;
  std::istringstream(size) >> shotWidth >> shotHeight;
  std::string screen;
  ASSERT_EQ(TestSupport::runProgram({"convert", shot, "-depth", "8", "rgb:-"}, &screen), 0);
  ASSERT_EQ(screen.size(), static_cast<size_t>(shotWidth) * shotHeight * 3);
  struct Case {
    const char* item;
    const char* frame;
    int width;
    int height;
  };
  const Case cases[] = {{"seq_[0001-0003].dpx", "seq_0002.dpx", 360, 180}, {"still.dpx", "still.dpx", 180, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::vector<uint8_t> expected =
        numpyThumbnail(folder->file(c.frame), folder->file("scratch.raw"), c.width, c.height);
    const int tw = c.width * 90 / c.height;
    ASSERT_EQ(expected.size(), static_cast<size_t>(tw) * 90 * 3);
    int rowX = 0;
    int rowY = 0;
    ASSERT_TRUE(rowPoint(item(c.item), rowX, rowY));
    // The worst difference where the thumbnail fits best, searched over the
    // left part of the item's row.
    auto difference = [&](int left, int top, int limit) {
      int worst = 0;
      for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < tw; ++x) {
          for (int ch = 0; ch < 3; ++ch) {
            const int shown =
                static_cast<uint8_t>(screen[(static_cast<size_t>(top + y) * shotWidth + left + x) * 3 + ch]);
            worst = std::max(worst, std::abs(shown - expected[(static_cast<size_t>(y) * tw + x) * 3 + ch]));
            if (worst > limit) return worst;
          }
        }
      }
      return worst;
    };
    int best = 256;
    const int treeLeft = browser().getTree()->getX(true);
    for (int top = std::max(0, rowY - 100); top + 90 <= std::min(shotHeight, rowY + 100); ++top) {
      for (int left = treeLeft; left < treeLeft + 200 && left + tw <= shotWidth; ++left) {
        best = std::min(best, difference(left, top, std::min(best, 8)));
      }
    }
    EXPECT_LE(best, 3);
  }
}

// At start, both browser folders must exist, or the invalid-path dialog
// asks for them with the menus off.
using StartupFolderCheck = MainWindowFixture;

TEST_F(StartupFolderCheck, MissingBrowserFoldersBringTheInvalidPathDialog) {
  const std::string plainFile = home->file("plain");
  std::ofstream(plainFile) << "x";
  struct Case {
    std::string clips;
    std::string looks;
    bool asked;
  };
  const Case cases[] = {
      {home->path(), home->path(), false},
      {"", home->path(), true},
      {home->file("missing"), home->path(), true},
      {home->path(), plainFile, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clips + " | " + c.looks);
    application->getSettings()->setString("FileBrowser.HomeDirectory", c.clips);
    application->getSettings()->setString("FileBrowser.LookDirectory", c.looks);
    window = std::make_unique<LMR::MainWindow>(application.get());
    window->initGui();
    LMR::InvalidPathDialog* dialog = window->getInvalidPathDialog();
    EXPECT_EQ(dialog != nullptr, c.asked);
    EXPECT_EQ(window->getMainMenu()->getItemsEnabled(), !c.asked);
    if (dialog) {
      EXPECT_EQ(dialog->getMessage(), "Invalid Filepaths in Preferences \n\nPlease check  ");
    }
  }
}

// A first start has no folder settings: the browsers show the home folder,
// which exists, so nothing is asked and the menus stay on.
TEST_F(StartupFolderCheck, AFirstStartAsksForNoFolders) {
  window.reset();
  application.reset();
  TestSupport::TemporaryFolder freshHome("lumora-fresh-home");
  setenv("HOME", freshHome.path().c_str(), 1);
  application = std::make_unique<Gui::ApplicationWindows>("LumoraAppTest", nullptr);
  ASSERT_EQ(application->getSettings()->getString("FileBrowser.HomeDirectory", "unset"), "unset");
  window = std::make_unique<LMR::MainWindow>(application.get());
  window->initGui();
  EXPECT_EQ(window->getInvalidPathDialog(), nullptr);
  EXPECT_TRUE(window->getMainMenu()->getItemsEnabled());
  window.reset();
  application.reset();
}

}  // namespace

}  // namespace ClipBrowserWindowTests
