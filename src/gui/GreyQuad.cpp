#include "gui/GreyQuad.h"

#include <GL/glew.h>

#include "sefra/ScopedAttrib.h"

namespace Gui {

void fillGreyQuad(int x0, int y0, int x1, int y1, int grey) {
  const float level = static_cast<float>(grey) / 255.0f;
  glColor3f(level, level, level);
  glBegin(GL_QUADS);
  glVertex2i(x0, y0);
  glVertex2i(x1, y0);
  glVertex2i(x1, y1);
  glVertex2i(x0, y1);
  glEnd();
}

void drawSeparatorLine(int width, int height) {
  sefra::scoped_attrib guard(GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  const int middle = height / 2;
  fillGreyQuad(3, middle + 1, width - 3, middle + 2, 80);
}

}  // namespace Gui
