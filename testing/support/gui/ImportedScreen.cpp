/*
 * Turns a window into pixels by two external programs in turn: import writes the window to a file,
 * convert decodes that file to raw RGB bytes.
 */
#include "support/gui/ImportedScreen.h"

#include "support/ExternalProgram.h"

namespace GuiTest {

Screen importWindow(const std::string& windowId, int width, int height, const std::string& path) {
  Screen screen;
  if (TestSupport::runProgram({"import", "-window", windowId, path}) != 0) return screen;
  std::string rgb;
  TestSupport::runProgram({"convert", path, "-depth", "8", "rgb:-"}, &rgb);
  screen.width = width;
  screen.height = height;
  screen.rgb.assign(rgb.begin(), rgb.end());
  return screen;
}

}  // namespace GuiTest
