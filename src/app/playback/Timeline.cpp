/*
 * Shows a clip as a track with a play head, a range between two brackets, the clip's name and a
 * time label, and turns mouse and keys into requests to the playback thread. Frame numbers enter
 * through setFrames and updateTimeLabel, and layout and drawing work from the stored values. A
 * press picks a drag mode, moves and the release act on it in dragTo, and range changes from mouse
 * or keys meet in moveRangeEnd.
 */
#include "app/playback/Timeline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/playback/InFrameMarker.h"
#include "app/playback/Label.h"
#include "app/playback/OutFrameMarker.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/Playhead.h"
#include "base/ErrorValue.h"
#include "clips/qtmeta/Timecode.h"
#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/Window.h"
#include "guicomponents/BuiltInImage.h"
#include "metadata/TimecodeBcd.h"

namespace LMR {

namespace {

// The track image's size without a resource table.
constexpr int kTrackWidth = 30;
constexpr int kTrackHeight = 40;
// How near a press must come to a bracket to drag it.
constexpr int kMarkerReach = 14;
// Each bracket gives way this much toward the other on a one-frame range.
constexpr int kOverlapOffset = 3;
constexpr int kTimeLabelWidth = 120;
// The widest value the label must show whole, and the room the toolbar's
// margin leaves it.
constexpr const char* kWidestTimecode = "00:00:00:00";
constexpr int kTimeLabelMaximumWidth = 140;

}  // namespace

Timeline::Timeline(Gui::Object* parent, PlaybackThread* playbackThread)
    : Gui::Object(parent, -1),
      mPlaybackThread(playbackThread),
      mBackground(GuiComponents::builtInImage(*this, &Gui::KovaResource::mTimelineClipImageLMR)) {
  mPlayhead = new Playhead(this);
  mClipNameLabel = new Gui::Label(this);
  mClipNameLabel->setAlignment(Gui::LabelBase::Centre, Gui::LabelBase::Centre);
  mTimeLabel = new Label(this);
  mTimeLabel->unitChanged.connect([this] { refreshTimeLabel(); });
  mTimeLabel->resize(40, 22);
  mInMarker = new InFrameMarker(this);
  mOutMarker = new OutFrameMarker(this);
  const int trackWidth = mBackground ? mBackground->getWidth() : kTrackWidth;
  const int trackHeight = mBackground ? mBackground->getHeight() : kTrackHeight;
  // For a 40-pixel image the height is 60: drawEvent puts the track at 20 to 40, and layoutMarkers
  // starts the brackets at 34.
  resize(trackWidth, static_cast<int>(trackHeight * 1.5));
  setVisible(false);
}

Timeline::~Timeline() {
  delete mClipNameLabel;
  delete mOutMarker;
  delete mInMarker;
  delete mPlayhead;
  delete mTimeLabel;
}

// Leaves out the play head's width so that it still fits on the last frame: at width 617, with a
// 17-pixel play head and 100 frames, a frame takes 6 pixels and frame 99 puts it at 594 to 611.
double Timeline::pixelsPerFrame() const {
  return static_cast<double>(getWidth() - mPlayhead->getWidth()) / std::max(mFrameCount, 1);
}

// A drag can leave the track, hence the clamp: with 100 frames over 600 pixels, offset 300 gives
// frame 50 and offset 650 gives 108, cut to 99. With no frames the outer max still returns 0.
int Timeline::frameAt(int x) const {
  if (getWidth() <= 0) return 0;
  const int64_t frame = static_cast<int64_t>(mFrameCount) * (x - getX(true)) / getWidth();
  return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(frame, mFrameCount - 1)));
}

bool Timeline::isInside(int x, int y) const {
  const int left = getX(true);
  const int top = getY(true);
  return x >= left && x < left + getWidth() && y >= top && y < top + getHeight();
}

void Timeline::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  const int labelWidth = std::max(kTimeLabelWidth, mTimeLabel->widthToShow(kWidestTimecode));
  mTimeLabel->resize(std::min(labelWidth, kTimeLabelMaximumWidth), mTimeLabel->getHeight());
  // The label hangs left of the timeline with a gap of 10. At its 140-pixel maximum that fills the
  // 150 pixels the toolbar leaves there.
  mTimeLabel->setPosition(-mTimeLabel->getWidth() - 10, 16, false);
  mClipNameLabel->resize(width, height / 3);
  mClipNameLabel->setPosition(0, (height - mClipNameLabel->getHeight()) / 2, false);
  showClipName();
  layoutPlayhead();
  layoutMarkers();
}

