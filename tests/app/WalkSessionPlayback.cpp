#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "WalkSession.h"
#include "app/playback/Label.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Playhead.h"
#include "app/playback/Timeline.h"
#include "app/viewer/Viewer.h"
#include "app/window/ClipState.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "guicomponents/image/Image.h"

namespace AppTest {

namespace WalkSessionPlayback {

// The exposure index the reference chart is shown at.
constexpr double kChartExposureIndex = 800.0;

}  // namespace WalkSessionPlayback

// Space plays the clip (looping, as the walk reviews it) and stops it.
void WalkSession::playOrStop(uint32_t) {
  pressKey(' ', false, 0);
  pump();
  mModel.playing = !mModel.playing;
  mDescription += mModel.playing ? ", playing" : ", stopped";
}

// Back from the chart to a clip whose look is locked, with unsaved changes,
// the program asks first; the walk does not take that way.
bool WalkSession::canTogglePictra() const {
  if (!itemEnabled("mMenuItemShowPictra")) return false;
  return !mModel.pictra || !mModel.unsaved() || mWindow->getClipState()->isClipLookEditable();
}

// Ctrl+I shows the chart in the footage's place, and the next press the
// footage again; a clip playing stops.
void WalkSession::togglePictra(uint32_t) {
  pressKey('i', false, Gui::kModifierCtrl);
  pump();
  mModel.pictra = !mModel.pictra;
  mModel.playing = false;
  mDescription += mModel.pictra ? ", the chart" : ", the footage";
  if (mModel.pictra) return;
  if (programExposureIndex() != mModel.footageExposureIndex) {
    fail("exposure index", "the footage came back at exposure index " + std::to_string(programExposureIndex()) +
                               ", not " + std::to_string(mModel.footageExposureIndex));
  }
}

void WalkSession::checkPictra() {
  const bool shown = mWindow->getViewer()->isPictraShown();
  if (shown != mModel.pictra) fail("Pictra", shown ? "the chart is shown" : "the chart is not shown");
  auto& item = dynamic_cast<Gui::MenuItemLinux&>(*mWindow->getMainMenu()->getItem("mMenuItemShowPictra"));
  const std::string text = mModel.pictra ? "Show Selected Clip" : "Show Pictra";
  if (item.getLabel()->getText() != text) {
    fail("Pictra", "the menu item reads \"" + item.getLabel()->getText() + "\", not \"" + text + "\"");
  }
  if (!mModel.pictra) return;
  if (mWindow->getPlayerToolbar()->getTimeline()->isVisible()) fail("Pictra", "the timeline shows over the chart");
  if (mWindow->getPlaybackThread()->isPlaying()) fail("Pictra", "the clip plays under the chart");
  if (programExposureIndex() != WalkSessionPlayback::kChartExposureIndex) {
    fail("exposure index", "the chart is shown at exposure index " + std::to_string(programExposureIndex()));
  }
}

std::string WalkSession::readoutsOffThePicture() const {
  const LMR::PlayerToolbar& toolbar = *mWindow->getPlayerToolbar();
  const LMR::Timeline& timeline = *toolbar.getTimeline();
  const LMR::PlaybackThread& playback = *mWindow->getPlaybackThread();
  if (!timeline.isVisible()) return "the clip is shown without its timeline";
  const std::shared_ptr<GuiComponents::Image> image = mWindow->getViewer()->getImage();
  if (!image) return "the viewer shows no picture";
  const int frame = static_cast<int>(image->getFrameNumber());
  const std::string picture = "the picture is frame " + std::to_string(frame) + ", ";
  const std::string counter = std::to_string(frame + 1) + "/" + std::to_string(timeline.getFrameCount());
  if (toolbar.getFrameCounterLabel()->getText() != counter) {
    return picture + "the counter reads " + toolbar.getFrameCounterLabel()->getText();
  }
  if (timeline.getCurrentFrame() != frame) {
    return picture + "the timeline is on frame " + std::to_string(timeline.getCurrentFrame());
  }
  // The clip's own time code, or one counted at its rate.
  const std::string time = timeline.getTimeLabel()->getValueText();
  if (time != playback.relativeTimecode(frame) &&
      time != LMR::Timeline::relativeTimecodeText(frame, playback.clipFrameRate())) {
    return picture + "the time label reads " + time;
  }
  // No step of the walk moves the in and out points.
  if (timeline.getInPoint() != 0 || timeline.getOutPoint() != timeline.getFrameCount() - 1) {
    return "the clip plays from frame " + std::to_string(timeline.getInPoint()) + " to " +
           std::to_string(timeline.getOutPoint());
  }
  const int playhead = timeline.getPlayhead()->getX(true) - timeline.getX(true);
  if (playhead != static_cast<int>(timeline.pixelsPerFrame() * frame)) {
    return picture + "the play head is " + std::to_string(playhead) + " pixels into the timeline";
  }
  return "";
}

void WalkSession::checkPlayback() {
  const LMR::PlayerToolbar& toolbar = *mWindow->getPlayerToolbar();
  const auto agrees = [&] {
    return toolbar.getTransportButton(LMR::PlayerToolbar::kPlay)->isChecked() == mModel.playing &&
           toolbar.getTransportButton(LMR::PlayerToolbar::kStop)->isChecked() != mModel.playing &&
           mWindow->getPlaybackThread()->isPlaying() == mModel.playing;
  };
  // The playback reports its start and stop from its own thread.
  if (!pumpUntil(agrees, std::chrono::seconds(5))) {
    fail("playback", std::string(mModel.playing ? "the clip does not play" : "the clip plays on") + ", Play " +
                         (toolbar.getTransportButton(LMR::PlayerToolbar::kPlay)->isChecked() ? "lit" : "not lit"));
  }
  if (!mModel.timeline || mModel.pictra) return;
  // The readouts drawn with a picture describe it: they are read with the
  // picture of a pass that drew one. Stopped, the frame they name may still
  // be on its way.
  std::string off = mModel.playing ? "no picture drawn" : readoutsOffThePicture();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!off.empty()) {
    if (std::chrono::steady_clock::now() > deadline) fail("readouts", (mModel.playing ? "" : "stopped, ") + off);
    if (!mApplication->runPass()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    off = readoutsOffThePicture();
    if (mModel.playing && !off.empty()) fail("readouts", "while playing, " + off);
  }
}

}  // namespace AppTest
