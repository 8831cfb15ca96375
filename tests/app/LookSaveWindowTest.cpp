// A look file in the real window changes only on an explicit save, only
// where the user chose, and holds the look itself: showing the picture
// without the look is no edit, and a save while it is hidden writes the
// look.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "BrowserItems.h"
#include "ClipLookFiles.h"
#include "CommandsFixture.h"
#include "app/browser/FileSystem.h"
#include "app/dialogs/DiscardChangesDialog.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/look/LookModel.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "app/panel/Custom3dLutTab.h"
#include "app/panel/LookPanel.h"
#include "app/panel/Lut3dTab.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipLooks.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/FileLocator.h"
#include "gui/GuiMessageBox.h"
#include "gui/Label.h"
#include "gui/MenuItemLinux.h"
#include "gui/MultilineTextField.h"
#include "gui/Settings.h"
#include "guicomponents/FileSystemItem.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace LookSaveWindowTests {

namespace {

using GuiComponents::FileSystemItem;

// Two DPX stills of unknown origin in the clip browser's home folder.
class LookSaveWindowTest : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder = home->file("stills");
    ASSERT_EQ(TestSupport::runProgram({"mkdir", "-p", folder}), 0);
    AppTest::writeDpx(folder + "/first.dpx", {});
    AppTest::writeDpx(folder + "/second.dpx", {});
    application->getSettings()->setString("FileBrowser.HomeDirectory", folder);
    LMR::Notifications::Hub::instance().post(boost::make_shared<LMR::PreferencesChanged>());
    ASSERT_TRUE(pumpUntil(
        [this] {
          FileSystemItem* item = homeItem();
          return item && item->isScanned() && !item->isRunning() && item->getChildCount() == 2;
        },
        std::chrono::seconds(20)));
  }

  FileSystemItem* homeItem() const { return AppTest::homeItem(*window->getFileSystem()); }
  LMR::LookModel& model() const { return *window->getLookModel(); }
  LMR::ViewerToolbar& toolbar() const { return *window->getViewerToolbar(); }

  void click(int x, int y) {
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_TRUE(pumpUntil([&] { return window->getMousePosition().x == x && window->getMousePosition().y == y; }));
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "click", "1"}), 0);
  }
  void clickButton(Gui::Button& button) {
    const bool checked = button.isChecked();
    ASSERT_NO_FATAL_FAILURE(
        click(button.getX(true) + button.getWidth() / 2, button.getY(true) + button.getHeight() / 2));
    ASSERT_TRUE(pumpUntil([&] { return button.isChecked() != checked; }));
  }
  // Clicks the still's row; true once it is the open clip and the viewer
  // has left the reference image.
  void openStill(const std::string& name) {
    int x = 0, y = 0;
    ASSERT_TRUE(AppTest::rowPoint(*application, *window->getFileSystem()->getTree(),
                                  AppTest::childItem(homeItem(), name), x, y))
        << name;
    ASSERT_NO_FATAL_FAILURE(click(x, y));
    ASSERT_TRUE(pumpUntil([&] {
      return window->getClipState()->getCurrentClipPath() == folder + "/" + name &&
             !window->getViewer()->isPictraShown();
    }));
    application->runPasses(3);
  }
  bool dialogShown() const {
    LMR::DiscardChangesDialog* dialog = window->getLookCommands()->getDiscardDialog();
    return dialog && dialog->isVisible();
  }
  // Clicks the button of the question before a changed look file is
  // replaced, once the question is up (the save waits for it in its own
  // loop passes).
  void answerChangedFileQuestion(const std::string& text, int attempts) {
    if (!window || attempts == 0) return;
    auto* box = dynamic_cast<Gui::GuiMessageBox*>(window->getTopGrab());
    if (!box || !box->isVisible()) {
      window->postToGuiThread([this, text, attempts] { answerChangedFileQuestion(text, attempts - 1); });
      return;
    }
    questionText = box->getTextLabel()->getText();
    for (Gui::Object* child : box->getChildren()) {
      auto* button = dynamic_cast<Gui::Button*>(child);
      if (button && button->isVisible() && button->getText() == text) {
        button->clicked(*button);
        return;
      }
    }
  }
  bool titleMarked() const {
    const std::string title = window->getTitle();
    return !title.empty() && title.back() == '*';
  }
  // Ctrl+Z: the Edit menu's Undo, which steps back or, once back, forward.
  void pressUndo() {
    Gui::Label& label = *item("mMenuItemToggle")->getLabel();
    const std::string before = label.getText();
    pressKeys("ctrl+z");
    ASSERT_TRUE(pumpUntil([&] { return label.getText() != before; })) << before;
  }
  LMR::Custom3dLutTab& userLutTab() const { return window->getLookPanel()->getLut3dTab().getCustom3dLutTab(); }
  static double savedSlopeRed(const std::string& path) {
    LMR::LookModel saved;
    saved.loadLookFile(path);
    double slope[3];
    saved.getSlope(slope);
    return slope[0];
  }

  std::string folder;
  std::string questionText;
  std::string shownNote;
};

