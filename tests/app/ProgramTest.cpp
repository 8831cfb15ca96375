#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "WindowClose.h"
#include "app/look/LookModel.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/gui/PrivateDisplay.h"

namespace ProgramTests {

namespace {

// The program itself, run with HOME in a fresh folder so that the settings
// file is the test's own, on the test process's private X server.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
    setenv("HOME", home.path().c_str(), 1);
  }

  std::string settingsFile() const { return home.file("com.kova.Lumora.config"); }

  std::string settingsValue(const std::string& key) const {
    std::string output;
    TestSupport::runProgram({"xmllint", "--xpath", "string(//MainWindow/" + key + ")", settingsFile()}, &output);
    return output;
  }

  TestSupport::TemporaryFolder home{"lumora-program-home"};
  TestSupport::TemporaryFolder folder{"lumora-program-files"};
};

// Runs the program on file while the test drives its window. Its life is
// bounded: a test that returns early, on a failed assertion, leaves the
// window open, and the future it ran in would wait for ever when destroyed.
int runWindowedProgram(const std::string& file, std::string* output = nullptr) {
  return TestSupport::runProgram({"timeout", "--kill-after=10", "600", LUMORA_PROGRAM, file}, output);
}

std::string lastLine(const std::string& text) {
  std::string line;
  std::istringstream lines(text);
  for (std::string next; std::getline(lines, next);) line = next;
  return line;
}

// The id of the visible window whose name matches, once it is shown. Other
// tests' windows on the same display may go while xdotool walks the window
// tree; it then ends with BadWindow and no id, and the search is repeated.
std::string shownWindow(const std::string& namePattern) {
  std::string id;
  for (int attempt = 0; attempt < 5 && id.empty(); ++attempt) {
    std::string found;
    TestSupport::runProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", namePattern}, &found);
    id = lastLine(found);
  }
  return id;
}

