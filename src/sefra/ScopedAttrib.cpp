/*
 * Pairs one push with one pop on the GL attribute stack, so nested guards must end in reverse
 * order.
 */
#include "sefra/ScopedAttrib.h"

#include <GL/glew.h>

namespace sefra {

// The header gives these bits as plain numbers; the build stops if one differs from its GL
// constant.
static_assert(kAttribCurrent == GL_CURRENT_BIT && kAttribEnable == GL_ENABLE_BIT &&
              kAttribColorBuffer == GL_COLOR_BUFFER_BIT && kAttribTexture == GL_TEXTURE_BIT &&
              kAttribScissor == GL_SCISSOR_BIT);

scoped_attrib::scoped_attrib(uint32_t mask) { glPushAttrib(mask); }

scoped_attrib::~scoped_attrib() { glPopAttrib(); }

}  // namespace sefra
