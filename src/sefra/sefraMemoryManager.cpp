#include "sefra/sefraMemoryManager.h"

#include <GL/glew.h>

#include "base/ErrorValue.h"
#include "sefra/FrameBuffer.h"
#include "sefra/GlError.h"
#include "sefra/MappableTexture.h"
#include "sefra/PixelBuffer.h"
#include "sefra/ScopedBind.h"
#include "sefra/TextureExternalFormat.h"

namespace {

const char* modeName(int32_t mode) { return mode == 0 ? "READ" : "WRITE"; }

// Rows are packed without padding in both directions, within a saved
// client pixel-store state.
void pushTightRows() {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

void pushTransferState() {
  glPushAttrib(GL_PIXEL_MODE_BIT);
  pushTightRows();
}

void popTransferState() {
  glPopClientAttrib();
  glPopAttrib();
}

// A direct copy reads from or writes to host memory only when no buffer
// object is bound to the target; any such binding is set aside for the copy.
class BufferSetAside {
 public:
  BufferSetAside(GLenum target, GLenum binding) : mTarget(target) {
    GLint bound = 0;
    glGetIntegerv(binding, &bound);
    mBound = static_cast<GLuint>(bound);
    if (mBound != 0) glBindBufferARB(mTarget, 0);
  }
  ~BufferSetAside() {
    if (mBound != 0) glBindBufferARB(mTarget, mBound);
  }
  BufferSetAside(const BufferSetAside&) = delete;
  BufferSetAside& operator=(const BufferSetAside&) = delete;

 private:
  GLenum mTarget;
  GLuint mBound = 0;
};

// The unpack buffer keeps the size it was made with for its texture.
// Invalidating its whole range lets a driver hand out fresh memory as
// orphaning with glBufferData does, without what that costs software GL: a
// new, cleared allocation of a whole frame on every map (50 MB for 4K).
void* mapWholeForWrite(GLsizeiptr size) {
  if (GLEW_ARB_map_buffer_range)
    return glMapBufferRange(GL_PIXEL_UNPACK_BUFFER_ARB, 0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
  glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, size, nullptr, GL_STREAM_DRAW_ARB);
  return glMapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, GL_WRITE_ONLY_ARB);
}

// The pack buffer keeps the storage it was made with for its texture as
// well: new storage for every read-back (glBufferData) costs software GL a
// fresh, cleared allocation of a whole frame each time, twenty times the
// read itself at 4K. Storage of another size is made anew.
void keepPackStorage(GLsizeiptr size) {
  GLint64 current = -1;
  if (GLEW_VERSION_3_2) {
    glGetBufferParameteri64v(GL_PIXEL_PACK_BUFFER_ARB, GL_BUFFER_SIZE, &current);
  } else {
    GLint small = -1;
    glGetBufferParameterivARB(GL_PIXEL_PACK_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &small);
    current = small;
  }
  if (current != size) glBufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, size, nullptr, GL_STREAM_READ_ARB);
}

void refuseUnmappable(const sefra::MappableTexture& texture) {
  if (texture.getTarget() == GL_TEXTURE_3D) throw ErrorValue("Mapped transfers of 3D textures are not supported.");
}

}  // namespace

ErrorValue sefraMemoryManager::init() { return ErrorValue(); }

ErrorValue sefraMemoryManager::map(sefra::MappableTexture& texture, void** data, int32_t mode) {
  ErrorValue result;
  *data = nullptr;
  pushTransferState();
  try {
    refuseUnmappable(texture);
    if (mode == 0) {
      mapForRead(texture, data);
    } else {
      mapForWrite(texture, data);
    }
  } catch (const ErrorValue& error) {
    result = error;
  }
  if (result.isError) {
    popTransferState();
    result.append("Error mapping memory for %s.", modeName(mode));
  }
  return result;
}

void sefraMemoryManager::mapForWrite(sefra::MappableTexture& texture, void** data) {
  sefra::PixelBuffer* buffer = texture.getUnpackBuffer();
  ErrorValue bound = texture.bind(0);
  if (bound.isError) throw bound;
  glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, buffer->getId());
  *data = mapWholeForWrite(static_cast<GLsizeiptr>(texture.getSizeInBytes()));
  ErrorValue failure;
  if (!*data) {
    failure.set("Mapping returned null pointer.");
  } else {
    failure = sefra::getGlError(nullptr);
    if (failure.isError) glUnmapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB);
  }
  if (!failure.isError) return;
  // Undo the bindings, so that no later upload from host memory runs into
  // the pixel buffer.
  *data = nullptr;
  glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
  texture.unbind();
  throw failure;
}

