#pragma once

#include <boost/signals2/signal.hpp>
#include <filesystem>
#include <optional>
#include <string>

namespace LMR {

class ClipState;
class LookPanel;
class MainMenu;
class PlaybackThread;
class PlayerToolbar;
class Viewer;
class ViewerInfoOverlay;
class ViewerMessages;

// What the clip on show does to the window: its lock on look editing, its
// notices over the viewer, its name in the frame information and the
// player toolbar, and the copy of the viewer image the look library
// previews on. The playback thread's reports are raised on its own thread;
// they come here on the GUI thread, in the order they were raised.
class ClipDisplay {
 public:
  // What the clip on show drives; it lives as long as the window does.
  struct Parts {
    Viewer& viewer;
    MainMenu& menu;
    LookPanel& lookPanel;
    ViewerMessages& messages;
    ViewerInfoOverlay& infoOverlay;
    PlaybackThread& playback;
    PlayerToolbar& playerToolbar;
  };

  ClipDisplay(ClipState& state, const Parts& parts);
  ClipDisplay(const ClipDisplay&) = delete;
  ClipDisplay& operator=(const ClipDisplay&) = delete;

  // A clip that is not log encoded locks look editing and shows the image
  // without look.
  void applyClipLockState(bool logEncoded, bool rec709);
  // The clip's file name for the frame information overlay, with its frame
  // size for QuickTime and MXF clips.
  void updateFrameInformation();
  // "This frame cannot be shown", with the reader's reason when it gave one,
  // and no metadata; look editing stays as it was.
  void showUnsupportedFormatNotice(const std::string& reason);
  // The same for a frame that failed for a reason of its own (a sequence's
  // frame file gone), told by that reason alone.
  void showFrameFailedNotice(const std::string& text);
  // The notice alone, for a clip refused before it replaced the one on show;
  // it stays until the next clip is picked.
  void showRefusedClipNotice(const std::string& text);
  // The refusal of the clip at path: "This clip cannot be opened", or that
  // its file is gone, or that it changed since it was listed (at listedAt),
  // then the reason; the path is named once.
  static std::string refusedClipText(const std::string& path, const std::string& reason,
                                     std::optional<std::filesystem::file_time_type> listedAt);
  void showClipLookLocked();
  // Before each rendered frame: a reference image on show gives way to the
  // clip, whose lock state comes back, with its timeline and its frames.
  void leavePictraForClip();
  // The reference image comes in the clip's place: the playback stops, and
  // the frames it still had on their way, up to the report of its stop,
  // leave the reference image on show.
  void stopPlaybackForPictra();
  void playbackStopped();
  // The look library's wish for the viewer image as its preview source: the
  // playback thread renders the current frame again and then reports.
  void requestPreviewImage();
  void usePreviewImage();
  // What a clip the user picks (in the clip browser or on the command line)
  // ends: overlays hidden, a demo look's lock lifted, the way back to the
  // reference image open.
  void leaveForPickedClip();
  // The picked clip becomes the current clip and opens at its first frame;
  // the timeline shows the name and the transport buttons take clicks. A
  // clip the playback thread refuses is told by its refusal, which stays,
  // and leaves the current clip as it was. listedAt: when the browser listed
  // the clip, if it was picked there.
  void openPickedClip(const std::string& path, const std::string& name,
                      std::optional<std::filesystem::file_time_type> listedAt = std::nullopt);

  // The look library takes clicks exactly while the clip's look may be
  // edited.
  boost::signals2::signal<void(bool enabled)> lookLibraryEnabled;
  // A clip was refused or a frame of it failed: the reference image held
  // back for a clip is shown after all.
  boost::signals2::signal<void()> clipFailed;
  // A picked clip lifts a demo look's lock.
  boost::signals2::signal<void()> lookLockLifted;
  // A clip's lock state sets the viewer's display anew; a locked clip keeps
  // the display modes locked.
  boost::signals2::signal<void(bool locked)> lookDisplayReset;

 private:
  static std::string frameFailedText(const std::string& reason);
  void showNotice(const std::string& text);

  ClipState& mState;
  const Parts mParts;
  bool mPlaybackStopping = false;
};

}  // namespace LMR
