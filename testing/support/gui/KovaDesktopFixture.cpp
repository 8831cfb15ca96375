/*
 * Builds the main window with its resources loaded and asks xdotool where the pointer is, once or
 * repeatedly until it arrives.
 */
#include "support/gui/KovaDesktopFixture.h"

#include <sstream>
#include <string>

#include "support/ExternalProgram.h"

namespace GuiTest {

std::unique_ptr<DesktopWindow> KovaDesktopTest::makeWindow() {
  auto window = std::make_unique<KovaDesktopWindow>(mApplication.get());
  window->mResources.load(window.get());
  return window;
}

Gui::Xy<int> KovaDesktopTest::pointer() {
  std::string output;
  TestSupport::runProgram({"xdotool", "getmouselocation", "--shell"}, &output);
  // Stays at -1, -1 when xdotool prints no position lines, which matches no target on the screen;
  // a line X=640 gives x 640.
  Gui::Xy<int> position(-1, -1);
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("X=", 0) == 0) position.x = std::stoi(line.substr(2));
    if (line.rfind("Y=", 0) == 0) position.y = std::stoi(line.substr(2));
  }
  return position;
}

bool KovaDesktopTest::pointerReaches(int x, int y) {
  return pumpUntil([&] {
    const Gui::Xy<int> position = pointer();
    return position.x == x && position.y == y;
  });
}

}  // namespace GuiTest
