#pragma once

#include <cstdint>
#include <string>

#include "sefra/Texture.h"

class ErrorValue;

// A 1D lookup table of 65536 entries in a 256 x 256 rectangle texture (entry
// i at column i mod 256, row i div 256), sampled nearest, and the GLSL that
// reads it. The shader using the text declares "uniform sampler2DRect " and
// the uniform name.
class sefra1DLUT : public sefra::Texture {
 public:
  static constexpr int32_t kSide = 256;
  static constexpr int32_t kEntries = kSide * kSide;

  explicit sefra1DLUT(sefra::Gpu* gpu);
  ~sefra1DLUT() override;

  using sefra::Texture::create;
  // One channel in the given GL internal format: floating-point formats of 2
  // or 4 bytes take floats, integer formats 16-bit values.
  virtual ErrorValue createFromData(int32_t internalFormat);
  // One 16-bit channel.
  virtual ErrorValue create();

  // The whole table in the external format.
  ErrorValue setData(const void* entries);
  ErrorValue getData(void* entries);
  // One integer per line over an identity table; the texture keeps its
  // content when the file cannot be read.
  ErrorValue loadFile(const std::string& path);

  // One statement reading the entry for an input already scaled by
  // 65535 / 256: it rounds to the nearest entry, clamps to the table and
  // samples that entry's texel centre.
  std::string getLookupCode(const std::string& input, const std::string& output) const;
  // A block interpolating between neighbouring entries; the input is the
  // plain value 0.0 ... 1.0.
  std::string getInterpolatedLookupCode(const std::string& input, const std::string& output) const;
};
