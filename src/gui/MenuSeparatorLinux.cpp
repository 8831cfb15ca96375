#include "gui/MenuSeparatorLinux.h"

#include "gui/GreyQuad.h"
#include "gui/MenuLinux.h"

namespace Gui {

MenuSeparatorLinux::MenuSeparatorLinux(MenuLinux* menu) : MenuItemLinux(menu, "", "", 0) {
  mName = "Menu Separator";
  resize(1, 5);
}

void MenuSeparatorLinux::drawEvent() { drawSeparatorLine(mWidth, mHeight); }

}  // namespace Gui
