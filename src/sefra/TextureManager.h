#pragma once

#include <list>

#include <boost/thread/mutex.hpp>

#include "sefra/sefraManager.h"

class ErrorValue;

namespace sefra {
class Texture;
}

// The GPU object's texture registry: textures that register themselves are
// listed here until they are removed. Nothing registers textures in this
// program, so it stays empty.
class sefraTextureManager : public sefraManager {
 public:
  explicit sefraTextureManager(sefra::Gpu* gpu) : sefraManager(gpu) {}

  ErrorValue init();
  void add(sefra::Texture* texture);
  // Removes every entry of the texture; unknown textures are ignored.
  void remove(sefra::Texture* texture);
  size_t getCount();
  void printRemaining();

 private:
  boost::mutex mMutex;
  std::list<sefra::Texture*> mTextures;
};
