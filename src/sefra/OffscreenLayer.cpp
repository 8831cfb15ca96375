#include "sefra/OffscreenLayer.h"

#include <GL/glew.h>

#include <algorithm>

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
  const int32_t whole[1][4] = {{0, 0, mWidth, mHeight}};
  copyRectangles(whole, 1);
}

void OffscreenLayer::presentAround(int32_t x, int32_t y, int32_t width, int32_t height) const {
  const int32_t left = std::clamp(x, 0, mWidth);
  const int32_t right = std::clamp(x + width, left, mWidth);
  const int32_t bottom = std::clamp(y, 0, mHeight);
  const int32_t top = std::clamp(y + height, bottom, mHeight);
  const int32_t around[4][4] = {
      {0, 0, mWidth, bottom}, {0, top, mWidth, mHeight}, {0, bottom, left, top}, {right, bottom, mWidth, top}};
  copyRectangles(around, 4);
}

// In normalised coordinates over the viewport, which is the picture's size,
// with the texel centres on the pixel centres: nothing filters, and the
// caller's matrices play no part.
void OffscreenLayer::copyRectangles(const int32_t (*rectangles)[4], int count) const {
  scoped_attrib attributes(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_CURRENT_BIT);
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_RECTANGLE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, mTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const float width = static_cast<float>(mWidth);
  const float height = static_cast<float>(mHeight);
  glBegin(GL_QUADS);
  for (int r = 0; r < count; ++r) {
    const float s0 = static_cast<float>(rectangles[r][0]) / width;
    const float t0 = static_cast<float>(rectangles[r][1]) / height;
    const float s1 = static_cast<float>(rectangles[r][2]) / width;
    const float t1 = static_cast<float>(rectangles[r][3]) / height;
    if (s1 <= s0 || t1 <= t0) continue;
    glTexCoord2f(s0, t0);
    glVertex2f(2.0f * s0 - 1.0f, 2.0f * t0 - 1.0f);
    glTexCoord2f(s1, t0);
    glVertex2f(2.0f * s1 - 1.0f, 2.0f * t0 - 1.0f);
    glTexCoord2f(s1, t1);
    glVertex2f(2.0f * s1 - 1.0f, 2.0f * t1 - 1.0f);
    glTexCoord2f(s0, t1);
    glVertex2f(2.0f * s0 - 1.0f, 2.0f * t1 - 1.0f);
  }
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glUseProgram(static_cast<GLuint>(program));
}

}  // namespace sefra
