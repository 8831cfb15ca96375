/*
 * Checks how the multi-line text field breaks its text into lines, moves the caret between them,
 * reports Return and clips what it draws. The tests measure the wrapped lines with the window's
 * default font instead of fixing pixel widths of words, so they hold for whatever font is loaded.
 * Keys go through the window, which hands them to the field once setEditing(true) has been called.
 * Caret checks compare positionOf with multiples of the line height.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/Font.h"
#include "gui/KeyEvent.h"
#include "gui/MultilineTextField.h"
#include "gui/Utf8.h"
#include "support/gui/WidgetFixture.h"

namespace {

class MultilineTextFieldTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    mFont = mWindow->getDefaultFont();
  }
  // Sum of the characters' widths, as a line is measured when wrapping.
  int widthOf(const std::string& text) const {
    // Adds up single characters, stepping by whole UTF-8 sequences so that a multi-byte character
    // is measured once and not byte by byte.
    int sum = 0;
    for (size_t index = 0; index < text.size();) {
      const unsigned int count = Gui::utf8Length(text.data() + index, text.size() - index);
      sum += mFont->getTextWidthOf(text.data() + index, count);
      index += count;
    }
    return sum;
  }
  // A TextLine holds only a start and a length into the field's text, so each line is cut out of
  // getText.
  std::vector<std::string> linesOf(const Gui::MultilineTextField& field) const {
    std::vector<std::string> lines;
    for (const Gui::TextLine& line : field.wrapLines()) lines.push_back(field.getText().substr(line.start, line.length));
    return lines;
  }
  // Sends a special key, one without a character, to the window and returns whether a widget
  // accepted it.
  bool key(std::uint8_t code, Gui::Modifiers modifiers = 0) {
    Gui::KeyRecord record;
    record.code = code;
    record.special = 1;
    Gui::KeyEvent event(0, 0, record, modifiers);
    mWindow->keyPressEvent(event);
    return event.isAccepted();
  }

  // Borrowed from the window; the fixture does not delete it.
  Gui::Font* mFont = nullptr;
};

TEST_F(MultilineTextFieldTest, WrapsAtTheLastSpaceBeforeTheLineIsFull) {
  Gui::MultilineTextField field(mWindow.get());
  field.resize(116, 80);
  const std::string text = "the quick brown fox jumps over the lazy dog and runs far away";
  field.setText(text);
  const std::vector<std::string> lines = linesOf(field);
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    joined += lines[i];
    if (i + 1 == lines.size()) break;
    const std::string& next = lines[i + 1];
    // The space at a break is kept and opens the next line. No character is dropped, which is why
    // the joined lines must equal the text.
    EXPECT_EQ(next[0], ' ') << i;
    // The line is not full without its break, and full with the next word.
    const size_t wordEnd = next.find(' ', 1);
    EXPECT_LT(widthOf(lines[i]), 100) << i;
    // The search starts at 1 to step over that leading space. If the next line were " brown fox",
    // wordEnd would be 6 and " brown " would be added, including the space after the word. A last
    // word has no such space, so the whole line is added.
    EXPECT_GE(widthOf(lines[i] + next.substr(0, wordEnd == std::string::npos ? next.size() : wordEnd + 1)), 100) << i;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(MultilineTextFieldTest, AWordWiderThanTheLineIsCutWhereItFillsIt) {
  struct Case {
    int fieldWidth;
    int lineWidth;
  };
  // Narrow fields still wrap at 50 pixels.
  for (const Case c : {Case{116, 100}, Case{40, 50}}) {
    Gui::MultilineTextField field(mWindow.get());
    field.resize(c.fieldWidth, 80);
    field.setText(std::string(60, 'm'));
    const std::vector<std::string> lines = linesOf(field);
    ASSERT_GT(lines.size(), 1u);
    // The character that reaches the limit stays on the line, and the cut comes after it: the
    // first line is at least as wide as the limit, but one "m" less is below it. Lines broken at a
    // space stay under the limit instead.
    EXPECT_GE(widthOf(lines[0]), c.lineWidth);
    EXPECT_LT(widthOf(lines[0].substr(1)), c.lineWidth);
  }
}

TEST_F(MultilineTextFieldTest, UpAndDownMoveBetweenLinesAndStopAtTheEnds) {
  Gui::MultilineTextField field(mWindow.get());
  field.resize(116, 80);
  field.setText("aaaa bbbb cccc dddd eeee ffff gggg hhhh");
  const size_t lineCount = field.wrapLines().size();
  ASSERT_GE(lineCount, 3u);
  field.setEditing(true);
  const int lineHeight = field.getLineHeight();
  // Editing starts with the caret on the last line. Down has no line to go to from there and
  // leaves the caret at the end of the text.
  EXPECT_EQ(field.positionOf(static_cast<size_t>(field.getCaretIndex())).y, static_cast<int>(lineCount - 1) * lineHeight);
  // Not accepted: owners see the keys too.
  EXPECT_FALSE(key(Gui::Key::Down));
  EXPECT_EQ(field.getCaretIndex(), static_cast<int>(field.getText().size()));
  key(Gui::Key::Up);
  const Gui::Xy<int> up = field.positionOf(static_cast<size_t>(field.getCaretIndex()));
  EXPECT_EQ(up.y, static_cast<int>(lineCount - 2) * lineHeight);
  for (size_t i = 0; i < lineCount; ++i) key(Gui::Key::Up);
  EXPECT_EQ(field.positionOf(static_cast<size_t>(field.getCaretIndex())).y, 0);
  // Shift extends a selection downwards from the old caret.
  const int top = field.getCaretIndex();
  key(Gui::Key::Down, Gui::kModifierShift);
  EXPECT_EQ(field.getAnchorIndex(), top);
  EXPECT_EQ(field.positionOf(static_cast<size_t>(field.getCaretIndex())).y, lineHeight);
}

TEST_F(MultilineTextFieldTest, ReturnIsReportedAndInsertsNothing) {
  Gui::MultilineTextField field(mWindow.get());
  field.resize(116, 80);
  field.setText("note");
  field.setEditing(true);
  int returns = 0;
  field.mReturnPressed.connect([&returns](Gui::TextField&) { ++returns; });
  key(Gui::Key::Return);
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(field.getText(), "note");
}

TEST_F(MultilineTextFieldTest, ADisabledFieldEndsEditingOnceAndStillClipsItsText) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(400, 300);
  Gui::MultilineTextField field(mWindow.get());
  field.setPosition(20, 20, false);
  field.resize(116, 30);
  field.setText("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrr");
  // The field is 30 pixels high, so the text has to be more than twice that; otherwise text drawn
  // without clipping might not show below the field.
  ASSERT_GT(field.wrapLines().size() * static_cast<size_t>(field.getLineHeight()), 60u);
  field.setEditing(true);
  int finished = 0;
  field.mEditingFinished.connect([&finished](Gui::TextField&) { ++finished; });
  field.setEnabled(false);
  // The second call changes nothing and must not emit mEditingFinished again.
  field.setEnabled(false);
  EXPECT_EQ(finished, 1);
  const GuiTest::Screen screen = render();
  EXPECT_TRUE(screen.hasInk(28, 24, 128, 48));
  // The field covers rows 20 to 49, so from row 51 down nothing of the text may appear.
  EXPECT_FALSE(screen.hasInk(0, 51, 400, 300));
}

}  // namespace
