#include "sefra/TextureManager.h"

#include <cstdio>

#include "base/ErrorValue.h"

ErrorValue sefraTextureManager::init() { return ErrorValue(); }

void sefraTextureManager::printRemaining() const {
  std::printf("The texture manager still has %d textures:\n", static_cast<int>(mTextures.size()));
}
