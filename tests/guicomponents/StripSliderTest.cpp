/*
 * Checks the strip sliders' size, handle position and drawing, and the number field that can be
 * edited in place. Drawing is tested without stored pictures: two sliders that should look alike
 * are rendered into one screen, and compareBlocks() compares their pixels through a coordinate
 * map. The map is either the identity or a quarter turn. The number field is driven by mouse and
 * key events sent to the window, with its announcements collected in a vector.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/KeyCodes.h"
#include "gui/KeyEvent.h"
#include "gui/KovaResource.h"
#include "gui/MouseEvent.h"
#include "guicomponents/GenericSlider.h"
#include "guicomponents/LuminanceSlider.h"
#include "guicomponents/SaturationSlider.h"
#include "guicomponents/SliderValue.h"
#include "support/gui/WidgetFixture.h"

namespace {

using StripSliderTest = GuiTest::WidgetTest;

// Whether the block of w x h pixels at (x, y) of one screen shows what the
// other shows at the place map gives for each offset.
template <typename Map>
std::string compareBlocks(const GuiTest::Screen& a, int ax, int ay, const GuiTest::Screen& b, int bx, int by, int w,
                          int h, Map map) {
  // Stops at the first differing pixel and returns its offset within the block, so a failed
  // comparison with "same" prints where the drawings part.
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // The map works on offsets inside the block, not on screen coordinates; bx and by are added
      // afterwards.
      const auto [mi, mj] = map(i, j);
      for (int channel = 0; channel < 3; ++channel) {
        if (a.at(ax + i, ay + j, channel) != b.at(bx + mi, by + mj, channel)) {
          return "differ at " + std::to_string(i) + "," + std::to_string(j);
        }
      }
    }
  }
  return "same";
}

// Identity map, for blocks that should match without being turned.
const auto kSamePlace = [](int i, int j) { return std::make_pair(i, j); };

TEST_F(StripSliderTest, EachSliderTakesItsNameSizeAndStrip) {
  Gui::KovaResource& table = resources();
  GuiComponents::GenericSlider generic(mWindow.get(), table.mSliderRedImage, 0, false);
  GuiComponents::GenericSlider genericUp(mWindow.get(), table.mSliderRedImage, 1, false);
  GuiComponents::LuminanceSlider luminance(mWindow.get(), 0, true);
  GuiComponents::LuminanceSlider luminanceUp(mWindow.get(), 1, false);
  GuiComponents::SaturationSlider saturation(mWindow.get(), 0);
  GuiComponents::SaturationSlider saturationUp(mWindow.get(), 1);
  struct Case {
    GuiComponents::StripSlider* slider;
    std::string name;
    int width;
    int height;
  };
  // Direction 1 swaps width and height, but the preferred height stays 22 for both directions.
  const Case cases[] = {
      {&generic, "Generic Slider", 85, 22},       {&genericUp, "Generic Slider", 22, 85},
      {&luminance, "Luminance Slider", 85, 22},   {&luminanceUp, "Luminance Slider", 22, 85},
      {&saturation, "Saturation Slider", 105, 22}, {&saturationUp, "Saturation Slider", 22, 105},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.slider->getName(), c.name);
    EXPECT_EQ(c.slider->getWidth(), c.width) << c.name;
    EXPECT_EQ(c.slider->getHeight(), c.height) << c.name;
    EXPECT_EQ(c.slider->computePreferredHeight(), 22) << c.name;
  }
}

TEST_F(StripSliderTest, HandlePositionFollowsTheValueAndTheDirection) {
  GuiComponents::LuminanceSlider forwards(mWindow.get(), 0, false);
  GuiComponents::LuminanceSlider inverted(mWindow.get(), 0, true);
  GuiComponents::SaturationSlider saturation(mWindow.get(), 0);
  // The list type is spelled out because the pointers have different types, from which a plain
  // braced list could not deduce one.
  for (GuiComponents::StripSlider* slider :
       std::initializer_list<GuiComponents::StripSlider*>{&forwards, &inverted, &saturation}) {
    slider->setRange(0, 100);
  }
  struct Case {
    GuiComponents::StripSlider* slider;
    int value;
    int position;
  };
  // (85 - 6) / 100 and (105 - 6) / 100 pixels per step, truncated.
  const Case cases[] = {
      {&forwards, 0, 0},  {&forwards, 50, 39}, {&forwards, 100, 79}, {&inverted, 0, 79},
      {&inverted, 100, 0}, {&saturation, 50, 49}, {&saturation, 100, 99},
  };
  // For value 50 the luminance slider gives 50 * 0.79 = 39.5, truncated to 39, and the saturation
  // slider 50 * 0.99 = 49.5, truncated to 49. Inverting swaps the ends, so value 0 lands on 79.
  for (const Case& c : cases) {
    c.slider->setValue(c.value, true, false, false);
    EXPECT_EQ(c.slider->stripHandlePosition(), c.position) << c.slider->getName() << " at " << c.value;
  }
  // An empty span has no pixels-per-step ratio, as that would divide by zero, so the position has
  // to be a fixed 0.
  forwards.setRange(5, 5);
  EXPECT_EQ(forwards.stripHandlePosition(), 0) << "a single value leaves the handle at the start";
}

TEST_F(StripSliderTest, VerticalSliderDrawsTheStripTurnedWithTheStartAtTheBottom) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(mWindow->getWidth(), mWindow->getHeight());
  GuiComponents::LuminanceSlider across(mWindow.get(), 0, false);
  GuiComponents::LuminanceSlider upwards(mWindow.get(), 1, false);
  across.setPosition(40, 40, true);
  upwards.setPosition(240, 40, true);
  for (GuiComponents::LuminanceSlider* slider : {&across, &upwards}) {
    slider->setRange(0, 100);
    slider->setValue(30, true, false, false);
  }
  const GuiTest::Screen screen = render();
  // Guards the comparison below, which two blank areas would also pass.
  EXPECT_TRUE(screen.hasInk(40, 40, 125, 62));
  // Offset (i, j) in the 85 x 22 strip becomes (j, 84 - i) in the 22 x 85 one: the left end, i =
  // 0, falls on the bottom row 84 and the right end, i = 84, on row 0.
  const auto turned = [](int i, int j) { return std::make_pair(j, 84 - i); };
  EXPECT_EQ(compareBlocks(screen, 40, 40, screen, 240, 40, 85, 22, turned), "same");
}

TEST_F(StripSliderTest, InvertedSliderAtItsMinimumDrawsTheHandleAtTheFarEnd) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(mWindow->getWidth(), mWindow->getHeight());
  GuiComponents::LuminanceSlider inverted(mWindow.get(), 0, true);
  GuiComponents::LuminanceSlider atMaximum(mWindow.get(), 0, false);
  GuiComponents::LuminanceSlider atMinimum(mWindow.get(), 0, false);
  int y = 40;
  for (GuiComponents::LuminanceSlider* slider : {&inverted, &atMaximum, &atMinimum}) {
    slider->setPosition(40, y, true);
    // With a negative minimum the handle must follow the distance from the minimum, not the value
    // itself.
    slider->setRange(-50, 50);
    y += 40;
  }
  inverted.setValue(-50, true, false, false);
  atMaximum.setValue(50, true, false, false);
  atMinimum.setValue(-50, true, false, false);
  const GuiTest::Screen screen = render();
  // The handle reaches past the track's end; compare the whole strip area.
  EXPECT_EQ(compareBlocks(screen, 30, 40, screen, 30, 80, 110, 22, kSamePlace), "same");
  // The slider at its minimum has to look different; otherwise the match above could come from a
  // handle that is not drawn or does not move.
  EXPECT_NE(compareBlocks(screen, 30, 40, screen, 30, 120, 110, 22, kSamePlace), "same");
}

TEST_F(StripSliderTest, SliderValueWidensWhileEditedAndFitsItsTextAfterwards) {
  GuiComponents::SliderValue field(mWindow.get(), "%.2f", "%.4f");
  std::vector<double> announced;
  // Connected before the first setValue(), so the single entry expected after Return covers the
  // whole sequence up to there. The any_cast throws if the signal carries anything but a double.
  field.mValueChanged.connect([&](const boost::any& value) { announced.push_back(boost::any_cast<double>(value)); });
  field.setPosition(50, 50, true);
  field.setRange(0.0, 4.0);
  field.setValue(0.25);
  const int idleWidth = field.getWidth();
  // The idle field must be narrower than the 56 pixels used while editing, or the widening could
  // not be observed.
  EXPECT_LT(idleWidth, 56);
  EXPECT_GT(field.getHeight(), 10);
  Gui::MouseEvent move(55, 56, Gui::kButtonLeft, 0);
  mWindow->mouseMoveEvent(move);
  EXPECT_TRUE(field.isPointerOver());
  Gui::MouseEvent press(55, 56, Gui::kButtonLeft, 0);
  mWindow->mousePressEvent(press);
  Gui::MouseEvent release(55, 56, Gui::kButtonLeft, 0);
  mWindow->mouseReleaseEvent(release);
  EXPECT_TRUE(field.isValueEditing());
  EXPECT_EQ(field.getWidth(), 56);
  // Editing switches from the first format, "%.2f", to the second, "%.4f".
  EXPECT_EQ(field.getText(), "0.2500");
  EXPECT_EQ(field.getScroll(), 0);
  Gui::KeyRecord key;
  key.code = Gui::Key::Return;
  key.special = 1;
  Gui::KeyEvent returnKey(0, 0, key, 0);
  mWindow->keyPressEvent(returnKey);
  EXPECT_FALSE(field.isValueEditing());
  EXPECT_EQ(field.getWidth(), idleWidth);
  // Return announces the value even though the text was not changed.
  EXPECT_EQ(announced, std::vector<double>{0.25});
  Gui::MouseEvent wheel(55, 56, Gui::kButtonLeft, Gui::Xy<double>(0.0, 10.0), 0);
  mWindow->mouseWheelEvent(wheel);
  ASSERT_EQ(announced.size(), 2u);
  // A wheel delta of 10 adds 0.04, which is a hundredth of the range 0 to 4.
  EXPECT_DOUBLE_EQ(announced[1], 0.29);
  EXPECT_EQ(field.getText(), "0.29");
}

}  // namespace
