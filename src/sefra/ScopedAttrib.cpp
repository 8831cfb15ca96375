#include "sefra/ScopedAttrib.h"

#include <GL/glew.h>

namespace sefra {

scoped_attrib::scoped_attrib(uint32_t mask) { glPushAttrib(mask); }

scoped_attrib::~scoped_attrib() { glPopAttrib(); }

}  // namespace sefra
