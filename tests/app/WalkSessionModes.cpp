#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "WalkSession.h"
#include "app/browser/LookFileSystem.h"
#include "app/dialogs/ColorSpaceTab.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/FileAndLookBrowserTab.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/LookCommands.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/Dropdown.h"
#include "gui/FileLocator.h"
#include "gui/Settings.h"
#include "guicomponents/ColorWheelUnit.h"
#include "platform/gui/TerminationRequests.h"

namespace AppTest {

namespace WalkSessionModes {

// The process's threads, from the kernel's status of it.
int threadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return 0;
}

// The target colour spaces the walk gives the preferences, in the order the
// preferences list them; the HDR ones are left out, since a new look in
// those opens the program's own HDR look file, which a save would write.
constexpr int kPlainTargets = 5;

}  // namespace WalkSessionModes

bool WalkSession::blockTerminationSignals() {
  static const bool blocked = [] {
    if (WalkSessionModes::threadCount() != 1) return false;
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, number);
    return pthread_sigmask(SIG_BLOCK, &signals, nullptr) == 0;
  }();
  return blocked;
}

bool WalkSession::canPressNacre() const {
  return !mModel.nacre && mWindow->getViewerToolbar()->getNacreButton()->isEnabled();
}

bool WalkSession::canSignal() const { return mTerminationRequests && libraryHere(); }

// Tab cycles the normal layout, the viewer with its toolbars and the
// viewer alone.
void WalkSession::toggleFullScreen(uint32_t) {
  pressKey(Gui::Key::Tab, true, 0);
  pump();
  mModel.fullScreen = (mModel.fullScreen + 1) % 3;
  mDescription += " (Tab), mode " + std::to_string(mModel.fullScreen);
}

void WalkSession::pressNacre(uint32_t) {
  Gui::Button& nacre = *mWindow->getViewerToolbar()->getNacreButton();
  nacre.clicked(nacre);
  pump();
  mModel.nacre = true;
}

// SIGTERM or SIGHUP is the window's close request: with unsaved changes it
// asks as the close button does, and each later signal asks again once the
// question is answered.
void WalkSession::sendTerminationSignal(uint32_t choice) {
  const int number = choice % 2 ? SIGHUP : SIGTERM;
  mDescription += number == SIGHUP ? " SIGHUP" : " SIGTERM";
  const bool unsaved = mModel.unsaved();
  kill(getpid(), number);
  if (!pumpUntil([&] { return questionShown() || mApplication->isQuitRequested(); })) {
    fail("signal", "the program neither asked nor ended after the signal");
  }
  if (unsaved) {
    answerCloseQuestion(choice / 2);
    return;
  }
  if (questionShown()) fail("asked", "a signal asked though nothing was unsaved");
  startAgain();
}

// The preferences confirmed (or cancelled) with another target colour space
// for new looks or another look library folder: the look on screen, its
// file and its unsaved changes stay as they were.
void WalkSession::changePreferences(uint32_t choice) {
  choose("mMenuItemPreferences");
  pump();
  LMR::PreferencesDialog& dialog = *mWindow->getDialogs()->getPreferencesDialog();
  if (!dialog.isVisible()) fail("preferences", "the preferences did not open");
  std::string target = mModel.target;
  std::string library = mModel.library;
  if (choice % 2 == 0) {
    Gui::Dropdown& targets = *dialog.getColorSpaceTab()->getColorSpaceDropdown();
    targets.setCurrentIndex(static_cast<int>((choice / 2) % WalkSessionModes::kPlainTargets), false);
    target = targets.getText();
    mDescription += " target " + target;
  } else {
    library = mModel.library == "looks" ? "team-looks" : "looks";
    dialog.getBrowserTab()->getLookLocator()->setPath(mHome + "/" + library, "");
    mDescription += " library " + library;
  }
  const bool confirmed = (choice / 10) % 4 != 0;
  Gui::Button& button = confirmed ? *dialog.getOkButton() : *dialog.getCancelButton();
  mDescription += confirmed ? ", OK" : ", Cancel";
  button.clicked(button);
  pump();
  if (!confirmed) return;
  mModel.target = target;
  mModel.library = library;
  const std::string settings = relative(mApplication->getSettings()->getFilePath());
  const std::map<std::string, std::string> files = sandboxFiles();
  if (files.count(settings)) mModel.files[settings] = files.at(settings);
}

