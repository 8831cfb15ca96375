#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GL/glew.h>

#include "MenuFixture.h"
#include "gui/Font.h"
#include "gui/KeyCodes.h"
#include "gui/Label.h"
#include "gui/MenuBar.h"
#include "gui/MenuItemLinux.h"
#include "gui/MenuLinux.h"

namespace {

using GuiTest::MenuTest;

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Paints its whole rectangle magenta, on a layer that lies above ordinary
// layered siblings, as the viewer's overlays do.
class MagentaOverlay : public Gui::Object {
 public:
  MagentaOverlay(Gui::Object* parent, int layer) : Gui::Object(parent, layer) {}
  void drawEvent() override {
    glColor3ub(255, 0, 255);
    glRecti(0, 0, mWidth, mHeight);
  }
};

TEST(MenuShortcutText, JoinsModifiersInAFixedOrder) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "n"},
      {Gui::kModifierShift, "shift + n"},
      {Gui::kModifierCtrl, "ctrl + n"},
      {Gui::kModifierCtrl | Gui::kModifierShift, "ctrl + shift + n"},
      {Gui::kModifierAlt, "alt + n"},
      {Gui::kModifierShift | Gui::kModifierAlt, "shift + alt + n"},
      {Gui::kModifierCtrl | Gui::kModifierShift | Gui::kModifierAlt, "ctrl + shift + alt + n"},
  };
  for (const auto& [modifiers, text] : cases) {
    EXPECT_EQ(Gui::MenuItem::shortcutText("n", modifiers), text) << modifiers;
  }
}

TEST_F(MenuTest, TheRowAndTheDropDownsLayTheirEntriesOut) {
  const Gui::Font* font = mWindow->getDefaultFont();
  const int lineHeight = font->getSize();
  const int fileWidth = font->getTextWidth("File") + 10;
  const int editWidth = font->getTextWidth("Edit ") + 10;
  EXPECT_EQ(topEntry(0)->getWidth(), fileWidth);
  EXPECT_EQ(topEntry(0)->getHeight(), lineHeight + 12);
  EXPECT_EQ(topEntry(0)->getX(false), 10);
  EXPECT_EQ(topEntry(1)->getX(false), 10 + fileWidth + 10);
  EXPECT_EQ(mMenu->getWidth(), 10 + fileWidth + 10 + editWidth + 10);
  EXPECT_EQ(mMenu->getHeight(), 20);
  EXPECT_EQ(topEntry(0)->getLabel()->getX(false), 5);
  EXPECT_EQ(topEntry(0)->getLabel()->getY(false), 2);
  EXPECT_EQ(topEntry(0)->getShortcutLabel(), nullptr);

  // The widest entry, text plus its shortcut, sets the drop-down's width.
  Gui::MenuLinux* file = submenu(topEntry(0));
  const int shortcutWidth = font->getTextWidth("ctrl + shift + n");
  const int width = font->getTextWidth("New Look File...") + 30 + shortcutWidth;
  EXPECT_EQ(file->getWidth(), width);
  EXPECT_EQ(file->getHeight(), 4 * (lineHeight + 12) + 5);
  int y = 0;
  for (const auto& item : file->getItems()) {
    EXPECT_EQ(item->getWidth(), width);
    EXPECT_EQ(item->getY(false), y);
    y += item->getHeight();
  }
  EXPECT_EQ(fileEntry(2)->getHeight(), 5);
  EXPECT_EQ(fileEntry(0)->getLabel()->getX(false), 8);
  EXPECT_EQ(fileEntry(0)->getLabel()->getY(false), 6);
  const Gui::Label* shortcut = fileEntry(0)->getShortcutLabel();
  ASSERT_NE(shortcut, nullptr);
  EXPECT_EQ(shortcut->getText(), "ctrl + shift + n");
  EXPECT_EQ(shortcut->getX(false), width - shortcut->getWidth() - 5);
  EXPECT_EQ(shortcut->getY(false), (lineHeight + 12 - shortcut->getHeight()) / 2);
  EXPECT_EQ(fileEntry(3)->getShortcutLabel(), nullptr);

  // Drop-downs open below their top entry, cascades right of their entry.
  EXPECT_EQ(file->getX(false), -2);
  EXPECT_EQ(file->getY(false), lineHeight + 12 - 4);
  EXPECT_EQ(submenu(fileEntry(3))->getX(false), width);
  EXPECT_EQ(submenu(fileEntry(3))->getY(false), 0);
  EXPECT_FALSE(file->isVisible());
  EXPECT_EQ(file->getTitle(), "File");
  EXPECT_EQ(file->getOwnerWindow(), mWindow.get());
}

