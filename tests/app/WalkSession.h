#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WalkModel.h"

#include "gui/KeyCodes.h"

namespace Gui {
class ApplicationWindows;
}

namespace GuiComponents {
class FileSystemItem;
}

namespace LMR {
class MainWindow;
}

namespace Platform {
class TerminationRequests;
}

namespace AppTest {

// One step of a walk: an action and the number that makes its choices
// (which file, which answer).
struct WalkStep {
  int action = 0;
  uint32_t choice = 0;
};

// A check the program failed after a step.
struct WalkFailure {
  std::string check;
  std::string detail;
};

// The real program's main window in a sandbox home of its own, driven as a
// colourist drives it, beside the model of what it should show and hold.
// After every step the files of the sandbox, the window's title, the file a
// save writes to and the look on screen are checked against the model.
class WalkSession {
 public:
  struct Action {
    const char* name;
    // Whether the user can take the action now.
    bool (WalkSession::*enabled)() const;
    void (WalkSession::*perform)(uint32_t choice);
  };
  // Every action the walk knows; a new one is a row and its two functions.
  static const std::vector<Action>& actions();
  // Writes the files the sessions copy into their sandbox home, which is
  // always the same folder: a clip records the path of a look in it.
  static void makeFixtures(const std::string& folder, const std::string& home);
  // SIGTERM, SIGINT and SIGHUP blocked in the calling thread, as the program
  // does before its first thread, so that the sessions can send them to the
  // program's watcher. Call it before any other thread starts; false (and no
  // signals sent) when other threads run already.
  static bool blockTerminationSignals();

  // The home made afresh from the fixtures, and the program started in it.
  WalkSession(const std::string& fixtures, const std::string& home);
  ~WalkSession();
  WalkSession(const WalkSession&) = delete;
  WalkSession& operator=(const WalkSession&) = delete;

  // Performs the step and checks the program; false when the user could not
  // take the action now (nothing is done then). Throws WalkFailure.
  bool perform(const WalkStep& step);
  // The step last performed with its choices, as a colourist would say it.
  const std::string& description() const { return mDescription; }

 private:
  bool always() const { return true; }
  bool lookVisible() const { return mModel.lookShown; }
  bool lookHidden() const { return !mModel.lookShown; }
  bool userLutLoaded() const { return mModel.lookShown && mModel.userLut; }
  bool videoLookFree() const { return mModel.lookShown && !mModel.userLut; }
  bool canUndo() const;
  bool canRedo() const;
  bool hasLookFile() const { return libraryHere() && !mModel.file.empty(); }
  bool itemEnabled(const char* member) const;
  // While the library folder is gone, no step reads or writes a look file
  // there but the save to the library.
  bool libraryHere() const { return !mModel.libraryGone; }
  bool libraryAway() const { return mModel.libraryGone; }
  bool canOpenClip() const { return libraryHere() && lookVisible(); }
  bool canOpenLook() const { return libraryHere() && mModel.lookShown && itemEnabled("mMenuItemOpen"); }
  // The saving items stay enabled while the look is hidden (a save writes
  // the hidden look), but a demo look's lock still holds Save.
  bool canSave() const { return libraryHere() && itemEnabled("mMenuItemSaveLook"); }
  bool canSaveAs() const { return libraryHere() && itemEnabled("mMenuItemSaveLookAs"); }
  bool canSaveToLibrary() const { return itemEnabled("mMenuItemSaveToLibrary"); }
  bool canStepBackwards() const;
  bool canStepForwards() const;
  bool canExportCdl() const { return itemEnabled("mMenuItemExportCdl"); }
  bool canExportLut() const { return itemEnabled("mMenuItemExportLut"); }
  bool canStartNewLook() const { return mModel.lookShown && itemEnabled("mMenuItemNewLook"); }
  // The look editor takes edits: the look on screen, not locked.
  bool canEdit() const { return mModel.lookShown && !mModel.nacre && !mModel.demoLocked; }
  bool canEditVideoLook() const { return canEdit() && !mModel.userLut; }
  bool canRemoveUserLut() const { return canEdit() && mModel.userLut; }
  bool canHideLook() const { return mModel.lookShown && !mModel.nacre; }
  bool canShowLook() const { return !mModel.lookShown || mModel.nacre; }
  bool canPressNacre() const;
  bool canUseLibrary() const { return libraryHere() && mModel.lookShown; }
  bool canSignal() const;
  bool canChangePreferences() const { return libraryHere() && itemEnabled("mMenuItemPreferences"); }
  // Space reaches the transport while the timeline is shown.
  bool canPlay() const { return mModel.timeline && !mModel.pictra; }
  bool canTogglePictra() const;

