/*
 * Creates a buffer object as large as a texture and binds it to the pack or unpack target its mode
 * selects. attach must succeed before the buffer is of use: it replaces the earlier buffer and
 * sets mCreated as its last step, which isValid checks. The state sits in the storage, so copies
 * of a handle see the same buffer.
 */
#include "sefra/PixelBuffer.h"

#include <GL/glew.h>

#include <cstddef>
#include <limits>

#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"
#include "sefra/GlError.h"
#include "sefra/ScopedBind.h"
#include "sefra/TextureSurface.h"

namespace sefra {

PixelBufferStorage::PixelBufferStorage() : mTarget(GL_PIXEL_PACK_BUFFER_ARB) {}

PixelBufferStorage::~PixelBufferStorage() {
  // Deleting a buffer is a GL call and needs a current context; without one it is skipped.
  if (Platform::currentGlContext()) deleteBuffer();
}

void PixelBufferStorage::deleteBuffer() {
  if (mCreated && mBuffer != 0) {
    const GLuint name = mBuffer;
    glDeleteBuffersARB(1, &name);
  }
  mBuffer = 0;
  mCreated = false;
}

PixelBuffer::PixelBuffer(Gpu* gpu) : GpuProperty(gpu), sefraStorageProperty<PixelBufferStorage>(new PixelBufferStorage) {}

PixelBuffer::~PixelBuffer() = default;

bool PixelBuffer::isValid() const {
  const PixelBufferStorage* storage = getStorage();
  // The texture is held by plain pointer and asked here, so it must still exist when this runs.
  return storage->mCreated && storage->mBuffer != 0 && storage->mTexture && storage->mTexture->isCreated();
}

ErrorValue PixelBuffer::attach(TextureSurface* texture, int32_t mode) {
  if (!texture || !texture->isCreated()) return ErrorValue("Could not assign texture. The texture is invalid.");
  PixelBufferStorage* storage = getStorage();
  // The old buffer goes first, so after a failure below isValid gives false rather than describing
  // the earlier buffer.
  storage->deleteBuffer();
  storage->mTexture = texture;
  // Any mode other than 0 is stored as 1, so mode 5 reads back as 1.
  storage->mMode = mode == 0 ? 0 : 1;
  storage->mTarget = mode == 0 ? GL_PIXEL_PACK_BUFFER_ARB : GL_PIXEL_UNPACK_BUFFER_ARB;
  const GLenum usage = mode == 0 ? GL_STREAM_READ_ARB : GL_STREAM_DRAW_ARB;
  const int64_t size = texture->getSizeInBytes();
  // Checked before the cast below, which could otherwise change a size too large for the GL type.
  if (size < 0 || static_cast<uint64_t>(size) > static_cast<uint64_t>(std::numeric_limits<GLsizeiptrARB>::max())) {
    return ErrorValue("Could not create mapped buffer for %s.", modeName(mode));
  }
  try {
    // A failed bind is thrown as an ErrorValue; the catch below turns it into the return value.
    scoped_bind bound(texture, 0);
    GLuint name = 0;
    glGenBuffersARB(1, &name);
    storage->mBuffer = name;
    if (name == 0) return ErrorValue("Could not generate buffer for %s.", modeName(mode));
    glBindBufferARB(storage->mTarget, name);
    glBufferDataARB(storage->mTarget, static_cast<GLsizeiptrARB>(size), nullptr, usage);
    glBindBufferARB(storage->mTarget, 0);
    if (getGlError(nullptr).isError) {
      glDeleteBuffersARB(1, &name);
      storage->mBuffer = 0;
      return ErrorValue("Could not create mapped buffer for %s.", modeName(mode));
    }
  } catch (const ErrorValue& error) {
    return error;
  }
  storage->mCreated = true;
  return ErrorValue();
}

ErrorValue PixelBuffer::doBind(int32_t) {
  glBindBufferARB(getStorage()->mTarget, getStorage()->mBuffer);
  return ErrorValue();
}

// While a buffer stays bound, GL takes the pointers of pixel transfers on that target as offsets
// into it, so ordinary transfers need 0 here. The unit plays no part.
ErrorValue PixelBuffer::doUnbind(int32_t) {
  glBindBufferARB(getStorage()->mTarget, 0);
  return ErrorValue();
}

}  // namespace sefra
