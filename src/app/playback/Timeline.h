#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"

namespace Gui {
class Label;
class Png;
}  // namespace Gui

namespace LMR {

class InFrameMarker;
class Label;
class OutFrameMarker;
class PlaybackThread;
class Playhead;

// The bar under the player toolbar's buttons: the clip as a track, the
// in-out range highlighted on it, the play head, the in and out brackets,
// the clip name and, in the toolbar's left margin, the time label. It keeps
// no clock: it shows what the playback thread last reported and sends every
// change of position or range to it. A press in the upper two thirds stops
// playback and scrubs; a press in the lower third near a bracket drags it.
// GUI thread only.
class Timeline : public Gui::Object {
 public:
  enum DragMode { kDragNone, kDragScrub, kDragInMarker, kDragOutMarker };

  Timeline(Gui::Object* parent, PlaybackThread* playbackThread);
  ~Timeline() override;

  void setSize(int width, int height) override;
  void mouseMoveEvent(Gui::MouseEvent& event) override;
  void mousePressEvent(Gui::MouseEvent& event) override;
  void mouseReleaseEvent(Gui::MouseEvent& event) override;
  // 'i' and 'o' put the in or out point on the current frame, 'I' and 'O'
  // on the first or last frame.
  void keyPressEvent(Gui::KeyEvent& event) override;
  void drawEvent() override;

  // Stores the values, places play head and brackets and shows the timeline
  // only for clips of two frames or more.
  void setFrames(int frameCount, int currentFrame, int inPoint, int outPoint);
  // Emits controlsVisibilityChanged(frame count > 1).
  void announceVisibility();
  // The time label in its unit for the frame with that camera timecode word
  // (0 = none), relative timecode counted at the rate.
  void updateTimeLabel(int currentFrame, unsigned int timecodeWord, double rate);
  void setClipName(std::string name);
  const std::string& getClipName() const { return mClipName; }
  // A new unit shows at once, from the values of the last update.
  void refreshTimeLabel();

  int getFrameCount() const { return mFrameCount; }
  int getCurrentFrame() const { return mCurrentFrame; }
  int getInPoint() const { return mInPoint; }
  int getOutPoint() const { return mOutPoint; }
  DragMode getDragMode() const { return mDragMode; }
  Playhead* getPlayhead() const { return mPlayhead; }
  InFrameMarker* getInMarker() const { return mInMarker; }
  OutFrameMarker* getOutMarker() const { return mOutMarker; }
  Label* getTimeLabel() const { return mTimeLabel; }
  Gui::Label* getClipNameLabel() const { return mClipNameLabel; }

  // Pixels a frame takes on the track.
  double pixelsPerFrame() const;
  // The frame under the window x, clamped to the clip.
  int frameAt(int x) const;
  // The relative timecode of a frame at the rate; the frame number from 1
  // for a rate no timecode counts at.
  static std::string relativeTimecodeText(int frame, double rate);

  boost::signals2::signal<void(bool)> controlsVisibilityChanged;

 private:
  void showClipName();
  void layoutPlayhead();
  void layoutMarkers();
  // Moves one end of the in-out range to the frame. An end moved past the
  // other takes the other's place and the other takes the frame, so the
  // range stays in order; returns whether the frame is now the in point.
  bool moveRangeEnd(bool inEnd, int frame);
  // Scrubs or drags a bracket to the window x.
  void dragTo(int x);
  bool isInside(int x, int y) const;

  PlaybackThread* mPlaybackThread;
  Gui::Png* mBackground;
  Playhead* mPlayhead = nullptr;
  Gui::Label* mClipNameLabel = nullptr;
  // The whole name; the label shows it shortened to its width.
  std::string mClipName;
  Label* mTimeLabel = nullptr;
  InFrameMarker* mInMarker = nullptr;
  OutFrameMarker* mOutMarker = nullptr;
  int mCurrentFrame = 0;
  int mFrameCount = 1;
  int mInPoint = 0;
  int mOutPoint = 0;
  unsigned int mTimecodeWord = 0;
  double mFrameRate = 0.0;
  DragMode mDragMode = kDragNone;
};

}  // namespace LMR
