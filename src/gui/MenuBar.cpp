#include "gui/MenuBar.h"

#include <GL/glew.h>

#include "gui/GreyQuad.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

MenuBar::MenuBar(Object* parent, int layer) : Object(parent, layer) { mName = "Menu Bar"; }

MenuBar::~MenuBar() = default;

void MenuBar::drawEvent() {
  sefra::scoped_attrib guard(GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  fillGreyQuad(1, 1, mWidth + 1, mHeight + 1, 0);
  fillGreyQuad(0, 0, mWidth, mHeight, 40);
}

}  // namespace Gui