  void openStill(uint32_t choice);
  void openDpx(const std::string& path, uint32_t choice);
  void takeDefaultOrKeep();
  void settleDefaultOrKept(const WalkLook& seen);
  void openSequence(uint32_t choice);
  void openClip(uint32_t choice);
  static void makeBrowserFixtures(const std::string& folder);
  void pickFootage(const std::string& path);
  void openRefusedClip(uint32_t choice);
  void checkSelection();
  void openLook(uint32_t choice);
  void openFromLibrary(uint32_t choice);
  // The row of the file in the look library, below the listed folder.
  GuiComponents::FileSystemItem* libraryRow(const std::string& folder, const std::string& path);
  std::string libraryFolder() const { return mHome + "/" + mModel.library; }
  // The look files of the library folders, below the home.
  std::vector<std::string> lookFiles() const;
  void editCdl(uint32_t choice);
  void editVideoLook(uint32_t choice);
  void loadUserLut(uint32_t choice);
  void removeUserLut(uint32_t choice);
  void lookOff(uint32_t choice);
  void lookOn(uint32_t choice);
  void undo(uint32_t choice);
  void redo(uint32_t choice);
  void stepBackwards(uint32_t choice);
  void stepForwards(uint32_t choice);
  void step(const char* member);
  bool alikeInAnotherLook(const WalkLook& shown, const std::string& file) const;
  void save(uint32_t choice);
  void saveOverChangedFile(uint32_t choice);
  void saveAs(uint32_t choice);
  void saveToLibrary(uint32_t choice);
  void removeLibrary(uint32_t choice);
  void restoreLibrary(uint32_t choice);
  void moveLookFolder(const std::string& from, const std::string& to);
  void exportCdl(uint32_t choice);
  void exportLut(uint32_t choice);
  void newLook(uint32_t choice);
  void close(uint32_t choice);
  void changeFileOutside(uint32_t choice);
  void toggleFullScreen(uint32_t choice);
  void pressNacre(uint32_t choice);
  void sendTerminationSignal(uint32_t choice);
  void changePreferences(uint32_t choice);
  void openDemoLook(uint32_t choice);
  void playOrStop(uint32_t choice);
  void togglePictra(uint32_t choice);
  // A save on a DPX still of unknown origin: the reminder first, answered
  // Save, Don't Save or Cancel.
  void saveOnUnknownStill(uint32_t choice, const char* member);
  // Over the reference chart a save needs no reminder.
  bool remindsOfUnknownStill() const { return mModel.unknownDpx && !mModel.pictra; }
  // Answers the question of a close request with unsaved changes; the
  // program ends (and starts again) unless the answer keeps it open.
  void answerCloseQuestion(uint32_t choice);
  void startAgain();
  // The key as the window gets it from the keyboard.
  void pressKey(std::uint8_t code, bool special, Gui::Modifiers modifiers);
  // The display mode buttons, the viewer and the look editor agree with the
  // model.
  void checkDisplay();
  // The transport agrees with the model; the counter, the time label and
  // the play head name the frame the viewer shows, playing or stopped.
  void checkPlayback();
  // What of the readouts does not name the viewer's frame; "" when all do.
  std::string readoutsOffThePicture() const;
  // The chart in the viewer's place or not, as the model has it, with the
  // menu item, the timeline and the exposure index that go with it.
  void checkPictra();
  double programExposureIndex();

  void startProgram();
  void endProgram();
  void pump();
  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));
  void choose(const std::string& member);
  // Answers the next file chooser of the step with the path (cancels it for
  // ""); an unexpected one fails the step.
  void answerChooser(const std::string& path, bool unexpected = false);
  std::string exportNumber(uint32_t choice);
  void expectSavedAs(const std::string& path);
  void answerWhenOpen(const std::string& path, bool unexpected, int generation, int attempts);
  void cancelFurtherChooser(int generation, int attempts);
  // Answers the question before a save replaces a look file another program
  // changed: 0 Overwrite, 1 Save As..., 2 Cancel. Posted like the chooser's
  // answer, since the question waits in loop passes of its own.
  void answerChangedFileQuestion(int answer);
  void answerChangedFileWhenAsked(int answer, int attempts);
  // A discard-changes dialog or a question box, shown.
  bool questionShown() const;
  std::string shownText() const;
  // Answers the shown question: 0 the first button (Save, Yes), 1 the
  // second (Don't Save, No), 2 Cancel. False when there was none.
  bool answerQuestion(int answer);
  int discardAnswer(uint32_t choice) const;
  // Opens a still, sequence frame or clip and waits for its report.
  void openFootage(const std::string& path, std::atomic<int>& reports);
  // A clip's look (or a look file) about to replace the current one: the
  // question's answer, if one is asked, and the model after it. The load
  // itself happens in between.
  // True when the look was replaced.
  bool replaceLook(uint32_t choice, const std::function<void()>& load, const std::string& newFile,
                   const std::string& what, WalkModel::Origin origin = WalkModel::Origin::kLook);
  // The look on screen as the model takes it from a file or a clip.
  WalkLook lookTaken(const std::string& file, WalkModel::Origin origin);
  // A save the program was asked for: the name given if it asks for one,
  // then the model and the written file checked. "" when the user gives no
  // name (cancels the chooser).
  std::string nameForSave(uint32_t choice);
  void expectSaved(const std::string& answeredName);

  WalkLook programLook();
  std::string relative(const std::string& path) const;
  std::map<std::string, std::string> sandboxFiles();
  void takeNewFiles(const std::string& folder);
  void checkWrittenLook(const std::string& path);
  void check();
  void checkMarkAgainstFile(bool marked);
  [[noreturn]] void fail(const std::string& check, const std::string& detail) const;

  std::string mHome;
  std::string mLooks;
  std::string mExports;
  std::string mFootage;
  std::unique_ptr<Gui::ApplicationWindows> mApplication;
  std::unique_ptr<LMR::MainWindow> mWindow;
  // The program's watcher of termination signals, one a program start.
  std::unique_ptr<Platform::TerminationRequests> mTerminationRequests;
  std::atomic<int> mDpxReports{0};
  std::atomic<int> mClipReports{0};
  int mAnswerGeneration = 0;
  int mExportCount = 0;
  int mRewrites = 0;
  bool mUnexpectedChooser = false;
  bool mFurtherChooser = false;
  bool mChangedFileAsked = false;
  WalkLook mDefaultLook;
  WalkModel mModel;
  std::string mDescription;
  // Path to the size and time of change last read, and the digest then.
  std::map<std::string, std::pair<std::string, std::string>> mDigests;
};

}  // namespace AppTest
