/*
 * Tests a message box's layout, the signals its keys and buttons raise, and the lifetime of a box
 * that deletes itself. A box is filled and shown by showMessage or showQuestion, then driven by
 * key events given to the window or by emitting a button's clicked signal. Signals records what
 * the box reports, in order. Closing must also release the window's grab, and a self-deleting box
 * goes only once the event loop runs again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/GuiMessageBox.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/Png.h"
#include "support/gui/KovaDesktopFixture.h"

namespace {

using GuiTest::KovaDesktopTest;

// A key press that carries only a code and the special flag, with no text. The tests use 13 for
// Return and 27 for Escape.
Gui::KeyEvent specialKey(std::uint8_t code) {
  Gui::KeyRecord key;
  key.code = code;
  key.special = 1;
  return Gui::KeyEvent(0, 0, key, 0);
}

// The box's signals as text, in order.
struct Signals {
  // The handlers keep this object's address, so it must stay in place for as long as the box can
  // still signal.
  explicit Signals(Gui::GuiMessageBox& box) {
    box.mOkClicked.connect([this] { entries.push_back("ok"); });
    box.mFirstClicked.connect([this] { entries.push_back("first"); });
    box.mSecondClicked.connect([this] { entries.push_back("second"); });
  }
  std::vector<std::string> entries;
};

// Tells when it is gone.
class WatchedBox : public Gui::GuiMessageBox {
 public:
  // Passing true makes the box delete itself after closing. The flag belongs to the test and must
  // outlive the box.
  WatchedBox(Gui::Window* window, bool* deleted) : Gui::GuiMessageBox(window, true), mDeleted(deleted) {}
  ~WatchedBox() override { *mDeleted = true; }

 private:
  bool* mDeleted;
};

using MessageBoxTest = KovaDesktopTest;

// The first column to the right of the object, in its parent's coordinates.
int rightEdge(const Gui::Object& object) { return object.getX(false) + object.getWidth(); }

TEST_F(MessageBoxTest, LaysOutTextIconAndButtonsFromTheRightEdge) {
  Gui::GuiMessageBox box(&window(), false);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.getWidth(), 450);
  EXPECT_EQ(box.getHeight(), 165);
  const int titleBar = box.getTitleBarHeight();

  box.showMessage("Title", "Saved.", "", nullptr, "OK");
  EXPECT_TRUE(box.isVisible());
  EXPECT_FALSE(box.getIconLabel()->isVisible());
  EXPECT_EQ(box.getTextLabel()->getX(false), 36);
  EXPECT_EQ(box.getTextLabel()->getY(false), titleBar + 40);
  EXPECT_EQ(box.getFirstButton()->getWidth(), 80);
  // A lone button keeps 30 pixels to the right edge; the last button of a question, checked below,
  // keeps 24.
  EXPECT_EQ(rightEdge(*box.getFirstButton()), box.getWidth() - 30);
  // 66 is the 36 pixels left of the text plus 30 to its right.
  EXPECT_EQ(box.getWidth(), box.getTextLabel()->getWidth() + 66);
  // Centred in a width of 400: a box 300 wide would start at 50.
  EXPECT_EQ(box.getX(false), (400 - box.getWidth()) / 2);

  // Longer than the main text, so that the detail label is the one that decides the box's width.
  const std::string detail = "A detail text that is much longer than the main text of the box";
  box.showQuestion("Title", "Discard?", detail, window().getWarningIconImage(), true, "Discard", "Keep");
  Gui::Label* icon = box.getIconLabel();
  ASSERT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->getWidth(), window().getWarningIconImage()->getWidth());
  EXPECT_EQ(icon->getX(false), 36);
  EXPECT_EQ(icon->getY(false), titleBar + 32);
  EXPECT_EQ(box.getTextLabel()->getX(false), icon->getWidth() + 62);
  // The text starts at the icon's width plus 62, and 30 pixels follow it: 62 + 30 = 92.
  EXPECT_EQ(box.getWidth(), box.getDetailLabel()->getWidth() + icon->getWidth() + 92);
  EXPECT_EQ(rightEdge(*box.getSecondButton()), box.getWidth() - 24);
  EXPECT_EQ(box.getSecondButton()->getX(false) - rightEdge(*box.getFirstButton()), 3);
  EXPECT_EQ(box.getSecondButton()->getY(false), box.getFirstButton()->getY(false));
  EXPECT_TRUE(box.getSecondButton()->isActive());
  EXPECT_FALSE(box.getFirstButton()->isActive());

  Gui::Button* extra = box.addButton();
  extra->setText("Help");
  // Resizing to the current size runs the layout again, which places the added button to the left
  // of the first one.
  box.resize(box.getWidth(), box.getHeight());
  EXPECT_EQ(extra->getWidth(), 80);
  EXPECT_EQ(box.getFirstButton()->getX(false) - rightEdge(*extra), 3);
}

// Kind 0 shows a message with one button, any other kind a question with two; secondIsDefault
// matters only for a question.
struct KeyCase {
  int kind;
  bool secondIsDefault;
  int key;
  std::vector<std::string> expected;
};

TEST_F(MessageBoxTest, ReturnChoosesTheDefaultButtonAndEscapeOnlyHides) {
  const std::vector<KeyCase> cases = {
      {0, false, 13, {"ok"}},
      {1, false, 13, {"first"}},
      {1, true, 13, {"second"}},
      {0, false, 27, {}},
      {1, true, 27, {}},
  };
  for (const KeyCase& c : cases) {
    // A fresh box for each case, so that signals and close counts start from nothing.
    Gui::GuiMessageBox box(&window(), false);
    Signals signals(box);
    int closed = 0;
    box.mClosed.connect([&closed] { ++closed; });
    if (c.kind == 0) {
      box.showMessage("T", "Text", "", nullptr, "OK");
    } else {
      box.showQuestion("T", "Text", "", nullptr, c.secondIsDefault, "Yes", "No");
    }
    Gui::KeyEvent key = specialKey(static_cast<std::uint8_t>(c.key));
    window().keyPressEvent(key);
    EXPECT_EQ(signals.entries, c.expected) << c.kind << " " << c.key;
    EXPECT_FALSE(box.isVisible());
    // A hidden box that kept the grab would go on taking the window's input.
    EXPECT_FALSE(window().hasGrab());
    // Only Escape goes through the dialog's own close.
    EXPECT_EQ(closed, c.key == 27 ? 1 : 0);
  }
}

TEST_F(MessageBoxTest, ABoxShownAgainRunsEachHandlerOncePerClick) {
  Gui::GuiMessageBox box(&window(), false);
  Signals signals(box);
  // Shown three times without closing in between: if each show added its own handler, one click
  // would report "second" three times.
  for (int show = 0; show < 3; ++show) box.showQuestion("T", "Text", "", nullptr, false, "Yes", "No");
  box.getSecondButton()->clicked(*box.getSecondButton());
  EXPECT_EQ(signals.entries, (std::vector<std::string>{"second"}));
  // Turning the question into a message must hide the second button and make the first one report
  // "ok" instead of "first".
  box.showMessage("T", "Text", "", nullptr, "OK");
  EXPECT_FALSE(box.getSecondButton()->isVisible());
  box.getFirstButton()->clicked(*box.getFirstButton());
  EXPECT_EQ(signals.entries, (std::vector<std::string>{"second", "ok"}));
}

TEST_F(MessageBoxTest, ADeleteWhenClosedBoxOutlivesItsHandlersAndGoesAfterEveryKindOfClose) {
  for (const char* how : {"button", "escape", "extra"}) {
    bool deleted = false;
    // There is no matching delete here, because the box must delete itself; the wait at the end of
    // the loop proves that it does.
    auto* box = new WatchedBox(&window(), &deleted);
    box->showQuestion("T", "Text", "", nullptr, false, "Yes", "No");
    Gui::Button* extra = box->addButton();
    bool validInHandler = false;
    // Reads the box from inside its own click signal, where it must still exist and be visible.
    box->mFirstClicked.connect([&] { validInHandler = !deleted && box->isVisible(); });
    const std::string way = how;
    if (way == "button") {
      box->getFirstButton()->clicked(*box->getFirstButton());
      EXPECT_TRUE(validInHandler);
    } else if (way == "escape") {
      Gui::KeyEvent escape = specialKey(27);
      window().keyPressEvent(escape);
    } else {
      extra->clicked(*extra);
    }
    // Right after the close the box must still be alive, since its own code may be further up the
    // call stack. The deletion comes while pumpUntil runs the loop.
    EXPECT_FALSE(deleted) << way;
    EXPECT_TRUE(pumpUntil([&] { return deleted; })) << way;
    EXPECT_FALSE(window().hasGrab());
  }
}

}  // namespace