TEST_F(MenuTest, ClicksOpenChooseAndCloseWithoutReachingTheWidgetsBelow) {
  Gui::MenuLinux* file = submenu(topEntry(0));
  click(topEntry(0));
  EXPECT_TRUE(file->isVisible());
  click(topEntry(0));
  EXPECT_FALSE(file->isVisible());

  click(topEntry(0));
  click(fileEntry(1));
  EXPECT_EQ(mChosen, std::vector<std::string>{"open"});
  EXPECT_FALSE(file->isVisible());
  EXPECT_FALSE(topEntry(0)->isSubmenuOpen());
  EXPECT_TRUE(mLog->of("press").empty()) << mLog->of("press").front();

  // A click on the separator chooses nothing and keeps the drop-down open;
  // a click outside closes it and reaches what lies there.
  click(topEntry(0));
  click(fileEntry(2));
  EXPECT_TRUE(file->isVisible());
  clickAt(300, 250);
  EXPECT_FALSE(file->isVisible());
  EXPECT_EQ(mChosen.size(), 1u);
  EXPECT_EQ(mLog->of("press").size(), 1u);

  // One drop-down at a time: opening "Edit " leaves "File" closed.
  click(topEntry(1));
  EXPECT_TRUE(submenu(topEntry(1))->isVisible());
  EXPECT_FALSE(file->isVisible());
  click(entry(submenu(topEntry(1)), 1));
  EXPECT_EQ(mChosen.back(), "redo");
}

TEST_F(MenuTest, ACascadeOpensOnHoverAndStaysWhileThePointerMovesIntoIt) {
  Gui::MenuLinux* file = submenu(topEntry(0));
  Gui::MenuItemLinux* exportEntry = fileEntry(3);
  Gui::MenuLinux* cascade = submenu(exportEntry);
  click(topEntry(0));
  moveTo(exportEntry);
  EXPECT_TRUE(exportEntry->isHighlighted());
  EXPECT_EQ(exportEntry->getLabel()->getTextColor(), Gui::MenuItemLinux::kHighlightTextColor);
  EXPECT_TRUE(cascade->isVisible());
  moveTo(entry(cascade, 1));
  EXPECT_TRUE(cascade->isVisible());
  EXPECT_FALSE(exportEntry->isHighlighted());
  EXPECT_EQ(exportEntry->getLabel()->getTextColor(), kWhite);
  EXPECT_TRUE(entry(cascade, 1)->isHighlighted());

  // Choosing in the cascade closes it and the drop-down that holds it.
  click(entry(cascade, 1));
  EXPECT_EQ(mChosen, std::vector<std::string>{"3dl"});
  EXPECT_FALSE(cascade->isVisible());
  EXPECT_FALSE(file->isVisible());

  // Back onto another entry of the drop-down, or out of both: it closes.
  click(topEntry(0));
  moveTo(exportEntry);
  moveTo(fileEntry(1));
  EXPECT_FALSE(cascade->isVisible());
  EXPECT_TRUE(fileEntry(1)->isHighlighted());
  moveTo(exportEntry);
  EXPECT_TRUE(cascade->isVisible());
  moveAt(300, 250);
  EXPECT_FALSE(cascade->isVisible());
  EXPECT_TRUE(file->isVisible());
  // Top-level entries never highlight.
  moveTo(topEntry(1));
  EXPECT_FALSE(topEntry(1)->isHighlighted());
}

