/*
 * Drives a panel inside a test window: how it shows its children through an offscreen texture, how
 * keys change its opacity, and how a tab drags it. The fixture puts the panel at (100, 50) with a
 * white block at (10, 10) inside it, and the expected pixels and positions follow from these
 * numbers. Keys go straight to the panel, whereas mouse events pass through the window. Each test
 * has to resize the panel first, because it has no texture before that.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <string>

#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Tab.h"
#include "guicomponents/Panel.h"
#include "support/gui/WidgetFixture.h"

namespace {

// A flat white block over its whole rectangle.
class WhiteBlock : public Gui::Object {
 public:
  explicit WhiteBlock(Gui::Object* parent) : Gui::Object(parent, -1) {}
  void drawEvent() override {
    glColor3ub(255, 255, 255);
    glRecti(0, 0, mWidth, mHeight);
  }
};

// Takes part in the presses on it, as a slider inside a panel does.
class Participant : public Gui::Object {
 public:
  explicit Participant(Gui::Object* parent) : Gui::Object(parent, -1) {}
  void mousePressEvent(Gui::MouseEvent& event) override {
    // The event carries window coordinates, so the widget's absolute top is subtracted before
    // comparing with its height.
    const int y = event.getY() - getY(true);
    if (y >= 0 && y < mHeight) event.addParticipant(this);
  }
};

class PanelTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    panel = std::make_unique<GuiComponents::Panel>(mWindow.get());
    panel->setPosition(100, 50, true);
    block = std::make_unique<WhiteBlock>(panel.get());
    block->setPosition(10, 10, false);
    block->resize(40, 30);
  }
  // The block has the panel as its parent and the panel has the window, so they are destroyed from
  // the inside out.
  void TearDown() override {
    block.reset();
    panel.reset();
    GuiTest::WidgetTest::TearDown();
  }
  // Sends one key at a window position and returns whether the panel accepted it.
  bool key(char code, int x, int y) {
    Gui::KeyRecord record;
    record.code = static_cast<std::uint8_t>(code);
    record.text[0] = code;
    Gui::KeyEvent event(x, y, record, 0);
    panel->keyPressEvent(event);
    return event.isAccepted();
  }

  std::unique_ptr<GuiComponents::Panel> panel;
  std::unique_ptr<WhiteBlock> block;
};

TEST_F(PanelTest, OpaquePanelShowsItsChildrenAsDrawnStraightIn) {
  EXPECT_EQ(panel->getName(), "Panel");
  EXPECT_FALSE(panel->hasOffscreen());
  panel->resize(200, 120);
  ASSERT_TRUE(panel->hasOffscreen());
  // The block covers x 110 to 149 and y 60 to 89. So (149, 89) is its last pixel and (150, 90) the
  // first one outside, while (105, 55) lies in the panel but beside the block.
  const GuiTest::Screen screen = render();
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_EQ(screen.at(120, 70, channel), 255);
    EXPECT_EQ(screen.at(149, 89, channel), 255);
    EXPECT_EQ(screen.at(150, 90, channel), GuiTest::kBackdropGrey);
    EXPECT_EQ(screen.at(105, 55, channel), GuiTest::kBackdropGrey);
  }
}

TEST_F(PanelTest, TextureIsMadeOnlyForANewPositiveSize) {
  panel->resize(200, 120);
  ASSERT_TRUE(panel->hasOffscreen());
  const int serial = panel->getOffscreen().getStorageSerial();
  EXPECT_EQ(panel->getOffscreen().getWidth(), 200);
  panel->resize(200, 120);
  EXPECT_EQ(panel->getOffscreen().getStorageSerial(), serial);
  // A width of 0 makes no new texture: the old one stays, still 200 wide.
  panel->resize(0, 120);
  EXPECT_EQ(panel->getOffscreen().getStorageSerial(), serial);
  EXPECT_EQ(panel->getOffscreen().getWidth(), 200);
  panel->resize(300, 120);
  EXPECT_NE(panel->getOffscreen().getStorageSerial(), serial);
  EXPECT_EQ(panel->getOffscreen().getWidth(), 300);
}

TEST_F(PanelTest, FadingBlendsCoveredPixelsOnlyAndStopsAtPointFour) {
  panel->resize(200, 120);
  struct Step {
    char key;
    int presses;
    double opacity;
  };
  // One press changes the opacity by 0.1 within 0.4 to 1.0. Nine presses of '+' from 0.6 therefore
  // end at 1.0, and a press at either limit is still accepted.
  const Step steps[] = {{'-', 1, 0.9}, {'-', 5, 0.4}, {'-', 1, 0.4}, {'+', 2, 0.6}, {'+', 9, 1.0}, {'-', 6, 0.4}};
  for (const Step& step : steps) {
    for (int press = 0; press < step.presses; ++press) EXPECT_TRUE(key(step.key, 150, 100));
    EXPECT_NEAR(panel->getOpacity(), step.opacity, 1e-9) << step.key << " x" << step.presses;
  }
  const GuiTest::Screen screen = render();
  const double expected = 0.4 * 255 + 0.6 * GuiTest::kBackdropGrey;
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(screen.at(120, 70, channel), expected, 1.5);
    EXPECT_EQ(screen.at(105, 55, channel), GuiTest::kBackdropGrey) << "untouched pixels stay transparent";
  }
}

TEST_F(PanelTest, KeysCountOnlyInsideTheRightAndBottomEdges) {
  panel->resize(200, 120);
  // The panel spans x 100 to 299 and y 50 to 169, so 300 and 170 are the first positions outside.
  EXPECT_FALSE(key('-', 300, 100)) << "x equal to the right edge";
  EXPECT_FALSE(key('-', 150, 170)) << "y equal to the bottom edge";
  EXPECT_FALSE(key('x', 150, 100)) << "another key";
  EXPECT_TRUE(key('-', 299, 169));
  EXPECT_NEAR(panel->getOpacity(), 0.9, 1e-9);
}

TEST_F(PanelTest, TabDragMovesThePanelPastOneHundredPixels) {
  panel->resize(200, 120);
  Gui::Tab tab(panel.get(), false, false);
  tab.setPosition(0, 0, false);
  tab.resize(200, 20);
  Participant slider(panel.get());
  slider.setPosition(0, 60, false);
  slider.resize(200, 20);
  const auto press = [&](int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, 0);
    mWindow->mousePressEvent(event);
    return event.isAccepted();
  };
  const auto move = [&](int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, 0);
    mWindow->mouseMoveEvent(event);
  };
  const auto release = [&](int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, 0);
    mWindow->mouseReleaseEvent(event);
  };
  EXPECT_TRUE(press(300, 170)) << "the far corner counts for a press";
  // A press on something that is not a tab does not arm a drag.
  press(150, 115);
  move(150, 400);
  EXPECT_EQ(panel->getY(true), 50);
  release(150, 400);

  // This press lands on the tab, which covers the panel's top 20 rows, and so it arms the drag.
  ASSERT_TRUE(press(110, 55));
  move(170, 135);  // exactly 100 pixels away
  EXPECT_EQ(panel->getX(true), 100);
  EXPECT_FALSE(panel->isDragging());
  // The offset is now (61, 80), a distance of about 100.6. The panel catches up by the whole
  // offset at once, from (100, 50) to (161, 130), not just by the part beyond 100.
  move(171, 135);
  EXPECT_EQ(panel->getX(true), 161);
  EXPECT_EQ(panel->getY(true), 130);
  EXPECT_EQ(block->getX(true), 171) << "the children move along";
  // Once dragging, small moves count too: 10 pixels further right gives 171.
  move(181, 140);
  EXPECT_EQ(panel->getX(true), 171);
  release(181, 140);
  move(300, 300);
  EXPECT_EQ(panel->getX(true), 171);
}

}  // namespace
