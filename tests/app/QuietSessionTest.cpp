#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>

#include "AppTestFiles.h"
#include "CommandsFixture.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainWindow.h"
#include "base/BasicLogger.h"
#include "base/ConsoleLogging.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace QuietSessionTests {

namespace {

namespace fs = std::filesystem;

// A colourist's session as the program runs it (the console set up as main
// does), started from a folder of its own: open a still, edit, save the
// look, export the CDL, play a camera movie, close. Standard output and
// standard error carry nothing but warnings (none in this session), and the
// working folder gets no log file.
class QuietSessionTest : public CommandsFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previousFolder, sizeof previousFolder), nullptr);
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    showOnlyProblemsOnConsole();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    capturing = true;
    CommandsFixture::SetUp();
  }

  void TearDown() override {
    CommandsFixture::TearDown();
    endCapture();
    // The window is gone: the settings file was written on the way out.
    EXPECT_TRUE(fs::is_empty(work.path())) << "written into the working folder";
    // The program keeps one logger, which writes to the console only: no log file anywhere.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(state.path()))
      EXPECT_TRUE(entry.is_directory()) << "log file " << entry.path();
    ASSERT_EQ(chdir(previousFolder), 0);
    unsetenv("XDG_STATE_HOME");
    BasicLogger::setConsoleLevels(true);
  }

  void endCapture() {
    if (!capturing) return;
    capturing = false;
    EXPECT_EQ(notWarnings(testing::internal::GetCapturedStdout()), "") << "standard output";
    EXPECT_EQ(notWarnings(testing::internal::GetCapturedStderr()), "") << "standard error";
  }

  // The lines that are no warning or error of the logger.
  static std::string notWarnings(const std::string& text) {
    std::string rest;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const bool warning = line.find(" WAR: ") == 19 || line.find(" ERR: ") == 19;
      if (!warning) rest += line + "\n";
    }
    return rest;
  }

  // A four-frame camera movie of the test tree's generator.
  std::string cameraMovie(const std::string& path) {
    EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                       std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
                                       path, "--frames", "4", "--width", "72", "--height", "40", "--rate", "24/1",
                                       "--no-default-keys", "--key", "com.kova.camera.CameraModel=1:KOVA KORIN"}),
              0);
    return path;
  }

  TestSupport::TemporaryFolder work{"lumora-session-work"};
  TestSupport::TemporaryFolder state{"lumora-session-state"};
  TestSupport::TemporaryFolder clips{"lumora-session-clips"};
  char previousFolder[4096] = {};
  bool capturing = false;
};

TEST_F(QuietSessionTest, ASessionPrintsNothingAndLeavesTheWorkingFolderAlone) {
  const std::string movie = cameraMovie(clips.file("A001.mov"));
  const std::string still = clips.file("still.dpx");
  AppTest::writeDpx(still, {});
  window->openCommandLineFile({still});
  ASSERT_TRUE(pumpUntil([&] { return !window->getViewer()->isPictraShown(); }));

  editSlope(1.4);
  // A still of unknown origin asks before the save.
  choose("mMenuItemSaveLook");
  ASSERT_TRUE(pumpUntil([&] {
    return window->getLookCommands()->getDiscardDialog() && window->getLookCommands()->getDiscardDialog()->isVisible();
  }));
  answerFileDialog(library->file("session.kvl"));
  window->getLookCommands()->getDiscardDialog()->accept();
  EXPECT_TRUE(fs::exists(library->file("session.kvl")));

  answerFileDialog(home->file("session.cdl"));
  choose("mMenuItemExportCdl");
  EXPECT_TRUE(fs::exists(home->file("session.cdl")));

  LMR::PlaybackThread& playback = *window->getPlaybackThread();
  std::atomic<int> stopped{0};
  boost::signals2::scoped_connection counting = playback.playbackStopped.connect([&] { ++stopped; });
  window->openCommandLineFile({movie});
  ASSERT_TRUE(pumpUntil([&] { return window->getClipState()->getCurrentClipPath() == movie; }));
  playback.play();
  ASSERT_TRUE(pumpUntil([&] { return stopped > 0; }));
}

}  // namespace

}  // namespace QuietSessionTests
