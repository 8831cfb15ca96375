#pragma once

#include <string>

namespace sefra {

// The OpenGL library as the program binds it: its extension entry points and
// what the driver and the loader call themselves.
class GlLibrary {
 public:
  // Binds the entry points for the current context. False with the loader's
  // reason when it cannot.
  static bool loadFunctions(std::string& reason);
  // The loader's version; empty when it does not say.
  static std::string loaderVersion();
  // The current context's renderer ("llvmpipe (LLVM 15.0.6, 256 bits)");
  // empty when there is no context.
  static std::string rendererName();
};

}  // namespace sefra