void Timeline::layoutPlayhead() {
  mPlayhead->setPosition(static_cast<int>(pixelsPerFrame() * mCurrentFrame), 1, false);
}

void Timeline::layoutMarkers() {
  const double p = pixelsPerFrame();
  const int y = (getHeight() / 3) * 2 - 6;
  mInMarker->setPosition(static_cast<int>(mInPoint * p), y, false);
  // The out bracket marks the end of its frame, hence the + 1.
  mOutMarker->setPosition(mPlayhead->getWidth() / 2 - 2 + static_cast<int>((mOutPoint + 1) * p), y, false);
  const int overlap = mInPoint == mOutPoint ? kOverlapOffset : 0;
  mInMarker->setOverlapOffset(overlap);
  mOutMarker->setOverlapOffset(overlap);
  mInMarker->update();
  mOutMarker->update();
}

// The track and the range are kept drawn by the window; the play head is
// drawn afresh.
void Timeline::setFrames(int frameCount, int currentFrame, int inPoint, int outPoint) {
  // Compared before the fields are overwritten. When only the current frame differs, the window is
  // not told of a change.
  const bool trackChanged =
      frameCount != mFrameCount || inPoint != mInPoint || outPoint != mOutPoint || isVisible() != (frameCount > 1);
  mFrameCount = frameCount;
  mCurrentFrame = currentFrame;
  mInPoint = inPoint;
  mOutPoint = outPoint;
  layoutPlayhead();
  layoutMarkers();
  setVisible(frameCount > 1);
  if (trackChanged && mWindow) mWindow->partChanged(*this);
}

// Separate from setFrames, so the toolbar can hold it back while its timeline is switched off.
void Timeline::announceVisibility() { controlsVisibilityChanged(mFrameCount > 1); }

void Timeline::setClipName(std::string name) {
  mClipName = std::move(name);
  showClipName();
}

// A long name is cut to the track, never drawn over what lies beside it.
void Timeline::showClipName() {
  // Elided on a copy: mClipName stays whole for the next setSize, which may have more room.
  std::string shown = mClipName;
  mClipNameLabel->elideText(shown);
  mClipNameLabel->setText(shown);
}

// Keeps in <= out by swapping when the ends cross. With a range of 10 to 20, moving the in end to
// 25 gives 20 to 25 and returns false, as the frame is now the out end. The track is updated
// without waiting for the playback thread's report.
bool Timeline::moveRangeEnd(bool inEnd, int frame) {
  int in = mInPoint;
  int out = mOutPoint;
  (inEnd ? in : out) = frame;
  const bool frameIsIn = inEnd ? in <= out : out < in;
  if (in > out) std::swap(in, out);
  if (in != mInPoint) mPlaybackThread->setInPoint(in);
  if (out != mOutPoint) mPlaybackThread->setOutPoint(out);
  setFrames(mFrameCount, mCurrentFrame, in, out);
  return frameIsIn;
}

void Timeline::dragTo(int x) {
  const int frame = frameAt(x);
  switch (mDragMode) {
    case kDragScrub: mPlaybackThread->renderFrame(frame); break;
    case kDragInMarker:
    case kDragOutMarker:
      // After a crossing the drag goes on with the other bracket.
      mDragMode = moveRangeEnd(mDragMode == kDragInMarker, frame) ? kDragInMarker : kDragOutMarker;
      break;
    case kDragNone: break;
  }
}

// Only picks the drag mode; the move or release that follows renders the frame, so a plain click
// jumps on release. At height 60, offsets below 40 scrub and the rest reach for a bracket.
void Timeline::mousePressEvent(Gui::MouseEvent& event) {
  mDragMode = kDragNone;
  Gui::Object::mousePressEvent(event);
  const int x = event.getX();
  const int y = event.getY();
  if (!isInside(x, y)) return;
  const int left = getX(true);
  if (y - getY(true) < (2 * getHeight()) / 3) {
    event.addParticipant(this);
    mDragMode = kDragScrub;
    mPlaybackThread->stop();
    return;
  }
  const double p = pixelsPerFrame();
  if (std::abs(x - static_cast<int>(mInPoint * p) - left) <= kMarkerReach) {
    mDragMode = kDragInMarker;
  } else if (std::abs(x - static_cast<int>((mOutPoint + 1) * p) - left) <= kMarkerReach) {
    mDragMode = kDragOutMarker;
  } else {
    return;
  }
  event.addParticipant(this);
}

