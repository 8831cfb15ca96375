#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "support/TemporaryFolder.h"

namespace LMR {
class Label;
class PlaybackThread;
class PlayerToolbar;
class Timeline;
}  // namespace LMR

// The main window (1400 x 800 at the screen's origin, focused) with its
// playback thread and a player toolbar along its bottom edge, right of the
// window's left column, on the test process's private X server.
class PlayerToolbarFixture : public MainWindowFixture {
 protected:
  PlayerToolbarFixture();
  ~PlayerToolbarFixture() override;
  void SetUp() override;
  void TearDown() override;

  // Writes tc_0001.dpx ... whose frame n (from 0) carries a camera header
  // with the project rate (frames per 1000 s) and the master timecode
  // 01:00:SS:FF of n counted at 24 frames a second; returns the browser's
  // name of the sequence.
  std::string writeSequence(int frames, uint32_t projectRate);
  // Opens the sequence at its first frame and waits until the toolbar
  // shows it.
  void openSequence(const std::string& path, int frames);
  // Runs loop passes until the condition holds; false after a safety limit.
  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits until the playback thread has handled everything asked of it so
  // far (it must not be playing) and the toolbar shows its reports.
  bool settle();
  // Real key presses through the X server, one xdotool name each.
  void keys(const std::vector<std::string>& names);
  void moveMouse(int x, int y);
  void click(int x, int y);
  std::string counter() const;
  std::string timeText() const;
  std::string rateText() const;
  LMR::Timeline& timeline() const;
  LMR::Label& timeLabel() const;
  LMR::PlaybackThread& playback() const;
  // The window as ImageMagick's import reads it, kept as name.png in
  // LUMORA_SCREENSHOT_DIR when that names a folder; empty on failure.
  std::string screenshot(const std::string& name);
  // The same without drawing first: the frame on screen as it is.
  std::string importWindow(const std::string& name);

  static constexpr int kWindowWidth = 1400;
  static constexpr int kWindowHeight = 800;
  // The toolbar lies over the viewer, clear of the window's left column.
  static constexpr int kToolbarX = 400;
  static constexpr int kToolbarWidth = 1000;

  std::unique_ptr<TestSupport::TemporaryFolder> folder;
  // The window's own toolbar, moved to where the tests expect it.
  LMR::PlayerToolbar* toolbar = nullptr;

 private:
  std::string xWindowId();

  std::string windowId;
  std::shared_ptr<std::atomic<int>> refreshes = std::make_shared<std::atomic<int>>(0);
};
