/*
 * Wraps the extension loader's start-up and the version and renderer queries, turning null strings
 * into empty ones because a std::string cannot be built from null.
 */
#include "sefra/GlLibrary.h"

#include <GL/glew.h>

namespace sefra {

bool GlLibrary::loadFunctions(std::string& reason) {
  // Needs a current context to look up the entry points.
  const GLenum loaded = glewInit();
  if (loaded == GLEW_OK) return true;
  reason = reinterpret_cast<const char*>(glewGetErrorString(loaded));
  return false;
}

std::string GlLibrary::loaderVersion() {
  const auto* version = reinterpret_cast<const char*>(glewGetString(GLEW_VERSION));
  return version ? version : "";
}

std::string GlLibrary::rendererName() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return renderer ? renderer : "";
}

}  // namespace sefra
