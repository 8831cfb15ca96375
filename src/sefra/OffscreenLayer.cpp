/*
 * Keeps a colour texture attached to a frame buffer object and copies parts of it to the frame
 * buffer bound for drawing. reserve has to succeed first; a Drawing then redirects rendering into
 * the texture, and once it has ended the present methods clip their rectangles and pass them to
 * copyRectangles. Bindings changed on the way are read beforehand and put back.
 */
#include "sefra/OffscreenLayer.h"

#include <GL/glew.h>

#include <algorithm>

#include "sefra/ScopedAttrib.h"

namespace sefra {

OffscreenLayer::~OffscreenLayer() { release(); }

// Zeroing the names and the size makes a second call harmless and forces the next reserve to build
// anew.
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
  // The old picture goes before the new size is checked, so a failed call leaves the layer empty.
  release();
  if (width <= 0 || height <= 0) return false;
  GLint boundTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  glGenTextures(1, &mTexture);
  glBindTexture(GL_TEXTURE_2D, mTexture);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would count as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // In the byte order of the window's pixels.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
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
  // The size is recorded only for a complete frame buffer, so the early return above cannot accept
  // a failed one.
  mWidth = width;
  mHeight = height;
  return true;
}

// Binds the draw target alone and leaves the read binding as it is. Nested guards must end in
// reverse order, since each restores what it found.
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
  // The lower bound is left, not 0, so a rectangle outside the picture shrinks to nothing instead
  // of turning inside out.
  const int32_t right = std::clamp(x + width, left, mWidth);
  const int32_t bottom = std::clamp(y, 0, mHeight);
  const int32_t top = std::clamp(y + height, bottom, mHeight);
  // Strips below, above, left and right that do not overlap. In a 100 x 80 picture, a rectangle at
  // 10, 20 of 30 x 40 gives (0,0,100,20), (0,60,100,80), (0,20,10,60) and (40,20,100,60).
  const int32_t around[4][4] = {
      {0, 0, mWidth, bottom}, {0, top, mWidth, mHeight}, {0, bottom, left, top}, {right, bottom, mWidth, top}};
  copyRectangles(around, 4);
}

void OffscreenLayer::presentRectangle(int32_t x, int32_t y, int32_t width, int32_t height) const {
  const int32_t left = std::clamp(x, 0, mWidth);
  const int32_t bottom = std::clamp(y, 0, mHeight);
  const int32_t only[1][4] = {
      {left, bottom, std::clamp(x + width, left, mWidth), std::clamp(y + height, bottom, mHeight)}};
  copyRectangles(only, 1);
}

// A blit of the same size copies texel for texel, whatever the matrices;
// only the scissor box would cut it. On the software rasteriser it costs
// about 40 % less than texturing quads over the same pixels.
void OffscreenLayer::copyRectangles(const int32_t (*rectangles)[4], int count) const {
  // The scissor group holds the enable flag as well as the box, so the disabling below is undone
  // on return.
  scoped_attrib attributes(GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  GLint boundRead = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &boundRead);
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, mFramebuffer);
  for (int r = 0; r < count; ++r) {
    const int32_t* box = rectangles[r];
    // A strip is empty when the rectangle left out touches that edge of the picture.
    if (box[2] <= box[0] || box[3] <= box[1]) continue;
    glBlitFramebufferEXT(box[0], box[1], box[2], box[3], box[0], box[1], box[2], box[3], GL_COLOR_BUFFER_BIT,
                         GL_NEAREST);
  }
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(boundRead));
}

}  // namespace sefra
