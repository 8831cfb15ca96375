#include "WalkSession.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "AppTestFiles.h"
#include "ClipLookFiles.h"
#include "app/browser/LookFileSystem.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/ExportLutDialog.h"
#include "app/look/CpuLook.h"
#include "app/look/LookModel.h"
#include "app/panel/Custom3dLutTab.h"
#include "app/panel/LookPanel.h"
#include "app/panel/Lut3dTab.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "colorcore/cicIds.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/FileChooser.h"
#include "gui/FileLocator.h"
#include "gui/FileTextField.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/Settings.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "platform/gui/TerminationRequests.h"
#include "platform/gui/WindowControl.h"
#include "support/FileContents.h"
#include "tobel/img.h"

namespace AppTest {

namespace WalkSessions {

// The looks of the sandbox's look folder at the start.
const char* const kStartLooks[] = {"graded.kvl", "night.kvl"};
const double kStartSlopes[] = {1.375, 0.8125};
const char* const kStartNotes[] = {"", "Night exteriors"};
// A clip recording a look by name, and one whose recorded name is the path
// of a look file the user has.
const char* const kClips[] = {"A001.mov", "B001.mov"};
// The exposure index each clip was shot at.
const int kClipExposureIndexes[] = {1600, 400};
// Enough frames to play a while.
constexpr int kClipFrames = 12;
// The DPX stills: two in the camera's log encoding, one of unknown origin.
const char* const kStills[] = {"/still-a/a.dpx", "/still-b/b.dpx", "/still-c/c.dpx"};
// The second folder the preferences may make the look library.
const char* const kOtherLibrary = "team-looks";
const char* const kLuts[] = {"warm.cube", "amber.cube", "grey-v.cube"};
// A look of the V-shaped LUT the program flags, with another tool's design
// data: a look file's descriptive fields, which every step keeps.
const char* const kFlaggedLook = "v-lut.kvl";
const double kEditValues[] = {0.75, 0.875, 1.125, 1.25, 1.5};

std::string digest(const std::string& bytes) {
  return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
}

std::string writeLook(const std::string& path, double red, const std::string& note = "") {
  LMR::LookModel model;
  model.setSlope({red, 1.0, 1.0});
  if (!note.empty()) model.setLookInfo(note);
  model.saveLookFile(path);
  return path;
}

// The note a look file holds, from its bytes: the field at 320 of the
// length at 32, up to its first zero byte.
std::string noteInFile(const std::string& path) {
  const std::string bytes = TestSupport::readFile(path);
  if (bytes.size() < 1344) return "";
  const size_t length = static_cast<uint8_t>(bytes[32]) | static_cast<size_t>(static_cast<uint8_t>(bytes[33])) << 8;
  const std::string field = bytes.substr(320, std::min<size_t>(length, 1024));
  return field.substr(0, field.find('\0'));
}

// The look applied to a grid of colours over the whole range.
std::vector<uint16_t> lookPicture(LMR::LookModel& model) {
  constexpr int kSide = 16;
  Tobel::img<unsigned short> source;
  Tobel::img<unsigned short> output;
  LMR::CpuLook::allocate(source, 3, kSide, kSide * kSide);
  LMR::CpuLook::allocate(output, 3, kSide, kSide * kSide);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide * kSide; ++x) {
      source[0].line(y)[x] = static_cast<unsigned short>(y * 4369);
      source[1].line(y)[x] = static_cast<unsigned short>((x / kSide) * 4369);
      source[2].line(y)[x] = static_cast<unsigned short>((x % kSide) * 4369);
    }
  }
  LMR::CpuLook(model).apply(source, output);
  std::vector<uint16_t> picture;
  for (int c = 0; c < 3; ++c) {
    for (int32_t y = 0; y < kSide; ++y)
      picture.insert(picture.end(), output[c].line(y), output[c].line(y) + kSide * kSide);
  }
  return picture;
}

double exposureIndexOf(LMR::LookModel& model) {
  double index = 0.0;
  model.getParameter(CameraImageCore::ParameterId::kExposureIndex, index, "exposure index");
  return index;
}

WalkLook readLook(LMR::LookModel& model) {
  return {LMR::LookHistory::read(model), lookPicture(model), model.getTargetColorSpaceName(), exposureIndexOf(model),
          model.getLookInfo()};
}

}  // namespace WalkSessions

const std::vector<WalkSession::Action>& WalkSession::actions() {
  static const std::vector<Action> kActions = {
      {"open still", &WalkSession::libraryHere, &WalkSession::openStill},
      {"open sequence", &WalkSession::libraryHere, &WalkSession::openSequence},
      {"open clip", &WalkSession::canOpenClip, &WalkSession::openClip},
      {"open a clip that cannot be opened", &WalkSession::libraryHere, &WalkSession::openRefusedClip},
      {"open look", &WalkSession::canOpenLook, &WalkSession::openLook},
      {"open look from the library", &WalkSession::canUseLibrary, &WalkSession::openFromLibrary},
      {"edit CDL", &WalkSession::canEdit, &WalkSession::editCdl},
      {"video look", &WalkSession::canEditVideoLook, &WalkSession::editVideoLook},
      {"load user LUT", &WalkSession::canEdit, &WalkSession::loadUserLut},
      {"remove user LUT", &WalkSession::canRemoveUserLut, &WalkSession::removeUserLut},
      {"LOOK off", &WalkSession::canHideLook, &WalkSession::lookOff},
      {"LOOK on", &WalkSession::canShowLook, &WalkSession::lookOn},
      {"undo", &WalkSession::canUndo, &WalkSession::undo},
      {"redo", &WalkSession::canRedo, &WalkSession::redo},
      {"step backwards", &WalkSession::canStepBackwards, &WalkSession::stepBackwards},
      {"step forwards", &WalkSession::canStepForwards, &WalkSession::stepForwards},
      {"save", &WalkSession::canSave, &WalkSession::save},
      {"save as", &WalkSession::canSaveAs, &WalkSession::saveAs},
      {"save to library", &WalkSession::canSaveToLibrary, &WalkSession::saveToLibrary},
      {"export CDL", &WalkSession::canExportCdl, &WalkSession::exportCdl},
      {"export LUT", &WalkSession::canExportLut, &WalkSession::exportLut},
      {"new look", &WalkSession::canStartNewLook, &WalkSession::newLook},
      {"close", &WalkSession::libraryHere, &WalkSession::close},
      {"change look file outside", &WalkSession::hasLookFile, &WalkSession::changeFileOutside},
      {"library folder gone", &WalkSession::libraryHere, &WalkSession::removeLibrary},
      {"library folder back", &WalkSession::libraryAway, &WalkSession::restoreLibrary},
      {"full screen", &WalkSession::always, &WalkSession::toggleFullScreen},
      {"NACRE", &WalkSession::canPressNacre, &WalkSession::pressNacre},
      {"termination signal", &WalkSession::canSignal, &WalkSession::sendTerminationSignal},
      {"preferences", &WalkSession::canChangePreferences, &WalkSession::changePreferences},
      {"demo look", &WalkSession::canUseLibrary, &WalkSession::openDemoLook},
      {"play / stop", &WalkSession::canPlay, &WalkSession::playOrStop},
      {"Pictra", &WalkSession::canTogglePictra, &WalkSession::togglePictra},
  };
  return kActions;
}