// LOOK off shows the picture without the look: the look stays unchanged and
// unmodified, another still opens without a question and the look file keeps
// its bytes. With real changes the question comes, and its Save writes the
// look itself.
TEST_F(LookSaveWindowTest, HidingTheLookIsNoEdit) {
  const std::string graded = writeLook("graded.kvl", 1.3);
  const std::string gradedBytes = TestSupport::readFile(graded);
  ASSERT_NO_FATAL_FAILURE(openStill("first.dpx"));
  window->applyLookFile(graded);
  ASSERT_NEAR(slopeRed(), 1.3, 1e-6);

  ASSERT_NO_FATAL_FAILURE(clickButton(*toolbar().getLookButton()));
  EXPECT_FALSE(model().isModified());
  ASSERT_NO_FATAL_FAILURE(openStill("second.dpx"));
  EXPECT_FALSE(dialogShown());
  EXPECT_EQ(TestSupport::readFile(graded), gradedBytes);
  // The still starts a fresh look, which is shown.
  EXPECT_TRUE(toolbar().getLookButton()->isChecked());
  EXPECT_EQ(slopeRed(), 1.0);

  window->applyLookFile(graded);
  editSlope(1.4);
  ASSERT_NO_FATAL_FAILURE(clickButton(*toolbar().getLookButton()));
  EXPECT_TRUE(model().isModified());
  ASSERT_NO_FATAL_FAILURE(openStill("first.dpx"));
  ASSERT_TRUE(pumpUntil([&] { return dialogShown(); }));
  window->getLookCommands()->getDiscardDialog()->accept();
  EXPECT_NEAR(savedSlopeRed(graded), 1.4, 1e-6);
  EXPECT_FALSE(model().isModified());

  // The view stays without the look until LOOK is pressed again.
  EXPECT_FALSE(toolbar().getLookButton()->isChecked());
  EXPECT_EQ(slopeRed(), 1.0);
  ASSERT_NO_FATAL_FAILURE(clickButton(*toolbar().getLookButton()));
  EXPECT_NEAR(slopeRed(), 1.4, 1e-6);
  EXPECT_FALSE(model().isModified());
}

