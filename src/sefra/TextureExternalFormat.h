#pragma once

#include <cstdint>
#include <string>

class ErrorValue;

// How pixel data in host memory is laid out: GL pixel format and data type.
class sefraTextureExternalFormat {
 public:
  virtual ~sefraTextureExternalFormat() = default;

  ErrorValue choose(int colorPlanes, int bitsPerColor);
  ErrorValue set(uint32_t glFormat, uint32_t glType);

  uint32_t getFormat() const { return mFormat; }
  uint32_t getType() const { return mType; }
  int getBytesPerPixel() const;
  std::string getFormatName() const;
  std::string getTypeName() const;

 private:
  uint32_t mFormat = 0;
  uint32_t mType = 0;
};
