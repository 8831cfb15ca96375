/*
 * Gives each test a running toolkit application with one 400 by 300 window at the origin and an
 * InputLog as that window's child. Tests send input through xdotool and read what arrived from the
 * log's entries. Nothing arrives by itself: pumpUntil has to run the event loop, and SetUp and
 * xWindowId rely on it too. SetUp builds display, home, application, window and log in that order,
 * and TearDown takes down the last four in reverse.
 */
#include "support/gui/DesktopFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/gui/WindowControl.h"
#include "support/ExternalProgram.h"

namespace GuiTest {

void InputLog::mouse(const char* kind, Gui::MouseEvent& event) {
  entries.push_back(std::string(kind) + " " + std::to_string(event.getButton()) + " @" +
                    std::to_string(event.getX()) + "," + std::to_string(event.getY()) + " m" +
                    std::to_string(event.getModifiers()));
}

void InputLog::key(const char* kind, Gui::KeyEvent& event) {
  const Gui::KeyRecord record = event.getKey();
  // Reads at most four bytes, so a text that fills them needs no terminator.
  entries.push_back(std::string(kind) + " " + std::to_string(record.code) + " '" +
                    std::string(record.text, strnlen(record.text, 4)) + "' s" + std::to_string(record.special) +
                    " m" + std::to_string(event.getModifiers()));
}

std::vector<std::string> InputLog::of(const std::string& kind) const {
  std::vector<std::string> selected;
  for (const std::string& entry : entries) {
    // The space after the kind keeps "key" from also selecting the "keyup" entries.
    if (entry.compare(0, kind.size() + 1, kind + " ") == 0) selected.push_back(entry);
  }
  return selected;
}

void DesktopTest::SetUp() {
  std::string reason;
  // Skipping leaves SetUp with the pointers still null, which the resets in TearDown accept.
  if (!usePrivateDisplay(reason)) GTEST_SKIP() << reason;
  mHome = std::make_unique<TestSupport::TemporaryFolder>("lumora-gui-home");
  // Set before the application is created, so that it finds the fresh folder from the start.
  setenv("HOME", mHome->path().c_str(), 1);
  mApplication = std::make_unique<Gui::ApplicationWindows>("LumoraTest", nullptr);
  mWindow = makeWindow();
  mLog = std::make_unique<InputLog>(mWindow.get());
  mWindow->setPosition(0, 0, true);
  mWindow->resize(400, 300);
  mWindow->show();
  Platform::focusWindow(mWindow->getNativeWindow());
  // The new size takes effect only as events are handled; if it never does, the assertion ends
  // SetUp and the test body does not run.
  ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == 400 && mWindow->getHeight() == 300; }));
  mLog->resize(400, 300);
}

std::unique_ptr<DesktopWindow> DesktopTest::makeWindow() { return std::make_unique<DesktopWindow>(mApplication.get()); }

void DesktopTest::TearDown() {
  mLog.reset();
  mWindow.reset();
  mApplication.reset();
  mHome.reset();
}

bool DesktopTest::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    mApplication->runPasses(1);
    // Checked after each pass and before the deadline, so even a zero limit gives the condition
    // one try.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string DesktopTest::xWindowId() {
  if (!mXWindowId.empty()) return mXWindowId;
  // The process id sets the title apart from that of another test process, and the ^ and $ in the
  // search match it whole, so 12 does not find 123.
  const std::string title = "Lumora test window " + std::to_string(getpid());
  mWindow->setTitle(title);
  // The new title reaches the X server only once the window system flushes it, so
  // keep asking until xdotool sees it; an empty id would make `import` wait for a click.
  std::string output;
  pumpUntil([&] {
    output.clear();
    TestSupport::runProgram({"xdotool", "search", "--name", "^" + title + "$"}, &output);
    return !output.empty();
  });
  // xdotool prints one id per line and the first is kept. After a timeout the id stays empty, so
  // the next call searches again.
  mXWindowId = output.substr(0, output.find('\n'));
  return mXWindowId;
}

void DesktopTest::xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // A failed assertion returns from this helper only; the calling test is marked as failed but
  // runs on.
  ASSERT_EQ(TestSupport::runProgram(command), 0);
}

}  // namespace GuiTest
