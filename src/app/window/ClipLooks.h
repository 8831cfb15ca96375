#pragma once

#include <boost/signals2/signal.hpp>
#include <memory>
#include <string>

namespace Clips {
struct ClipInfo;
struct ClipTraits;
}  // namespace Clips

namespace Gui {
class TreeItem;
}

namespace LMR {

class ClipState;
class LookCommands;
class LookModel;
class LookWindowServices;
class MainMenu;
class PlaybackThread;

// The look a camera recorded in a clip becomes the current look: when the
// clip opens (while the look source is the clip), from the clip browser's
// "Open look embedded in ", from the look library and on "Reset Look".
// Unsaved changes are asked for first. Everything here runs on the GUI
// thread.
class ClipLooks {
 public:
  // What the clips' looks work on; it lives as long as the window does.
  struct Parts {
    PlaybackThread& playback;
    LookModel& model;
    MainMenu& menu;
    ClipState& clipState;
  };

  // Follows the playback thread's open reports and the look model's look
  // name from now on.
  ClipLooks(LookWindowServices& window, LookCommands& commands, const Parts& parts);
  ClipLooks(const ClipLooks&) = delete;
  ClipLooks& operator=(const ClipLooks&) = delete;

  // When the clip opens while the look source is the clip, or forced.
  void applyClipLook(const std::string& path, bool force);
  // A DPX still opened while the look source is the clip: a fresh video
  // look, and a notice when the still records no look.
  void applyDpxClipLook(const std::string& path);
  // The look library's activation without selection: back to the open
  // clip's own look (a DPX still: a fresh video look).
  void applyClipLookFromLibrary(Gui::TreeItem* item);
  void loadCurrentClipLook();
  void setUseClipLook(bool value) { mUseClipLook = value; }
  bool isUseClipLook() const { return mUseClipLook; }

  // What the window answers. The title names the look and its unsaved mark.
  boost::signals2::signal<void()> lookTitleChanged;
  // What the loaded look's target colour space brings with it.
  boost::signals2::signal<void()> targetColorSpaceLoaded;
  // The clip's look is no library entry's.
  boost::signals2::signal<void()> librarySelectionDropped;
  // Back from the library to the clip's look: no demo look is selected.
  boost::signals2::signal<void(bool)> demoLookSelected;
  boost::signals2::signal<void()> discardCancelled;

 private:
  // The playback thread's report that a clip opened, by what its format says.
  void applyOpenedClipLook(const std::string& path, const Clips::ClipTraits& traits);
  // The "Save" answers: the clip's look follows only a successful save.
  void saveThenApplyClipLook(const std::string& path);
  // Load the clip's look, hand it to the clip's look rows and make it the
  // reference look; a look the clip cannot give is shown and discarded.
  void loadClipLook(const std::string& path);
  // What the player's reader read on open when the clip at path is the one
  // open, else what a reader opened for it reads (empty when none opens it).
  std::shared_ptr<const Clips::ClipInfo> clipInfoOf(const std::string& path) const;
  void startDpxClipLook(const std::string& path);
  void handClipLookToPlayback();
  void saveThenLoadCurrentClipLook();
  // A clip look that failed to load: the message is shown, the look discarded.
  void clipLookFailed(const std::string& message);

  LookWindowServices& mWindow;
  LookCommands& mCommands;
  const Parts mParts;
  bool mUseClipLook = true;
};

}  // namespace LMR
