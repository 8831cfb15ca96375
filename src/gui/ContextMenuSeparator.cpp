#include "gui/ContextMenuSeparator.h"

#include "gui/ContextMenu.h"
#include "gui/GreyQuad.h"

namespace Gui {

ContextMenuSeparator::ContextMenuSeparator(ContextMenu* menu) : ContextMenuItem(menu, "", "", 0) {
  mName = "Context Menu Separator";
  resize(1, 5);
}

void ContextMenuSeparator::drawEvent() { drawSeparatorLine(mWidth, mHeight); }

}  // namespace Gui
