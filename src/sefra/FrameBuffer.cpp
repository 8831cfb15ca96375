/*
 * Lets drawing go into textures by attaching them to a framebuffer object and making it the render
 * target between a bind and an unbind. Attaching creates fresh GL names in the shared storage,
 * checks completeness after each texture and marks the storage valid only at the end; bind and
 * unbind refuse to run without that mark. Inner steps throw an ErrorValue, which the outer methods
 * catch and return with a closing sentence. A bind notes the previous frame buffer in a single
 * slot, so each successful bind needs its unbind before the next bind.
 */
#include "sefra/FrameBuffer.h"

#include <GL/glew.h>

#include <algorithm>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"
#include "sefra/GlError.h"

namespace sefra {

namespace {

// Limits the textures attachAll accepts and sizes the draw buffer array in doBind, so the
// attachment count cannot run past that array.
constexpr uint32_t kAttachmentPoints = 16;

// Null marks a status without a text of its own; checkStatus then reports the number instead.
const char* statusText(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT: return "Framebuffer incomplete attachment.";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT: return "Framebuffer incomplete missing attachment.";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: return "Wrong dimensions. All dimensions must match.";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: return "Wrong formats. All formats must match.";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT: return "Framebuffer incomplete draw buffer.";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT: return "Framebuffer incomplete read buffer.";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT: return "Framebuffer unsupported for this type of texture.";
    default: return nullptr;
  }
}

// Judges whichever frame buffer is bound at the moment, so the caller has to bind the one it means
// first.
void checkStatus() {
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return;
  if (const char* text = statusText(status)) throw ErrorValue("%s", text);
  throw ErrorValue("Error creating framebuffer. Unknown error %d.", static_cast<int>(status));
}

}  // namespace

// GL calls need a current context, so the names are deleted only when the platform reports one.
FrameBufferStorage::~FrameBufferStorage() {
  if (Platform::currentGlContext()) deleteNames();
}

void FrameBufferStorage::deleteNames() {
  if (mFramebuffer != 0) {
    const GLuint name = mFramebuffer;
    glDeleteFramebuffersEXT(1, &name);
  }
  if (mRenderbuffer != 0) {
    const GLuint name = mRenderbuffer;
    glDeleteRenderbuffersEXT(1, &name);
  }
  // Zero stands for no name, so a repeated call deletes nothing twice.
  mFramebuffer = 0;
  mRenderbuffer = 0;
}

ErrorValue FrameBufferStorage::generate() {
  // The members are overwritten below, so the names of an earlier attach have to be deleted while
  // they are still known.
  deleteNames();
  GLuint framebuffer = 0;
  GLuint renderbuffer = 0;
  GLint maximum = 0;
  glGenFramebuffersEXT(1, &framebuffer);
  glGenRenderbuffersEXT(1, &renderbuffer);
  glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &maximum);
  mFramebuffer = framebuffer;
  mRenderbuffer = renderbuffer;
  // A failed query leaves maximum at 0, which permits no textures. The clamp matters for a
  // negative value: -1 would convert to 4294967295.
  mMaxColorAttachments = static_cast<uint32_t>(std::max(maximum, 0));
  return getGlError(nullptr);
}

FrameBuffer::FrameBuffer(Gpu* gpu) : GpuProperty(gpu), sefraStorageProperty<FrameBufferStorage>(new FrameBufferStorage) {}

FrameBuffer::~FrameBuffer() = default;

bool FrameBuffer::isValid() const { return getStorage()->mValid && getStorage()->mAttachmentCount > 0; }

// A null texture becomes a list of one, so it passes the test for an empty list and is refused in
// attachAll as texture 0.
ErrorValue FrameBuffer::attach(TextureSurface* texture, bool withDepth) {
  return attach(std::vector<TextureSurface*>{texture}, withDepth);
}

