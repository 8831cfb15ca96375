#pragma once

#include <cstdint>

namespace sefra {

class Texture;

// Binds a texture on a unit for the guard's lifetime when asked to, so that a
// drawing step can bind optional inputs without branching twice. A failed
// bind is thrown; unbinding errors on destruction are dropped.
class ScopedTextureBinding {
 public:
  ScopedTextureBinding(Texture& texture, int32_t unit, bool enabled);
  ScopedTextureBinding(const ScopedTextureBinding&) = delete;
  ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;
  ~ScopedTextureBinding();

 private:
  Texture* bound = nullptr;
};

}  // namespace sefra