TEST_F(MenuTest, ShortcutsMatchLettersInEitherCaseAndModifiersExactly) {
  struct Case {
    char code;
    Gui::Modifiers modifiers;
    bool special;
    std::string chosen;
  };
  const Gui::Modifiers ctrl = Gui::kModifierCtrl;
  const Gui::Modifiers ctrlShift = Gui::kModifierCtrl | Gui::kModifierShift;
  const std::vector<Case> cases = {
      {'N', ctrlShift, false, "new"},  // what the key mapper gives for Ctrl+Shift+N
      {'n', ctrlShift, false, "new"},
      {'n', ctrl, false, ""},
      {'n', ctrlShift | Gui::kModifierAlt, false, ""},
      {'z', ctrl, false, "undo"},
      {'Z', ctrlShift, false, "redo"},
      {'z', 0, false, ""},
      {'q', ctrl, false, "quit"},
      {'o', ctrl, false, "open"},
      {'n', ctrlShift, true, ""},
      {'x', ctrl, false, ""},
  };
  for (const Case& c : cases) {
    mChosen.clear();
    const bool accepted = key(c.code, c.modifiers, c.special);
    EXPECT_EQ(mChosen, c.chosen.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.chosen})
        << c.code << " m" << int(c.modifiers);
    EXPECT_EQ(accepted, !c.chosen.empty()) << c.code << " m" << int(c.modifiers);
  }
  // The drop-downs stay closed.
  EXPECT_FALSE(submenu(topEntry(0))->isVisible());
  EXPECT_FALSE(submenu(topEntry(1))->isVisible());
}

TEST_F(MenuTest, ADisabledEntryIgnoresHoverClicksAndItsShortcutUntilEnabled) {
  Gui::MenuItemLinux* open = fileEntry(1);
  open->setEnabled(false);
  EXPECT_EQ(open->getLabel()->getTextColor(), Gui::MenuItem::kDisabledTextColor);
  click(topEntry(0));
  moveTo(open);
  EXPECT_FALSE(open->isHighlighted());
  click(open);
  EXPECT_TRUE(submenu(topEntry(0))->isVisible());
  EXPECT_FALSE(key('o', Gui::kModifierCtrl));
  EXPECT_TRUE(mChosen.empty());

  open->setEnabled(true);
  EXPECT_EQ(open->getLabel()->getTextColor(), kWhite);
  EXPECT_TRUE(key('o', Gui::kModifierCtrl));
  // The shortcut chose the entry: the drop-down closed.
  EXPECT_FALSE(submenu(topEntry(0))->isVisible());
  click(topEntry(0));
  click(open);
  EXPECT_EQ(mChosen, (std::vector<std::string>{"open", "open"}));
}

TEST_F(MenuTest, EntriesChangeWithoutNewLayoutAndSubmenusAreReplaced) {
  const int width = fileEntry(4)->getWidth();
  fileEntry(4)->setText("Quit the program and all its windows at once");
  EXPECT_EQ(fileEntry(4)->getWidth(), width);
  EXPECT_EQ(fileEntry(4)->getLabel()->getText(), "Quit the program and all its windows at once");

  EXPECT_EQ(fileEntry(2)->createSubmenu(), nullptr);

  // A second submenu deletes the first with its entries.
  Gui::MenuItem* cube = entry(submenu(fileEntry(3)), 0);
  const boost::signals2::connection connection = cube->activated.connect([] {});
  Gui::Menu* replacement = fileEntry(3)->createSubmenu();
  EXPECT_FALSE(connection.connected());
  EXPECT_EQ(submenu(fileEntry(3)), replacement);
  EXPECT_EQ(replacement->getParentItem(), fileEntry(3));

  // After clear, only the new entries are laid out.
  Gui::MenuLinux* edit = submenu(topEntry(1));
  edit->clear();
  EXPECT_TRUE(edit->getItems().empty());
  edit->addItem("Cut", "", 0);
  EXPECT_EQ(entry(edit, 0)->getY(false), 0);
  EXPECT_EQ(edit->getWidth(), entry(edit, 0)->getWidth());
  EXPECT_EQ(edit->getHeight(), entry(edit, 0)->getHeight());
}

