/*
 * Drives the menu with pointer and key events that xdotool sends through the X server, so they
 * reach the widgets as a user's input would. Such events arrive some time after the command, so
 * after sending input a test pumps until the expected state shows. What was chosen is read from
 * the fixture's log of entry texts, which grows through a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "gui/MenuItemLinux.h"
#include "gui/MenuLinux.h"
#include "support/TemporaryFolder.h"
#include "support/gui/ImportedScreen.h"

namespace {

class MenuInputTest : public GuiTest::MenuTest {
 protected:
  void SetUp() override {
    GuiTest::MenuTest::SetUp();
    // A skip in the base SetUp only returns from that function, so the flag has to be checked
    // before going on.
    if (IsSkipped()) return;
    xWindowId();
  }
  void pointAt(const Gui::Object* object, int dx = 0) {
    xdotool({"mousemove", "--sync", std::to_string(object->getX(true) + object->getWidth() / 2 + dx),
             std::to_string(object->getY(true) + object->getHeight() / 2)});
  }
  // Compares the whole log, so an entry fired twice or out of turn fails too. Nothing clears the
  // log, so later calls list the earlier choices again.
  bool chosen(const std::vector<std::string>& expected) {
    return pumpUntil([&] { return mChosen == expected; });
  }
};

TEST_F(MenuInputTest, OpensByClickCascadesByHoverAndChoosesByClick) {
  Gui::MenuLinux* file = submenu(topEntry(0));
  Gui::MenuLinux* cascade = submenu(fileEntry(3));
  pointAt(topEntry(0));
  xdotool({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return file->isVisible(); }));
  pointAt(fileEntry(3));
  ASSERT_TRUE(pumpUntil([&] { return cascade->isVisible(); }));
  pointAt(entry(cascade, 1));
  ASSERT_TRUE(pumpUntil([&] { return entry(cascade, 1)->isHighlighted(); }));

  // What the X server shows: the highlighted entry of the cascade on the
  // drop-down's grey.
  TestSupport::TemporaryFolder folder("lumora-menu-shot");
  mWindow->drawFrame();
  mWindow->drawFrame();
  const GuiTest::Screen screen =
      GuiTest::importWindow(xWindowId(), mWindow->getWidth(), mWindow->getHeight(), folder.file("menu.png"));
  ASSERT_EQ(screen.rgb.size(), static_cast<size_t>(screen.width) * screen.height * 3);
  // Three pixels in from an entry's corner is left of its label, so these samples read plain
  // background: 8 highlighted, 38 for the drop-down, 40 for the bar.
  EXPECT_EQ(screen.at(entry(cascade, 1)->getX(true) + 3, entry(cascade, 1)->getY(true) + 3, 1), 8);
  EXPECT_EQ(screen.at(fileEntry(0)->getX(true) + 3, fileEntry(0)->getY(true) + 3, 1), 38);
  EXPECT_EQ(screen.at(380, 10, 1), 40);

  xdotool({"click", "1"});
  ASSERT_TRUE(chosen({"3dl"}));
  EXPECT_TRUE(pumpUntil([&] { return !file->isVisible() && !cascade->isVisible(); }));
}

TEST_F(MenuInputTest, CtrlShiftNAndCtrlZFireTheirEntriesFromTheKeyboard) {
  xdotool({"key", "ctrl+shift+n"});
  ASSERT_TRUE(chosen({"new"}));
  xdotool({"key", "ctrl+z"});
  ASSERT_TRUE(chosen({"new", "undo"}));
  // Ctrl+N lacks the Shift of "new" and must fire nothing; "quit" following "redo" directly in the
  // log shows that it did not.
  xdotool({"key", "ctrl+shift+z", "ctrl+n", "ctrl+q"});
  ASSERT_TRUE(chosen({"new", "undo", "redo", "quit"}));
}

// Real keys through the X server: Escape closes the open drop-down, the
// arrows and Return choose in the cascade.
TEST_F(MenuInputTest, EscapeClosesAndArrowsWithReturnChooseFromTheKeyboard) {
  Gui::MenuLinux* file = submenu(topEntry(0));
  Gui::MenuLinux* cascade = submenu(fileEntry(3));
  pointAt(topEntry(0));
  xdotool({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return file->isVisible(); }));
  xdotool({"key", "Escape"});
  ASSERT_TRUE(pumpUntil([&] { return !file->isVisible(); }));

  // A few pixels aside, so that the second click is no double click.
  pointAt(topEntry(0), 6);
  xdotool({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return file->isVisible(); }));
  // Two Downs highlight entries 0 and 1, the third passes the separator at 2 and lands on "Export"
  // at 3. Right opens the cascade on its entry 0, and the last Down moves to entry 1, "3dl".
  xdotool({"key", "--delay", "40", "Down", "Down", "Down", "Right", "Down"});
  ASSERT_TRUE(pumpUntil([&] { return entry(cascade, 1)->isHighlighted(); }));
  xdotool({"key", "Return"});
  ASSERT_TRUE(chosen({"3dl"}));
  EXPECT_FALSE(file->isVisible());
  EXPECT_FALSE(cascade->isVisible());
}

}  // namespace