ErrorValue FrameBuffer::attach(const std::vector<TextureSurface*>& textures, bool withDepth) {
  // Attaching happens lazily, also while another frame buffer is the render
  // target: that one stays the target afterwards.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
  ErrorValue result;
  try {
    attachAll(textures, withDepth);
  } catch (const ErrorValue& error) {
    result = error;
    result.append("Error creating framebuffer.");
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
  return result;
}

void FrameBuffer::attachAll(const std::vector<TextureSurface*>& textures, bool withDepth) {
  FrameBufferStorage* storage = getStorage();
  // Cleared first and set again as the last step, so a throw in between leaves all copies that
  // share this storage invalid.
  storage->mValid = false;
  ErrorValue generated = storage->generate();
  if (generated.isError) throw generated;
  if (textures.empty()) throw ErrorValue("Could not assign empty texture list.");
  // Only 16 attachment points exist, whatever the driver reports beyond them.
  const uint32_t maximum = std::min(storage->mMaxColorAttachments, kAttachmentPoints);
  // A driver that reports 8 gives a limit of 8, one that reports 32 a limit of 16.
  if (textures.size() > maximum) {
    throw ErrorValue("Could not attach %zu textures to framebuffer. The hardware supports only %u attachments.",
                     textures.size(), maximum);
  }
  // The whole list is checked before the first texture is attached, so a bad last entry does not
  // leave a half-filled frame buffer.
  for (size_t i = 0; i < textures.size(); ++i) {
    if (!textures[i] || !textures[i]->isCreated()) {
      throw ErrorValue("Could not assign texture %u. The texture is invalid.", static_cast<unsigned>(i));
    }
  }
  storage->mAttachmentCount = static_cast<int32_t>(textures.size());
  // The attachment calls and checkStatus below act on the bound frame buffer; attach binds the
  // caller's one again afterwards.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, storage->mFramebuffer);
  if (storage->mFramebuffer == 0) throw ErrorValue("Could not generate framebuffer.");
  for (size_t i = 0; i < textures.size(); ++i) {
    TextureSurface* texture = textures[i];
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(i),
                              texture->getTarget(), texture->getId(), 0);
    // One renderbuffer serves all the textures. It takes the size of the current texture before
    // the status check, which looks at the depth attachment too.
    if (withDepth) {
      glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, storage->mRenderbuffer);
      glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, texture->getWidth(),
                               texture->getHeight());
      glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                   storage->mRenderbuffer);
    }
    // Checking inside the loop stops at the first texture that makes the set incomplete, before
    // its size counts towards the viewport.
    checkStatus();
    storage->mWidth = std::max(storage->mWidth, texture->getWidth());
    storage->mHeight = std::max(storage->mHeight, texture->getHeight());
  }
  checkGlError();
  storage->mValid = true;
}

// The unit is ignored. An invalid frame buffer is refused before anything is pushed, so that path
// has nothing to undo.
ErrorValue FrameBuffer::doBind(int32_t) {
  ErrorValue result;
  FrameBufferStorage* storage = getStorage();
  try {
    if (!isValid()) throw ErrorValue("Frame buffer is invalid.");
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
    storage->mPrevious = static_cast<uint32_t>(previous);
    // Saved while the previous frame buffer is still bound, because the colour buffer group
    // includes its draw buffer selection. The matrices are not part of these groups and are pushed
    // separately.
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, storage->mFramebuffer);
    glViewport(0, 0, storage->mWidth, storage->mHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are swapped to put the origin at the top left: at 640 by 480, y = 0 lands on
    // the upper edge and y = 480 on the lower one.
    glOrtho(0, storage->mWidth, storage->mHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_SCISSOR_TEST);
    GLenum buffers[kAttachmentPoints];
    for (int32_t i = 0; i < storage->mAttachmentCount; ++i) buffers[i] = GL_COLOR_ATTACHMENT0_EXT + i;
    glDrawBuffers(storage->mAttachmentCount, buffers);
    ErrorValue pending = getGlError(nullptr);
    if (pending.isError) {
      // Nothing counts as bound after a failed bind: undo what it pushed.
      restorePrevious();
      throw pending;
    }
  } catch (const ErrorValue& error) {
    result = error;
    result.append("Error binding framebuffer.");
  }
  return result;
}

// The previous frame buffer has to be bound before the attributes are popped, since the restored
// draw buffer selection applies to the bound one. The matrix mode is left at model view.
void FrameBuffer::restorePrevious() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, getStorage()->mPrevious);
  glPopAttrib();
}

ErrorValue FrameBuffer::doUnbind(int32_t) {
  ErrorValue result;
  try {
    if (!isValid()) throw ErrorValue("Framebuffer is invalid.");
    restorePrevious();
    // Checked after the restore, so a pending GL error is reported without keeping the old state
    // from coming back.
    checkGlError();
  } catch (const ErrorValue& error) {
    result = error;
    result.append("Error unbinding framebuffer.");
  }
  return result;
}

}  // namespace sefra
