#pragma once

#include <string>

class ErrorValue;

// How OpenGL stores the texels of a texture: the GL internal format, the
// colour planes and whether the texels are floating point.
class sefraTextureInternalFormat {
 public:
  virtual ~sefraTextureInternalFormat() = default;

  // Picks the format from colour planes (1, 3, 4) and bits per colour.
  ErrorValue choose(int colorPlanes, int bitsPerColor);
  // Any value is accepted; one outside the known table has 0 planes.
  ErrorValue set(int glInternalFormat);

  int get() const { return mFormat; }
  int getColorPlanes() const { return mColorPlanes; }
  bool isFloat() const { return mFloat; }
  int getBytesPerPixel() const;
  std::string getName() const;
  static bool isFloatFormat(int glInternalFormat);

 private:
  int mFormat = 0;
  int mColorPlanes = 0;
  bool mFloat = false;
};

// Bytes per colour for a bit count: ceil(bits / 8) limited to 1 ... 4.
int bytesPerColor(int bitsPerColor);
