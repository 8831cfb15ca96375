/*
 * Reads the colour once and later writes back mColor, including any change made to it meanwhile.
 */
#include "sefra/ScopedColor.h"

#include <GL/glew.h>

namespace sefra {

scoped_color::scoped_color() : mColor{0.0f, 0.0f, 0.0f, 0.0f} { glGetFloatv(GL_CURRENT_COLOR, mColor); }

scoped_color::~scoped_color() { glColor4fv(mColor); }

}  // namespace sefra
