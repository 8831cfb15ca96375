#pragma once

// Second stage of the RGB formats of 4:2:2 frames: a 'v216' row
// intermediate up-sampled horizontally and converted to RGB.

#include <cstdint>

using ProResRowConverter = void (*)(const uint8_t* intermediate, int32_t intermediatePitch, const uint8_t* alpha,
                                    int32_t alphaPitch, uint8_t* destination, int32_t destinationRowBytes,
                                    int32_t width, int32_t rows, int32_t matrix);

#define PRORES_ROW_CONVERTER(name)                                                                            \
  void name(const uint8_t* intermediate, int32_t intermediatePitch, const uint8_t* alpha, int32_t alphaPitch, \
            uint8_t* destination, int32_t destinationRowBytes, int32_t width, int32_t rows, int32_t matrix)

PRORES_ROW_CONVERTER(proResConvertV216ToB64a);
PRORES_ROW_CONVERTER(proResConvertV216ToB64aAlpha);
PRORES_ROW_CONVERTER(proResConvertV216ToRgb48);
PRORES_ROW_CONVERTER(proResConvertV216ToRgba64);
PRORES_ROW_CONVERTER(proResConvertV216ToArgb);
PRORES_ROW_CONVERTER(proResConvertV216ToArgbAlpha);
PRORES_ROW_CONVERTER(proResConvertV216ToBgra);
PRORES_ROW_CONVERTER(proResConvertV216ToBgraAlpha);
PRORES_ROW_CONVERTER(proResConvertV216ToR10k);
PRORES_ROW_CONVERTER(proResConvertV216ToR210);
PRORES_ROW_CONVERTER(proResConvertV216ToN302);

#undef PRORES_ROW_CONVERTER

// The converter of a destination format, or null when it has none.
ProResRowConverter proResSelectV216Converter(uint32_t pixelFormat, bool alphaPresent);