TEST_F(MenuTest, DrawsTheBarTheDropDownTheHighlightAndTheSeparator) {
  click(topEntry(0));
  moveTo(fileEntry(3));
  const GuiTest::Screen screen = render();
  // Right of the entries, the bar's own grey.
  EXPECT_EQ(screen.at(380, 10, 0), 40);
  // The labels show letters, not boxes, though nothing drawn before them
  // turned blending on: most of a label's box stays the bar's grey.
  const Gui::Label* label = topEntry(0)->getLabel();
  int bright = 0;
  for (int y = label->getY(true); y < label->getY(true) + label->getHeight(); ++y) {
    for (int x = label->getX(true); x < label->getX(true) + label->getWidth(); ++x) bright += screen.at(x, y, 0) > 128;
  }
  EXPECT_GT(bright, 0);
  EXPECT_LT(bright, label->getWidth() * label->getHeight() / 2);
  Gui::MenuLinux* file = submenu(topEntry(0));
  const int left = file->getX(true);
  const int width = file->getWidth();
  // Left of the labels: the drop-down's grey, the highlight's, the
  // separator's line one row below its middle.
  EXPECT_EQ(screen.at(left + 3, fileEntry(0)->getY(true) + 3, 0), 38);
  EXPECT_EQ(screen.at(left + 3, fileEntry(3)->getY(true) + 3, 0), 8);
  const int separator = fileEntry(2)->getY(true);
  EXPECT_EQ(screen.at(left + 10, separator + 3, 0), 80);
  EXPECT_EQ(screen.at(left + 10, separator + 1, 0), 38);
  EXPECT_EQ(screen.at(left + 2, separator + 3, 0), 38);
  // The one-pixel shadow right of the drop-down, the cascade beside it.
  EXPECT_EQ(screen.at(left + width, fileEntry(0)->getY(true) + 3, 0), 0);
  EXPECT_TRUE(screen.hasInk(left + width + 2, fileEntry(3)->getY(true), left + width + 20,
                            fileEntry(3)->getY(true) + 10));
}

}  // namespace

