/*
 * Keeps a mutex-guarded list of texture pointers, which it neither creates nor deletes.
 */
#include "sefra/TextureManager.h"

#include <cstdio>

#include "base/ErrorValue.h"

ErrorValue sefraTextureManager::init() { return ErrorValue(); }

void sefraTextureManager::add(sefra::Texture* texture) {
  boost::mutex::scoped_lock lock(mMutex);
  mTextures.push_back(texture);
}

void sefraTextureManager::remove(sefra::Texture* texture) {
  boost::mutex::scoped_lock lock(mMutex);
  mTextures.remove(texture);
}

size_t sefraTextureManager::getCount() {
  boost::mutex::scoped_lock lock(mMutex);
  return mTextures.size();
}

// Takes no lock itself, because getCount() locks the mutex and boost::mutex is not recursive.
void sefraTextureManager::printRemaining() {
  std::printf("The texture manager still has %d textures:\n", static_cast<int>(getCount()));
}
