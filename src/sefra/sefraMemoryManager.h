#pragma once

#include <cstdint>

#include "sefra/sefraManager.h"

class ErrorValue;

namespace sefra {
class MappableTexture;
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
  ErrorValue map(sefra::MappableTexture& texture, void** data, int32_t mode);
  ErrorValue unmap(sefra::MappableTexture& texture, int32_t mode);
  // Ends a WRITE mapping without its upload: the texture keeps what it
  // showed, as when the writer failed half-way.
  ErrorValue discardWrite(sefra::MappableTexture& texture);

  ErrorValue copyMemoryToTexture(sefra::MappableTexture& texture, const void* data);
  // Rows firstRow .. firstRow + rows - 1 of a 2D texture; data starts with
  // the first of them.
  ErrorValue copyMemoryToTextureRows(sefra::MappableTexture& texture, int32_t firstRow, int32_t rows, const void* data);
  ErrorValue copyTextureToMemory(void* data, sefra::MappableTexture& texture);

 private:
  void mapForWrite(sefra::MappableTexture& texture, void** data);
  void mapForRead(sefra::MappableTexture& texture, void** data);
  ErrorValue endMapping(sefra::MappableTexture& texture, int32_t mode, bool upload);
  void unmapWrite(sefra::MappableTexture& texture, bool upload);
  void unmapRead(sefra::MappableTexture& texture);
  // The whole texture when firstRow is 0 and rows its height (a 3D texture
  // is always filled whole).
  ErrorValue fillTexture(sefra::MappableTexture& texture, int32_t firstRow, int32_t rows, const void* data);
};
