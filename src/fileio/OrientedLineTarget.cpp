/*
 * Places one scan line into a row-major array, mirrored or turned as the orientation asks.
 */
#include "fileio/OrientedLineTarget.h"

#include "base/LogFrontEnds.h"

namespace Kova::Trelo {

void OrientedLineTarget::writeLine(const int32_t* source, int32_t a) {
  if (!valid) return;
  if (orientation < 0 || orientation > 7) {
    logError("Unknown orientation %d.", orientation);
    return;
  }
  const bool byColumn = orientation >= 4;
  const bool farLine = orientation % 2 == 1;
  const bool reversed = (orientation / 2) % 2 == 1;
  const int32_t count = byColumn ? height : width;
  const int32_t line = farLine ? (byColumn ? width : height) - 1 - a : a;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t along = reversed ? count - 1 - i : i;
    const int32_t row = byColumn ? along : line;
    const int32_t column = byColumn ? line : along;
    values[static_cast<int64_t>(row) * width + column] = source[i];
  }
}

}  // namespace Kova::Trelo
