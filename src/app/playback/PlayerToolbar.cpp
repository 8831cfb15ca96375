#include "app/playback/PlayerToolbar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/playback/Label.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/Playhead.h"
#include "app/playback/Timeline.h"
#include "base/WhileAlive.h"
#include "gui/Button.h"
#include "gui/Dropdown.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/Png.h"
#include "gui/Window.h"
#include "guicomponents/BuiltInImage.h"
#include "guicomponents/image/FrameStamp.h"

namespace LMR {

namespace {

constexpr double kToolbarToolTipDelay = 1.5;
constexpr int kLoopButtonStates = Gui::kStateNormal | Gui::kStateHover | Gui::kStateChecked;
constexpr int kSpeedDropdownWidth = 70;
constexpr int kButtonGap = 2;
// As between the frame counter and the loop button.
constexpr int kGroupGap = 15;

Gui::Png* image(const Gui::Object& object, Gui::Png* Gui::KovaResource::*member) {
  return GuiComponents::builtInImage(object, member);
}

}  // namespace

PlayerToolbar::PlayerToolbar(Gui::Object* parent, PlaybackThread* playbackThread)
    : Gui::Object(parent, -1),
      mPlaybackThread(playbackThread),
      mBackground(image(*this, &Gui::KovaResource::mTimelineToolbarImage)),
      mTimelineBackground(image(*this, &Gui::KovaResource::mTimelineImage)),
      mGuiWindow(mWindow) {
  mTimeline = new Timeline(this, playbackThread);
  mName = "LMR Playback Toolbar";
  mTimeline->controlsVisibilityChanged.connect([this](bool visible) { setControlsVisible(visible); });

  struct ButtonRow {
    Gui::Png* Gui::KovaResource::*skin;
    int states;
    const char* toolTip;
    void (PlayerToolbar::*slot)();
  };
  const ButtonRow rows[kTransportButtonCount] = {
      {&Gui::KovaResource::mButtonTimelineToolbarGotoIn, 0x13, "Go to in point", &PlayerToolbar::goToInPointSlot},
      {&Gui::KovaResource::mButtonTimelineToolbarFrameReverse, 0x13, "One frame backward [left arrow key]",
       &PlayerToolbar::stepBackwardSlot},
      {&Gui::KovaResource::mButtonTimelineToolbarPlayReverse, 0x1f, "Play reverse", &PlayerToolbar::playReverseSlot},
      {&Gui::KovaResource::mButtonTimelineToolbarStop, 0x1b, "Stop [space key]", &PlayerToolbar::stopSlot},
      {&Gui::KovaResource::mButtonTimelineToolbarPlayForward, 0x1f, "Play [space key]",
       &PlayerToolbar::playForwardSlot},
      {&Gui::KovaResource::mButtonTimelineToolbarFrameForward, 0x13, "One frame forward [right arrow key]",
       &PlayerToolbar::stepForwardSlot},
      {&Gui::KovaResource::mButtonTimelineToolbarGotoOut, 0x13, "Go to out point", &PlayerToolbar::goToOutPointSlot},
  };
  for (int i = 0; i < kTransportButtonCount; ++i) {
    mTransportButtons[i] = makeButton(rows[i].states, image(*this, rows[i].skin), rows[i].toolTip, rows[i].slot);
  }
  mTransportButtons[kStop]->setChecked(true);

  mFrameCounterLabel = makeRightAlignedLabel("XXXXX/XXXXX");
  mLoopButton = makeButton(kLoopButtonStates, image(*this, &Gui::KovaResource::mTimelineLoopOff), "Play clip once",
                           &PlayerToolbar::toggleLoopMode);
  mFrameRateLabel = makeRightAlignedLabel("XXX/XXX FPS");

  mFrameRateTable = {1, 5, 10, 24, 25, 30, PlaybackThread::kRateAuto, PlaybackThread::kRateOff};
  mFrameRateDropdown = new Gui::Dropdown(this, -1);
  for (const char* entry : {"1", "5", "10", "24", "25", "30", "Auto", "Off"}) mFrameRateDropdown->addItem(entry);
  mFrameRateDropdown->setCurrentIndex(6, true);
  mFrameRateDropdown->adjustSize();
  mFrameRateDropdown->resize(kSpeedDropdownWidth, mFrameRateDropdown->getHeight());
  showFrameRate(0.0, 0.0);
  mFrameRateDropdown->mSelectionChanged.connect(
      [this](Gui::Control&, int index, const std::string&) { selectFrameRate(index); });
  connectPlaybackThread();

  resize(60, mTransportButtons[kGoToIn]->getHeight() + mTimeline->getHeight() + 5);
  setControlsEnabled(false);
}

PlayerToolbar::~PlayerToolbar() {
  // Reports raised or queued from here on find the toolbar gone.
  mPlaybackConnections.clear();
  mAlive.reset();
  delete mFrameRateDropdown;
  delete mFrameRateLabel;
  delete mLoopButton;
  delete mFrameCounterLabel;
  for (auto button = mTransportButtons.rbegin(); button != mTransportButtons.rend(); ++button) delete *button;
  delete mTimeline;
}

Gui::Button* PlayerToolbar::makeButton(int states, Gui::Png* skin, const std::string& toolTip,
                                       void (PlayerToolbar::*slot)()) {
  auto* button = new Gui::Button(this);
  button->setSkinStates(states);
  button->setSkin(skin);
  button->clicked.connect([this, slot](Gui::Control&) { (this->*slot)(); });
  button->adjustSize();
  button->setToolTip(toolTip, kToolbarToolTipDelay);
  return button;
}

// The label keeps the width of its widest expected text.
Gui::Label* PlayerToolbar::makeRightAlignedLabel(const std::string& widestText) {
  auto* label = new Gui::Label(this);
  label->setAlignment(Gui::LabelBase::Right, Gui::LabelBase::Centre);
  label->setText(widestText);
  label->adjustSize();
  label->setText("");
  return label;
}

template <class Slot>
void PlayerToolbar::postToGui(Slot slot) {
  mGuiWindow->postLiveToGuiThread(Kova::whileAlive(mAlive, std::move(slot)));
}

template <class Slot>
void PlayerToolbar::postChangeToGui(Slot slot) {
  mGuiWindow->postToGuiThread(Kova::whileAlive(mAlive, std::move(slot)));
}

template <class Slot>
void PlayerToolbar::postQuietlyToGui(Slot slot) {
  mGuiWindow->postQuietToGuiThread(Kova::whileAlive(mAlive, std::move(slot)));
}

template <class Slot>
void PlayerToolbar::postWithNextFrame(Slot slot) {
  mGuiWindow->postDeferredToGuiThread(Kova::whileAlive(mAlive, std::move(slot)));
}

// The playback thread raises its reports on its worker; the slots touch
// widgets, so they run on the GUI thread, in the order they were raised.
// A position and the measured rate change the toolbar's readouts, which the
// window draws afresh every frame; the start and the stop change the
// buttons, which it keeps drawn. While a clip plays, the measured rate comes
// with every frame it renders and is drawn with the next one: a draw of its
// own would draw the viewer again for a digit (at 4K, where the rate
// wavers, about one window draw in four). Its end (no rate) comes with the
// stop and asks for a frame when the text changes. A playing clip's
// positions are shown as the viewer shows their frames (showPositionOf), so
// its readouts never lead or trail the picture. Stopped, a position (a step,
// a jump) is shown at once, asking for its frame.
void PlayerToolbar::connectPlaybackThread() {
  PlaybackThread& playback = *mPlaybackThread;
  mPlaybackConnections.emplace_back(playback.framePositionChanged.connect(
      [this](int frameCount, int currentFrame, int inPoint, int outPoint, unsigned int timecodeWord) {
        if (mPlaybackThread->isPlaying()) return;
        const uint64_t render = mPlaybackThread->renderedFrames();
        const FramePosition position{frameCount, currentFrame, inPoint, outPoint, timecodeWord};
        postToGui([=, this] {
          if (mPlaybackThread->framePositions().showsAtOnce(render)) showFramePosition(position);
        });
      }));
  mPlaybackConnections.emplace_back(playback.frameRateChanged.connect([this](double measuredFps, double rate) {
    auto show = [=, this] { showFrameRate(measuredFps, rate); };
    if (measuredFps > 0.0) {
      postWithNextFrame(show);
    } else {
      postQuietlyToGui(show);
    }
  }));
  mPlaybackConnections.emplace_back(
      playback.playbackStarted.connect([this] { postChangeToGui([this] { updatePlayButtons(); }); }));
  mPlaybackConnections.emplace_back(
      playback.playbackStopped.connect([this] { postChangeToGui([this] { updatePlayButtons(); }); }));
}

std::vector<Gui::Object*> PlayerToolbar::controls() const {
  std::vector<Gui::Object*> objects{mTimeline, mFrameCounterLabel};
  objects.insert(objects.end(), mTransportButtons.begin(), mTransportButtons.end());
  objects.push_back(mLoopButton);
  objects.push_back(mFrameRateDropdown);
  return objects;
}

void PlayerToolbar::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  int buttonsWidth = 0;
  for (Gui::Button* button : mTransportButtons) buttonsWidth += button->getWidth();
  const int backgroundHeight = mBackground ? mBackground->getHeight() : 0;
  const int y0 = (backgroundHeight - mTransportButtons[kGoToIn]->getHeight()) / 2;
  const int counterX = width - mFrameCounterLabel->getWidth() - mLoopButton->getWidth() - 179;
  // Centred, unless that would run the buttons into the frame counter on a
  // narrow toolbar: then they end short of it.
  const int rowWidth = buttonsWidth + (kTransportButtonCount - 1) * kButtonGap;
  int x = std::min((width - buttonsWidth) / 2, counterX - kGroupGap - rowWidth);
  for (Gui::Button* button : mTransportButtons) {
    button->setPosition(x, y0, false);
    x += button->getWidth() + kButtonGap;
  }
  mFrameCounterLabel->setPosition(
      counterX, y0 + (mTransportButtons[kStop]->getHeight() - mFrameCounterLabel->getHeight()) / 2, false);
  mLoopButton->setPosition(width - mLoopButton->getWidth() - 164, y0, false);
  const int rateY = (height - mFrameRateLabel->getHeight() - mTimeline->getHeight()) / 2 - 1;
  mFrameRateLabel->setPosition(width - mFrameRateLabel->getWidth() - mFrameRateDropdown->getWidth() - 16, rateY,
                               false);
  mFrameRateDropdown->setPosition(width - mFrameRateDropdown->getWidth() - 16,
                                  (height - mFrameRateDropdown->getHeight() - mTimeline->getHeight()) / 2 - 1, false);
  mTimeline->setPosition(150, mTransportButtons[kGoToIn]->getHeight() + y0 + 5, false);
  mTimeline->resize(width - 300, mTimeline->getHeight());
}

