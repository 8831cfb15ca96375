#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/gui/KovaDesktopFixture.h"

namespace GuiTest {

// The window's back buffer, top row first, RGB.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  int at(int x, int y, int channel) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + channel]; }
  // Whether some pixel of the rectangle [left, right) x [top, bottom)
  // differs from the backdrop.
  bool hasInk(int left, int top, int right, int bottom) const;
  // "same", or where and how the two first differ.
  std::string differenceTo(const Screen& other) const;
};

// A dark fill over its whole rectangle, as the panels under widgets have.
class Backdrop : public Gui::Object {
 public:
  explicit Backdrop(Gui::Object* parent);
  void drawEvent() override;
};

constexpr int kBackdropGrey = 24;

// A desktop test of skinned widgets that also reads back what they draw.
class WidgetTest : public KovaDesktopTest {
 protected:
  Gui::KovaResource& resources() { return window().mResources; }
  // Draws the window's tree over a cleared background without showing it.
  Screen render();
};

}  // namespace GuiTest
