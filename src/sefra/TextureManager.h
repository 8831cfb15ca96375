#pragma once

#include <list>

#include "sefra/Manager.h"

class ErrorValue;

namespace sefra {
class Texture;
}

// The GPU object's texture registry; nothing registers textures in this
// program, so it stays empty.
class sefraTextureManager : public sefraManager {
 public:
  explicit sefraTextureManager(sefra::Gpu* gpu) : sefraManager(gpu) {}

  ErrorValue init();
  void printRemaining() const;

 private:
  std::list<sefra::Texture*> mTextures;
};
