/*
 * Checks how a label draws, measures, shortens and changes its text and font. Drawing is tested by
 * rendering the label alone, then a LabelPainter alone at the same place, and requiring identical
 * screens. Expected widths come from the font itself, so the tests do not depend on particular
 * glyph sizes. The last test sets text from a second thread while this one renders.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui/Font.h"
#include "gui/Label.h"
#include "gui/Png.h"
#include "support/ThrownMessage.h"
#include "support/gui/WidgetFixture.h"

namespace {

using GuiTest::Screen;

// Draws whatever the test asks, as the reference a widget's drawing must match.
class LabelPainter : public Gui::Object {
 public:
  explicit LabelPainter(Gui::Object* parent) : Gui::Object(parent, -1) {}
  // The callback must be set before the next render, because calling an empty std::function
  // throws.
  void drawEvent() override { paint(); }
  std::function<void()> paint;
};

class LabelTest : public GuiTest::WidgetTest {
 protected:
  // The window's shared default font, not a copy; labels use it until they are given another.
  Gui::Font& font() { return *mWindow->getDefaultFont(); }

  // The screen with only the label, then with only the painter, both placed
  // at (20, 30) and of the label's size.
  std::pair<Screen, Screen> labelAndReference(Gui::Label& label, const std::function<void()>& paint) {
    label.setPosition(20, 30, false);
    // The label is rendered before it is hidden and before the painter exists, so neither shows up
    // in the other's screen.
    const Screen drawn = render();
    label.setVisible(false);
    LabelPainter painter(mWindow.get());
    painter.setPosition(20, 30, false);
    painter.resize(label.getWidth(), label.getHeight());
    painter.paint = paint;
    const Screen reference = render();
    // Callers go on using the label, so it must be visible again; the painter goes when this
    // function returns.
    label.setVisible(true);
    return {drawn, reference};
  }
};

// One alignment case: the text, the label's geometry and the top row expected for each line, empty
// lines included.
struct Layout {
  std::string text;
  // Horizontal 0, 1 and 2 mean left, centre and right; vertical 0, 1 and 2 mean top, centre and
  // bottom. At the bottom each line takes a full step: 60 - 2 x 15 = 30 for two lines.
  int width, height, horizontal, vertical, leftMargin, rightMargin;
  // Where each line starts: top row; left edge by alignment.
  std::vector<int> tops;
};

TEST_F(LabelTest, EachLineIsDrawnWhereTheAlignmentPutsItWithItsShadow) {
  ASSERT_EQ(font().getSize(), 10);
  const std::vector<Layout> layouts = {
      // Centred: (60 - (10 + 15 x 2)) / 2 = 10, then a step of 15 per line,
      // empty lines included.
      {"Grade\n\nLook", 200, 60, 0, 1, 0, 0, {10, 25, 40}},
      {"Grade", 200, 60, 1, 0, 0, 0, {0}},
      {"Grade\nLook", 200, 60, 2, 2, 7, 11, {30, 45}},
      {"Grade\nExposure", 200, 61, 0, 1, 9, 0, {18, 33}},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.text);
    Gui::Label label(mWindow.get());
    label.resize(layout.width, layout.height);
    label.setAlignment(layout.horizontal, layout.vertical);
    label.setMargins(layout.leftMargin, 0, layout.rightMargin, 0);
    label.setText(layout.text);
    const auto [drawn, reference] = labelAndReference(label, [&] {
      // The first and the last line. Without a line break both are the whole text, because find
      // gives npos and rfind's npos + 1 wraps to 0.
      const std::vector<std::string> lines = {layout.text.substr(0, layout.text.find('\n')),
                                              layout.text.substr(layout.text.rfind('\n') + 1)};
      for (size_t index = 0; index < layout.tops.size(); ++index) {
        // The middle one of three lines is empty; it takes up a step but draws nothing.
        if (layout.tops.size() == 3 && index == 1) continue;
        const std::string& line = lines[index == 0 ? 0 : 1];
        const int width = font().getTextWidth(line);
        const int x = layout.horizontal == 0   ? layout.leftMargin
                      : layout.horizontal == 1 ? (layout.width - width) / 2
                                               : layout.width - layout.rightMargin - width;
        // The shadow is drawn first, one pixel lower, so that the white text lies on top of it.
        font().drawText(x, layout.tops[index] + 1, line, 0, 0, 0);
        font().drawText(x, layout.tops[index], line, 255, 255, 255);
      }
    });
    EXPECT_EQ(drawn.differenceTo(reference), "same");
    // Two blank screens would also compare as the same, so the label must really have drawn
    // something.
    EXPECT_TRUE(drawn.hasInk(20, 30, 20 + layout.width, 30 + layout.height));
  }
}

TEST_F(LabelTest, DisabledTextKeepsItsShadowAndABackgroundColourFillsWithItsAlpha) {
  Gui::Label label(mWindow.get());
  label.resize(120, 30);
  label.setText("Saturation");
  label.setEnabled(false);
  const auto [drawn, reference] = labelAndReference(label, [&] {
    // The text starts at (30 - 10) / 2 = 10 and its shadow at 11. Disabling changes only the
    // text's colour; the shadow stays black.
    font().drawText(0, 11, "Saturation", 0, 0, 0);
    font().drawText(0, 10, "Saturation", 0x55, 0x55, 0x55);
  });
  EXPECT_EQ(drawn.differenceTo(reference), "same");

  // Without text, no glyph can cover the pixels read below.
  label.setText("");
  // The bytes are red, green, blue and alpha, so this is an opaque fill.
  label.setBackgroundColor(0x304050FF);
  label.setPosition(20, 30, false);
  const Screen filled = render();
  EXPECT_EQ(filled.at(80, 45, 0), 0x30);
  EXPECT_EQ(filled.at(80, 45, 1), 0x40);
  EXPECT_EQ(filled.at(80, 45, 2), 0x50);
  // The label covers columns 20 to 139, so 140 is the first one that must stay untouched.
  EXPECT_EQ(filled.at(140, 45, 0), GuiTest::kBackdropGrey);
  // Half its alpha: half over what lies beneath.
  label.setBackgroundColor(0xF0F0F080);
  // Alpha 0x80 is 128 of 255. Over a backdrop of 40 this would give (240 * 128 + 40 * 127) / 255 =
  // 140.
  EXPECT_NEAR(render().at(80, 45, 0), (0xF0 * 128 + GuiTest::kBackdropGrey * 127) / 255, 1);
}

TEST_F(LabelTest, MeasuresAndSizesToTextAndBackground) {
  Gui::Label label(mWindow.get());
  label.setFont(resources().mFont11);
  // Drawing steps 16 px a line, measuring counts 1.5 sizes.
  EXPECT_EQ(label.getTextHeight("a\nb\nc"), 11 + 33);
  // Empty text has no width but still counts as one line high.
  EXPECT_EQ(label.getTextHeight(""), 11);
  EXPECT_EQ(label.getTextWidth(""), 0);
  // The widest line decides, not the sum of the lines.
  EXPECT_EQ(label.getTextWidth("Tint\nTemperature"), resources().mFont11->getTextWidth("Temperature"));

  label.setText("Hue");
  label.adjustSize();
  EXPECT_EQ(label.getWidth(), resources().mFont11->getTextWidth("Hue"));
  EXPECT_EQ(label.getHeight(), 11);
  Gui::Png* image = resources().mButtonImage;
  ASSERT_EQ(image->getWidth(), 100);
  ASSERT_EQ(image->getHeight(), 26);
  label.setBackgroundImage(image, Gui::LabelBase::NinePatch);
  // With a background image the label takes the image's size instead of the text's, hence the
  // checks on the image above.
  label.adjustSize();
  EXPECT_EQ(label.getWidth(), 100);
  EXPECT_EQ(label.getHeight(), 26);
}

TEST_F(LabelTest, ElidesEachTooWideLine) {
  Gui::Label label(mWindow.get());
  const int ellipsis = font().getTextWidth("...");
  struct Case {
    int width;
    std::string text, elided;
  };
  // The widths sit right at the limits: one pixel less than the dots leaves nothing, exactly their
  // width leaves only the dots, and text that just fits is kept whole. Each line is shortened on
  // its own, so "ab" survives below a cut line.
  const std::vector<Case> cases = {
      {ellipsis - 1, "Lift", ""},
      {ellipsis, "WW", "..."},
      {font().getTextWidth("Gain"), "Gain", "Gain"},
      {font().getTextWidth("abcd..."), "abcdefgh\nab", "abcd...\nab"},
      // Characters of several bytes go whole.
      {font().getTextWidth("Szene_\xE6\x97\xA5\xE6\x9C\xAC..."),
       "Szene_\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E_\xE2\x9C\x93.mov", "Szene_\xE6\x97\xA5\xE6\x9C\xAC..."},
  };
  for (const Case& c : cases) {
    label.resize(c.width, 20);
    // elideText changes its argument in place, so it works on a copy of the case.
    std::string text = c.text;
    label.elideText(text);
    EXPECT_EQ(text, c.elided) << c.text;
  }
  // A step that changes nothing ends the fitting.
  label.resize(5, 20);
  std::string text = "Offset";
  // The text is too wide for 5 pixels and the step never shortens it, so a loop that waited only
  // for a fit would not end.
  label.fitLines(text, [](std::string&) {});
  EXPECT_EQ(text, "Offset");
}

TEST_F(LabelTest, AResourceFontIsTheLabelsOwnAndAnUnknownNameChangesNothing) {
  Gui::Label label(mWindow.get());
  Gui::Label neighbour(mWindow.get());
  Gui::Font* shared = label.getFont();
  EXPECT_EQ(TestSupport::thrownMessage([&] { label.setResourceFont("NoSuchFont", 14); }),
            "Resource 'NoSuchFont' does not exist.");
  // A failed lookup must leave the label with the font it had.
  EXPECT_EQ(label.getFont(), shared);
  label.setResourceFont("Font28", 20);
  // The label must get a font object of its own: setting size 20 on the shared one would change
  // the neighbour as well.
  EXPECT_NE(label.getFont(), shared);
  EXPECT_EQ(label.getFont()->getSize(), 20);
  EXPECT_EQ(shared->getSize(), 10);
  EXPECT_EQ(neighbour.getFont(), shared);
  label.setText("Large");
  label.adjustSize();
  EXPECT_EQ(label.getHeight(), 20);
}

TEST_F(LabelTest, AWorkerSetsTheTextWhileTheGuiThreadDraws) {
  Gui::Label label(mWindow.get());
  label.resize(200, 40);
  // Read by the worker and written by this thread, so it has to be atomic.
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    // Even rounds set a text and odd rounds clear it, so the drawing keeps meeting text that
    // changes length or vanishes.
    for (int index = 0; !stop; ++index) label.setText(index % 2 ? "" : "Exposure " + std::to_string(index));
  });
  for (int frame = 0; frame < 20; ++frame) render();
  stop = true;
  // The worker uses label and stop by reference, so it must end before they go; destroying a
  // thread that was not joined would also terminate the program.
  worker.join();
}

}  // namespace
