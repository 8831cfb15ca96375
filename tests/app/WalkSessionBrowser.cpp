#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WalkSession.h"
#include "app/browser/FileSystem.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/ClipState.h"
#include "app/window/MainWindow.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/FileSystemListing.h"
#include "guicomponents/InfoOverlay.h"

namespace AppTest {

namespace WalkSessionBrowser {

// Listed in the clip browser, never a clip: one damaged from the start, one
// that another program rewrites before each pick.
const char* const kDamagedClip = "/damaged.mov";
const char* const kRewrittenClip = "/rewritten.mov";

}  // namespace WalkSessionBrowser

void WalkSession::makeBrowserFixtures(const std::string& folder) {
  for (const char* name : {WalkSessionBrowser::kDamagedClip, WalkSessionBrowser::kRewrittenClip})
    std::ofstream(folder + "/footage" + name) << "not a movie";
}

// Footage the browser lists is picked on its row, as a click does; other
// footage (a sequence's frame) is opened as from the command line.
void WalkSession::pickFootage(const std::string& path) {
  LMR::FileSystem& browser = *mWindow->getFileSystem();
  if (GuiComponents::FileSystemItem* row = browser.findFile(path, false)) {
    browser.getTree()->selectItem(row, false, true);
    mWindow->openClipFromBrowser(row);
  } else {
    mWindow->openCommandLineFile({path});
  }
}

// The browser's row of a file that is no clip, picked: the program refuses
// it, says why and keeps the footage on show, the look and every file.
void WalkSession::openRefusedClip(uint32_t choice) {
  const bool rewritten = choice % 2 == 1;
  const std::string path =
      mFootage + (rewritten ? WalkSessionBrowser::kRewrittenClip : WalkSessionBrowser::kDamagedClip);
  mDescription += " " + relative(path);
  if (rewritten) {
    std::ofstream(path) << "not a movie, rewritten " << ++mRewrites;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    mModel.files[relative(path)] = sandboxFiles().at(relative(path));
  }
  const std::string shown = mWindow->getClipState()->getCurrentClipPath();
  pickFootage(path);
  pump();
  // A notice on show already keeps the first overlay.
  std::string firstLine;
  for (const GuiComponents::InfoOverlay* notice :
       {mWindow->getViewerMessages()->getOverlayA(), mWindow->getViewerMessages()->getOverlayB()}) {
    if (notice->isVisible() && notice->isHeld()) firstLine = notice->getText().substr(0, notice->getText().find('\n'));
  }
  const std::string expected =
      rewritten ? "This clip changed on disk since it was listed and cannot be opened" : "This clip cannot be opened";
  if (firstLine != expected) {
    fail("refusal", relative(path) + " was told as \"" + firstLine + "\", not \"" + expected + "\"");
  }
  if (mWindow->getClipState()->getCurrentClipPath() != shown) fail("refusal", relative(path) + " became current");
}

// The browser selects no footage but the row of the footage on show; a
// folder's row may be selected besides.
void WalkSession::checkSelection() {
  const std::vector<Gui::TreeItem*> selection = mWindow->getFileSystem()->getTree()->getSelection();
  for (Gui::TreeItem* item : selection) {
    auto* row = dynamic_cast<GuiComponents::FileSystemItem*>(item);
    if (!row || row->getType() == GuiComponents::kFolderItem) continue;
    const std::string selected = row->getFullPath();
    if (selected != mModel.clip) {
      fail("selection", "the clip browser selects " + relative(selected) + " while the viewer shows " +
                            (mModel.clip.empty() ? std::string("no footage") : relative(mModel.clip)));
    }
  }
}

}  // namespace AppTest
