#include <gtest/gtest.h>

#include <memory>

#include "ViewerFixture.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowHeader.h"

namespace WindowHeaderTests {

namespace {

constexpr int kTop = 460;

class WindowHeaderTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    header = std::make_unique<LMR::WindowHeader>(window.get());
    header->setPosition(0, kTop, false);
  }
  void TearDown() override {
    header.reset();
    ViewerFixture::TearDown();
  }

  bool samePixel(const Screenshot& a, int ax, const Screenshot& b, int bx, int y) {
    for (int c = 0; c < 3; ++c)
      if (a.at(ax, kTop + y, c) != b.at(bx, kTop + y, c)) return false;
    return true;
  }

  std::unique_ptr<LMR::WindowHeader> header;
};

}  // namespace

// The picture's 300 left columns stay at the left edge, its 150 right ones
// at the right edge, and the middle stretches; at a width of 450 the two
// ends meet.
TEST_F(WindowHeaderTest, EndsKeepTheirSizeAndTheMiddleStretches) {
  EXPECT_EQ(header->getHeight(), 60);
  EXPECT_EQ(header->getWidth(), 100);
  header->resize(800, 60);
  const Screenshot wide = shoot("window-header-800");
  ASSERT_GE(wide.width, 800);
  ASSERT_GE(wide.height, kTop + 60);
  header->resize(450, 60);
  const Screenshot narrow = shoot("window-header-450");
  ASSERT_GE(narrow.width, 800);
  int wrong = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 300; ++x) wrong += !samePixel(narrow, x, wide, x, y);
    for (int x = 300; x < 450; ++x) wrong += !samePixel(narrow, x, wide, x + 350, y);
    // The stretched middle repeats one column pattern across.
    for (int x = 300; x < 650; x += 50) wrong += !samePixel(wide, x, wide, 320, y);
  }
  EXPECT_EQ(wrong, 0);
  // The accent line at its foot and the red of the emblem at the left.
  EXPECT_GT(wide.at(500, kTop + 59, 2), wide.at(500, kTop + 59, 0) + 50);
  EXPECT_GT(wide.at(23, kTop + 25, 0), wide.at(23, kTop + 25, 1) + 40);
}

}  // namespace WindowHeaderTests
