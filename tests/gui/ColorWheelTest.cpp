#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/ColorWheel.h"
#include "gui/MouseEvent.h"
#include "support/gui/KovaDesktopFixture.h"

namespace {

// A wheel of the built-in image (62 pixels a unit) at (100, 50), its centre
// at (162, 112); reports are kept as "c" (continuous), "f" (final) and
// "released NAME".
class ColorWheelTest : public GuiTest::KovaDesktopTest {
 protected:
  void SetUp() override {
    GuiTest::KovaDesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    makeWheel(false);
  }
  void TearDown() override {
    mWheel.reset();
    GuiTest::KovaDesktopTest::TearDown();
  }
  void makeWheel(bool inverted) {
    mWheel = std::make_unique<Gui::ColorWheel>(mWindow.get(), 1.0, inverted);
    mWheel->setPosition(100, 50, true);
    mWheel->adjustSize();
    mWheel->mValueChanged.connect(
        [this](Gui::Control&, bool continuous) { mReports.push_back(continuous ? "c" : "f"); });
    mWheel->mReleased.connect([this](const std::string& name) { mReports.push_back("released " + name); });
  }
  // Synthetic input straight into the window's routing.
  void press(int x, int y) {
    Gui::MouseEvent event(x, y, 0, 0);
    mWindow->mousePressEvent(event);
  }
  void move(int x, int y) {
    Gui::MouseEvent event(x, y, 0, 0);
    mWindow->mouseMoveEvent(event);
  }
  void release(int x, int y) {
    Gui::MouseEvent event(x, y, 0, 0);
    mWindow->mouseReleaseEvent(event);
  }

