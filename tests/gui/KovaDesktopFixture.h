#pragma once

#include "WidgetFixture.h"
#include "gui/Xy.h"

namespace GuiTest {

// The widget fixture with the pointer as the X server sees it, for tests
// that drive skinned widgets with real input.
class KovaDesktopTest : public WidgetTest {
 protected:
  // The pointer's screen position as xdotool reports it (the window lies at
  // the screen's origin, so this is also the window position).
  Gui::Xy<int> pointer();
  // Runs loop passes until the pointer is at (x, y).
  bool pointerReaches(int x, int y);
};

}  // namespace GuiTest
