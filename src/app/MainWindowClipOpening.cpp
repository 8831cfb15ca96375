// Opening the clip the user picks, in the clip browser or on the command
// line: both ways end in the same state of the window and the player.
#include <string>

#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/PlaybackThread.h"
#include "app/PlayerToolbar.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "guicomponents/InfoOverlay.h"

namespace LMR {

bool MainWindow::isDpxClipOpen() const { return Clips::ClipReaderRegistry::holdsStillFrames(mCurrentClipPath); }

void MainWindow::leaveForPickedClip() {
  if (getMessageOverlayA()->isVisible()) hideOverlayMessages();
  mLookLocked = false;
  mMainMenu->setMenuItemEnabled("mMenuItemShowPictra", true);
}

// The path is the current clip even when it cannot be opened: the user
// sees the failure on the clip they picked. The playback thread refuses a
// clip before it lets go of the one on screen, so look editing and the look
// library stay as that clip allows.
void MainWindow::openPickedClip(const std::string& path, const std::string& name) {
  try {
    mCurrentClipPath = path;
    getPlaybackThread()->openClip(path, 0);
    mPlayerToolbar->setClipName(name);
    mPlayerToolbar->setControlsEnabled(true);
  } catch (...) {
    showUnsupportedFormatNotice();
  }
}

}  // namespace LMR
