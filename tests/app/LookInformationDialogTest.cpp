/*
 * Checks the dialog that shows a look's details and lets the user edit its note. The fixture plays
 * the dialog's owner: it logs the dialog's two signals in one list and stores an accepted note in
 * the model. Most tests set up the model, show the dialog and then read its labels, because a
 * showing is what takes over the model's state. The last two tests use the main window's own
 * dialog, which marks the look as modified, and a screenshot beside the viewer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "ViewerFixture.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/look/LookModel.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "gui/Button.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "gui/MultilineTextField.h"
#include "gui/Resource.h"
#include "gui/Window.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace LookInformationDialogTests {

namespace {

// A look file with a user 3D LUT named "swap.cube", written by the test
// tree's independent look-file tool.
std::string craftUserLutLook(const TestSupport::TemporaryFolder& folder) {
  const std::string path = folder.file("swap.kvl");
  // EXPECT is used since ASSERT cannot return from a function with a result; when the tool fails,
  // the failure is recorded and the path is still returned.
  EXPECT_EQ(
      TestSupport::runProgram({TestSupport::pythonInterpreter(), LUMORA_SOURCE_DIR "/tests/colorcore/data/kvl_tool.py",
                               "craft", path, "mesh=33", "name=swap.cube", "feature=1", "params=3011:1.5"}),
      0);
  return path;
}

class LookInformationDialogTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The base class may have skipped the test, and its skip does not end this function.
    if (IsSkipped()) return;
    window->resize(1400, 800);
    window->getResource()->load(window.get());
    model = std::make_unique<LMR::LookModel>();
    dialog = std::make_unique<LMR::LookInformationDialog>(window.get(), model.get());
    // Hidden from the start, so that the first setVisible(true) in a test is a real showing and
    // reads the model as the test has prepared it.
    dialog->setVisible(false);
    // Both signals write to the same log, which makes their order part of what the tests compare.
    dialog->lookModified.connect([this](bool modified) { log.push_back(modified ? "modified" : "unmodified"); });
    dialog->noteAccepted.connect([this](const std::string& note) {
      log.push_back("note:" + note);
      // Storing the note is the receiver's part, and a later showing depends on it, as the note
      // field is filled from the model again.
      model->setLookInfo(note);
    });
  }

  void TearDown() override {
    // The dialog holds plain pointers to the window and the model, so it must go before either of
    // them.
    dialog.reset();
    model.reset();
    MainWindowFixture::TearDown();
  }

  // Rows count from 1: file name, target colour space, the note, user LUT, look warning and zoom
  // warning. The note in row 3 is read through getNoteField instead.
  std::string value(int row) { return dialog->getValueLabel(row)->getText(); }

  std::unique_ptr<LMR::LookModel> model;
  std::unique_ptr<LMR::LookInformationDialog> dialog;
  std::vector<std::string> log;
};

TEST_F(LookInformationDialogTest, EveryShowingReadsTheLook) {
  TestSupport::TemporaryFolder folder("lumora-look-info");
  model->setTargetColorSpace("P3-DCI");
  model->setLookInfo("day exterior");
  // Cleared first so that row 5 can be compared with exactly the text appended next.
  model->clearLookWarning();
  model->appendLookWarning("LUT values above 1.0 are clipped.");
  dialog->setLookFileName("day.kvl");
  dialog->setVisible(true);
  EXPECT_EQ(value(1), "day.kvl");
  EXPECT_EQ(value(2), "P3-DCI");
  EXPECT_EQ(dialog->getNoteField()->getText(), "day exterior");
  EXPECT_EQ(value(4), LMR::LookInformationDialog::kNoUserLut);
  EXPECT_EQ(value(5), "LUT values above 1.0 are clipped.");
  EXPECT_EQ(value(6), " ");
  // Closed between showings, so that the next setVisible(true) goes from hidden to shown and reads
  // the look again.
  dialog->reject();

  // A loaded LUT shows while it is in force, not once it is switched off.
  model->loadLookFile(craftUserLutLook(folder));
  dialog->setVisible(true);
  EXPECT_EQ(value(4), "swap.cube");
  dialog->reject();
  model->resetVideoLook(false);
  // These two conditions give the last check its meaning: the LUT is still loaded, so the row can
  // only be empty of its name because the LUT is not in force.
  ASSERT_TRUE(model->isUserLutLoaded());
  ASSERT_FALSE(model->isUserLutEnabled());
  dialog->setVisible(true);
  EXPECT_EQ(value(4), LMR::LookInformationDialog::kNoUserLut);
}

TEST_F(LookInformationDialogTest, OkHandsOnTheNoteAndMarksOnlyAChange) {
  model->setLookInfo("first");
  dialog->setVisible(true);
  // OK on an untouched note still hands the note on, but reports no modification.
  dialog->getOkButton()->clicked(*dialog->getOkButton());
  EXPECT_EQ(log, (std::vector<std::string>{"note:first"}));
  EXPECT_FALSE(dialog->isVisible());

  log.clear();
  dialog->setVisible(true);
  dialog->getNoteField()->setText("second take");
  dialog->accept();
  // The note comes before the mark, so a receiver already holds the new text when it hears of the
  // change.
  EXPECT_EQ(log, (std::vector<std::string>{"note:second take", "modified"}));
  EXPECT_EQ(model->getLookInfo(), "second take");

  // Cancel keeps the look; the next showing shows the stored note.
  log.clear();
  dialog->setVisible(true);
  dialog->getNoteField()->setText("discarded");
  dialog->getCancelButton()->clicked(*dialog->getCancelButton());
  // Cancel sends neither signal, so the handler that stores notes never runs.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(model->getLookInfo(), "second take");
  dialog->setVisible(true);
  EXPECT_EQ(dialog->getNoteField()->getText(), "second take");
}

TEST_F(LookInformationDialogTest, ZoomWarningOnlyOffTheSafeScalings) {
  struct Case {
    bool show;
    int percent;
    std::string text;
  };
  const std::vector<Case> cases = {
      {true, 150,
       "The current zoom factor of 150% may lead to image\n artefacts. To avoid those artefacts, please use\n a "
       "scaling of 50% or a multiple of 100%."},
      {true, 33,
       "The current zoom factor of 33% may lead to image\n artefacts. To avoid those artefacts, please use\n a "
       "scaling of 50% or a multiple of 100%."},
      {false, 100, " "},
      {false, 50, " "},
  };
  // The texts are read without showing the dialog, so setZoomWarning has to update the row at
  // once. The blank cases come after the warnings, which means a warning left standing would fail
  // them.
  for (const Case& c : cases) {
    dialog->setZoomWarning(c.show, c.percent);
    EXPECT_EQ(value(6), c.text) << c.percent;
  }
}

TEST_F(LookInformationDialogTest, RowsFollowTheWarningsHeight) {
  dialog->setVisible(true);
  EXPECT_EQ(dialog->getTitleLabel(1)->getY(false), 64);
  // Titles are aligned on their right edge: one that is 90 wide starts at 60, one that is 110 wide
  // at 40, and both end at 150, 10 before the note field.
  EXPECT_EQ(dialog->getTitleLabel(1)->getX(false) + dialog->getTitleLabel(1)->getWidth(), 150);
  EXPECT_EQ(dialog->getTitleLabel(5)->getX(false) + dialog->getTitleLabel(5)->getWidth(), 150);
  EXPECT_EQ(dialog->getNoteField()->getX(false), 160);
  EXPECT_EQ(dialog->getNoteField()->getWidth(), 300);
  EXPECT_EQ(dialog->getNoteField()->getHeight(), 80);
  // The positions under a short warning are kept as the base for the comparison with a two-line
  // warning below.
  const int zoomRow = dialog->getTitleLabel(6)->getY(false);
  const int buttons = dialog->getOkButton()->getY(false);
  const int height = dialog->getHeight();
  Gui::Button& cancel = *dialog->getCancelButton();
  EXPECT_EQ(cancel.getX(false) + cancel.getWidth(), dialog->getWidth() - 16);
  // OK counts as 100 wide with a gap of 5 before Cancel: with Cancel at x 360, OK starts at 255.
  EXPECT_EQ(dialog->getOkButton()->getX(false) + 100, cancel.getX(false) - 5);
  EXPECT_EQ(height, buttons + cancel.getHeight() + 22);
  dialog->reject();

  model->clearLookWarning();
  model->appendLookWarning("First warning.\nSecond warning.");
  dialog->setVisible(true);
  Gui::Label& warning = *dialog->getValueLabel(5);
  // The height one more line adds, measured with the label's own font; taking the difference
  // cancels any fixed part of the text height. If it is 14, the zoom row, the buttons and the
  // dialog's bottom edge must all move down by 14.
  const int extra = warning.getTextHeight("a\nb") - warning.getTextHeight("a");
  EXPECT_GT(extra, 0);
  EXPECT_EQ(dialog->getTitleLabel(6)->getY(false), zoomRow + extra);
  EXPECT_EQ(dialog->getOkButton()->getY(false), buttons + extra);
  EXPECT_EQ(dialog->getHeight(), height + extra);
}

TEST_F(LookInformationDialogTest, ALockedLookTakesNoNoteEdits) {
  dialog->setVisible(true);
  Gui::MultilineTextField& note = *dialog->getNoteField();
  // Press and release go straight to the note, 10 inside its corner, and not through the window.
  // Whether an edit starts is therefore decided by the note itself, not by who holds the grab.
  const auto clickNote = [&] {
    Gui::MouseEvent press(note.getX(true) + 10, note.getY(true) + 10, 0, 0);
    note.mousePressEvent(press);
    Gui::MouseEvent release(note.getX(true) + 10, note.getY(true) + 10, 0, 0);
    note.mouseReleaseEvent(release);
  };
  clickNote();
  ASSERT_TRUE(note.isEditing());
  // Keys reach the note while it is edited.
  EXPECT_EQ(window->getTopGrab(), &note);
  // Locking ends the edit and its keyboard grab.
  dialog->setNoteEditable(false);
  EXPECT_FALSE(note.isEditing());
  // Grabs are stacked: once the note lets go, the dialog's own grab is on top again.
  EXPECT_EQ(window->getTopGrab(), dialog.get());
  clickNote();
  EXPECT_FALSE(note.isEditing());
  dialog->setNoteEditable(true);
  clickNote();
  EXPECT_TRUE(note.isEditing());
  // Closing the dialog ends an edit in progress.
  dialog->reject();
  EXPECT_FALSE(note.isEditing());
  // Closing must release the dialog's grab as well as the note's, or the window would stay blocked
  // for other input.
  EXPECT_FALSE(window->hasGrab());
}

// The main window's dialog stores the note in its look and marks it, until
// the note is back as it was saved.
TEST_F(MainWindowFixture, LookInformationStoresTheNoteInTheWindowsLook) {
  window->initGui();
  LMR::LookInformationDialog& info = *window->getDialogs()->getLookInformationDialog();
  EXPECT_FALSE(info.isVisible());
  // Makes the look's present state the saved one, so that the mark checked below can only come
  // from the accepted note.
  window->getLookModel()->setModified(false);
  window->getDialogs()->showLookInformation();
  EXPECT_TRUE(info.isVisible());
  info.getNoteField()->setText("graded on set");
  info.accept();
  EXPECT_EQ(window->getLookModel()->getLookInfo(), "graded on set");
  EXPECT_TRUE(window->getLookModel()->isModified());
  window->getLookModel()->setModified(false);
  // With "graded on set" as the saved note, "night" sets the mark and typing the saved text again
  // clears it: the mark follows the content, not the number of edits.
  for (const char* note : {"night", "graded on set"}) {
    window->getDialogs()->showLookInformation();
    info.getNoteField()->setText(note);
    info.accept();
    // The std::string makes this a comparison of characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(window->getLookModel()->isModified(), note == std::string("night")) << note;
  }
}

using LookInformationScreenshot = ViewerFixture;

TEST_F(LookInformationScreenshot, ShowsTheLookBesideTheViewer) {
  LMR::LookModel model;
  model.setTargetColorSpace("Rec. 2020");
  model.setLookInfo("Warm evening look for the harbour scenes, lifted blacks.");
  model.clearLookWarning();
  model.appendLookWarning("The look was made for another camera.");
  // Declared after the model it points to, so it is destroyed before it.
  LMR::LookInformationDialog dialog(window.get(), &model);
  dialog.setVisible(false);
  dialog.setLookFileName("harbour_evening.kvl");
  dialog.setZoomWarning(true, 150);
  dialog.setPosition(150, 20, false);
  dialog.setVisible(true);
  const Screenshot shot = shoot("look-information");
  // The scan below reads up to x 639, so a narrower or failed screenshot has to end the test here.
  ASSERT_GT(shot.width, 700);
  // The dialog's title bar is drawn where the dialog lies.
  int bright = 0;
  // The dialog was placed at (150, 20), so this line runs 17 below its top edge, starting 10
  // inside its left one. A single pixel above 150 in the first channel is enough, which leaves
  // room for differences in how text is drawn.
  for (int x = 160; x < 640; ++x)
    if (shot.at(x, 20 + 17, 0) > 150) ++bright;
  EXPECT_GT(bright, 0);
}

}  // namespace

}  // namespace LookInformationDialogTests
