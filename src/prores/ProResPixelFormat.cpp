/*
 * Answers size and precision questions about a pixel format through plain switches; an unlisted
 * code gives 0 bytes or depth 0, but divisor 1.
 */
#include "prores/ProResPixelFormat.h"

using namespace ProResFormat;

int32_t proResBytesPerPixel(uint32_t pixelFormat) {
  switch (pixelFormat) {
    case k2vuy:
    case kYuvs:
      return 2;
    case kV210:
    case kY416:
    case kB64a:
    case kRgba64:
      return 8;
    case kW216:
    case kV216:
    case kR408:
    case kV408:
    case kY408:
    case kBgra:
    case kArgb:
    case kR10k:
    case kL302:
    case kN302:
    case kR210:
      return 4;
    case kRgb48:
      return 6;
    case kR4fl:
      return 16;
    default:
      return 0;
  }
}

// Divide after multiplying by the width, since 8 / 3 is not whole: 6 pixels take 6 * 8 / 3 = 16
// bytes.
int32_t proResRowBytesDivisor(uint32_t pixelFormat) { return pixelFormat == kV210 ? 3 : 1; }

// 'yuvs' has a pixel size above but gives 0 here.
int32_t proResStoreDepth(uint32_t storeFormat) {
  switch (storeFormat) {
    case kArgb:
    case kBgra:
    case kR10k:
    case kB64a:
    case kL302:
    case kN302:
    case kR210:
    case kR4fl:
    case kRgb48:
    case kRgba64:
    case kV216:
    case kY416:
      return 13;
    case k2vuy:
    case kR408:
    case kV408:
    case kY408:
      return 8;
    case kV210:
    case kW216:
      return 10;
    default:
      return 0;
  }
}