void WalkSession::makeFixtures(const std::string& folder, const std::string& home) {
  for (const char* sub : {"looks", WalkSessions::kOtherLibrary, "exports", "footage/still-a", "footage/still-b",
                          "footage/still-c", "footage/sequence"}) {
    std::filesystem::create_directories(folder + "/" + sub);
  }
  for (size_t i = 0; i < std::size(WalkSessions::kStartLooks); ++i)
    WalkSessions::writeLook(folder + "/looks/" + WalkSessions::kStartLooks[i], WalkSessions::kStartSlopes[i],
                            WalkSessions::kStartNotes[i]);
  WalkSessions::writeLook(folder + "/" + WalkSessions::kOtherLibrary + "/day.kvl", 1.1875);
  writeDpx(folder + "/footage/still-c/c.dpx", {});
  DpxFixture still;
  still.chunks = {{"KOVA.KORINMETADATA", snapshotRecord("NACRE")}};
  still.grey = 20000;
  writeDpx(folder + "/footage/still-a/a.dpx", still);
  still.grey = 40000;
  writeDpx(folder + "/footage/still-b/b.dpx", still);
  for (int frame = 1; frame <= 3; ++frame) {
    still.grey = static_cast<uint16_t>(10000 * frame);
    writeDpx(folder + "/footage/sequence/frame_00000" + std::to_string(frame) + ".dpx", still);
  }
  const ClipLook look;
  const char* cdlKey = "com.apple.proapps.color.asc-cdl";
  const char* videoKey = "com.kova.camera.look.video_param";
  const std::string names[] = {"1:Day Look", "1:" + home + "/looks/graded.kvl"};
  for (size_t i = 0; i < std::size(WalkSessions::kClips); ++i) {
    writeLookMovie(folder + "/footage/" + WalkSessions::kClips[i],
                   {{"com.kova.camera.look.name", names[i]},
                    {"com.kova.camera.ExposureIndexAsa", "1:" + std::to_string(WalkSessions::kClipExposureIndexes[i])},
                    {cdlKey, "0:" + lookAtomHex(cdlKey, look)},
                    {videoKey, "0:" + lookAtomHex(videoKey, look)}},
                   WalkSessions::kClipFrames);
  }
  makeBrowserFixtures(folder);
  writeWarmCube(folder + "/footage/" + WalkSessions::kLuts[0]);
  std::filesystem::copy_file(folder + "/footage/" + WalkSessions::kLuts[0],
                             folder + "/footage/" + WalkSessions::kLuts[1]);
  writeVShapedCube(folder + "/footage/" + WalkSessions::kLuts[2]);
  writeFlaggedLutLook(folder + "/looks/" + WalkSessions::kFlaggedLook, folder + "/footage/" + WalkSessions::kLuts[2],
                      "curves of another tool");
}

WalkSession::WalkSession(const std::string& fixtures, const std::string& home) : mHome(home) {
  std::filesystem::remove_all(mHome);
  std::filesystem::copy(fixtures, mHome, std::filesystem::copy_options::recursive);
  mLooks = mHome + "/looks";
  mExports = mHome + "/exports";
  mFootage = mHome + "/footage";
  setenv("HOME", mHome.c_str(), 1);
  mModel.files = sandboxFiles();
  startProgram();
}

WalkSession::~WalkSession() {
  endProgram();
  std::filesystem::remove_all(mHome);
}

void WalkSession::startProgram() {
  mApplication = std::make_unique<Gui::ApplicationWindows>("Lumora", nullptr);
  mApplication->getSettings()->setString("FileBrowser.LookDirectory", libraryFolder());
  mApplication->getSettings()->setString("FileBrowser.HomeDirectory", mFootage);
  mWindow = std::make_unique<LMR::MainWindow>(mApplication.get());
  mWindow->initGui();
  mWindow->setPosition(0, 0, true);
  mWindow->resize(LMR::MainWindow::kMinimumWidth, LMR::MainWindow::kMinimumHeight);
  mWindow->show();
  Platform::focusWindow(mWindow->getNativeWindow());
  if (blockTerminationSignals()) {
    mTerminationRequests = std::make_unique<Platform::TerminationRequests>();
    mTerminationRequests->setWindow(mWindow->getWindowId());
    mWindow->setCloseDeclinedHandler([this] { mTerminationRequests->closeDeclined(); });
  }
  LMR::PlaybackThread& playback = *mWindow->getPlaybackThread();
  playback.clipOpened.connect([this](const std::string&, const std::shared_ptr<const Clips::ClipInfo>& info) {
    if (info->traits.stillFrames) {
      ++mDpxReports;
    } else if (!info->traits.frameHeaders) {
      ++mClipReports;
    }
  });
  if (!pumpUntil([this] { return mWindow->getWidth() == LMR::MainWindow::kMinimumWidth; })) {
    fail("start", "the window did not come up");
  }
  mDefaultLook = programLook();
  if (mDefaultLook.target != mModel.target) {
    fail("target", "the program started with a look for " + mDefaultLook.target + ", not " + mModel.target);
  }
  mModel.lookShown = true;
  mModel.userLut = false;
  mModel.fullScreen = 0;
  mModel.nacre = false;
  mModel.demoLocked = false;
  mModel.unknownDpx = false;
  mModel.footage = false;
  mModel.pictra = false;
  mModel.timeline = false;
  mModel.playing = false;
  mModel.footageExposureIndex = 800.0;
  mModel.clip.clear();
  // The walk reviews a clip over and over: it plays until stopped.
  mWindow->getPlayerToolbar()->toggleLoopMode();
  mModel.history.clear();
  // The program takes the look it starts with into the history and then
  // starts a new look from it: two steps alike of one untitled look.
  mModel.settle(mDefaultLook, "");
  mModel.settle(mDefaultLook, "");
  mModel.files = sandboxFiles();
}

void WalkSession::endProgram() {
  if (mTerminationRequests) mTerminationRequests->setWindow(0);
  mTerminationRequests.reset();
  mWindow.reset();
  mApplication.reset();
}

bool WalkSession::perform(const WalkStep& step) {
  const Action& action = actions().at(static_cast<size_t>(step.action));
  if (!(this->*action.enabled)()) return false;
  mDescription = action.name;
  mUnexpectedChooser = false;
  mFurtherChooser = false;
  (this->*action.perform)(step.choice);
  ++mAnswerGeneration;
  // One pass that draws: the window shows what the step left.
  mApplication->runPasses(1);
  if (mUnexpectedChooser) fail("asked", "the program asked for a file name where it knew one");
  if (mFurtherChooser) fail("asked", "the program asked for a second file name in one step");
  check();
  return true;
}