void sefraMemoryManager::mapForRead(sefra::MappableTexture& texture, void** data) {
  sefra::FrameBuffer* frameBuffer = texture.getFrameBuffer(false);
  sefra::PixelBuffer* buffer = texture.getPackBuffer();
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
  texture.setFramebufferBeforeRead(static_cast<uint32_t>(previous));
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer->getId());
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffer->getId());
  keepPackStorage(static_cast<GLsizeiptr>(texture.getSizeInBytes()));
  const sefraTextureExternalFormat& external = texture.getExternalFormat();
  glReadPixels(0, 0, texture.getWidth(), texture.getHeight(), external.getFormat(), external.getType(), nullptr);
  ErrorValue failure = sefra::getGlError(nullptr);
  if (!failure.isError) {
    *data = glMapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB);
    if (!*data) {
      failure.set("Mapping returned null pointer.");
    } else {
      failure = sefra::getGlError(nullptr);
      if (failure.isError) glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
    }
  }
  if (!failure.isError) return;
  *data = nullptr;
  glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
  throw failure;
}

ErrorValue sefraMemoryManager::unmap(sefra::MappableTexture& texture, int32_t mode) {
  return endMapping(texture, mode, true);
}

ErrorValue sefraMemoryManager::discardWrite(sefra::MappableTexture& texture) { return endMapping(texture, 1, false); }

ErrorValue sefraMemoryManager::endMapping(sefra::MappableTexture& texture, int32_t mode, bool upload) {
  ErrorValue result;
  if (texture.getTarget() == GL_TEXTURE_3D) {
    // Never mapped, so there is no state to restore.
    result.set("Mapped transfers of 3D textures are not supported.");
    result.append("Error unmapping memory for %s.", modeName(mode));
    return result;
  }
  try {
    if (mode == 0) {
      unmapRead(texture);
    } else {
      unmapWrite(texture, upload);
    }
    sefra::checkGlError();
  } catch (const ErrorValue& error) {
    result = error;
  }
  popTransferState();
  result.append("Error unmapping memory for %s.", modeName(mode));
  return result;
}

void sefraMemoryManager::unmapWrite(sefra::MappableTexture& texture, bool upload) {
  glUnmapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB);
  const sefraTextureExternalFormat& external = texture.getExternalFormat();
  if (upload)
    glTexSubImage2D(texture.getTarget(), 0, 0, 0, texture.getWidth(), texture.getHeight(), external.getFormat(),
                    external.getType(), nullptr);
  glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
  ErrorValue unbound = texture.unbind();
  if (unbound.isError) throw unbound;
}

void sefraMemoryManager::unmapRead(sefra::MappableTexture& texture) {
  glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
  glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, texture.getFramebufferBeforeRead());
}

ErrorValue sefraMemoryManager::copyMemoryToTexture(sefra::MappableTexture& texture, const void* data) {
  return fillTexture(texture, 0, texture.getHeight(), data);
}

ErrorValue sefraMemoryManager::copyMemoryToTextureRows(sefra::MappableTexture& texture, int32_t firstRow, int32_t rows,
                                                       const void* data) {
  if (texture.getTarget() == GL_TEXTURE_3D || firstRow < 0 || rows < 0 || firstRow + rows > texture.getHeight()) {
    ErrorValue refused("Rows %d to %d do not lie in the texture (id: %d).", static_cast<int>(firstRow),
                       static_cast<int>(firstRow + rows), static_cast<int>(texture.getId()));
    return refused;
  }
  return fillTexture(texture, firstRow, rows, data);
}

ErrorValue sefraMemoryManager::fillTexture(sefra::MappableTexture& texture, int32_t firstRow, int32_t rows,
                                           const void* data) {
  ErrorValue result;
  try {
    sefra::scoped_bind bound(&texture, 0);
    BufferSetAside unpack(GL_PIXEL_UNPACK_BUFFER_ARB, GL_PIXEL_UNPACK_BUFFER_BINDING_ARB);
    pushTightRows();
    const sefraTextureExternalFormat& external = texture.getExternalFormat();
    // The storage made with the texture is filled, not made anew: new
    // storage costs software GL a fresh allocation of the whole texture.
    if (texture.getTarget() == GL_TEXTURE_3D) {
      const int32_t edge = texture.getWidth();
      glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, edge, edge, edge, external.getFormat(), external.getType(), data);
    } else {
      glTexSubImage2D(texture.getTarget(), 0, 0, firstRow, texture.getWidth(), rows, external.getFormat(),
                      external.getType(), data);
    }
    glPopClientAttrib();
    sefra::checkGlError();
  } catch (const ErrorValue& error) {
    result = error;
    result.append("Error copying memory to texture (id: %d).", static_cast<int>(texture.getId()));
  }
  return result;
}

ErrorValue sefraMemoryManager::copyTextureToMemory(void* data, sefra::MappableTexture& texture) {
  ErrorValue result;
  try {
    sefra::scoped_bind bound(&texture, 0);
    BufferSetAside pack(GL_PIXEL_PACK_BUFFER_ARB, GL_PIXEL_PACK_BUFFER_BINDING_ARB);
    pushTightRows();
    const sefraTextureExternalFormat& external = texture.getExternalFormat();
    glGetTexImage(texture.getTarget(), 0, external.getFormat(), external.getType(), data);
    glPopClientAttrib();
    sefra::checkGlError();
  } catch (const ErrorValue& error) {
    result = error;
    result.append("Error copying texture to memory (id: %d).", static_cast<int>(texture.getId()));
  }
  return result;
}
