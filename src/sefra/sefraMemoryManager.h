#pragma once

#include <cstdint>

#include "sefra/sefraManager.h"

class ErrorValue;

namespace sefra {
class Texture;
}

// Moves pixels between host memory and textures: mapped transfers through the
// texture's pixel buffers, and direct copies of a whole texture. Host rows are
// tightly packed, as getSizeInBytes counts them. Callers that upload from
// worker threads hold the GPU object's mutex from map to unmap.
class sefraMemoryManager : public sefraManager {
 public:
  explicit sefraMemoryManager(sefra::Gpu* gpu) : sefraManager(gpu) {}
  virtual ~sefraMemoryManager() = default;

  virtual ErrorValue init();

  // Mode 0 maps for READ, any other value for WRITE. On success *data points
  // at the mapped buffer of the texture's byte size until unmap.
  ErrorValue map(sefra::Texture& texture, void** data, int32_t mode);
  ErrorValue unmap(sefra::Texture& texture, int32_t mode);
  // Ends a WRITE mapping without its upload: the texture keeps what it
  // showed, as when the writer failed half-way.
  ErrorValue discardWrite(sefra::Texture& texture);

  ErrorValue copyMemoryToTexture(sefra::Texture& texture, const void* data);
  // Rows firstRow .. firstRow + rows - 1 of a 2D texture; data starts with
  // the first of them.
  ErrorValue copyMemoryToTextureRows(sefra::Texture& texture, int32_t firstRow, int32_t rows, const void* data);
  ErrorValue copyTextureToMemory(void* data, sefra::Texture& texture);

 private:
  void mapForWrite(sefra::Texture& texture, void** data);
  void mapForRead(sefra::Texture& texture, void** data);
  ErrorValue endMapping(sefra::Texture& texture, int32_t mode, bool upload);
  void unmapWrite(sefra::Texture& texture, bool upload);
  void unmapRead(sefra::Texture& texture);
  // The whole texture when firstRow is 0 and rows its height (a 3D texture
  // is always filled whole).
  ErrorValue fillTexture(sefra::Texture& texture, int32_t firstRow, int32_t rows, const void* data);
};
