#include "guicomponents/image/BoxTexture.h"

#include <GL/glew.h>

#include "base/ErrorValue.h"
#include "guicomponents/image/ImageBox.h"
#include "sefra/GlError.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"

namespace GuiComponents {

BoxTexture::~BoxTexture() {
  if (framebuffersMade) glDeleteFramebuffersEXT(2, framebuffers);
}

void BoxTexture::makeTexture(const sefra::Texture& source, int32_t width, int32_t height, bool halfFloat) {
  sefra::Texture fresh(getGpu());
  ErrorValue result;
  if (halfFloat) {
    sefraTextureInternalFormat internal;
    internal.set(GL_RGBA16F_ARB);
    sefraTextureExternalFormat external;
    external.set(GL_RGBA, GL_HALF_FLOAT_ARB);
    result = fresh.create(width, height, internal, external, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                          GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  } else {
    result = fresh.create(width, height, source.getColorPlanes(), GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST,
                          GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  }
  if (result.isError) throw result;
  static_cast<sefra::Texture&>(*this) = fresh;
}

sefra::Texture& BoxTexture::place(sefra::Texture& source, const ImageBox& box, bool& boxChanged, bool halfFloat) {
  if (box.isActive() &&
      (source.getWidth() != box.width || source.getHeight() != box.height || !box.fitsOutput()))
    throw ErrorValue("%s", kBoxMismatch);
  if (!box.isActive() || (box.outWidth == source.getWidth() && box.outHeight == source.getHeight())) return source;
  if (!isCreated() || getWidth() != box.outWidth || getHeight() != box.outHeight)
    makeTexture(source, box.outWidth, box.outHeight, halfFloat);
  GLint read = 0;
  GLint draw = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &read);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &draw);
  if (!framebuffersMade) {
    glGenFramebuffersEXT(2, framebuffers);
    framebuffersMade = true;
  }
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffers[0]);
  glFramebufferTexture2DEXT(GL_READ_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, source.getTarget(), source.getId(), 0);
  glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffers[1]);
  glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, getTarget(), getId(), 0);
  if (boxChanged) {
    boxChanged = false;
    sefra::scoped_attrib attributes(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBlitFramebufferEXT(0, 0, box.width, box.height, box.x, box.y, box.x + box.width, box.y + box.height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(read));
  glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(draw));
  sefra::checkGlError();
  return *this;
}

}  // namespace GuiComponents
