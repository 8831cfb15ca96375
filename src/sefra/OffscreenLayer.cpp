#include "sefra/OffscreenLayer.h"

#include <GL/glew.h>

#include "sefra/ScopedAttrib.h"

namespace sefra {

OffscreenLayer::~OffscreenLayer() { release(); }

void OffscreenLayer::release() {
  if (mFramebuffer) glDeleteFramebuffersEXT(1, &mFramebuffer);
  if (mTexture) glDeleteTextures(1, &mTexture);
  mFramebuffer = 0;
  mTexture = 0;
  mWidth = 0;
  mHeight = 0;
}

bool OffscreenLayer::reserve(int32_t width, int32_t height) {
  if (mFramebuffer && width == mWidth && height == mHeight) return true;
  release();
  if (width <= 0 || height <= 0) return false;
  GLint boundTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  glGenTextures(1, &mTexture);
  glBindTexture(GL_TEXTURE_2D, mTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
  GLint boundDraw = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &boundDraw);
  glGenFramebuffersEXT(1, &mFramebuffer);
  glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, mFramebuffer);
  glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, mTexture, 0);
  const bool complete = glCheckFramebufferStatusEXT(GL_DRAW_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(boundDraw));
  if (!complete) {
    release();
    return false;
  }
  mWidth = width;
  mHeight = height;
  return true;
}

OffscreenLayer::Drawing::Drawing(const OffscreenLayer& layer) {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &mPrevious);
  glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, layer.mFramebuffer);
}

OffscreenLayer::Drawing::~Drawing() { glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(mPrevious)); }

void OffscreenLayer::present() const {
  scoped_attrib scissor(GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  GLint boundRead = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &boundRead);
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, mFramebuffer);
  glBlitFramebufferEXT(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(boundRead));
}

}  // namespace sefra
