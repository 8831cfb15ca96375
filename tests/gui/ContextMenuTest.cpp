/*
 * Drives context menus with mouse and key events sent straight to a window and reads back
 * geometry, hover, choices and pixels. An Opener child answers a right press with a new
 * WatchedMenu, whose entries append their text to mChosen. A menu deletes itself on closing, so
 * afterwards its pointer dangles and the tests look only at the mDeleted flag, set by its
 * destructor, and at the window's grab. The last test sends the same press, drag and release
 * through xdotool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ContextMenu.h"
#include "gui/ContextMenuItem.h"
#include "gui/Font.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "support/gui/WidgetFixture.h"

namespace {

// A context menu that tells when it is gone.
class WatchedMenu : public Gui::ContextMenu {
 public:
  // The constructor clears the flag, so one bool serves any number of menus in turn. The bool must
  // outlive the menu, as the destructor writes through the pointer.
  WatchedMenu(Gui::Object* parent, bool* deleted) : Gui::ContextMenu(parent), mDeleted(deleted) { *deleted = false; }
  ~WatchedMenu() override { *mDeleted = true; }

 private:
  bool* mDeleted;
};

// Opens a context menu at every right press, as the application's widgets
// do, and forgets it.
class Opener : public Gui::Object {
 public:
  Opener(Gui::Object* parent, std::vector<std::string>* chosen, bool* deleted)
      : Gui::Object(parent, -1), mChosen(chosen), mDeleted(deleted) {}

  void mousePressEvent(Gui::MouseEvent& event) override {
    if (event.getButton() != Gui::kButtonRight || !event.isInside(this)) return;
    // Nothing here owns the menu. Once it has closed, this pointer dangles, and no code may follow
    // it.
    menu = new WatchedMenu(mWindow, mDeleted);
    for (const char* text : {"Timecode (relative)", "Framecount", "Timecount (absolute)"}) {
      // The lambda copies the pointer to a string literal, which stays valid after the loop. It
      // also holds this, so the opener must outlive the menu.
      menu->addItem(text, "", 0)->activated.connect([this, text] { mChosen->push_back(text); });
    }
    // The separator counts as an item: it gets index 3, and Copy below it gets index 4.
    menu->addSeparator();
    menu->addItem("Copy", "c", Gui::kModifierCtrl)->activated.connect([this] { mChosen->push_back("Copy"); });
    menu->popup(event.getX(), event.getY());
    event.accept();
  }

  Gui::ContextMenu* menu = nullptr;

 private:
  std::vector<std::string>* mChosen;
  bool* mDeleted;
};

class ContextMenuTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    // A skip in the base class returns only from that function. Without this check the lines below
    // would go on to use a window that may not have been made.
    if (IsSkipped()) return;
    mBackdrop = std::make_unique<GuiTest::Backdrop>(mWindow.get());
    mBackdrop->resize(400, 300);
    mOpener = std::make_unique<Opener>(mWindow.get(), &mChosen, &mDeleted);
    mOpener->resize(400, 300);
  }
  void TearDown() override {
    // Deletes a menu that a test left open, either by design or after a failed assertion. This
    // comes before the opener goes, because the menu's handlers point to it. When mDeleted is true
    // the pointer dangles and must be left alone.
    if (!mDeleted && mOpener && mOpener->menu) delete mOpener->menu;
    mOpener.reset();
    mBackdrop.reset();
    GuiTest::WidgetTest::TearDown();
  }

  template <typename Handler>
  void mouse(Handler handler, int x, int y, int button) {
    Gui::MouseEvent event(x, y, button, 0);
    (mWindow.get()->*handler)(event);
  }
  // A right press that opens the menu at (x, y); successive presses must lie
  // apart, or the window makes a double click of them.
  Gui::ContextMenu* open(int x, int y) {
    // Drops the pointer to an earlier menu, so that a press which opens nothing returns null and
    // not a dangling address.
    mOpener->menu = nullptr;
    mouse(&Gui::Window::mousePressEvent, x, y, Gui::kButtonRight);
    return mOpener->menu;
  }
  void release(int x, int y) { mouse(&Gui::Window::mouseReleaseEvent, x, y, Gui::kButtonRight); }
  void move(int x, int y) { mouse(&Gui::Window::mouseMoveEvent, x, y, Gui::kButtonRight); }
  void key(char code, Gui::Modifiers modifiers, bool special) {
    Gui::KeyRecord record;
    record.code = static_cast<std::uint8_t>(code);
    record.special = special ? 1 : 0;
    Gui::KeyEvent event(0, 0, record, modifiers);
    mWindow->keyPressEvent(event);
  }
  // Valid only while the menu lives. An index past the end throws from at() and fails the test.
  Gui::ContextMenuItem* item(size_t index) { return mOpener->menu->getItems().at(index).get(); }
  // Both halves matter: a window that kept its grab on a deleted menu would send later events to
  // freed memory.
  bool isGone() { return mDeleted && !mWindow->hasGrab(); }

  std::unique_ptr<GuiTest::Backdrop> mBackdrop;
  std::unique_ptr<Opener> mOpener;
  std::vector<std::string> mChosen;
  bool mDeleted = false;
};

TEST_F(ContextMenuTest, EntriesTakeTheWidestWidthAndShowTheirShortcut) {
  Gui::ContextMenu* menu = open(10, 10);
  const Gui::Font* font = mWindow->getDefaultFont();
  const int height = font->getSize() + 12;
  const int copyWidth = font->getTextWidth("Copy") + 32 + font->getTextWidth("ctrl + c");
  // An entry without a shortcut needs its text plus 30, one with a shortcut both texts plus 32.
  // The widest need sets the width of the whole menu.
  const int width = std::max(font->getTextWidth("Timecount (absolute)") + 30, copyWidth);
  EXPECT_EQ(menu->getWidth(), width);
  // Four text entries and one separator of 5. With a font size of 14 an entry is 26 high, and the
  // menu 4 * 26 + 5 = 109.
  EXPECT_EQ(menu->getHeight(), 4 * height + 5);
  EXPECT_EQ(item(3)->getHeight(), 5);
  EXPECT_EQ(item(4)->getY(false), 3 * height + 5);
  EXPECT_EQ(item(0)->getLabel()->getX(false), 8);
  EXPECT_EQ(item(0)->getLabel()->getY(false), 6);
  const Gui::Label* shortcut = item(4)->getShortcutLabel();
  ASSERT_NE(shortcut, nullptr);
  EXPECT_EQ(shortcut->getText(), "ctrl + c");
  // The shortcut is set against the right edge with a gap of 6: in a menu 200 wide, a label 50
  // wide starts at 144.
  EXPECT_EQ(shortcut->getX(false), width - shortcut->getWidth() - 6);
  EXPECT_EQ(shortcut->getY(false), 6);
  EXPECT_EQ(item(0)->getShortcutLabel(), nullptr);
}

TEST_F(ContextMenuTest, PopupKeepsTheMenuInsideTheWindow) {
  struct Case {
    int x;
    int y;
    int expectedX;  // -1: the window's width less the menu's
    int expectedY;  // -1: the window's height less the menu's
  };
  // The window is 400 x 300. A menu opened at (395, 295) would run over the right and bottom edges
  // and is pushed back until it touches them, while a negative coordinate becomes 0.
  const std::vector<Case> cases = {{20, 30, 20, 30}, {395, 295, -1, -1}, {-5, 10, 0, 10}, {10, -7, 10, 0}};
  for (const Case& c : cases) {
    // Each new menu sets mDeleted back to false, so isGone() at the end of a pass speaks of that
    // pass's menu.
    auto* menu = new WatchedMenu(mWindow.get(), &mDeleted);
    menu->addItem("Framecount (relative)", "", 0);
    menu->addItem("Framecount", "", 0);
    menu->popup(c.x, c.y);
    EXPECT_EQ(menu->getX(true), c.expectedX == -1 ? 400 - menu->getWidth() : c.expectedX) << c.x;
    EXPECT_EQ(menu->getY(true), c.expectedY == -1 ? 300 - menu->getHeight() : c.expectedY) << c.y;
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    EXPECT_TRUE(isGone());
  }
  // Wider than the window: at the left edge. A second popup while open
  // changes nothing.
  auto* wide = new WatchedMenu(mWindow.get(), &mDeleted);
  wide->addItem(std::string(120, 'W'), "", 0);
  // Without this the case would prove nothing. For a menu 1000 wide, fitting the right edge would
  // give 400 - 1000 = -600, and the left edge has to win.
  ASSERT_GT(wide->getWidth(), 400);
  wide->popup(50, 40);
  EXPECT_EQ(wide->getX(true), 0);
  wide->popup(80, 80);
  // The vertical position tells whether the second popup was ignored; the horizontal one would be
  // 0 either way.
  EXPECT_EQ(wide->getY(true), 40);
  wide->close();
  EXPECT_TRUE(isGone());

  // Deleted by someone else while open: its grab goes with it.
  auto* other = new WatchedMenu(mWindow.get(), &mDeleted);
  other->addItem("Framecount", "", 0);
  other->popup(10, 10);
  ASSERT_TRUE(mWindow->hasGrab());
  delete other;
  EXPECT_TRUE(isGone());
}

TEST_F(ContextMenuTest, AnyReleaseClosesAndDeletesTheMenuChoosingOnlyOnAnEntry) {
  // Press and release on the spot: the release lies on the menu's corner,
  // in the first entry.
  open(60, 50);
  // The open menu holds the grab, which is how it gets a release that lies outside it.
  EXPECT_EQ(mWindow->getTopGrab(), mOpener->menu);
  release(60, 50);
  EXPECT_EQ(mChosen, std::vector<std::string>{"Timecode (relative)"});
  EXPECT_TRUE(isGone());

  // Released outside every entry: closed and deleted, nothing chosen.
  open(80, 50);
  // This point is left of and above the menu's corner at (80, 50).
  release(20, 20);
  EXPECT_EQ(mChosen.size(), 1u);
  EXPECT_TRUE(isGone());

  // Press, drag, release: the entry under the release; the separator
  // chooses nothing but closes the menu as well.
  Gui::ContextMenu* menu = open(60, 70);
  ASSERT_NE(menu, nullptr);
  // Taken from the entry's position in the window, as mouse events use window coordinates. Adding
  // 4 lands inside the entry.
  const int secondY = menu->getItems()[1]->getY(true) + 4;
  move(70, secondY);
  EXPECT_TRUE(item(1)->isHovered());
  EXPECT_FALSE(item(0)->isHovered());
  release(70, secondY);
  EXPECT_EQ(mChosen.back(), "Framecount");
  EXPECT_TRUE(isGone());
  menu = open(80, 70);
  ASSERT_NE(menu, nullptr);
  const int separatorY = menu->getItems()[3]->getY(true) + 2;
  move(90, separatorY);
  EXPECT_FALSE(item(3)->isHovered());
  release(90, separatorY);
  // Still the two choices made by the first and third menus.
  EXPECT_EQ(mChosen.size(), 2u);
  EXPECT_TRUE(isGone());

  // A disabled entry: no hover, no signal, the menu still closes.
  menu = open(60, 90);
  ASSERT_NE(menu, nullptr);
  // The entry is disabled while the menu is already open, so colour, hover and choice must all
  // follow at once.
  item(2)->setEnabled(false);
  EXPECT_EQ(item(2)->getLabel()->getTextColor(), Gui::MenuItem::kDisabledTextColor);
  const int thirdY = menu->getItems()[2]->getY(true) + 4;
  move(70, thirdY);
  EXPECT_FALSE(item(2)->isHovered());
  release(70, thirdY);
  EXPECT_EQ(mChosen.size(), 2u);
  EXPECT_TRUE(isGone());
}

TEST_F(ContextMenuTest, EscapeClosesOtherKeysAndShortcutsDoNot) {
  open(60, 50);
  // This is the shortcut shown beside Copy. The menu only displays it: pressing it neither chooses
  // the entry nor closes the menu.
  key('c', Gui::kModifierCtrl, false);
  key('x', 0, false);
  EXPECT_FALSE(mDeleted);
  EXPECT_TRUE(mOpener->menu->isOpen());
  EXPECT_TRUE(mChosen.empty());
  key(Gui::Key::Escape, 0, true);
  EXPECT_TRUE(isGone());
  EXPECT_TRUE(mChosen.empty());
}

TEST_F(ContextMenuTest, HoveredEntriesDrawDarkerUnderTheFrame) {
  Gui::ContextMenu* menu = open(60, 50);
  move(70, menu->getItems()[1]->getY(true) + 4);
  const GuiTest::Screen screen = render();
  // The sample lies 3 pixels into the entry both ways, while its label starts at 8 across and 6
  // down, so it reads the background and not a letter.
  EXPECT_EQ(screen.at(63, item(1)->getY(true) + 3, 0), 2);
  EXPECT_EQ(screen.at(63, item(0)->getY(true) + 3, 0), 32);
  EXPECT_EQ(screen.at(70, item(3)->getY(true) + 3, 0), 80);
  // The frame's edge, just outside the entries.
  EXPECT_NE(screen.at(59, item(1)->getY(true) + 3, 0), GuiTest::kBackdropGrey);
  // The entries cover the columns from 60 to 60 + width - 1, so this is the first column to their
  // right.
  EXPECT_NE(screen.at(60 + menu->getWidth(), item(1)->getY(true) + 3, 0), GuiTest::kBackdropGrey);
}

TEST_F(ContextMenuTest, ASecondSubmenuOfAnEntryDeletesTheFirst) {
  Gui::ContextMenu* menu = open(60, 50);
  Gui::Menu* first = item(1)->createSubmenu();
  // The connection outlives the entry and reports false once the entry's signal is destroyed. It
  // shows that the first submenu was deleted without touching freed memory.
  const boost::signals2::connection connection = first->addItem("Drop frame", "", 0)->activated.connect([] {});
  EXPECT_EQ(static_cast<Gui::ContextMenu*>(first)->getX(false), -2);
  EXPECT_EQ(static_cast<Gui::ContextMenu*>(first)->getY(false), item(1)->getHeight());
  // From here on first dangles and may not be used.
  Gui::Menu* second = item(1)->createSubmenu();
  EXPECT_FALSE(connection.connected());
  EXPECT_EQ(item(1)->getSubmenu(), second);
  EXPECT_EQ(second->getTitle(), "Framecount");
  // A separator cannot have a submenu and answers with null.
  EXPECT_EQ(item(3)->createSubmenu(), nullptr);

  // An entry of the submenu opens its own submenu to the right.
  Gui::MenuItem* nested = second->addItem("Rate", "", 0);
  auto* nestedEntry = static_cast<Gui::ContextMenuItem*>(nested);
  auto* third = static_cast<Gui::ContextMenu*>(nested->createSubmenu());
  // In contrast to the submenu of a top entry, which sits at x -2 and one entry height down, this
  // one starts level with its entry, just past its right edge.
  EXPECT_EQ(third->getX(false), nestedEntry->getWidth());
  EXPECT_EQ(third->getY(false), 0);
  menu->close();
  EXPECT_TRUE(isGone());
}

// Nothing else would ever delete a menu left open when its window goes.
TEST_F(ContextMenuTest, AnOpenMenuGoesWithItsWindow) {
  Gui::ContextMenu* menu = open(60, 50);
  ASSERT_NE(menu, nullptr);
  item(1)->createSubmenu();
  mWindow.reset();
  // isGone() cannot be used here, as it asks the window, which no longer exists. The flag also
  // keeps TearDown from deleting the menu again.
  EXPECT_TRUE(mDeleted);
}

// The empty subclass gives the xdotool test a suite name of its own, by which a gtest filter can
// pick it or leave it out.
class ContextMenuInputTest : public ContextMenuTest {};

TEST_F(ContextMenuInputTest, ARightPressOpensTheMenuAndTheDragsReleaseChooses) {
  xWindowId();
  xdotool({"mousemove", "--sync", "60", "50"});
  xdotool({"mousedown", "3"});
  // The press arrives only while the loop pumps, so the menu pointer may still be null at the
  // first checks.
  ASSERT_TRUE(pumpUntil([this] { return mOpener->menu && mOpener->menu->isOpen(); }));
  EXPECT_EQ(mOpener->menu->getX(true), 60);
  EXPECT_EQ(mOpener->menu->getY(true), 50);
  const int thirdY = item(2)->getY(true) + 4;
  xdotool({"mousemove", "--sync", "80", std::to_string(thirdY)});
  // Waiting for the hover makes sure that the move has been handled before the button goes up.
  ASSERT_TRUE(pumpUntil([&] { return item(2)->isHovered(); }));
  xdotool({"mouseup", "3"});
  ASSERT_TRUE(pumpUntil([this] { return isGone(); }));
  EXPECT_EQ(mChosen, std::vector<std::string>{"Timecount (absolute)"});
}

}  // namespace