// The unsaved mark follows the look, not the steps that led to it: a user
// LUT loaded and removed again, an edit undone (also after a redo), or the
// look hidden and shown again, is the opened look again, unmarked; a real
// change is marked.
TEST_F(LookSaveWindowTest, TheUnsavedMarkFollowsTheLook) {
  const std::string graded = writeLook("graded.kvl", 1.3);
  const std::string cube = home->file("warm.cube");
  AppTest::writeWarmCube(cube);
  auto loadLut = [&] {
    Gui::FileLocator& field = userLutTab().getFileField();
    field.mPathChanged(field, cube);
  };
  auto removeLut = [&] { userLutTab().getTrashCan().clicked(userLutTab().getTrashCan()); };
  auto edit = [&] { editSlope(1.4); };
  auto undo = [&] { ASSERT_NO_FATAL_FAILURE(pressUndo()); };
  auto lookButton = [&] { ASSERT_NO_FATAL_FAILURE(clickButton(*toolbar().getLookButton())); };
  struct Case {
    const char* name;
    std::vector<std::function<void()>> steps;
    bool marked;
  };
  const std::vector<Case> cases = {{"user LUT loaded and removed", {loadLut, removeLut}, false},
                                   {"edit undone", {edit, undo}, false},
                                   {"LOOK off and on", {lookButton, lookButton}, false},
                                   {"edit undone, redone, undone", {edit, undo, undo, undo}, false},
                                   {"user LUT loaded", {loadLut}, true},
                                   {"edit", {edit}, true},
                                   {"edit undone and redone", {edit, undo, undo}, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    window->applyLookFile(graded);
    application->runPasses(1);
    ASSERT_FALSE(titleMarked());
    for (const auto& step : test.steps) {
      ASSERT_NO_FATAL_FAILURE(step());
      application->runPasses(1);
    }
    EXPECT_EQ(titleMarked(), test.marked) << window->getTitle();
    EXPECT_EQ(model().isModified(), test.marked);
  }
}

// The reference image and the way back set the exposure index of the
// picture shown: unsaved edits stay marked, and the look stays as edited.
TEST_F(LookSaveWindowTest, TheReferenceImageKeepsTheUnsavedMark) {
  ASSERT_NO_FATAL_FAILURE(openStill("first.dpx"));
  window->applyLookFile(writeLook("graded.kvl", 1.3));
  editSlope(1.4);
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "reference image shown" : "clip shown again");
    pressKeys("ctrl+i");
    ASSERT_TRUE(pumpUntil([&] { return window->getViewer()->isPictraShown() == shown; }));
    application->runPasses(1);
    EXPECT_TRUE(titleMarked()) << window->getTitle();
    EXPECT_TRUE(model().isModified());
    EXPECT_NEAR(slopeRed(), 1.4, 1e-6);
  }
}

// Saving on a still of unknown origin first reminds of the log encoding.
// Cancel and "Don't Save", clicked in the window, only drop the save: the
// look stays as it is, saved or edited, with its file and its unsaved mark,
// and the file keeps its bytes.
TEST_F(LookSaveWindowTest, TheReminderOnAnUnknownStillDoesWhatItsButtonsSay) {
  ASSERT_NO_FATAL_FAILURE(openStill("first.dpx"));
  const std::string graded = writeLook("graded.kvl", 1.3);
  for (const bool edited : {false, true}) {
    for (const bool cancel : {false, true}) {
      SCOPED_TRACE(std::string(edited ? "edited" : "as saved") + (cancel ? ", Cancel" : ", Don't Save"));
      window->applyLookFile(graded);
      if (edited) editSlope(1.4);
      pressKeys("ctrl+s");
      ASSERT_TRUE(pumpUntil([&] { return dialogShown(); }));
      LMR::DiscardChangesDialog& dialog = *window->getLookCommands()->getDiscardDialog();
      if (cancel) {
        dialog.reject();
      } else {
        Gui::Button* dontSave = nullptr;
        for (Gui::Object* child : dialog.getChildren()) {
          auto* button = dynamic_cast<Gui::Button*>(child);
          if (button && button->getText() == "Don't Save") dontSave = button;
        }
        ASSERT_NE(dontSave, nullptr);
        ASSERT_NO_FATAL_FAILURE(
            click(dontSave->getX(true) + dontSave->getWidth() / 2, dontSave->getY(true) + dontSave->getHeight() / 2));
        ASSERT_TRUE(pumpUntil([&] { return !dialogShown(); }));
      }
      application->runPasses(1);
      EXPECT_EQ(titleMarked(), edited) << window->getTitle();
      EXPECT_EQ(model().isModified(), edited);
      EXPECT_NEAR(slopeRed(), edited ? 1.4 : 1.3, 1e-6);
      EXPECT_EQ(menu().getLookFilePath(), graded);
      EXPECT_NEAR(savedSlopeRed(graded), 1.3, 1e-6);
    }
  }
}