// The messages posted so far and those they post, without drawing: a pass
// that draws costs tens of milliseconds on a software renderer.
void WalkSession::pump() { mApplication->processMessages(); }

bool WalkSession::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    mApplication->processMessages();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool WalkSession::itemEnabled(const char* member) const {
  auto* item = dynamic_cast<Gui::MenuItemLinux*>(mWindow->getMainMenu()->getItem(member));
  return item && item->isEnabled();
}

// An item with a keyboard shortcut is chosen by its key, which the user
// presses in every display mode; the others as a click does. A disabled
// item does nothing.
void WalkSession::choose(const std::string& member) {
  struct Shortcut {
    const char* member;
    char key;
    Gui::Modifiers modifiers;
  };
  static const Shortcut kShortcuts[] = {
      {"mMenuItemNewLook", 'n', Gui::kModifierCtrl | Gui::kModifierShift},
      {"mMenuItemOpen", 'o', Gui::kModifierCtrl},
      {"mMenuItemSaveLook", 's', Gui::kModifierCtrl},
      {"mMenuItemSaveLookAs", 's', Gui::kModifierCtrl | Gui::kModifierShift},
      {"mMenuItemSaveToLibrary", 'n', 0},
      {"mMenuItemExportCdl", 'p', Gui::kModifierCtrl | Gui::kModifierShift},
      {"mMenuItemExportLut", 'l', Gui::kModifierCtrl},
      {"mMenuItemToggle", 'z', Gui::kModifierCtrl},
      {"mMenuItemUndo", 'z', Gui::kModifierCtrl | Gui::kModifierShift},
      {"mMenuItemRedo", 'y', Gui::kModifierCtrl},
  };
  for (const Shortcut& shortcut : kShortcuts) {
    if (member == shortcut.member) {
      pressKey(static_cast<std::uint8_t>(shortcut.key), false, shortcut.modifiers);
      return;
    }
  }
  auto* item = dynamic_cast<Gui::MenuItemLinux*>(mWindow->getMainMenu()->getItem(member));
  if (!item) fail("menu", "no item " + member);
  if (item->isEnabled()) item->activated();
}

void WalkSession::pressKey(std::uint8_t code, bool special, Gui::Modifiers modifiers) {
  Gui::KeyRecord key;
  key.code = code;
  key.special = special ? 1 : 0;
  if (!special) key.text[0] = static_cast<char>(code);
  Gui::KeyEvent event(0, 0, key, modifiers);
  mWindow->keyPressEvent(event);
}

// The chooser runs loop passes of its own; the answer is posted into them
// and posts itself again until the chooser is there, a bounded number of
// times. A newer answer drops the older one, so it cannot answer a later
// chooser.
void WalkSession::answerChooser(const std::string& path, bool unexpected) {
  const int generation = ++mAnswerGeneration;
  mWindow->postToGuiThread(
      [this, path, unexpected, generation] { answerWhenOpen(path, unexpected, generation, 20000); });
}

void WalkSession::answerWhenOpen(const std::string& path, bool unexpected, int generation, int attempts) {
  if (!mWindow || generation != mAnswerGeneration || attempts == 0) return;
  auto* chooser = dynamic_cast<Gui::FileChooser*>(mWindow->getTopGrab());
  if (!chooser) {
    mWindow->postToGuiThread(
        [this, path, unexpected, generation, attempts] { answerWhenOpen(path, unexpected, generation, attempts - 1); });
    return;
  }
  mUnexpectedChooser = unexpected;
  if (path.empty()) {
    chooser->cancel();
  } else {
    chooser->getNameField()->setText(path);
    chooser->choose();
  }
  mWindow->postToGuiThread([this, generation] { cancelFurtherChooser(generation, 20000); });
}

// One step asks for one name: a further chooser would wait for an answer
// forever; it is cancelled and the step fails.
void WalkSession::cancelFurtherChooser(int generation, int attempts) {
  if (!mWindow || generation != mAnswerGeneration || attempts == 0) return;
  auto* chooser = dynamic_cast<Gui::FileChooser*>(mWindow->getTopGrab());
  if (chooser && !chooser->isFinished()) {
    mFurtherChooser = true;
    chooser->cancel();
    return;
  }
  mWindow->postToGuiThread([this, generation, attempts] { cancelFurtherChooser(generation, attempts - 1); });
}

void WalkSession::answerChangedFileQuestion(int answer) {
  mChangedFileAsked = false;
  mWindow->postToGuiThread([this, answer] { answerChangedFileWhenAsked(answer, 20000); });
}

void WalkSession::answerChangedFileWhenAsked(int answer, int attempts) {
  static const char* const kAnswers[] = {"Overwrite", "Save As...", "Cancel"};
  if (!mWindow || attempts == 0) return;
  auto* box = dynamic_cast<Gui::GuiMessageBox*>(mWindow->getTopGrab());
  if (!box || !box->isVisible() || box->getTextLabel()->getText().rfind("The look file ", 0) != 0) {
    mWindow->postToGuiThread([this, answer, attempts] { answerChangedFileWhenAsked(answer, attempts - 1); });
    return;
  }
  for (Gui::Object* child : box->getChildren()) {
    auto* button = dynamic_cast<Gui::Button*>(child);
    if (button && button->isVisible() && button->getText() == kAnswers[answer]) {
      mChangedFileAsked = true;
      mDescription += std::string(", asked, answered ") + kAnswers[answer];
      button->clicked(*button);
      return;
    }
  }
}

bool WalkSession::questionShown() const {
  LMR::DiscardChangesDialog* dialog = mWindow->getLookCommands()->getDiscardDialog();
  Gui::GuiMessageBox* box = mWindow->getMessageBox();
  return (dialog && dialog->isVisible()) || (box && box->isVisible());
}

// Save, Don't Save or Cancel; a look file another program changed is not
// saved over from a question's answer (the save step checks that case).
int WalkSession::discardAnswer(uint32_t choice) const {
  const int answer = static_cast<int>(choice % 3);
  return answer == 0 && mModel.fileChangedOutside() ? 2 : answer;
}

std::string WalkSession::shownText() const {
  LMR::DiscardChangesDialog* dialog = mWindow->getLookCommands()->getDiscardDialog();
  Gui::GuiMessageBox* box = mWindow->getMessageBox();
  if (dialog && dialog->isVisible()) return dialog->getMessage();
  return box && box->isVisible() ? box->getTextLabel()->getText() : "";
}

bool WalkSession::answerQuestion(int answer) {
  LMR::DiscardChangesDialog* dialog = mWindow->getLookCommands()->getDiscardDialog();
  Gui::GuiMessageBox* box = mWindow->getMessageBox();
  static const char* const kAnswers[] = {"Save", "Don't Save", "Cancel"};
  if (dialog && dialog->isVisible()) {
    mDescription += std::string(", answered ") + kAnswers[answer];
    if (answer == 0) dialog->accept();
    if (answer == 1) dialog->dontSave();
    if (answer == 2) dialog->reject();
  } else if (box && box->isVisible()) {
    mDescription += answer == 0 ? ", answered Yes" : ", answered No";
    if (answer == 0) {
      box->onFirstButton();
    } else {
      box->onSecondButton();
    }
  } else {
    return false;
  }
  pump();
  return true;
}

