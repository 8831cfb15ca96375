/*
 * Tests the keyboard shortcuts card from its table of entries down to its pixels. The static
 * entries() table is the reference: its rows are compared with the labels the dialog built, and
 * the positions are then checked as one chain, from row to group to OK button to the height of the
 * dialog. Later tests cover showing and closing, which are tied to the window's grab, and a
 * screenshot of the card over the viewer. The first three tests share the fixture's hidden dialog;
 * the other two use the window's own card and a local one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "ViewerFixture.h"
#include "app/dialogs/KeyboardShortcutsDialog.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "gui/Button.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/Resource.h"
#include "gui/Window.h"

namespace KeyboardShortcutsDialogTests {

namespace {

using Dialog = LMR::KeyboardShortcutsDialog;

class KeyboardShortcutsDialogTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for again
    // before the window is used.
    if (IsSkipped()) return;
    window->resize(1400, 900);
    window->getResource()->load(window.get());
    dialog = std::make_unique<Dialog>(window.get());
    // The layout test reads positions while the dialog is hidden, so rows and groups must be in
    // place without a first showing.
    dialog->setVisible(false);
  }

  void TearDown() override {
    // The dialog was built on the window, so it goes before the base TearDown. After a skipped
    // SetUp the pointer is empty and reset does nothing.
    dialog.reset();
    MainWindowFixture::TearDown();
  }

  // Lower edge of a row, counted from the top of its group: the taller of its two labels decides.
  // With a row at 16, an action 20 high and keys 40 high the result is 56, so the next row with
  // keys belongs at 66 and a sub-heading at 76.
  int bottomOf(int row) const {
    int bottom = dialog->getActionLabel(row)->getY(false) + dialog->getActionLabel(row)->getHeight();
    if (Gui::Label* keys = dialog->getKeysLabel(row))
      bottom = std::max(bottom, keys->getY(false) + keys->getHeight());
    return bottom;
  }

  std::unique_ptr<Dialog> dialog;
};

TEST_F(KeyboardShortcutsDialogTest, TheCardSpeaksOfThisKeyboard) {
  const std::vector<Dialog::Entry>& entries = Dialog::entries();
  ASSERT_EQ(entries.size(), 34u);
  int labels = 0;
  for (size_t row = 0; row < entries.size(); ++row) {
    // A sub-heading has null keys, and a std::string must not be built from null.
    const std::string keys = entries[row].keys ? entries[row].keys : "";
    EXPECT_EQ(keys.find("Command"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("Option"), std::string::npos) << keys;
    EXPECT_EQ(dialog->getActionLabel(static_cast<int>(row))->getText(), entries[row].action);
    labels += 1 + (dialog->getKeysLabel(static_cast<int>(row)) ? 1 : 0);
  }
  // 34 action labels and 33 keys labels: exactly one row goes without keys, row 19 below.
  EXPECT_EQ(labels, 67);
  struct Case {
    int row;
    const char* action;
    const char* keys;
  };
  // The texts are compared exactly, so the double space in row 26 and the trailing one in row 33
  // belong to the expected wording.
  const std::vector<Case> cases = {
      {0, "Open folder including all subfolders", "Alt key + left mouse button double click"},
      {1, "Rescan folder", "Alt key + open/close a folder"},
      {11, "Video normalization", "Ctrl key + n"},
      {13, "New Look File", "Ctrl key + shift key + n"},
      {15, "Undo: the newest look and the one before", "Ctrl key + z"},
      {16, "Step backwards in the look history", "Ctrl key + shift key + z"},
      {17, "Step forwards in the look history", "Ctrl key + y"},
      {25, "Show keyboard shortcuts", "h"},
      {26, "Open look/LUT  file", "Ctrl key + o"},
      {31, "Export custom 3D LUT", "Ctrl key + shift key + l"},
      {33, "Take Snapshot ", "p"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialog->getActionLabel(c.row)->getText(), c.action);
    EXPECT_EQ(dialog->getKeysLabel(c.row)->getText(), c.keys);
  }
  EXPECT_EQ(dialog->getKeysLabel(19), nullptr);
  EXPECT_EQ(dialog->getGroup(1)->getTitle(), "Viewing & Look Creation");
}

TEST_F(KeyboardShortcutsDialogTest, RowsAroundTheCentreLineKeepTheirGaps) {
  const std::vector<Dialog::Entry>& entries = Dialog::entries();
  EXPECT_EQ(dialog->getWidth(), 700);
  for (size_t row = 0; row < entries.size(); ++row) {
    const int r = static_cast<int>(row);
    Gui::Label& action = *dialog->getActionLabel(r);
    EXPECT_EQ(action.getX(false) + action.getWidth(), 340) << r;
    if (Gui::Label* keys = dialog->getKeysLabel(r)) {
      EXPECT_EQ(keys->getX(false), 360) << r;
      EXPECT_EQ(keys->getY(false), action.getY(false)) << r;
    }
    // Row 0 is tested first because row - 1 would wrap around there.
    const bool firstOfGroup = row == 0 || entries[row - 1].group != entries[row].group;
    if (firstOfGroup) {
      EXPECT_EQ(action.getY(false), 16) << r;
    } else {
      // Multi-line keys push the next row down; the sub-heading stands 20 off.
      EXPECT_EQ(action.getY(false), bottomOf(r - 1) + (entries[row].keys ? 10 : 20)) << r;
    }
  }
  // Rows 8 and 11 take more than one line.
  EXPECT_GT(dialog->getKeysLabel(7)->getHeight(), dialog->getActionLabel(7)->getHeight());
  Gui::Group& browsers = *dialog->getGroup(0);
  Gui::Group& viewing = *dialog->getGroup(1);
  Gui::Group& files = *dialog->getGroup(2);
  EXPECT_EQ(browsers.getX(false), 16);
  EXPECT_EQ(browsers.getWidth(), 700 - 32);
  EXPECT_EQ(browsers.getY(false), 64);
  EXPECT_EQ(browsers.getHeight(), bottomOf(2) + 20);
  // Each group starts 22 below the one before. If the first is 120 high, the second starts at 64 +
  // 120 + 22 = 206.
  EXPECT_EQ(viewing.getY(false), 64 + browsers.getHeight() + 22);
  EXPECT_EQ(viewing.getHeight(), bottomOf(25) + 10);
  EXPECT_EQ(files.getY(false), viewing.getY(false) + viewing.getHeight() + 22);
  EXPECT_EQ(files.getHeight(), bottomOf(33) + 20);
  Gui::Button& ok = *dialog->getOkButton();
  // The button ends at 684, flush with the right edge of the groups (16 + 668).
  EXPECT_EQ(ok.getX(false) + ok.getWidth(), 700 - 16);
  EXPECT_EQ(ok.getY(false), files.getY(false) + files.getHeight() + 22);
  EXPECT_EQ(dialog->getHeight(), ok.getY(false) + ok.getHeight() + 22);
}

TEST_F(KeyboardShortcutsDialogTest, ShowingWaitsForOtherGrabs) {
  Gui::Object other(window.get(), -1);
  window->pushGrab(&other, Gui::kGrabAll);
  dialog->setVisible(true);
  EXPECT_FALSE(dialog->isVisible());
  window->removeGrab(&other);
  // The test asks again once the grab is gone; the refused call above is not relied on to show the
  // dialog later.
  dialog->setVisible(true);
  EXPECT_TRUE(dialog->isVisible());
  dialog->getOkButton()->clicked(*dialog->getOkButton());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(window->hasGrab());
}

TEST_F(MainWindowFixture, TheShortcutsEntryShowsTheCardCentred) {
  window->initGui();
  Dialog& card = *window->getDialogs()->getKeyboardShortcutsDialog();
  EXPECT_FALSE(card.isVisible());
  window->getDialogs()->showKeyboardShortcuts();
  EXPECT_TRUE(card.isVisible());
  EXPECT_EQ(card.getY(false), (window->getClientHeight() - card.getHeight()) / 2);
  card.reject();
  EXPECT_FALSE(window->hasGrab());
}

using KeyboardShortcutsScreenshot = ViewerFixture;

TEST_F(KeyboardShortcutsScreenshot, TheCardOverTheViewer) {
  Dialog card(window.get());
  card.setVisible(false);
  card.setPosition(120, 10, false);
  card.setVisible(true);
  const Screenshot shot = shoot("keyboard-shortcuts");
  // The card spans x 120 to 820, so a narrower picture would cut it off and the scans below would
  // prove little.
  ASSERT_GT(shot.width, 820);
  // Text is drawn on both sides of the centre line of the first row.
  const int rowY = 10 + card.getGroup(0)->getY(false) + 16 + card.getActionLabel(0)->getHeight() / 2;
  int left = 0;
  int right = 0;
  // Label positions count from the group, hence 120 for the card plus 16 for the group. The left
  // scan covers x 286 to 475 and the right one 496 to 695, leaving out the 20 pixel gap between
  // the columns.
  for (int x = 120 + 16 + 150; x < 120 + 16 + 340; ++x) left += shot.at(x, rowY, 0) > 120 ? 1 : 0;
  for (int x = 120 + 16 + 360; x < 120 + 16 + 560; ++x) right += shot.at(x, rowY, 0) > 150 ? 1 : 0;
  EXPECT_GT(left, 5);
  EXPECT_GT(right, 5);
}

}  // namespace

}  // namespace KeyboardShortcutsDialogTests