void Timeline::mouseMoveEvent(Gui::MouseEvent& event) {
  Gui::Object::mouseMoveEvent(event);
  if (mDragMode == kDragNone) return;
  event.addParticipant(this);
  dragTo(event.getX());
}

void Timeline::mouseReleaseEvent(Gui::MouseEvent& event) {
  Gui::Object::mouseReleaseEvent(event);
  if (mDragMode != kDragNone) {
    event.addParticipant(this);
    dragTo(event.getX());
  }
  mDragMode = kDragNone;
}

void Timeline::keyPressEvent(Gui::KeyEvent& event) {
  Gui::Object::keyPressEvent(event);
  // Ctrl+I and Ctrl+O are the menu's.
  if ((event.getModifiers() & (Gui::kModifierCtrl | Gui::kModifierAlt)) != 0) return;
  switch (event.getKey().code) {
    // A current frame beyond the other end turns the range round: with 10 to 20, i at frame 30
    // gives 20 to 30.
    case 'i': moveRangeEnd(true, mCurrentFrame); break;
    case 'o': moveRangeEnd(false, mCurrentFrame); break;
    case 'I': moveRangeEnd(true, 0); break;
    case 'O': moveRangeEnd(false, mFrameCount - 1); break;
    default: break;
  }
}

std::string Timeline::relativeTimecodeText(int frame, double rate) {
  const double milliRate = rate * 1000.0;
  // Checked before the cast, which is undefined for a double outside int's range. A rate of 25
  // passes as 25000.
  if (std::isfinite(milliRate) && milliRate < INT_MAX && milliRate > INT_MIN) {
    try {
      Timecode timecode(static_cast<int>(milliRate), false, 0, 0, 0, 0);
      timecode += frame;
      return timecode.toString(false);
    } catch (const ErrorValue&) {
      // A rate no timecode counts at: the frame number stands in.
    }
  }
  return std::to_string(frame + 1);
}

// Stores its arguments so that refreshTimeLabel can format the same frame again when the unit
// changes. For a word of 0 the playback thread supplies the timecode text.
void Timeline::updateTimeLabel(int currentFrame, unsigned int timecodeWord, double rate) {
  mCurrentFrame = currentFrame;
  mTimecodeWord = timecodeWord;
  mFrameRate = rate;
  std::string text;
  switch (mTimeLabel->getUnit()) {
    case Label::TimecodeRelative:
      text = timecodeWord != 0 ? relativeTimecodeText(currentFrame, rate)
                               : mPlaybackThread->relativeTimecode(currentFrame);
      break;
    case Label::TimecodeAbsolute:
      text = timecodeWord != 0 ? timecodeBcdToText(timecodeWord) : mPlaybackThread->absoluteTimecode(currentFrame);
      break;
    case Label::FramecountRelative: text = std::to_string(currentFrame + 1); break;
  }
  mTimeLabel->setValueText(text);
  update();
}

void Timeline::refreshTimeLabel() { updateTimeLabel(mCurrentFrame, mTimecodeWord, mFrameRate); }

void Timeline::drawEvent() {
  if (!mBackground) return;
  const int wb = mBackground->getWidth();
  const int h = mBackground->getHeight() / 2;
  // Shifts the drawing so that a frame's start lies near the play head's middle, not its left
  // edge.
  const int halfPlayhead = mPlayhead->getWidth() / 2;
  const double p = pixelsPerFrame();
  const int trackLength = static_cast<int>(mFrameCount * p);
  mBackground->drawPartAt(halfPlayhead, h, 0, 0, 5, h);
  if (trackLength > 10) mBackground->drawNinePatch(halfPlayhead + 5, h, trackLength - 10, h, 5, 0, 20, h, 0, 0, 0, 0);
  mBackground->drawPartAt(halfPlayhead + trackLength - 5, h, wb - 5, 0, 5, h);
  const int xi = halfPlayhead + static_cast<int>(mInPoint * p) + 1;
  const int xo = halfPlayhead + static_cast<int>((mOutPoint + 1) * p) + 1;
  const int b = xo - xi;
  // The caps need room: 5 to 9 pixels get the left cap alone, fewer get nothing. At 6 pixels a
  // frame, 10 to 19 spans 60, with a middle of 50.
  if (b >= 5) mBackground->drawPartAt(xi, h, 0, h, 5, h);
  if (b >= 10) {
    mBackground->drawNinePatch(xi + 5, h, b - 10, h, 5, h, 20, h, 0, 0, 0, 0);
    mBackground->drawPartAt(xo - 5, h, wb - 5, h, 5, h);
  }
}

}  // namespace LMR