void PlayerToolbar::drawEvent() {
  Gui::Object::drawEvent();
  const int width = getWidth();
  if (mBackground) {
    const int wb = mBackground->getWidth();
    const int hb = mBackground->getHeight();
    mBackground->drawPartAt(0, 0, 0, 0, 15, hb);
    mBackground->drawNinePatch(15, 0, width - 30, hb, 15, 0, 20, hb, 0, 0, 0, 0);
    mBackground->drawPartAt(width - 15, 0, wb - 15, 0, 15, hb);
    if (mTimelineBackground) {
      mTimelineBackground->drawNinePatch(0, hb, width, getHeight(), 0, 0, mTimelineBackground->getWidth(),
                                         mTimelineBackground->getHeight(), 0, 0, 0, 0);
    }
  }
}

void PlayerToolbar::addLiveDescendants(std::vector<LiveDescendant>& descendants) const {
  descendants.push_back({mFrameCounterLabel, mFrameCounterLabel});
  descendants.push_back({mFrameRateLabel, mFrameRateLabel});
  descendants.push_back({mTimeline->getPlayhead(), mTimeline});
  descendants.push_back({mTimeline->getTimeLabel(), mTimeline->getTimeLabel()});
}

void PlayerToolbar::setClipName(std::string name) { mTimeline->setClipName(std::move(name)); }

