#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sefra/StorageProperty.h"
#include "sefra/Texture.h"
#include "sefra/sefra3DLUTStorage.h"

class ErrorValue;
template <typename T>
class CLUT;
template <typename C>
struct RgbTriple;

// A 3D LUT of N x N x N entries on a 0 ... 65535 scale in a float
// GL_TEXTURE_3D texture sampled nearest, and the GLSL macro that interpolates
// in it. Entry (r, g, b) lies at (r * N + g) * N + b, so blue runs along s,
// green along t and red along the depth. The shader using the text declares
// "uniform sampler3D " and the uniform name.
class sefra3DLUT : public sefra::Texture, public sefraStorageProperty<sefra3DLUTStorage> {
 public:
  explicit sefra3DLUT(sefra::Gpu* gpu);
  sefra3DLUT(const sefra3DLUT&) = default;
  sefra3DLUT& operator=(const sefra3DLUT&) = default;
  ~sefra3DLUT() override;

  using sefra::Texture::create;
  // The texture is made by the first setData.
  virtual ErrorValue create();

  // Creates the texture on first use; a later upload must have the same size
  // and channel count, or it is refused and nothing changes.
  ErrorValue setData(const CLUT<RgbTriple<int>>& lut);
  // A one-channel cube.
  ErrorValue setData(const CLUT<int32_t>& lut);
  // A Lustre mesh file.
  ErrorValue loadFile(const std::string& path);

  // Mode 0 trilinear, 1 tetrahedral with masks, 2 with selections, 3 with
  // branches; any other mode gives an empty text.
  std::string getInterpolationCode(const std::string& color, const std::string& output, int mode) const;

  int32_t getLatticeSize() const { return getCube()->mSize; }
  int32_t getChannels() const { return getCube()->mChannels; }
  sefra3DLUTStorage* getCube() const { return sefraStorageProperty<sefra3DLUTStorage>::getStorage(); }
  using sefra::Texture::getStorage;
  using sefraStorageProperty<sefra3DLUTStorage>::print;

 private:
  // Checks the size against N <= 1 and the existing texture.
  ErrorValue checkCube(int32_t size, int32_t channels) const;
  ErrorValue uploadCube(int32_t size, int32_t channels, const std::vector<float>& values);
};
