/*
 * Checks how the application deals with the system around it: mounts, a second instance, programs
 * that open files, and a display that lacks the wanted pixel format. Effects that come from
 * outside are awaited by pumping the event loop until they show. Some tests change state of the
 * whole process, such as PATH, HOME or the mount namespace.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/ErrorValue.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/InstanceLock.h"
#include "platform/gui/WindowControl.h"
#include "sefra/OpenGlDeviceContext.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/gui/DesktopFixture.h"

using GuiTest::DesktopTest;

namespace {

// The application runs in a private mount namespace, which keeps the test's
// mounts away from the rest of the system.
class MountNamespaceTest : public DesktopTest {
 protected:
  void SetUp() override {
    // A new namespace starts with copies of the mounts, and shared ones still pass changes on to
    // the system. Making everything below the root private stops that. Both calls need privileges,
    // hence the skip.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      GTEST_SKIP() << "no permission to make a mount namespace";
    }
    // Comes after the switch because unshare moves only the calling thread; threads started from
    // here on inherit the new namespace.
    DesktopTest::SetUp();
  }
};

}  // namespace

TEST_F(MountNamespaceTest, MountingAFileSystemReportsDrivesChanged) {
  int changes = 0;
  mApplication->mDrivesChanged.connect([&changes] { ++changes; });
  const std::string point = mHome->file("medium");
  std::filesystem::create_directory(point);
  ASSERT_EQ(mount("lumora-test", point.c_str(), "tmpfs", 0, "size=1m"), 0);
  EXPECT_TRUE(pumpUntil([&] { return changes >= 1; }));
  // The mount may be reported more than once, so the unmount is measured against the count reached
  // so far and not against a fixed number.
  const int afterMount = changes;
  ASSERT_EQ(umount(point.c_str()), 0);
  EXPECT_TRUE(pumpUntil([&] { return changes > afterMount; }));
}

TEST_F(DesktopTest, SecondInstanceOfANameIsRefusedAndBringsTheFirstForward) {
  // The process id keeps test runs at the same time from refusing each other.
  const std::string name = "LumoraInstanceTest" + std::to_string(getpid());
  EXPECT_TRUE(mApplication->checkSingleInstance(name));
  // Asking again for a name this application already holds succeeds.
  EXPECT_TRUE(mApplication->checkSingleInstance(name));
  // Hidden first, so that its return shows that the refused instance reached this one.
  mWindow->hide();
  ASSERT_FALSE(Platform::isWindowShown(mWindow->getNativeWindow()));
  // A later instance (its own lock, as in another process) is refused.
  Platform::InstanceLock later(name, nullptr);
  EXPECT_FALSE(later.acquire());
  EXPECT_TRUE(pumpUntil([this] { return Platform::isWindowShown(mWindow->getNativeWindow()); }));
}

TEST_F(DesktopTest, FilesAreHandedToTheDesktopAsSingleArguments) {
  // A stand-in for the desktop's opener records what it was given.
  const std::string bin = mHome->file("bin");
  std::filesystem::create_directory(bin);
  const std::string record = mHome->file("opened.txt");
  {
    std::ofstream script(bin + "/xdg-open");
    // The script writes the number of arguments, then each argument, with a bar after every one,
    // and a newline last. One argument x gives "1|x|".
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" << record << "'\necho >> '" << record << "'\n";
  }
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = getenv("PATH");
  // The folder goes in front, so that a search of PATH finds the script before a real opener.
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

  // A shell would split this name at the blanks and the semicolon and run the part in brackets. A
  // count of 1 in the record shows that it arrived whole.
  mApplication->openFile("/clips/a b; rm -rf x $(id).mov");
  // The newline is written last, so once it is there the record is complete.
  EXPECT_TRUE(pumpUntil([&] { return TestSupport::readFile(record).find('\n') != std::string::npos; }));
  // No session bus in the test: the file manager is opened on the folder.
  mApplication->showInFileBrowser("/data//clips///a.mov");
  EXPECT_TRUE(pumpUntil([&] {
    const std::string text = TestSupport::readFile(record);
    return std::count(text.begin(), text.end(), '\n') == 2;
  }));
  setenv("PATH", oldPath.c_str(), 1);
  // The second entry is the file's folder, with its repeated slashes reduced to one.
  EXPECT_EQ(TestSupport::readFile(record), "1|/clips/a b; rm -rf x $(id).mov|\n1|/data/clips|\n");
  // Slashes stay, while a blank, a comma and each byte of a letter outside ASCII become percent
  // codes: the accented letter is two bytes in UTF-8 and gives two codes.
  EXPECT_EQ(Platform::fileUri("/a b/é,x"), "file:///a%20b/%C3%A9%2Cx");
}

TEST(DesktopStartup, AnUnavailablePixelFormatIsAClearError) {
  std::string reason;
  // The test uses no fixture, because the start of the application is itself what is tested, so it
  // has to set up the display and HOME first.
  if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  const TestSupport::TemporaryFolder home("lumora-gui-home");
  setenv("HOME", home.path().c_str(), 1);
  sefra::OpenGlDeviceContext stereo;
  stereo.setStereo(true);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    Gui::ApplicationWindows application("LumoraStereoTest", &stereo);
    // A display with a stereo visual may exist; then the start simply works.
    SUCCEED();
  } catch (const ErrorValue& error) {
    // Only the start of the message is fixed; the reason after it may differ between displays.
    EXPECT_EQ(error.message.rfind("Cannot create the offscreen window: ", 0), 0u) << error.message;
  }
  // Ends both captures whatever the outcome was, as gtest allows only one capture of a stream at a
  // time.
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  try {
    // By now the application is gone, either destroyed at the end of the block or never completed,
    // so asking for it must throw.
    Gui::ApplicationWindows::instance();
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Application must exist before its users.");
  }
}