// With the picture shown without the look (LOOK off) or as the camera
// recorded it (NACRE), Ctrl+S still saves, and what it writes is the look:
// back in the look display, nothing is left unsaved.
TEST_F(LookSaveWindowTest, CtrlSSavesTheLookInEveryDisplayMode) {
  const std::string graded = writeLook("graded.kvl", 1.3);
  window->applyLookFile(graded);
  double slope = 1.3;
  for (Gui::Button* button : {toolbar().getLookButton(), toolbar().getNacreButton()}) {
    SCOPED_TRACE(button == toolbar().getLookButton() ? "LOOK off" : "NACRE");
    slope += 0.1;
    editSlope(slope);
    ASSERT_NO_FATAL_FAILURE(clickButton(*button));
    ASSERT_FALSE(toolbar().isLookActive());
    pressKeys("ctrl+s");
    EXPECT_TRUE(pumpUntil([&] { return std::abs(savedSlopeRed(graded) - slope) < 1e-6; }));
    EXPECT_TRUE(pumpUntil([&] { return !titleMarked(); })) << window->getTitle();
    ASSERT_NO_FATAL_FAILURE(clickButton(*toolbar().getLookButton()));
    EXPECT_NEAR(slopeRed(), slope, 1e-6);
    EXPECT_FALSE(model().isModified());
  }
}

// Undo while the picture is shown without the look brings the look back on
// screen, as opening a look does: the step's look is what is shown, and LOOK
// off and on again keeps it rather than the look from before the step.
TEST_F(LookSaveWindowTest, UndoWhileTheLookIsHiddenShowsTheLook) {
  const std::string graded = writeLook("graded.kvl", 1.3);
  window->applyLookFile(graded);
  editSlope(1.4);
  Gui::Button& look = *toolbar().getLookButton();
  ASSERT_NO_FATAL_FAILURE(clickButton(look));
  ASSERT_TRUE(model().isLookHidden());
  ASSERT_EQ(slopeRed(), 1.0);

  ASSERT_NO_FATAL_FAILURE(pressUndo());
  application->runPasses(1);
  EXPECT_TRUE(look.isChecked());
  EXPECT_FALSE(model().isLookHidden());
  EXPECT_NEAR(slopeRed(), 1.3, 1e-6);
  EXPECT_FALSE(titleMarked());

  ASSERT_NO_FATAL_FAILURE(clickButton(look));
  ASSERT_NO_FATAL_FAILURE(clickButton(look));
  EXPECT_NEAR(slopeRed(), 1.3, 1e-6);
  EXPECT_FALSE(model().isModified());
}

// The look information shows and takes the note of the look, also while
// the picture is shown without it: a note written then is the look's, marked
// unsaved, written by a save and still there when the look is shown again.
TEST_F(LookSaveWindowTest, ANoteWrittenWhileTheLookIsHiddenIsTheLooks) {
  const std::string graded = writeLook("graded.kvl", 1.3);
  window->applyLookFile(graded);
  LMR::LookInformationDialog& information = *window->getDialogs()->getLookInformationDialog();
  auto writeNote = [&](const std::string& note) {
    window->getDialogs()->showLookInformation();
    ASSERT_TRUE(pumpUntil([&] { return information.isVisible(); }));
    shownNote = information.getNoteField()->getText();
    information.getNoteField()->setText(note);
    information.accept();
    application->runPasses(1);
  };
  auto savedNote = [&] {
    LMR::LookModel saved;
    saved.loadLookFile(graded);
    return saved.getLookInfo();
  };
  ASSERT_NO_FATAL_FAILURE(writeNote("Day 2"));
  ASSERT_TRUE(window->getMainMenu()->saveLook());
  ASSERT_EQ(savedNote(), "Day 2");

  Gui::Button& look = *toolbar().getLookButton();
  ASSERT_NO_FATAL_FAILURE(clickButton(look));
  ASSERT_TRUE(model().isLookHidden());
  ASSERT_NO_FATAL_FAILURE(writeNote("Day 3"));
  EXPECT_EQ(shownNote, "Day 2");
  EXPECT_TRUE(titleMarked());
  ASSERT_TRUE(window->getMainMenu()->saveLook());
  EXPECT_EQ(savedNote(), "Day 3");
  application->runPasses(1);
  EXPECT_FALSE(titleMarked());

  ASSERT_NO_FATAL_FAILURE(writeNote("Day 4"));
  ASSERT_NO_FATAL_FAILURE(clickButton(look));
  EXPECT_EQ(model().getLookInfo(), "Day 4");
  EXPECT_TRUE(titleMarked());
  EXPECT_EQ(savedNote(), "Day 3");
}

