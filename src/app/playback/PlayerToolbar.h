#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "app/playback/FramePosition.h"
#include "gui/Object.h"

namespace Gui {
class Button;
class Control;
class Dropdown;
class Label;
class Png;
class Window;
}  // namespace Gui

namespace GuiComponents {
struct FrameStamp;
}

namespace LMR {

class PlaybackThread;
class Timeline;

// The playback controls: seven transport buttons, the frame counter, the
// loop button, the measured rate and the rate choice, with the timeline
// below them. Clicks and keys become requests to the playback thread; its
// reports (position, rate, start and stop) are posted to the GUI thread and
// shown there in the order they were raised, and a playing frame's position
// is shown with its picture. Everything but the timeline's time label hides
// for clips of fewer than two frames.
class PlayerToolbar : public Gui::Object {
 public:
  enum TransportButton { kGoToIn, kFrameBackward, kPlayReverse, kStop, kPlay, kFrameForward, kGoToOut };
  static constexpr int kTransportButtonCount = 7;

  PlayerToolbar(Gui::Object* parent, PlaybackThread* playbackThread);
  ~PlayerToolbar() override;

  void setSize(int width, int height) override;
  // space, j, k, l and the arrows; arrows only with the mouse over or right
  // of the toolbar. Nothing while the timeline is hidden or a child took the
  // key.
  void keyPressEvent(Gui::KeyEvent& event) override;
  void drawEvent() override;
  // The readouts of the frame shown and the measured rate, and the play
  // head, which moves over the timeline.
  void addLiveDescendants(std::vector<LiveDescendant>& descendants) const override;

  void setClipName(std::string name);
  // The transport buttons only.
  void setControlsEnabled(bool enabled);
  // False hides the controls until true shows them again, when the clip
  // has two frames or more; the frame positions reported meanwhile leave
  // them hidden.
  void setTimelineShown(bool shown);
  void setControlsVisible(bool visible);

  void playForwardSlot();
  void playReverseSlot();
  void stopSlot();
  void stepBackwardSlot();
  void stepForwardSlot();
  void goToInPointSlot();
  void goToOutPointSlot();
  void updatePlayButtons();
  void toggleLoopMode();
  // The viewer shows the frame of that stamp: the readouts name it, unless
  // they name a later one already.
  void showPositionOf(const GuiComponents::FrameStamp& shown);
  void showFramePosition(const FramePosition& position);
  void showFrameRate(double measuredFps, double rate);
  void selectFrameRate(int index);

  Timeline* getTimeline() const { return mTimeline; }
  Gui::Button* getTransportButton(TransportButton button) const { return mTransportButtons[button]; }
  Gui::Button* getLoopButton() const { return mLoopButton; }
  Gui::Label* getFrameCounterLabel() const { return mFrameCounterLabel; }
  Gui::Label* getFrameRateLabel() const { return mFrameRateLabel; }
  Gui::Dropdown* getFrameRateDropdown() const { return mFrameRateDropdown; }
  int getLoopMode() const { return mLoopMode; }
  int getPlayStep() const { return kPlaySteps[mPlayStepIndex]; }
  double getFrameRate() const { return mFrameRate; }

 private:
  // The eleven objects that hide for a single frame.
  std::vector<Gui::Object*> controls() const;
  Gui::Button* makeButton(int states, Gui::Png* skin, const std::string& toolTip, void (PlayerToolbar::*slot)());
  Gui::Label* makeRightAlignedLabel(const std::string& widestText);
  void connectPlaybackThread();
  // Runs the slot on the GUI thread, unless the toolbar is gone by then: as
  // live work, changing only the readouts; as a change of what the window
  // keeps drawn; quietly, drawing a frame only when what it changes asks
  // for one; with the next frame, asking for none.
  template <class Slot>
  void postToGui(Slot slot);
  template <class Slot>
  void postChangeToGui(Slot slot);
  template <class Slot>
  void postQuietlyToGui(Slot slot);
  template <class Slot>
  void postWithNextFrame(Slot slot);

  static constexpr std::array<int, 10> kPlaySteps = {-16, -8, -4, -2, -1, 1, 2, 4, 8, 16};
  static constexpr int kForwardStepIndex = 5;
  static constexpr int kReverseStepIndex = 4;

  PlaybackThread* mPlaybackThread;
  Timeline* mTimeline = nullptr;
  int mLoopMode = 0;
  Gui::Png* mBackground;
  Gui::Png* mTimelineBackground;
  std::array<Gui::Button*, kTransportButtonCount> mTransportButtons{};
  Gui::Label* mFrameCounterLabel = nullptr;
  Gui::Button* mLoopButton = nullptr;
  Gui::Label* mFrameRateLabel = nullptr;
  Gui::Dropdown* mFrameRateDropdown = nullptr;
  std::vector<int> mFrameRateTable;
  int mPlayStepIndex = kForwardStepIndex;
  double mFrameRate = 0.0;
  bool mTimelineShown = true;
  Gui::Window* mGuiWindow;
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
  std::vector<boost::signals2::scoped_connection> mPlaybackConnections;
};

}  // namespace LMR
