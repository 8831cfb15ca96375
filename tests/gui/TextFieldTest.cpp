/*
 * Drives a text field with made-up key and mouse events and compares its text, caret, anchor and
 * signals with what each step should leave. The fixture owns the window and the field and hands
 * every event to the window, so the way from window to field is exercised too. Signals collect in
 * one list in order of arrival, and tests that compare the whole list clear it first. Caret and
 * anchor are byte offsets, not character counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/TextField.h"

namespace {

// Refuses every text longer than its limit.
class LimitedField : public Gui::TextField {
 public:
  LimitedField(Gui::Object* parent, size_t limit) : Gui::TextField(parent), mLimit(limit) {}
  // The limit counts bytes and is inclusive: with a limit of 3, "abc" passes and "abcd" does not.
  bool acceptText(const std::string& newText) override { return newText.size() <= mLimit; }

 private:
  size_t mLimit;
};

// A field at (10, 20), 200 x 24, editing, whose signals are kept by name.
// The window has no fonts, so positions are all 0: these tests check bytes.
template <typename Field = Gui::TextField, typename... Arguments>
struct TextFieldFixture {
  explicit TextFieldFixture(const std::string& text, Arguments... arguments) : field(&window, arguments...) {
    field.setPosition(10, 20, true);
    field.resize(200, 24);
    field.setText(text);
    // The text goes in first because setText puts the caret at 0; starting to edit then moves it
    // to the end, where the tests begin to type.
    field.setEditing(true);
    // Connected after the set-up calls, so signals sent by those are not in the list.
    field.mTextChanged.connect([this](Gui::TextField&) { signals.push_back("changed"); });
    field.mReturnPressed.connect([this](Gui::TextField&) { signals.push_back("return"); });
    field.mEscapePressed.connect([this](Gui::TextField&) { signals.push_back("escape"); });
    field.mTabPressed.connect([this](Gui::TextField&, bool back) { signals.push_back(back ? "backtab" : "tab"); });
    field.mEditingStarted.connect([this](Gui::TextField&) { signals.push_back("started"); });
    field.mEditingFinished.connect([this](Gui::TextField&) { signals.push_back("finished"); });
  }
  bool special(std::uint8_t code, Gui::Modifiers modifiers = 0) {
    Gui::KeyRecord key;
    key.code = code;
    key.special = 1;
    return send(key, modifiers);
  }
  bool type(const std::string& text, Gui::Modifiers modifiers = 0) {
    Gui::KeyRecord key;
    std::memcpy(key.text, text.data(), std::min(text.size(), sizeof(key.text)));
    key.code = static_cast<std::uint8_t>(text.empty() ? 0 : text[0]);
    return send(key, modifiers);
  }
  bool send(const Gui::KeyRecord& key, Gui::Modifiers modifiers) {
    Gui::KeyEvent event(0, 0, key, modifiers);
    window.keyPressEvent(event);
    return event.isAccepted();
  }
  void click(int x, int y) {
    Gui::MouseEvent press(x, y, Gui::kButtonLeft, 0);
    window.mousePressEvent(press);
    Gui::MouseEvent release(x, y, Gui::kButtonLeft, 0);
    window.mouseReleaseEvent(release);
  }

  // Declared before the field, whose constructor takes its address: members are built in this
  // order and destroyed in reverse, so the window outlives the field.
  GuiTest::TestWindow window;
  Field field;
  std::vector<std::string> signals;
};

using Field = TextFieldFixture<>;

TEST(TextFieldTest, MultiByteCharactersAreTypedDeletedAndSteppedWhole) {
  Field f("ab");
  // U+00E9 takes two bytes, so the caret goes from 2 to 4, and Left must bring it back to 2, not
  // to 3 inside the character.
  f.type("\xC3\xA9");
  EXPECT_EQ(f.field.getText(), "ab\xC3\xA9");
  EXPECT_EQ(f.field.getCaretIndex(), 4);
  f.special(Gui::Key::Left);
  EXPECT_EQ(f.field.getCaretIndex(), 2);
  f.special(Gui::Key::Right);
  f.special(Gui::Key::Backspace);
  EXPECT_EQ(f.field.getText(), "ab");
  // A character beyond U+FFFF is four bytes, stepped and deleted whole.
  f.type("\xF0\x9F\x98\x80");
  f.special(Gui::Key::Left);
  EXPECT_EQ(f.field.getCaretIndex(), 2);
  f.special(Gui::Key::Delete);
  EXPECT_EQ(f.field.getText(), "ab");
}

TEST(TextFieldTest, AltMovesAndDeletesByWords) {
  Field f("abcde fghij klmno");
  // Words start at 0, 6 and 12 and the text is 17 bytes long. Alt+Left goes from 17 to the start
  // of the last word; Ctrl with an arrow goes all the way to the end or the start.
  f.special(Gui::Key::Left, Gui::kModifierAlt);
  EXPECT_EQ(f.field.getCaretIndex(), 12);
  f.special(Gui::Key::Right, Gui::kModifierCtrl);
  f.special(Gui::Key::Backspace, Gui::kModifierAlt);
  EXPECT_EQ(f.field.getText(), "abcde fghij ");
  f.special(Gui::Key::Left, Gui::kModifierCtrl);
  EXPECT_EQ(f.field.getCaretIndex(), 0);
  f.special(Gui::Key::Right, Gui::kModifierAlt);
  EXPECT_EQ(f.field.getCaretIndex(), 5);
  f.special(Gui::Key::Right, Gui::kModifierAlt);
  EXPECT_EQ(f.field.getCaretIndex(), 11);
}

TEST(TextFieldTest, ShiftArrowsSelectAndPlainArrowsCollapseTheSelection) {
  Field f("abcdef");
  for (int i = 0; i < 3; ++i) f.special(Gui::Key::Left, Gui::kModifierShift);
  EXPECT_EQ(f.field.getAnchorIndex(), 6);
  EXPECT_EQ(f.field.getCaretIndex(), 3);
  // With 3 to 6 selected, Left goes to the left edge of the selection and no further: the caret
  // stays at 3 instead of moving to 2.
  f.special(Gui::Key::Left);
  EXPECT_EQ(f.field.getCaretIndex(), 3);
  EXPECT_FALSE(f.field.hasSelection());

  // Back over the anchor: the selection vanishes where caret meets anchor.
  f.special(Gui::Key::Right, Gui::kModifierShift);
  f.special(Gui::Key::Left, Gui::kModifierShift);
  EXPECT_FALSE(f.field.hasSelection());

  f.special(Gui::Key::Right, Gui::kModifierShift | Gui::kModifierCtrl);
  f.type("X");
  EXPECT_EQ(f.field.getText(), "abcX");
  EXPECT_EQ(f.field.getCaretIndex(), 4);
}

TEST(TextFieldTest, SpecialKeysSignalAndOnlyAnEditingEnabledFieldTakesKeys) {
  Field f("abc");
  f.signals.clear();
  EXPECT_TRUE(f.special(Gui::Key::Return));
  f.special(Gui::Key::Escape);
  f.special(Gui::Key::Tab);
  f.special(Gui::Key::Tab, Gui::kModifierShift);
  EXPECT_EQ(f.signals, (std::vector<std::string>{"return", "escape", "tab", "backtab"}));
  EXPECT_EQ(f.field.getText(), "abc");

  f.field.setEditing(false);
  EXPECT_FALSE(f.type("x"));
  f.field.setEditing(true);
  f.field.setEnabled(false);
  EXPECT_FALSE(f.field.isEditing());
  EXPECT_FALSE(f.type("x"));
  EXPECT_EQ(f.field.getText(), "abc");
  EXPECT_EQ(f.signals.back(), "finished");
}

TEST(TextFieldTest, RefusedOrBadInputChangesNothing) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The first three are not valid UTF-8. The two single bytes after them are valid but are control
  // characters, and the last case carries no text at all.
  const std::vector<Case> cases = {
      {"lone continuation byte", "\x80"},
      {"truncated two-byte character", "\xC3"},
      {"overlong form", "\xC0\x80"},
      {"control byte", "\x01"},
      {"delete byte", "\x7F"},
      {"no text (a dead key)", ""},
  };
  for (const Case& c : cases) {
    Field f("ab");
    // Selects the whole text backwards. Input that removed the selection before being checked
    // would show as a lost "ab" or a moved caret.
    for (int i = 0; i < 2; ++i) f.special(Gui::Key::Left, Gui::kModifierShift);
    f.signals.clear();
    f.type(c.text);
    EXPECT_EQ(f.field.getText(), "ab") << c.name;
    EXPECT_EQ(f.field.getAnchorIndex(), 2) << c.name;
    EXPECT_EQ(f.field.getCaretIndex(), 0) << c.name;
    EXPECT_TRUE(f.signals.empty()) << c.name;
  }

  // The starting text already fills the limit, so one more byte is refused at the end and also in
  // the middle, without a "changed". A deletion makes the text shorter and passes.
  TextFieldFixture<LimitedField, size_t> limited("abc", 3);
  limited.signals.clear();
  limited.type("d");
  limited.special(Gui::Key::Left);
  limited.type("e");
  EXPECT_EQ(limited.field.getText(), "abc");
  EXPECT_TRUE(limited.signals.empty());
  EXPECT_EQ(limited.field.getCaretIndex(), 2);
  limited.special(Gui::Key::Backspace);
  EXPECT_EQ(limited.field.getText(), "ac");
}

TEST(TextFieldTest, ReadOnlyBlocksEditsButNotMoves) {
  Field f("abc");
  f.field.setReadOnly(true);
  f.field.editAll();
  f.signals.clear();
  // Everything is selected, so an edit that got through would take text away. The selection also
  // survives: Left then goes to its left edge 0, where a bare caret at 3 would go to 2.
  f.type("x", Gui::kModifierCtrl);
  f.type("X");
  f.special(Gui::Key::Delete);
  f.special(Gui::Key::Backspace);
  EXPECT_EQ(f.field.getText(), "abc");
  EXPECT_TRUE(f.signals.empty());
  f.special(Gui::Key::Left);
  EXPECT_EQ(f.field.getCaretIndex(), 0);
}

TEST(TextFieldTest, CtrlLettersCompareEitherCase) {
  // The key mapper gives "A" for Ctrl+Shift+A.
  for (const char* letter : {"a", "A"}) {
    Field f("abc");
    // Starts from 0 with nothing selected, so that selecting all shows as a caret moved to 3.
    f.special(Gui::Key::Left, Gui::kModifierCtrl);
    f.type(letter, Gui::kModifierCtrl | (letter[0] == 'A' ? Gui::kModifierShift : 0));
    EXPECT_EQ(f.field.getAnchorIndex(), 0) << letter;
    EXPECT_EQ(f.field.getCaretIndex(), 3) << letter;
    EXPECT_EQ(f.field.getText(), "abc") << letter;
  }
}

TEST(TextFieldTest, PressesInsideStartEditingAndOutsideEndIt) {
  Field f("abc");
  f.field.setEditing(false);
  f.signals.clear();
  // Two pixels inside the left edge counts as outside. The clicks lie apart
  // so that none makes a double click.
  f.click(12, 30);
  EXPECT_FALSE(f.field.isEditing());
  f.click(300, 30);
  EXPECT_TRUE(f.signals.empty());
  f.click(13, 30);
  EXPECT_TRUE(f.field.isEditing());
  EXPECT_EQ(f.signals, (std::vector<std::string>{"started"}));
  f.click(300, 30);
  EXPECT_FALSE(f.field.isEditing());
  EXPECT_EQ(f.signals, (std::vector<std::string>{"started", "finished"}));
}

TEST(TextFieldTest, SetTextResetsCaretSelectionAndScroll) {
  Field f("abc");
  f.field.editAll();
  f.signals.clear();
  // The literal is split because b, a and d are hex digits and would otherwise be read as part of
  // the \xFE escape. Unlike typed input, text set by code is kept even when it is not valid UTF-8.
  f.field.setText("\xFF\xFE" "bad bytes stay");
  EXPECT_EQ(f.field.getText(), "\xFF\xFE" "bad bytes stay");
  EXPECT_EQ(f.field.getCaretIndex(), 0);
  EXPECT_FALSE(f.field.hasSelection());
  EXPECT_EQ(f.signals, (std::vector<std::string>{"changed"}));
  // Invalid bytes step one at a time, so the caret stays on a boundary.
  f.special(Gui::Key::Right);
  EXPECT_EQ(f.field.getCaretIndex(), 1);
  f.special(Gui::Key::Delete);
  EXPECT_EQ(f.field.getText(), "\xFF" "bad bytes stay");
}

}  // namespace