namespace {

class MenuKeysTest : public MenuTest {
 protected:
  bool press(std::uint8_t code) { return key(static_cast<char>(code), 0, true); }
  bool keyboardHeld() const { return mWindow->hasGrabOfKind(Gui::kGrabKeyboard); }
};

TEST_F(MenuKeysTest, ArrowsWalkTheOpenMenusReturnChoosesAndEscapeClosesInnermostFirst) {
  Gui::MenuLinux* file = submenu(topEntry(0));
  Gui::MenuLinux* edit = submenu(topEntry(1));
  Gui::MenuLinux* cascade = submenu(fileEntry(3));
  EXPECT_FALSE(press(Gui::Key::Down));
  EXPECT_FALSE(keyboardHeld());

  click(topEntry(0));
  EXPECT_TRUE(keyboardHeld());
  EXPECT_TRUE(press(Gui::Key::Down));
  EXPECT_TRUE(fileEntry(0)->isHighlighted());
  EXPECT_EQ(fileEntry(0)->getLabel()->getTextColor(), Gui::MenuItemLinux::kHighlightTextColor);
  press(Gui::Key::Down);
  press(Gui::Key::Down);
  // The separator is passed over.
  EXPECT_TRUE(fileEntry(3)->isHighlighted());
  EXPECT_FALSE(fileEntry(0)->isHighlighted());
  EXPECT_FALSE(fileEntry(1)->isHighlighted());
  press(Gui::Key::Right);
  EXPECT_TRUE(cascade->isVisible());
  EXPECT_TRUE(entry(cascade, 0)->isHighlighted());
  press(Gui::Key::Escape);
  EXPECT_FALSE(cascade->isVisible());
  EXPECT_TRUE(file->isVisible());
  EXPECT_TRUE(fileEntry(3)->isHighlighted());
  press(Gui::Key::Return);
  EXPECT_TRUE(cascade->isVisible());
  press(Gui::Key::Up);
  EXPECT_TRUE(entry(cascade, 1)->isHighlighted());
  press(Gui::Key::Left);
  EXPECT_FALSE(cascade->isVisible());
  press(Gui::Key::Right);
  press(Gui::Key::Down);
  EXPECT_TRUE(press(Gui::Key::Return));
  EXPECT_EQ(mChosen, std::vector<std::string>{"3dl"});
  EXPECT_FALSE(cascade->isVisible());
  EXPECT_FALSE(file->isVisible());
  EXPECT_FALSE(keyboardHeld());

  // Across the bar, wrapping round; Up from nothing takes the last entry.
  click(topEntry(0));
  press(Gui::Key::Right);
  EXPECT_FALSE(file->isVisible());
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(entry(edit, 0)->isHighlighted());
  press(Gui::Key::Right);
  EXPECT_TRUE(file->isVisible());
  EXPECT_FALSE(edit->isVisible());
  press(Gui::Key::Left);
  EXPECT_TRUE(edit->isVisible());
  press(Gui::Key::Escape);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_FALSE(keyboardHeld());
  click(topEntry(0));
  press(Gui::Key::Up);
  EXPECT_TRUE(fileEntry(4)->isHighlighted());
  press(Gui::Key::Escape);

  // Reopened, nothing is left highlighted from before.
  click(topEntry(0));
  EXPECT_EQ(file->highlightedEntry(), nullptr);
  EXPECT_FALSE(fileEntry(4)->isHighlighted());
  // Other keys leave the menu open unless they are a shortcut, which
  // closes it as a click would.
  EXPECT_FALSE(key('x', 0));
  EXPECT_TRUE(file->isVisible());
  EXPECT_TRUE(key('z', Gui::kModifierCtrl));
  EXPECT_EQ(mChosen, (std::vector<std::string>{"3dl", "undo"}));
  EXPECT_FALSE(file->isVisible());
  EXPECT_FALSE(keyboardHeld());
}

TEST_F(MenuKeysTest, DisabledEntriesAreSkippedAndAClickOutsideGivesTheKeyboardBack) {
  fileEntry(1)->setEnabled(false);
  click(topEntry(0));
  press(Gui::Key::Down);
  press(Gui::Key::Down);
  EXPECT_TRUE(fileEntry(3)->isHighlighted());
  EXPECT_EQ(fileEntry(1)->getLabel()->getTextColor(), Gui::MenuItem::kDisabledTextColor);
  clickAt(300, 250);
  EXPECT_FALSE(submenu(topEntry(0))->isVisible());
  EXPECT_FALSE(keyboardHeld());
}

// Overlays over the window's content lie on small layer values; an open
// drop-down and its cascade are drawn over them all the same.
TEST_F(MenuTest, AnOpenMenuIsDrawnOverTheWindowsOverlays) {
  MagentaOverlay overlay(mWindow.get(), 50);
  overlay.resize(400, 300);
  MagentaOverlay panel(mWindow.get(), 200);
  panel.resize(400, 300);
  click(topEntry(0));
  moveTo(fileEntry(3));
  const GuiTest::Screen screen = render();
  Gui::MenuItemLinux* cube = entry(submenu(fileEntry(3)), 0);
  EXPECT_EQ(screen.at(fileEntry(1)->getX(true) + 3, fileEntry(1)->getY(true) + 3, 1), 38);
  EXPECT_EQ(screen.at(cube->getX(true) + cube->getWidth() - 3, cube->getY(true) + 3, 1), 38);
  EXPECT_EQ(screen.at(380, 10, 1), 40);
  EXPECT_EQ(screen.at(380, 250, 1), 0);
}

}  // namespace
