/*
 * Deletes OpenGL textures whose name travels as the value of the data pointer, and refuses to
 * allocate.
 */
#include "sefra/KovaRawGenericTextureAllocator.h"

#include <GL/glew.h>

#include <cstdint>

#include "sefra/KovaRawErrorValue.h"

namespace KovaRaw {

int KovaRawGenericTextureAllocator::getMemType() const { return TEXTURE_MEM; }

ErrorValue KovaRawGenericTextureAllocator::deallocate(ErrorValue& error, void** data, size_t) {
  // The pointer value is the name itself, not an address to follow. Deleting needs the texture's
  // GL context to be current.
  const GLuint name = static_cast<GLuint>(reinterpret_cast<uintptr_t>(*data));
  if (name != 0) glDeleteTextures(1, &name);
  *data = nullptr;
  return error;
}

ErrorValue KovaRawGenericTextureAllocator::allocate(ErrorValue& error, void**, size_t*, size_t, size_t) {
  return error.set("Allocating OpenGL Texture is not supported by class KovaRawGenericTextureAllocator");
}

}  // namespace KovaRaw