void WalkSession::openFootage(const std::string& path, std::atomic<int>& reports) {
  const int before = reports;
  mWindow->setMenusEnabled(true);
  pickFootage(path);
  if (!pumpUntil([&] { return reports > before; })) fail("open", "no report of the opening of " + relative(path));
  mModel.clip = path;
  // The footage's lock state comes with its first frame on screen.
  if (!pumpUntil([&] { return !mWindow->getViewer()->isPictraShown(); })) {
    fail("open", relative(path) + " never took the viewer's place");
  }
  pump();
  // A playback goes on with the footage opened, a still's single frame
  // too (its transport hidden).
  mModel.footage = true;
  mModel.pictra = false;
  mModel.timeline = &reports == &mClipReports;
  // A clip the user picks lifts the lock of a demo look. It may bring the
  // look display back or keep NACRE; the check holds the buttons, the
  // picture and the look editor to it.
  mModel.demoLocked = false;
  const bool wasNacre = mModel.nacre;
  mModel.nacre = mWindow->getViewerToolbar()->getNacreButton()->isChecked();
  // NACRE given way on an opening brings the look display back, and with
  // it a look LOOK off had hidden, as pressing LOOK does.
  if (wasNacre && !mModel.nacre && !mModel.lookShown) {
    mModel.lookShown = true;
    settleDefaultOrKept(programLook());
  }
}

void WalkSession::openStill(uint32_t choice) {
  const size_t still = choice % std::size(WalkSessions::kStills);
  openDpx(mFootage + WalkSessions::kStills[still], choice / static_cast<uint32_t>(std::size(WalkSessions::kStills)));
}

void WalkSession::openSequence(uint32_t choice) {
  openDpx(mFootage + "/sequence/frame_00000" + std::to_string(1 + choice % 3) + ".dpx", choice / 3);
}

// A DPX still brings no look: the look goes back to the default, untitled,
// or stays as it was; both keep what the user had. Unsaved changes are asked
// for first, and Save keeps the look once it is saved. Without the look on
// screen the two may look alike until the look is shown or saved again.
void WalkSession::openDpx(const std::string& path, uint32_t choice) {
  mDescription += " " + relative(path);
  const bool unsaved = mModel.unsaved();
  openFootage(path, mDpxReports);
  mModel.unknownDpx = path.find("/still-c/") != std::string::npos;
  if (unsaved) {
    if (!questionShown()) fail("unsaved changes", "a DPX still replaced a look with unsaved changes without asking");
    const int answer = discardAnswer(choice);
    const std::string name = answer == 0 ? nameForSave(choice / 3) : "";
    answerQuestion(answer);
    if (answer == 0) expectSaved(name);
    if (answer != 1) return;
    // Don't Save discards the changes: the look is the default one, even
    // when the discarded look happened to equal it, and a hidden look
    // becomes the default one too (shown again when the fresh look ends the
    // hiding).
    if (!mModel.lookShown && mWindow->getViewerToolbar()->isLookActive()) mModel.lookShown = true;
    if (mModel.lookShown && !sameLook(programLook(), mDefaultLook)) fail("look", "Don't Save kept the discarded look");
    mModel.userLut = false;
    // A fresh look keeps the target colour space of the look before it.
    mModel.settle(mModel.lookShown ? programLook() : mDefaultLook, "");
    return;
  } else if (questionShown()) {
    fail("asked", "a question before a DPX still replaced a look with no unsaved changes");
  }
  takeDefaultOrKeep();
}

void WalkSession::takeDefaultOrKeep() {
  // A fresh look ends the hiding: LOOK is on again for the user.
  if (!mModel.lookShown && mWindow->getViewerToolbar()->isLookActive()) mModel.lookShown = true;
  if (mModel.lookShown) {
    const WalkLook shown = programLook();
    // A look with a file kept as it was; an untitled one alike is a fresh
    // look all the same, which continues the untitled look only when that
    // never changed.
    if (!mModel.file.empty() && sameLook(shown, mModel.look) && mWindow->getLookFileName() == mModel.file) return;
    if (!sameLook(shown, mDefaultLook)) fail("look", "the look became neither the default nor stayed as it was");
    mModel.userLut = false;
    mModel.settle(shown, "");
    return;
  }
  // Without the look on screen the program may keep the look aside and
  // bring it back untitled: the user's file holds it still.
  const std::string name = mWindow->getLookFileName();
  if (!mModel.file.empty() && name == mModel.file) return;
  mModel.settle(mModel.look, "");
  mModel.defaultOrKept = true;
}

void WalkSession::openClip(uint32_t choice) {
  const std::string path = mFootage + "/" + WalkSessions::kClips[choice % std::size(WalkSessions::kClips)];
  mDescription += " " + relative(path);
  replaceLook(
      choice / 2,
      [&] {
        openFootage(path, mClipReports);
        mModel.unknownDpx = false;
      },
      "", "the clip's look", WalkModel::Origin::kClipLook);
  const double shotAt = WalkSessions::kClipExposureIndexes[choice % std::size(WalkSessions::kClips)];
  mModel.footageExposureIndex = shotAt;
  if (programExposureIndex() != shotAt) {
    fail("exposure index", relative(path) + " is shown at exposure index " + std::to_string(programExposureIndex()) +
                               ", not " + std::to_string(shotAt));
  }
  if (!mModel.unsaved()) {
    const ClipLook recorded;
    if (std::fabs(mModel.look.snapshot.values[0] - recorded.slope[0]) > 1e-6) {
      fail("clip look", "the clip's look was not taken: slope red " + std::to_string(mModel.look.snapshot.values[0]));
    }
  }
}

void WalkSession::openLook(uint32_t choice) {
  const std::vector<std::string> looks = lookFiles();
  const std::string path = mHome + "/" + looks.at(choice % looks.size());
  mDescription += " " + relative(path);
  const bool replaced = replaceLook(
      choice / static_cast<uint32_t>(looks.size()),
      [&] {
        answerChooser(path);
        choose("mMenuItemOpen");
      },
      path, "the look file");
  if (replaced) mModel.demoLocked = false;
}

