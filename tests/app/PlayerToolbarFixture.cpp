/*
 * Tests post work to the window's playback thread and then run the application's loop on their own
 * thread until the toolbar shows the result, so nothing here sleeps for a fixed time. SetUp must
 * finish first, because the other helpers use the window, folder and toolbar it prepares.
 * Completion is tracked by a shared refresh counter that a signal handler raises and settle()
 * watches, while key and mouse input goes through external programs and is confirmed by its
 * visible effect.
 */
#include "PlayerToolbarFixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "AppTestFiles.h"
#include "app/browser/LookFileSystem.h"
#include "app/playback/Label.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Timeline.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/Label.h"
#include "gui/TextField.h"
#include "platform/gui/WindowControl.h"
#include "support/ExternalProgram.h"

PlayerToolbarFixture::PlayerToolbarFixture() = default;
PlayerToolbarFixture::~PlayerToolbarFixture() = default;

void PlayerToolbarFixture::SetUp() {
  MainWindowFixture::SetUp();
  // A skip in the base SetUp returns only from that function, so this one has to stop by itself
  // before it touches the window.
  if (IsSkipped()) return;
  folder = std::make_unique<TestSupport::TemporaryFolder>("lumora-player-toolbar");
  window->initGui();
  window->setPosition(0, 0, true);
  window->resize(kWindowWidth, kWindowHeight);
  window->show();
  Platform::focusWindow(window->getNativeWindow());
  ASSERT_TRUE(pumpUntil([this] { return window->getWidth() == kWindowWidth; }));
  toolbar = window->getPlayerToolbar();
  // The toolbar moves over the browser column: the look library there would
  // take the presses meant for the timeline.
  window->getLookFileSystem()->setVisible(false);
  toolbar->setPosition(kToolbarX, kWindowHeight - toolbar->getHeight(), true);
  toolbar->resize(kToolbarWidth, toolbar->getHeight());
  // The handler holds a weak reference, so a refresh signalled after the fixture's counter is gone
  // does nothing instead of writing to freed memory.
  std::weak_ptr<std::atomic<int>> counted = refreshes;
  window->getPlaybackThread()->refreshed.connect([counted] {
    if (auto count = counted.lock()) ++*count;
  });
}

void PlayerToolbarFixture::TearDown() {
  // The window owns the toolbar, so this borrowed pointer is cleared before the base teardown.
  toolbar = nullptr;
  MainWindowFixture::TearDown();
  folder.reset();
}

namespace {
// Puts the tens digit in the high four bits and the units in the low four, so 23 becomes 0x23;
// valid for 0 to 99.
uint32_t bcd(int value) { return static_cast<uint32_t>((value / 10) << 4 | (value % 10)); }
}  // namespace

std::string PlayerToolbarFixture::writeSequence(int frames, uint32_t projectRate) {
  for (int n = 0; n < frames; ++n) {
    AppTest::DpxFixture fixture;
    fixture.grey = static_cast<uint16_t>(n * 1000);
    // Hour 01 is fixed and minutes stay 00: frame 29 gives second 1, frame 5, so 0x01000105, read
    // as 01:00:01:05.
    const uint32_t word = 0x01000000u | bcd(n / 24) << 8 | bcd(n % 24);
    fixture.chunks.push_back({"KOVA.RAWMETADATAV3", AppTest::cameraHeader(projectRate, word)});
    char name[32];
    std::snprintf(name, sizeof(name), "tc_%04d.dpx", n + 1);
    AppTest::writeDpx(folder->file(name), fixture);
  }
  char display[48];
  std::snprintf(display, sizeof(display), "tc_[0001-%04d].dpx", frames);
  return folder->file(display);
}

void PlayerToolbarFixture::openSequence(const std::string& path, int frames) {
  window->getPlaybackThread()->openClip(path, 0);
  const std::string first = "1/" + std::to_string(frames);
  ASSERT_TRUE(pumpUntil([&] { return counter() == first; })) << counter();
  ASSERT_TRUE(settle());
}

bool PlayerToolbarFixture::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds needs no pass and the
  // last pass's effect still counts.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    application->runPasses(1);
  }
  return true;
}

bool PlayerToolbarFixture::settle() {
  // Read before posting, or a refresh answered at once would already be in the count and the wait
  // would run out.
  const int before = *refreshes;
  window->getPlaybackThread()->postRefresh();
  if (!pumpUntil([&] { return *refreshes > before; })) return false;
  // The reports raised before the refresh are posted by now.
  application->processMessages();
  return true;
}

void PlayerToolbarFixture::keys(const std::vector<std::string>& names) {
  std::vector<std::string> command = {"xdotool", "key", "--delay", "0"};
  command.insert(command.end(), names.begin(), names.end());
  ASSERT_EQ(TestSupport::runProgram(command), 0);
}

void PlayerToolbarFixture::moveMouse(int x, int y) {
  ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}), 0);
  // Window and screen coordinates can be compared directly because SetUp puts the window at the
  // screen's origin.
  ASSERT_TRUE(pumpUntil([&] { return window->getMousePosition().x == x && window->getMousePosition().y == y; }));
}

void PlayerToolbarFixture::click(int x, int y) {
  moveMouse(x, y);
  ASSERT_EQ(TestSupport::runProgram({"xdotool", "click", "1"}), 0);
}

std::string PlayerToolbarFixture::counter() const { return toolbar->getFrameCounterLabel()->getText(); }
std::string PlayerToolbarFixture::timeText() const { return timeLabel().getValueText(); }
std::string PlayerToolbarFixture::rateText() const { return toolbar->getFrameRateLabel()->getText(); }
LMR::Timeline& PlayerToolbarFixture::timeline() const { return *toolbar->getTimeline(); }
LMR::Label& PlayerToolbarFixture::timeLabel() const { return *toolbar->getTimeline()->getTimeLabel(); }
LMR::PlaybackThread& PlayerToolbarFixture::playback() const { return *window->getPlaybackThread(); }

std::string PlayerToolbarFixture::xWindowId() {
  if (!windowId.empty()) return windowId;
  // The process id keeps the search from matching the window of another test process running at
  // the same time.
  const std::string title = "Lumora player toolbar test " + std::to_string(getpid());
  window->setTitle(title);
  std::string output;
  pumpUntil([&] {
    output.clear();
    TestSupport::runProgram({"xdotool", "search", "--name", "^" + title + "$"}, &output);
    return !output.empty();
  });
  // Takes the first line if several ids are printed; after a timeout the id stays empty and the
  // next call searches again.
  windowId = output.substr(0, output.find('\n'));
  return windowId;
}

std::string PlayerToolbarFixture::screenshot(const std::string& name) {
  application->runPasses(2);
  return importWindow(name);
}

std::string PlayerToolbarFixture::importWindow(const std::string& name) {
  const std::string id = xWindowId();
  if (id.empty()) return "";  // import would wait for a click
  const std::string path = home->file(name + ".png");
  if (TestSupport::runProgram({"import", "-window", id, path}) != 0) return "";
  if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR"))
    TestSupport::runProgram({"cp", path, std::string(keep) + "/" + name + ".png"});
  return path;
}
