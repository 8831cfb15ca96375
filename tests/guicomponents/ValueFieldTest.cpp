/*
 * Drives a numeric text field by mouse, key and wheel events sent to its window, and checks what
 * it shows and what it announces. A field rests showing its value in the display format; a click
 * opens editing in the edit format and grabs the keyboard, and Return or a click elsewhere
 * commits, while Escape and the wheel drop the typed text. The fixture turns each announced value
 * into a string, so one comparison covers type, value, number and order of announcements. The
 * tests expect setters to stay silent, so what is recorded stems from input events.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "guicomponents/ValueField.h"
#include "support/ThrownMessage.h"
#include "support/gui/TestWindow.h"

namespace {

// The type is part of the string, so an int field that announced 2.0 would not pass for one that
// announced 2. std::to_string prints doubles with six decimals, hence "double 1.040000"; finer
// differences are lost.
std::string describe(const boost::any& value) {
  if (value.type() == typeid(double)) return "double " + std::to_string(boost::any_cast<double>(value));
  if (value.type() == typeid(int)) return "int " + std::to_string(boost::any_cast<int>(value));
  return "other";
}

// A field at (10, 20), 80 x 24, on a window without platform; every announced
// value is kept as "double 2.000000" or "int 7".
template <typename Field = GuiComponents::ValueField>
struct Fixture {
  explicit Fixture(const std::string& display = "%.2f", const std::string& edit = "%.4f")
      : field(&window, display, edit) {
    field.setPosition(10, 20, true);
    field.resize(80, 24);
    // The slot holds the address of this fixture, so a fixture must stay where it was built; a
    // copy or a move would leave announcements going to the old one.
    field.mValueChanged.connect([this](const boost::any& value) { announced.push_back(describe(value)); });
  }
  void click() {
    Gui::MouseEvent press(20, 30, Gui::kButtonLeft, 0);
    window.mousePressEvent(press);
    Gui::MouseEvent release(20, 30, Gui::kButtonLeft, 0);
    window.mouseReleaseEvent(release);
  }
  void hover(int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, 0);
    window.mouseMoveEvent(event);
  }
  // The event lies inside the field at (20, 30) whatever was hovered before, so a refusal comes
  // from the field's state and not from this position.
  bool wheel(double y) {
    Gui::MouseEvent event(20, 30, Gui::kButtonLeft, Gui::Xy<double>(0.0, y), 0);
    window.mouseWheelEvent(event);
    return event.isAccepted();
  }
  void key(std::uint8_t code, bool special, Gui::Modifiers modifiers = 0) {
    Gui::KeyRecord record;
    record.code = code;
    record.special = special ? 1 : 0;
    // Only an ordinary key carries text; Return and Escape are told by their code alone. Ctrl+A
    // carries the text "a" as well, so the modifier is what keeps it from being typed.
    if (!special) record.text[0] = static_cast<char>(code);
    Gui::KeyEvent event(0, 0, record, modifiers);
    window.keyPressEvent(event);
  }
  // Clicks into the field, selects everything and types the text.
  void typeOver(const std::string& text) {
    click();
    // Without the selection the characters would join the text already there: "0.0000" in the edit
    // format takes six of the seven characters a field accepts.
    key('a', false, Gui::kModifierCtrl);
    for (char c : text) key(static_cast<std::uint8_t>(c), false);
  }

  // The field is built with the window's address, so the window has to be declared first;
  // destruction runs in reverse and takes the field down before it.
  GuiTest::TestWindow window;
  Field field;
  std::vector<std::string> announced;
};

TEST(ValueFieldTest, AcceptsOnlyShortTextsThatReadAsItsType) {
  struct Case {
    bool isDouble;
    std::string text;
    bool accepted;
  };
  // Acceptance is looser than a commit, as half-typed text must pass: empty, a lone sign and "0,"
  // are let in, and so is "3x", which starts with a number. "-1.2345" has the seven characters
  // allowed, "-1.23456" has eight and is refused.
  const Case cases[] = {
      {true, "", true},           {true, "-", true},         {true, "+", true},    {true, "-1.2345", true},
      {true, "-1.23456", false},  {true, "12345678", false}, {true, "abc", false}, {true, ".", false},
      {true, "3x", true},         {true, "1e3", true},       {false, "-", true},   {false, "1234567", true},
      {false, "12345678", false}, {false, "x1", false},      {false, "1.5", true}, {true, "0,", true},
      {true, "-0,97", true},      {true, ",5", true},        {true, "nan", false}, {true, "inf", false},
  };
  for (const Case& c : cases) {
    Fixture<> fixture;
    // The int cases run on a field that was given no value, so they also fix that such a field
    // treats its text as an int's.
    if (c.isDouble) fixture.field.setValue(0.0);
    EXPECT_EQ(fixture.field.acceptText(c.text), c.accepted)
        << (c.isDouble ? "double " : "int ") << '"' << c.text << '"';
  }
}

TEST(ValueFieldTest, TypingStopsAtSevenCharacters) {
  Fixture<> fixture;
  fixture.field.setValue(0.0);
  // The eighth character, "6", is refused and the seven before it stay. The commit announces all
  // typed decimals, -1.2345, while the display format then shows only "-1.23".
  fixture.typeOver("-1.23456");
  EXPECT_EQ(fixture.field.getText(), "-1.2345");
  fixture.key(Gui::Key::Return, true);
  EXPECT_EQ(fixture.announced, std::vector<std::string>{"double -1.234500"});
  EXPECT_EQ(fixture.field.getText(), "-1.23");
}

TEST(ValueFieldTest, ReturnCommitsTheClampedValueInTheDisplayFormat) {
  Fixture<> fixture;
  fixture.field.setValue(0.5);
  fixture.field.setRange(0.0, 2.0);
  fixture.click();
  EXPECT_TRUE(fixture.field.isValueEditing());
  // Editing starts from the text in the four-decimal edit format, not from the "0.50" shown at
  // rest.
  EXPECT_EQ(fixture.field.getText(), "0.5000");
  EXPECT_TRUE(fixture.window.hasGrabOfKind(Gui::kGrabKeyboard));
  fixture.key('a', false, Gui::kModifierCtrl);
  // Typing 3 over the selection exceeds the upper limit of 2. The clamp comes before the
  // announcement, so listeners get 2.0 and not 3.0, and the text and getDouble agree with it.
  fixture.key('3', false);
  fixture.key(Gui::Key::Return, true);
  EXPECT_EQ(fixture.announced, std::vector<std::string>{"double 2.000000"});
  EXPECT_EQ(fixture.field.getText(), "2.00");
  EXPECT_DOUBLE_EQ(fixture.field.getDouble(), 2.0);
  EXPECT_FALSE(fixture.field.isValueEditing());
  EXPECT_FALSE(fixture.field.isEditing());
  // A grab left behind would keep sending the window's keys to a field that is no longer edited.
  EXPECT_FALSE(fixture.window.hasGrabOfKind(Gui::kGrabKeyboard));
}

TEST(ValueFieldTest, EscapeDropsTheTypedTextAndAnnouncesNothing) {
  Fixture<> fixture("%d", "%d");
  fixture.field.setValue(7);
  fixture.typeOver("42");
  EXPECT_EQ(fixture.field.getText(), "42");
  fixture.key(Gui::Key::Escape, true);
  EXPECT_TRUE(fixture.announced.empty());
  EXPECT_EQ(fixture.field.getInt(), 7);
  EXPECT_FALSE(fixture.window.hasGrabOfKind(Gui::kGrabKeyboard));
}

TEST(ValueFieldTest, UnreadableTextReannouncesTheOldValue) {
  Fixture<> fixture("%d", "%d");
  fixture.field.setValue(5);
  // A lone minus is accepted while typing but is no number, so Return falls back to 5. It still
  // announces once, unlike Escape.
  fixture.typeOver("-");
  fixture.key(Gui::Key::Return, true);
  EXPECT_EQ(fixture.announced, std::vector<std::string>{"int 5"});
  EXPECT_EQ(fixture.field.getText(), "5");
}

// A commit takes the text only when all of it is one number, a point or a
// comma as the decimal mark; any other text (more than one number, an
// infinity, NaN, an int field's fraction) keeps the value and shows it again.
TEST(ValueFieldTest, ACommitTakesOnlyATextThatIsOneNumber) {
  struct Case {
    bool isDouble;
    std::string text;
    std::string announced;
    std::string shown;
  };
  // Refused texts fall back to the starting value, 0.5 or 5. "1e999" overflows a double to
  // infinity and "99999999999" does not fit an int; "1.5" in an int field is neither cut nor
  // rounded to a whole number.
  const Case cases[] = {
      {true, "0,97", "double 0.970000", "0.97"},
      {true, " -1,5 ", "double -1.500000", "-1.50"},
      {true, "+2.25", "double 2.250000", "2.25"},
      {true, "1e-1", "double 0.100000", "0.10"},
      {true, "1,2,3", "double 0.500000", "0.50"},
      {true, "0.9.7", "double 0.500000", "0.50"},
      {true, "3x", "double 0.500000", "0.50"},
      {true, "nan", "double 0.500000", "0.50"},
      {true, "inf", "double 0.500000", "0.50"},
      {true, "1e999", "double 0.500000", "0.50"},
      {true, ",", "double 0.500000", "0.50"},
      {true, "", "double 0.500000", "0.50"},
      {false, "+12", "int 12", "12"},
      {false, "1.5", "int 5", "5"},
      {false, "1,5", "int 5", "5"},
      {false, "99999999999", "int 5", "5"},
  };
  for (const Case& c : cases) {
    Fixture<> fixture(c.isDouble ? "%.2f" : "%d", c.isDouble ? "%.4f" : "%d");
    // The argument's type makes the field a double or an int one. A conditional expression over
    // 0.5 and 5 would turn both into double, so the calls are kept apart.
    if (c.isDouble) {
      fixture.field.setValue(0.5);
    } else {
      fixture.field.setValue(5);
    }
    // Return commits only a field being edited, so the click has to come before the text. Setting
    // the text whole avoids depending on every prefix being taken key by key.
    fixture.click();
    fixture.field.setText(c.text);
    fixture.key(Gui::Key::Return, true);
    EXPECT_EQ(fixture.announced, std::vector<std::string>{c.announced}) << '"' << c.text << '"';
    EXPECT_EQ(fixture.field.getText(), c.shown) << '"' << c.text << '"';
  }
}

TEST(ValueFieldTest, ClickingElsewhereCommitsTheTypedValue) {
  Fixture<> fixture("%d", "%d");
  // An empty any leaves that side without a limit, so -12 passes while 10 still bounds the top.
  fixture.field.setRange(boost::any(), 10);
  fixture.typeOver("-12");
  // The field ends at x 90 and y 44, so this press misses it and no key is needed to commit.
  Gui::MouseEvent press(300, 300, Gui::kButtonLeft, 0);
  fixture.window.mousePressEvent(press);
  EXPECT_EQ(fixture.announced, std::vector<std::string>{"int -12"});
}

TEST(ValueFieldTest, WheelStepsOnlyWhileThePointerIsOverTheField) {
  struct Case {
    double start;
    double wheel;
    std::vector<std::string> announced;
  };
  // Over a range of 4 a delta of 10 moves the value by 0.04. From 4.0 the step is clamped back to
  // 4.0 yet still announced; from 0.02 a delta of -10 would reach -0.02 and stops at 0.
  const Case cases[] = {
      {1.0, 10.0, {"double 1.040000"}},
      {4.0, 10.0, {"double 4.000000"}},
      {0.02, -10.0, {"double 0.000000"}},
  };
  for (const Case& c : cases) {
    Fixture<> fixture;
    fixture.field.setRange(0.0, 4.0);
    fixture.field.setValue(c.start);
    EXPECT_FALSE(fixture.wheel(c.wheel)) << "not hovered";
    EXPECT_TRUE(fixture.announced.empty());
    // The field starts at (10, 20): x 11 is one pixel in and still counts as frame, while (13, 23)
    // is three pixels in on both axes and counts as hovered.
    fixture.hover(11, 30);
    EXPECT_FALSE(fixture.wheel(c.wheel)) << "inside the frame's inset";
    fixture.hover(13, 23);
    EXPECT_TRUE(fixture.wheel(c.wheel));
    EXPECT_EQ(fixture.announced, c.announced) << c.start;
  }
}

TEST(ValueFieldTest, WheelOnAnIntFieldAddsTheDeltaAndEndsEditing) {
  Fixture<> fixture("%d", "%d");
  fixture.field.setRange(-100, 100);
  fixture.field.setValue(3);
  fixture.typeOver("50");
  fixture.hover(20, 30);
  EXPECT_TRUE(fixture.wheel(10.0));
  // The step starts from the stored 3, not from the typed 50, which is dropped: 3 + 10 = 13,
  // announced once.
  EXPECT_EQ(fixture.announced, std::vector<std::string>{"int 13"});
  EXPECT_FALSE(fixture.field.isValueEditing());
  EXPECT_FALSE(fixture.window.hasGrabOfKind(Gui::kGrabKeyboard));
}

TEST(ValueFieldTest, SettersAreSilentAndGettersCheckTheType) {
  Fixture<> fixture("%d", "%d");
  fixture.field.setValue(9);
  EXPECT_EQ(fixture.field.getText(), "9");
  EXPECT_EQ(TestSupport::thrownMessage([&] { fixture.field.getDouble(); }), "value not a double type");
  // The last value set decides the type, so the same field now answers as a double and getInt
  // throws.
  fixture.field.setValue(1.5);
  EXPECT_EQ(TestSupport::thrownMessage([&] { fixture.field.getInt(); }), "value not an int type");
  EXPECT_TRUE(fixture.announced.empty());
}

TEST(ValueFieldTest, KeepsItsOwnCopyOfTheFormats) {
  char format[8];
  std::strcpy(format, "%.1f");
  GuiTest::TestWindow window;
  GuiComponents::ValueField field(&window, format, format);
  // The buffer is overwritten before the first value is formatted, so a field that kept only the
  // pointer would show "gone" instead of "1.5".
  std::strcpy(format, "gone");
  field.setValue(1.5);
  EXPECT_EQ(field.getText(), "1.5");
}

TEST(ValueFieldTest, DisabledFieldIsGreyAndIgnoresTheWheel) {
  Fixture<> fixture;
  fixture.field.setRange(0.0, 1.0);
  fixture.field.setValue(0.5);
  // Hovering before the field is disabled makes the disabled state the only reason for the refused
  // wheel. Once enabled, the field takes the wheel without a new move.
  fixture.hover(20, 30);
  fixture.field.setEnabled(false);
  EXPECT_EQ(fixture.field.getTextColor(), 0x808080ffu);
  EXPECT_FALSE(fixture.wheel(10.0));
  fixture.field.setEnabled(true);
  EXPECT_EQ(fixture.field.getTextColor(), 0xd7d7d7ffu);
  EXPECT_TRUE(fixture.wheel(10.0));
}

}  // namespace