// With unsaved changes the program asks first: Save (which asks for a name
// when the look has none), Don't Save or Cancel.
bool WalkSession::replaceLook(uint32_t choice, const std::function<void()>& load, const std::string& newFile,
                              const std::string& what, WalkModel::Origin origin) {
  const bool unsaved = mModel.unsaved();
  load();
  if (!unsaved) {
    if (questionShown()) fail("asked", "a question before " + what + " replaced a look with no unsaved changes");
    mModel.userLut = programLook().snapshot.userLut != nullptr;
    mModel.settle(lookTaken(newFile, origin), newFile, origin);
    return true;
  }
  if (!questionShown()) fail("unsaved changes", what + " replaced a look with unsaved changes without asking");
  const int answer = discardAnswer(choice);
  std::string name;
  if (answer == 0) name = nameForSave(choice / 3);
  answerQuestion(answer);
  if (answer == 0) expectSaved(name);
  const bool replaced = answer == 1 || (answer == 0 && !mModel.unsaved());
  if (!replaced) return false;
  mModel.userLut = programLook().snapshot.userLut != nullptr;
  mModel.settle(lookTaken(newFile, origin), newFile, origin);
  return true;
}

// A look file's look has the file's note; a clip's look the clip's, and the
// walk's clips record none.
WalkLook WalkSession::lookTaken(const std::string& file, WalkModel::Origin origin) {
  WalkLook taken = programLook();
  if (origin == WalkModel::Origin::kClipLook) taken.note.clear();
  if (!file.empty()) taken.note = WalkSessions::noteInFile(file);
  return taken;
}

void WalkSession::editCdl(uint32_t choice) {
  static const char* const kNames[] = {"slope", "offset", "power", "saturation"};
  const int which = static_cast<int>(choice % 4);
  const double value = WalkSessions::kEditValues[(choice / 4) % std::size(WalkSessions::kEditValues)];
  const int channel = static_cast<int>((choice / 20) % 3);
  LMR::LookModel& model = *mWindow->getLookModel();
  double rgb[3];
  if (which == 0) model.getSlope(rgb);
  if (which == 1) model.getOffset(rgb);
  if (which == 2) model.getPower(rgb);
  const double set = which == 1 ? (value - 1.0) / 4.0 : value;
  rgb[channel] = set;
  mDescription += std::string(" ") + kNames[which] + (which == 3 ? "" : "[" + std::to_string(channel) + "]") + " = " +
                  std::to_string(set);
  if (which == 0) model.setSlope({rgb[0], rgb[1], rgb[2]});
  if (which == 1) model.setOffset({rgb[0], rgb[1], rgb[2]});
  if (which == 2) model.setPower({rgb[0], rgb[1], rgb[2]});
  if (which == 3) model.setSaturation(set);
  mWindow->lookEditFinished(kNames[which]);
  mModel.look = programLook();
  mModel.remember();
}

void WalkSession::editVideoLook(uint32_t choice) {
  static const char* const kNames[] = {"knee", "gamma", "video saturation"};
  const int which = static_cast<int>(choice % 3);
  const double value = WalkSessions::kEditValues[(choice / 3) % std::size(WalkSessions::kEditValues)];
  mDescription += std::string(" ") + kNames[which] + " = " + std::to_string(value * (which == 0 ? 0.5 : 1.0));
  LMR::LookModel& model = *mWindow->getLookModel();
  if (which == 0) model.setKnee(value * 0.5);
  if (which == 1) model.setGamma(value);
  if (which == 2) model.setVideoSaturation(value);
  mWindow->lookEditFinished(kNames[which]);
  mModel.look = programLook();
  mModel.remember();
}

void WalkSession::loadUserLut(uint32_t choice) {
  const std::string cube = mFootage + "/" + WalkSessions::kLuts[choice % std::size(WalkSessions::kLuts)];
  mDescription += " " + relative(cube);
  Gui::FileLocator& field = mWindow->getLookPanel()->getLut3dTab().getCustom3dLutTab().getFileField();
  field.mPathChanged(field, cube);
  pump();
  mModel.look = programLook();
  mModel.userLut = true;
  if (!mModel.look.snapshot.userLut) fail("user LUT", relative(cube) + " was not loaded");
  mModel.remember();
}

void WalkSession::removeUserLut(uint32_t) {
  Gui::Button& trash = mWindow->getLookPanel()->getLut3dTab().getCustom3dLutTab().getTrashCan();
  trash.clicked(trash);
  pump();
  mModel.look = programLook();
  mModel.userLut = false;
  if (mModel.look.snapshot.userLut) fail("user LUT", "the user LUT is still in force after its removal");
  mModel.remember();
}

void WalkSession::lookOff(uint32_t) {
  Gui::Button& look = *mWindow->getViewerToolbar()->getLookButton();
  look.clicked(look);
  mModel.lookShown = false;
}

void WalkSession::lookOn(uint32_t) {
  Gui::Button& look = *mWindow->getViewerToolbar()->getLookButton();
  look.clicked(look);
  mModel.lookShown = true;
  mModel.nacre = false;
  settleDefaultOrKept(programLook());
}

// Either look decided by what the program shows or wrote.
void WalkSession::settleDefaultOrKept(const WalkLook& seen) {
  if (!mModel.defaultOrKept) return;
  mModel.defaultOrKept = false;
  if (!sameLook(seen, mModel.look) && sameLook(seen, mDefaultLook)) {
    mModel.userLut = false;
    mModel.settle(seen, "");
  }
}

bool WalkSession::canUndo() const {
  Gui::MenuItem* item = mWindow->getMainMenu()->getItem("mMenuItemToggle");
  auto* linux = dynamic_cast<Gui::MenuItemLinux*>(item);
  // While a hidden look may have been replaced, the model cannot tell the
  // saved look a step leaves.
  return !mModel.defaultOrKept && linux && linux->isEnabled() && linux->getLabel()->getText() == "Undo";
}

bool WalkSession::canRedo() const {
  Gui::MenuItem* item = mWindow->getMainMenu()->getItem("mMenuItemToggle");
  auto* linux = dynamic_cast<Gui::MenuItemLinux*>(item);
  return !mModel.defaultOrKept && linux && linux->isEnabled() && linux->getLabel()->getText() == "Redo";
}