// A demo look of the library replaces the look as a look file does, but
// untitled (a save must not replace the program's own file); it locks look
// editing until another look is loaded.
void WalkSession::openDemoLook(uint32_t choice) {
  LMR::LookFileSystem& library = *mWindow->getLookFileSystem();
  std::string folder = library.getDemoFolderItem()->getPath();
  const std::string name = LMR::LookFileSystem::kDemoFolderName;
  if (folder.size() < name.size() || folder.substr(folder.size() - name.size()) != name) folder += "/" + name;
  std::vector<std::string> demos;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".kvl") demos.push_back(entry.path().string());
  }
  if (demos.empty()) fail("demo look", "no demo looks in " + folder);
  std::sort(demos.begin(), demos.end());
  const std::string path = demos[choice % demos.size()];
  mDescription += " " + path.substr(path.find_last_of('/') + 1);
  GuiComponents::FileSystemItem* row = libraryRow(folder, path);
  const bool replaced = replaceLook(
      choice / static_cast<uint32_t>(demos.size()),
      [&] {
        library.getTree()->selectItem(row, false, true);
        library.itemClicked(row);
        pump();
      },
      "", "the demo look", WalkModel::Origin::kDemoLook);
  if (replaced) mModel.demoLocked = true;
}

void WalkSession::saveOnUnknownStill(uint32_t choice, const char* member) {
  int answer = static_cast<int>(choice % 3);
  if (answer == 0 && mModel.fileChangedOutside()) answer = 2;
  choose(member);
  pump();
  LMR::DiscardChangesDialog* dialog = mWindow->getLookCommands()->getDiscardDialog();
  if (!dialog || !dialog->isVisible() || dialog->getTitle() != "DPX file from unknown source") {
    fail("DPX notice", "a save on a DPX still of unknown origin did not remind of the camera's encoding");
  }
  mDescription += ", reminded";
  if (answer != 0) {
    // The user asked to save: neither answer throws the look away.
    answerQuestion(answer);
    return;
  }
  if (std::string(member) == "mMenuItemSaveLookAs") {
    std::string path;
    if ((choice / 3) % 5 != 0) path = mLooks + "/walk-" + std::to_string(++mModel.namesGiven) + ".kvl";
    answerChooser(path);
    answerQuestion(0);
    expectSavedAs(path);
    return;
  }
  const std::string name = nameForSave(choice / 3);
  answerQuestion(0);
  expectSaved(name);
}

void WalkSession::checkDisplay() {
  if (mWindow->getFullScreenMode() != mModel.fullScreen) {
    fail("full screen", "the window is in mode " + std::to_string(mWindow->getFullScreenMode()) + ", not " +
                            std::to_string(mModel.fullScreen));
  }
  LMR::ViewerToolbar& toolbar = *mWindow->getViewerToolbar();
  const bool nacreLit = toolbar.getNacreButton()->isChecked();
  if (nacreLit != mModel.nacre) fail("display", nacreLit ? "NACRE is lit" : "NACRE is not lit");
  if (mWindow->getViewer()->isNacreMode() != nacreLit) {
    fail("display", nacreLit ? "NACRE is lit, but the viewer shows the look"
                             : "the viewer shows the picture without the look, but NACRE is not lit");
  }
  const bool lookLit = mModel.lookShown && !mModel.nacre;
  if (toolbar.getLookButton()->isChecked() != lookLit) fail("display", lookLit ? "LOOK is not lit" : "LOOK is lit");
  const bool editing = mWindow->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled();
  if (editing != canEdit()) {
    fail("display", editing ? "the look editor takes edits of a look not on show or locked"
                            : "the look editor is locked though the look is on show");
  }
  if (mWindow->isLookLocked() != mModel.demoLocked) {
    fail("demo look", mModel.demoLocked ? "the demo look is not locked" : "look editing is locked by a demo look");
  }
}

}  // namespace AppTest
