#pragma once

#include <memory>

#include "gui/Xy.h"
#include "support/gui/DesktopFixture.h"
#include "support/gui/KovaWindow.h"

namespace GuiTest {

using KovaDesktopWindow = WithKovaResources<DesktopWindow>;

// The desktop fixture with a main window that holds the built-in resources,
// for tests that draw skins or drive skinned widgets with real input.
class KovaDesktopTest : public DesktopTest {
 protected:
  std::unique_ptr<DesktopWindow> makeWindow() override;
  KovaDesktopWindow& window() { return static_cast<KovaDesktopWindow&>(*mWindow); }

  // The pointer's screen position as xdotool reports it (the window lies at
  // the screen's origin, so this is also the window position).
  Gui::Xy<int> pointer();
  // Runs loop passes until the pointer is at (x, y).
  bool pointerReaches(int x, int y);
};

}  // namespace GuiTest