// A step of the history brings back a look the user had, on screen also
// when the look was hidden or NACRE pressed, with the file it belonged to
// then: saves go there, and the unsaved mark compares with what that file
// holds.
void WalkSession::step(const char* member) {
  choose(member);
  pump();
  if (!mModel.lookShown || mModel.nacre) {
    if (!mWindow->getViewerToolbar()->getLookButton()->isChecked()) {
      fail("look", mModel.nacre ? "the step left the picture without the look" : "the step left the look hidden");
    }
    mModel.lookShown = true;
    mModel.nacre = false;
  }
  const WalkLook shown = programLook();
  const std::string file = mWindow->getMainMenu()->getLookFilePath();
  // At an end of the history a step brings nothing new, unless it moved to
  // another look alike in values and file: two clips' untitled looks alike
  // are still two looks.
  // (Looks alike in values may be for different targets.)
  const bool unchanged = file == mModel.file && sameLook(shown, mModel.look) && shown.target == mModel.look.target;
  if (unchanged && !alikeInAnotherLook(shown, file)) return;
  mModel.look = shown;
  mModel.userLut = mModel.look.snapshot.userLut != nullptr;
  std::vector<size_t> entries;
  for (size_t e = 0; e < mModel.history.size(); ++e) {
    if (sameSnapshot(mModel.history[e].snapshot, mModel.look.snapshot)) entries.push_back(e);
  }
  // A step that shows the same look moved off the one it was on.
  if (unchanged) std::erase(entries, mModel.entry);
  if (entries.empty()) fail("history", "the step brought a look the user never had");
  std::erase_if(entries, [&](size_t e) { return mModel.documents[mModel.history[e].document].file != file; });
  if (entries.empty()) {
    fail("history", "the step brought a look the user had, but never under " +
                        (file.empty() ? std::string("no file") : relative(file)));
  }
  // Untitled looks alike in values may have begun differently: the
  // program's unsaved mark tells them apart where it can, and of the rest
  // the step brings the one nearest the look it left.
  const bool marked = mWindow->getLookModel()->isModified();
  const auto agrees = [&](size_t e) {
    return !sameLook(mModel.look, mModel.savedLookOf(mModel.history[e].document)) == marked;
  };
  if (std::any_of(entries.begin(), entries.end(), agrees)) {
    std::erase_if(entries, [&](size_t e) { return !agrees(e); });
  }
  // (The toggle from an older look goes to the newest; Redo goes forwards.)
  const size_t newest = mModel.history.size() - 1;
  const bool toggle = std::string(member) == "mMenuItemToggle";
  if (toggle && mModel.entry != newest && std::find(entries.begin(), entries.end(), newest) != entries.end()) {
    entries = {newest};
  }
  const bool forwards = std::string(member) == "mMenuItemRedo";
  const auto distance = [&](size_t e) { return e > mModel.entry ? e - mModel.entry : mModel.entry - e; };
  mModel.entry = *std::min_element(entries.begin(), entries.end(), [&](size_t a, size_t b) {
    return distance(a) != distance(b) ? distance(a) < distance(b) : (forwards ? a > b : a < b);
  });
  const size_t document = mModel.history[mModel.entry].document;
  mModel.document = document;
  mModel.file = file;
  // The look comes back with its note.
  mModel.look.note = mModel.documents[document].start.note;
  mModel.saved = mModel.savedLookOf(document);
  // A step to a demo look locks it again; a step to any other look leaves
  // the lock.
  mModel.demoLocked = mModel.lockedDocument(document);
  mDescription += file.empty() ? ", untitled" : ", " + relative(file);
}

// Whether a look of another document than the one on screen was once the
// same as the one shown, under the same file.
bool WalkSession::alikeInAnotherLook(const WalkLook& shown, const std::string& file) const {
  return std::any_of(mModel.history.begin(), mModel.history.end(), [&](const WalkModel::Entry& entry) {
    return entry.document != mModel.document && mModel.documents[entry.document].file == file &&
           sameSnapshot(entry.snapshot, shown.snapshot) &&
           entry.snapshot.targetColorSpace == shown.snapshot.targetColorSpace;
  });
}

void WalkSession::undo(uint32_t) { step("mMenuItemToggle"); }

void WalkSession::redo(uint32_t) { step("mMenuItemToggle"); }

void WalkSession::stepBackwards(uint32_t) { step("mMenuItemUndo"); }

void WalkSession::stepForwards(uint32_t) { step("mMenuItemRedo"); }

bool WalkSession::canStepBackwards() const { return !mModel.defaultOrKept && itemEnabled("mMenuItemUndo"); }

bool WalkSession::canStepForwards() const { return !mModel.defaultOrKept && itemEnabled("mMenuItemRedo"); }

// The look library's row of the file, once the library has listed it.
GuiComponents::FileSystemItem* WalkSession::libraryRow(const std::string& listed, const std::string& path) {
  LMR::LookFileSystem& library = *mWindow->getLookFileSystem();
  mWindow->refreshLookLibrary();
  GuiComponents::FileSystemItem* folder = nullptr;
  if (!pumpUntil([&] {
        folder = library.getFirstItem()->findItem(listed, -1, true);
        return folder && folder->isScanned() && !folder->isRunning();
      })) {
    fail("library", "the look library did not list " + relative(listed));
  }
  const std::string name = path.substr(path.find_last_of('/') + 1);
  for (int i = 0; i < folder->getChildCount(); ++i) {
    if (folder->getChild(i)->getText() == name) return dynamic_cast<GuiComponents::FileSystemItem*>(folder->getChild(i));
  }
  fail("library", "the look library does not list " + relative(path));
}

// A press on the row in the look library opens the look as the menu does.
void WalkSession::openFromLibrary(uint32_t choice) {
  std::vector<std::string> looks = lookFiles();
  std::erase_if(looks, [&](const std::string& look) { return look.rfind(mModel.library + "/", 0) != 0; });
  if (looks.empty()) {
    mDescription += ", no look in " + mModel.library;
    return;
  }
  const std::string path = mHome + "/" + looks.at(choice % looks.size());
  mDescription += " " + relative(path);
  GuiComponents::FileSystemItem* row = libraryRow(libraryFolder(), path);
  const bool replaced = replaceLook(
      choice / static_cast<uint32_t>(looks.size()),
      [&] {
        LMR::LookFileSystem& library = *mWindow->getLookFileSystem();
        library.getTree()->selectItem(row, false, true);
        library.itemClicked(row);
        pump();
      },
      path, "the look from the library");
  if (replaced) mModel.demoLocked = false;
}

// "n" writes a new time-stamped look into the library; without the folder
// it fails, and the look keeps its file. The message's Ok offers Save As,
// which the user cancels.
void WalkSession::saveToLibrary(uint32_t) {
  if (mModel.libraryGone) answerChooser("");
  const std::map<std::string, std::string> before = sandboxFiles();
  choose("mMenuItemSaveToLibrary");
  pump();
  if (mModel.libraryGone) {
    if (shownText().find("Could not open the file") == std::string::npos) {
      fail("save", "a save into the missing library folder said \"" + shownText() + "\"");
    }
    answerQuestion(0);
    mDescription += ", not written, no name given";
    return;
  }
  std::string written;
  for (const auto& [path, bytes] : sandboxFiles()) {
    if (!before.count(path)) written = path;
  }
  if (written.rfind(mModel.library + "/Look_", 0) != 0) fail("save", "no new look in the library");
  mDescription += " " + written;
  checkWrittenLook(mHome + "/" + written);
  mModel.savedTo(mHome + "/" + written);
}

// Every file below the folder, in the model, moved to the other.
void WalkSession::moveLookFolder(const std::string& from, const std::string& to) {
  std::filesystem::rename(mHome + "/" + from, mHome + "/" + to);
  std::map<std::string, std::string> moved;
  for (const auto& [path, bytes] : mModel.files) {
    moved[path.rfind(from + "/", 0) == 0 ? to + path.substr(from.size()) : path] = bytes;
  }
  mModel.files = moved;
}

void WalkSession::removeLibrary(uint32_t) {
  moveLookFolder(mModel.library, mModel.library + "-away");
  mModel.libraryGone = true;
}