// The red, green and blue of one pixel of a window, as ImageMagick reads it
// from the X server (16-bit or 8-bit depending on its build).
std::vector<long> windowPixel(const std::string& windowId, int x, int y) {
  std::string output;
  TestSupport::runProgram(
      {"import", "-window", windowId, "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y), "txt:-"}, &output);
  std::vector<long> channels;
  const std::size_t open = output.find('(', output.find('\n'));
  if (open == std::string::npos) return channels;
  std::istringstream values(output.substr(open + 1));
  for (long value = 0; channels.size() < 3 && values >> value; values.ignore(1)) channels.push_back(value);
  return channels;
}

// How long the tests keep trying what the window takes its time to show.
// Bounded by time, not by tries: under the sanitizers on a busy machine the
// program takes longer to draw than a few hundred tries.
constexpr std::chrono::seconds kWindowWait{60};

// Reads one pixel of the window until it satisfies the condition, and gives
// the last one read.
std::vector<long> pixelOnceItHolds(const std::string& windowId, int x, int y,
                                   const std::function<bool(const std::vector<long>&)>& holds) {
  const auto giveUp = std::chrono::steady_clock::now() + kWindowWait;
  std::vector<long> pixel;
  do {
    pixel = windowPixel(windowId, x, y);
  } while (!holds(pixel) && std::chrono::steady_clock::now() < giveUp);
  return pixel;
}

// A command-line file of no known kind ends the program after its window was
// up: the message on standard output, status 1, the settings file written.
TEST_F(ProgramTest, UnknownFileKindsEndTheProgram) {
  for (const char* name : {"x.mp4", "look.kvl2", "no_extension"}) {
    SCOPED_TRACE(name);
    std::remove(settingsFile().c_str());
    std::string output;
    EXPECT_EQ(TestSupport::runProgram({LUMORA_PROGRAM, folder.file(name)}, &output), 1);
    EXPECT_EQ(lastLine(output), "File is not readable!");
    EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", settingsFile()}), 0);
  }
}

// "lumora frame.dpx": the window opens at 85 % of the screen and shows the
// frame; a close from outside ends it normally and keeps the geometry.
TEST_F(ProgramTest, OpensAFrameAndKeepsTheGeometryOnClose) {
  const std::string frame = folder.file("frame.dpx");
  ASSERT_EQ(TestSupport::runProgram({"convert", "-size", "64x36", "xc:rgb(230,20,20)", "-depth", "10", frame}), 0);
  auto run = std::async(std::launch::async, [&] { return runWindowedProgram(frame); });
  const std::string windowId = shownWindow("^Lumora");
  ASSERT_FALSE(windowId.empty());

  // The browser column is 520 wide at this size; the viewer's middle shows
  // the red frame once the first frames have been drawn.
  const int viewerMiddleX = 522 + (1632 - 522) / 2;
  const std::vector<long> pixel = pixelOnceItHolds(windowId, viewerMiddleX, 918 / 2, [](const std::vector<long>& p) {
    return p.size() == 3 && p[0] > 4 * p[1] && p[0] > 4 * p[2];
  });
  ASSERT_EQ(pixel.size(), 3u);
  EXPECT_GT(pixel[0], 4 * pixel[1]);
  EXPECT_GT(pixel[0], 4 * pixel[2]);

  ASSERT_TRUE(AppTest::requestWindowClose(windowId));
  EXPECT_EQ(run.get(), 0);
  EXPECT_EQ(settingsValue("width"), "1632\n");
  EXPECT_EQ(settingsValue("height"), "918\n");
  EXPECT_EQ(settingsValue("x"), "0\n");
  EXPECT_EQ(settingsValue("y"), "0\n");
}

// "lumora clip.mov": a camera movie opens and plays in the window, which
// then closes normally. A file that is no camera movie does not end the
// program: the window shows the format notice, as for a pick in the clip
// browser, and closes normally too.
TEST_F(ProgramTest, OpensACameraMovie) {
  const std::string movie = folder.file("A001.mov");
  ASSERT_EQ(
      TestSupport::runProgram(
          {TestSupport::pythonInterpreter(), std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
           movie, "--frames", "4", "--width", "64", "--height", "48", "--no-default-keys", "--key",
           "com.kova.camera.CameraModel=1:KOVA KORIN", "--key", "com.kova.camera.ColorGammaSxS=1:NACRE"}),
      0);
  const std::string notMovie = folder.file("notes.mov");
  ASSERT_EQ(TestSupport::runProgram({"sh", "-c", "echo text > '" + notMovie + "'"}), 0);
  for (const std::string& path : {movie, notMovie}) {
    SCOPED_TRACE(path);
    std::string output;
    auto run = std::async(std::launch::async, [&] { return runWindowedProgram(path, &output); });
    const std::string windowId = shownWindow("^Lumora");
    ASSERT_FALSE(windowId.empty());
    ASSERT_TRUE(AppTest::requestWindowClose(windowId));
    EXPECT_EQ(run.get(), 0);
    EXPECT_EQ(output.find("Failed to load file"), std::string::npos);
  }
}

// SIGTERM, SIGINT and SIGHUP are the window's close request: without
// unsaved changes the program ends normally (settings written); with them
// the unsaved-changes question comes up and the program waits for it. Once
// the question is cancelled, the next signal asks again; a second signal
// while it is open ends the program at once, the look file untouched.
TEST_F(ProgramTest, TerminationSignalsAskLikeTheCloseButton) {
  const std::string look = folder.file("graded.kvl");
  {
    LMR::LookModel graded;
    graded.setSlope({1.3, 1.0, 1.0});
    graded.saveLookFile(look);
  }
  const std::string lookBytes = TestSupport::programOutput({"md5sum", look});
  auto start = [&](std::future<int>& run, std::string& windowId, long& pid) {
    run = std::async(std::launch::async, [&] { return runWindowedProgram(look); });
    windowId = shownWindow("graded.kvl$");
    std::string pidText;
    TestSupport::runProgram({"xdotool", "getwindowpid", windowId}, &pidText);
    pid = std::atol(lastLine(pidText).c_str());
  };

  std::future<int> run;
  std::string windowId;
  long pid = 0;
  start(run, windowId, pid);
  ASSERT_GT(pid, 0);
  std::remove(settingsFile().c_str());
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
  EXPECT_EQ(run.get(), 0);
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", settingsFile()}), 0);

  start(run, windowId, pid);
  ASSERT_GT(pid, 0);
  // A drag on the look editor's slope wheel (its middle in the window of
  // the default size): an unsaved change. The drag is repeated until the
  // editor, shown by "c", has taken it.
  TestSupport::runProgram({"xdotool", "windowfocus", "--sync", windowId});
  TestSupport::runProgram({"xdotool", "key", "c"});
  std::string changed;
  const auto giveUp = std::chrono::steady_clock::now() + kWindowWait;
  while (lastLine(changed) != windowId && std::chrono::steady_clock::now() < giveUp) {
    TestSupport::runProgram({"xdotool", "mousemove", "--window", windowId, "798", "746", "mousedown", "1", "mousemove",
                             "--window", windowId, "818", "736", "mousemove", "--window", windowId, "838", "726",
                             "mouseup", "1"});
    changed.clear();
    TestSupport::runProgram({"xdotool", "search", "--onlyvisible", "--name", "graded.kvl\\*$"}, &changed);
  }
  ASSERT_EQ(lastLine(changed), windowId);
  // The question's body, drawn over the window's middle, is neutral grey;
  // the graded picture under it is not. (Comparing with the pixel before the
  // signal would take the picture's own late redraw, on a loaded machine,
  // for the question.)
  const int middleX = 1632 / 2, middleY = 918 / 2;
  const auto grey = [](const std::vector<long>& p) { return p.size() == 3 && p[0] == p[1] && p[1] == p[2]; };
  auto asked = [&](bool shown) {
    const std::vector<long> pixel =
        pixelOnceItHolds(windowId, middleX, middleY, [&](const std::vector<long>& p) { return grey(p) == shown; });
    return grey(pixel) == shown;
  };
  ASSERT_TRUE(asked(false));
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGINT), 0);
  EXPECT_TRUE(asked(true));
  TestSupport::runProgram({"xdotool", "key", "Escape"});
  EXPECT_TRUE(asked(false)) << "Escape cancels the question";
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
  EXPECT_TRUE(asked(true)) << "asked again";
  EXPECT_EQ(run.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGHUP), 0);
  EXPECT_EQ(run.get(), -1) << "ended by the signal";
  EXPECT_EQ(TestSupport::programOutput({"md5sum", look}), lookBytes);
}

}  // namespace

}  // namespace ProgramTests
