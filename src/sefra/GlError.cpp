/*
 * Empties OpenGL's queue of pending errors into one ErrorValue, which callers either return or
 * have thrown by checkGlError. Reading clears the errors, so a second call straight afterwards
 * reports only new ones.
 */
#include "sefra/GlError.h"

#include <GL/glew.h>

#include "base/ErrorValue.h"

namespace sefra {

namespace {

void describeGlError(ErrorValue& result, GLenum code) {
  switch (code) {
    case GL_INVALID_ENUM: result.set("GL_ERROR: Invalid enum"); break;
    case GL_INVALID_VALUE: result.set("GL_ERROR: Invalid value"); break;
    case GL_INVALID_OPERATION: result.set("GL_ERROR: Invalid operation"); break;
    case GL_STACK_OVERFLOW: result.set("GL_ERROR: Stack overflow"); break;
    case GL_STACK_UNDERFLOW: result.set("GL_ERROR: Stack underflow"); break;
    case GL_OUT_OF_MEMORY: result.set("GL_ERROR: Out of memory"); break;
    case GL_INVALID_FRAMEBUFFER_OPERATION: result.set("GL_ERROR: Invalid framebuffer operation"); break;
    case GL_TABLE_TOO_LARGE: result.set("GL_ERROR: Table too large"); break;
    default: result.set("GL_ERROR: Unknown error %d", static_cast<int>(code)); break;
  }
}

}  // namespace

ErrorValue getGlError(uint32_t* code) {
  ErrorValue result;
  GLenum error = glGetError();
  // Each glGetError call takes one code, hence the loop; the bound ends it when the call keeps
  // failing, as it can without a current context. *code stays untouched when nothing is pending.
  for (int reported = 0; error != GL_NO_ERROR && reported < 99; ++reported) {
    describeGlError(result, error);
    if (code) *code = error;
    error = glGetError();
  }
  return result;
}

void checkGlError() {
  ErrorValue result = getGlError(nullptr);
  if (result.isError) throw result;
}

}  // namespace sefra