void WalkSession::restoreLibrary(uint32_t) {
  moveLookFolder(mModel.library + "-away", mModel.library);
  mModel.libraryGone = false;
}

std::vector<std::string> WalkSession::lookFiles() const {
  std::vector<std::string> looks;
  for (const auto& [path, bytes] : mModel.files) {
    const bool inLibrary =
        path.rfind("looks/", 0) == 0 || path.rfind(std::string(WalkSessions::kOtherLibrary) + "/", 0) == 0;
    if (inLibrary && path.size() > 4 && path.substr(path.size() - 4) == ".kvl") looks.push_back(path);
  }
  return looks;
}

std::string WalkSession::nameForSave(uint32_t choice) {
  if (!mModel.file.empty()) {
    answerChooser("", true);
    return "";
  }
  if (choice % 5 == 0) {
    answerChooser("");
    return "";
  }
  const std::string path = mLooks + "/walk-" + std::to_string(++mModel.namesGiven) + ".kvl";
  answerChooser(path);
  return path;
}

// A save writes the look, as it is, to its file or to the name given, and
// nothing else.
void WalkSession::expectSaved(const std::string& answeredName) {
  std::string target = mModel.file;
  if (target.empty()) {
    if (answeredName.empty()) {
      mDescription += ", gave no name";
      return;
    }
    mDescription += ", named " + relative(answeredName);
    target = answeredName;
  }
  checkWrittenLook(target);
  mModel.savedTo(target);
}

void WalkSession::save(uint32_t choice) {
  if (remindsOfUnknownStill()) {
    saveOnUnknownStill(choice, "mMenuItemSaveLook");
    return;
  }
  if (mModel.fileChangedOutside()) {
    saveOverChangedFile(choice);
    return;
  }
  // A look equal to its file, saved, leaves the file byte for byte.
  const std::string unchanged = mModel.unsaved() || mModel.file.empty() ? "" : mModel.files[relative(mModel.file)];
  const std::string name = nameForSave(choice);
  choose("mMenuItemSaveLook");
  pump();
  expectSaved(name);
  if (!unchanged.empty() && mModel.files[relative(mModel.file)] != unchanged) {
    fail("save", "a save of the look as " + relative(mModel.file) + " holds it rewrote the file");
  }
}

// The program asks before it replaces what another program wrote: Overwrite
// saves there, Save As... where the user names (nowhere without a name),
// Cancel nowhere; the look stays unsaved until it is written.
void WalkSession::saveOverChangedFile(uint32_t choice) {
  const int answer = static_cast<int>(choice % 3);
  std::string name;
  if (answer == 1 && (choice / 3) % 5 != 0) name = mLooks + "/walk-" + std::to_string(++mModel.namesGiven) + ".kvl";
  answerChooser(name, answer != 1);
  answerChangedFileQuestion(answer);
  choose("mMenuItemSaveLook");
  pump();
  if (!mChangedFileAsked) {
    fail("overwritten", "a save over " + relative(mModel.file) + ", changed by another program, asked nothing");
  }
  if (answer == 0) expectSaved("");
  if (answer != 1) return;
  expectSavedAs(name);
}

// A save under a name the walk gave (none: the chooser was cancelled).
void WalkSession::expectSavedAs(const std::string& path) {
  if (path.empty()) {
    mDescription += ", gave no name";
    return;
  }
  mDescription += " " + relative(path);
  checkWrittenLook(path);
  mModel.savedTo(path);
}

void WalkSession::saveAs(uint32_t choice) {
  if (remindsOfUnknownStill()) {
    saveOnUnknownStill(choice, "mMenuItemSaveLookAs");
    return;
  }
  std::string path;
  if (choice % 5 != 0) path = mLooks + "/walk-" + std::to_string(++mModel.namesGiven) + ".kvl";
  answerChooser(path);
  choose("mMenuItemSaveLookAs");
  pump();
  expectSavedAs(path);
}

// Every export gets a name of its own: on a name in use the chooser asks
// whether to replace it, a question the export steps do not answer.
std::string WalkSession::exportNumber(uint32_t choice) {
  return std::to_string(++mExportCount) + "-" + std::to_string(choice % 1000);
}

void WalkSession::exportCdl(uint32_t choice) {
  const std::string path = mExports + "/look-" + exportNumber(choice) + ".cdl";
  mDescription += " " + relative(path);
  answerChooser(path);
  choose("mMenuItemExportCdl");
  if (!pumpUntil([&] { return std::filesystem::exists(path); })) fail("export", relative(path) + " was not written");
  takeNewFiles("exports/");
}

void WalkSession::exportLut(uint32_t choice) {
  const std::string stem = mExports + "/lut-" + exportNumber(choice);
  mDescription += " " + relative(stem);
  choose("mMenuItemExportLut");
  LMR::ExportLutDialog* dialog = mWindow->getExportLutDialog();
  if (!dialog || !dialog->isVisible()) fail("export", "the 3D LUT export dialog did not open");
  answerChooser(stem);
  dialog->getSaveButton()->clicked(*dialog->getSaveButton());
  if (!pumpUntil([&] { return !dialog->isVisible(); })) fail("export", "the 3D LUT export did not end");
  takeNewFiles("exports/");
}

void WalkSession::newLook(uint32_t choice) {
  const bool unsaved = mModel.unsaved();
  choose("mMenuItemNewLook");
  pump();
  if (unsaved) {
    if (!questionShown() && sameLook(programLook(), mModel.look)) fail("new look", "New Look File did nothing");
    if (!questionShown()) fail("unsaved changes", "a new look replaced unsaved changes without asking");
    const int answer = static_cast<int>(choice % 2);
    answerQuestion(answer);
    if (answer == 1) return;
  } else if (questionShown()) {
    fail("asked", "a question before a new look with no unsaved changes");
  }
  const WalkLook fresh = programLook();
  if (!sameLook(fresh, mDefaultLook)) fail("new look", "the new look is not the default look");
  if (fresh.target != mModel.target) fail("target", "the new look is for " + fresh.target + ", not " + mModel.target);
  mDefaultLook = fresh;
  mModel.userLut = false;
  mModel.demoLocked = false;
  mModel.settle(fresh, "");
}

// Closing with unsaved changes asks; the program ends only after the
// answer, or at once when nothing is unsaved. An ended program is started
// again on the same home.
void WalkSession::close(uint32_t choice) {
  const bool unsaved = mModel.unsaved();
  mWindow->close();
  pump();
  if (unsaved) {
    answerCloseQuestion(choice);
    return;
  }
  startAgain();
}

void WalkSession::answerCloseQuestion(uint32_t choice) {
  if (mApplication->isQuitRequested()) fail("unsaved changes", "the program ended with unsaved changes");
  if (!questionShown()) fail("unsaved changes", "closing with unsaved changes asked nothing");
  const int answer = discardAnswer(choice);
  std::string name;
  if (answer == 0) name = nameForSave(choice / 3);
  answerQuestion(answer);
  if (answer == 0) expectSaved(name);
  if (answer == 2 || (answer == 0 && mModel.unsaved())) {
    if (mApplication->isQuitRequested()) fail("unsaved changes", "the program ended though the close was cancelled");
    return;
  }
  startAgain();
}