  std::unique_ptr<Gui::ColorWheel> mWheel;
  std::vector<std::string> mReports;
};

TEST_F(ColorWheelTest, ADragGrabsInputAndStopsOnTheCircle) {
  EXPECT_EQ(mWheel->getWidth(), 124);
  EXPECT_EQ(mWheel->getHeight(), 124);
  press(162, 112);
  EXPECT_TRUE(mWheel->isDragging());
  EXPECT_EQ(mWindow->getTopGrab(), mWheel.get());
  // 620 pixels are a tenth of a unit.
  move(162 + 620, 112);
  EXPECT_NEAR(mWheel->getValue().x, 0.1, 1e-12);
  // Pinned: the next move counts from the press position again.
  move(162, 112 - 620 * 20);
  EXPECT_NEAR(mWheel->getValue().x, 0.1 / std::hypot(0.1, 2.0), 1e-12);
  EXPECT_NEAR(std::hypot(mWheel->getValue().x, mWheel->getValue().y), 1.0, 1e-12);
  EXPECT_LT(mWheel->getValue().y, 0.0);
  release(162, 112);
  EXPECT_FALSE(mWheel->isDragging());
  EXPECT_FALSE(mWindow->hasGrab());
  EXPECT_EQ(mReports, (std::vector<std::string>{"c", "c", "f", "released Color Wheel"}));
  // A release without a press on the wheel reports nothing.
  release(162, 112);
  EXPECT_EQ(mReports.size(), 4u);
}

TEST_F(ColorWheelTest, APointSetOutsideTheDiscIsPulledBackByTheNextMove) {
  mWheel->setValue(Gui::Xy<double>(2.0, 0.0), true);
  EXPECT_TRUE(mReports.empty());
  EXPECT_EQ(mWheel->getValue().x, 2.0);
  press(130, 80);
  move(130, 80);
  EXPECT_EQ(mWheel->getValue().x, 1.0);
  EXPECT_EQ(mWheel->getValue().y, 0.0);
  // An unchanged point is stored without a report.
  move(130, 80);
  release(130, 80);
  EXPECT_EQ(mReports, (std::vector<std::string>{"c", "f", "released Color Wheel"}));
  mWheel->setValue(Gui::Xy<double>(0.25, 0.5), false);
  EXPECT_EQ(mReports.back(), "f");
}

TEST_F(ColorWheelTest, AnInvertedWheelStoresTheNegatedPoint) {
  makeWheel(true);
  mWheel->setValue(Gui::Xy<double>(0.5, 0.0), true);
  EXPECT_EQ(mWheel->getValue().x, 0.5);
  // Dragging right moves the drawn (negated) point right: the value falls.
  press(162, 112);
  move(162 + 620, 112);
  release(162 + 620, 112);
  EXPECT_NEAR(mWheel->getValue().x, 0.4, 1e-12);
}

TEST_F(ColorWheelTest, ADisabledWheelIgnoresPressesAndAPressOutsideEndsADrag) {
  mWheel->setEnabled(false);
  press(162, 112);
  EXPECT_FALSE(mWheel->isDragging());
  EXPECT_FALSE(mWindow->hasGrab());
  mWheel->setEnabled(true);
  press(162, 112);
  ASSERT_TRUE(mWheel->isDragging());
  // The grab brings the press outside to the wheel, which lets go silently.
  press(390, 290);
  EXPECT_FALSE(mWheel->isDragging());
  EXPECT_FALSE(mWindow->hasGrab());
  EXPECT_TRUE(mReports.empty());
}

TEST_F(ColorWheelTest, ASecondPressDuringADragNeitherGrabsNorHidesTwice) {
  press(150, 100);
  press(200, 150);
  release(200, 150);
  EXPECT_FALSE(mWindow->hasGrab());
  EXPECT_EQ(mReports, (std::vector<std::string>{"f", "released Color Wheel"}));
  // A double click starts a drag like a press.
  Gui::MouseEvent doubleClick(150, 100, 0, 0);
  mWindow->mouseDoubleClickEvent(doubleClick);
  EXPECT_TRUE(mWheel->isDragging());
  release(150, 100);
}

TEST_F(ColorWheelTest, ADestroyedWheelLeavesNoGrabBehind) {
  press(162, 112);
  ASSERT_TRUE(mWindow->hasGrab());
  mWheel.reset();
  EXPECT_FALSE(mWindow->hasGrab());
}

TEST_F(ColorWheelTest, ARealDragKeepsThePointerPinnedAndReleasesItWhereThePickerWent) {
  ASSERT_FALSE(xWindowId().empty());
  xdotool({"mousemove", "--sync", "162", "112"});
  ASSERT_TRUE(pumpUntil([&] { return mWindow->getMousePosition().x == 162; }));
  xdotool({"mousedown", "1"});
  ASSERT_TRUE(pumpUntil([&] { return mWheel->isDragging(); }));
  // A hundredth of the pointer's motion: 620 pixels move the picker 6.2.
  xdotool({"mousemove", "782", "112"});
  ASSERT_TRUE(pumpUntil([&] { return mWheel->getValue().x > 0.0; }));
  EXPECT_TRUE(pointerReaches(162, 112));
  // With Shift a twentieth: 310 pixels down move it 15.5.
  xdotool({"keydown", "shift"});
  ASSERT_TRUE(pumpUntil([&] { return (mWindow->getKeyboardModifiers() & Gui::kModifierShift) != 0; }));
  xdotool({"mousemove", "162", "422"});
  ASSERT_TRUE(pumpUntil([&] { return mWheel->getValue().y > 0.0; }));
  EXPECT_TRUE(pointerReaches(162, 112));
  xdotool({"keyup", "shift"});
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !mWheel->isDragging(); }));
  EXPECT_NEAR(mWheel->getValue().x, 0.1, 1e-12);
  EXPECT_NEAR(mWheel->getValue().y, 0.25, 1e-12);
  EXPECT_TRUE(pointerReaches(162 + 6, 112 + 15));
  EXPECT_EQ(mReports, (std::vector<std::string>{"c", "c", "f", "released Color Wheel"}));
}

}  // namespace
