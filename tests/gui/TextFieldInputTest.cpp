/*
 * Types, copies, pastes and clicks in a text field with real X input and checks its text, caret,
 * selection and pixels. Each test starts with the field already in editing, and waits for the text
 * or caret to change before it goes on, because the input arrives through the event loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "gui/Font.h"
#include "gui/TextField.h"
#include "support/BackgroundProgram.h"
#include "support/ExternalProgram.h"
#include "support/gui/WidgetFixture.h"

namespace {

using TestSupport::runProgram;

class TextFieldInputTest : public GuiTest::WidgetTest {
 protected:
  // A field at (40, 40), 300 x 24, clicked into editing.
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    xWindowId();
    mBackdrop = std::make_unique<GuiTest::Backdrop>(mWindow.get());
    mBackdrop->resize(400, 200);
    mField = std::make_unique<Gui::TextField>(mWindow.get());
    mField->setPosition(40, 40, false);
    mField->resize(300, 24);
    xdotool({"mousemove", "--sync", "60", "52", "click", "1"});
    ASSERT_TRUE(pumpUntil([this] { return mField->isEditing(); }));
  }
  void TearDown() override {
    mField.reset();
    mBackdrop.reset();
    // The layout belongs to the X server and would outlast the test. Resetting it here also covers
    // a test that stopped at a failed assertion.
    runProgram({"setxkbmap", "us"});
    GuiTest::WidgetTest::TearDown();
  }
  bool textBecomes(const std::string& text) {
    return pumpUntil([&] { return mField->getText() == text; });
  }
  // The clipboard as another client reads it, while the loop answers.
  std::string clipboardOfOtherClient() {
    std::string pasted;
    std::atomic<bool> done{false};
    // The other client waits for this process to hand over the selection, so it runs on its own
    // thread while this one keeps pumping events. Reading on this thread would block the answer.
    std::thread reader([&] {
      runProgram({"xclip", "-selection", "clipboard", "-o"}, &pasted);
      done = true;
    });
    pumpUntil([&] { return done.load(); });
    // The thread writes to locals of this function, so it must end before they are read or go
    // away.
    reader.join();
    return pasted;
  }

  std::unique_ptr<GuiTest::Backdrop> mBackdrop;
  std::unique_ptr<Gui::TextField> mField;
};

TEST_F(TextFieldInputTest, TypingMovingAndDeletingUnderTwoLayouts) {
  xdotool({"type", "abc def"});
  ASSERT_TRUE(textBecomes("abc def"));
  xdotool({"key", "alt+BackSpace"});
  ASSERT_TRUE(textBecomes("abc "));
  // From index 4 two steps left lead to 2, so the x lands between b and c and the caret ends at 3.
  xdotool({"key", "Left", "Left", "x"});
  ASSERT_TRUE(textBecomes("abxc "));
  EXPECT_EQ(mField->getCaretIndex(), 3);
  EXPECT_EQ(mField->getCaretPosition(), mWindow->getDefaultFont()->getTextWidth("abx"));

  ASSERT_EQ(runProgram({"setxkbmap", "de"}), 0);
  xdotool({"key", "ctrl+Right", "odiaeresis", "z"});
  ASSERT_TRUE(textBecomes("abxc \xC3\xB6z"));
  // The first character typed here takes two bytes in UTF-8, yet one BackSpace removes it whole.
  xdotool({"key", "BackSpace", "BackSpace"});
  ASSERT_TRUE(textBecomes("abxc "));
  EXPECT_EQ(mField->getCaretIndex(), 5);
}

TEST_F(TextFieldInputTest, CopyAndPasteGoThroughTheSystemClipboard) {
  xdotool({"type", "one two"});
  ASSERT_TRUE(textBecomes("one two"));
  // The anchor stays at 7 while the caret moves back to 4, which selects "two".
  xdotool({"key", "shift+Left", "shift+Left", "shift+Left", "ctrl+c"});
  ASSERT_TRUE(pumpUntil([this] { return mField->getAnchorIndex() == 7 && mField->getCaretIndex() == 4; }));
  EXPECT_EQ(clipboardOfOtherClient(), "two");

  const std::string file = mHome->file("clip.txt");
  FILE* out = std::fopen(file.c_str(), "w");
  std::fputs("dr\xC3\xA9i", out);
  // Closing the file flushes the text before xclip reads it.
  std::fclose(out);
  // In the foreground, so that it ends with the test.
  TestSupport::BackgroundProgram owner({"xclip", "-quiet", "-selection", "clipboard", "-i", file},
                                       mHome->file("xclip.err"));
  std::string offered;
  // Pasting before the new owner's text can be read could still insert the old "two".
  ASSERT_TRUE(pumpUntil([&] { return mApplication->getClipboardText(offered) && offered == "dr\xC3\xA9i"; }));
  xdotool({"key", "ctrl+v"});
  ASSERT_TRUE(textBecomes("one dr\xC3\xA9i"));
  // The caret index counts bytes, not characters: "one " is 4 and the pasted word is 5, since its
  // accented letter takes two.
  EXPECT_EQ(mField->getCaretIndex(), 9);
}

TEST_F(TextFieldInputTest, DrawsFrameTextSelectionAndCaret) {
  xdotool({"type", "aaaa"});
  ASSERT_TRUE(textBecomes("aaaa"));
  const int width = mWindow->getDefaultFont()->getTextWidth("aaaa");
  // The caret: two pixels at the text's end, in the text colour.
  const GuiTest::Screen caret = render();
  // The field starts at 40 and its text 8 pixels further in, so the caret follows at 48 plus the
  // text's width.
  const int caretX = 40 + 8 + width;
  EXPECT_EQ(caret.at(caretX, 45, 0), 0xd7);
  EXPECT_FALSE(caret.hasInk(caretX + 3, 45, 330, 59));

  xdotool({"key", "ctrl+a"});
  ASSERT_TRUE(pumpUntil([this] { return mField->getAnchorIndex() == 0; }));
  const GuiTest::Screen selected = render();
  // Above the lower-case letters the selection shows its own colour.
  EXPECT_EQ(selected.at(40 + 8 + width / 2, 45, 2), 144);
  EXPECT_EQ(selected.at(40 + 8 + width / 2, 45, 0), 0);
  EXPECT_NE(selected.at(caretX + 3, 45, 2), 144);

  // A click outside ends editing: no caret, no selection, text kept.
  xdotool({"mousemove", "--sync", "200", "150", "click", "1"});
  ASSERT_TRUE(pumpUntil([this] { return !mField->isEditing(); }));
  const GuiTest::Screen idle = render();
  EXPECT_NE(idle.at(40 + 8 + width / 2, 45, 2), 144);
  EXPECT_TRUE(idle.hasInk(48, 46, 48 + width, 60));
}

}  // namespace