// A clip's recorded look name is never a path: Ctrl+S and the Save of the
// question before the next clip's look both ask where to write, proposing the
// name as one harmless file name, or the plain default when nothing of it is
// left; the file the name pointed at keeps its bytes.
TEST_F(LookSaveWindowTest, ClipLookNamesNeverChooseTheFile) {
  const std::string victim = writeLook("victim.kvl", 1.7);
  const std::string victimBytes = TestSupport::readFile(victim);
  std::string victimProposal = victim.substr(0, victim.size() - 4) + ".kvl";
  std::replace(victimProposal.begin(), victimProposal.end(), '/', '_');
  struct Case {
    std::string name;
    std::string proposal;
  };
  const std::vector<Case> cases = {{victim, victimProposal},
                                   {"../../victim", "___.._victim.kvl"},
                                   {"../..", "Look.kvl"},
                                   {"Day Look", "Day Look.kvl"}};
  const std::string plain = home->file("plain.mov");
  AppTest::writeLookMovie(plain, {{"com.kova.camera.look.name", "1:Plain"}});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string movie = home->file("named.mov");
    AppTest::writeLookMovie(movie, {{"com.kova.camera.look.name", "1:" + test.name}});
    window->getClipLooks()->applyClipLook(movie, true);
    ASSERT_FALSE(model().isModified());
    EXPECT_EQ(window->getLookFileName(), test.name);
    EXPECT_TRUE(menu().getLookFilePath().empty());

    const int answered = choosersAnswered;
    answerFileDialog("");
    pressKeys("ctrl+s");
    ASSERT_TRUE(pumpUntil([&] { return choosersAnswered == answered + 1; }));
    EXPECT_EQ(chooserName, test.proposal);

    editSlope(1.2);
    window->getClipLooks()->applyClipLook(plain, true);
    ASSERT_TRUE(dialogShown());
    answerFileDialog("");
    window->getLookCommands()->getDiscardDialog()->accept();
    ASSERT_TRUE(pumpUntil([&] { return choosersAnswered == answered + 2; }));
    EXPECT_EQ(chooserName, test.proposal);
    EXPECT_TRUE(model().isModified());
    EXPECT_EQ(TestSupport::readFile(victim), victimBytes);
    window->getLookCommands()->discardLookChanges();
  }
}

