/*
 * Makes a menu entry with no text or shortcut, five units high, that draws a line.
 */
#include "gui/MenuSeparatorLinux.h"

#include "gui/GreyQuad.h"

namespace Gui {

MenuSeparatorLinux::MenuSeparatorLinux(MenuLinuxBase* menu) : MenuItemLinux(menu, "", "", 0) {
  mName = "Menu Separator";
  resize(1, 5);
}

void MenuSeparatorLinux::drawEvent() { drawSeparatorLine(mWidth, mHeight); }

}  // namespace Gui
