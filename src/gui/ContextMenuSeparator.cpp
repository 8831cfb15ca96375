/*
 * An entry without text or shortcut that draws a line across its current size instead.
 */
#include "gui/ContextMenuSeparator.h"

#include "gui/GreyQuad.h"

namespace Gui {

ContextMenuSeparator::ContextMenuSeparator(ContextMenuBase* menu) : ContextMenuItem(menu, "", "", 0) {
  mName = "Context Menu Separator";
  // Replaces the label-based size set by the base constructor.
  resize(1, 5);
}

void ContextMenuSeparator::drawEvent() { drawSeparatorLine(mWidth, mHeight); }

}  // namespace Gui