// Another instance (here a look model of its own) writes the open look file:
// Ctrl+S asks before replacing it. Cancel keeps the other's file and the
// changes; Save As writes elsewhere and that file becomes the look's; only
// Overwrite replaces it. A file unchanged since the save is saved silently.
TEST_F(LookSaveWindowTest, LookFileChangedOnDiskIsReplacedOnlyWhenAsked) {
  struct Case {
    const char* button;
    double onDisk;
    bool savedAs;
  };
  const std::vector<Case> cases = {{"Cancel", 2.0, false}, {"Save As...", 2.0, true}, {"Overwrite", 1.4, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.button);
    const std::string graded = writeLook("graded.kvl", 1.3);
    const std::string other = library->file("other.kvl");
    std::remove(other.c_str());
    window->applyLookFile(graded);
    editSlope(1.4);
    writeLook("graded.kvl", 2.0);

    questionText.clear();
    const std::string button = test.button;
    window->postToGuiThread([this, button] { answerChangedFileQuestion(button, 20000); });
    if (test.savedAs) answerFileDialog(other);
    pressKeys("ctrl+s");
    ASSERT_TRUE(pumpUntil([&] { return !questionText.empty() && window->getTopGrab() == nullptr; }));
    EXPECT_EQ(questionText, "The look file " + graded +
                                " was changed on disk since it was opened or saved.\nDo you want to overwrite it?");
    EXPECT_NEAR(savedSlopeRed(graded), test.onDisk, 1e-6);
    EXPECT_EQ(model().isModified(), std::string(test.button) == "Cancel");
    if (test.savedAs) {
      EXPECT_NEAR(savedSlopeRed(other), 1.4, 1e-6);
      EXPECT_EQ(menu().getLookFilePath(), other);
    }
  }
  // Saved here and unchanged since: no question.
  const std::string graded = menu().getLookFilePath();
  editSlope(1.6);
  pressKeys("ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !model().isModified(); }));
  EXPECT_NEAR(savedSlopeRed(graded), 1.6, 1e-6);
  EXPECT_EQ(window->getTopGrab(), nullptr);
}

// Every user LUT taken in is checked, whichever way it comes: a LUT whose
// grey axis falls from full scale at black and rises again is named in the
// look warning and beside the LUT field, and "n" saves it with the bad-LUT
// flag. A look file saved without the flag differs from the look it makes.
TEST_F(LookSaveWindowTest, EveryUserLutTakenInIsChecked) {
  const std::string cube = home->file("v.cube");
  AppTest::writeVShapedCube(cube);
  const std::string unflagged = library->file("unflagged.kvl");
  {
    LMR::LookModel writer;
    ASSERT_FALSE(writer.loadLutFile(cube).isError);
    writer.saveLookFile(unflagged);
  }
  const std::string graded = writeLook("graded.kvl", 1.3);
  // A clip whose recorded look is the LUT, for a target of its own.
  const std::string clip = home->file("V001.mov");
  {
    LMR::LookModel lut;
    ASSERT_FALSE(lut.loadLutFile(cube).isError);
    CameraImageCore::NoCamImageCore core(1, 3);
    ASSERT_EQ(core.lookFile().setTargetColorSpace(3), 0);
    ASSERT_EQ(core.setUser3DLut(CameraImageCore::NodeId::kLookLut, 33, lut.getUserLutTable()->data(), 0, 65535), 0);
    const char* key = "com.kova.camera.look.lut3d.master";
    unsigned size = 0;
    ASSERT_EQ(core.getMetaDataAtomSize(key, size), 0);
    std::string atom(size, '\0');
    ASSERT_EQ(core.getMetaDataAtom(key, atom.data()), 0);
    std::string hex;
    for (unsigned char c : atom) hex += {"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
    AppTest::writeLookMovie(clip, {{"com.kova.camera.look.name", "1:V"}, {key, "0:" + hex}});
  }
  struct Case {
    const char* name;
    std::function<void()> load;
    // A clip's look has no file: as loaded, checked, it is unchanged.
    bool marked;
  };
  const std::vector<Case> cases = {
      {"the LUT field",
       [&] {
         Gui::FileLocator& field = userLutTab().getFileField();
         field.mPathChanged(field, cube);
       },
       true},
      {"Open Look or LUT", [&] { menu().loadUserLut(cube); }, true},
      {"a look file", [&] { window->applyLookFile(unflagged); }, true},
      {"a clip's look", [&] { window->getClipLooks()->applyClipLook(clip, true); }, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    window->applyLookFile(graded);
    // The flag of the LUT before outlives it; this LUT's check sets it anew.
    model().setBadLut(false);
    test.load();
    application->runPasses(1);
    ASSERT_TRUE(model().isUserLutEnabled());
    EXPECT_TRUE(model().hasBadLut());
    const std::string& warning = model().getLookWarning();
    for (const char* finding :
         {"The red channel is not monotone along the gray axis.\n", "The blue value at black (0,0,0), is 65535.\n"}) {
      const size_t at = warning.find(finding);
      EXPECT_NE(at, std::string::npos) << warning;
      EXPECT_EQ(warning.find(finding, at + 1), std::string::npos) << "told once: " << warning;
    }
    EXPECT_EQ(userLutTab().getWarning().getText(),
              "The LUT you have loaded is using non-standard properties, which may lead to unexpected results.");
    EXPECT_EQ(titleMarked(), test.marked) << window->getTitle();
    const std::set<std::string> before = library->entries();
    pressKeys("n");
    std::string saved;
    ASSERT_TRUE(pumpUntil([&] {
      for (const std::string& entry : library->entries()) {
        if (!before.count(entry)) saved = entry;
      }
      return !saved.empty() && !model().isModified();
    }));
    const std::string bytes = TestSupport::readFile(library->file(saved));
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[28], 1) << "look feature";
    EXPECT_EQ(bytes[29], 0);
  }
}

// Every step of the history is a whole look: a step to a look equal to its
// file is unmarked, a step to one that differs is marked, and the look of
// a file with a flagged user LUT and design data comes back with both, so
// that Ctrl+S there leaves the file byte for byte as it was.
TEST_F(LookSaveWindowTest, EveryHistoryStepIsMarkedAgainstItsFile) {
  const std::string cube = home->file("v.cube");
  AppTest::writeVShapedCube(cube);
  const std::string full = library->file("full.kvl");
  const std::string design = "curves of another tool";
  AppTest::writeFlaggedLutLook(full, cube, design);
  const std::string fullBytes = TestSupport::readFile(full);
  const std::string graded = writeLook("graded.kvl", 1.3);

  window->applyLookFile(full);
  window->applyLookFile(graded);
  editSlope(1.4);
  pressKeys("ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !model().isModified(); }));
  editSlope(1.5);
  ASSERT_TRUE(model().isModified());

  struct Step {
    const char* keys;
    double slope;
    bool userLut;
    bool marked;
  };
  // graded.kvl holds 1.4 now: its look of 1.3 differs from it.
  const Step steps[] = {
      {"ctrl+shift+z", 1.4, false, false}, {"ctrl+shift+z", 1.3, false, true}, {"ctrl+shift+z", 1.0, true, false},
      {"ctrl+y", 1.3, false, true},        {"ctrl+y", 1.4, false, false},      {"ctrl+y", 1.5, false, true},
      {"ctrl+shift+z", 1.4, false, false}, {"ctrl+shift+z", 1.3, false, true}, {"ctrl+shift+z", 1.0, true, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.keys) + " to " + std::to_string(step.slope));
    pressKeys(step.keys);
    ASSERT_TRUE(pumpUntil(
        [&] { return std::fabs(slopeRed() - step.slope) < 1e-6 && model().isUserLutEnabled() == step.userLut; }));
    application->runPasses(1);
    EXPECT_EQ(titleMarked(), step.marked) << window->getTitle();
    EXPECT_EQ(model().isModified(), step.marked);
  }
  EXPECT_EQ(menu().getLookFilePath(), full);
  EXPECT_TRUE(model().hasBadLut());
  CameraImageCore::Kova2LookFile& file = model().getCameraImageCore()->lookFile();
  EXPECT_EQ(file.lookFeature(), 1);
  ASSERT_EQ(file.lutDesignDataSize(), design.size());
  EXPECT_EQ(std::string(static_cast<const char*>(file.lutDesignData()), design.size()), design);

  // The look as the file holds it, saved: the file stays as it was.
  pressKeys("ctrl+s");
  application->runPasses(2);
  EXPECT_EQ(TestSupport::readFile(full), fullBytes);
  EXPECT_FALSE(titleMarked()) << window->getTitle();
}

}  // namespace

}  // namespace LookSaveWindowTests
