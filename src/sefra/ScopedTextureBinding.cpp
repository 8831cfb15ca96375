/*
 * Sets bound only after a successful bind, so a guard that was not enabled makes no call on the
 * texture.
 */
#include "sefra/ScopedTextureBinding.h"

#include "base/ErrorValue.h"
#include "sefra/Texture.h"

namespace sefra {

ScopedTextureBinding::ScopedTextureBinding(Texture& texture, int32_t unit, bool enabled) {
  if (!enabled) return;
  const ErrorValue result = texture.bind(unit);
  if (result.isError) throw result;
  bound = &texture;
}

ScopedTextureBinding::~ScopedTextureBinding() {
  if (bound) bound->unbind();
}

}  // namespace sefra
