/*
 * Paints a darker quad one pixel further along both axes, then the strip over it, so that only a
 * thin shadow edge remains visible.
 */
#include "gui/MenuBar.h"

#include "gui/GreyQuad.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

MenuBar::MenuBar(Object* parent, int layer) : Object(parent, layer) { mName = "Menu Bar"; }

MenuBar::~MenuBar() = default;

void MenuBar::drawEvent() {
  sefra::scoped_attrib guard(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  fillGreyQuad(1, 1, mWidth + 1, mHeight + 1, 0);
  fillGreyQuad(0, 0, mWidth, mHeight, 40);
}

}  // namespace Gui
