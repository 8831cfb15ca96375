/*
 * Saves the client pixel-store state on construction and pops it on destruction, so scopes must
 * nest.
 */
#include "sefra/ScopedTightPacking.h"

#include <GL/glew.h>

namespace sefra {

scoped_tight_packing::scoped_tight_packing() {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // With a pack buffer bound, GL takes a read's pointer as an offset into it.
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &mPackBuffer);
  glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
}

scoped_tight_packing::~scoped_tight_packing() {
  glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, static_cast<GLuint>(mPackBuffer));
  glPopClientAttrib();
}

}  // namespace sefra