// The program ended: it is started again on the same home.
void WalkSession::startAgain() {
  if (!mApplication->isQuitRequested()) fail("close", "the program did not end");
  endProgram();
  takeNewFiles("");
  startProgram();
  mDescription += ", started again";
}

// Another program writes a look of its own over the current look file.
void WalkSession::changeFileOutside(uint32_t) {
  mDescription += " " + relative(mModel.file);
  WalkSessions::writeLook(mModel.file, 0.6875);
  mModel.files[relative(mModel.file)] = sandboxFiles().at(relative(mModel.file));
  mModel.changedOutside.insert(mModel.file);
}

WalkLook WalkSession::programLook() { return WalkSessions::readLook(*mWindow->getLookModel()); }

double WalkSession::programExposureIndex() { return WalkSessions::exposureIndexOf(*mWindow->getLookModel()); }

std::string WalkSession::relative(const std::string& path) const {
  return path.rfind(mHome + "/", 0) == 0 ? path.substr(mHome.size() + 1) : path;
}

// A file is read again only when its size or time of change moved.
std::map<std::string, std::string> WalkSession::sandboxFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mHome)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string stamp =
        std::to_string(entry.file_size()) + "@" + std::to_string(entry.last_write_time().time_since_epoch().count());
    auto& [knownStamp, knownDigest] = mDigests[path];
    if (knownStamp != stamp) {
      knownStamp = stamp;
      knownDigest = WalkSessions::digest(TestSupport::readFile(path));
    }
    files[relative(path)] = knownDigest;
  }
  return files;
}

// Files that appeared below the folder (relative to the home) are taken into
// the model as written by the step.
void WalkSession::takeNewFiles(const std::string& folder) {
  for (const auto& [path, bytes] : sandboxFiles()) {
    if (path.rfind(folder, 0) == 0 && !mModel.files.count(path)) mModel.files[path] = bytes;
  }
}

// The saved file, reopened, makes the picture of the look within one code.
void WalkSession::checkWrittenLook(const std::string& path) {
  if (!std::filesystem::exists(path)) fail("save", relative(path) + " was not written");
  LMR::LookModel reopened;
  try {
    reopened.loadLookFile(path);
  } catch (const ErrorValue& error) {
    fail("save", relative(path) + " does not open again: " + error.message);
  }
  // The exposure index comes with the footage, not the file.
  reopened.setExposureIndex(static_cast<unsigned>(mModel.look.exposureIndex));
  const WalkLook written = WalkSessions::readLook(reopened);
  if (mModel.defaultOrKept) {
    mModel.defaultOrKept = false;
    reopened.setExposureIndex(static_cast<unsigned>(mDefaultLook.exposureIndex));
    if (pictureDifference(written, mModel.look) > 1 &&
        pictureDifference(WalkSessions::readLook(reopened), mDefaultLook) <= 1) {
      mModel.userLut = false;
      mModel.settle(mDefaultLook, "");
    }
  }
  const int difference = pictureDifference(written, mModel.look);
  if (difference > 1) {
    fail("save", relative(path) + " reopened differs from the look by " + std::to_string(difference) + " codes");
  }
  const std::string note = WalkSessions::noteInFile(path);
  if (note != mModel.look.note) {
    fail("note", relative(path) + " holds the note \"" + note + "\", not \"" + mModel.look.note + "\"");
  }
  mModel.files[relative(path)] = sandboxFiles().at(relative(path));
}

void WalkSession::check() {
  if (questionShown()) fail("message", "left open after the step: \"" + shownText() + "\"");
  const std::map<std::string, std::string> files = sandboxFiles();
  for (const auto& [path, bytes] : files) {
    const auto expected = mModel.files.find(path);
    if (expected == mModel.files.end()) fail("files", path + " was written, though no step wrote it");
    if (expected->second != bytes) fail("files", path + " changed without a save of it");
  }
  for (const auto& [path, bytes] : mModel.files) {
    if (!files.count(path)) fail("files", path + " disappeared");
  }
  if (mApplication->isQuitRequested()) fail("close", "the program ended");
  const std::string title = mWindow->getTitle();
  const bool marked = !title.empty() && title.back() == '*';
  if (marked != mModel.unsaved()) {
    fail("title", "\"" + title + "\" " +
                      (marked ? "marks unsaved changes the look does not have" : "does not mark the unsaved changes"));
  }
  checkMarkAgainstFile(marked);
  // The file a save writes without asking; a clip's look name is no file.
  const std::string file = mWindow->getMainMenu()->getLookFilePath();
  if (!mModel.file.empty() && file != mModel.file)
    fail("file", "saves go to " + file + ", not " + relative(mModel.file));
  if (mModel.file.empty() && !file.empty()) fail("file", "an untitled look would be saved to " + file);
  if (mModel.lookShown) {
    const WalkLook shown = programLook();
    if (!sameLook(shown, mModel.look)) fail("look", "the look on screen has " + lookDifference(shown, mModel.look));
    if (shown.target != mModel.look.target) {
      fail("target", "the look on screen is for " + shown.target + ", not " + mModel.look.target);
    }
    if (shown.note != mModel.look.note) {
      fail("note", "the look on screen has the note \"" + shown.note + "\", not \"" + mModel.look.note + "\"");
    }
  }
  checkDisplay();
  checkPictra();
  checkPlayback();
  checkSelection();
}

// The mark tells whether the look on screen differs from what its file
// holds, as a look model of its own reads the file back. A file another
// program rewrote, or one gone with its folder, is no reference.
void WalkSession::checkMarkAgainstFile(bool marked) {
  const std::string path = mWindow->getMainMenu()->getLookFilePath();
  if (path.empty() || !mModel.lookShown || mModel.changedOutside.count(path) || !std::filesystem::exists(path)) return;
  LMR::LookModel reread;
  try {
    reread.loadLookFile(path);
  } catch (const ErrorValue& error) {
    fail("title", relative(path) + " does not open: " + error.message);
  }
  const WalkLook inFile = WalkSessions::readLook(reread);
  const WalkLook shown = programLook();
  std::string difference = lookDifference(shown, inFile);
  if (shown.target != inFile.target) difference += " target " + shown.target + " instead of " + inFile.target;
  if (shown.note != inFile.note) difference += " note \"" + shown.note + "\" instead of \"" + inFile.note + "\"";
  if (marked == !difference.empty()) return;
  fail("title", "\"" + mWindow->getTitle() + "\" " +
                    (marked ? "marks a look equal to " + relative(path)
                            : "does not mark a look that differs from " + relative(path) + ": " + difference));
}

void WalkSession::fail(const std::string& check, const std::string& detail) const { throw WalkFailure{check, detail}; }

}  // namespace AppTest
