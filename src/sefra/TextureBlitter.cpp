/*
 * Blits between two textures by attaching each to a frame buffer of its own. Callers open a
 * KeptBindings scope, attach, check completeness, then clear or copy, since those steps act on
 * whatever is bound.
 */
#include "sefra/TextureBlitter.h"

#include <GL/glew.h>

#include "sefra/ScopedAttrib.h"
#include "sefra/Texture.h"

namespace sefra {

TextureBlitter::~TextureBlitter() {
  // Needs the context in which attach made the frame buffers.
  if (mMade) glDeleteFramebuffersEXT(2, mFramebuffers);
}

void TextureBlitter::attach(const Texture& source, const Texture& target) {
  if (!mMade) {
    glGenFramebuffersEXT(2, mFramebuffers);
    mMade = true;
  }
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, mFramebuffers[0]);
  glFramebufferTexture2DEXT(GL_READ_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, source.getTarget(), source.getId(), 0);
  glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, mFramebuffers[1]);
  glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, target.getTarget(), target.getId(), 0);
}

bool TextureBlitter::isComplete() {
  return glCheckFramebufferStatusEXT(GL_DRAW_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT &&
         glCheckFramebufferStatusEXT(GL_READ_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

void TextureBlitter::clearTarget() {
  scoped_attrib attributes(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  // The scissor test also limits glClear, so it is off while the target is filled.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void TextureBlitter::copy(int32_t width, int32_t height, int32_t x, int32_t y) {
  // Both rectangles have the same size, so nothing is scaled: 4x3 texels at (10, 20) end at (14,
  // 23).
  glBlitFramebufferEXT(0, 0, width, height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Must run before attach, which changes both bindings.
TextureBlitter::KeptBindings::KeptBindings() {
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &mRead);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &mDraw);
}

TextureBlitter::KeptBindings::~KeptBindings() {
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(mRead));
  glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(mDraw));
}

}  // namespace sefra
