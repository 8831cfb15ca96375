/*
 * Checks a group's insets, title, separator and disabled state, mostly by rendering the window and
 * reading pixels back. A test places widgets under mWindow, takes a Screen, and compares it with a
 * hand-drawn reference, the plain backdrop or a second Screen taken after a state change. Mouse
 * events are handed straight to the window, so the results depend only on where the widgets were
 * placed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Font.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "support/ThrownMessage.h"
#include "support/gui/WidgetFixture.h"

namespace {

using GuiTest::Screen;

// Runs a callback as its drawing, so that a test can put reference output at a chosen place in the
// widget tree.
class Painter : public Gui::Object {
 public:
  Painter(Gui::Object* parent, std::function<void()> paint) : Gui::Object(parent, -1), mPaint(std::move(paint)) {}
  void drawEvent() override { mPaint(); }

 private:
  std::function<void()> mPaint;
};

using GroupTest = GuiTest::WidgetTest;

TEST_F(GroupTest, TypesGiveTheirInsetsAndOthersAreRefused) {
  // Indexed by type number: type 0 insets its content by 34, type 6 by nothing.
  const std::vector<int> insets = {34, 2, 3, 3, 3, 3, 0};
  for (int type = 0; type < 7; ++type) {
    Gui::Group group(mWindow.get(), type);
    EXPECT_EQ(group.getContentInset(), insets[static_cast<size_t>(type)]) << type;
  }
  // The nearest values on either side of the valid range 0 to 6.
  for (int type : {-1, 7}) {
    const size_t children = mWindow->getChildren().size();
    EXPECT_EQ(TestSupport::thrownMessage([&] { Gui::Group group(mWindow.get(), type); }),
              "Invalid group type (" + std::to_string(type) + ").");
    // A constructor that throws must not leave the half-built group in the window's child list.
    EXPECT_EQ(mWindow->getChildren().size(), children);
  }
}

TEST_F(GroupTest, TheTitleSitsCentredInTheTitleBar) {
  Gui::Group group(mWindow.get(), Gui::Group::WithTitle);
  group.setPosition(20, 20, false);
  group.resize(300, 200);
  group.setTitle("Primaries", 0, 0, 0);
  Gui::Font* font = resources().mFont12;
  ASSERT_EQ(font->getSize(), 12);
  const Screen titled = render();
  // The group stays and only its title goes, so both screens share the same frame and differ only
  // in who drew the text.
  group.setTitle("", 0, 0, 0);
  // (34 - 12) / 2 = 11, the black copy one pixel lower.
  Painter title(&group, [font] {
    // Black goes first so that the white copy covers it where they overlap.
    font->drawText(16, 12, "Primaries", 0, 0, 0);
    font->drawText(16, 11, "Primaries", 255, 255, 255);
  });
  title.setPosition(0, 0, false);
  title.resize(300, 200);
  EXPECT_EQ(titled.differenceTo(render()), "same");
}

TEST_F(GroupTest, ASeparatorIsCentredVertically) {
  Gui::Group separator(mWindow.get(), Gui::Group::Separator);
  separator.setPosition(10, 100, false);
  separator.resize(200, 25);
  const int imageHeight = resources().mGroupSeparator->getHeight();
  // An image 5 pixels high would start at 100 + (25 - 5) / 2 = 110 and fill rows 110 to 114.
  const int top = 100 + (25 - imageHeight) / 2;
  const Screen screen = render();
  for (int x : {10, 12, 100, 208}) {
    // The group covers rows 100 to 124; the loop also looks at two rows above it and three below.
    for (int y = 98; y < 128; ++y) {
      const bool inside = y >= top && y < top + imageHeight;
      // The image's own pixels are not judged here; only the rows around it must show the
      // backdrop.
      if (inside) continue;
      EXPECT_EQ(screen.at(x, y, 0), GuiTest::kBackdropGrey) << x << "," << y;
    }
  }
}

TEST_F(GroupTest, ADisabledGroupFadesItselfAndItsChildrenAndKeepsPressesFromThem) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(400, 300);
  Gui::Group group(mWindow.get(), Gui::Group::WithTitle);
  group.setPosition(10, 10, false);
  group.resize(250, 150);
  group.setTitle("Lift", 0, 0, 0);
  Gui::Label label(&group);
  label.setPosition(20, 60, false);
  label.resize(200, 30);
  label.setText("Exposure");
  Gui::Button button(&group);
  button.setPosition(20, 100, false);
  button.resize(80, 26);
  int presses = 0;
  button.pressed.connect([&presses](Gui::Control&) { ++presses; });
  // Drawn after the group: the colour must be back to opaque for it.
  Gui::Label after(mWindow.get());
  after.setPosition(280, 20, false);
  after.resize(100, 30);
  after.setText("Gamma");

  const Screen enabled = render();
  group.setEnabled(false);
  const Screen disabled = render();

  // Highest value of channel 0 in the rectangle; right and bottom are exclusive.
  const auto brightest = [](const Screen& screen, int left, int top, int right, int bottom) {
    int value = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) value = std::max(value, screen.at(x, y, 0));
    }
    return value;
  };
  // The label's text: white over the group's centre, half of it when faded.
  const int bright = brightest(enabled, 30, 70, 230, 100);
  const int faded = brightest(disabled, 30, 70, 230, 100);
  EXPECT_GT(bright, 200);
  EXPECT_LT(faded, bright - 60);
  // The lower limit makes sure the text is faded and not gone.
  EXPECT_GT(faded, GuiTest::kBackdropGrey + 40);
  // A frame corner blends linearly: halfway between its full look and the
  // backdrop.
  for (int channel = 0; channel < 3; ++channel) {
    // With 100 when enabled over a backdrop of 40, the faded value would be 70; the tolerance of 1
    // takes up rounding.
    EXPECT_NEAR(disabled.at(12, 12, channel), (enabled.at(12, 12, channel) + GuiTest::kBackdropGrey) / 2, 1);
  }
  EXPECT_EQ(brightest(enabled, 280, 20, 380, 50), brightest(disabled, 280, 20, 380, 50));

  // Inside the button, which covers (30, 110) to (110, 136) in window coordinates.
  Gui::MouseEvent press(40, 120, 0, 0);
  mWindow->mousePressEvent(press);
  EXPECT_EQ(presses, 0);
  // Enabling between press and release shows that the refused press is not remembered: only the
  // second press may count.
  group.setEnabled(true);
  Gui::MouseEvent release(40, 120, 0, 0);
  mWindow->mouseReleaseEvent(release);
  Gui::MouseEvent second(45, 115, 0, 0);
  mWindow->mousePressEvent(second);
  EXPECT_EQ(presses, 1);
}

}  // namespace