void PlayerToolbar::setControlsEnabled(bool enabled) {
  for (Gui::Button* button : mTransportButtons) button->setEnabled(enabled);
}

void PlayerToolbar::setTimelineShown(bool shown) {
  mTimelineShown = shown;
  if (shown) {
    mTimeline->announceVisibility();
  } else {
    setControlsVisible(false);
  }
}

// Reports of the frame shown can hide or show them: the window's picture of
// the toolbar is drawn anew.
void PlayerToolbar::setControlsVisible(bool visible) {
  bool changed = false;
  for (Gui::Object* object : controls()) {
    changed = changed || object->isVisible() != visible;
    object->setVisible(visible);
  }
  if (changed) mGuiWindow->partChanged(*this);
}

void PlayerToolbar::playForwardSlot() {
  mPlayStepIndex = mPlaybackThread->isPlaying() ? std::min(mPlayStepIndex + 1, 9) : kForwardStepIndex;
  mPlaybackThread->setStep(kPlaySteps[mPlayStepIndex]);
  mPlaybackThread->play();
  updatePlayButtons();
}

void PlayerToolbar::playReverseSlot() {
  mPlayStepIndex = mPlaybackThread->isPlaying() ? std::max(mPlayStepIndex - 1, 0) : kReverseStepIndex;
  mPlaybackThread->setStep(kPlaySteps[mPlayStepIndex]);
  mPlaybackThread->play();
  updatePlayButtons();
}

