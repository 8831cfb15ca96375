#pragma once

// Byte layouts of the RGB destination formats, shared by the 4:4:4 writers
// and the 4:2:2 converters.

#include <cstdint>
#include <cstring>

#include "prores/ProResRgbConversion.h"
#include "prores/ProResRowWriter.h"

// 'b64a': alpha, red, green, blue as big-endian 16-bit values.
struct ProResPackB64a {
  static constexpr int32_t kFullScale = 65535;
  static constexpr int32_t kBytes = 8;
  static void put(uint8_t* out, const ProResRgb& c, uint32_t alpha) {
    proResPutBig16(out, alpha);
    proResPutBig16(out + 2, uint32_t(c.r));
    proResPutBig16(out + 4, uint32_t(c.g));
    proResPutBig16(out + 6, uint32_t(c.b));
  }
};

// kProResRgb48: red, green, blue as native-endian 16-bit values; no alpha.
struct ProResPackRgb48 {
  static constexpr int32_t kFullScale = 65535;
  static constexpr int32_t kBytes = 6;
  static void put(uint8_t* out, const ProResRgb& c, uint32_t) {
    const uint16_t values[3] = {uint16_t(c.r), uint16_t(c.g), uint16_t(c.b)};
    std::memcpy(out, values, sizeof values);
  }
};

// kProResRgba64: red, green, blue and an opaque alpha as native-endian
// 16-bit values.
struct ProResPackRgba64 {
  static constexpr int32_t kFullScale = 65535;
  static constexpr int32_t kBytes = 8;
  static void put(uint8_t* out, const ProResRgb& c, uint32_t) {
    const uint16_t values[4] = {uint16_t(c.r), uint16_t(c.g), uint16_t(c.b), 65535};
    std::memcpy(out, values, sizeof values);
  }
};

// 'R10k': red 31-22, green 21-12, blue 11-2 of a big-endian word.
struct ProResPackR10k {
  static constexpr int32_t kFullScale = 1023;
  static constexpr int32_t kBytes = 4;
  static void put(uint8_t* out, const ProResRgb& c, uint32_t) {
    proResPutBig32(out, (uint32_t(c.r) << 22) | (uint32_t(c.g) << 12) | (uint32_t(c.b) << 2));
  }
};

// 'r210': red 29-20, green 19-10, blue 9-0 of a big-endian word.
struct ProResPackR210 {
  static constexpr int32_t kFullScale = 1023;
  static constexpr int32_t kBytes = 4;
  static void put(uint8_t* out, const ProResRgb& c, uint32_t) {
    proResPutBig32(out, (uint32_t(c.r) << 20) | (uint32_t(c.g) << 10) | uint32_t(c.b));
  }
};

// 'n302': the 'R10k' word stored little-endian.
struct ProResPackN302 {
  static constexpr int32_t kFullScale = 1023;
  static constexpr int32_t kBytes = 4;
  static void put(uint8_t* out, const ProResRgb& c, uint32_t) {
    proResPutLittle32(out, (uint32_t(c.r) << 22) | (uint32_t(c.g) << 12) | (uint32_t(c.b) << 2));
  }
};

// '32': bytes alpha, red, green, blue.
struct ProResPackArgb {
  static constexpr int32_t kFullScale = 255;
  static constexpr int32_t kBytes = 4;
  static void put(uint8_t* out, const ProResRgb& c, uint32_t alpha) {
    out[0] = uint8_t(alpha);
    out[1] = uint8_t(c.r);
    out[2] = uint8_t(c.g);
    out[3] = uint8_t(c.b);
  }
};

// 'BGRA': bytes blue, green, red, alpha.
struct ProResPackBgra {
  static constexpr int32_t kFullScale = 255;
  static constexpr int32_t kBytes = 4;
  static void put(uint8_t* out, const ProResRgb& c, uint32_t alpha) {
    out[0] = uint8_t(c.b);
    out[1] = uint8_t(c.g);
    out[2] = uint8_t(c.r);
    out[3] = uint8_t(alpha);
  }
};