void PlayerToolbar::stopSlot() {
  mPlaybackThread->stop();
  mPlayStepIndex = kForwardStepIndex;
  updatePlayButtons();
}

void PlayerToolbar::stepBackwardSlot() {
  mPlaybackThread->stop();
  mPlayStepIndex = kForwardStepIndex;
  updatePlayButtons();
  mPlaybackThread->stepBackward();
}

void PlayerToolbar::stepForwardSlot() { mPlaybackThread->stepForward(); }

void PlayerToolbar::goToInPointSlot() { mPlaybackThread->goToInPoint(); }

void PlayerToolbar::goToOutPointSlot() { mPlaybackThread->goToOutPoint(); }

void PlayerToolbar::updatePlayButtons() {
  const bool playing = mPlaybackThread->isPlaying();
  mTransportButtons[kPlayReverse]->setChecked(playing && mPlayStepIndex <= kReverseStepIndex);
  mTransportButtons[kStop]->setChecked(!playing);
  mTransportButtons[kPlay]->setChecked(playing && mPlayStepIndex >= kForwardStepIndex);
}

void PlayerToolbar::toggleLoopMode() {
  mLoopMode = mLoopMode == 0 ? 1 : 0;
  const bool loop = mLoopMode == 1;
  mLoopButton->setSkin(
      image(*this, loop ? &Gui::KovaResource::mTimelineLoopSequence : &Gui::KovaResource::mTimelineLoopOff));
  mLoopButton->setToolTip(loop ? "Loop over clip" : "Play clip once", kToolbarToolTipDelay);
  mPlaybackThread->configureLoopMode(loop);
}

// Drawn in the frame that draws the picture: the viewer raises its report
// within its own drawing, before the toolbar's.
void PlayerToolbar::showPositionOf(const GuiComponents::FrameStamp& shown) {
  if (const std::optional<FramePosition> position = mPlaybackThread->framePositions().takeShown(shown.render))
    showFramePosition(*position);
}

void PlayerToolbar::showFramePosition(const FramePosition& position) {
  mFrameCounterLabel->setText(std::to_string(position.frame + 1) + "/" + std::to_string(position.frameCount));
  mTimeline->setFrames(position.frameCount, position.frame, position.inPoint, position.outPoint);
  if (position.frameCount > 1 && mTimelineShown) {
    mTimeline->announceVisibility();
  } else {
    setControlsVisible(false);
  }
  // Stopped, no rate is measured: the clip's own rate counts the time.
  mTimeline->updateTimeLabel(position.frame, position.timecodeWord,
                             mFrameRate > 0.0 ? mFrameRate : mPlaybackThread->clipFrameRate());
}

void PlayerToolbar::showFrameRate(double measuredFps, double rate) {
  mFrameRate = rate;
  if (measuredFps > 0.0) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f / ", std::ceil(measuredFps));
    mFrameRateLabel->setText(text);
  } else {
    mFrameRateLabel->setText("");
  }
}

void PlayerToolbar::selectFrameRate(int index) {
  if (index >= 0 && index < static_cast<int>(mFrameRateTable.size())) mPlaybackThread->configureFps(mFrameRateTable[index]);
}

void PlayerToolbar::keyPressEvent(Gui::KeyEvent& event) {
  Gui::Object::keyPressEvent(event);
  if (event.hasParticipants() || !mTimeline->isVisible()) return;
  // With Ctrl or Alt held the letters are menu shortcuts (Ctrl+L exports a
  // LUT), which reach the toolbar too while the menu bar is hidden.
  if ((event.getModifiers() & (Gui::kModifierCtrl | Gui::kModifierAlt)) != 0) return;
  const bool mouseOverOrRight = event.getX() >= getX(true);
  switch (event.getKey().code) {
    case ' ':
      if (mPlaybackThread->isPlaying()) {
        stopSlot();
      } else {
        playForwardSlot();
      }
      break;
    case 'j': playReverseSlot(); break;
    case 'k': stopSlot(); break;
    case 'l': playForwardSlot(); break;
    case Gui::Key::Left:
      if (mouseOverOrRight) stepBackwardSlot();
      break;
    case Gui::Key::Up:
      if (mouseOverOrRight) mPlaybackThread->goToFirstFrame();
      break;
    case Gui::Key::Right:
      if (mouseOverOrRight) mPlaybackThread->stepForward();
      break;
    case Gui::Key::Down:
      if (mouseOverOrRight) mPlaybackThread->goToLastFrame();
      break;
    default: break;
  }
}

}  // namespace LMR
